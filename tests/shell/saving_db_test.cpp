/*
 * Checks when edits of the counterparties list reach the database and when they are held back or
 * dropped, by comparing the program's own state with what a separate session can read. A test
 * opens the list, changes a town through the data set, then saves or cancels by a key, by closing
 * the window, through the options or through the transaction service. Answers to the questions are
 * queued in the shared presenter before the step that raises them, and the texts shown are checked
 * afterwards. The steps run inside the body given to runLoggedIn; most record into locals that are
 * checked once it has returned.
 */
#include "app/forms/runkivb.h"
#include "controls/grids/kivdbgrids.h"
#include "data/datasets/kivdbparams.h"
#include "data/datasets/kivdshelpers.h"
#include "data/datasets/tkivzeossplist.h"
#include "demologinrun.h"
#include "env/trootenv.h"
#include "foundation/kivlib.h"
#include "gridframetesting.h"
#include "platform/core/datetime.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/kernel/formsstartup.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/sql/tzupdatesql.h"
#include "platform/ui/messagebox.h"
#include "shell/dialogs/kivopf.h"
#include "shell/frames/kivgridfr.h"
#include "shell/modules/kivmdm.h"
#include "shell/windows/kivbrowf.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"
#include "support/demodatabase.h"
#include "support/pgsession.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace kiv::saving_db_test {
using namespace Qt::StringLiterals;

// The program on a private copy of the demo database, logged in as "operator" through its panel;
// the counterparties list edited through the data layer; a second session watches what is
// committed. The options dialog is opened by its short cut and saving is done by the keys, as a
// person does it.
class DbSaving : public shelltest::DemoLoginRun
{
protected:
    // The counterparties list through the main alias, with its modify statement.
    static TKIVZeosSPList *openParties(TComponent *owner)
    {
        // The cast is unchecked: it holds only while NewProcListDataSet creates a TKIVZeosSPList.
        auto *data = static_cast<TKIVZeosSPList *>(NewProcListDataSet(owner));
        data->SetName(u"Parties"_s);
        SetDataSetListID(data, u"KIV"_s);
        data->SQL()->SetText(u"SELECT * FROM контрагенты(:FILTER, :ORDER)"_s);
        data->SetUniqueKeyFields(u"ID"_s);
        TZUpdateSQL *update = TZUpdateSQL::Create(data);
        // By the Zeos convention an OLD_ parameter takes the field's value from before the edit
        // and a plain name takes the new one, so :OLD_ID still names the row if ID itself was
        // edited.
        update->ModifySQL()->SetText(
            u"select * from контрагенты_изм(:OLD_ID, :ID, :NAME, :TOWN, :INN, :ACTIVE, :CREDIT, "
            ":SINCE, :примечание)"_s);
        data->SetUpdateObject(update);
        data->Open();
        return data;
    }
    static void rename(TKIVZeosSPList *data, int id, const QString &town)
    {
        // A failed ASSERT leaves only this helper, not the test that called it: the caller goes on
        // with the row unchanged, and its later checks have to notice that.
        ASSERT_TRUE(data->Locate(u"ID"_s, id, {}));
        data->Edit();
        data->FieldByName(u"TOWN"_s)->SetAsString(town);
        // The post is the step the tests turn on: with automatic saving it is committed at once,
        // with manual saving it stays pending in the program's transaction.
        data->Post();
    }
    // What the second session reads as committed.
    std::string townSeen(int id)
    {
        const kivtest::PgResult rows
            = watcher.query("select town from counterparties where id = " + std::to_string(id));
        // A missing row gives "(none)", so it cannot be taken for a town; note that a check that a
        // town is not some value holds for a missing row too.
        return rows.rows.empty() ? "(none)" : rows.text(0, "town");
    }
    int savesSeen()
    {
        // count(*) gives one row even for an empty table, so the conversion has a number to read,
        // 0 at the least.
        return std::stoi(watcher.query("select count(*) as n from журнал_сохранений").text(0, "n"));
    }
};

