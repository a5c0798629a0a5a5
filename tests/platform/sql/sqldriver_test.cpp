/*
 * Tests the SQL driver layer through a RecordingDriver, which answers from prepared results and
 * errors and keeps a log of the SQL passed to it. The cases cover the choice of driver by
 * protocol, connecting and the login prompt, transactions and savepoints in two dialects, row
 * delivery to a sink, and statement timing. Many of them compare the whole log with an expected
 * list, so an extra, missing or reordered statement fails the case even when the visible outcome
 * is right. Fixture cases start already connected, with one statement set to fail and one set to
 * return rows.
 */
#include "platform/core/exceptions.h"
#include "platform/core/tickcount.h"
#include "platform/sql/esqlerror.h"
#include "platform/sql/loginprompt.h"
#include "sqltesting.h"
#include "support/recordingdriver.h"

#include <functional>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

class SqlDriverTest : public testing::Test
{
protected:
    // The default argument lets the PostgreSQL cases use the fixture as it is, while a derived
    // fixture passes another dialect to the same preparation.
    explicit SqlDriverTest(SqlDialect dialect = SqlDialect::PostgreSQL)
        : driver(dialect)
    {
        SqlConnectParams params;
        params.database = u"kiv"_s;
        driver.connect(params);
        // The error belongs to this exact text: inserting 2 fails with code 23505, while the
        // cases' inserts of 0 and 1 go through.
        driver.setError(u"insert into t values (2)"_s, u"duplicate key value"_s, u"23505"_s);
        RecordingDriver::Result one;
        one.columns = {RecordingDriver::column(u"ID"_s, ftInteger),
            RecordingDriver::column(u"Имя"_s, ftString, 20)};
        // The second row pairs a null with an empty string, so a case can check that the two
        // arrive as different values.
        one.addRow({1, u"Один"_s}).addRow({Null(), u""_s});
        driver.setResult(u"select * from t"_s, one);
    }

    SqlExecResult exec(const QString &sql) { return driver.execute({sql, {}}); }

    RecordingDriver driver;
};

// An empty protocol falls back to PostgreSQL. Letter case, a version suffix and a prefix do not
// hinder the match: "ADO-MSSQL-2005" gives the same dialect as "mssql".
TEST(SqlDriverProtocol, protocolsChooseTheClientLibrary)
{
    const struct
    {
        QString protocol;
        SqlDialect dialect;
    } cases[] = {
        {u""_s, SqlDialect::PostgreSQL},
        {u"postgresql-8"_s, SqlDialect::PostgreSQL},
        {u"PostgreSQL"_s, SqlDialect::PostgreSQL},
        {u"mssql"_s, SqlDialect::SqlServer},
        {u"ADO-MSSQL-2005"_s, SqlDialect::SqlServer},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.protocol.toStdString());
        const std::unique_ptr<SqlDriver> driver = createSqlDriver(c.protocol);
        EXPECT_EQ(driver->dialect(), c.dialect);
        // Choosing a driver must not open a connection; that is left to connect().
        EXPECT_FALSE(driver->isConnected());
    }
    try {
        createSqlDriver(u"oracle-9i"_s);
        FAIL() << "an unknown protocol was accepted";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), u"Неизвестный протокол соединения \"oracle-9i\""_s);
    }
}

TEST(SqlDriverState, nothingRunsBeforeConnect)
{
    RecordingDriver driver;
    CollectingSink sink;
    // Each call is wrapped on its own because each has to throw. Even inTransaction(), which only
    // asks, is refused without a connection instead of answering false.
    const std::vector<std::function<void()>> operations = {
        [&] {
            driver.execute({u"select 1"_s, {}});
        },
        [&] {
            driver.open({u"select 1"_s, {}}, sink);
        },
        [&] { driver.startTransaction(); },
        [&] { driver.commit(); },
        [&] { driver.rollback(); },
        [&] { driver.inTransaction(); },
        [&] { driver.savepoint(u"a"_s); },
    };
    for (const auto &operation : operations) {
        try {
            operation();
            ADD_FAILURE() << "ran without a connection";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), u"Нет соединения с базой данных"_s);
        }
    }
    // The refusal comes before any statement is recorded, so a rejected call leaves no trace.
    EXPECT_TRUE(driver.calls().empty());
}

