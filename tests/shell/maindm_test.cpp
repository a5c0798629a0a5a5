/*
 * Drives the main data module's actions (save, rollback, close all, version control, tool windows,
 * help) and its transaction service, and checks which effects follow and in what order. The
 * doubles for the commit query, the main form, the work window roots, the message boxes and the
 * alias transactions write to one shared trail, which the tests compare as a whole list. A test
 * therefore sets its state first, clears the trail, runs the action and only then compares. Login
 * flags, options, server kind and working date are shared by the whole program, so the tests set
 * the ones they depend on.
 */
#include "env/databasekind.h"
#include "foundation/kivlib.h"
#include "foundation/kivlog.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/tmessage.h"
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/db/tmemdataset.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/ttimer.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/opendocument.h"
#include "shell/dialogs/kivcalcf.h"
#include "shell/dialogs/kivdatef.h"
#include "shell/dialogs/kivopf.h"
#include "shell/modules/kivmdm.h"
#include "shell/windows/kivaccessf.h"
#include "shell/windows/kivbasef.h"
#include "shell/windows/kivdsgn.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace kiv::maindm_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// What the module did, in order, for every test of this file.
QStringList &trail()
{
    // The list outlives a single test, so the fixture's constructor clears it, and table tests
    // clear it again for each row after their setup.
    static QStringList log;
    return log;
}

// The commit query: keeps its text and records the list identifier and each execute.
class TRecordingQuery : public TMemDataSet, public ILocationControl, public IQueryControl
{
    KIV_CLASS(TRecordingQuery, TMemDataSet)

public:
    static void describe(ClassBuilder<TRecordingQuery> &c)
    {
        // The module is handed a plain TDataSet; declaring both interfaces here is what lets it
        // reach the list identifier and the SQL text through them.
        c.implements<ILocationControl>();
        c.implements<IQueryControl>();
    }

    QString text;
    QString listId;
    QString GetListID() override { return listId; }
    void SetListID(const QString &id) override { listId = id; }
    QString GetSQLText() override { return text; }
    void SetSQLText(const QString &value) override { text = value; }
    void SetParamCheck(bool) override { }
    void SetTimeout(int) override { }
    // The entry holds the identifier and text as they stand at the moment of execution, so it
    // shows any rewriting done before the run, for example "execute KIV: EXEC после_сохранения".
    void Execute() override { trail().append(u"execute "_s + listId + u": "_s + text); }
    void PrepareExecution() override { }

protected:
    using TMemDataSet::TMemDataSet;
};

class TQueryFactory : public TComponent, public IrDataSets
{
    KIV_CLASS(TQueryFactory, TComponent)

public:
    static void describe(ClassBuilder<TQueryFactory> &c) { c.implements<IrDataSets>(); }
    TDataSet *CreateDataSet(TDataSetKind, TObject *, TComponent *owner) override
    {
        // The kind and the second argument are ignored: whatever is requested, the caller gets a
        // recording query owned by the given component. The fixture's cast in commitQuery() relies
        // on this.
        return TRecordingQuery::Create(owner);
    }

protected:
    using TComponent::TComponent;
};

// The application's main form: records the refresh and autosave messages it receives.
class TRecordingMainForm : public TForm
{
    KIV_CLASS(TRecordingMainForm, TForm)

public:
    static void describe(ClassBuilder<TRecordingMainForm> &c)
    {
        c.message<&TRecordingMainForm::RefreshTree>(AMRefreshTree);
        c.message<&TRecordingMainForm::RefreshLookups>(AMRefreshLookups);
        c.message<&TRecordingMainForm::Autosave>(AMAutosave);
    }
    void RefreshTree(TMessage &) { trail().append(u"refresh tree"_s); }
    void RefreshLookups(TMessage &) { trail().append(u"refresh lookups"_s); }
    void Autosave(TMessage &) { trail().append(u"autosave"_s); }

protected:
    using TForm::TForm;
};

// A root of a work window that notes when it is freed.
class TNotingRoot : public TComponent
{
    KIV_CLASS(TNotingRoot, TComponent)

protected:
    using TComponent::TComponent;
    void BeforeDestruction() override
    {
        // The name is noted before the inherited call, while the component is still whole, so the
        // trail shows which root went and in what order.
        trail().append(u"free "_s + Name());
        inherited::BeforeDestruction();
    }
};

