/*
 * Runs procedure lists against a live PostgreSQL demo database and compares what a list shows with
 * what another session sees. The fixtures build on one another: one adds editing through server
 * functions and a recording transaction service, and from it come one that kills the connection
 * and one that opens lists by metadata id. An edit goes from the fields through Post to the update
 * statements, then waits for CommitAll or is committed at once, as actions->manualSave says.
 * actionLog collects the service's notices and is cleared where only later ones count.
 */
#include "data/datasets/kivdshelpers.h"
#include "data/datasets/tkivzeossplist.h"
#include "data/demodbfixture.h"
#include "data/trnfakes.h"
#include "foundation/kivparam.h"
#include "platform/core/datetimetext.h"
#include "platform/core/environment.h"
#include "platform/db/tfield.h"
#include "platform/sql/tzquery.h"
#include "platform/sql/tzupdatesql.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace zeossplist_db_test {

using datatest::debugLines;

class DbSPList : public datatest::DemoAliasTest
{ };

// The login's user check: a procedure list on the alias "KIV" with the call as its text.
TEST_F(DbSPList, TheUserCheckOpensOnTheMainAlias)
{
    struct Case
    {
        const char *name;
        QString user;
        QString password;
        int userId;
    };
    // A refused login still returns one row, with user id 0, so the outcome is read from the id
    // and not from the record count.
    const std::vector<Case> cases = {
        {"operator", u"operator"_s, u"demo123"_s, 1},
        {"Cyrillic name", u"Петрова"_s, u"весна2024"_s, 2},
        {"wrong password", u"operator"_s, u"demo124"_s, 0},
        {"unknown user", u"никто"_s, u"demo123"_s, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        debugLines().clear();
        TDataSet *check = NewProcListDataSet(owner.get());
        ASSERT_NE(dynamic_cast<TKIVZeosSPList *>(check), nullptr);
        check->SetName(u"ActiveQuery"_s);
        SetDataSetListID(check, u"KIV"_s);
        SetQuerySQL(check, u"SELECT * FROM XP_USER(:UNAME, :UPASS, :ID, :LICNAME)"_s);
        SetParamValue(check, u"UNAME"_s, c.user, ftUnknown);
        SetParamValue(check, u"UPASS"_s, c.password, ftUnknown);
        SetParamValue(check, u"ID"_s, 0, ftUnknown);
        SetParamValue(check, u"LICNAME"_s, u""_s, ftUnknown);
        check->Open();
        ASSERT_EQ(check->RecordCount(), 1);
        EXPECT_EQ(check->Fields(0)->AsInteger(), c.userId);
        // The registry loaded on the way logs its own statements too.
        const QStringList lines = debugLines().filter(u"before ActiveQuery."_s);
        // One opening logs two lines under the data set's name: the statement with its parameter
        // markers, then the duration. Logging markers in place of values is what keeps the
        // password out.
        ASSERT_EQ(lines.size(), 2) << debugLines().join(u'|').toStdString();
        EXPECT_EQ(lines.at(0).trimmed(),
            u"before ActiveQuery.DoBeforeOpen: SELECT * FROM XP_USER(:UNAME, :UPASS, :ID, :LICNAME)"_s);
        EXPECT_TRUE(lines.at(1).contains(u"( duration = "_s));
        for (const QString &line : debugLines())
            EXPECT_FALSE(line.contains(c.password)) << "values are never logged";
        check->Free();
    }
}

// Documents edited through the list's statements on the main alias; every step inside a scope of
// the alias's connection.
class DbSPListEditing : public DbSPList
{
protected:
    void SetUp() override
    {
        DbSPList::SetUp();
        actions = std::make_shared<datatest::RecordingTrnActions>(&actionLog);
        RootEnv()->setService<IrTrnCtrl>(actions);
    }

    // The factory returns the base class; the cast relies on it making a TKIVZeosSPList, which the
    // user check confirms with dynamic_cast.
    TKIVZeosSPList *documents()
    {
        auto *data = static_cast<TKIVZeosSPList *>(NewProcListDataSet(owner.get()));
        data->SetName(u"Docs"_s);
        SetDataSetListID(data, u"KIV"_s);
        data->SQL()->SetText(u"SELECT * FROM документы(:FILTER, :ORDER)"_s);
        data->SetUniqueKeyFields(u"ID"_s);
        TZUpdateSQL *update = TZUpdateSQL::Create(data);
        const QString args = u"(:ID, :DOCDATE, :DOCNO, :CONTRID, :UNITID, :QTY, :AMOUNT, :BODY)"_s;
        update->InsertSQL()->SetText(u"select * from документы_вст"_s + args);
        // mid(1) drops the opening parenthesis of args so that the old key can go in front: "(:ID,
        // :DOCDATE, ..." becomes "документы_изм(:OLD_ID, :ID, :DOCDATE, ...". :OLD_ID holds the
        // key from before the edit, so the server still learns which row is meant if ID itself is
        // edited.
        update->ModifySQL()->SetText(u"select * from документы_изм(:OLD_ID, "_s + args.mid(1));
        update->DeleteSQL()->SetText(u"select * from документы_уд(:OLD_ID)"_s);
        data->SetUpdateObject(update);
        data->Open();
        return data;
    }
    void insertDocument(TKIVZeosSPList *data, int id, const QString &number)
    {
        data->Append();
        data->FieldByName(u"ID"_s)->SetAsInteger(id);
        data->FieldByName(u"DOCDATE"_s)->SetAsDateTime(Date());
        data->FieldByName(u"DOCNO"_s)->SetAsString(number);
        data->FieldByName(u"AMOUNT"_s)->SetAsFloat(10);
        data->Post();
    }
    // Moves to the document and types the amount; the post is the caller's.
    void typeAmount(TKIVZeosSPList *data, int id, double amount)
    {
        // A fatal assertion returns only from the function it stands in and needs that function to
        // return void, so this helper gives back nothing and a failed Locate leaves the calling
        // test running.
        ASSERT_TRUE(data->Locate(u"ID"_s, id, {}));
        data->Edit();
        data->FieldByName(u"AMOUNT"_s)->SetAsFloat(amount);
    }
    // The cast to text keeps the column's two decimals, so amounts are compared as strings such as
    // "3500.00"; a missing row comes back as "(none)".
    QString amountSeenByOthers(int id)
    {
        return seenByOthers(u"select amount::text from documents where id = %1"_s.arg(id));
    }
    QString numberSeenByOthers(int id)
    {
        return seenByOthers(u"select docno from documents where id = %1"_s.arg(id));
    }

    QStringList actionLog;
    std::shared_ptr<datatest::RecordingTrnActions> actions;
};

// Manual saving: a refused change costs nothing but itself; the insert before it is committed
// by the user's commit.
TEST_F(DbSPListEditing, ARefusedChangeKeepsItsEditAndThePeriodsOtherWorkInManualSaving)
{
    actions->manualSave = true;
    TKIVZeosSPList *data = documents();
    insertDocument(data, 900, u"Н-900"_s);
    EXPECT_TRUE(conn->InTransaction());
    EXPECT_EQ(numberSeenByOthers(900), u"(none)"_s) << "waits for the commit";

    typeAmount(data, 1, -5);
    // PostgreSQL aborts a whole transaction when a statement in it fails, unless a savepoint is
    // rolled back. The insert of 900 can be committed below only if the failed step was confined
    // in that way.
    EXPECT_THROW(data->Post(), Exception);
    EXPECT_EQ(data->State(), dsEdit);
    EXPECT_DOUBLE_EQ(data->FieldByName(u"AMOUNT"_s)->AsFloat(), -5);
    EXPECT_TRUE(conn->InTransaction()) << "the period goes on";
    data->Cancel();

    program->CommitAll();
    EXPECT_EQ(numberSeenByOthers(900), u"Н-900"_s);
    EXPECT_EQ(amountSeenByOthers(1), u"3500.00"_s);
    EXPECT_FALSE(conn->InTransaction());
}

// Automatic saving: every successful step is committed at once, a refused one leaves nothing
// behind and the next step works (no aborted transaction).
TEST_F(DbSPListEditing, EachStepCommitsAtOnceAndARefusedOneLeavesTheNextWorkingInAutomaticSaving)
{
    actions->manualSave = false;
    TKIVZeosSPList *data = documents();
    insertDocument(data, 901, u"Н-901"_s);
    EXPECT_EQ(numberSeenByOthers(901), u"Н-901"_s);
    EXPECT_FALSE(conn->InTransaction());

    typeAmount(data, 1, -5);
    EXPECT_THROW(data->Post(), Exception);
    EXPECT_EQ(data->State(), dsEdit);
    data->Cancel();
    EXPECT_EQ(amountSeenByOthers(1), u"3500.00"_s);
    EXPECT_FALSE(conn->InTransaction()) << "the refused step committed nothing and ended";

    typeAmount(data, 2, 1);
    data->Post();
    EXPECT_EQ(amountSeenByOthers(2), u"1.00"_s);
    // typeAmount left the list on document 2, and Delete works on the current row.
    ASSERT_TRUE(data->Locate(u"ID"_s, 901, {}));
    data->Delete();
    EXPECT_EQ(numberSeenByOthers(901), u"(none)"_s);
}

// A new document shows at once what the server gave it and keeps: its state and the time it was
// entered, the columns nobody types into.
TEST_F(DbSPListEditing, ANewDocumentShowsTheStateAndEntryTimeTheServerGaveIt)
{
    actions->manualSave = false;
    TKIVZeosSPList *data = documents();
    insertDocument(data, 902, u"Н-902"_s);
    ASSERT_EQ(data->FieldByName(u"ID"_s)->AsInteger(), 902);
    EXPECT_EQ(data->FieldByName(u"STATENAME"_s)->AsString(),
        seenByOthers(u"select statename from documents where id = 902"_s));
    // Both sides use the same text layout down to the second ("nn" is minutes in FormatDateTime),
    // and null becomes "no time" on both, so a missing value shows up as a mismatch instead of an
    // error.
    const QString created = seenByOthers(u"select coalesce(to_char(created, "
                                         u"'DD.MM.YYYY HH24:MI:SS'), 'no time') from documents "
                                         u"where id = 902"_s);
    EXPECT_NE(created, u"no time"_s) << "the server keeps when the document was entered";
    TField *shown = data->FieldByName(u"CREATED"_s);
    EXPECT_EQ(shown->IsNull() ? u"no time"_s
                              : FormatDateTime(u"dd.mm.yyyy hh:nn:ss"_s, shown->AsDateTime()),
        created);
}

TEST_F(DbSPListEditing, ManualChangesWaitForCommitAllAndRollbackAllUndoesThemOnTheSameRow)
{
    actions->manualSave = true;
    TKIVZeosSPList *data = documents();
    typeAmount(data, 3, 30);
    data->Post();
    typeAmount(data, 4, 40);
    data->Post();
    // Another session still reads the stored values, as both edits wait in one open transaction.
    EXPECT_EQ(amountSeenByOthers(3), u"0.00"_s);
    EXPECT_EQ(amountSeenByOthers(4), u"12450.50"_s);
    program->CommitAll();
    EXPECT_EQ(amountSeenByOthers(3), u"30.00"_s);
    EXPECT_EQ(amountSeenByOthers(4), u"40.00"_s);

    typeAmount(data, 5, 50);
    data->Post();
    typeAmount(data, 6, 60);
    data->Post();
    // RollbackAll undoes the edits of documents 5 and 6 only, since 3 and 4 were committed. It
    // also re-reads the list without a Refresh here: the current row 6 shows 0 again in place of
    // 60, and 5 shows 96000 in place of 50.
    program->RollbackAll();
    EXPECT_EQ(data->FieldByName(u"ID"_s)->AsInteger(), 6) << "the refreshed list stays on its row";
    EXPECT_DOUBLE_EQ(data->FieldByName(u"AMOUNT"_s)->AsFloat(), 0);
    ASSERT_TRUE(data->Locate(u"ID"_s, 5, {}));
    EXPECT_DOUBLE_EQ(data->FieldByName(u"AMOUNT"_s)->AsFloat(), 96000);
    EXPECT_EQ(amountSeenByOthers(5), u"96000.00"_s);
}

// A constraint of this copy that the server checks only at COMMIT.
TEST_F(DbSPListEditing, ACommitTheServerRefusesRaisesAndShowsNothingAsSaved)
{
    TZQuery *ddl = TZQuery::Create(owner.get());
    ddl->SetConnection(conn);
    ddl->SetParamCheck(false);
    ddl->SQL()->SetText(
        u"create function отказ_при_фиксации() returns trigger language plpgsql as $$ begin "
        u"if new.docno = 'ОТКАЗ' then raise exception 'Документ ОТКАЗ не принимается'; end if; "
        u"return new; end $$; "
        u"create constraint trigger проверка_при_фиксации after insert or update on documents "
        u"deferrable initially deferred for each row execute function отказ_при_фиксации()"_s);
    // The trigger is initially deferred, so it runs at COMMIT: both inserts below post without an
    // error, and the refusal comes from CommitAll.
    ddl->ExecSQL();
    actions->manualSave = true;
    TKIVZeosSPList *data = documents();
    insertDocument(data, 902, u"Н-902"_s);
    insertDocument(data, 903, u"ОТКАЗ"_s);
    actionLog.clear();
    EXPECT_THROW(program->CommitAll(), Exception);
    EXPECT_FALSE(actionLog.contains(u"pending false"_s)) << actionLog.join(u", "_s).toStdString();
    // Number 902 breaks no rule but shares the transaction with 903, so neither is stored.
    EXPECT_EQ(numberSeenByOthers(902), u"(none)"_s);
    EXPECT_EQ(numberSeenByOthers(903), u"(none)"_s);
}

// Saving periods whose connection the server ends: the backend is terminated from a second
// session, which waits until it is gone, so the next statement finds the connection dead.
class DbSPListLostConnection : public DbSPListEditing
{
protected:
    void terminateBackend()
    {
        TZQuery *pid = TZQuery::Create(owner.get());
        pid->SetConnection(conn);
        pid->SQL()->SetText(u"select pg_backend_pid()"_s);
        pid->Open();
        const int backend = pid->Fields(0)->AsInteger();
        pid->Free();
        // The second argument makes the function wait up to 60000 milliseconds for the process to
        // end. It answers true only once the process is gone, so the next statement cannot slip
        // through on a dying connection.
        ASSERT_EQ(seenByOthers(u"select pg_terminate_backend(%1, 60000)::text"_s.arg(backend)),
            u"true"_s);
    }
    // A step the dead connection refuses; the caller carries on, as a script that catches the
    // error does.
    void failingEdit(TKIVZeosSPList *data)
    {
        typeAmount(data, 1, 5);
        // Typing the amount changes only the list's own record; Post is what has to reach the
        // server and fails. Cancel returns the list to browsing so that the test can go on, and
        // the connection must by then report itself closed.
        EXPECT_THROW(data->Post(), Exception);
        data->Cancel();
        EXPECT_FALSE(conn->Connected());
    }
    // The commit comes as a function so that CommitAll and EndScope share one check. Only
    // EDatabaseError is caught, so an exception of another type fails the test. Callers clear
    // actionLog first, because an earlier "pending false" would fail the last check.
    void expectLostWork(const std::function<void()> &commit)
    {
        try {
            commit();
            ADD_FAILURE() << "the lost work was reported as saved";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(),
                u"Соединение с базой данных было потеряно, транзакция прервана; изменения, "
                u"сделанные через это соединение, не сохранены"_s);
        }
        EXPECT_FALSE(actionLog.contains(u"pending false"_s))
            << actionLog.join(u", "_s).toStdString();
    }
    ITransactionControl *mainScopes() { return program->FindAlias(u"KIV"_s)->GetConnDesc(); }
};