// One login goes through both modes, and each step has its own rows so that none can hide
// another's result: row 1 is saved automatically, rows 2 and 3 wait for the key, row 4 is dropped.
TEST_F(DbSaving, automaticThenManualSavingByTheKeys)
{
    // The flags start at the opposite of what is expected, so a step that was not reached fails
    // its check instead of passing by default.
    struct Seen
    {
        std::string automatic;
        bool commitVisibleBefore = true;
        bool dialogShown = false;
        bool commitVisible = false;
        bool commitEnabledClean = true;
        bool pendingAfterTwo = false;
        std::string beforeSave;
        bool pendingAfterNo = false;
        std::string afterYes1;
        std::string afterYes2;
        bool cleanAfterYes = false;
        QString afterRollback;
        QString rowAfterRollback;
        bool workDateAfterRollback = true;
        std::string seenAfterRollback;
    } seen;
    runLoggedIn([&](TBrowForm *form) {
        TMainDM *module = MainDM();
        // The list is created under this owner, so parties must not be used after the reset at the
        // end of the body.
        OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
        TKIVZeosSPList *parties = openParties(owner.get());

        // Automatic saving: each post is committed at once.
        seen.commitVisibleBefore = module->CommitAction->Visible();
        rename(parties, 1, u"Тверь"_s);
        // No key was pressed since the post. PostgreSQL does not show one session another's
        // uncommitted rows, so the new town can be read here only if the post itself was
        // committed.
        seen.automatic = townSeen(1);

        seen.dialogShown = switchToManualSaving(form);
        seen.commitVisible = module->CommitAction->Visible();
        // Read before the first manual change: the action is already visible but has nothing to
        // save, so it must be off.
        seen.commitEnabledClean = module->CommitAction->Enabled();

        rename(parties, 2, u"Псков"_s);
        rename(parties, 3, u"Вологда"_s);
        // Pending work shows in three actions together: save and cancel go on while VerCtrlAction
        // goes off. After the save the same three are expected the other way round.
        seen.pendingAfterTwo = module->CommitAction->Enabled() && module->RollbackAction->Enabled()
            && !module->VerCtrlAction->Enabled();
        seen.beforeSave = townSeen(2) + "/" + townSeen(3);

        // The answer has to be queued before the key is sent, because the question comes up while
        // the key is being handled and the results are read right after it.
        presenter.addAnswer(IDNO);
        keys(form, Qt::Key_Return, Qt::AltModifier);
        // "No" must neither save nor drop: the action stays on and row 2 is still not committed,
        // which leaves both changes for the next Alt+Enter.
        seen.pendingAfterNo = module->CommitAction->Enabled() && townSeen(2) != "Псков";

        presenter.addAnswer(IDYES);
        keys(form, Qt::Key_Return, Qt::AltModifier);
        // One confirmed save has to commit both posts, so each row is read on its own.
        seen.afterYes1 = townSeen(2);
        seen.afterYes2 = townSeen(3);
        seen.cleanAfterYes = !module->CommitAction->Enabled() && !module->RollbackAction->Enabled()
            && module->VerCtrlAction->Enabled();

        // A change dropped by Alt+Backspace: the list is read again on the same row.
        const QString before
            = (parties->Locate(u"ID"_s, 4, {}), parties->FieldByName(u"TOWN"_s)->AsString());
        // The comma expression above first moves to row 4 and then reads its town, so before holds
        // the value from ahead of this change.
        rename(parties, 4, u"Кострома"_s);
        // A working date is set only so that its loss can be seen: HasWorkDate has to turn false
        // through the cancel below.
        SetWorkDate(EncodeDate(2020, 1, 31));
        presenter.addAnswer(IDYES);
        keys(form, Qt::Key_Backspace, Qt::AltModifier);
        // The suffix is added only when the town equals the earlier one. If the change had
        // survived, the text would be plain "Кострома", so the failure message shows the town that
        // was really found.
        seen.afterRollback = parties->FieldByName(u"TOWN"_s)->AsString()
            + (parties->FieldByName(u"TOWN"_s)->AsString() == before ? u" (as before)"_s : u""_s);
        // Read without another Locate, so it tells where the cursor stands after the list was read
        // again.
        seen.rowAfterRollback = parties->FieldByName(u"ID"_s)->AsString();
        seen.workDateAfterRollback = HasWorkDate();
        seen.seenAfterRollback = townSeen(4);
        owner.reset();
    });
    EXPECT_EQ(seen.automatic, "Тверь") << "automatic saving commits each change";
    EXPECT_FALSE(seen.commitVisibleBefore);
    // Stops here on failure, since the checks below mean nothing if manual saving was never
    // switched on.
    ASSERT_TRUE(seen.dialogShown) << "Ctrl+Shift+Alt+Space shows the options";
    EXPECT_TRUE(seen.commitVisible);
    EXPECT_FALSE(seen.commitEnabledClean);
    EXPECT_TRUE(seen.pendingAfterTwo);
    EXPECT_NE(seen.beforeSave, "Псков/Вологда") << "not visible before the save";
    EXPECT_TRUE(seen.pendingAfterNo);
    EXPECT_EQ(seen.afterYes1, "Псков");
    EXPECT_EQ(seen.afterYes2, "Вологда");
    EXPECT_TRUE(seen.cleanAfterYes);
    EXPECT_TRUE(seen.afterRollback.endsWith(u" (as before)"_s)) << qPrintable(seen.afterRollback);
    EXPECT_EQ(seen.rowAfterRollback, u"4"_s);
    EXPECT_FALSE(seen.workDateAfterRollback) << "the working date is today again";
    EXPECT_NE(seen.seenAfterRollback, "Кострома");
    // Three questions for three keys: Alt+Enter answered no, Alt+Enter answered yes, Alt+Backspace
    // answered yes. The comparison is exact, so a question raised by the automatic post or by the
    // options dialog would fail it.
    const QStringList expected {
        u"Сохранить изменения?"_s, u"Сохранить изменения?"_s, u"Отменить изменения?"_s};
    EXPECT_EQ(shown(), expected);
}

