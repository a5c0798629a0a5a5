/*
 * Reads the same SQL from a live PostgreSQL server with binary results off and on, and requires
 * both readings to be equal, down to the bits of doubles and dates. The reference path goes
 * through a connection and a query and turns every field, or the error, into a line of text, so
 * whole results compare as string lists. A second path asks a bare driver which values came typed,
 * so that a quiet fall back to text cannot pass for binary. The binary switch is set through free
 * functions and not per connection, so a guard object holds it for one reading and restores it.
 */
#include "platform/classes/tstrings.h"
#include "platform/core/exceptions.h"
#include "platform/core/varianttesting.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/sql/pgdriver.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "sqltesting.h"
#include "support/testenv.h"

#include <bit>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Binary results on or off while it lives; as before afterwards.
class BinaryResults
{
public:
    // The old setting is taken in the initializer list, before the body changes it; taken later,
    // the destructor would "restore" the new value.
    explicit BinaryResults(bool on)
        : m_before(pgBinaryResults())
    {
        setPgBinaryResults(on);
    }
    ~BinaryResults() { setPgBinaryResults(m_before); }
    // A copy would put the old setting back a second time, at whatever moment the copy died.
    BinaryResults(const BinaryResults &) = delete;
    BinaryResults &operator=(const BinaryResults &) = delete;

private:
    bool m_before;
};

// What a field shows and holds: Null, its text, its value's kind and its bits, so that NaN,
// -0 and the last bit of a double or a date count.
QString binaryFieldState(const TField *field)
{
    // Null is answered first and apart, so that it cannot be mistaken for an empty text or a zero.
    if (field->IsNull())
        return u"<null>"_s;
    const Variant value = field->Value();
    QString bits;
    // Printed text or == would not do here: 0 equals -0, NaN does not equal itself, and the last
    // bit may not show. The hex pattern tells them apart: 1.0 gives 3ff0000000000000, -0 gives
    // 8000000000000000. A single is widened to double first, which loses nothing.
    if (value.type() == varDouble || value.type() == varDate || value.type() == varSingle)
        bits = QString::number(std::bit_cast<std::uint64_t>(value.toDouble()), 16);
    else
        bits = value.toString();
    // The kind stands in the middle so that two values with the same text but of different Variant
    // kinds still differ.
    return field->AsString() + u" | "_s + QString::number(int(value.type())) + u" | "_s + bits;
}

// Takes typed values and records each value's kind: a SqlValue::Kind, "text" or "null".
class ValueKindSink : public SqlRowSink
{
public:
    void beginRows(std::span<const SqlColumn> described) override
    {
        columns.assign(described.begin(), described.end());
    }
    void addRow(std::span<const SqlValue> values) override
    {
        QStringList row;
        // isTyped() is asked first, and kind() is used as a number only for a typed value. An
        // integer column shows as -1 in the rows the tests expect.
        for (const SqlValue &value : values)
            row << (value.isTyped()  ? QString::number(value.kind())
                    : value.isNull() ? u"null"_s
                                     : u"text"_s);
        rows.push_back(row);
    }
    // Tells the driver that this sink accepts typed values, which is what kinds() is there to
    // observe.
    bool takesTypedValues() const override { return true; }

    std::vector<SqlColumn> columns;
    std::vector<QStringList> rows;
};

// Fixture with a connection and a schema under a unique name, so that runs side by side do not
// meet in each other's functions.
class DbBinaryResults : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::string text = kivtest::pgConnectionText();
        ASSERT_FALSE(text.empty());
        applyConnectionText(conn, text);
        conn->Connect();
        schema = QString::fromStdString(kivtest::uniqueName("kiv_bin"));
        exec(u"create schema "_s + schema);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at its assertion, and then there is no connection
        // to drop the schema on.
        if (conn->Connected())
            exec(u"drop schema "_s + schema + u" cascade"_s);
    }

    void exec(const QString &sql)
    {
        // If ExecSQL throws, Free is not reached; the query was created with the fixture's owner
        // and stays with it.
        TZQuery *q = query(sql);
        q->ExecSQL();
        q->Free();
    }
    TZQuery *query(const QString &sql)
    {
        TZQuery *q = TZQuery::Create(owner.get());
        q->SetConnection(conn);
        q->SQL()->SetText(sql);
        return q;
    }

    // Every field of every row, with the field types first; or the error's message.
    QStringList read(const QString &sql, bool binary)
    {
        // Held to the end of the method, so that opening, stepping and reading the fields all
        // happen in the mode asked for.
        const BinaryResults mode(binary);
        TZQuery *q = query(sql);
        QStringList lines;
        // An error becomes the last line instead of leaving the method: failures compare like
        // data, and the query is freed on both paths. A failed Open leaves exactly one line,
        // because the line of types is added only after Open has returned.
        try {
            q->Open();
            QStringList types;
            for (int i = 0; i < q->FieldDefs()->Count(); ++i)
                types << QString::number(int(q->FieldDefs()->Items(i)->DataType()));
            lines << types.join(u',');
            for (; !q->Eof(); q->Next()) {
                for (int i = 0; i < q->FieldCount(); ++i)
                    lines << binaryFieldState(q->Fields(i));
            }
        } catch (const Exception &e) {
            lines << u"error: "_s + e.message();
        }
        q->Free();
        return lines;
    }

    // The value kinds a driver of its own hands a typed sink: one line per row.
    QStringList kinds(const QString &sql)
    {
        // The mode is switched on before the driver exists, and the driver is new at each call, so
        // nothing remembered from an earlier statement can shape the kinds it reports.
        const BinaryResults mode(true);
        const std::unique_ptr<SqlDriver> driver = createPgDriver();
        driver->connect(pgParamsOf(kivtest::pgConnectionText()));
        ValueKindSink sink;
        driver->open(SqlStatement {sql, {}}, sink);
        QStringList lines;
        for (const QStringList &row : sink.rows)
            lines << row.join(u',');
        return lines;
    }

    // Members are initialised in the order of declaration and conn is created from owner, so owner
    // has to stay above it.
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    TZConnection *conn = TZConnection::Create(owner.get());
    QString schema;
};