// Manual saving: an insert and an edit wait for the user's commit when the connection goes.
TEST_F(DbSPListLostConnection, ALostManualPeriodIsNeverSavedUntilRolledBack)
{
    actions->manualSave = true;
    TKIVZeosSPList *data = documents();
    const QString amountBefore = amountSeenByOthers(2);
    insertDocument(data, 904, u"Н-904"_s);
    typeAmount(data, 2, 20);
    data->Post();
    terminateBackend();
    failingEdit(data);

    actionLog.clear();
    expectLostWork([&] { program->CommitAll(); });
    // Connected anew, with no transaction open: still not saved.
    conn->Connect();
    // The connection is alive again and has no transaction, so a plain commit would succeed with
    // nothing to write. The loss has to be remembered across the reconnect.
    expectLostWork([&] { program->CommitAll(); });
    EXPECT_EQ(numberSeenByOthers(904), u"(none)"_s);
    EXPECT_EQ(amountSeenByOthers(2), amountBefore);

    // Rolling back is what ends the lost period: it brings the "pending false" that the refused
    // commits held back, and the next edit begins a new period.
    program->RollbackAll();
    EXPECT_EQ(actionLog.last(), u"pending false"_s);
    data->Refresh();
    EXPECT_FALSE(data->Locate(u"ID"_s, 904, {}));
    typeAmount(data, 3, 33);
    data->Post();
    EXPECT_EQ(amountSeenByOthers(3), u"0.00"_s) << "the new period waits for the commit again";
    program->CommitAll();
    EXPECT_EQ(amountSeenByOthers(3), u"33.00"_s);
    EXPECT_FALSE(conn->InTransaction());
}

