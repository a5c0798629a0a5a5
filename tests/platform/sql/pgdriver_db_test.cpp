/*
 * Exercises the PostgreSQL driver directly against a live server: connecting, binding parameters,
 * mapping column types, transactions, long results and lost connections. The driver pushes columns
 * and rows into a sink during open(), and the sinks here collect them, throw, cancel or count
 * threads at a chosen row. Most tests share a fixture with a connected driver and a schema of its
 * own; those that need other connect parameters or a second session make further drivers. After a
 * provoked failure many tests run a small query on the same connection, because a failure must
 * leave it usable unless the server ended it. Thread counts taken around long results check that
 * no reading thread outlives its fetch.
 */
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/sql/esqlerror.h"
#include "platform/sql/pgdriver.h"
#include "platform/sql/sqltext.h"
#include "sqltesting.h"
#include "support/testenv.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// A connected driver and a schema of its own, dropped at the end.
class DbPgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::string text = kivtest::pgConnectionText();
        // A fatal assertion ends SetUp here with driver still null; the test body is then skipped,
        // but TearDown runs.
        ASSERT_FALSE(text.empty());
        driver = createPgDriver();
        driver->connect(pgParamsOf(text));
        schema = QString::fromStdString(kivtest::uniqueName("kiv_sql"));
        exec(u"create schema "_s + schema);
    }

    void TearDown() override
    {
        // The driver may be null after a stopped SetUp, or disconnected after a test that ended
        // its backend. The rollback goes first, because a test that failed midway may leave a
        // transaction open, and the drop would then be part of it and never be committed.
        if (driver && driver->isConnected()) {
            driver->rollback();
            exec(u"drop schema "_s + schema + u" cascade"_s);
        }
    }

    SqlExecResult exec(const QString &sql, std::vector<SqlParam> params = {})
    {
        return driver->execute({sql, std::move(params)});
    }

    // Collects into a new sink and returns it. When the statement fails the exception passes
    // through and the rows read so far are gone, so tests that look at rows before a failure call
    // driver->open with a sink of their own.
    CollectingSink query(const QString &sql, std::vector<SqlParam> params = {})
    {
        CollectingSink sink;
        driver->open({sql, std::move(params)}, sink);
        return sink;
    }

    // Puts the schema in front of the name, as the tests set no search path.
    QString table(const QString &name) const { return schema + u'.' + name; }

    std::unique_ptr<SqlDriver> driver;
    QString schema;
};

using DbPgConnect = DbPgTest;

TEST_F(DbPgConnect, sessionSpeaksTheLayersForms)
{
    const CollectingSink sink = query(u"select current_user, current_setting('DateStyle'), "
                                      "current_setting('client_encoding'), "
                                      "current_setting('standard_conforming_strings')"_s);
    ASSERT_EQ(sink.rows.size(), 1u);
    EXPECT_EQ(sink.rows[0][0].toString(), u"postgres"_s);
    // The setting also carries the order of day and month after a comma, which does not matter
    // here, so only its beginning is compared.
    EXPECT_TRUE(sink.rows[0][1].toString().startsWith(u"ISO"_s));
    EXPECT_EQ(sink.rows[0][2].toString(), u"UTF8"_s);
    EXPECT_EQ(sink.rows[0][3].toString(), u"on"_s);
}

TEST(DbPgIsolation, aRequestedIsolationLevelHoldsForTheSession)
{
    const std::string text = kivtest::pgConnectionText();
    ASSERT_FALSE(text.empty());
    SqlConnectParams params = pgParamsOf(text);
    // The level is part of the connect parameters and has to be set before connect(), so this test
    // cannot use the fixture's driver, which is already connected.
    params.isolationLevel = tiSerializable;
    const std::unique_ptr<SqlDriver> driver = createPgDriver();
    driver->connect(params);
    CollectingSink sink;
    // No transaction is started by hand: the level must hold for a plain statement too.
    driver->open({u"select current_setting('transaction_isolation')"_s, {}}, sink);
    ASSERT_EQ(sink.rows.size(), 1u);
    EXPECT_EQ(sink.rows[0][0].toString(), u"serializable"_s);
}

TEST(DbPgLogin, aWrongPasswordFailsWithTheServersMessageAndNoPassword)
{
    const char *login = std::getenv("KIV_TEST_PG_LOGIN");
    // An unset variable gives a null pointer and an empty one an empty text; both stop the test
    // with the hint.
    ASSERT_TRUE(login && *login) << "KIV_TEST_PG_LOGIN is not set (scripts/pg.sh env)";
    SqlConnectParams params = pgParamsOf(login);
    // Kept for two uses: to check that it does not show up in the error either, and to connect
    // properly at the end.
    const QString rightPassword = params.password;
    params.password = u"Wrong-Pw-4711-ключ"_s;
    const std::unique_ptr<SqlDriver> driver = createPgDriver();
    // Created before connect(), so that what the failed attempt logs is captured.
    const LogCapture log;
    try {
        driver->connect(params);
        FAIL() << "a wrong password was accepted";
    } catch (const ESqlError &e) {
        EXPECT_TRUE(e.message().contains(
            u"password authentication failed for user \"%1\""_s.arg(params.user)))
            << e.message().toStdString();
        // Both forms of the error are searched, the Qt message and the what() text, for the
        // password that was sent and for the right one.
        for (const QString &password : {params.password, rightPassword}) {
            EXPECT_FALSE(e.message().contains(password));
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains(password));
        }
    }
    EXPECT_FALSE(driver->isConnected());
    // An empty log would let the loop below pass without having looked at anything.
    EXPECT_FALSE(log.lines().isEmpty());
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(params.password)) << line.toStdString();

    // The same driver object must be able to connect after a refused attempt, so no new one is
    // made.
    params.password = rightPassword;
    driver->connect(params);
    EXPECT_TRUE(driver->isConnected());
}