// A COMMIT the server refuses (a deferred check of this copy): the error is shown with the
// server's text, nothing reads as saved, and once the cause is gone a save commits.
TEST_F(DbSaving, aRefusedCommitIsShownAndALaterSaveSucceeds)
{
    ASSERT_TRUE(demo.isReady());
    // A session of its own for changing the database's triggers, apart from the program's
    // connection and from the watcher.
    kivtest::PgSession owner(demo.pgConnectionText());
    // Must be in place before the edit. The check is deferred, so the post of "Нигде" goes through
    // and only the COMMIT fails, which is the path under test.
    refuseTownNowhereAtCommit(owner);
    struct Seen
    {
        bool dialogShown = false;
        bool raisedOrShown = false;
        bool stillPending = false;
        std::string afterRefusal;
        std::string afterSecondSave;
        bool cleanAfterSecondSave = false;
    } seen;
    runLoggedIn([&](TBrowForm *form) {
        TMainDM *module = MainDM();
        OwnedPtr<TComponent> holder {TComponent::Create(nullptr)};
        TKIVZeosSPList *parties = openParties(holder.get());
        seen.dialogShown = switchToManualSaving(form);
        rename(parties, 5, u"Нигде"_s);
        presenter.addAnswer(IDYES);
        keys(form, Qt::Key_Return, Qt::AltModifier);
        // PostgreSQL rolls the transaction back when its COMMIT fails, so the server holds nothing
        // of the change; the program must still count the work as unsaved and keep the action on.
        seen.stillPending = module->CommitAction->Enabled();
        seen.afterRefusal = townSeen(5);

        // DROP TRIGGER needs an exclusive lock on the table, so it would wait here if the
        // program's session still held a transaction open on it.
        owner.query("drop trigger проверка_города on counterparties");
        rename(parties, 5, u"Где-то"_s);
        presenter.addAnswer(IDYES);
        keys(form, Qt::Key_Return, Qt::AltModifier);
        seen.afterSecondSave = townSeen(5);
        seen.cleanAfterSecondSave = !module->CommitAction->Enabled();
        holder.reset();
    });
    ASSERT_TRUE(seen.dialogShown);
    const QStringList texts = shown();
    // Guards the indexing below: the question and the error must both be there.
    ASSERT_GE(texts.size(), 2) << qPrintable(texts.join(u'\n'));
    EXPECT_EQ(texts[0], u"Сохранить изменения?"_s);
    EXPECT_TRUE(texts[1].startsWith(u"Ошибка сохранения"_s)) << qPrintable(texts[1]);
    EXPECT_TRUE(texts[1].contains(u"город Нигде не принимается"_s)) << qPrintable(texts[1]);
    EXPECT_TRUE(seen.stillPending) << "nothing is shown as saved";
    EXPECT_NE(seen.afterRefusal, "Нигде");
    EXPECT_EQ(seen.afterSecondSave, "Где-то");
    EXPECT_TRUE(seen.cleanAfterSecondSave);
    // An error from the second save would come after its question and so be the last text.
    EXPECT_EQ(texts.last(), u"Сохранить изменения?"_s) << "the second save raised nothing";
}