// Automatic saving: an outer step whose connection went ends with the error instead of a commit
// that never happened; the steps after the reconnect save as before.
TEST_F(DbSPListLostConnection, AStepWhoseConnectionWentRaisesAtItsEndAndTheNextStepsSave)
{
    actions->manualSave = false;
    TKIVZeosSPList *data = documents();
    // A post runs in a scope of its own inside this one, so even with automatic saving the commit
    // waits for the outermost EndScope.
    mainScopes()->BeginScope();
    insertDocument(data, 905, u"Н-905"_s);
    EXPECT_EQ(numberSeenByOthers(905), u"(none)"_s) << "inside the outer step";
    terminateBackend();
    failingEdit(data);

    actionLog.clear();
    expectLostWork([&] { mainScopes()->EndScope(); });
    EXPECT_EQ(numberSeenByOthers(905), u"(none)"_s);

    // Unlike in the manual period, the failed EndScope settles the loss: no RollbackAll is needed
    // before the next insert is saved at once.
    conn->Connect();
    data->Refresh();
    insertDocument(data, 906, u"Н-906"_s);
    EXPECT_EQ(numberSeenByOthers(906), u"Н-906"_s);
    program->CommitAll();
    EXPECT_EQ(actionLog.last(), u"pending false"_s);
}

