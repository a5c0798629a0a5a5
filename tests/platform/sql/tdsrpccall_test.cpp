/*
 * Builds sp_executesql calls from statements with bound parameters and checks the argument list,
 * with no connection opened. Argument 0 of a call is the statement text, argument 1 the parameter
 * declarations, and the values follow from index 2 in parameter order. A table of cases drives the
 * first test, which reads the packed bytes back as text to compare them. The other tests hold the
 * rules around it: values stay out of both texts, declarations do not vary with values, and empty
 * or unusable values get separate treatment.
 */
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/sql/tdsrpccall.h"
#include "platform/sql/tdstypes.h"
#include "platform/sql/tdsvaluetext.h"
#include "sqltesting.h"

#include <cmath>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The value of an argument as db-library itself reads its bytes back (money and dates through
// its own conversions), or the bytes of text and binary arguments.
QByteArray decoded(const TdsRpcParam &p)
{
    // The length is passed explicitly because the data may hold zero bytes: the two bytes 00 FF
    // must not end at the first.
    QByteArray text;
    if (tdsValueText(nullptr, p.type, reinterpret_cast<const unsigned char *>(p.data.constData()),
            int(p.data.size()), text))
        return text;
    return p.data;
}

// One parameter with the declaration, wire type and value expected for it. The declaration leaves
// out the name, since the test adds "@p1 ", "@p2 " and so on from the row's position.
struct ArgumentCase
{
    const char *name;
    SqlParam param;
    const char *declaration;
    int type;
    // An empty value doubles as the NULL mark, so a row for empty but non-Null text cannot be
    // written here; such values have their own test below.
    QByteArray value; // what db-library reads; empty for NULL
};

const QString kHostileText = u"x'; DROP TABLE t; --"_s;

// Rows with ftUnknown take their type from the value, and a Null with no type falls back to
// nvarchar(max). Money is held in ten-thousandths, so raw -12345678 reads as -1234.5678, and the
// largest 64-bit integer must survive without rounding.
const ArgumentCase kArguments[] = {
    {"integer", {Variant(5), ftInteger}, "int", tdstype::kInt4, "5"},
    {"int64", {Variant(-9000000000LL), ftUnknown}, "bigint", tdstype::kInt8, "-9000000000"},
    {"float", {Variant(0.1), ftFloat}, "float", tdstype::kFloat8, "0.10000000000000001"},
    {"money", {Variant(Currency::fromRaw(-12345678)), ftCurrency}, "money", tdstype::kMoney,
        "-1234.5678"},
    {"largest money", {Variant(Currency::fromRaw(9223372036854775807LL)), ftBCD}, "money",
        tdstype::kMoney, "922337203685477.5807"},
    {"bit", {Variant(true), ftUnknown}, "bit", tdstype::kBit, "t"},
    {"date-time", {Variant::fromDateTime(EncodeDateTime(2024, 2, 29, 13, 5, 9, 500)), ftDateTime},
        "datetime", tdstype::kDateTime, "2024-02-29 13:05:09.500000000"},
    {"date before 1900", {Variant::fromDateTime(EncodeDate(1812, 9, 7)), ftDate}, "datetime",
        tdstype::kDateTime, "1812-09-07 00:00:00.000000000"},
    {"Cyrillic text", {Variant(u"Дерево"_s), ftString}, "nvarchar(max)", tdstype::kXNVarChar,
        "Дерево"},
    {"hostile text", {Variant(kHostileText), ftMemo}, "nvarchar(max)", tdstype::kXNVarChar,
        kHostileText.toUtf8()},
    {"bytes", {VarArrayFromBytes(QByteArray("\0\xff", 2)), ftUnknown}, "varbinary(max)",
        tdstype::kXVarBinary, QByteArray("\0\xff", 2)},
    {"Null of a declared type", {Null(), ftInteger}, "int", tdstype::kInt4, {}},
    {"Null of unknown type", {Null(), ftUnknown}, "nvarchar(max)", tdstype::kXNVarChar, {}},
    {"Null bytes", {Null(), ftBlob}, "varbinary(max)", tdstype::kXVarBinary, {}},
};