// Each failed connect says in the program's words what was tried, then libpq's own reason.
TEST(DbPgLogin, aFailedConnectNamesTheDatabaseServerAndLoginBeforeTheReason)
{
    const char *login = std::getenv("KIV_TEST_PG_LOGIN");
    ASSERT_TRUE(login && *login) << "KIV_TEST_PG_LOGIN is not set (scripts/pg.sh env)";
    const SqlConnectParams good = pgParamsOf(login);
    struct Case
    {
        const char *name;
        // Changes one parameter of a good set, so that each failure has a single cause. The
        // lambdas capture nothing and therefore convert to a plain function pointer.
        void (*spoil)(SqlConnectParams &);
        QString reason; // a part of libpq's text
    };
    // Port 1 is taken as one where nothing listens, and names under .invalid are reserved so that
    // they never resolve. The nonexistent database and login get past the network and are refused
    // by the server.
    const Case cases[] = {
        {"no such database", [](SqlConnectParams &p) { p.database = u"нет_такой_базы"_s; },
            u"does not exist"_s},
        {"unknown login", [](SqlConnectParams &p) { p.user = u"nobody_here"_s; }, u"nobody_here"_s},
        {"nothing listens", [](SqlConnectParams &p) { p.port = 1; }, u"Connection refused"_s},
        {"unknown host", [](SqlConnectParams &p) { p.hostName = u"no-such-host.invalid"_s; },
            u"no-such-host.invalid"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SqlConnectParams params = good;
        c.spoil(params);
        const std::unique_ptr<SqlDriver> driver = createPgDriver();
        try {
            driver->connect(params);
            ADD_FAILURE() << "connected";
        } catch (const ESqlError &e) {
            // Built from the spoiled parameters, not the good ones, so the message must name what
            // was really tried. The first arg call fills database and host together, the next two
            // the port and the user.
            const QString lead = u"Не удалось подключиться к базе данных \"%1\" на сервере %2:%3 "
                                 "(пользователь \"%4\")\n"_s.arg(params.database, params.hostName)
                                     .arg(params.port)
                                     .arg(params.user);
            EXPECT_TRUE(e.message().startsWith(lead)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.reason)) << e.message().toStdString();
            EXPECT_TRUE(e.serverMessage().contains(c.reason));
            EXPECT_FALSE(e.message().contains(good.password));
        }
        EXPECT_FALSE(driver->isConnected());
    }
}

using DbPgFunctions = DbPgTest;

TEST_F(DbPgFunctions, aFunctionWithIntegerArgumentsTakesUntypedParameters)
{
    // Row i returns n + i and the prefix with i behind it, so the results show whether $1 arrived
    // as a number and $2 as a text.
    exec(u"create function %1(n integer, prefix text) returns table(id integer, name text) "
         "language plpgsql as $$ begin "
         "return query select n + i, prefix || i from generate_series(1, 3) i; "
         "end $$"_s.arg(table(u"rows_of"_s)));
    const QString call = u"select * from %1($1, $2)"_s.arg(table(u"rows_of"_s));

    const CollectingSink typed
        = query(call, {{Variant(10), ftInteger}, {Variant(u"р"_s), ftString}});
    ASSERT_EQ(typed.rows.size(), 3u);
    EXPECT_EQ(typed.columns[0].fieldType, ftInteger);
    EXPECT_EQ(typed.columns[1].fieldType, ftMemo);
    // The third row has i = 3: 10 + 3 = 13, and the prefix becomes "р3".
    EXPECT_TRUE(identical(typed.rows[2][0], Variant(13)));
    EXPECT_TRUE(identical(typed.rows[2][1], Variant(u"р3"_s)));

    // A text holding a number and a Null, neither typed as integer.
    const CollectingSink loose = query(call, {{Variant(u"10"_s), ftString}, {Null(), ftUnknown}});
    ASSERT_EQ(loose.rows.size(), 3u);
    // The text "10" has to be taken as the integer 10, so row i = 1 gives 11. A Null prefix makes
    // the whole concatenation Null.
    EXPECT_TRUE(identical(loose.rows[0][0], Variant(11)));
    EXPECT_TRUE(loose.rows[0][1].isNull());

    const CollectingSink nulls = query(call, {{Null(), ftUnknown}, {Null(), ftUnknown}});
    // The number of rows comes from generate_series inside the function and not from the
    // arguments, so Nulls still give three rows, with Null in them.
    ASSERT_EQ(nulls.rows.size(), 3u);
    EXPECT_TRUE(nulls.rows[1][0].isNull());
}

using DbPgTypes = DbPgTest;

// One column of the test table: how it is declared, the field type the driver must report for it,
// and the value that is written and expected back.
struct RoundTrip
{
    const char *column;
    const char *declaration;
    TFieldType fieldType;
    // Its data type is used twice, for the value itself and for the Null written in the second
    // row.
    SqlParam value;
};