// Counterparties in the order of their names, kept on their row by the key across refreshes.
class DbSPListRefresh : public DbSPList
{
protected:
    TKIVZeosSPList *counterparties(const QString &keys)
    {
        auto *data = static_cast<TKIVZeosSPList *>(NewProcListDataSet(owner.get()));
        data->SetName(u"Parties"_s);
        SetDataSetListID(data, u"KIV"_s);
        data->SQL()->SetText(u"SELECT * FROM контрагенты(:FILTER, :ORDER)"_s);
        // Sorting by name is what lets a rename move a row; the keys, set before Open, decide how
        // the row is found again.
        SetParamValue(data, u"ORDER"_s, u"NAME"_s, ftUnknown);
        data->SetUniqueKeyFields(keys);
        data->Open();
        return data;
    }
};

TEST_F(DbSPListRefresh, TheCurrentRowIsKeptWhenTheOrderMovesIt)
{
    TKIVZeosSPList *data = counterparties(u"ID"_s);
    ASSERT_TRUE(data->Locate(u"ID"_s, 30, {}));
    const int before = data->RecNo();
    changeByOthers(u"update counterparties set name = 'ААА Первый' where id = 30"_s);
    data->Refresh();
    EXPECT_EQ(data->FieldByName(u"ID"_s)->AsInteger(), 30);
    EXPECT_EQ(data->FieldByName(u"NAME"_s)->AsString(), u"ААА Первый"_s);
    EXPECT_EQ(data->RecNo(), 1);
    // Row 30 must start elsewhere than first, or reaching place 1 would prove no move.
    EXPECT_NE(before, 1);
}