TEST(SqlDriverState, connectSetsNothingUpTwice)
{
    RecordingDriver driver;
    SqlConnectParams params;
    params.user = u"first"_s;
    driver.connect(params);
    params.user = u"second"_s;
    // Connecting while connected does nothing and raises no error: the parameters of the first
    // call stay in force until disconnect(), after which the second user is taken.
    driver.connect(params);
    EXPECT_EQ(driver.connectParams().user, u"first"_s);
    driver.disconnect();
    EXPECT_FALSE(driver.isConnected());
    driver.connect(params);
    EXPECT_EQ(driver.connectParams().user, u"second"_s);
}

class LoginPromptTest : public testing::Test
{
protected:
    // The handler is installed globally and one case's lambda captures its locals by reference.
    // Clearing it here, which also happens after a failed assertion, keeps a later case from
    // calling into a dead stack frame.
    ~LoginPromptTest() override { setLoginPromptHandler({}); }

    SqlConnectParams promptingParams() const
    {
        SqlConnectParams params;
        params.database = u"kiv"_s;
        params.user = u"postgres"_s;
        params.loginPrompt = true;
        return params;
    }
};

TEST_F(LoginPromptTest, thePromptSuppliesUserAndPassword)
{
    QString askedFor;
    // User and password come by reference: the user arrives filled from the parameters and may be
    // replaced. The name is noted before it is overwritten, hence "kiv/postgres" below although
    // the connection ends up with "ivanov".
    setLoginPromptHandler([&](const QString &database, QString &user, QString &password) {
        askedFor = database + u'/' + user;
        user = u"ivanov"_s;
        password = u"пароль"_s;
        return true;
    });
    RecordingDriver driver;
    driver.connect(promptingParams());
    EXPECT_TRUE(driver.isConnected());
    EXPECT_EQ(askedFor, u"kiv/postgres"_s);
    EXPECT_EQ(driver.connectParams().user, u"ivanov"_s);
    EXPECT_EQ(driver.connectParams().password, u"пароль"_s);
}

TEST_F(LoginPromptTest, aCancelledPromptAbortsTheConnect)
{
    // A false return means the user gave up: connect() ends with EAbort, not with a database
    // error, and the driver stays unconnected.
    setLoginPromptHandler([](const QString &, QString &, QString &) { return false; });
    RecordingDriver driver;
    EXPECT_THROW(driver.connect(promptingParams()), EAbort);
    EXPECT_FALSE(driver.isConnected());
}

// Depends on no handler being left over from another case, which the fixture's destructor sees to.
TEST_F(LoginPromptTest, aMissingPromptIsAnError)
{
    RecordingDriver driver;
    try {
        driver.connect(promptingParams());
        FAIL() << "connected without asking";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), u"Пароль нужно запросить, но окно входа не задано"_s);
    }
    EXPECT_FALSE(driver.isConnected());
}

// Two starts raise the level to 2 but send one BEGIN. The first commit sends COMMIT and drops the
// level straight to 0, not to 1.
TEST_F(SqlDriverTest, nestedStartsOnlyCountAndCommitEndsThemAll)
{
    driver.startTransaction();
    driver.startTransaction();
    EXPECT_EQ(driver.transactionLevel(), 2);
    EXPECT_TRUE(driver.inTransaction());
    driver.commit();
    EXPECT_EQ(driver.transactionLevel(), 0);
    EXPECT_FALSE(driver.inTransaction());
    // With no transaction open, commit and rollback are silent: neither adds to the log nor
    // throws.
    driver.commit();
    driver.rollback();
    EXPECT_EQ(driver.sqlLog(), (QStringList {u"BEGIN"_s, u"COMMIT"_s}));
}