// A column of one type over edge values, Null first, and an integer beside it that comes typed
// only when the statement is read in binary.
struct BinaryTypeCase
{
    const char *type;
    std::vector<const char *> values; // SQL expressions
    bool binary; // the statement is read in binary
};

// Builds the rows as a values list. For boolean with true and false it gives: values (0,
// null::boolean), (1, (true)::boolean), (2, (false)::boolean), ordered by n, so row 0 is the Null
// and row k the k-th value.
QString binaryValuesSql(const BinaryTypeCase &c)
{
    QString sql = u"select v, n from (values (0, null::%1)"_s.arg(QString::fromLatin1(c.type));
    int n = 1;
    // The parentheses around the value matter: in PostgreSQL a cast binds tighter than a minus, so
    // -32768::smallint would cast 32768, which smallint cannot hold. Value and type go in through
    // one arg call, so a percent sign in the value is not taken for a placeholder.
    for (const char *value : c.values)
        sql += u", (%1, (%2)::%3)"_s.arg(n++).arg(
            QString::fromUtf8(value), QString::fromLatin1(c.type));
    return sql + u") t(n, v) order by n"_s;
}

// The values sit where two decoders are likely to part: the limits of each type, 16777217 as the
// first whole number a real cannot hold, 10000 and 100000000 where a numeric gains another
// base-10000 digit, and times on both sides of half a millisecond, such as .0005 and .000499.
const BinaryTypeCase kBinaryTypeCases[] = {
    {"smallint", {"-32768", "32767", "0", "-1"}, true},
    {"integer", {"-2147483648", "2147483647", "0", "7"}, true},
    {"bigint", {"-9223372036854775808", "9223372036854775807", "0", "1234567890123"}, true},
    {"oid", {"0", "4294967295", "1259"}, true},
    {"boolean", {"true", "false"}, true},
    {"real",
        {"'NaN'", "'Infinity'", "'-Infinity'", "'-0'", "0", "0.1", "3.4028235e38", "1.1754944e-38",
            "1e-45", "16777217", "123.456", "-2.5e-7", "1e10"},
        true},
    {"double precision",
        {"'NaN'", "'Infinity'", "'-Infinity'", "'-0'", "0.1", "1.7976931348623157e308", "5e-324",
            "2.2250738585072014e-308", "0.30000000000000004", "1e22", "-123456789.123"},
        true},
    {"numeric(12,2)", {"0", "-0.01", "9999999999.99", "-9999999999.99", "12.5", "100"}, true},
    {"numeric(12,3)", {"0.001", "-123456789.999", "1000", "0.5"}, true},
    {"numeric(15,2)", {"9999999999999.99", "-9999999999999.99", "0.01", "1", "10000", "100000000"},
        true},
    {"numeric(18,4)", {"99999999999999.9999", "-99999999999999.9999", "0.0001", "10000.0001", "-1"},
        true},
    {"numeric(20,6)", {"12345678901234.123456", "-0.000001", "0", "-99999999999999.999999"}, true},
    {"numeric",
        {"'NaN'", "'Infinity'", "'-Infinity'", "0", "-1.5", "1.500", "0.0000000000000000001",
            "123456789012345678901234567890.123456789", "1e100", "0.0001000", "-10000",
            "9999.9999"},
        true},
    {"numeric(5,-2)", {"12345", "-99949", "0"}, true},
    {"date",
        {"'1899-12-30'", "'1899-12-29'", "'0001-01-01'", "'9999-12-31'", "'1582-10-15'",
            "'2000-02-29'", "'1900-03-01'", "'1752-09-14'", "'infinity'", "'-infinity'"},
        true},
    {"time",
        {"'00:00:00'", "'23:59:59.999999'", "'24:00:00'", "'12:34:56.0005'", "'12:34:56.000499'",
            "'08:00:00.1234'", "'23:59:59.9995'", "'00:00:00.000001'"},
        true},
    {"time(0)", {"'10:11:12.6'", "'23:59:59.4'"}, true},
    {"timestamp",
        {"'1899-12-30 00:00:00'", "'1899-12-29 06:00:00'", "'1899-12-29 23:59:59.9996'",
            "'0001-01-01 00:00:00'", "'9999-12-31 23:59:59.999999'", "'1900-01-01 12:00:00.0005'",
            "'2000-01-01 00:00:00.000499'", "'1000-06-15 23:59:59.9996'", "'infinity'",
            "'-infinity'"},
        true},
    {"text",
        {"''", "'a'", "repeat('x', 127)", "repeat('я', 200)", "repeat('z', 70000)", "E'tab\\there'",
            "'😀'"},
        true},
    {"varchar(10)", {"''", "'abc'", "'ёж'"}, true},
    {"character(5)", {"''", "'ab'"}, true},
    {"name", {"'pg_class'", "''"}, true},
    {"bytea", {"''::bytea", "'\\x00ff'::bytea", "decode(repeat('ab', 1000), 'hex')"}, true},
    // Types without an exact decoder keep the statement in text.
    {"timestamp with time zone", {"'2020-01-01 12:00:00+03'", "'infinity'"}, false},
    {"time with time zone", {"'12:00:00+03'"}, false},
    {"money", {"12.34", "-1234567.89"}, false},
    {"uuid", {"'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'"}, false},
    {"regclass", {"'pg_class'"}, false},
    {"interval", {"'1 day 02:00'"}, false},
    {"integer[]", {"'{1,2}'"}, false},
    {"json", {"'{\"a\": 1}'"}, false},
};