TEST_F(DbSPListRefresh, ARowGoneOrChangedFallsBackAsTheKeyAllows)
{
    struct Case
    {
        const char *name;
        QString keys;
        QString change;
        int id; // where the list stands after the refresh
    };
    const std::vector<Case> cases = {
        {"key of two fields, the second changed", u"ID;NAME"_s,
            u"update counterparties set name = 'Я последний' where id = 7"_s, 7},
        {"key of two fields, the row deleted", u"ID;NAME"_s,
            u"delete from counterparties where id = 8"_s, 0},
        {"single key, the row deleted", u"ID"_s, u"delete from counterparties where id = 9"_s, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TKIVZeosSPList *data = counterparties(c.keys);
        // Takes the last word of the statement as the id, "... where id = 7" giving 7, so a change
        // added to the cases must end with its id.
        const int gone = c.change.section(u' ', -1).toInt();
        ASSERT_TRUE(data->Locate(u"ID"_s, gone, {}));
        changeByOthers(c.change);
        data->Refresh();
        // Zero marks a row that cannot be found again. In the first case the pair of 7 and the old
        // name matches no row, yet the list still lands on 7, so the first key field alone is
        // enough.
        if (c.id) {
            EXPECT_EQ(data->FieldByName(u"ID"_s)->AsInteger(), c.id);
        } else {
            EXPECT_EQ(data->RecNo(), 1) << "on the first row";
        }
        data->Free();
    }
}

// With DEBUG=Y on the command line the opening and its duration reach the diagnostic log.
TEST_F(DbSPList, DebugOnTheCommandLineLogsTheOpeningWithItsDuration)
{
    QTemporaryDir folder;
    DiagnosticLog log([&] { return folder.path(); });
    const ScopedDiagnosticLog installed(log);
    // The arguments are needed only while applyDebugParameter reads them. They are emptied right
    // after, so later code does not see DEBUG=Y, while the hook stays in place until it is removed
    // below.
    setProgramArguments({u"kivb"_s, u"DEBUG=Y"_s});
    applyDebugParameter(*MakeShared<TrParams>());
    setProgramArguments({});
    TDataSet *units = NewProcListDataSet(owner.get());
    units->SetName(u"Units"_s);
    SetDataSetListID(units, u"KIV"_s);
    SetQuerySQL(units, u"SELECT * FROM единицы(:FILTER, :ORDER)"_s);
    units->Open();
    setDebugHook(nullptr);
    QFile file(log.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    // The text goes as the data set holds it, with its line end.
    const QString opening
        = u" : Debug : before Units.DoBeforeOpen: SELECT * FROM единицы(:FILTER, :ORDER)\n"_s;
    // The statement is logged twice, so the tail after it tells the two entries apart, and each is
    // expected exactly once.
    EXPECT_EQ(text.count(opening + u" (0 -> 0)"_s), 1) << text.toStdString();
    EXPECT_EQ(text.count(opening + u"( duration = 0,"_s), 1);
}

// Lists of the demo metadata, bound by their ids as the forms bind them.
class DbSPListOfLists : public DbSPListEditing
{
protected:
    void SetUp() override
    {
        DbSPListEditing::SetUp();
        loadDemoLists();
    }
    // Unlike documents(), this hands over only a name and a list id: the statement, the fields and
    // the update statements come from the loaded metadata.
    TKIVZeosSPList *procList(const QString &name, const QString &listID)
    {
        return openProcList(name, listID);
    }
};

TEST_F(DbSPListOfLists, AListOpensItsFunctionWithTheFieldsItsPropertiesDescribe)
{
    TKIVZeosSPList *parties = procList(u"Parties"_s, u"контрагенты"_s);
    EXPECT_EQ(parties->OpenedSQL().trimmed(), u"SELECT * FROM контрагенты(:FILTER, :ORDER)"_s);
    EXPECT_EQ(parties->RecordCount(), 30);
    const QStringList order = {u"ID"_s, u"NAME"_s, u"TOWN"_s, u"INN"_s, u"ACTIVE"_s, u"CREDIT"_s,
        u"SINCE"_s, u"примечание"_s};
    for (int i = 0; i < order.size(); ++i) {
        TField *field = parties->Fields(i);
        SCOPED_TRACE(field->FieldName().toStdString());
        // PostgreSQL folds unquoted names to lower case, so letter case may differ, but the
        // position must match.
        EXPECT_EQ(field->FieldName().compare(order[i], Qt::CaseInsensitive), 0);
        // A null from KIVFieldClass means the type has no class of its own here, and the field's
        // class is then left unchecked.
        if (const ClassInfo *own = KIVFieldClass(field->DataType())) {
            EXPECT_EQ(field->ClassType(), own);
        }
    }
    EXPECT_EQ(parties->FieldByName(u"NAME"_s)->DisplayLabel(), u"Наименование"_s);
    EXPECT_EQ(parties->DefaultKeyFields(), u"ID"_s);
}

TEST_F(DbSPListOfLists, ARowIsAddedWithACounterKeyChangedAndDeletedThroughTheListsStatements)
{
    actions->manualSave = false;
    TKIVZeosSPList *parties = procList(u"Parties"_s, u"контрагенты"_s);
    parties->Append();
    // The key is there right after Append, before anything is posted. Comparing it with the
    // sequence's last_value holds as long as no other session draws a number in between.
    const int id = parties->FieldByName(u"ID"_s)->AsInteger();
    EXPECT_EQ(QString::number(id), seenByOthers(u"select last_value from counter_counterparties"_s))
        << "the key comes from counter 1 of this database";
    parties->FieldByName(u"NAME"_s)->SetAsString(u"ООО «Новый»"_s);
    parties->Post();
    const QString name = u"select name from counterparties where id = %1"_s.arg(id);
    EXPECT_EQ(seenByOthers(name), u"ООО «Новый»"_s);
    ASSERT_TRUE(parties->Locate(u"ID"_s, id, {}));
    parties->Edit();
    parties->FieldByName(u"NAME"_s)->SetAsString(u"ООО «Другой»"_s);
    parties->Post();
    EXPECT_EQ(seenByOthers(name), u"ООО «Другой»"_s);
    // The list's delete statement also passes the old row version, which the hand-written one in
    // documents() does not.
    EXPECT_EQ(parties->UpdateObject()->DeleteSQL()->Text().trimmed(),
        u"select * from контрагенты_уд(:OLD_ID, :OLD_ROWVER)"_s);
    parties->Delete();
    EXPECT_EQ(seenByOthers(name), u"(none)"_s);
}

} // namespace zeossplist_db_test
} // namespace kiv
