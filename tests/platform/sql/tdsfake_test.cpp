#include "platform/sql/esqlerror.h"
#include "platform/sql/sqlmessages.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "sqltesting.h"
#include "support/tdsfakeserver.h"

#include <functional>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The real db-library driver through a connection, against a responder that records each
// session's batches and ends a session when told.
class TdsSession : public testing::Test
{
protected:
    void SetUp() override { connectTo(server); }
    void connectTo(const TdsFakeServer &to)
    {
        ASSERT_GT(to.port(), 0);
        conn->Disconnect();
        conn->SetProtocol(u"mssql"_s);
        conn->SetHostName(u"127.0.0.1"_s);
        conn->SetPort(to.port());
        conn->SetUser(u"kiv"_s);
        conn->SetPassword(u"Pw-not-a-secret"_s);
        conn->Connect();
    }
    void exec(const QString &sql)
    {
        TZQuery *q = TZQuery::Create(owner.get());
        q->SetName(u"ObjTable"_s);
        q->SetConnection(conn);
        q->SQL()->SetText(sql);
        const OwnedPtr<TZQuery> freed(q);
        q->ExecSQL();
    }
    // The error the statement raises; empty when it runs.
    QString raisedBy(const QString &sql)
    {
        try {
            exec(sql);
        } catch (const ESqlError &e) {
            return e.message();
        }
        return {};
    }
    // The server ends the session; its end has reached this side, as it has long since when a
    // person next clicks.
    void endSession(TdsFakeServer &of)
    {
        of.endSession();
        ASSERT_TRUE(conn->driver()->awaitServerInput(60000));
    }

    TdsFakeServer server;
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    TZConnection *conn = TZConnection::Create(owner.get());
};

const QString kSetUp = u"SET LOCK_TIMEOUT 15000"_s;