// The commit query's statement runs inside the saved work's transaction: its log row and the
// saved row become visible together.
TEST_F(DbSaving, theCommitQueryStatementRunsInsideTheSavedTransaction)
{
    // The counts start at -1, which no count can be, so a body that ended early cannot look like
    // the expected 0 and 1.
    struct Seen
    {
        int logBefore = -1;
        std::string townBefore;
        int logAfter = -1;
        std::string townAfter;
    } seen;
    runLoggedIn([&](TBrowForm *form) {
        OwnedPtr<TComponent> holder {TComponent::Create(nullptr)};
        TKIVZeosSPList *parties = openParties(holder.get());
        // ASSERT inside the lambda leaves only the lambda; the checks after runLoggedIn still run,
        // on the starting values.
        ASSERT_TRUE(switchToManualSaving(form));
        ASSERT_NE(MainDM()->CommitQ(), nullptr);
        SetQuerySQL(MainDM()->CommitQ(), u"EXEC после_сохранения"_s);
        rename(parties, 6, u"Суздаль"_s);
        // Taken after the post and before the save: 0 here shows that with manual saving a post
        // alone does not run the commit statement.
        seen.logBefore = savesSeen();
        seen.townBefore = townSeen(6);
        presenter.addAnswer(IDYES);
        keys(form, Qt::Key_Return, Qt::AltModifier);
        seen.logAfter = savesSeen();
        seen.townAfter = townSeen(6);
        holder.reset();
    });
    EXPECT_EQ(seen.logBefore, 0);
    EXPECT_NE(seen.townBefore, "Суздаль");
    // Exactly one row: the statement ran once for the one save.
    EXPECT_EQ(seen.logAfter, 1);
    EXPECT_EQ(seen.townAfter, "Суздаль");
    EXPECT_EQ(shown(), QStringList {u"Сохранить изменения?"_s});
}

// Closing the window with a change pending: Cancel keeps it, Yes commits.
TEST_F(DbSaving, closingTheWindowAsksCancelKeepsItYesSaves)
{
    bool keptOnCancel = false;
    std::string afterYes;
    runLoggedIn([&](TBrowForm *form) {
        OwnedPtr<TComponent> holder {TComponent::Create(nullptr)};
        TKIVZeosSPList *parties = openParties(holder.get());
        ASSERT_TRUE(switchToManualSaving(form));
        rename(parties, 7, u"Ростов"_s);
        presenter.addAnswer(IDCANCEL);
        form->Close();
        // The window is compared first, so the action is looked at only if the cancelled close
        // left the same window in place.
        keptOnCancel = BrowForm() == form && MainDM()->CommitAction->Enabled();
        presenter.addAnswer(IDYES);
        form->Close();
        // Read through the watcher, which does not depend on the window, as form must not be
        // relied on after a close that went through.
        afterYes = townSeen(7);
        holder.reset();
    });
    EXPECT_TRUE(keptOnCancel);
    EXPECT_EQ(afterYes, "Ростов") << "Yes saved the connections' work";
    // One question for each Close, so the cancelled one did not suppress the second.
    EXPECT_EQ(shown(), QStringList(2, u"Сохранить изменения?"_s));
}