TEST_F(DbPgTypes, everyMappedTypeRoundTrips)
{
    // The values are picked for what could get lost on the way: the limits of int2 and int4, an
    // int8 beyond 32 bits, an amount that fills all 15 digits of numeric(15,2), a date before
    // 1900, and texts with quotes, line breaks and comment marks. The bytes start with a zero, so
    // their length of 5 is given explicitly.
    const RoundTrip kColumns[] = {
        {"i2", "int2", ftSmallint, {Variant(-32768), ftSmallint}},
        {"i4", "int4", ftInteger, {Variant(2147483647), ftInteger}},
        {"i8", "int8", ftLargeint, {Variant(-9000000000LL), ftLargeint}},
        {"f4", "float4", ftFloat, {Variant(0.5), ftFloat}},
        {"f8", "float8", ftFloat, {Variant(0.1), ftFloat}},
        {"n", "numeric(15,2)", ftBCD, {Variant(Currency::fromRaw(-12345678901234500)), ftBCD}},
        {"wide", "numeric", ftFMTBcd, {Variant(1234567.125), ftFMTBcd}},
        {"m", "money", ftCurrency, {Variant(Currency::fromRaw(-12345600)), ftCurrency}},
        {"d", "date", ftDate, {Variant::fromDateTime(EncodeDate(1812, 9, 7)), ftDate}},
        {"t", "time", ftTime, {Variant::fromDateTime(EncodeTime(23, 59, 58, 0)), ftTime}},
        {"ts", "timestamp", ftDateTime,
            {Variant::fromDateTime(EncodeDateTime(2024, 2, 29, 13, 5, 9, 7)), ftDateTime}},
        {"tz", "timestamptz", ftDateTime,
            {Variant::fromDateTime(EncodeDateTime(2024, 7, 1, 0, 30, 0, 250)), ftDateTime}},
        {"b", "bool", ftBoolean, {Variant(true), ftBoolean}},
        {"by", "bytea", ftBlob, {VarArrayFromBytes(QByteArray("\0\xff'\\x", 5)), ftBlob}},
        {"c", "char(3)", ftFixedChar, {Variant(u"ёЁ"_s), ftFixedChar}},
        {"v", "varchar(20)", ftString, {Variant(u"Дерево 'x' \"y\""_s), ftString}},
        {"tx", "text", ftMemo, {Variant(u"строка\nвторая \\ ; --"_s), ftMemo}},
    };
    // These lists and vectors grow in step, each beginning with the id, so that position k means
    // the same column in the declaration, the names, the placeholders and the values.
    QStringList declarations {u"id int primary key"_s};
    QStringList names {u"id"_s};
    QStringList placeholders {u"$1"_s};
    std::vector<SqlParam> values {{Variant(1), ftInteger}};
    std::vector<SqlParam> nulls {{Variant(2), ftInteger}};
    for (const RoundTrip &c : kColumns) {
        declarations.append(
            QString::fromLatin1(c.column) + u' ' + QString::fromLatin1(c.declaration));
        names.append(QString::fromLatin1(c.column));
        // The size is read before the append: with "$1" already there the first column gets 1 + 1,
        // "$2".
        placeholders.append(u'$' + QString::number(placeholders.size() + 1));
        values.push_back(c.value);
        // The Null carries the column's type, so this row tests typed Nulls; untyped ones are
        // tried with the function above.
        nulls.push_back({Null(), c.value.dataType});
    }
    const QString t = table(u"types"_s);
    exec(u"create table %1 (%2)"_s.arg(t, declarations.join(u", "_s)));
    const QString insert = u"insert into %1 (%2) values (%3)"_s.arg(
        t, names.join(u", "_s), placeholders.join(u", "_s));
    EXPECT_EQ(exec(insert, values).rowsAffected, 1);
    EXPECT_EQ(exec(insert, nulls).rowsAffected, 1);

    const CollectingSink sink = query(u"select * from %1 order by id"_s.arg(t));
    ASSERT_EQ(sink.columns.size(), std::size(kColumns) + 1);
    ASSERT_EQ(sink.rows.size(), 2u);
    for (std::size_t i = 0; i < std::size(kColumns); ++i) {
        const RoundTrip &c = kColumns[i];
        SCOPED_TRACE(c.declaration);
        // Result column 0 is the id, hence the shift by one.
        const SqlColumn &column = sink.columns[i + 1];
        EXPECT_EQ(column.name, QString::fromLatin1(c.column));
        EXPECT_EQ(column.fieldType, c.fieldType);
        // char(n) comes back blank-padded.
        const Variant expected = c.fieldType == ftFixedChar ? Variant(u"ёЁ "_s) : c.value.value;
        const Variant &read = sink.rows[0][i + 1];
        // Bytes are compared as hex, so that a mismatch prints readably and shows zero bytes too.
        if (c.fieldType == ftBlob) {
            EXPECT_EQ(VarArrayToBytes(read).toHex(), VarArrayToBytes(expected).toHex());
        } else {
            EXPECT_TRUE(c.fieldType == ftFloat ? read.toDouble() == expected.toDouble()
                                               : identical(read, expected))
                << testing::PrintToString(read) << " expected " << testing::PrintToString(expected);
        }
        // The second row was written with Nulls alone, so each mapped type must also bring a Null
        // back as Null.
        EXPECT_TRUE(sink.rows[1][i + 1].isNull());
    }
    // Counted with the id as column 0, "c" is column 15 and "v" is column 16. An entry put in
    // front of them in kColumns moves both numbers.
    EXPECT_EQ(sink.columns[16].size, 20);
    EXPECT_EQ(sink.columns[15].size, 3);
}

TEST_F(DbPgTypes, infiniteDatesReadAsNull)
{
    const CollectingSink sink
        = query(u"select 'infinity'::date, '-infinity'::timestamp, 'infinity'::timestamptz"_s);
    ASSERT_EQ(sink.rows.size(), 1u);
    // All three types have to agree: an infinite date is no error here, it just has no value.
    for (const Variant &v : sink.rows[0])
        EXPECT_TRUE(v.isNull());
}

using DbPgTransactions = DbPgTest;

