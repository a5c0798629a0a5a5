#include "data/connections/tconndesc.h"
#include "data/connections/tconndesclist.h"
#include "data/connections/tconnectioncontrol.h"
#include "data/connections/tzconnectioncontrol.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "pgconnection.h"
#include "platform/core/exceptions.h"
#include "platform/sql/esqlerror.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "support/testenv.h"
#include "trnfakes.h"

#include <functional>
#include <gtest/gtest.h>

namespace kiv::zconnectioncontrol_test {
using namespace Qt::StringLiterals;
using datatest::RecordingTrnActions;

// Transaction scopes of a connection descriptor over a real connection of the private server.
// A second connection watches what is committed.
class DbConnectionScopes : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(datatest::connectToTestServer(conn));
        ASSERT_TRUE(datatest::connectToTestServer(observer));
        table = QString::fromStdString(kivtest::uniqueName("scopes"));
        exec(observer, u"create table %1 (id integer primary key)"_s.arg(table));
        InitRootEnv();
        RootEnv()->setService<IrTrnCtrl>(actions);
        desc = conns->ForceConn(u"main"_s);
        control = TZConnectionControl::Create(conn);
        control->SetDesc(desc);
    }
    void TearDown() override
    {
        DoneRootEnv();
        if (observer->Connected())
            exec(observer, u"drop table if exists "_s + table);
    }

    void exec(TZConnection *on, const QString &sql)
    {
        TZQuery *q = TZQuery::Create(owner.get());
        q->SetConnection(on);
        q->SQL()->SetText(sql);
        q->ExecSQL();
        q->Free();
    }
    void insert(int id) { exec(conn, u"insert into %1 values (%2)"_s.arg(table).arg(id)); }

    QList<int> ids(TZConnection *on)
    {
        TZQuery *q = TZQuery::Create(owner.get());
        q->SetConnection(on);
        q->SQL()->SetText(u"select id from %1 order by id"_s.arg(table));
        q->Open();
        QList<int> found;
        for (; !q->Eof(); q->Next())
            found << q->Fields(0)->AsInteger();
        q->Free();
        return found;
    }
    // The observer ends the scopes' connection's backend; its end has reached this side after.
    void terminateBackend()
    {
        const int pid = backendPid();
        exec(observer, u"select pg_terminate_backend(%1, 60000)"_s.arg(pid));
        ASSERT_TRUE(conn->driver()->awaitServerInput(60000));
    }
    int backendPid()
    {
        TZQuery *q = TZQuery::Create(owner.get());
        q->SetConnection(conn);
        q->SQL()->SetText(u"select pg_backend_pid()"_s);
        q->Open();
        const int pid = q->Fields(0)->AsInteger();
        q->Free();
        return pid;
    }
    // What every other session sees, and what the scopes' own connection sees.
    QList<int> committed() { return ids(observer); }
    QList<int> seen() { return ids(conn); }

    // One step under the descriptor's transaction guard; a step that raises is cancelled and
    // its exception caught here.
    void step(const std::function<void()> &work)
    {
        try {
            const IInterfacePtr guard = AutoSaveTransaction(desc);
            ASSERT_NE(guard, nullptr);
            work();
        } catch (const Exception &) { }
    }

    QStringList log;
    std::shared_ptr<RecordingTrnActions> actions = std::make_shared<RecordingTrnActions>(&log);
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    TZConnection *conn = TZConnection::Create(owner.get());
    TZConnection *observer = TZConnection::Create(owner.get());
    OwnedPtr<TConnDescList> conns {TConnDescList::Create()};
    TConnDesc *desc = nullptr;
    TZConnectionControl *control = nullptr;
    QString table;
};

TEST_F(DbConnectionScopes, automaticSavingCommitsEachStepAndManualSavingKeepsItPending)
{
    step([&] { insert(1); });
    EXPECT_EQ(committed(), QList<int> {1});
    EXPECT_FALSE(control->InTransaction());

    actions->manualSave = true;
    step([&] { insert(2); });
    EXPECT_EQ(committed(), QList<int> {1});
    EXPECT_EQ(seen(), (QList<int> {1, 2}));
    EXPECT_TRUE(control->InTransaction());
    control->Commit();
    EXPECT_EQ(committed(), (QList<int> {1, 2}));
}

