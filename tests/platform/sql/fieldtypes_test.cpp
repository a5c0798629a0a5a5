/*
 * Checks how column types reported by PostgreSQL and by TDS servers turn into field types, sizes
 * and type names, and that all layers agree on which field types hold bytes. Two tables feed
 * pgColumn and tdsColumn one server type at a time, with the row's name in the trace. The last
 * test walks the field types by ordinal and puts the same question to the record store, the field
 * classes, the parameters and the SQL values. A type added inside that range is therefore tested
 * without any change here.
 */
#include "platform/core/fieldtypetraits.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/recordlayout.h"
#include "platform/db/tbinaryfield.h"
#include "platform/db/tblobfield.h"
#include "platform/db/tparams.h"
#include "platform/sql/pgtypes.h"
#include "platform/sql/sqlscalar.h"
#include "platform/sql/sqlvaluetext.h"
#include "platform/sql/tdstypes.h"
#include "sqltesting.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The numeric rows mark the border between ftBCD and ftFMTBcd. A Currency holds four decimals, so
// numeric(18,4) with its 14 whole digits fits, while numeric(10,5) has a decimal too many and
// numeric(18,0) too many whole digits. A negative scale or no declared precision also gives
// ftFMTBcd.
struct PgCase
{
    const char *name;
    unsigned oid;
    // -1 means that no modifier was declared; a varchar then has no limit and becomes a memo. The
    // length of bit(8) comes as a plain 8, without the added 4.
    int typeModifier;
    TFieldType fieldType;
    // Length in characters for the string types, 36 being a uuid written out with its hyphens. It
    // is 0 for all others, memos included.
    int size;
    // Empty for the last row: a type the mapping does not know by name is still readable as a
    // memo, but carries no type name.
    QString typeName;
};

// The type modifier of varchar(n) and char(n) is n + 4; of numeric(p,s) (p << 16 | s) + 4.
const PgCase kPgCases[] = {
    {"bool", pgoid::kBool, -1, ftBoolean, 0, u"bool"_s},
    {"int2", pgoid::kInt2, -1, ftSmallint, 0, u"int2"_s},
    {"int4", pgoid::kInt4, -1, ftInteger, 0, u"int4"_s},
    {"int8", pgoid::kInt8, -1, ftLargeint, 0, u"int8"_s},
    {"oid", pgoid::kOid, -1, ftLargeint, 0, u"oid"_s},
    {"float4", pgoid::kFloat4, -1, ftFloat, 0, u"float4"_s},
    {"float8", pgoid::kFloat8, -1, ftFloat, 0, u"float8"_s},
    {"numeric(15,2)", pgoid::kNumeric, (15 << 16 | 2) + 4, ftBCD, 0, u"numeric(15,2)"_s},
    {"numeric(18,4)", pgoid::kNumeric, (18 << 16 | 4) + 4, ftBCD, 0, u"numeric(18,4)"_s},
    {"numeric(18,0) does not fit a Currency", pgoid::kNumeric, (18 << 16) + 4, ftFMTBcd, 0,
        u"numeric(18,0)"_s},
    {"numeric(10,5)", pgoid::kNumeric, (10 << 16 | 5) + 4, ftFMTBcd, 0, u"numeric(10,5)"_s},
    {"numeric(5,-2)", pgoid::kNumeric, (5 << 16 | (-2 & 0x7FF)) + 4, ftFMTBcd, 0,
        u"numeric(5,-2)"_s},
    {"numeric", pgoid::kNumeric, -1, ftFMTBcd, 0, u"numeric"_s},
    {"money", pgoid::kMoney, -1, ftCurrency, 0, u"money"_s},
    {"date", pgoid::kDate, -1, ftDate, 0, u"date"_s},
    {"time", pgoid::kTime, -1, ftTime, 0, u"time"_s},
    {"timestamp", pgoid::kTimestamp, 3, ftDateTime, 0, u"timestamp"_s},
    {"timestamptz", pgoid::kTimestamptz, -1, ftDateTime, 0, u"timestamptz"_s},
    {"bytea", pgoid::kBytea, -1, ftBlob, 0, u"bytea"_s},
    {"char(3)", pgoid::kBpchar, 7, ftFixedChar, 3, u"bpchar(3)"_s},
    {"varchar(20)", pgoid::kVarchar, 24, ftString, 20, u"varchar(20)"_s},
    {"varchar without length", pgoid::kVarchar, -1, ftMemo, 0, u"varchar"_s},
    {"text", pgoid::kText, -1, ftMemo, 0, u"text"_s},
    {"uuid", pgoid::kUuid, -1, ftString, 36, u"uuid"_s},
    {"name", pgoid::kName, -1, ftString, 63, u"name"_s},
    {"bit(8)", pgoid::kBit, 8, ftString, 8, u"bit(8)"_s},
    {"json and other types", 114, -1, ftMemo, 0, QString()},
};