TEST_F(DbPgTransactions, aFailingStatementLeavesEarlierInsertsCommittable)
{
    const QString t = table(u"period"_s);
    exec(u"create table %1 (id int primary key, note text)"_s.arg(t));
    const QString insert = u"insert into %1 values ($1, $2)"_s.arg(t);
    // PostgreSQL on its own refuses every further statement of a transaction once one has failed.
    // The insert of row 2 and the commit can work only if the driver confines each failure to its
    // own statement.
    driver->startTransaction();
    exec(insert, {{Variant(1), ftInteger}, {Variant(u"первая"_s), ftString}});
    try {
        exec(insert, {{Variant(1), ftInteger}, {Variant(u"секретное значение"_s), ftString}});
        FAIL() << "a duplicate key was accepted";
    } catch (const ESqlError &e) {
        EXPECT_EQ(
            e.serverMessage(), u"duplicate key value violates unique constraint \"period_pkey\""_s);
        // The message is the server's text on the first line and its detail after the line break;
        // section(0, 0) takes the one and section(1) the rest.
        EXPECT_EQ(e.message().section(u'\n', 0, 0), e.serverMessage());
        EXPECT_EQ(e.message().section(u'\n', 1), u"Key (id)=(1) already exists."_s);
        EXPECT_EQ(e.nativeCode(), u"23505"_s);
        EXPECT_EQ(e.statement(), insert);
        // The rejected row held this text in its other column. The detail names the key alone, and
        // nothing else may add the bound values to the message.
        EXPECT_FALSE(e.message().contains(u"секретное"_s));
    }
    // The second failure goes through open() instead of execute(), so both ways of running a
    // statement are tried inside the transaction.
    EXPECT_THROW(query(u"select 1 / 0"_s), ESqlError);
    exec(insert, {{Variant(2), ftInteger}, {Variant(u"вторая"_s), ftString}});
    EXPECT_TRUE(driver->inTransaction());
    driver->commit();
    EXPECT_FALSE(driver->inTransaction());

    const CollectingSink sink = query(u"select id, note from %1 order by id"_s.arg(t));
    // Row 1 from before both failures and row 2 from after them; the duplicate left nothing.
    ASSERT_EQ(sink.rows.size(), 2u);
    EXPECT_TRUE(identical(sink.rows[0][1], Variant(u"первая"_s)));
    EXPECT_TRUE(identical(sink.rows[1][1], Variant(u"вторая"_s)));
}

TEST_F(DbPgTransactions, inTransactionTurnsFalseAfterACommitSentAsText)
{
    const QString t = table(u"behind"_s);
    exec(u"create table %1 (id int)"_s.arg(t));
    driver->startTransaction();
    exec(u"insert into %1 values (1)"_s.arg(t));
    EXPECT_TRUE(driver->inTransaction());
    // The driver's own commit() is bypassed, so a flag kept only by startTransaction() and
    // commit() would still say true; the answer has to follow the server's state.
    exec(u"COMMIT"_s);
    EXPECT_FALSE(driver->inTransaction());
    // With no transaction open any more this must do no harm, and the row committed above must
    // still be there.
    driver->rollback();
    EXPECT_EQ(query(u"select * from %1"_s.arg(t)).rows.size(), 1u);
}

TEST_F(DbPgTransactions, aCommitOfADoomedTransactionReportsTheLoss)
{
    // The bare word is a syntax error, since savepoint needs a name.
    driver->startTransaction();
    // Sent as text, the savepoint statement itself is not guarded; the failure dooms the work.
    EXPECT_THROW(exec(u"savepoint"_s), ESqlError);
    // PostgreSQL answers a commit of a failed transaction with a rollback and no error. The driver
    // has to notice this and raise, or the caller would believe the work was saved.
    EXPECT_THROW(driver->commit(), EDatabaseError);
    EXPECT_FALSE(driver->inTransaction());
}

using DbPgStatements = DbPgTest;