// Cancelling a step used to do nothing, so under automatic saving the failed step's work was
// committed with the rest.
TEST_F(DbConnectionScopes, CancelScopeDidNothingSoAFailedStepWasCommitted)
{
    for (const bool manualSave : {false, true}) {
        SCOPED_TRACE(manualSave ? "manual saving" : "automatic saving");
        exec(observer, u"delete from "_s + table);
        actions->manualSave = manualSave;
        step([&] { insert(1); });
        step([&] {
            insert(2);
            throw Exception(u"step failed"_s);
        });
        EXPECT_EQ(seen(), QList<int> {1});
        EXPECT_EQ(control->InTransaction(), manualSave) << "the step's work was undone alone";
        if (manualSave) {
            EXPECT_EQ(committed(), QList<int> {});
            control->Commit();
        }
        EXPECT_EQ(committed(), QList<int> {1});
        EXPECT_EQ(desc->ScopeDepth(), 0);
    }
}

TEST_F(DbConnectionScopes, aStatementTheServerRefusesCancelsOnlyItsStepAndTheWorkGoesOn)
{
    actions->manualSave = true;
    step([&] { insert(1); });
    step([&] {
        insert(2);
        insert(1); // a duplicate key: the server raises
        ADD_FAILURE() << "the duplicate key was taken";
    });
    step([&] { insert(3); });
    EXPECT_EQ(seen(), (QList<int> {1, 3}));
    control->Commit();
    EXPECT_EQ(committed(), (QList<int> {1, 3}));
}

TEST_F(DbConnectionScopes, anInnerScopeCancelledInsideAnOuterOneUndoesOnlyItsOwnWork)
{
    step([&] {
        insert(1);
        step([&] {
            insert(2);
            throw Exception(u"inner step failed"_s);
        });
        insert(3);
    });
    EXPECT_EQ(committed(), (QList<int> {1, 3}));
    EXPECT_FALSE(control->InTransaction());
}

// A failed transaction (here a mark released that was never set, which no statement savepoint
// guards) is rolled back by the server at COMMIT: that must be a failure, never a success.
TEST_F(DbConnectionScopes, aCommitTheServerTurnsIntoARollbackRaises)
{
    control->StartTransaction();
    insert(1);
    EXPECT_THROW(control->ReleaseSavepoint(u"never_set"_s), EDatabaseError);
    EXPECT_THROW(control->Commit(), EDatabaseError);
    EXPECT_FALSE(control->InTransaction());
    EXPECT_EQ(committed(), QList<int> {});
    step([&] { insert(2); });
    EXPECT_EQ(committed(), QList<int> {2}) << "the connection works on";
}

// The connection goes inside two nested steps. The statement that meets the loss tells it; the
// inner step's end leaves alone the savepoint the lost connection took with it (released on the
// new connection it would fail and doom the new work); the outer step's end commits the work of
// the step after the reconnect and reports the lost work.
TEST_F(DbConnectionScopes, stepsAroundALossEndWithoutTheSavepointTheConnectionTookAlong)
{
    desc->BeginScope();
    insert(1);
    desc->BeginScope();
    insert(2);
    terminateBackend();
    EXPECT_THROW(insert(3), ESqlError);
    desc->BeginScope();
    insert(4);
    desc->EndScope();
    desc->EndScope();
    try {
        desc->EndScope();
        ADD_FAILURE() << "the lost work was reported as saved";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf16(kLostWork));
    }
    EXPECT_EQ(committed(), QList<int> {4});
    EXPECT_EQ(desc->ScopeDepth(), 0);
    EXPECT_FALSE(control->InTransaction());
}

// A control whose connection is gone does nothing and answers as a control without one.
TEST(ZConnectionControl, withoutAConnectionEveryOperationDoesNothing)
{
    OwnedPtr<TZConnection> conn(TZConnection::Create(nullptr));
    OwnedPtr<TZConnectionControl> control(TZConnectionControl::Create(conn.get()));
    EXPECT_EQ(control->GetConnection(), conn.get());
    EXPECT_FALSE(control->InTransaction()) << "not connected";
    EXPECT_EQ(ConnControlOf(conn.get()), control.get());
    conn.reset();
    EXPECT_EQ(control->GetConnection(), nullptr);
    control->StartTransaction();
    control->SetSavepoint(u"sp"_s);
    control->RollbackToSavepoint(u"sp"_s);
    control->ReleaseSavepoint(u"sp"_s);
    control->Commit();
    control->Rollback();
    EXPECT_FALSE(control->InTransaction());
    EXPECT_FALSE(control->GetConnected());
    EXPECT_EQ(control->GetDataSet(0), nullptr);
    EXPECT_EQ(control->GetDataSetCount(), -1);
}

} // namespace kiv::zconnectioncontrol_test