TEST(TdsRpcCall, aStatementWithParametersBecomesOneExecuteSqlCall)
{
    SqlStatement statement;
    statement.text = u"SELECT * FROM t WHERE a = @p1"_s;
    QStringList declarations;
    for (const ArgumentCase &c : kArguments) {
        statement.params.push_back(c.param);
        declarations.append(
            u"@p%1 "_s.arg(statement.params.size()) + QString::fromUtf8(c.declaration));
    }
    const TdsRpcCall call = TdsRpcCall::executeSql(statement);
    EXPECT_STREQ(TdsRpcCall::kProcedure, "sp_executesql");
    // Fatal on a mismatch, because the loop below indexes params by table position plus two: row 0
    // is @p1 at params[2].
    ASSERT_EQ(call.params.size(), statement.params.size() + 2);
    EXPECT_EQ(call.params[0].type, tdstype::kXNVarChar);
    EXPECT_EQ(call.params[0].data, statement.text.toUtf8());
    EXPECT_EQ(call.params[1].type, tdstype::kXNVarChar);
    EXPECT_EQ(QString::fromUtf8(call.params[1].data), declarations.join(u", "_s));
    for (std::size_t i = 0; i < std::size(kArguments); ++i) {
        const ArgumentCase &c = kArguments[i];
        const TdsRpcParam &arg = call.params[i + 2];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(arg.name, "@p" + QByteArray::number(qulonglong(i + 1)));
        EXPECT_EQ(arg.type, c.type);
        EXPECT_EQ(arg.isNull(), c.value.isEmpty());
        if (!arg.isNull()) {
            EXPECT_EQ(decoded(arg), c.value);
        }
    }
}

TEST(TdsRpcCall, valuesNeverReachTheTexts)
{
    const SqlStatement statement {u"UPDATE t SET a = @p1 WHERE b = @p2"_s,
        {{Variant(kHostileText), ftUnknown}, {Variant(u"]; --"_s), ftString}}};
    const TdsRpcCall call = TdsRpcCall::executeSql(statement);
    // Only the first two arguments are SQL text to the server; the hostile strings may appear in
    // the later ones, which are plain data.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(call.params[i].data.contains("DROP"));
        EXPECT_FALSE(call.params[i].data.contains("]; --"));
    }
}

// SQL Server matches cached plans on the declarations as well as the statement, so a length or
// precision taken from the value would give the same query many plans. One letter and 5000 letters
// must declare alike, as must 1 and Null.
TEST(TdsRpcCall, declarationsComeFromTypesNotValues)
{
    auto declarationsOf = [](std::vector<SqlParam> params) {
        return TdsRpcCall::executeSql({u"SELECT @p1, @p2, @p3"_s, std::move(params)})
            .params[1]
            .data;
    };
    EXPECT_EQ(declarationsOf({{Variant(1), ftInteger}, {Variant(u"a"_s), ftString},
                  {Variant(0.5), ftUnknown}}),
        declarationsOf({{Null(), ftInteger}, {Variant(QString(5000, u'я')), ftString},
            {Variant(1e300), ftUnknown}}));
}

TEST(TdsRpcCall, emptyValuesAreSetInsideTheStatement)
{
    // db-library sends a zero-length argument as NULL.
    const TdsRpcCall call = TdsRpcCall::executeSql({u"INSERT INTO t VALUES (@p1, @p2, @p3)"_s,
        {{Variant(QString()), ftString}, {VarArrayFromBytes({}), ftBlob}, {Null(), ftString}}});
    // Empty text and empty bytes are restored by SET lines ahead of the statement. The real Null,
    // @p3, gets no such line and so stays NULL, while a default QString counts as empty text.
    EXPECT_EQ(QString::fromUtf8(call.params[0].data),
        u"SET @p1 = N'';\nSET @p2 = 0x;\nINSERT INTO t VALUES (@p1, @p2, @p3)"_s);
    for (std::size_t i = 2; i < call.params.size(); ++i)
        EXPECT_TRUE(call.params[i].isNull());
}

// NaN, text with an embedded zero character and letters given as a decimal must each throw while
// the call is being built. Each goes into a statement of its own, so one refusal cannot hide
// another.
TEST(TdsRpcCall, valuesNoServerTakesAreRefused)
{
    for (const SqlParam &bad : {SqlParam {Variant(std::nan("")), ftFloat},
             SqlParam {Variant(u"a\u0000"_s), ftString}, SqlParam {Variant(u"abc"_s), ftFMTBcd}})
        EXPECT_THROW(TdsRpcCall::executeSql({u"SELECT @p1"_s, {bad}}), EDatabaseError);
}

} // namespace
} // namespace kiv