TEST_F(DbPgStatements, severalStatementsRunInOrder)
{
    const QString t = table(u"multi"_s);
    // Semicolons are placed where they must not split: in a line comment, a block comment, a
    // quoted text and a dollar-quoted text. The lone one on the second line makes an empty
    // statement, which must not count as a command.
    const QString text = u"-- SELECT * FROM nowhere;\n;\n"
                         "create table %1 (id int, note text);\n"
                         "insert into %1 values (:ID, 'a;b');  /* ; */\n"
                         "insert into %1 select id + 1, $x$;$x$ from %1 where id = :id;"_s.arg(t);
    // Finds ":ID" and ":id" alike. A marker holds the position of the colon, the length 3 with the
    // colon, and the name of two characters without it.
    std::vector<SqlParamMarker> markers;
    for (qsizetype at = text.indexOf(u":ID"_s, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(u":ID"_s, at + 1, Qt::CaseInsensitive))
        markers.push_back({at, 3, text.mid(at + 1, 2)});
    const std::vector<SqlCommand> commands
        = prepareSqlCommands(text, markers, SqlDialect::PostgreSQL, SqlSplit::Statements);
    // The create and the two inserts; the comment and the empty statement have vanished.
    ASSERT_EQ(commands.size(), 3u);
    for (const SqlCommand &command : commands) {
        // Parameters are counted for each command by itself: none for the create, one for each
        // insert.
        std::vector<SqlParam> params;
        for (qsizetype i = 0; i < command.paramNames.size(); ++i)
            params.push_back({Variant(7), ftInteger});
        exec(command.text, params);
    }
    const CollectingSink sink = query(u"select id, note from %1 order by id"_s.arg(t));
    ASSERT_EQ(sink.rows.size(), 2u);
    // The first insert writes 7, the second reads that row and writes 7 + 1 = 8, so the order of
    // running shows in the data.
    EXPECT_TRUE(identical(sink.rows[0][0], Variant(7)));
    EXPECT_TRUE(identical(sink.rows[0][1], Variant(u"a;b"_s)));
    EXPECT_TRUE(identical(sink.rows[1][0], Variant(8)));
    EXPECT_TRUE(identical(sink.rows[1][1], Variant(u";"_s)));
}

TEST_F(DbPgStatements, aStatementWithoutRowsOpensNoRowSet)
{
    const QString t = table(u"norows"_s);
    exec(u"create table %1 (id int)"_s.arg(t));
    CollectingSink sink;
    // An insert sent through open() is allowed: it runs, but the result says there is no row set
    // and the sink is not told of one.
    const SqlOpenResult result = driver->open({u"insert into %1 values (1)"_s.arg(t), {}}, sink);
    EXPECT_FALSE(result.hasRowSet);
    EXPECT_EQ(sink.rowSets, 0);
    // The same sink is used again, so a count of 1 afterwards belongs to this select alone.
    const SqlOpenResult empty = driver->open({u"select * from %1 where id < 0"_s.arg(t), {}}, sink);
    EXPECT_TRUE(empty.hasRowSet);
    EXPECT_EQ(empty.rowCount, 0);
    EXPECT_EQ(sink.rowSets, 1);
    // A result without rows still describes its columns.
    ASSERT_EQ(sink.columns.size(), 1u);
    EXPECT_EQ(sink.columns[0].name, u"id"_s);
}

// Gives up at a row.
class FailingSink : public CollectingSink
{
public:
    explicit FailingSink(std::size_t lastRow)
        : m_lastRow(lastRow)
    { }
    void addRow(std::span<const SqlValue> values) override
    {
        // The row is stored before the check, so exactly lastRow rows are kept when the exception
        // leaves.
        CollectingSink::addRow(values);
        if (rows.size() == m_lastRow)
            throw EConvertError(u"stop"_s);
    }

private:
    std::size_t m_lastRow;
};

// Rows past the first few thousand of a result are read on a thread of the driver's own while
// they are kept on the caller's: the cases stop before and after that point.
TEST_F(DbPgStatements, aSinkThatGivesUpLeavesTheConnectionReady)
{
    const QString t = table(u"after"_s);
    exec(u"create table %1 (id int)"_s.arg(t));
    for (const std::size_t lastRow : {10, 10000}) {
        SCOPED_TRACE(lastRow);
        // Made before the open, so that a thread started for this fetch counts as added.
        const kivtest::ThreadWatch threads;
        // The insert puts an open transaction around the broken fetch; the commit below must still
        // go through.
        driver->startTransaction();
        exec(u"insert into %1 values (1)"_s.arg(t));
        FailingSink failing(lastRow);
        // A million rows are far more than the sink accepts, so in both cases much of the result
        // is still to come when it throws. The sink's own exception type must reach the caller
        // unchanged.
        EXPECT_THROW(driver->open({u"select i from generate_series(1, 1000000) i"_s, {}}, failing),
            EConvertError);
        EXPECT_EQ(failing.rows.size(), lastRow);
        EXPECT_EQ(threads.addedSettled(), 0);
        driver->commit();
        // Clears the table for the next round, and with the select after it shows that no
        // leftovers of the abandoned result disturb later statements.
        exec(u"delete from %1"_s.arg(t));
        EXPECT_EQ(query(u"select * from %1"_s.arg(t)).rows.size(), 0u);
    }
}

// Values of every kind, with Nulls and empty texts, in a result long enough to be read on the
// driver's thread past its first rows; slices short enough to be read on the caller's alone.
const QString kEveryKindRows
    = u"select i, i::int8 * 3000000000 as i8, "
      "case when i % 7 = 0 then null else (i * 1.25)::numeric(15,2) end as n, "
      "i * 0.5::float8 as f, "
      "case when i % 5 = 0 then null else ('Строка № ' || i)::varchar(40) end as v, "
      "case when i % 4 = 0 then '' else repeat('ы', i % 50) end as tx, "
      "date '2000-01-01' + i % 9000 as d, "
      "timestamp '2020-01-01' + i * interval '1.5 second' as ts, "
      "i % 2 = 0 as b, "
      "case when i % 3 = 0 then null else decode(lpad(to_hex(i), 8, '0'), 'hex') end as by, "
      "(i % 1000 - 500)::money as m "
      "from generate_series(%1, %2) i"_s;

// Arrays, here the bytea values, are compared by their bytes, everything else by identical(). An
// array against a Null goes to identical() too, as both sides have to be arrays for the first
// branch.
bool sameValue(const Variant &a, const Variant &b)
{
    if (a.isArray() && b.isArray())
        return VarArrayToBytes(a) == VarArrayToBytes(b);
    return identical(a, b);
}

TEST_F(DbPgStatements, aLongResultReadsBackAsItsShortSlicesDo)
{
    // 30000 rows in slices of 2500 make 12 queries. A slice has to stay short enough to be read on
    // the caller's thread alone, or both sides of the comparison would take the same path; kRows
    // has to stay a multiple of kSlice.
    constexpr int kRows = 30000;
    constexpr int kSlice = 2500;
    const kivtest::ThreadWatch threads;
    const CollectingSink whole = query(kEveryKindRows.arg(1).arg(kRows));
    EXPECT_EQ(threads.addedSettled(), 0);
    ASSERT_EQ(whole.rows.size(), std::size_t(kRows));
    for (int first = 1; first <= kRows; first += kSlice) {
        const CollectingSink slice = query(kEveryKindRows.arg(first).arg(first + kSlice - 1));
        ASSERT_EQ(slice.rows.size(), std::size_t(kSlice));
        for (int r = 0; r < kSlice; ++r) {
            const auto &expected = slice.rows[std::size_t(r)];
            // Slices count from row 1 and the vector from 0: with first = 2501 and r = 0 this is
            // index 2500, the row whose i is 2501.
            const auto &read = whole.rows[std::size_t(first - 1 + r)];
            for (std::size_t c = 0; c < expected.size(); ++c)
                ASSERT_TRUE(sameValue(read[c], expected[c]))
                    << "row " << first + r << ", " << whole.columns[c].name.toStdString() << ": "
                    << testing::PrintToString(read[c]) << " expected "
                    << testing::PrintToString(expected[c]);
        }
    }
    // Row 29400 (divisible by 3, 4, 5 and 7): Null where Nulls were put, the empty text empty.
    const auto &row = whole.rows[29399];
    EXPECT_EQ(row[0].toInt(), 29400);
    // Columns 2, 4 and 9 are n, v and by, Null at multiples of 7, 5 and 3.
    for (std::size_t c : {2, 4, 9})
        EXPECT_TRUE(row[c].isNull()) << c;
    // Column 5 is tx, empty at multiples of 4. An empty text must not turn into Null on its way
    // between the threads.
    EXPECT_TRUE(identical(row[5], Variant(QString())));
    // 30000 * 3000000000 is 90000000000000, which shows that the column kept all its 64 bits.
    EXPECT_EQ(whole.rows.back()[1].toInt64(), std::int64_t(kRows) * 3000000000);
}

TEST_F(DbPgStatements, aFailureInTheMiddleOfALongResultRaisesAfterItsRows)
{
    const kivtest::ThreadWatch threads;
    CollectingSink sink;
    try {
        // The division stands in a branch reached only at i = 20000, and i - i is no constant, so
        // the server cannot work it out before the first row. The error therefore comes after
        // 19999 good rows.
        driver->open(
            {u"select case when i = 20000 then 1 / (i - i) else i end from generate_series(1, 30000) i"_s,
                {}},
            sink);
        ADD_FAILURE() << "the division by zero was lost";
    } catch (const ESqlError &e) {
        EXPECT_EQ(e.nativeCode(), u"22012"_s);
    }
    // The rows read before the error must all have reached the sink; the error may not overtake
    // them.
    EXPECT_EQ(sink.rows.size(), 19999u);
    EXPECT_EQ(threads.addedSettled(), 0);
    EXPECT_EQ(query(u"select 1"_s).rows.size(), 1u);
}

// Asks for its results whole or not; counts the process's threads when row `countAt` arrives
// and may cancel the statement there.
class WholeSink : public CollectingSink
{
public:
    WholeSink(bool whole, std::size_t countAt, SqlDriver *cancelling = nullptr)
        : m_whole(whole)
        , m_countAt(countAt)
        , m_cancelling(cancelling)
    { }
    bool wantsWholeResult() const override { return m_whole; }
    void addRow(std::span<const SqlValue> values) override
    {
        CollectingSink::addRow(values);
        // Compared after the row was added, so countAt counts from 1. With 0 it never matches,
        // which is how tests turn counting and cancelling off.
        if (rows.size() != m_countAt)
            return;
        // Taken in the middle of the fetch, while a reading thread would still be alive. Without a
        // watch the value stays -1, which cannot be confused with a count of none.
        threadsAtRow = watch ? watch->added() : -1;
        // The cancel is called from inside the driver's own open(), during the delivery of a row.
        if (m_cancelling)
            cancelled = m_cancelling->cancel();
    }

    // Threads started since `watch` was made, counted at the row.
    const kivtest::ThreadWatch *watch = nullptr;
    int threadsAtRow = -1;
    bool cancelled = false;

private:
    bool m_whole;
    std::size_t m_countAt;
    SqlDriver *m_cancelling;
};

// The column kinds of the setup views (varchar, text, integer, Boolean) with Nulls, empty texts,
// Cyrillic, "~'" marks and texts past a kilobyte.
const QString kSetupKindRows
    = u"select 'список_' || i as rootid, "
      "case when i % 5 = 0 then null when i % 3 = 0 then '' else 'Поле~''' || i "
      "end::varchar(200) as name, "
      "case when i % 4 = 0 then '' when i % 11 = 0 then null "
      "else repeat('Строка сценария ' || i || E'\\n', i % 90) end as script, "
      "case when i % 6 = 0 then null else i - 500 end as fieldindex, "
      "case when i % 7 = 0 then null else i % 2 = 0 end as visible "
      "from generate_series(%1, %2) i"_s;

struct WholeCase
{
    const char *name;
    QString sql;
    int rows;
};

// A result read whole holds what the streamed one holds, on the caller's thread alone; the
// streamed one still hands its rows past the first few thousand over from a thread of its own.
TEST_F(DbPgStatements, aWholeResultReadsAsTheStreamedOneDoes)
{
    // Lies past the first few thousand rows, so that a streamed result already has its reading
    // thread when the count is taken.
    constexpr std::size_t kCountAt = 6000;
    // The range 1 to 0 is empty, so the first case tries a result that has columns and no rows.
    const WholeCase cases[] = {
        {"setup kinds, none", kSetupKindRows.arg(1).arg(0), 0},
        {"setup kinds, a few", kSetupKindRows.arg(1).arg(12), 12},
        {"setup kinds, many", kSetupKindRows.arg(1).arg(40000), 40000},
        {"every kind, many", kEveryKindRows.arg(1).arg(30000), 30000},
    };
    for (const WholeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const kivtest::ThreadWatch threads;
        WholeSink whole(true, kCountAt);
        WholeSink streamed(false, kCountAt);
        whole.watch = &threads;
        streamed.watch = &threads;
        // One connection serves both readings in turn, so each must leave it ready for the next.
        driver->open({c.sql, {}}, whole);
        driver->open({c.sql, {}}, streamed);
        // The empty case too must announce its row set, exactly once.
        EXPECT_EQ(whole.rowSets, 1);
        ASSERT_EQ(whole.rows.size(), std::size_t(c.rows));
        ASSERT_EQ(streamed.rows.size(), std::size_t(c.rows));
        ASSERT_EQ(whole.columns.size(), streamed.columns.size());
        for (std::size_t col = 0; col < whole.columns.size(); ++col) {
            EXPECT_EQ(whole.columns[col].name, streamed.columns[col].name);
            EXPECT_EQ(whole.columns[col].fieldType, streamed.columns[col].fieldType);
        }
        for (std::size_t r = 0; r < whole.rows.size(); ++r) {
            for (std::size_t col = 0; col < whole.columns.size(); ++col)
                ASSERT_TRUE(sameValue(whole.rows[r][col], streamed.rows[r][col]))
                    << "row " << r + 1 << ", " << whole.columns[col].name.toStdString() << ": "
                    << testing::PrintToString(whole.rows[r][col]) << " streamed "
                    << testing::PrintToString(streamed.rows[r][col]);
        }
        // The shorter cases never reach row 6000, so their counts remain -1 and say nothing.
        if (std::size_t(c.rows) >= kCountAt) {
            // Read whole, the result needs no further thread; streamed, it must have exactly one,
            // or the comparison above would have tried the same path twice.
            EXPECT_EQ(whole.threadsAtRow, 0);
            EXPECT_EQ(streamed.threadsAtRow, 1);
        }
        EXPECT_EQ(threads.addedSettled(), 0);
    }
    // Rows 66 and 89 of the setup kinds: Null, empty and long texts as put.
    WholeSink whole(true, 0);
    driver->open({kSetupKindRows.arg(66).arg(66), {}}, whole);
    ASSERT_EQ(whole.rows.size(), 1u);
    const auto &row = whole.rows[0];
    EXPECT_TRUE(identical(row[1], Variant(QString()))) << "66 % 3 == 0: empty, not Null";
    EXPECT_TRUE(row[2].isNull()) << "66 % 11 == 0";
    EXPECT_TRUE(row[3].isNull()) << "66 % 6 == 0";
    // 66 % 7 is 3, so the value is not Null, and 66 is even, so it is true.
    EXPECT_TRUE(row[4].toBool());
    WholeSink longText(true, 0);
    driver->open({kSetupKindRows.arg(89).arg(89), {}}, longText);
    ASSERT_EQ(longText.rows.size(), 1u);
    EXPECT_EQ(longText.rows[0][1].toString(), u"Поле~'89"_s);
    // 89 is divisible by neither 4 nor 11, so the line is repeated 89 % 90 = 89 times: 19
    // characters each, 1691 in all.
    EXPECT_EQ(longText.rows[0][2].toString(), u"Строка сценария 89\n"_s.repeated(89));
    // 89 - 500 = -411.
    EXPECT_EQ(longText.rows[0][3].toInt(), -411);
}

struct WholeFailureCase
{
    const char *name;
    bool whole;
    std::size_t rowsBefore; // rows the sink sees before the error
};

// A statement that fails in the middle: a whole result hands over none of its rows, a streamed
// one those before the failure; either way the error raises and the connection is ready.
TEST_F(DbPgStatements, aFailureInTheMiddleOfAWholeResultHandsOverNoRow)
{
    // Row 20000 divides by zero. Streamed, the sink has by then seen 19999 rows; read whole, the
    // error is known before the first row is handed over.
    const WholeFailureCase cases[] = {
        {"whole", true, 0},
        {"streamed", false, 19999},
    };
    for (const WholeFailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        WholeSink sink(c.whole, 0);
        try {
            driver->open({u"select case when i = 20000 then 1 / (i - i) else i end "
                          "from generate_series(1, 30000) i"_s,
                             {}},
                sink);
            ADD_FAILURE() << "the division by zero was lost";
        } catch (const ESqlError &e) {
            EXPECT_EQ(e.nativeCode(), u"22012"_s);
        }
        EXPECT_EQ(sink.rows.size(), c.rowsBefore);
        EXPECT_EQ(query(u"select 1"_s).rows.size(), 1u);
    }
}

// A cancel from the row handler of a whole result drops the rows not yet handed over and raises,
// as it does for rows still on their way.
TEST_F(DbPgStatements, aCancelWhileAWholeResultIsHandedOverDropsTheRest)
{
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "streamed");
        // The sink gets the fixture's driver as a plain pointer and cancels the very statement
        // that is feeding it, at its tenth row.
        WholeSink sink(whole, 10, driver.get());
        // The caller's own cancel raises EAbort, not ESqlError, so it can be told from a failure
        // of the statement.
        EXPECT_THROW(
            driver->open({u"select i from generate_series(1, 3000) i"_s, {}}, sink), EAbort);
        EXPECT_TRUE(sink.cancelled);
        // The row that cancelled is the last one, even where more had already been read.
        EXPECT_EQ(sink.rows.size(), 10u);
        EXPECT_EQ(query(u"select 1"_s).rows.size(), 1u);
    }
}