TEST_F(DbBinaryResults, everyTypeReadsAlikeInTextAndInBinary)
{
    for (const BinaryTypeCase &c : kBinaryTypeCases) {
        SCOPED_TRACE(c.type);
        const QString sql = binaryValuesSql(c);
        const QStringList text = read(sql, false);
        // One line alone would mean an error or no rows; without this check two equal errors would
        // count as agreement.
        ASSERT_GT(text.size(), 1) << text.join(u'\n').toStdString();
        // Described first, then sent as the connection remembers it.
        EXPECT_EQ(read(sql, true), text);
        EXPECT_EQ(read(sql, true), text);
        const QStringList rows = kinds(sql);
        // One row for each value and one for the leading Null: boolean has two values and gives
        // three rows.
        ASSERT_EQ(rows.size(), qsizetype(c.values.size() + 1));
        // A Null looks the same in both forms, so the integer beside it tells which one was used:
        // -1 when it came typed, "text" when the column next to it put the whole statement into
        // text.
        EXPECT_EQ(rows[0], c.binary ? u"null,-1"_s : u"null,text"_s);
    }
}

// Dates the system cannot hold fail the open with the value's text, whichever form brought it.
TEST_F(DbBinaryResults, valuesNoFieldHoldsFailAlike)
{
    const char *const cases[] = {
        "select date '0044-03-15 BC'",
        "select date '4713-11-24 BC'",
        "select date '10000-01-01'",
        "select date '5874897-12-31'",
        "select timestamp '0001-12-31 23:59:59.5 BC'",
        "select timestamp '0044-03-15 12:30:00.25 BC'",
        "select timestamp '10000-01-01 00:00:00'",
        "select timestamp '294276-12-31 23:59:59.999999'",
        "select 'NaN'::numeric(15,2)",
        "select 'Infinity'::numeric(15,2)",
    };
    for (const char *sql : cases) {
        SCOPED_TRACE(sql);
        const QStringList text = read(QString::fromLatin1(sql), false);
        // Each case selects a single value. One line means the open itself failed, since a
        // successful one would have added the types and then the field.
        ASSERT_EQ(text.size(), 1) << text.join(u'\n').toStdString();
        ASSERT_TRUE(text[0].startsWith(u"error: "_s)) << text[0].toStdString();
        EXPECT_EQ(read(QString::fromLatin1(sql), true), text);
        EXPECT_EQ(read(QString::fromLatin1(sql), true), text);
    }
}

