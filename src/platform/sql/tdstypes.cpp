/*
 * Maps what dbcolinfo tells of a result column to the layer's SqlColumn. tdsColumn passes the
 * server type through tdsFixedType first, so its switch meets a nullable type as the fixed type of
 * that length, then sets field type and size. tdsFixedType keeps no state and also serves
 * tdsValueText, which gives it the length of one value instead of a column's.
 */
#include "platform/sql/tdstypes.h"

#include <sybdb.h>

namespace kiv {

// A sample of the header's codes checked at compile time; the header can then name them without
// including sybdb.h.
static_assert(tdstype::kIntN == SYBINTN && tdstype::kInt8 == SYBINT8
    && tdstype::kNVarChar == SYBNVARCHAR && tdstype::kMsDateTimeOffset == SYBMSDATETIMEOFFSET
    && tdstype::kMoney4 == SYBMONEY4 && tdstype::kDateTimeN == SYBDATETIMN
    && tdstype::kNText == SYBNTEXT && tdstype::kBigTime == SYBBIGTIME);

namespace {

// In bytes: nvarchar(4000) just reaches it and stays a sized field.
constexpr int kMaxInlineBytes = 8000;

bool isMaxLength(int length)
{
    return length <= 0 || length > kMaxInlineBytes;
}

} // namespace

int tdsFixedType(int type, int length)
{
    using namespace tdstype;
    switch (type) {
    case kIntN:
        // A length other than 8, 4 or 2 falls to the one-byte type.
        return length == 8 ? kInt8 : length == 4 ? kInt4 : length == 2 ? kInt2 : kInt1;
    case kFloatN:
        return length == 4 ? kReal : kFloat8;
    case kMoneyN:
        return length == 4 ? kMoney4 : kMoney;
    case kDateTimeN:
        return length == 4 ? kDateTime4 : kDateTime;
    case kBitN:
        return kBit;
    default:
        return type;
    }
}

SqlColumn tdsColumn(const TdsColumnInfo &info)
{
    using namespace tdstype;
    SqlColumn column;
    column.name = info.name;
    // The code as reported; only the switch below uses the resolved one.
    column.serverType = info.serverType;
    column.serverTypeName = info.declaration;
    column.precision = info.precision;
    column.scale = info.scale;
    const int length = info.serverMaxLength;
    switch (tdsFixedType(info.serverType, length)) {
    // tinyint is unsigned, 0 to 255, and fits the 16-bit field.
    case kInt1:
    case kInt2:
        column.fieldType = ftSmallint;
        break;
    case kInt4:
        column.fieldType = ftInteger;
        break;
    case kInt8:
        column.fieldType = ftLargeint;
        break;
    case kBit:
        column.fieldType = ftBoolean;
        break;
    case kReal:
    case kFloat8:
        column.fieldType = ftFloat;
        break;
    case kMoney:
    case kMoney4:
        column.fieldType = ftCurrency;
        break;
    case kDecimal:
    case kNumeric:
        column.fieldType = numericFieldType(info.precision, info.scale);
        break;
    case kMsDate:
    case kDate:
        column.fieldType = ftDate;
        break;
    case kMsTime:
    case kTime:
    case kBigTime:
        column.fieldType = ftTime;
        break;
    case kDateTime:
    case kDateTime4:
    case kMsDateTime2:
    case kMsDateTimeOffset:
    case kBigDateTime:
        column.fieldType = ftDateTime;
        break;
    case kChar:
    case kVarChar:
    case kXChar:
    case kXVarChar:
        column.fieldType = isMaxLength(length) ? ftMemo : ftString;
        column.size = isMaxLength(length) ? 0 : length;
        break;
    case kXNChar:
    case kXNVarChar:
    case kNVarChar:
        column.fieldType = isMaxLength(length) ? ftMemo : ftWideString;
        // Two bytes per UTF-16 unit: 40 bytes give size 20.
        column.size = isMaxLength(length) ? 0 : length / 2;
        break;
    case kText:
    case kNText:
    case kXml:
        column.fieldType = ftMemo;
        break;
    case kImage:
        column.fieldType = ftBlob;
        break;
    case kBinary:
    case kVarBinary:
    case kXBinary:
    case kXVarBinary:
        column.fieldType = isMaxLength(length) ? ftBlob : ftVarBytes;
        column.size = isMaxLength(length) ? 0 : length;
        break;
    case kUniqueIdentifier:
        column.fieldType = ftGuid;
        // Length of the text appendGuid writes: 32 hex digits, four hyphens, two braces.
        column.size = 38;
        break;
    default:
        // An unlisted code becomes a text field, not an error; tdsValueText answers false for it
        // too.
        column.fieldType = isMaxLength(length) ? ftMemo : ftString;
        column.size = isMaxLength(length) ? 0 : length;
        break;
    }
    return column;
}

} // namespace kiv
