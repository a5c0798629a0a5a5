/*
 * Turns the type OID and type modifier of a PostgreSQL result column into the layer's column
 * description. The lookup table gives the type's name and field type, then the modifier refines
 * them with length, precision or scale. An OID that the table lacks stays a memo without a type
 * name, so an unfamiliar type still gets a usable column.
 */
#include "platform/sql/pgtypes.h"

namespace kiv {
namespace {

struct PgType
{
    unsigned oid;
    const char *name;
    TFieldType fieldType;
};

const PgType kTypes[] = {
    {pgoid::kBool, "bool", ftBoolean},
    {pgoid::kBytea, "bytea", ftBlob},
    {pgoid::kChar, "char", ftString},
    {pgoid::kName, "name", ftString},
    {pgoid::kInt8, "int8", ftLargeint},
    {pgoid::kInt2, "int2", ftSmallint},
    {pgoid::kInt4, "int4", ftInteger},
    {pgoid::kText, "text", ftMemo},
    {pgoid::kOid, "oid", ftLargeint},
    {pgoid::kFloat4, "float4", ftFloat},
    {pgoid::kFloat8, "float8", ftFloat},
    {pgoid::kMoney, "money", ftCurrency},
    {pgoid::kBpchar, "bpchar", ftFixedChar},
    {pgoid::kVarchar, "varchar", ftString},
    {pgoid::kDate, "date", ftDate},
    {pgoid::kTime, "time", ftTime},
    {pgoid::kTimestamp, "timestamp", ftDateTime},
    {pgoid::kTimestamptz, "timestamptz", ftDateTime},
    {pgoid::kTimetz, "timetz", ftTime},
    {pgoid::kBit, "bit", ftString},
    {pgoid::kVarbit, "varbit", ftString},
    {pgoid::kNumeric, "numeric", ftFMTBcd},
    {pgoid::kUuid, "uuid", ftString},
};

// Characters of the text form of fixed-length types that are shown as strings.
int fixedTextLength(unsigned oid)
{
    switch (oid) {
    case pgoid::kChar:
        return 1;
    case pgoid::kName:
        // A PostgreSQL name holds at most 63 bytes.
        return 63;
    case pgoid::kUuid:
        // 32 hex digits and 4 hyphens.
        return 36;
    default:
        return 0;
    }
}

constexpr int kVarHeaderSize = 4; // the type modifier of character types counts this header

void describeNumeric(SqlColumn &column, int typeModifier)
{
    column.fieldType = ftFMTBcd;
    // numeric without precision arrives with -1 and keeps ftFMTBcd, with no suffix on its type
    // name.
    if (typeModifier < kVarHeaderSize)
        return;
    // Precision sits in the upper 16 bits, scale in the low 11. numeric(10,2) arrives as 655366:
    // less 4 it is 655362, which is 10 * 65536 + 2. For scale -2 the low bits are 2046; the XOR
    // gives 1022, and less 1024 that is -2.
    const int packed = typeModifier - kVarHeaderSize;
    column.precision = (packed >> 16) & 0xFFFF;
    // The scale is an 11-bit signed number: numeric(5,-2) exists.
    column.scale = ((packed & 0x7FF) ^ 1024) - 1024;
    column.serverTypeName += QStringLiteral("(%1,%2)").arg(column.precision).arg(column.scale);
    column.fieldType = numericFieldType(column.precision, column.scale);
}

} // namespace

SqlColumn pgColumn(const QString &name, unsigned oid, int typeModifier)
{
    SqlColumn column;
    column.name = name;
    column.serverType = int(oid);
    column.fieldType = ftMemo;
    for (const PgType &t : kTypes) {
        if (t.oid == oid) {
            column.serverTypeName = QString::fromLatin1(t.name);
            column.fieldType = t.fieldType;
        }
    }
    switch (oid) {
    case pgoid::kBpchar:
    case pgoid::kVarchar:
        // varchar(20) arrives as 24 and gets size 20; without a declared length the text has no
        // bound, hence a memo.
        if (typeModifier >= kVarHeaderSize) {
            column.size = typeModifier - kVarHeaderSize;
            column.serverTypeName += QStringLiteral("(%1)").arg(column.size);
        } else {
            column.fieldType = ftMemo;
        }
        break;
    case pgoid::kBit:
    case pgoid::kVarbit:
        // Bit types count no header: bit(8) arrives as 8.
        if (typeModifier > 0) {
            column.size = typeModifier;
            column.serverTypeName += QStringLiteral("(%1)").arg(column.size);
        } else {
            column.fieldType = ftMemo;
        }
        break;
    case pgoid::kNumeric:
        describeNumeric(column, typeModifier);
        break;
    case pgoid::kTime:
    case pgoid::kTimetz:
    case pgoid::kTimestamp:
    case pgoid::kTimestamptz:
        // Without a modifier the server keeps microseconds, six digits.
        column.precision = typeModifier >= 0 ? typeModifier : 6;
        break;
    default:
        column.size = fixedTextLength(oid);
        break;
    }
    return column;
}

} // namespace kiv