// The third answer to the closing question: "No" lets the change go, and the town must not reach
// the database.
TEST_F(DbSaving, closingTheWindowAnsweredNoDropsTheChange)
{
    std::string afterNo;
    runLoggedIn([&](TBrowForm *form) {
        OwnedPtr<TComponent> holder {TComponent::Create(nullptr)};
        TKIVZeosSPList *parties = openParties(holder.get());
        ASSERT_TRUE(switchToManualSaving(form));
        rename(parties, 8, u"Углич"_s);
        presenter.addAnswer(IDNO);
        form->Close();
        afterNo = townSeen(8);
        holder.reset();
    });
    // Needed beside the next check: if the body stopped early, afterNo would be empty and so
    // differ from "Углич" without proving anything.
    EXPECT_FALSE(afterNo.empty());
    EXPECT_NE(afterNo, "Углич");
    EXPECT_EQ(shown(), QStringList {u"Сохранить изменения?"_s});
}

// After a dropped change nothing is left to save: the save and cancel actions go off until the
// next change, whichever way the change was dropped.
TEST_F(DbSaving, aDroppedChangeLeavesNothingToSaveUntilTheNextOne)
{
    // One way of dropping a change: drop makes the change on row 5 and gets rid of it again, and
    // what names the way in failure messages.
    struct Step
    {
        const char *what;
        std::function<void(TBrowForm *, TKIVZeosSPList *)> drop;
    };
    const Step steps[] = {
        {"Alt+Backspace",
            [this](TBrowForm *form, TKIVZeosSPList *parties) {
                rename(parties, 5, u"Кострома"_s);
                presenter.addAnswer(IDYES);
                keys(form, Qt::Key_Backspace, Qt::AltModifier);
            }},
        {"the rollback asked of the transaction service",
            [](TBrowForm *, TKIVZeosSPList *parties) {
                rename(parties, 5, u"Кострома"_s);
                // Called on the service directly, so no answer is queued, unlike the key, which
                // asks first.
                RootService<IrTrnCtrl>()->Rollback();
            }},
        {"an edit cancelled before its post",
            [](TBrowForm *, TKIVZeosSPList *parties) {
                // This change never reaches Post, so the actions must not stay on merely because
                // an edit was begun.
                ASSERT_TRUE(parties->Locate(u"ID"_s, 5, {}));
                parties->Edit();
                parties->FieldByName(u"TOWN"_s)->SetAsString(u"Кострома"_s);
                parties->Cancel();
            }},
    };
    struct Seen
    {
        bool commit = true;
        bool rollback = true;
        bool commitAfterNext = false;
    };
    // One entry for each step under the same index, filled in the body and checked after it.
    std::vector<Seen> seen(std::size(steps));
    runLoggedIn([&](TBrowForm *form) {
        TMainDM *module = MainDM();
        OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
        TKIVZeosSPList *parties = openParties(owner.get());
        ASSERT_TRUE(switchToManualSaving(form));
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            steps[i].drop(form, parties);
            seen[i].commit = module->CommitAction->Enabled();
            seen[i].rollback = module->RollbackAction->Enabled();
            // Shows that the actions went off only for lack of work: a new post must switch saving
            // on again. It is then dropped by Alt+Backspace so that the next step starts with
            // nothing pending.
            rename(parties, 6, u"Кинешма"_s);
            seen[i].commitAfterNext = module->CommitAction->Enabled();
            presenter.addAnswer(IDYES);
            keys(form, Qt::Key_Backspace, Qt::AltModifier);
        }
        owner.reset();
    });
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].what);
        EXPECT_FALSE(seen[i].commit);
        EXPECT_FALSE(seen[i].rollback);
        EXPECT_TRUE(seen[i].commitAfterNext) << "the next change is there to save";
    }
}

