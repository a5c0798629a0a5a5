// A long working day on a copy of the demo database: windows closed leave nothing behind on the
// server.
#include "controls/grids/kivdbgrid.h"
#include "controls/kivdbtreeview.h"
#include "demologinrun.h"
#include "platform/classes/weakref.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/containers/ttoolbutton.h"
#include "shell/frames/kivgridfr.h"
#include "shell/modules/kivtreedm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTreeWidget>
#include <QWidget>

#include <string>

namespace kiv::longday_db_test {
using namespace Qt::StringLiterals;

class LongDay : public shelltest::DemoLoginRun
{
protected:
    static void click(TClientFrame *frame, int key)
    {
        TTreeNode *target = frame->DBTreeView->FindNodeByKey(Variant(key));
        ASSERT_NE(target, nullptr);
        frame->DBTreeView->treeWidget()->setCurrentItem(target->item());
        QCoreApplication::processEvents();
    }
    static TGridFrame *listFrame(TClientFrame *frame)
    {
        TTreeDM *dm = frame->TreeData();
        TWinControl *panel = dm ? dm->ContentPanel() : nullptr;
        return panel ? dynamic_cast<TGridFrame *>(panel->FindComponent(u"Перечень"_s)) : nullptr;
    }
    // The counterparties' list of the work window on counterparty 2, its grid focused on "TOWN";
    // nil when the folder, list or row is missing.
    static TGridFrame *partyTwoTown(TClientFrame *frame)
    {
        click(frame, 2);
        TGridFrame *parties = listFrame(frame);
        if (!parties || !parties->DBGrid->GetDataSource()->DataSet()->Locate(u"ID"_s, 2, {}))
            return nullptr;
        parties->DBGrid->SetFocus();
        for (int i = 0; i < parties->DBGrid->Vectors()->Count(); ++i) {
            auto *vector = dynamic_cast<TKIVDBVector *>(parties->DBGrid->Vectors()->Items(i));
            if (vector && vector->FieldName().compare(u"TOWN"_s, Qt::CaseInsensitive) == 0)
                parties->DBGrid->GotoVector(i);
        }
        return parties;
    }
    // Saving by hand, the work window's frame, its counterparties' list on 2's town; nil when
    // one of them is missing.
    TGridFrame *manualPartyTwoTown(TBrowForm *form, TClientFrame *&frame)
    {
        frame = switchToManualSaving(form) ? lastFrame() : nullptr;
        return frame ? partyTwoTown(frame) : nullptr;
    }
    static void typeText(const QString &text)
    {
        for (const QChar ch : text) {
            QWidget *target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), {});
        }
    }
    // The program's sessions on this copy that hold a transaction open, and their locks.
    int openTransactions()
    {
        return std::stoi(watcher
                             .query("select count(*) as n from pg_stat_activity where datname = "
                                    "current_database() and pid <> pg_backend_pid() and "
                                    "xact_start is not null")
                             .text(0, "n"));
    }
    int heldLocks()
    {
        return std::stoi(
            watcher
                .query("select count(*) as n from pg_locks l join pg_stat_activity a using (pid) "
                       "where a.datname = current_database() and a.pid <> pg_backend_pid()")
                .text(0, "n"));
    }
    std::string townSeen(int id)
    {
        return watcher.query("select town from counterparties where id = " + std::to_string(id))
            .text(0, "town");
    }
};

// Saving by hand: a town typed into "Контрагенты", then the only work window closed. The session's
// work was left open on the server with the row locked, and no window was left to save it from;
// now the close asks "Сохранить изменения?" as leaving the program does.
struct LastCloseCase
{
    const char *name;
    int answer;
    std::string town; // what a second session sees afterwards
    int pages; // the window stays on Cancel
    int transactions;
};

class LastWindowClose : public LongDay, public ::testing::WithParamInterface<LastCloseCase>
{ };

const std::string kTownBefore = "Самара";

