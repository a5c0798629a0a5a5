// Parameters: finding ":name" markers in SQL texts, the parameter list and parameter values.
#include "dbtestfixture.h"
#include "platform/db/sqlparamparser.h"
#include "platform/db/tparams.h"

namespace kiv::dbtest {
namespace {

// Checks the way from SQL text to typed parameters: markers are found in the text, the list makes
// one parameter for each name, and an untyped parameter takes its type from its value. The marker
// tests are driven by tables and call ParseSQLParams directly, first within varied surrounding
// text and then for each server's dialect. The Parameters fixture gives its tests a new TParams
// each, for parsing, searching by name, copying and comparing. The ParameterTyping tests cover
// VarTypeToDataType, which chooses the field type for a value.
struct MarkerCase
{
    // Also names the generated test by way of caseName, so two rows must not share one.
    const char *name;
    const char *sql;
    // The markers as written, then the names they give.
    QStringList markers;
    // Runs parallel to markers, one entry for each. The colon and the enclosing quotes are gone, a
    // doubled quote becomes one, and the case is kept.
    QStringList names;
};

// Each occurrence counts, so ":a + :A + :b" gives three markers; joining equal names is left to
// TParams. In "a$$$ :x $$ :y" the first dollars belong to the name a$$$, so :x is found, while the
// later $$ opens a body that is never closed and hides :y.
const MarkerCase kMarkerCases[] = {
    {"plain", "select * from t where id = :id", {":id"}, {"id"}},
    {"literal", "a = ':x' and b = :y", {":y"}, {"y"}},
    {"doubled quote in literal", "'it''s :x' || :y", {":y"}, {"y"}},
    {"escape string", "E'\\' :x' || :y", {":y"}, {"y"}},
    {"quoted identifier", "\"col:x\" = :y", {":y"}, {"y"}},
    {"line comment", "-- :x\n:y", {":y"}, {"y"}},
    {"nested block comment", "/* :x /* :z */ :w */ :y", {":y"}, {"y"}},
    {"dollar body", "$$ :x $$ || :y", {":y"}, {"y"}},
    {"tagged dollar body", "$fn$ select :x $fn$, :y", {":y"}, {"y"}},
    {"positional dollar is no body", "$1 + :y", {":y"}, {"y"}},
    {"dollars inside a name open no body", "a$$$ :x $$ :y", {":x"}, {"x"}},
    {"dollars inside a name before a quote", "p$$$\"$$:\";\"", {}, {}},
    {"casts", "a::int + :y::text", {":y"}, {"y"}},
    {"repeated name", ":a + :A + :b", {":a", ":A", ":b"}, {"a", "A", "b"}},
    {"cyrillic", "where Код = :Идент_1", {":Идент_1"}, {"Идент_1"}},
    {"digit first", "f(:1abc, :2)", {":1abc", ":2"}, {"1abc", "2"}},
    {"master field", "x = :+ID", {":+ID"}, {"+ID"}},
    {"master chain", "x = :..ID and y = :.ID", {":..ID", ":.ID"}, {"..ID", ".ID"}},
    {"quoted name", "x = :\"my param\"", {":\"my param\""}, {"my param"}},
    {"quote in quoted name", ":\"a\"\"b\"", {":\"a\"\"b\""}, {"a\"b"}},
    {"underscore", ":_x", {":_x"}, {"_x"}},
    {"lone colons", "a : b, c := d", {}, {}},
};

class SqlMarkers : public ::testing::TestWithParam<MarkerCase>
{ };

TEST_P(SqlMarkers, FoundInEverySurrounding)
{
    const MarkerCase &c = GetParam();
    const QString sql = QString::fromUtf8(c.sql);
    // The added texts have colons of their own, but inside comments or literals, so the expected
    // markers stay the same and just their positions shift. The prefixes end outside any comment
    // or literal, otherwise they would swallow the case itself.
    for (const auto &[before, after] : {std::pair {QString(), QString()},
             std::pair {QStringLiteral("select 1 /* : */, "), QString()},
             std::pair {QString(), QStringLiteral(" -- :tail")},
             std::pair {QStringLiteral("'a:b' "), QStringLiteral(" ; select ':c'")}}) {
        const QString text = before + sql + after;
        SCOPED_TRACE(text.toStdString());
        const std::vector<TSqlParamMarker> markers = ParseSQLParams(text);
        // An assertion that stops the test, because the loop uses the same index for both expected
        // lists.
        ASSERT_EQ(markers.size(), std::size_t(c.markers.size()));
        for (std::size_t i = 0; i < markers.size(); ++i) {
            // Position and length cover the marker as written, colon and quotes included. They
            // count QString's UTF-16 units in the whole text and not UTF-8 bytes, which matters
            // for the Cyrillic name.
            EXPECT_EQ(text.mid(markers[i].position, markers[i].length), c.markers[int(i)]);
            EXPECT_EQ(markers[i].name, c.names[int(i)]);
            // A smaller position would mean that a colon of the prefix was taken for a marker.
            EXPECT_GE(markers[i].position, before.size());
        }
        EXPECT_TRUE(ParseSQLParams(text, TParamCheck::Off).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, SqlMarkers, ::testing::ValuesIn(kMarkerCases),
    [](const ::testing::TestParamInfo<MarkerCase> &param) { return caseName(param.param.name); });

// What each server reads as one piece: a marker inside it is none. Where the server is not
// known the text is read as PostgreSQL reads it.
TEST(SqlMarkersPerServer, followTheLiteralsOfTheServer)
{
    // The two columns differ where the servers end a literal differently. In E'\' :x' || :y
    // PostgreSQL takes the backslash and quote as an escaped quote, so the literal runs past :x
    // and y is found. SQL Server ends the literal at that quote, finds x, and the next quote opens
    // a literal that hides :y. Brackets work the other way: [a:b] is one name for SQL Server,
    // while PostgreSQL sees the marker b in it.
    const struct
    {
        const char *name;
        const char *sql;
        QStringList postgres;
        QStringList sqlServer;
    } cases[] = {
        {"bracketed name", "select [a:b], :y", {"b", "y"}, {"y"}},
        {"question mark in brackets", "[c?d:e] + :y", {"e", "y"}, {"y"}},
        {"doubled bracket", "[x]]:z] = :y", {"z", "y"}, {"y"}},
        {"unicode string", "N'a:b' + :y", {"y"}, {"y"}},
        {"escape string", "E'\\' :x' || :y", {"y"}, {"x"}},
        {"dollar body", "$$ :x $$ || :y", {"y"}, {"x", "y"}},
        {"tagged dollar body", "$fn$ :x $fn$ || :y", {"y"}, {"x", "y"}},
        {"money", "$5 + :y", {"y"}, {"y"}},
        {"cast or scope", "a::int + geography::Point(:lat, :lon, 4326)", {"lat", "lon"},
            {"lat", "lon"}},
        {"comments", "-- :x\n/* :w /* :v */ */ :y", {"y"}, {"y"}},
        {"quoted name", "\"a:x\" = :y", {"y"}, {"y"}},
    };
    const auto names = [](const QString &text, SqlDialect dialect) {
        QStringList found;
        for (const TSqlParamMarker &marker : ParseSQLParams(text, TParamCheck::On, dialect))
            found.append(marker.name);
        return found;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.sql);
        EXPECT_EQ(names(text, SqlDialect::PostgreSQL), c.postgres);
        EXPECT_EQ(ParseSQLParams(text).size(), std::size_t(c.postgres.size()));
        EXPECT_EQ(names(text, SqlDialect::SqlServer), c.sqlServer);
        EXPECT_TRUE(ParseSQLParams(text, TParamCheck::Off, SqlDialect::SqlServer).empty());
    }
}

class Parameters : public DataSetTest
{
protected:
    OwnedPtr<TParams> m_params {TParams::Create(owner())};
};

TEST_F(Parameters, ParsingMakesOneParameterPerNameAndKeepsSurvivors)
{
    // Each marker becomes a question mark, repeated names included, so there can be more marks
    // than parameters: three here for two, as :A joins the a made before it. The cast is left in
    // the text.
    EXPECT_EQ(m_params->ParseSQL(QStringLiteral("select :a, :b::int, :A"), true),
        QStringLiteral("select ?, ?::int, ?"));
    ASSERT_EQ(m_params->Count(), 2);
    m_params->ParamByName(QStringLiteral("A"))->SetAsInteger(1);
    m_params->ParamByName(QStringLiteral("b"))->SetAsString(QStringLiteral("x"));
    m_params->ParamByName(QStringLiteral("b"))->SetParamType(ptInputOutput);

    // The list takes the order of the new text. c is new, untyped and Null; :B finds the old b
    // whatever the case and keeps its spelling, value, type and direction; a is no longer named
    // and goes.
    m_params->ParseSQL(QStringLiteral("select :c, :B"), true);
    ASSERT_EQ(m_params->Count(), 2);
    EXPECT_EQ(m_params->Items(0)->Name(), QStringLiteral("c"));
    EXPECT_EQ(m_params->Items(0)->DataType(), ftUnknown);
    EXPECT_TRUE(m_params->Items(0)->IsNull());
    EXPECT_EQ(m_params->Items(1)->Name(), QStringLiteral("b"));
    EXPECT_EQ(m_params->Items(1)->AsString(), QStringLiteral("x"));
    EXPECT_EQ(m_params->Items(1)->DataType(), ftString);
    EXPECT_EQ(m_params->Items(1)->ParamType(), ptInputOutput);
    EXPECT_EQ(m_params->FindParam(QStringLiteral("a")), nullptr);

    m_params->ParseSQL(QStringLiteral("select :zzz"), false);
    EXPECT_EQ(m_params->Count(), 2) << "without creating, the list stays";
}

TEST_F(Parameters, MissingParameterMessageIsExact)
{
    EXPECT_EQ(messageOf<EDatabaseError>([&] { m_params->ParamByName(QStringLiteral("nope")); }),
        QStringLiteral("Parameter \"nope\" not found"));
    TMemDataSet *query = TMemDataSet::Create(owner());
    query->SetName(QStringLiteral("Query1"));
    // A list made for a named data set puts that name in front of the message, so the error tells
    // which query lacks the parameter.
    OwnedPtr<TParams> owned {TParams::Create(query)};
    EXPECT_EQ(messageOf<EDatabaseError>([&] { owned->ParamByName(QStringLiteral("X")); }),
        QStringLiteral("Query1: Parameter \"X\" not found"));
}

TEST_F(Parameters, ValuesSetTheirTypesAndNullReadsAsZero)
{
    TParam *param = m_params->CreateParam(ftUnknown, QStringLiteral("P"), ptInput);
    // A new parameter is unbound and Null, and typed reads of it give 0, empty text or False
    // instead of throwing.
    EXPECT_FALSE(param->Bound());
    EXPECT_EQ(param->AsInteger(), 0);
    EXPECT_EQ(param->AsString(), QString());
    EXPECT_FALSE(param->AsBoolean());
    struct Case
    {
        const char *name;
        std::function<void(TParam *)> set;
        TFieldType type;
        QString text;
    };
    // The texts have a decimal comma and the day first. Currency counts in ten-thousandths, so raw
    // 15 reads as 0,0015; 1LL << 40 needs more than 32 bits and shows that the large integer is
    // not cut.
    const Case cases[] = {
        {"value of unknown type", [](TParam *p) { p->SetValue(3.5); }, ftFloat, "3,5"},
        {"integer", [](TParam *p) { p->SetAsInteger(-7); }, ftInteger, "-7"},
        {"large integer", [](TParam *p) { p->SetAsLargeInt(1LL << 40); }, ftLargeint,
            "1099511627776"},
        {"small integer", [](TParam *p) { p->SetAsSmallInt(12); }, ftSmallint, "12"},
        {"currency", [](TParam *p) { p->SetAsCurrency(Currency::fromRaw(15)); }, ftCurrency,
            "0,0015"},
        {"boolean", [](TParam *p) { p->SetAsBoolean(true); }, ftBoolean, "True"},
        {"date", [](TParam *p) { p->SetAsDate(EncodeDate(2024, 2, 29)); }, ftDate, "29.02.2024"},
        {"memo", [](TParam *p) { p->SetAsMemo(QStringLiteral("длинный")); }, ftMemo, "длинный"},
        {"blob", [](TParam *p) { p->SetAsBlob(QByteArray("\x01z")); }, ftBlob, "\x01z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One parameter serves all rows, so type and value are reset each time: SetValue chooses a
        // type only while it is unknown.
        param->SetDataType(ftUnknown);
        param->Clear();
        c.set(param);
        EXPECT_EQ(param->DataType(), c.type);
        EXPECT_EQ(param->AsString(), c.text);
        EXPECT_TRUE(param->Bound());
    }
    // Relies on the blob row being last in the table: the type is still ftBlob, and a text value
    // does not turn it into ftString.
    param->SetValue(QStringLiteral("12"));
    EXPECT_EQ(param->DataType(), ftBlob) << "a known type stays";
    EXPECT_EQ(VarTypeToDataType(QStringLiteral("x")), ftString);
    EXPECT_EQ(VarTypeToDataType(Null()), ftUnknown);
}

// An untyped parameter keeps what the value is: its integer width and sign as far as a signed
// field holds them, and currency as currency (the data layer's coarser typing differs on purpose).
TEST(ParameterTyping, aValueGivesTheTypeThatKeepsItsWidthAndSign)
{
    // The Variant's own type decides, not the size of the number: 5ULL gives ftLargeint although 5
    // would fit a smaller field. An unsigned type goes to a field that holds its whole range: a
    // byte's 255 fits a signed 16-bit field, a word's 65535 needs ftWord, and 4294967295 is above
    // the 2147483647 of a signed 32-bit field, so it becomes ftLargeint.
    const struct
    {
        const char *name;
        Variant value;
        TFieldType type;
    } rows[] = {
        {"shortint", Variant(static_cast<signed char>(-1)), ftSmallint},
        {"byte", Variant(static_cast<unsigned char>(255)), ftSmallint},
        {"smallint", Variant(short(-2)), ftSmallint},
        {"word", Variant(static_cast<unsigned short>(65535)), ftWord},
        {"integer", Variant(-3), ftInteger},
        {"longword", Variant(4294967295u), ftLargeint},
        {"int64", Variant(-4LL), ftLargeint},
        {"qword", Variant(5ULL), ftLargeint},
        {"single", Variant(1.5f), ftFloat},
        {"double", Variant(2.5), ftFloat},
        {"currency", Variant(Currency::fromRaw(15)), ftCurrency},
        {"boolean", Variant(true), ftBoolean},
        {"text", Variant(QStringLiteral("x")), ftString},
        {"array of integers", VarArrayOf({1, 2}), ftUnknown},
        {"empty", Variant(), ftUnknown},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VarTypeToDataType(row.value), row.type);
    }
}

// The array flag once hid the element type, so bytes left an untyped parameter untyped.
TEST(ParameterTyping, aByteArrayMakesAnUntypedParameterABlob)
{
    EXPECT_EQ(VarTypeToDataType(VarArrayFromBytes(QByteArray("\x01z"))), ftBlob);
    OwnedPtr<TParams> params(TParams::Create(nullptr));
    TParam *param = params->CreateParam(ftUnknown, QStringLiteral("P"), ptInput);
    // Starts with a zero byte and has an FF, so handling it as zero-terminated text or decoding it
    // would cut or change it; the size must still be 4.
    const QByteArray bytes = QByteArray::fromHex("00ff6162");
    param->SetValue(VarArrayFromBytes(bytes));
    EXPECT_EQ(param->DataType(), ftBlob);
    EXPECT_EQ(param->GetDataSize(), 4);
    EXPECT_EQ(param->AsBlob(), bytes);
}

TEST_F(Parameters, ListsCopyAndCompareByName)
{
    m_params->ParseSQL(QStringLiteral(":a :b"), true);
    OwnedPtr<TParams> other {TParams::Create(owner())};
    other->CreateParam(ftInteger, QStringLiteral("B"), ptInput)->SetAsInteger(5);
    other->CreateParam(ftInteger, QStringLiteral("c"), ptInput)->SetAsInteger(6);
    // Values are matched by name without regard to case: B gives its 5 to b, and a has no partner
    // and stays Null. The matched parameter takes over the spelling too, which is why list[0] is
    // named "B" below.
    m_params->AssignValues(other.get());
    EXPECT_EQ(m_params->ParamByName(QStringLiteral("b"))->AsInteger(), 5);
    EXPECT_TRUE(m_params->ParamByName(QStringLiteral("a"))->IsNull());
    EXPECT_FALSE(m_params->IsEqual(other.get()));
    // Assign replaces the whole list where AssignValues fills in matching parameters, so the two
    // lists now compare equal.
    other->Assign(m_params.get());
    EXPECT_TRUE(m_params->IsEqual(other.get()));
    std::vector<TParam *> list;
    // The result follows the order of the names asked for, not that of the list, which begins with
    // a.
    m_params->GetParamList(list, QStringLiteral("B;A"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Name(), QStringLiteral("B"));
    // Several names give an array in the order asked, with Null in the place of the unset a.
    EXPECT_TRUE(
        VarSameValue(m_params->ParamValues(QStringLiteral("b;a")), VarArrayOf({5, Null()})));
    // One unknown name makes the call throw, as ParamByName does.
    EXPECT_THROW(m_params->GetParamList(list, QStringLiteral("x")), EDatabaseError);
}

} // namespace
} // namespace kiv::dbtest