// A COMMIT the server refuses is shown once, under "Ошибка сохранения", whichever way the save
// was asked for: the exception handler of the program does not show it again, the window being
// closed stays with its work, and the work waits for the next save.
TEST_F(DbSaving, aRefusedSaveIsShownOnceWhicheverWayItWasAskedFor)
{
    ASSERT_TRUE(demo.isReady());
    kivtest::PgSession owner(demo.pgConnectionText());
    refuseTownNowhereAtCommit(owner);
    struct Way
    {
        const char *what;
        std::function<void(TBrowForm *)> save;
    };
    // Switching to saving always stays last: it leaves the manual saving the others need.
    const Way ways[] = {
        {"Сохранить (Alt+Enter)",
            [](TBrowForm *form) { keys(form, Qt::Key_Return, Qt::AltModifier); }},
        {"closing the window", [](TBrowForm *form) { form->Close(); }},
        {"the options switched to saving always",
            [this](TBrowForm *form) {
                // Ticking the option with work pending asks the same question as the other two
                // ways, so the same queued "Yes" serves all three.
                setOptions(form, [](TOpForm *options) { press(options->AutosaveCB); });
            }},
    };
    struct Seen
    {
        QStringList texts;
        bool windowStays = false;
        bool pending = false;
    };
    std::vector<Seen> seen(std::size(ways));
    runLoggedIn([&](TBrowForm *form) {
        TMainDM *module = MainDM();
        OwnedPtr<TComponent> holder {TComponent::Create(nullptr)};
        TKIVZeosSPList *parties = openParties(holder.get());
        ASSERT_TRUE(switchToManualSaving(form));
        for (std::size_t i = 0; i < std::size(ways); ++i) {
            rename(parties, 5, u"Нигде"_s);
            // Cleared on each round so that shown() holds only the texts of this way of saving,
            // without those of the round before.
            presenter.requests.clear();
            presenter.addAnswer(IDYES);
            ways[i].save(form);
            seen[i].texts = shown();
            seen[i].windowStays = BrowForm() == form && form->Visible();
            seen[i].pending = module->CommitAction->Enabled();
            // The other ways need the window, so the loop ends if it has gone. The entries not
            // reached keep empty texts and fail the size check below.
            if (BrowForm() != form)
                return;
            // Drops the refused change so that the next way starts clean and renames the same row
            // again.
            module->RollbackActionExecute(nullptr);
        }
        holder.reset();
    });
    for (std::size_t i = 0; i < std::size(ways); ++i) {
        SCOPED_TRACE(ways[i].what);
        const QStringList &texts = seen[i].texts;
        // Two texts are the question and one error; if the program's exception handler showed the
        // error again there would be three.
        ASSERT_EQ(texts.size(), 2) << qPrintable(texts.join(u'\n'));
        EXPECT_EQ(texts[0], u"Сохранить изменения?"_s);
        EXPECT_TRUE(texts[1].startsWith(u"Ошибка сохранения"_s)) << qPrintable(texts[1]);
        EXPECT_TRUE(texts[1].contains(u"город Нигде не принимается"_s)) << qPrintable(texts[1]);
        EXPECT_TRUE(seen[i].windowStays);
        EXPECT_TRUE(seen[i].pending) << "nothing is shown as saved";
    }
    EXPECT_NE(townSeen(5), "Нигде");
}