INSTANTIATE_TEST_SUITE_P(Answers, LastWindowClose,
    ::testing::Values(LastCloseCase {"yes", IDYES, "Псков", 0, 0},
        LastCloseCase {"no", IDNO, kTownBefore, 0, 0},
        LastCloseCase {"cancel", IDCANCEL, kTownBefore, 1, 1}),
    [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST_P(LastWindowClose, settlesTheUnsavedWork)
{
    const LastCloseCase &c = GetParam();
    runLoggedIn([&](TBrowForm *form) {
        ASSERT_TRUE(switchToManualSaving(form));
        ASSERT_EQ(form->PageControl->PageCount(), 1);
        TClientFrame *frame = lastFrame();
        ASSERT_NE(frame, nullptr);
        TGridFrame *parties = partyTwoTown(frame);
        ASSERT_NE(parties, nullptr);
        TDataSet *list = parties->DBGrid->GetDataSource()->DataSet();
        ASSERT_EQ(list->FieldByName(u"TOWN"_s)->AsString().toStdString(), kTownBefore);
        typeText(u"Псков"_s);
        keys(form, Qt::Key_Return, {});
        QCoreApplication::processEvents();

        presenter.addAnswer(c.answer);
        form->PageControlCloseTabClicked(frame->TabSheet());
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(), QStringList {u"Сохранить изменения?"_s});
        EXPECT_EQ(form->PageControl->PageCount(), c.pages);
        EXPECT_EQ(openTransactions(), c.transactions);
        if (c.transactions == 0) {
            EXPECT_EQ(heldLocks(), 0);
        }
        EXPECT_EQ(townSeen(2), c.town);
        // The program's end asks again where the window stayed: nothing more is saved.
        presenter.addAnswer(IDNO);
    });
}

// Leaving the program with a town typed into the grid and not yet entered: nothing was posted,
// so nothing counted as unsaved and the typing was dropped without a word. Now the close asks
// "Сохранить изменения?": Yes posts the row and saves it, No drops it, Cancel keeps the program
// and the typing.
struct TypedCloseCase
{
    const char *name;
    int answer;
    QString typed;
    std::string town; // what a second session sees afterwards
    bool stays;
};

class TypedRowClose : public LongDay, public ::testing::WithParamInterface<TypedCloseCase>
{ };

INSTANTIATE_TEST_SUITE_P(Answers, TypedRowClose,
    ::testing::Values(TypedCloseCase {"yes", IDYES, u"Псков"_s, "Псков", false},
        TypedCloseCase {"no", IDNO, u"Псков"_s, kTownBefore, false},
        TypedCloseCase {"cancel", IDCANCEL, u"Псков"_s, kTownBefore, true},
        // The server refuses the row: its refusal is shown and the program stays with it.
        TypedCloseCase {"yes_refused", IDYES, u"Нигде"_s, kTownBefore, true}),
    [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST_P(TypedRowClose, asksAndKeepsWhatWasTyped)
{
    const TypedCloseCase &c = GetParam();
    kivtest::PgSession owner(demo.pgConnectionText());
    owner.query("alter table counterparties add constraint город_не_нигде check (town <> 'Нигде')");
    runLoggedIn([&](TBrowForm *form) {
        TClientFrame *frame = nullptr;
        TGridFrame *parties = manualPartyTwoTown(form, frame);
        ASSERT_NE(parties, nullptr);
        TDataSet *list = parties->DBGrid->GetDataSource()->DataSet();
        typeText(c.typed);
        QCoreApplication::processEvents();
        ASSERT_EQ(openTransactions(), 0) << "nothing posted yet";

        presenter.addAnswer(c.answer);
        const WeakRef<TDataSet> alive(list);
        form->Close();
        QCoreApplication::processEvents();
        const QStringList texts = shown();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.front(), u"Сохранить изменения?"_s);
        if (c.typed == u"Нигде"_s) {
            ASSERT_EQ(texts.size(), 2) << qPrintable(texts.join(u'\n'));
            EXPECT_TRUE(texts[1].contains(u"город_не_нигде"_s)) << qPrintable(texts[1]);
        } else {
            EXPECT_EQ(texts.size(), 1) << qPrintable(texts.join(u'\n'));
        }
        EXPECT_EQ(bool(alive), c.stays);
        EXPECT_EQ(openTransactions(), 0);
        EXPECT_EQ(townSeen(2), c.town);
        if (c.stays) {
            EXPECT_EQ(list->State(), dsEdit);
            parties->DBGrid->SetFocus();
            list->Cancel();
        }
    });
}

// A town typed into the grid and not yet entered: "Сохранить" stayed grey, though the save
// posts the row first, and F9 did nothing and said nothing. Now the save is offered while the
// typing holds a change (and no longer once Esc dropped it), F9 tells why it does not refresh
// and keeps the typing, and the save takes the row.
TEST_F(LongDay, aRowBeingTypedOffersTheSaveAndF9KeepsIt)
{
    runLoggedIn([&](TBrowForm *form) {
        TClientFrame *frame = nullptr;
        TGridFrame *parties = manualPartyTwoTown(form, frame);
        ASSERT_NE(parties, nullptr);
        TDataSet *list = parties->DBGrid->GetDataSource()->DataSet();
        QCoreApplication::processEvents();
        ASSERT_TRUE(frame->CommitTB->Visible());
        EXPECT_FALSE(frame->CommitTB->Enabled()) << "nothing typed yet";

        typeText(u"Псков"_s);
        QCoreApplication::processEvents();
        ASSERT_EQ(list->State(), dsEdit);
        EXPECT_TRUE(frame->CommitTB->Enabled()) << "a typed change is something to save";

        keys(form, Qt::Key_F9, {});
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(),
            QStringList {u"Строка ещё редактируется, список не обновлён. Сохраните строку "
                         u"(перейдите на другую строку) или отмените правку (Esc), затем "
                         u"обновите список (F9)."_s});
        EXPECT_EQ(list->State(), dsEdit);

        keys(form, Qt::Key_Escape, {});
        keys(form, Qt::Key_Escape, {});
        QCoreApplication::processEvents();
        ASSERT_EQ(list->State(), dsBrowse);
        EXPECT_FALSE(frame->CommitTB->Enabled()) << "the typing was dropped by the user";

        typeText(u"Псков"_s);
        QCoreApplication::processEvents();
        ASSERT_TRUE(frame->CommitTB->Enabled());
        presenter.addAnswer(IDYES);
        frame->CommitTB->Click();
        QCoreApplication::processEvents();
        EXPECT_EQ(shown().last(), u"Сохранить изменения?"_s);
        EXPECT_EQ(townSeen(2), "Псков");
        EXPECT_EQ(list->State(), dsBrowse);
        EXPECT_FALSE(frame->CommitTB->Enabled());
    });
}

} // namespace kiv::longday_db_test