TEST(PgTypes, serverTypesMapToFieldTypes)
{
    for (const PgCase &c : kPgCases) {
        SCOPED_TRACE(c.name);
        const SqlColumn column = pgColumn(u"Колонка"_s, c.oid, c.typeModifier);
        EXPECT_EQ(column.name, u"Колонка"_s);
        EXPECT_EQ(column.serverType, int(c.oid));
        EXPECT_EQ(column.fieldType, c.fieldType);
        EXPECT_EQ(column.size, c.size);
        EXPECT_EQ(column.serverTypeName, c.typeName);
    }
    // The modifier is 983046. Less 4, its upper half holds the precision 15 and its lower 16 bits
    // the scale 2.
    const SqlColumn numeric = pgColumn(u"n"_s, pgoid::kNumeric, (15 << 16 | 2) + 4);
    EXPECT_EQ(numeric.precision, 15);
    EXPECT_EQ(numeric.scale, 2);
}

// Nullable columns share one type code per family, so the code alone does not settle the field
// type: kIntN is ftInteger with length 4 and ftLargeint with length 8.
struct TdsCase
{
    const char *name;
    int serverType;
    // Counted in bytes, so nvarchar(20) arrives as 40 and must come out as size 20. The max types
    // come with -1 or a huge length and become memos or blobs with size 0.
    int maxLength;
    int precision;
    int scale;
    TFieldType fieldType;
    // A uniqueidentifier is 16 bytes on the server but 38 characters as a field: 36 for the text
    // and two for the braces.
    int size;
};

const TdsCase kTdsCases[] = {
    {"tinyint", tdstype::kInt1, 1, 0, 0, ftSmallint, 0},
    {"smallint", tdstype::kInt2, 2, 0, 0, ftSmallint, 0},
    {"int", tdstype::kInt4, 4, 0, 0, ftInteger, 0},
    {"nullable int", tdstype::kIntN, 4, 0, 0, ftInteger, 0},
    {"nullable bigint", tdstype::kIntN, 8, 0, 0, ftLargeint, 0},
    {"bigint", tdstype::kInt8, 8, 0, 0, ftLargeint, 0},
    {"bit", tdstype::kBitN, 1, 0, 0, ftBoolean, 0},
    {"real", tdstype::kFloatN, 4, 0, 0, ftFloat, 0},
    {"float", tdstype::kFloat8, 8, 0, 0, ftFloat, 0},
    {"money", tdstype::kMoneyN, 8, 0, 0, ftCurrency, 0},
    {"smallmoney", tdstype::kMoney4, 4, 0, 0, ftCurrency, 0},
    {"decimal(15,2)", tdstype::kDecimal, 9, 15, 2, ftBCD, 0},
    {"decimal(38,10)", tdstype::kNumeric, 17, 38, 10, ftFMTBcd, 0},
    {"datetime", tdstype::kDateTimeN, 8, 0, 0, ftDateTime, 0},
    {"smalldatetime", tdstype::kDateTime4, 4, 0, 0, ftDateTime, 0},
    {"date", tdstype::kMsDate, 3, 0, 0, ftDate, 0},
    {"time", tdstype::kMsTime, 5, 0, 0, ftTime, 0},
    {"varchar(30)", tdstype::kXVarChar, 30, 0, 0, ftString, 30},
    {"char(10)", tdstype::kXChar, 10, 0, 0, ftString, 10},
    {"varchar(max)", tdstype::kXVarChar, -1, 0, 0, ftMemo, 0},
    {"nvarchar(20)", tdstype::kXNVarChar, 40, 0, 0, ftWideString, 20},
    {"nchar(5)", tdstype::kXNChar, 10, 0, 0, ftWideString, 5},
    {"nvarchar(max)", tdstype::kXNVarChar, 0x3FFFFFFF, 0, 0, ftMemo, 0},
    {"text", tdstype::kText, 0x7FFFFFFF, 0, 0, ftMemo, 0},
    {"ntext", tdstype::kNText, 0x7FFFFFFF, 0, 0, ftMemo, 0},
    {"image", tdstype::kImage, 0x7FFFFFFF, 0, 0, ftBlob, 0},
    {"varbinary(max)", tdstype::kXVarBinary, -1, 0, 0, ftBlob, 0},
    {"varbinary(16)", tdstype::kXVarBinary, 16, 0, 0, ftVarBytes, 16},
    {"binary(4)", tdstype::kXBinary, 4, 0, 0, ftVarBytes, 4},
    {"uniqueidentifier", tdstype::kUniqueIdentifier, 16, 0, 0, ftGuid, 38},
};