// Answers from its queue and records each question into the trail; a hook may act while the
// box is up.
class HookedPresenter : public AnsweringPresenter
{
public:
    std::function<void()> whileAsking;
    int messageBox(const QString &text, const QString &caption, int flags) override
    {
        trail().append(u"ask "_s + text);
        // The question is already in the trail when the hook runs, and the answer is taken from
        // the queue only afterwards. Whatever the hook causes is thus recorded after the question
        // it interrupts.
        if (whileAsking)
            whileAsking();
        return AnsweringPresenter::messageBox(text, caption, flags);
    }
};

// The main data module over a recording alias list (whose commit and rollback end the pending
// state, as the real ones do), a recording commit query and a recording main form.
class MainDM : public ShellTest
{
protected:
    MainDM()
    {
        trail().clear();
        ResetRunningOptions();
        // The factory must be registered before InitCommitQuery runs below, because the commit
        // query is made through this service.
        RootEnv()->setService<IrDataSets>(factory.get());
        setAliasTransactions({[this] {
                                  // A failure set by a test is thrown before the trail entry and
                                  // before SetPending(false), so a refused commit leaves no
                                  // "commitAll" and the work stays pending.
                                  if (commitFailure)
                                      commitFailure();
                                  trail().append(u"commitAll"_s);
                                  module->SetPending(false);
                              },
            [this] {
                trail().append(u"rollbackAll"_s);
                module->SetPending(false);
            }});
        module.reset(TMainDM::Create(nullptr));
        owner.reset(TComponent::Create(nullptr));
        // The query's owner is a separate component, not the module, which is why the destructor
        // frees the two one after the other.
        module->InitCommitQuery(owner.get());
        if (!Application()->MainForm()) {
            TRecordingMainForm *main = nullptr;
            Application()->CreateForm(main);
            mainForm.reset(main);
        }
    }
    ~MainDM() override
    {
        // The module goes first, while its commit query, the main form and the alias callbacks
        // still exist. The callbacks capture this fixture, so they are cleared before it
        // disappears, and the shared options, server kind and working date go back to their
        // defaults for the next test.
        module.reset();
        owner.reset();
        mainForm.reset();
        setAliasTransactions({});
        ResetRunningOptions();
        ResetDatabaseKind();
        SetWorkDate(0);
    }

    TRecordingQuery *commitQuery() const
    {
        // The static cast holds because TQueryFactory creates nothing but TRecordingQuery.
        return static_cast<TRecordingQuery *>(module->CommitQ());
    }
    // Every refresh after a save, and the question on timer saves.
    static void refreshAndConfirm(TCheckBoxState confirm)
    {
        TOpValues values;
        // Both refreshes are switched on, so their absence from a trail is the module's decision
        // and not a matter of options. Tests that skip this helper expect no refresh entries even
        // when the action itself is the sender.
        values.RefreshTree = cbChecked;
        values.RefreshLookups = cbChecked;
        values.AutosaveConfirm = confirm;
        SetRunningOptions(values);
    }

    HookedPresenter presenter;
    ScopedMessagePresenter scopedPresenter {presenter};
    OwnedPtr<TQueryFactory> factory {TQueryFactory::Create(nullptr)};
    OwnedPtr<TMainDM> module;
    OwnedPtr<TComponent> owner;
    OwnedPtr<TCustomForm> mainForm;
    std::function<void()> commitFailure;
};

// The prefix "ask " is the one HookedPresenter puts before a question's text, so this constant can
// be compared with trail entries directly.
const QString kAskSave = u"ask Сохранить изменения?"_s;

