/*
 * Writes one column value, given as db-library's native bytes, as text. tdsValueText empties the
 * output, resolves the type by the value's length and picks a helper: numbers and GUIDs are
 * formatted here or by sqlFloatText, while money, decimals and dates go through db-library. The
 * helpers append to the output, so it must be cleared first. After a false answer it is empty.
 */
#include "platform/sql/tdsvaluetext.h"

#include "platform/sql/sqlscalar.h"
#include "platform/sql/tdsmessagerouter.h"
#include "platform/sql/tdstypes.h"

#include <charconv>
#include <cstring>
#include <sybdb.h>

namespace kiv {
namespace {

// Copies because the bytes need not be aligned for T. No length is checked: the caller must have
// at least sizeof(T) bytes there.
template<typename T> T load(const unsigned char *data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

template<typename T> void appendNumber(QByteArray &out, T value)
{
    char buffer[48];
    // to_chars ignores the locale and writes no terminator, so the length comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

void appendPadded(QByteArray &out, int value, int width)
{
    // Pads but never cuts: 7 in width 2 gives 07, and a longer number stays whole.
    out.append(QByteArray::number(value).rightJustified(width, '0'));
}

// db-library's own conversion to text, trailing blanks dropped.
void convertToText(
    DBPROCESS *process, int type, const unsigned char *data, int length, QByteArray &out)
{
    char buffer[128];
    const DBINT written = dbconvert(process, type, data, length, SYBCHAR,
        reinterpret_cast<BYTE *>(buffer), DBINT(sizeof buffer));
    // dbconvert returns -1 on failure, which appends nothing.
    qsizetype size = written > 0 ? qsizetype(written) : 0;
    // Given a destination size, dbconvert fills the rest of a SYBCHAR buffer with blanks.
    while (size > 0 && buffer[size - 1] == ' ')
        --size;
    out.append(buffer, size);
}

enum class DatePart { Date, Time, DateTime };

void appendDate(
    DBPROCESS *process, int type, const unsigned char *data, DatePart part, QByteArray &out)
{
    DBDATEREC2 rec;
    std::memset(&rec, 0, sizeof rec);
    dbanydatecrack(process, &rec, type, data);
    if (part != DatePart::Time) {
        appendPadded(out, rec.dateyear, 4);
        out.append('-');
        // Months are counted from 0 here, days from 1: January arrives as 0 and is written 01.
        appendPadded(out, rec.datemonth + 1, 2);
        out.append('-');
        appendPadded(out, rec.datedmonth, 2);
    }
    if (part == DatePart::DateTime)
        out.append(' ');
    if (part != DatePart::Date) {
        appendPadded(out, rec.datehour, 2);
        out.append(':');
        appendPadded(out, rec.dateminute, 2);
        out.append(':');
        appendPadded(out, rec.datesecond, 2);
        out.append('.');
        // Nanoseconds need their leading zeros: 5 ms is 5000000 and is written 005000000.
        appendPadded(out, rec.datensecond, 9);
    }
}

// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: the first three groups are stored little-endian.
void appendGuid(const unsigned char *data, QByteArray &out)
{
    // Text position to data position: stored bytes 33 22 11 00 come out as 00112233.
    static const int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    static const char kHex[] = "0123456789ABCDEF";
    out.append('{');
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.append('-');
        const unsigned char byte = data[kOrder[i]];
        out.append(kHex[byte >> 4]);
        out.append(kHex[byte & 15]);
    }
    out.append('}');
}

} // namespace

bool tdsValueText(void *process, int type, const unsigned char *data, int length, QByteArray &out)
{
    using namespace tdstype;
    // Comes first because the conversions below use db-library even when process is nullptr.
    TdsMessageRouter::initLibrary();
    DBPROCESS *dbprocess = static_cast<DBPROCESS *>(process);
    out.clear();
    const int fixedType = tdsFixedType(type, length);
    switch (fixedType) {
    case kInt1:
        appendNumber(out, int(load<unsigned char>(data)));
        return true;
    case kInt2:
        appendNumber(out, load<DBSMALLINT>(data));
        return true;
    case kInt4:
        appendNumber(out, load<DBINT>(data));
        return true;
    case kInt8:
        appendNumber(out, load<DBBIGINT>(data));
        return true;
    case kBit:
        // PostgreSQL's text form of a boolean; a non-zero byte counts as true.
        out.append(data[0] ? 't' : 'f');
        return true;
    case kReal:
        // Kept as a float so that the shortest text is found for it: 0.1 stays 0.1, where widening
        // to double would give 0.10000000149011612.
        appendNumber(out, load<DBREAL>(data));
        return true;
    case kFloat8:
        out.append(sqlFloatText(load<DBFLT8>(data)));
        return true;
    case kMoney:
    case kMoney4:
    case kDecimal:
    case kNumeric:
        // Passes the resolved type, as dbconvert must know the layout: a four-byte kMoneyN goes as
        // kMoney4.
        convertToText(dbprocess, fixedType, data, length, out);
        return true;
    case kMsDate:
    case kDate:
        appendDate(dbprocess, fixedType, data, DatePart::Date, out);
        return true;
    case kMsTime:
    case kTime:
    case kBigTime:
        appendDate(dbprocess, fixedType, data, DatePart::Time, out);
        return true;
    case kDateTime:
    case kDateTime4:
    case kMsDateTime2:
    case kMsDateTimeOffset:
    case kBigDateTime:
        appendDate(dbprocess, fixedType, data, DatePart::DateTime, out);
        return true;
    case kUniqueIdentifier:
        // appendGuid reads 16 bytes without asking for a length.
        if (length != 16)
            return false;
        appendGuid(data, out);
        return true;
    default:
        return false;
    }
}

} // namespace kiv