TEST_F(SqlDriverTest, aCommitSentAsTextEndsTheTransaction)
{
    driver.startTransaction();
    driver.startTransaction();
    exec(u"commit"_s);
    EXPECT_FALSE(driver.inTransaction());
    // The stale count must not swallow the next start.
    driver.startTransaction();
    EXPECT_TRUE(driver.inTransaction());
    // The level is 1, not 3: the two starts before the textual commit are forgotten once the
    // transaction is found to be over.
    EXPECT_EQ(driver.transactionLevel(), 1);
    EXPECT_EQ(driver.sqlLog(), (QStringList {u"BEGIN"_s, u"commit"_s, u"BEGIN"_s}));
}

// PostgreSQL refuses further work in a transaction after an error until it is rolled back, so each
// statement gets a savepoint to return to. That is why the select and the commit still succeed
// after the failed insert.
TEST_F(SqlDriverTest, statementsInATransactionRunUnderASavepoint)
{
    exec(u"insert into t values (0)"_s);
    driver.startTransaction();
    exec(u"insert into t values (1)"_s);
    try {
        exec(u"insert into t values (2)"_s);
        FAIL() << "the failing statement passed";
    } catch (const ESqlError &e) {
        EXPECT_EQ(e.message(), u"duplicate key value"_s);
        EXPECT_EQ(e.nativeCode(), u"23505"_s);
        EXPECT_EQ(e.statement(), u"insert into t values (2)"_s);
    }
    CollectingSink sink;
    driver.open({u"select * from t"_s, {}}, sink);
    driver.commit();
    // The insert of 0 ran outside a transaction and has no savepoint. A success logs save,
    // statement, release; the failure logs save, statement, back, release, so no savepoint is left
    // behind in either case.
    EXPECT_EQ(driver.sqlLog(),
        (QStringList {u"insert into t values (0)"_s, u"BEGIN"_s, kSave,
            u"insert into t values (1)"_s, kRelease, kSave, u"insert into t values (2)"_s, kBack,
            kRelease, kSave, u"select * from t"_s, kRelease, u"COMMIT"_s}));
}

// A wrapping savepoint would break these statements: releasing it would also destroy "mine", which
// was made after it, and after COMMIT there would be nothing to release. The statement is
// recognised in either letter case and behind a leading comment.
TEST_F(SqlDriverTest, transactionControlTextRunsWithoutASavepoint)
{
    driver.startTransaction();
    exec(u"savepoint mine"_s);
    exec(u"/* done */ release savepoint mine"_s);
    exec(u"COMMIT"_s);
    EXPECT_EQ(driver.sqlLog(),
        (QStringList {
            u"BEGIN"_s, u"savepoint mine"_s, u"/* done */ release savepoint mine"_s, u"COMMIT"_s}));
}

// This failing text is transaction control, so it has no savepoint to go back to and the
// transaction stays aborted. PostgreSQL answers COMMIT with a rollback then, without raising an
// error, so the driver has to notice it and throw.
TEST_F(SqlDriverTest, aCommitThatTheServerTurnsIntoARollbackFails)
{
    driver.setError(u"prepare transaction 'x'"_s, u"cannot prepare"_s);
    driver.startTransaction();
    EXPECT_THROW(exec(u"prepare transaction 'x'"_s), ESqlError);
    try {
        driver.commit();
        FAIL() << "a rolled back commit reported success";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(),
            u"Транзакция была прервана ошибкой, сервер отменил её; изменения не сохранены"_s);
    }
    // Although commit() threw, the transaction is over and the count is cleared, so the caller has
    // nothing left to roll back.
    EXPECT_FALSE(driver.inTransaction());
    EXPECT_EQ(driver.transactionLevel(), 0);
}

// The name is put in double quotes and each quote inside it is doubled, so it cannot end the
// identifier early.
TEST_F(SqlDriverTest, explicitSavepointsAreQuotedNames)
{
    driver.startTransaction();
    driver.savepoint(u"шаг \"1\""_s);
    driver.rollbackToSavepoint(u"шаг \"1\""_s);
    driver.releaseSavepoint(u"шаг \"1\""_s);
    EXPECT_EQ(driver.sqlLog(),
        (QStringList {u"BEGIN"_s, u"SAVEPOINT \"шаг \"\"1\"\"\""_s,
            u"ROLLBACK TO SAVEPOINT \"шаг \"\"1\"\"\""_s,
            u"RELEASE SAVEPOINT \"шаг \"\"1\"\"\""_s}));
}

