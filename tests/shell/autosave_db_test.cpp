/*
 * Runs the logged-in program against the demo database and checks that timed saving and the
 * re-reading of lookup lists work end to end. A test opens its lists, sets the options through
 * their dialog, edits through the program's own datasets and then ticks a timer by hand instead of
 * waiting for it. What has really been committed is read through `watcher`, a separate session.
 * The lambda given to runLoggedIn stores its observations in a local struct, and the expectations
 * on them follow once the run has ended.
 */
#include "data/datasets/kivdshelpers.h"
#include "data/datasets/tkivzeossplist.h"
#include "data/descriptors/tlinklist.h"
#include "data/descriptors/tlistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "demologinrun.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/controls/tcustomradiogroup.h"
#include "platform/forms/kernel/ttimer.h"
#include "shell/dialogs/kivopf.h"
#include "shell/modules/kivmdm.h"

#include <gtest/gtest.h>

namespace kiv::autosave_db_test {
using namespace Qt::StringLiterals;

// The program logged in on the demo, saving by hand; the options' timers are ticked as their
// period would; a second session watches what is committed and changes the linked lists.
class DbAutosave : public shelltest::DemoLoginRun
{
protected:
    // The counterparties, then saving by hand with the autosave period of the item.
    TDataSet *partiesSavedEvery(TBrowForm *form, TComponent *holder, int period)
    {
        TDataSet *parties = openList(holder, u"Parties"_s, u"контрагенты"_s);
        // The outcome goes into a member because the caller is inside runLoggedIn's lambda at this
        // point; the test body asserts it after the run. The period is captured by value and used
        // as an item index of the radio group.
        dialogShown = setOptions(form, [period](TOpForm *options) {
            press(options->AutosaveCB);
            options->AutosaveRG->SetItemIndex(period);
        });
        return parties;
    }
    // The query has to name its column `v` and gives the first row's value. "(none)" stands for no
    // row at all, so a missing row cannot be mistaken for one with an empty town.
    std::string seen(const std::string &sql)
    {
        const kivtest::PgResult rows = watcher.query(sql);
        return rows.rows.empty() ? "(none)" : rows.text(0, "v");
    }