// The backend ends while the driver's thread reads: the caller learns it, and the driver knows
// itself disconnected.
TEST_F(DbPgStatements, aBackendEndedInTheMiddleOfALongResultEndsTheFetch)
{
    const kivtest::ThreadWatch threads;
    // The process number is asked over the connection under test, as it is this backend that will
    // be ended.
    const int backend = query(u"select pg_backend_pid()"_s).rows.at(0).at(0).toInt();
    // The driver under test is busy inside open() when the backend has to end, so the order to end
    // it comes from a second session.
    std::unique_ptr<SqlDriver> other = createPgDriver();
    other->connect(pgParamsOf(kivtest::pgConnectionText()));
    RowStepSink sink(20000, [&] {
        CollectingSink ended;
        other->open({u"select pg_terminate_backend($1)"_s, {{Variant(backend), ftInteger}}}, ended);
    });
    // A set-returning function in the select list streams from the first row.
    EXPECT_THROW(
        driver->open({u"select generate_series(1, 50000000), repeat('x', 100)"_s, {}}, sink),
        ESqlError);
    // At least, not exactly: rows already on their way when the backend ended may still be handed
    // over.
    EXPECT_GE(sink.count, 20000);
    // The driver must find out by itself that the connection is gone; nobody calls a disconnect
    // here.
    EXPECT_FALSE(driver->isConnected());
    EXPECT_EQ(threads.addedSettled(), 0);
}