// Keeps the prepared result and the failing insert of the base fixture and changes only the
// dialect.
class SqlServerDriverTest : public SqlDriverTest
{
protected:
    SqlServerDriverTest()
        : SqlDriverTest(SqlDialect::SqlServer)
    { }
};

// Here a failed insert is followed by no rollback in the log. Transact-SQL has no statement to
// release a savepoint, so releaseSavepoint() sends nothing, and names go in brackets with "]"
// doubled.
TEST_F(SqlServerDriverTest, transactionsSpeakTransactSqlWithoutStatementSavepoints)
{
    driver.startTransaction();
    exec(u"insert into t values (1)"_s);
    EXPECT_THROW(exec(u"insert into t values (2)"_s), ESqlError);
    driver.savepoint(u"a]b"_s);
    driver.rollbackToSavepoint(u"a]b"_s);
    driver.releaseSavepoint(u"a]b"_s);
    driver.commit();
    driver.startTransaction();
    driver.rollback();
    // COMMIT lowers @@TRANCOUNT by one, so it is repeated until the count is 0, while a single
    // ROLLBACK clears all levels. Both are guarded, because either would be an error with no
    // transaction open.
    EXPECT_EQ(driver.sqlLog(),
        (QStringList {u"BEGIN TRANSACTION"_s, u"insert into t values (1)"_s,
            u"insert into t values (2)"_s, u"SAVE TRANSACTION [a]]b]"_s,
            u"ROLLBACK TRANSACTION [a]]b]"_s, u"WHILE @@TRANCOUNT > 0 COMMIT TRANSACTION"_s,
            u"BEGIN TRANSACTION"_s, u"IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION"_s}));
}