// Saving always: a post typed in the grid ends its period with the commit statement; the
// statement refused by the server is shown once, under "Ошибка сохранения", and the row keeps
// what was typed.
TEST_F(DbSaving, aRefusedCommitStatementAfterATypedRowIsShownOnce)
{
    ASSERT_TRUE(demo.isReady());
    kivtest::PgSession owner(demo.pgConnectionText());
    // Here the commit query's own statement raises the error, not the COMMIT after it as with the
    // deferred check.
    owner.query("create or replace function после_сохранения() returns integer language plpgsql "
                "as $$ begin raise exception 'журнал сохранений закрыт'; end $$");
    QStringList texts;
    QString typed;
    bool inEdit = false;
    runLoggedIn([&](TBrowForm *) {
        ASSERT_NE(MainDM()->CommitQ(), nullptr);
        SetQuerySQL(MainDM()->CommitQ(), u"EXEC после_сохранения"_s);
        // The frame, the data source and the list are all created under this window, so none of
        // them may be used after its reset.
        OwnedPtr<TForm> window(TForm::CreateNew<TForm>(nullptr));
        window->SetBounds(0, 0, 900, 360);
        TGridFrame *frame = TGridFrame::Create(window.get());
        frame->SetParent(window.get());
        auto *source = TDataSource::Create(window.get());
        TDataSet *list = NewProcListDataSet(window.get());
        SetDataSetListID(list, u"контрагенты"_s);
        SetProcParamsOf(list, u":FILTER, :ORDER"_s);
        source->SetDataSet(list);
        frame->SetDataSource(source);
        list->Open();
        window->Show();
        // Lets the window be shown and laid out before a cell's position is asked for.
        QCoreApplication::processEvents();
        TKIVDBGrid *grid = frame->DBGrid;
        // A QAbstractScrollArea receives its mouse events through the viewport, so the click has
        // to be sent there and not to the grid's own widget.
        QWidget *cells = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
        const TPoint town = shelltest::GridFrameCellOf(frame, u"TOWN"_s);
        ASSERT_GE(town.X, 0);
        // QApplication::focusWidget gives a widget only while a window of the program is active,
        // and the typing below depends on it.
        QApplication::setActiveWindow(window->Handle());
        QTest::mouseClick(cells, Qt::LeftButton, {}, QPoint(town.X, town.Y));
        // Each key where the focus is: the first opens the cell's editor.
        for (const QChar key : u"Нигде"_s) {
            // Looked up again for every letter, because the editor opened by the first one takes
            // the focus. Without any focus the key goes to the grid.
            QWidget *focus = QApplication::focusWidget();
            // The letter travels as the event's text with key code 0, since Cyrillic letters have
            // no Qt key constants of their own here.
            QTest::sendKeyEvent(QTest::Click, focus ? focus : grid->Handle(), Qt::Key(0),
                QString(key), Qt::NoModifier);
        }
        QWidget *focus = QApplication::focusWidget();
        // Moving down leaves the row, which posts it and so runs the refused statement.
        QTest::keyClick(focus ? focus : grid->Handle(), Qt::Key_Down);
        texts = shown();
        // State and text are taken before the Cancel below, which would end the edit and put the
        // old town back.
        inEdit = list->State() == dsEdit;
        typed = list->FieldByName(u"TOWN"_s)->AsString();
        list->Cancel();
        window.reset();
    });
    ASSERT_EQ(texts.size(), 1) << qPrintable(texts.join(u'\n'));
    EXPECT_TRUE(texts[0].startsWith(u"Ошибка сохранения"_s)) << qPrintable(texts[0]);
    EXPECT_TRUE(texts[0].contains(u"журнал сохранений закрыт"_s)) << qPrintable(texts[0]);
    EXPECT_TRUE(inEdit);
    EXPECT_EQ(typed, u"Нигде"_s);
}