// A session the server ended while idle is found before the next statement: with nothing open
// the statement runs on a new session that has the lock limit again; with a transaction open
// (the layer's, or one a script began with its own BEGIN TRAN) the loss is told once and the
// action after it connects. No statement goes to the dead one.
TEST_F(TdsSession, anIdleSessionTheServerEndedIsFoundBeforeTheNextStatement)
{
    const QString lost = QString::fromUtf16(sqlmsg::kConnectionLost) + u'\n'
        + QString::fromUtf16(sqlmsg::kServerClosedConnection);
    const QString count = u"SELECT @@TRANCOUNT"_s;
    struct Case
    {
        const char *name;
        bool transaction; // begun by the layer
        QStringList script; // run before the update
        QString raised; // by the first statement after the end
        std::vector<QStringList> sessions;
    };
    const std::vector<Case> cases {
        {"nothingOpen", false, {}, {},
            {{kSetUp, u"UPDATE t SET a = 1"_s}, {kSetUp, u"UPDATE t SET a = 2"_s}}},
        {"transactionOpen", true, {}, lost,
            {{kSetUp, u"BEGIN TRANSACTION"_s, u"UPDATE t SET a = 1"_s},
                {kSetUp, u"UPDATE t SET a = 3"_s}}},
        {"scriptsOwnTransaction", false, {u"BEGIN TRAN"_s}, lost,
            {{kSetUp, u"BEGIN TRAN"_s, count, u"UPDATE t SET a = 1"_s},
                {kSetUp, u"UPDATE t SET a = 3"_s}}},
        {"scriptsTransactionInTheBatch", false, {u"begin tran; delete from t"_s}, lost,
            {{kSetUp, u"begin tran; delete from t"_s, count, u"UPDATE t SET a = 1"_s},
                {kSetUp, u"UPDATE t SET a = 3"_s}}},
        {"scriptCommittedItsTransaction", false, {u"BEGIN TRAN"_s, u"COMMIT TRAN"_s}, {},
            {{kSetUp, u"BEGIN TRAN"_s, count, u"COMMIT TRAN"_s, count, u"UPDATE t SET a = 1"_s},
                {kSetUp, u"UPDATE t SET a = 2"_s}}},
        {"scriptCommittedTheLayersTransaction", true, {u"COMMIT"_s}, {},
            {{kSetUp, u"BEGIN TRANSACTION"_s, u"COMMIT"_s, count, u"UPDATE t SET a = 1"_s},
                {kSetUp, u"UPDATE t SET a = 2"_s}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TdsFakeServer own;
        connectTo(own);
        if (c.transaction)
            conn->StartTransaction();
        for (const QString &sql : c.script)
            exec(sql);
        exec(u"UPDATE t SET a = 1"_s);
        endSession(own);
        const QString raised = raisedBy(u"UPDATE t SET a = 2"_s);
        EXPECT_EQ(raised, c.raised);
        if (!raised.isEmpty())
            exec(u"UPDATE t SET a = 3"_s);
        EXPECT_TRUE(conn->Connected());
        EXPECT_EQ(own.sessions(), c.sessions);
        conn->Disconnect();
    }
}

// A procedure that left a transaction open fails with 266 but its transaction stays: that work
// too is told as lost when the session ends.
TEST_F(TdsSession, aTransactionAProcedureLeftOpenCountsForTheIdleCheck)
{
    server.opensTransactionOn(u"p_open"_s);
    server.refuse(u"p_open"_s, 266, 16,
        u"Transaction count after EXECUTE indicates a mismatching number of BEGIN and COMMIT "
        u"statements. Previous count = 0, current count = 1."_s);
    EXPECT_THROW(exec(u"EXEC p_open"_s), ESqlError);
    endSession(server);
    EXPECT_EQ(raisedBy(u"UPDATE t SET a = 2"_s),
        QString::fromUtf16(sqlmsg::kConnectionLost) + u'\n'
            + QString::fromUtf16(sqlmsg::kServerClosedConnection));
}

// A session that ends during a statement: the statement raises the loss in the layer's words
// (it may have run, so it is never sent again) and the next action connects.
TEST_F(TdsSession, aSessionLostDuringAStatementIsToldAndTheNextActionConnects)
{
    server.dropOn(u"a = 99"_s);
    const QString raised = raisedBy(u"UPDATE t SET a = 99"_s);
    const QString lead = u"ObjTable: "_s + QString::fromUtf16(sqlmsg::kConnectionLost) + u'\n';
    EXPECT_TRUE(raised.startsWith(lead)) << raised.toStdString();
    EXPECT_GT(raised.size(), lead.size()) << "db-library's own text follows";
    EXPECT_TRUE(conn->ConnectionLost());
    exec(u"UPDATE t SET a = 3"_s);
    EXPECT_EQ(server.sessions(),
        (std::vector<QStringList> {
            {kSetUp, u"UPDATE t SET a = 99"_s}, {kSetUp, u"UPDATE t SET a = 3"_s}}));
}

// The server's message number reaches the error the query raises, where the lead is chosen; a
// lock time-out reads with the layer's lock text and leaves the session as it was.
TEST_F(TdsSession, aRefusalCarriesTheServersNumberAndALockTimeOutItsLead)
{
    const QString lockText = u"Lock request time out period exceeded."_s;
    const QString unique = u"Violation of PRIMARY KEY constraint 'PK_t'."_s;
    server.refuse(u"a = 1222"_s, 1222, 16, lockText);
    server.refuse(u"a = 2627"_s, 2627, 14, unique);
    const QList<std::tuple<int, QString>> rows {
        {1222, QString::fromUtf16(sqlmsg::kLockTimeout) + u'\n' + lockText},
        {2627, unique},
    };
    for (const auto &[number, text] : rows) {
        SCOPED_TRACE(number);
        try {
            exec(u"UPDATE t SET a = %1"_s.arg(number));
            ADD_FAILURE() << "the refusal was not raised";
        } catch (const ESqlError &e) {
            EXPECT_EQ(e.message(), u"ObjTable: "_s + text);
            EXPECT_EQ(e.nativeNumber(), number);
            EXPECT_EQ(e.details().origin, u"ObjTable"_s);
        }
    }
    exec(u"UPDATE t SET a = 0"_s);
    EXPECT_EQ(server.sessions(),
        (std::vector<QStringList> {{kSetUp, u"UPDATE t SET a = 1222"_s, u"UPDATE t SET a = 2627"_s,
            u"UPDATE t SET a = 0"_s}}));
}

// A deadlock's victim has lost its whole transaction on the server: its commit is refused
// instead of answering success with nothing saved, also when a script began the transaction.
// Another refusal leaves the transaction to its commit, and the next transaction commits as
// usual.
TEST_F(TdsSession, aCommitAfterTheServerRolledTheTransactionBackIsRefused)
{
    server.refuse(u"a = 1205"_s, 1205, 13, u"Transaction was deadlocked."_s);
    server.refuse(u"a = 2627"_s, 2627, 14, u"Violation of PRIMARY KEY constraint."_s);
    const QString refused = QString::fromUtf16(sqlmsg::kCommitRolledBack);
    const QList<std::tuple<int, bool, QString>> rows {
        {1205, false, refused}, {2627, false, QString()}, {1205, true, refused}};
    for (const auto &[number, script, raised] : rows) {
        SCOPED_TRACE(number);
        SCOPED_TRACE(script ? "begun by a script" : "begun by the layer");
        if (script)
            exec(u"BEGIN TRAN"_s);
        else
            conn->StartTransaction();
        EXPECT_THROW(exec(u"UPDATE t SET a = %1"_s.arg(number)), ESqlError);
        QString said;
        try {
            conn->Commit();
        } catch (const Exception &e) {
            said = e.message();
        }
        EXPECT_EQ(said, raised);
        conn->StartTransaction();
        exec(u"UPDATE t SET a = 0"_s);
        EXPECT_NO_THROW(conn->Commit());
    }
}

} // namespace
} // namespace kiv