// A name the server would cut or refuse is refused before anything is sent, so that two long
// names never end as one savepoint.
TEST(SqlDriverSavepoints, namesLongerThanTheServerKeepsAreRefused)
{
    const struct
    {
        const char *name;
        SqlDialect dialect;
        QString savepoint;
        bool refused;
    } cases[] = {
        {"PostgreSQL: 63 ASCII bytes", SqlDialect::PostgreSQL, QString(63, u'a'), false},
        {"PostgreSQL: 64 ASCII bytes", SqlDialect::PostgreSQL, QString(64, u'a'), true},
        {"PostgreSQL: 31 Cyrillic letters are 62 bytes", SqlDialect::PostgreSQL, QString(31, u'ж'),
            false},
        {"PostgreSQL: 32 Cyrillic letters are 64 bytes", SqlDialect::PostgreSQL, QString(32, u'ж'),
            true},
        {"SQL Server: 128 characters", SqlDialect::SqlServer, QString(128, u'ж'), false},
        {"SQL Server: 129 characters", SqlDialect::SqlServer, QString(129, u'a'), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDriver driver(c.dialect);
        driver.connect({});
        driver.startTransaction();
        // Taken after the start, so BEGIN is already counted and a refused name must leave the
        // size exactly as it is.
        const qsizetype before = driver.sqlLog().size();
        const std::function<void()> calls[] = {[&] { driver.savepoint(c.savepoint); },
            [&] { driver.rollbackToSavepoint(c.savepoint); },
            [&] { driver.releaseSavepoint(c.savepoint); }};
        for (const auto &call : calls) {
            if (!c.refused) {
                EXPECT_NO_THROW(call());
                continue;
            }
            try {
                call();
                ADD_FAILURE() << "a long savepoint name was accepted";
            } catch (const EDatabaseError &e) {
                EXPECT_TRUE(e.message().startsWith(
                    u"Имя точки сохранения \"%1\" длиннее "_s.arg(c.savepoint)))
                    << e.message().toStdString();
            }
        }
        if (c.refused) {
            EXPECT_EQ(driver.sqlLog().size(), before);
        } else {
            // Growth is checked over the three calls together, because the release sends nothing
            // on SQL Server.
            EXPECT_GT(driver.sqlLog().size(), before);
        }
    }
}

TEST_F(SqlDriverTest, openDeliversColumnsAndRows)
{
    CollectingSink sink;
    // The text has no placeholder; the parameter is there to show that its value reaches the
    // driver's recorded call unchanged.
    const SqlStatement statement {u"select * from t"_s, {{Variant(7), ftInteger}}};
    const SqlOpenResult result = driver.open(statement, sink);
    EXPECT_TRUE(result.hasRowSet);
    EXPECT_EQ(result.rowCount, 2);
    ASSERT_EQ(sink.columns.size(), 2u);
    EXPECT_EQ(sink.columns[1].name, u"Имя"_s);
    EXPECT_EQ(sink.columns[1].size, 20);
    ASSERT_EQ(sink.rows.size(), 2u);
    EXPECT_TRUE(identical(sink.rows[0][0], Variant(1)));
    EXPECT_TRUE(identical(sink.rows[0][1], Variant(u"Один"_s)));
    EXPECT_TRUE(sink.rows[1][0].isNull());
    EXPECT_TRUE(identical(sink.rows[1][1], Variant(QString())));
    // Checked before the failing open below, which would otherwise be able to disturb the count.
    ASSERT_EQ(driver.calls().size(), 1u);
    EXPECT_TRUE(identical(driver.calls()[0].params[0].value, Variant(7)));
    EXPECT_THROW(driver.open({u"select * from unknown"_s, {}}, sink), ESqlError);
}

// Runs a step of the test after each row it receives.
class StepSink : public CollectingSink
{
public:
    explicit StepSink(std::function<void()> step)
        : m_step(std::move(step))
    { }
    void addRow(std::span<const SqlValue> values) override
    {
        // The row is stored before the step runs, and whatever the step throws passes through
        // addRow() into the driver's open().
        CollectingSink::addRow(values);
        m_step();
    }

private:
    std::function<void()> m_step;
};

// Either step is refused on the first row, since the connection is busy until open() returns. The
// refusal leaves through the sink, so the outer open() fails with the same message.
TEST_F(SqlDriverTest, aSinkCannotUseTheConnectionWhileRowsArrive)
{
    driver.startTransaction();
    const std::function<void()> steps[] = {
        [&] { exec(u"update t set a = 1"_s); },
        [&] { driver.disconnect(); },
    };
    for (const std::function<void()> &step : steps) {
        StepSink sink(step);
        try {
            driver.open({u"select * from t"_s, {}}, sink);
            FAIL() << "a nested call ran";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(),
                u"Соединение занято: предыдущий запрос к базе данных ещё не завершён"_s);
        }
    }
    // Each failed open went back to its savepoint; the connection goes on.
    EXPECT_TRUE(driver.isConnected());
    exec(u"insert into t values (1)"_s);
    driver.commit();
    // Skips BEGIN and takes four entries for each of the two failed opens. The nested update
    // appears nowhere, which shows it was stopped before being sent.
    EXPECT_EQ(driver.sqlLog().mid(1, 8),
        (QStringList {kSave, u"select * from t"_s, kBack, kRelease, kSave, u"select * from t"_s,
            kBack, kRelease}));
    EXPECT_EQ(driver.sqlLog().last(), u"COMMIT"_s);
}

// A clock that moves only when told to.
class ManualTicks : public TickSource
{
public:
    // The object is the tick source for exactly its own lifetime; the destructor takes the pointer
    // out again so that later timing does not read a destroyed clock.
    ManualTicks() { setTickSource(this); }
    ~ManualTicks() override { setTickSource(nullptr); }
    quint64 ticks() override { return now; }
    // Sleeping moves the clock forward at once, so no real time passes.
    void sleep(quint32 milliseconds) override { now += milliseconds; }

    quint64 now = 1000;
};

TEST_F(SqlDriverTest, everyStatementReportsItsDuration)
{
    ManualTicks ticks;
    // Two rows at 40 ms each give 80: the time a sink spends on its rows counts towards the
    // statement. The insert has no sink to move the clock and reports 0.
    StepSink sink([&] { ticks.now += 40; });
    EXPECT_EQ(driver.open({u"select * from t"_s, {}}, sink).elapsedMs, 80u);
    EXPECT_EQ(exec(u"insert into t values (1)"_s).elapsedMs, 0u);
}

} // namespace
} // namespace kiv