// The user's save (Alt+Enter, "Да") takes a row still being typed, as in a card whose field was
// typed and not left: the row was left unsaved, and the save action greyed, as if all were saved.
// A refused row stops the save: nothing is committed, the refusal is shown, the typing stays.
TEST_F(DbSaving, theUsersSaveTakesTheRowStillBeingTyped)
{
    ASSERT_TRUE(demo.isReady());
    kivtest::PgSession owner(demo.pgConnectionText());
    // Each case has one row already posted and one still in edit when the save is asked for;
    // refused tells whether the server turns the typed town down.
    struct Case
    {
        const char *name;
        int postedId;
        int typedId;
        const char16_t *typedTown;
        bool refused;
    };
    // The cases use different rows, 1 and 2, then 3 and 4, so the second is not affected by what
    // the first has saved.
    const Case cases[] = {
        {"saved", 1, 2, u"Псков", false},
        {"refused", 3, 4, u"Нигде", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString typedTown = QString::fromUtf16(c.typedTown);
        const std::string postedBefore = townSeen(c.postedId);
        const std::string typedBefore = townSeen(c.typedId);
        // A plain check constraint is tested when the row is written, not at COMMIT, so the
        // refusal comes from posting the typed row during the save. It is added only for the
        // second case and validates the rows already there.
        if (c.refused)
            owner.query("alter table counterparties add constraint город_не_нигде "
                        "check (town <> 'Нигде')");
        qsizetype shownBefore = 0;
        bool dialogShown = false;
        bool typingKept = false;
        bool stillPending = false;
        runLoggedIn([&](TBrowForm *form) {
            // The presenter keeps its requests over both runs, so the texts of this case are those
            // from this index on; taking it inside the body leaves out anything shown before.
            shownBefore = presenter.requests.size();
            TMainDM *module = MainDM();
            // Under the main window, as a window's lists are under the roots.
            OwnedPtr<TComponent> holder {TComponent::Create(MainForm())};
            TKIVZeosSPList *parties = openParties(holder.get());
            // The options are kept from the run before: saving stays manual.
            dialogShown = module->CommitAction->Visible() || switchToManualSaving(form);
            rename(parties, c.postedId, u"Тверь"_s);
            ASSERT_TRUE(parties->Locate(u"ID"_s, c.typedId, {}));
            // Edited and deliberately not posted: the save itself has to post this row.
            parties->Edit();
            parties->FieldByName(u"TOWN"_s)->SetAsString(typedTown);
            presenter.addAnswer(IDYES);
            keys(form, Qt::Key_Return, Qt::AltModifier);
            typingKept = parties->State() == dsEdit
                && parties->FieldByName(u"TOWN"_s)->AsString() == typedTown;
            stillPending = module->CommitAction->Enabled();
            // Only the refused case is still in edit; its typing is dropped before the list is
            // freed.
            if (parties->State() != dsBrowse)
                parties->Cancel();
            holder.reset();
        });
        ASSERT_TRUE(dialogShown);
        QStringList said;
        for (qsizetype i = shownBefore; i < presenter.requests.size(); ++i)
            said.append(presenter.requests.at(i).text);
        ASSERT_FALSE(said.isEmpty());
        EXPECT_EQ(said.first(), u"Сохранить изменения?"_s);
        if (c.refused) {
            ASSERT_EQ(said.size(), 2) << qPrintable(said.join(u'\n'));
            EXPECT_TRUE(said[1].startsWith(u"Ошибка сохранения"_s)) << qPrintable(said[1]);
            EXPECT_TRUE(said[1].contains(u"город_не_нигде"_s)) << qPrintable(said[1]);
            EXPECT_TRUE(typingKept);
            EXPECT_TRUE(stillPending) << "nothing is shown as saved";
            // The posted row must be back to its old town as well: the refusal of the typed row
            // stops the whole save, so "Тверь" may not be committed on its own.
            EXPECT_EQ(townSeen(c.postedId), postedBefore);
            EXPECT_EQ(townSeen(c.typedId), typedBefore);
        } else {
            EXPECT_EQ(said.size(), 1) << qPrintable(said.join(u'\n'));
            EXPECT_FALSE(typingKept);
            EXPECT_FALSE(stillPending);
            EXPECT_EQ(townSeen(c.postedId), "Тверь");
            EXPECT_EQ(townSeen(c.typedId), typedTown.toStdString());
        }
    }
}

} // namespace kiv::saving_db_test