// A row another session's open transaction holds is waited for only so long: the statement then
// fails with a message that says why, and the connection (and an open transaction) goes on.
TEST_F(DbPgStatements, aRowHeldByAnotherTransactionFailsAfterTheLockWaitWithItsReason)
{
    EXPECT_EQ(
        query(u"select current_setting('lock_timeout')"_s).rows.at(0).at(0).toString(), u"15s"_s)
        << "the default limit reaches the session";
    exec(u"create table %1 (id integer primary key, name text)"_s.arg(table(u"held"_s)));
    exec(u"insert into %1 values (1, 'a')"_s.arg(table(u"held"_s)));
    const std::unique_ptr<SqlDriver> holder = createPgDriver();
    holder->connect(pgParamsOf(kivtest::pgConnectionText()));
    // The update stays uncommitted, so its lock on the row lasts until the rollback near the end.
    holder->startTransaction();
    holder->execute({u"update %1 set name = 'holder' where id = 1"_s.arg(table(u"held"_s)), {}});

    SqlConnectParams params = pgParamsOf(kivtest::pgConnectionText());
    // A limit of its own for the waiter, so that the test need not sit through the default one
    // twice.
    params.lockTimeout = 1;
    const std::unique_ptr<SqlDriver> waiter = createPgDriver();
    waiter->connect(params);
    // Tried first as a statement by itself, then inside an open transaction, which the failed wait
    // must not end.
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "alone");
        if (inTransaction)
            waiter->startTransaction();
        try {
            waiter->execute(
                {u"update %1 set name = 'waiter' where id = 1"_s.arg(table(u"held"_s)), {}});
            ADD_FAILURE() << "the held row was updated";
        } catch (const ESqlError &e) {
            // PostgreSQL's code for a lock that could not be had, so the failure is known to be
            // the lock wait and no other error.
            EXPECT_EQ(e.nativeCode(), u"55P03"_s);
            EXPECT_TRUE(e.message().startsWith(
                u"Данные заняты: их держит несохранённая транзакция другого пользователя. "
                "Действие не выполнено; повторите его, когда тот сохранит или отменит свои "
                "изменения\n"_s))
                << e.message().toStdString();
            // The program's explanation goes in front; the server's own text must not be lost
            // behind it.
            EXPECT_TRUE(e.message().contains(e.serverMessage()));
        }
        ASSERT_TRUE(waiter->isConnected());
        CollectingSink sink;
        waiter->open({u"select 7"_s, {}}, sink);
        EXPECT_EQ(sink.rows.at(0).at(0).toInt(), 7);
        // Compared with the case and not with a constant: a failed wait may neither end the
        // transaction nor leave one behind.
        EXPECT_EQ(waiter->inTransaction(), inTransaction);
    }
    waiter->rollback();
    // Frees the row. It has to come before the update below, which would otherwise wait and fail
    // again.
    holder->rollback();
    waiter->execute({u"update %1 set name = 'waiter' where id = 1"_s.arg(table(u"held"_s)), {}});
    // Read through the fixture's driver, a third session: the waiter's last update ran outside a
    // transaction, so it is already visible to others.
    EXPECT_EQ(query(u"select name from %1"_s.arg(table(u"held"_s))).rows.at(0).at(0).toString(),
        u"waiter"_s);
}