// Every decodable type in one statement, read in binary past the rows read on the caller's
// thread (the rest cross the reading thread's relay), against the text.
TEST_F(DbBinaryResults, aLongResultCrossesTheRelayTyped)
{
    // The factors keep each column inside its type yet off round values: n up to 10000 fits a
    // smallint, n * 1000000007 passes 32 bits, and the times and stamps move by fractions of a
    // millisecond, so rounding is tried on many different values.
    const QString sql = u"select n, -n::smallint % 1000 as s, n * 1000000007::bigint as b, "
                        "(n * 0.01)::numeric(15,2) as amount, (n / 7.0)::numeric(20,6) as ratio, "
                        "date '1890-01-01' + n as day, time '00:00:00.0005' + n * interval "
                        "'00:00:01.0001' as at, timestamp '1899-12-29 23:00:00' + n * interval "
                        "'1 h 0.0004 s' as stamp, n % 3 = 0 as flag, n / 3.0::float8 as f8, "
                        "(n / 3.0)::real as f4, 'row ' || n as note, case when n % 5 = 0 then null "
                        "else repeat('ж', n % 40) end as maybe from generate_series(1, 10000) n"_s;
    const QStringList text = read(sql, false);
    // The line of types and 13 fields for each of 10000 rows: 130001 lines.
    ASSERT_EQ(text.size(), 1 + 10000 * 13);
    EXPECT_EQ(read(sql, true), text);
    EXPECT_EQ(read(sql, true), text);
    const QStringList rows = kinds(sql);
    ASSERT_EQ(rows.size(), 10000);
    // Index 4 is n = 5, where n % 5 = 0 makes the last column Null. Text columns and numeric(20,6)
    // arrive as text even in a binary statement, while numeric(15,2) comes typed as -5.
    EXPECT_EQ(rows[4], u"-1,-1,-1,-5,text,-3,-3,-3,-4,-2,-2,text,null"_s);
}

// The statement's function redefined between opens: the remembered description goes stale.
TEST_F(DbBinaryResults, aRedefinedFunctionReadsAsItsNewColumnsSay)
{
    const QString f = schema + u".listed"_s;
    const QString sql = u"select * from "_s + f + u"()"_s;
    const QString definitions[] = {
        u"returns table(a integer, b text) language sql as $$ select g, 'r' || g from "
        "generate_series(1, 3) g $$"_s,
        // Not decodable: the remembered binary is taken back and the statement runs in text.
        u"returns table(a timestamptz, b money) language sql as $$ select timestamptz "
        "'2020-05-01 10:00+02' + g * interval '1 day', g * 1.25::money from generate_series(1, "
        "3) g $$"_s,
        // Decodable again, other types.
        u"returns table(a bigint, b date, c numeric(15,2)) language sql as $$ select g * "
        "10000000000, date '1900-01-01' + g, g / 8.0 from generate_series(1, 3) g $$"_s,
        u"returns table(a integer, b text) language sql as $$ select g, 'r' || g from "
        "generate_series(1, 3) g $$"_s,
    };
    for (const QString &definition : definitions) {
        SCOPED_TRACE(definition.toStdString());
        // PostgreSQL does not let "create or replace" change a function's result columns, so the
        // function is dropped first. The text of the select stays the same through all rounds;
        // only what it returns changes.
        exec(u"drop function if exists "_s + f + u"()"_s);
        exec(u"create function "_s + f + u"() "_s + definition);
        const QStringList text = read(sql, false);
        // Three rows each: the definition with a third column gives 1 + 3 * 3 = 10 lines, the
        // others 1 + 3 * 2 = 7.
        ASSERT_EQ(text.size(), 1 + 3 * (definition.contains(u"c numeric") ? 3 : 2));
        EXPECT_EQ(read(sql, true), text);
        EXPECT_EQ(read(sql, true), text);
    }
}

// Errors of the statement, found when it is described or while its rows arrive, read alike.
TEST_F(DbBinaryResults, serverErrorsReadAlike)
{
    // The first two fail before any row exists. The third divides by zero at n = 3, after the rows
    // for 1 and 2 were computed, so it fails while running.
    const char *const cases[] = {
        "select 1 from no_such_table_here",
        "select 1 +",
        "select 10 / (n - 3) from generate_series(1, 5) n",
        "select 1; select 2",
    };
    for (const char *sql : cases) {
        SCOPED_TRACE(sql);
        const QStringList text = read(QString::fromLatin1(sql), false);
        EXPECT_EQ(read(QString::fromLatin1(sql), true), text);
        EXPECT_EQ(read(QString::fromLatin1(sql), true), text);
    }
    // The connection still works afterwards, binary.
    EXPECT_EQ(read(u"select 5::int as five"_s, true), read(u"select 5::int as five"_s, false));
}

} // namespace
} // namespace kiv