TEST_F(MainDM, holdsBothServicesWhateverStoodInAndLetsThemGoWhenFreed)
{
    EXPECT_EQ(RootService<IrTrnCtrl>(), static_cast<IrTrnCtrl *>(module.get()));
    ASSERT_NE(module->VerCtrl(), nullptr);
    EXPECT_EQ(RootService<IrVerCtrl>(), module->VerCtrl());
    EXPECT_EQ(commitQuery()->text, QString()) << "the commit query starts empty";

    // A second module (as after a restart of the shell) takes the slots over.
    OwnedPtr<TMainDM> second {TMainDM::Create(nullptr)};
    EXPECT_EQ(RootService<IrTrnCtrl>(), static_cast<IrTrnCtrl *>(second.get()));
    // Freeing the second module leaves both slots empty although the first module is still alive:
    // the services do not fall back to the earlier holder.
    second.reset();
    EXPECT_EQ(RootService<IrTrnCtrl>(), nullptr);
    EXPECT_EQ(RootService<IrVerCtrl>(), nullptr);
}

// Who asked for the save decides the question, the connections' commit and the refreshes.
TEST_F(MainDM, theSenderDecidesQuestionCommitAndRefreshes)
{
    OwnedPtr<TTimer> timer {TTimer::Create(nullptr)};
    OwnedPtr<TComponent> other {TComponent::Create(nullptr)};
    struct Row
    {
        const char *name;
        TObject *sender;
        TCheckBoxState confirm;
        int answer;
        QStringList expected;
    };
    const QString statement = u"execute KIV: EXEC после_сохранения"_s;
    // Only the action and a timer lead to a question, and a timer does so when the confirmation is
    // checked or grey. The module as sender runs the statement but leaves the connections alone, a
    // null sender commits them without refreshing, and an unrelated object does nothing at all.
    const Row rows[] {
        {"action, yes", module->CommitAction, cbUnchecked, IDYES,
            {kAskSave, statement, u"commitAll"_s, u"refresh lookups"_s, u"refresh tree"_s}},
        {"action, no", module->CommitAction, cbUnchecked, IDNO, {kAskSave}},
        {"timer, confirmation checked, yes", timer.get(), cbChecked, IDYES,
            {kAskSave, statement, u"commitAll"_s, u"refresh lookups"_s, u"refresh tree"_s}},
        {"timer, confirmation grey, no", timer.get(), cbGrayed, IDNO, {kAskSave}},
        {"timer, no confirmation", timer.get(), cbUnchecked, IDYES,
            {statement, u"commitAll"_s, u"refresh lookups"_s, u"refresh tree"_s}},
        {"the module itself: the statement only", module.get(), cbUnchecked, IDYES, {statement}},
        {"no sender: committed without refreshes", nullptr, cbUnchecked, IDYES,
            {statement, u"commitAll"_s}},
        {"another object: nothing", other.get(), cbUnchecked, IDYES, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SetServerKind(TDatabaseKind::Oracle);
        refreshAndConfirm(row.confirm);
        commitQuery()->text = u"EXEC после_сохранения"_s;
        // Rows end in different states: a full save clears the pending work, while a refusal or a
        // statement-only run keeps it. Setting it again gives each row the same start.
        module->SetPending(true);
        trail().clear();
        // An answer is queued even for rows that ask nothing. The loop's end uses it up with an
        // empty box; the "ask " entry this leaves in the trail is removed by the next row's clear.
        presenter.addAnswer(row.answer);
        module->CommitActionExecute(row.sender);
        EXPECT_EQ(trail(), row.expected);
        EXPECT_FALSE(module->InTransactionAction());
        // Unused answers do not leak into the next row.
        if (!trail().contains(kAskSave))
            presenter.messageBox({}, {}, 0);
    }
}

TEST_F(MainDM, aCommitStartedFromInsideItselfReturnsAtOnce)
{
    module->SetPending(true);
    bool flaggedDuringQuestion = false;
    // Both inner calls come while the outer save waits for its answer. They must return without
    // asking or committing: a second question would run this hook again, and a second commit would
    // show up in the trail.
    presenter.whileAsking = [this, &flaggedDuringQuestion] {
        flaggedDuringQuestion = module->InTransactionAction();
        // A timer's tick while the box is up, and the data layer's own call back.
        module->CommitActionExecute(nullptr);
        module->Commit();
    };
    presenter.addAnswer(IDYES);
    module->CommitActionExecute(module->CommitAction);
    EXPECT_TRUE(flaggedDuringQuestion);
    // Exactly one question and one commit remain. There is no "execute" entry because the commit
    // query's text is empty in this test.
    EXPECT_EQ(trail(), (QStringList {kAskSave, u"commitAll"_s}));
    EXPECT_FALSE(module->InTransactionAction());
    EXPECT_FALSE(module->CommitAction->Enabled());
}

// A refused COMMIT: shown under "Ошибка сохранения" with the server's text, raised again as the
// silent abort (the callers stop, no handler shows it a second time), the flags cleared and the
// work still pending, so that a later save can succeed.
TEST_F(MainDM, aFailedCommitIsShownRaisedAndLeavesTheWorkPending)
{
    module->SetPending(true);
    // The exception comes from the connections' commit, after the user has said yes, so the first
    // request is the question and the second is the error box.
    commitFailure = [] { throw EDatabaseError(u"deferred constraint violated"_s); };
    presenter.addAnswer(IDYES);
    QString raised;
    try {
        module->CommitActionExecute(module->CommitAction);
    } catch (const EAbort &e) {
        // Only EAbort is caught: had the original EDatabaseError come through unchanged, it would
        // escape and fail the test. The message must survive the change of exception type.
        raised = e.message();
    }
    EXPECT_EQ(raised, u"deferred constraint violated"_s);
    ASSERT_EQ(presenter.requests.size(), 2);
    EXPECT_TRUE(presenter.requests[1].text.startsWith(u"Ошибка сохранения"_s))
        << qPrintable(presenter.requests[1].text);
    EXPECT_TRUE(presenter.requests[1].text.contains(u"deferred constraint violated"_s));
    EXPECT_FALSE(module->InTransactionAction());
    EXPECT_TRUE(module->CommitAction->Enabled()) << "nothing is shown as saved";

    // With the failure removed, the same action has to go through the whole path again, question
    // included. A flag left set by the failed attempt would make this call return at once.
    commitFailure = nullptr;
    trail().clear();
    presenter.addAnswer(IDYES);
    module->CommitActionExecute(module->CommitAction);
    EXPECT_EQ(trail(), (QStringList {kAskSave, u"commitAll"_s}));
    EXPECT_FALSE(module->CommitAction->Enabled());
}

TEST_F(MainDM, theTransactionServiceNeverAsksNorCommitsTheConnections)
{
    IrTrnCtrl *service = RootService<IrTrnCtrl>();
    ASSERT_NE(service, nullptr);
    commitQuery()->text = u"EXEC после_сохранения"_s;
    SetServerKind(TDatabaseKind::Oracle);
    // The result is false both here and after the statement has run below, so the trail, not the
    // return value, tells the two cases apart.
    EXPECT_FALSE(service->Commit()) << "nothing pending: nothing run";
    EXPECT_TRUE(trail().isEmpty());

    service->SetPending(true);
    EXPECT_TRUE(module->CommitAction->Enabled());
    EXPECT_TRUE(module->RollbackAction->Enabled());
    EXPECT_FALSE(module->VerCtrlAction->Enabled());
    EXPECT_FALSE(service->Commit()) << "the connections' commit ends the pending state";
    // The service runs the after-save statement but adds no "commitAll", and it shows no box. The
    // work stays pending until SetPending(false), which the connections' commit normally calls.
    EXPECT_EQ(trail(), QStringList {u"execute KIV: EXEC после_сохранения"_s});
    EXPECT_TRUE(presenter.requests.isEmpty());

    service->SetPending(false);
    EXPECT_FALSE(module->CommitAction->Enabled());
    EXPECT_FALSE(module->RollbackAction->Enabled());
    EXPECT_TRUE(module->VerCtrlAction->Enabled());

    // The state is the reverse of autosaving: false while the program saves by itself, true once
    // Autosave is unchecked and the user has to save by hand.
    EXPECT_FALSE(service->GetState()) << "always saving by default";
    TOpValues manual;
    manual.Autosave = cbUnchecked;
    SetRunningOptions(manual);
    EXPECT_TRUE(service->GetState());
    EXPECT_FALSE(service->Start());
    EXPECT_FALSE(service->Stop());
}

TEST_F(MainDM, showingTheSaveActionSavesWhatIsPendingFirst)
{
    IrTrnCtrl *service = RootService<IrTrnCtrl>();
    // True shows the save action, false hides it. Hiding it with work pending would leave the user
    // nothing to save with, so SetState(false) first goes through the question and the commit.
    service->SetState(true);
    EXPECT_TRUE(module->CommitAction->Visible());
    EXPECT_TRUE(trail().isEmpty()) << "nothing pending: no question";

    service->SetPending(true);
    presenter.addAnswer(IDYES);
    service->SetState(false);
    EXPECT_EQ(trail(), (QStringList {kAskSave, u"commitAll"_s}));
    EXPECT_FALSE(module->CommitAction->Visible());
}

TEST_F(MainDM, theCommitStatementFitsTheServerKind)
{
    struct Row
    {
        const char *name;
        TDatabaseKind kind;
        QString text;
        // The text expected in the query after the run: the statement is adapted in place, so the
        // query holds the adapted form afterwards even when it was not sent.
        QString stored;
        QStringList expected;
    };
    const QString sqlServerText
        = u"EXEC XP_AFTER_SAVE_TRAN while @@trancount > 0 commit transaction"_s;
    // For PostgreSQL the EXEC of XP_AFTER_SAVE_TRAN is dropped and the @@trancount loop shrinks to
    // COMMIT, so the first text becomes " COMMIT" with its leading space and is not executed.
    // Another procedure turns into a select from a function of the same name. For SQL Server a
    // text is wrapped in BEGIN TRAN and COMMIT TRAN, unless it already begins its own transaction,
    // as the last row does.
    const Row rows[] {
        {"PostgreSQL: only a commit is left, not sent", TDatabaseKind::PostgreSQL, sqlServerText,
            u" COMMIT"_s, {u"commitAll"_s}},
        {"PostgreSQL: the loop in other letter case", TDatabaseKind::PostgreSQL,
            u"WHILE @@TRANCOUNT > 0 COMMIT TRANSACTION;"_s, u"COMMIT;"_s, {u"commitAll"_s}},
        {"PostgreSQL: a procedure runs before the commit", TDatabaseKind::PostgreSQL,
            u"EXEC после_сохранения"_s, u"select * from после_сохранения()"_s,
            {u"execute KIV: select * from после_сохранения()"_s, u"commitAll"_s}},
        {"blank text: skipped", TDatabaseKind::PostgreSQL, u"  \n "_s, u"  \n "_s,
            {u"commitAll"_s}},
        {"SQL Server keeps its text inside its own transaction", TDatabaseKind::Other,
            u"EXEC после_сохранения"_s, u"BEGIN TRAN EXEC после_сохранения COMMIT TRAN"_s,
            {u"execute KIV: BEGIN TRAN EXEC после_сохранения COMMIT TRAN"_s, u"commitAll"_s}},
        {"SQL Server: the commit loop stays", TDatabaseKind::Other,
            u"BEGIN TRAN "_s + sqlServerText, u"BEGIN TRAN "_s + sqlServerText,
            {u"execute KIV: BEGIN TRAN "_s + sqlServerText, u"commitAll"_s}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SetServerKind(row.kind);
        commitQuery()->text = row.text;
        // Clearing the identifier proves that the "KIV" in the expected entry is set by this run
        // and not left from an earlier row.
        commitQuery()->listId.clear();
        module->SetPending(true);
        trail().clear();
        // A null sender skips both the question and the refreshes, so the trail holds just the
        // statement, if one was sent, and the commit.
        module->CommitActionExecute(nullptr);
        EXPECT_EQ(trail(), row.expected);
        EXPECT_EQ(commitQuery()->text, row.stored);
    }
    // Letter case, spaces and stray semicolons do not matter, but any further statement does:
    // "commit; delete from x" has to be sent.
    EXPECT_TRUE(IsBareCommit(u" ; commit ;"_s));
    EXPECT_FALSE(IsBareCommit(u"commit; delete from x"_s));
}

TEST_F(MainDM, rollbackAsksOnlyTheUserAndGoesBackToToday)
{
    OwnedPtr<TTimer> timer {TTimer::Create(nullptr)};
    struct Row
    {
        const char *name;
        TObject *sender;
        int answer;
        QStringList expected;
    };
    const QString ask = u"ask Отменить изменения?"_s;
    // Unlike a save, a rollback started by the module itself reaches the connections and refreshes
    // the windows. A timer is not asked about either, whatever the confirmation option says.
    const Row rows[] {
        {"action, yes", module->RollbackAction, IDYES,
            {ask, u"rollbackAll"_s, u"refresh lookups"_s, u"refresh tree"_s}},
        {"action, no", module->RollbackAction, IDNO, {ask}},
        {"the module", module.get(), IDYES,
            {u"rollbackAll"_s, u"refresh lookups"_s, u"refresh tree"_s}},
        {"a timer", timer.get(), IDYES,
            {u"rollbackAll"_s, u"refresh lookups"_s, u"refresh tree"_s}},
        {"no sender: no refreshes", nullptr, IDYES, {u"rollbackAll"_s}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        refreshAndConfirm(cbUnchecked);
        // A fixed past date makes the reset visible: after a rollback HasWorkDate() is false,
        // while a refused question keeps 31 January 2020.
        SetWorkDate(EncodeDate(2020, 1, 31));
        module->SetPending(true);
        trail().clear();
        presenter.addAnswer(row.answer);
        module->RollbackActionExecute(row.sender);
        EXPECT_EQ(trail(), row.expected);
        const bool rolledBack = row.expected.contains(u"rollbackAll"_s);
        EXPECT_EQ(HasWorkDate(), !rolledBack) << "the working date is today's again";
        // The action stays enabled exactly when the work is still pending, which here is the row
        // where the user said no.
        EXPECT_EQ(module->RollbackAction->Enabled(), !rolledBack);
        EXPECT_FALSE(module->InTransactionAction());
        if (!trail().contains(ask))
            presenter.messageBox({}, {}, 0);
    }
}

TEST_F(MainDM, closeAllAsksAccordingToPendingWorkAndFreesTheRootsLastFirst)
{
    OwnedPtr<TFakeApp> app {TFakeApp::Create(nullptr)};
    RootEnv()->setService<IrApp>(app.get());
    struct Row
    {
        const char *name;
        bool pending;
        int answer;
        QStringList expected;
    };
    const QStringList freed {u"free second"_s, u"free first"_s};
    // Pending work brings the save question, whose no means rolling back and closing, while cancel
    // keeps everything open. Without pending work there is only the question whether to close, and
    // no save or rollback follows.
    const Row rows[] {
        {"changes, cancel", true, IDCANCEL, {kAskSave}},
        {"changes, yes", true, IDYES, QStringList {kAskSave, u"commitAll"_s} + freed},
        {"changes, no", true, IDNO, QStringList {kAskSave, u"rollbackAll"_s} + freed},
        {"no changes, no", false, IDNO, {u"ask Закрыть все окна?"_s}},
        {"no changes, yes", false, IDYES, QStringList {u"ask Закрыть все окна?"_s} + freed},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        app->roots.clear();
        // These pointers keep hold of the roots while the row runs. They are released afterwards
        // without freeing, since the roots may already be gone and a second free would be an
        // error.
        std::vector<OwnedPtr<TNotingRoot>> kept;
        for (const QString &name : {u"first"_s, u"second"_s}) {
            TNotingRoot *root = TNotingRoot::Create(nullptr);
            root->SetName(name);
            app->roots.emplace_back(root);
            kept.emplace_back(root);
        }
        refreshAndConfirm(cbUnchecked);
        module->SetPending(row.pending);
        trail().clear();
        presenter.addAnswer(row.answer);
        module->CloseAllActionExecute(nullptr);
        EXPECT_EQ(trail(), row.expected) << "no refreshes: the close has no sender";
        for (OwnedPtr<TNotingRoot> &root : kept)
            (void)root.release(); // freed by the close, or by the clear below
        if (app->GetLastRoot()) {
            // This runs for the rows where the user kept the windows. The loop ends because a
            // freed root is no longer returned by GetLastRoot(). The "free" entries it writes come
            // after the comparison and are cleared in the next row.
            while (TObject *root = app->GetLastRoot())
                root->Free();
        }
    }
}

TEST_F(MainDM, versionControlIsRefusedWhileChangesWait)
{
    IrVerCtrl *versions = RootService<IrVerCtrl>();
    ASSERT_NE(versions, nullptr);
    EXPECT_TRUE(versions->GetState()) << "on at start";
    // The result of Start and Stop tells whether the call changed the state, so repeating one
    // gives false.
    EXPECT_FALSE(versions->Start()) << "already on";
    EXPECT_TRUE(versions->Stop());
    EXPECT_FALSE(versions->GetState());
    EXPECT_FALSE(versions->Stop()) << "already off";

    module->SetPending(true);
    // The action is disabled while changes wait; its handler still refuses when reached.
    module->VerCtrlActionExecute(module->VerCtrlAction);
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_EQ(
        presenter.requests[0].text, u"Необходимо сохранить или отменить сделанные изменения!"_s);
    EXPECT_EQ(presenter.requests[0].flags, MB_OK | MB_ICONWARNING);
    EXPECT_FALSE(module->VerCtrlAction->Checked());
    // Start goes through the action, which is disabled while work is pending, so it fails without
    // a second message. SetState below bypasses the action and succeeds.
    EXPECT_FALSE(versions->Start()) << "disabled while changes wait";

    versions->SetState(true);
    EXPECT_TRUE(versions->GetState()) << "set directly, without the action";
    EXPECT_EQ(presenter.requests.size(), 1);

    module->SetPending(false);
    EXPECT_TRUE(versions->Stop());
    EXPECT_TRUE(versions->Start());
    EXPECT_TRUE(module->VerCtrlAction->Checked());
}

// The tool forms come with their own units: by class name, and without one registered the
// action only leaves one log record.
TEST_F(MainDM, toolActionsWithoutTheirFormClassOnlyLogOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    DiagnosticLog log([&folder] { return folder.path(); });
    // The log writes into the temporary folder, and this scope makes it the program's diagnostic
    // log for the length of the test only.
    ScopedDiagnosticLog scopedLog(log);
    // The shell registers its own calculator, calendar, designer and access window: this is the
    // program without them. The designer is offered to a privileged user only.
    UnRegisterClass(TAccessForm::classInfo());
    UnRegisterClass(TCalculatorForm::classInfo());
    UnRegisterClass(TCalendarForm::classInfo());
    UnRegisterClass(TKIVDesignerForm::classInfo());
    SetLoginFlags({true, false});
    SetLoginAccepted(true);
    struct Row
    {
        TAction *action;
        QString className;
    };
    const Row rows[] {
        {module->DesignAction, u"TKIVDesignerForm"_s},
        {module->AccessFormAction, u"TAccessForm"_s},
        {module->CalcAction, u"TCalculatorForm"_s},
        {module->CalendarAction, u"TCalendarForm"_s},
    };
    int discarded = 0;
    setDiscardDialogArgsHook([&discarded] { ++discarded; });
    for (const Row &row : rows) {
        SCOPED_TRACE(qPrintable(row.className));
        ASSERT_NE(row.action, nullptr);
        ASSERT_TRUE(row.action->OnExecute.isAssigned());
        // The handler is called directly, so it runs whether or not the action is enabled or
        // visible at that moment.
        row.action->OnExecute(row.action);
        QFile file(log.fileName());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file grows from row to row, but each row counts its own class name, so one match
        // means one record from this action and none from the others.
        EXPECT_EQ(QString::fromUtf8(file.readAll()).count(row.className), 1);
    }
    // The hook refers to a local counter, so it is removed before that counter goes out of scope.
    setDiscardDialogArgsHook({});
    EXPECT_EQ(discarded, 2) << "the calculator and the calendar drop waiting dialog arguments";
    EXPECT_TRUE(presenter.requests.isEmpty());
    EXPECT_EQ(module->AccessForm(), nullptr);
}

class TAccessFormDouble : public TForm
{
    KIV_CLASS(TAccessFormDouble, TForm)

protected:
    using TForm::TForm;
};

TEST_F(MainDM, theAccessFormIsMadeOnceOwnedByTheModuleAndFreedWithIt)
{
    // The shell's own window needs a server; a plain form stands in for it here.
    UnRegisterClass(TAccessForm::classInfo());
    RegisterClass(TAccessFormDouble::classInfo());
    // The module looks the form up by the name "TAccessForm", so the alias is what leads it to
    // this class.
    RegisterClassAlias(TAccessFormDouble::classInfo(), u"TAccessForm"_s);
    SetLoginAccepted(true);
    module->AccessFormAction->Execute();
    TCustomForm *form = module->AccessForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Owner(), module.get());
    EXPECT_TRUE(form->Visible()) << "shown, not modal";
    // A second run must reuse the window: the pointer stays the same instead of a new form being
    // created.
    module->AccessFormAction->Execute();
    EXPECT_EQ(module->AccessForm(), form);
    // The weak reference turns null when its form is freed, so the check after module.reset()
    // never touches freed memory.
    WeakRef<TCustomForm> watched(form);
    module.reset();
    EXPECT_EQ(watched.get(), nullptr);
    UnRegisterClass(TAccessFormDouble::classInfo());
}

TEST_F(MainDM, helpHandsTheHelpFileToTheDesktop)
{
    QStringList opened;
    ScopedDocumentOpener opener([&opened](const QUrl &url) {
        opened.append(url.fileName());
        // Returning true reports the document as opened, so the action has no failure to handle.
        // Only the file name is recorded, which leaves the folder out of the comparison.
        return true;
    });
    Application()->SetHelpFile(QString());
    module->HelpActionExecute(module->HelpAction);
    EXPECT_TRUE(opened.isEmpty()) << "no help file: nothing";
    Application()->SetHelpFile(u"KIV.CHM"_s);
    module->HelpActionExecute(module->HelpAction);
    // The application object outlives the test, so the help file is emptied again.
    Application()->SetHelpFile(QString());
    EXPECT_EQ(opened, QStringList {u"KIV.CHM"_s});
}

// An environment whose registrations hear that the transaction was dropped.
class TDroppingEnv : public TRootEnv, public IrTrnDropped
{
    KIV_CLASS(TDroppingEnv, TRootEnv)

public:
    static void describe(ClassBuilder<TDroppingEnv> &c) { c.implements<IrTrnDropped>(); }
    // The running number separates the calls: two registrations on the same environment give
    // "dropped 1" and "dropped 2".
    void TrnDropped() override { trail().append(u"dropped "_s + QString::number(++told)); }
    HRESULT QueryInterface(const InterfaceId &id, void **object) override
    {
        // Answers through the class's own interface table, so IrTrnDropped is found because
        // describe() declares it.
        return GetInterface(id, object) ? S_OK : E_NOINTERFACE;
    }
    int told = 0;

protected:
    using TRootEnv::TRootEnv;
};

TEST(MainDMRollback, everyRegistrationIsToldTheTransactionWasDropped)
{
    DoneRootEnv();
    TDroppingEnv *env = TDroppingEnv::Create();
    // The environment has to be shared before InitRootEnv(), which then takes it up instead of
    // another one; the assertion below confirms this.
    SetSharedRootEnv(env);
    InitRootEnv();
    ASSERT_EQ(RootEnv(), env);
    TRootEnvHolder first;
    TRootEnvHolder second;
    env->Attach(first);
    env->Attach(second);
    ASSERT_EQ(env->Count(), 2);
    trail().clear();
    // Only the rollback callback is needed, so the commit one stays empty. Its entry must come
    // first in the trail: registrations are told after the connections have rolled back.
    setAliasTransactions({{}, [] { trail().append(u"rollbackAll"_s); }});
    {
        OwnedPtr<TMainDM> module {TMainDM::Create(nullptr)};
        // With a null sender there is no question, so this test needs no presenter, and no refresh
        // is sent.
        module->RollbackActionExecute(nullptr);
    }
    setAliasTransactions({});
    EXPECT_EQ(trail(), (QStringList {u"rollbackAll"_s, u"dropped 1"_s, u"dropped 2"_s}));
    // The module is already gone at the end of its block. The environment is then shut down and
    // unshared before it is freed, so that nothing shared still points at it.
    DoneRootEnv();
    SetSharedRootEnv(nullptr);
    env->Free();
}

} // namespace kiv::maindm_test