    bool dialogShown = false;
    static void edit(TDataSet *data, int id, const QString &field, const QString &text)
    {
        // A fatal assertion leaves only this function. If the id is missing the test is marked as
        // failed, but the caller still goes on to its next statement. On success the row is left
        // in edit, and the caller decides whether to Post it.
        ASSERT_TRUE(data->Locate(u"ID"_s, id, {}));
        data->Edit();
        data->FieldByName(field)->SetAsString(text);
    }
};

// Saving every minute, silently: a tick commits what was posted; the row still in edit stays in
// edit with what was typed and is not saved.
TEST_F(DbAutosave, aTickCommitsThePostedWorkAndLeavesTheRowInEdit)
{
    struct Seen
    {
        std::string beforeTick;
        std::string afterTick;
        std::string typedAfterTick;
        // The flags start as false, so a lambda that stops early at a fatal assertion fails the
        // EXPECT_TRUE checks below instead of passing them by default.
        bool clean = false;
        bool stillEditing = false;
        QString typed;
    } s;
    runLoggedIn([&](TBrowForm *form) {
        OwnedPtr<TComponent> holder {TComponent::Create(nullptr)};
        TDataSet *parties = partiesSavedEvery(form, holder.get(), 1);
        edit(parties, 2, u"TOWN"_s, u"Углич"_s);
        parties->Post();
        // Row 3 is deliberately not posted, and it is edited last: moving the dataset again before
        // the tick would end the state under test. Row 2 is posted work, row 3 is typed work, and
        // the tick must treat them differently.
        edit(parties, 3, u"TOWN"_s, u"Набрано"_s);
        s.beforeTick = seen("select town as v from counterparties where id = 2");
        ASSERT_TRUE(OpForm()->AutosaveTimer->Enabled());
        tick(OpForm()->AutosaveTimer);
        s.afterTick = seen("select town as v from counterparties where id = 2");
        s.typedAfterTick = seen("select town as v from counterparties where id = 3");
        // The commit action's enabled state is the test's sign of unsaved work. It must be off
        // after the tick even though row 3 is still being edited.
        s.clean = !MainDM()->CommitAction->Enabled();
        s.stillEditing = parties->State() == dsEdit;
        s.typed = parties->FieldByName(u"TOWN"_s)->AsString();
        // Takes the dataset out of edit and drops the typed text before the holder that owns it is
        // freed.
        parties->Cancel();
        holder.reset();
    });
    ASSERT_TRUE(dialogShown);
    EXPECT_NE(s.beforeTick, "Углич");
    EXPECT_EQ(s.afterTick, "Углич");
    EXPECT_TRUE(s.clean);
    EXPECT_TRUE(s.stillEditing);
    EXPECT_EQ(s.typed, u"Набрано"_s);
    EXPECT_NE(s.typedAfterTick, "Набрано");
    EXPECT_TRUE(presenter.requests.isEmpty()) << qPrintable(shown().join(u'\n'));
}

// A COMMIT the server refuses at a tick: the error once, the work still waiting and nothing
// committed; once the cause is gone the next tick saves it.
TEST_F(DbAutosave, aRefusedCommitAtATickIsShownOnceAndTheWorkWaits)
{
    ASSERT_TRUE(demo.isReady());
    kivtest::PgSession owner(demo.pgConnectionText());
    // `owner` stays connected through the whole test, because the same session drops the trigger
    // later, in the middle of the run.
    refuseTownNowhereAtCommit(owner);
    struct Seen
    {
        bool pendingAfterRefusal = false;
        std::string afterRefusal;
        std::string afterSecondTick;
        bool cleanAfterSecondTick = false;
        int boxesAfterRefusal = 0;
    } s;
    runLoggedIn([&](TBrowForm *form) {
        OwnedPtr<TComponent> holder {TComponent::Create(nullptr)};
        TDataSet *parties = partiesSavedEvery(form, holder.get(), 2);
        edit(parties, 5, u"TOWN"_s, u"Нигде"_s);
        parties->Post();
        tick(OpForm()->AutosaveTimer);
        // Counted before the second tick. The total is compared again after the run, so 1 here and
        // 1 there means that the successful save added no box.
        s.boxesAfterRefusal = int(presenter.requests.size());
        s.pendingAfterRefusal = MainDM()->CommitAction->Enabled();
        s.afterRefusal = seen("select town as v from counterparties where id = 5");

        // The cause is removed first, then the same row is edited again. The refused "Нигде" is
        // still pending and uncommitted, so the new "Где-то" replaces it and is what the second
        // tick has to commit.
        owner.query("drop trigger проверка_города on counterparties");
        edit(parties, 5, u"TOWN"_s, u"Где-то"_s);
        parties->Post();
        tick(OpForm()->AutosaveTimer);
        s.afterSecondTick = seen("select town as v from counterparties where id = 5");
        s.cleanAfterSecondTick = !MainDM()->CommitAction->Enabled();
        holder.reset();
    });
    ASSERT_TRUE(dialogShown);
    EXPECT_EQ(s.boxesAfterRefusal, 1) << qPrintable(shown().join(u'\n'));
    const QStringList texts = shown();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts[0].startsWith(u"Ошибка сохранения"_s)) << qPrintable(texts[0]);
    EXPECT_TRUE(texts[0].contains(u"город Нигде не принимается"_s)) << qPrintable(texts[0]);
    EXPECT_TRUE(s.pendingAfterRefusal);
    EXPECT_NE(s.afterRefusal, "Нигде");
    EXPECT_EQ(s.afterSecondTick, "Где-то");
    EXPECT_TRUE(s.cleanAfterSecondTick);
    EXPECT_EQ(texts.size(), 1) << "the second tick saved without a box";
}