TEST(TdsTypes, serverTypesMapToFieldTypes)
{
    for (const TdsCase &c : kTdsCases) {
        SCOPED_TRACE(c.name);
        TdsColumnInfo info;
        info.name = u"Поле"_s;
        info.serverType = c.serverType;
        info.serverMaxLength = c.maxLength;
        info.precision = c.precision;
        info.scale = c.scale;
        // The declaration comes back unchanged as the server type name, so the case's name serves
        // as both.
        info.declaration = QString::fromLatin1(c.name);
        const SqlColumn column = tdsColumn(info);
        EXPECT_EQ(column.name, u"Поле"_s);
        EXPECT_EQ(column.fieldType, c.fieldType);
        EXPECT_EQ(column.size, c.size);
        EXPECT_EQ(column.serverTypeName, QString::fromLatin1(c.name));
    }
}

// Each layer asks the one table which field types hold bytes; the parameter size once left out
// ftParadoxOle and ftDBaseOle, which the record store and the SQL layer kept as bytes.
TEST(FieldTypeGroups, everyLayerAgreesWhichTypesAreBytes)
{
    // Starts with a zero byte and 0xFF, so a layer that handled the value as text would not give
    // the same four bytes back.
    const QByteArray bytes = QByteArray::fromHex("00ff6162");
    // Relies on the field types being numbered without gaps from ftUnknown to ftWideMemo.
    for (int ordinal = ftUnknown; ordinal <= ftWideMemo; ++ordinal) {
        const auto type = TFieldType(ordinal);
        SCOPED_TRACE(fieldTypeName(type).toStdString());
        TStoreKind kind {};
        const bool stored = storeKindOf(type, kind);
        const ClassInfo *fieldClass = defaultFieldClass(type);
        EXPECT_EQ(stored, fieldClass != nullptr);
        // The kind means something only when storeKindOf returned true, so that is tested first.
        const bool isBytes = stored && kind == TStoreKind::Bytes;
        // Memo classes are left out because they hold text, even where they descend from
        // TBinaryField.
        const bool binaryClass = fieldClass && fieldClass->inheritsFrom(TBinaryField::classInfo())
            && !fieldClass->inheritsFrom(TMemoField::classInfo());
        EXPECT_EQ(binaryClass, isBytes);
        // A separate grouping from bytes: the blob trait has to follow descent from TBlobField. A
        // type without a field class must not have the trait.
        EXPECT_EQ(fieldClass && fieldClass->inheritsFrom(TBlobField::classInfo()),
            fieldTypeTraits(type).blob);

        OwnedPtr<TParams> params(TParams::Create(nullptr));
        TParam *param = params->CreateParam(type, u"P"_s, ptInput);
        param->SetValue(VarArrayFromBytes(bytes));
        if (isBytes) {
            EXPECT_EQ(param->GetDataSize(), bytes.size());
            // Checks both directions: a parameter's value on its way to the server, and raw server
            // bytes on their way back into a variant.
            const SqlScalar scalar = SqlScalar::fromParam({VarArrayFromBytes(bytes), type});
            EXPECT_EQ(scalar.kind(), SqlScalar::Kind::Bytes);
            EXPECT_EQ(scalar.bytes(), bytes);
            EXPECT_EQ(
                VarArrayToBytes(sqlValueToVariant(type, {bytes.constData(), bytes.size()})), bytes);
        } else {
            // For the remaining types an integer must not turn into bytes, and the server text "1"
            // must either convert to something other than an array or be refused with
            // EDatabaseError. Any other exception fails the test.
            EXPECT_NE(SqlScalar::fromParam({Variant(1), type}).kind(), SqlScalar::Kind::Bytes);
            try {
                EXPECT_FALSE(sqlValueToVariant(type, {"1", 1}).isArray());
            } catch (const EDatabaseError &) {
                // "1" is no date: refused, and certainly not read as bytes
            }
        }
    }
}

} // namespace
} // namespace kiv
