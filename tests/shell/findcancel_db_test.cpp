// "Найти элемент" (Ctrl+F) cancelled, on a copy of the demo database: Cancel ended as OK did, in
// a find of any row; now it finds nothing and changes nothing.
#include "controls/grids/kivsearchgrid.h"
#include "demologinrun.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/kernel/tapplication.h"
#include "shell/dialogs/kivsearchf.h"
#include "shell/frames/kivclnfr.h"
#include "shell/modules/kivtreedm.h"

#include <QCoreApplication>
#include <QTimer>

#include <string>

namespace kiv::findcancel_db_test {
using namespace Qt::StringLiterals;

class FindCancel : public shelltest::DemoLoginRun
{
protected:
    static TSearchForm *dialog()
    {
        for (int i = 0; i < Application()->ComponentCount(); ++i)
            if (auto *form = dynamic_cast<TSearchForm *>(Application()->Components(i)))
                return form;
        return nullptr;
    }
    // Ctrl+F; in the dialog the name condition, then OK or Cancel.
    static void findElement(TBrowForm *form, const QString &name, bool ok)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            TSearchForm *search = dialog();
            shown = search != nullptr;
            if (!search)
                return;
            TKIVSearchGrid *grid = search->SearchGrid;
            search->ClearBtnClick(search->ClearBtn);
            for (int i = 0; i < grid->Vectors()->Count(); ++i) {
                if (grid->SearchVector(i)->DescName().compare(u"NAME"_s, Qt::CaseInsensitive)
                    == 0) {
                    grid->SetCurVecLine(i);
                    grid->SetCurrentCell(name);
                }
            }
            if (ok)
                search->OkBtnClick(search->OkBtn);
            else
                press(search->CancelBtn);
        });
        keys(form, Qt::Key_F, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown) << "no search dialog";
    }
    // The node the tree's list stands on.
    static std::string current(TDataSet *list)
    {
        return list->FieldByName(u"ID"_s)->AsString().toStdString();
    }
    // The node after `from` whose name holds "окумент", as the list's procedure finds it.
    std::string nextDocumentNode(const std::string &from)
    {
        return watcher
            .query("select coalesce((select id::text from дерево_элемент(" + from
                + ", 'name like ''%окумент%''', 1, null)), 'none') as id")
            .text(0, "id");
    }
};

TEST_F(FindCancel, CancelFindsNothingAndKeepsTheConditionAndTheNextStep)
{
    runLoggedIn([&](TBrowForm *form) {
        TClientFrame *frame = lastFrame();
        ASSERT_NE(frame, nullptr);
        TDataSet *nodes = frame->TreeData()->ObjTable();
        const std::string start = current(nodes);

        // Cancelled before any find: the list stays, "Следующий" stays off.
        findElement(form, u"*Контрагент*"_s, false);
        EXPECT_EQ(current(nodes), start);
        EXPECT_FALSE(frame->FindNextAction->Enabled());

        findElement(form, u"*окумент*"_s, true);
        const std::string found = current(nodes);
        ASSERT_NE(found, start);
        ASSERT_TRUE(frame->FindNextAction->Enabled());

        // Cancelled after it, with another condition typed: nothing moves, nothing is said,
        // and F3 still goes on with the condition of the find before.
        findElement(form, u"*Контрагент*"_s, false);
        EXPECT_EQ(current(nodes), found);
        EXPECT_TRUE(frame->FindNextAction->Enabled());
        EXPECT_TRUE(frame->FindPrevAction->Enabled());
        EXPECT_TRUE(shown().isEmpty()) << qPrintable(shown().join(u'\n'));
        const std::string next = nextDocumentNode(found);
        ASSERT_NE(next, "none");
        keys(form, Qt::Key_F3, {});
        QCoreApplication::processEvents();
        EXPECT_EQ(current(nodes), next);
    });
}

} // namespace kiv::findcancel_db_test