// The lookup lists read again after a save (with "Обновлять справочники при сохранении") and at
// the lookup timer's tick: a counterparty added by another session is found, and the documents
// show the other session's new name of theirs.
TEST_F(DbAutosave, aRowAddedElsewhereAppearsInTheLookupAfterTheRefresh)
{
    struct Way
    {
        const char *name;
        bool onSave;
        // The names differ between the ways because the rename is not undone at the end of a pass,
        // unlike the inserted row. With one shared name, the second pass would already show it
        // before its refresh.
        const char *newName;
    };
    const Way ways[] {
        {"on save", true, "Переименован при сохранении"},
        {"by the timer", false, "Переименован по таймеру"},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        struct Seen
        {
            bool optionsShown = false;
            int rowsBefore = 0;
            int rowsAfter = 0;
            QString addedBefore;
            QString addedAfter;
            QString shownBefore;
            QString shownAfter;
            int documentBefore = 0;
            int documentAfter = 0;
        } s;
        // The presenter serves both passes. Without this, the save question of the first way would
        // still be in the list when the timer's way expects no box at all.
        presenter.requests.clear();
        runLoggedIn([&](TBrowForm *form) {
            OwnedPtr<TComponent> holder {TComponent::Create(nullptr)};
            TDataSet *documents = openList(holder.get(), u"Docs"_s, u"документы"_s);
            TDataSet *parties = openList(holder.get(), u"Parties"_s, u"контрагенты"_s);
            TListDesc *list = DescLists()->FindList(u"контрагенты"_s);
            ASSERT_TRUE(list && list->Links()->HasLookupDataSet());
            // The lookup comes from the list's descriptor, not from the `parties` opened above. It
            // has to be active already, so that its row count describes data read before the other
            // session's changes.
            TDataSet *lookup = list->Links()->GetLookupDataSet();
            ASSERT_TRUE(lookup->Active());
            s.optionsShown = setOptions(form, [&way](TOpForm *options) {
                press(options->AutosaveCB);
                // The box allows grey: the first click makes it grey, the second checked.
                if (way.onSave) {
                    press(options->RefreshLookupsCB);
                    press(options->RefreshLookupsCB);
                } else
                    options->RefreshLookupsRG->SetItemIndex(1);
            });
            // Walks back from the end to a document that has a counterparty, and Bof stops the
            // walk if there is none. Being away from the first row lets the later comparison of
            // IDs notice a refresh that jumps back to the start.
            documents->Last();
            while (!documents->Bof() && documents->FieldByName(u"CONTRID"_s)->IsNull())
                documents->Prior();
            const int party = documents->FieldByName(u"CONTRID"_s)->AsInteger();
            s.documentBefore = documents->FieldByName(u"ID"_s)->AsInteger();
            s.shownBefore = documents->FieldByName(u"CONTRNAME"_s)->AsString();
            s.rowsBefore = lookup->RecordCount();

            watcher.query("insert into counterparties (id, name) values (0, 'Новый контрагент')");
            watcher.query(std::string("update counterparties set name = '") + way.newName
                + "' where id = " + std::to_string(party));
            // Read after the other session's insert but before the refresh. An empty answer shows
            // that the lookup works from the rows it has loaded, so finding the name later is due
            // to the refresh.
            s.addedBefore = lookup->Lookup(u"ID"_s, 0, u"NAME"_s).toString();
            if (way.onSave) {
                // A save needs something to save, so an unrelated row is changed and posted. The
                // answer is queued before the keys are sent, because the question comes up while
                // they are being handled.
                edit(parties, 4, u"TOWN"_s, u"Кимры"_s);
                parties->Post();
                presenter.addAnswer(IDYES);
                keys(form, Qt::Key_Return, Qt::AltModifier);
            } else {
                ASSERT_TRUE(OpForm()->RefreshLookupsTimer->Enabled());
                tick(OpForm()->RefreshLookupsTimer);
            }
            s.rowsAfter = lookup->RecordCount();
            s.addedAfter = lookup->Lookup(u"ID"_s, 0, u"NAME"_s).toString();
            s.shownAfter = documents->FieldByName(u"CONTRNAME"_s)->AsString();
            s.documentAfter = documents->FieldByName(u"ID"_s)->AsInteger();
            holder.reset();
        });
        ASSERT_TRUE(s.optionsShown);
        EXPECT_GT(s.rowsBefore, 0);
        EXPECT_EQ(s.addedBefore, QString()) << "not read before the refresh";
        EXPECT_EQ(s.rowsAfter, s.rowsBefore + 1);
        EXPECT_EQ(s.addedAfter, u"Новый контрагент"_s);
        EXPECT_NE(s.shownBefore, QString::fromUtf8(way.newName));
        EXPECT_EQ(s.shownAfter, QString::fromUtf8(way.newName));
        EXPECT_EQ(s.documentAfter, s.documentBefore) << "the documents stay on their row";
        EXPECT_EQ(shown(), way.onSave ? QStringList {u"Сохранить изменения?"_s} : QStringList {});
        // The next way adds the row again.
        watcher.query("delete from counterparties where id = 0");
    }
}

} // namespace kiv::autosave_db_test
