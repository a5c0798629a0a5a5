// A clerk's selection of many rows in a list grid over the demo's counterparties: the rows chosen
// stay chosen through a sort, a filter and a re-read, and the commands act on exactly them.
#include "controls/grids/kivdbgrid.h"
#include "dbgrid_demo_testing.h"
#include "platform/core/exceptions.h"
#include "platform/db/tfield.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"
#include "platform/ui/keyboard.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace kiv::dbgrid_selection_db_test {
using namespace Qt::StringLiterals;

constexpr Word kF9 = VK_F1 + 8;

// "контрагенты" of a private copy of the demo database in a multi-select grid of 800 × 400.
class DbGridSelection : public dbgrid_testing::DbGridDemoTest
{
protected:
    void SetUp() override
    {
        DbGridDemoTest::SetUp();
        if (HasFatalFailure())
            return;
        TKIVDBGridOptions options = grid->Options();
        options.set(dgMultiSelect, true);
        options.set(dgConfirmDelete, false);
        grid->SetOptions(options);
        bind(u"Parties"_s, u"контрагенты"_s);
    }
    int currentId() const { return list->FieldByName(u"ID"_s)->AsInteger(); }
    void select(std::initializer_list<int> ids)
    {
        for (int id : ids) {
            ASSERT_TRUE(list->Locate(u"ID"_s, Variant(id), {})) << id;
            grid->SelectedRows()->SetCurrentRowSelected(true);
        }
    }
    // The rows the grid shows as selected (what its indicator asks), in the list's order.
    QList<int> shownSelected()
    {
        QList<int> ids;
        for (list->First(); !list->Eof(); list->Next())
            if (grid->SelectedRows()->CurrentRowSelected())
                ids << currentId();
        return ids;
    }
    static QList<int> sorted(QList<int> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    QList<int> listIds()
    {
        QList<int> ids;
        for (list->First(); !list->Eof(); list->Next())
            ids << currentId();
        return ids;
    }
};

// Each step changes the order or the rows shown; the selection must be the rows chosen that are
// still shown, told apart from the others by the grid itself, and counted as many.
TEST_F(DbGridSelection, TheChosenRowsStayChosenThroughSortsFiltersAndRereads)
{
    struct Case
    {
        const char *name;
        std::function<void()> step;
        QList<int> expected;
        // Before the rows are chosen.
        std::function<void()> before = {};
    };
    const QList<int> chosen {3, 4, 5, 6, 10, 25};
    const Case cases[] = {
        {"a title click sorts by name", [this] { clickTitle(u"NAME"_s); }, chosen},
        {"a second click sorts descending",
            [this] {
                clickTitle(u"NAME"_s);
                clickTitle(u"NAME"_s);
            },
            chosen},
        {"a filter hides some of the rows",
            [this] {
                list->SetFilterText(u"ID > 4"_s);
                list->SetFiltered(true);
            },
            {5, 6, 10, 25}},
        {"F9 reads the list again",
            [this] {
                Word key = kF9;
                grid->KeyUp(key, {});
            },
            chosen},
        {"F9 after a sort",
            [this] {
                clickTitle(u"NAME"_s);
                Word key = kF9;
                grid->KeyUp(key, {});
            },
            chosen},
        {"Ctrl+clicks read the list again in the server's order",
            [this] {
                // By town (the rows' order), then by name before the town descending.
                clickTitle(u"NAME"_s, true);
                clickTitle(u"TOWN"_s, true);
                const QString order = list->Params()->ParamByName(u"ORDER"_s)->AsString();
                ASSERT_TRUE(order.startsWith(u" NAME"_s) && order.contains(u"TOWN DESC"_s))
                    << order.toStdString();
            },
            chosen,
            [this] {
                // The sort the clicks before left in the list goes: the server sorts now.
                list->SetIndexFieldNames(QString());
                source->SetDataSet(nullptr);
                list->Close();
                list->Params()->ParamByName(u"ORDER"_s)->SetAsString(u" TOWN "_s);
                list->Open();
                source->SetDataSet(list);
                QCoreApplication::processEvents();
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        list->SetFiltered(false);
        if (c.before)
            c.before();
        grid->ClearGridSelection();
        select({3, 4, 5, 6, 10, 25});
        ASSERT_EQ(sorted(shownSelected()), chosen);
        c.step();
        EXPECT_EQ(sorted(shownSelected()), c.expected);
        EXPECT_EQ(grid->SelectedRows()->BookmarkCount(), c.expected.size());
    }
}

// Ctrl+Delete over rows chosen before a sort deletes the rows the user sees chosen; the one a
// document still refers to is refused by the server and stays, chosen, with the rows not reached.
TEST_F(DbGridSelection, DeletingTheChosenRowsAfterASortStopsAtTheRefusedRow)
{
    select({3, 4, 10, 6});
    clickTitle(u"NAME"_s);
    const QList<int> order = shownSelected();
    ASSERT_EQ(sorted(order), (QList<int> {3, 4, 6, 10}));
    // From the last chosen row in the list's order up to the refused one.
    const qsizetype refused = order.indexOf(10);
    const QList<int> kept = order.mid(0, refused + 1);
    Word key = VK_DELETE;
    EXPECT_THROW(grid->KeyDown(key, {ssCtrl}), Exception);
    for (int id : order.mid(refused + 1))
        EXPECT_FALSE(listIds().contains(id)) << id;
    EXPECT_EQ(shownSelected(), kept);
    for (int id : kept)
        EXPECT_TRUE(listIds().contains(id)) << id;
}

} // namespace kiv::dbgrid_selection_db_test