// A statement on a connection whose backend the server ended says that the connection and the
// transaction are gone, with the server's text after; the next one finds no connection.
TEST_F(DbPgStatements, aLostConnectionIsNamedAsSuchBeforeTheServersText)
{
    const std::unique_ptr<SqlDriver> other = createPgDriver();
    other->connect(pgParamsOf(kivtest::pgConnectionText()));
    struct Case
    {
        const char *name;
        bool inTransaction;
        // Chooses the way the statement is sent: true through open(), false through execute().
        // Both have to report the loss in the same words.
        bool rows;
    };
    for (const Case c : {Case {"execute", false, false}, Case {"open", false, true},
             Case {"in a transaction", true, false}}) {
        SCOPED_TRACE(c.name);
        // Each round ends with the connection lost, so the next one connects the same driver
        // object again.
        if (!driver->isConnected())
            driver->connect(pgParamsOf(kivtest::pgConnectionText()));
        if (c.inTransaction)
            driver->startTransaction();
        // Asked anew in each round, because every connect gets another backend. In the third case
        // it already runs inside the transaction.
        const int backend = query(u"select pg_backend_pid()"_s).rows.at(0).at(0).toInt();
        CollectingSink ended;
        // The second argument makes the server wait, up to 60000 milliseconds, until the backend
        // is really gone. Without it the next statement might still slip through.
        other->open(
            {u"select pg_terminate_backend($1, 60000)"_s, {{Variant(backend), ftInteger}}}, ended);
        try {
            if (c.rows)
                query(u"select 1"_s);
            else
                exec(u"select 1"_s);
            ADD_FAILURE() << "the statement ran on a terminated backend";
        } catch (const ESqlError &e) {
            EXPECT_TRUE(e.message().startsWith(
                u"Соединение с сервером базы данных потеряно, транзакция прервана; "
                "несохранённые изменения не записаны\n"_s))
                << e.message().toStdString();
            // Some text must follow the first line break. The check above has made sure there is
            // one.
            EXPECT_GT(e.message().size(), e.message().indexOf(u'\n') + 1);
        }
        EXPECT_FALSE(driver->isConnected());
        // The driver must not reconnect on its own here: the caller would go on without noticing
        // that the work of the lost transaction is missing.
        try {
            exec(u"select 1"_s);
            ADD_FAILURE() << "ran without a connection";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), u"Нет соединения с базой данных"_s);
        }
    }
    // Connects once more for TearDown, which drops the schema only over a live connection.
    driver->connect(pgParamsOf(kivtest::pgConnectionText()));
}

} // namespace
} // namespace kiv
