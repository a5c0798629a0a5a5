#include "controls/grids/kivdbgrids.h"
#include "controls/kivctrls.h"
#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
#include "demologinrun.h"
#include "platform/classes/weakref.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "shell/frames/kivdbgbfr.h"
#include "shell/frames/kivtabfr.h"
#include "shell/modules/kivobjdm.h"

#include <QDir>
#include <QImage>
#include <QTabBar>

namespace kiv::framebases_db_test {
using namespace Qt::StringLiterals;

class DbFrameBases : public shelltest::DemoLoginRun
{ };

// A work window's collapsible tab frame over the demo's units, as a person sees it: the list on
// the first page, collapsed to its tab row by a second click on its tab and back again.
TEST_F(DbFrameBases, theUnitsInACollapsibleTabFrame)
{
    runLoggedIn([](TBrowForm *) {
        TKIVApp *app = KIVAppIfAny();
        ASSERT_NE(app, nullptr);
        TKIVRoot *root = app->LastRoot();
        ASSERT_NE(root, nullptr);
        // The root frees its own module with itself.
        WeakRef<TObjDM> units {TObjDM::Create(root)};
        TDataSet *table = units->ObjTable();
        SetDataSetListID(table, u"единицы"_s);
        SetProcParamsOf(table, u":FILTER, :ORDER"_s);

        OwnedPtr<TForm> window(TForm::CreateNew<TForm>(nullptr));
        window->SetCaption(u"Единицы"_s);
        window->SetBounds(0, 0, 560, 360);
        TPanel *panel = TPanel::Create(root);
        panel->SetParent(window.get());
        panel->SetAlign(alTop);
        panel->SetHeight(220);
        auto *frame = TTabFrame::Create(panel);
        auto *list = TDBGroupBoxFrame::Create(frame);
        list->SetCaption(u"Единицы измерения"_s);
        list->SetDataSource(units->ObjDS);
        TKIVDBGrid *grid = TKIVDBGrid::Create(list);
        grid->SetParent(list->GroupBox);
        grid->SetAlign(alClient);
        grid->SetDataSource(units->ObjDS);
        auto *other = TGroupBoxFrame::Create(frame);
        other->SetCaption(u"Отбор"_s);
        window->Show();

        const QString folder = QCoreApplication::applicationDirPath() + u"/"_s
            + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
        QDir().mkpath(folder);
        QTabBar *bar = frame->PageControl->tabBar();
        ASSERT_NE(bar, nullptr);
        const QPoint first = bar->tabRect(0).center();
        // Made collapsed; a click on the other tab opens the frame, the list's tab shows it.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        EXPECT_EQ(panel->Height(), 220);
        QTest::mouseClick(bar, Qt::LeftButton, {}, first);
        EXPECT_EQ(panel->Height(), 220);
        ASSERT_TRUE(table->Active());
        EXPECT_GT(table->RecordCount(), 0);
        EXPECT_TRUE(window->Handle()->grab().save(folder + u"/units-tabframe-open.png"_s));
        QTest::mouseClick(bar, Qt::LeftButton, {}, first);
        EXPECT_EQ(panel->Height(), TTabFrame::kCollapsedHeight);
        EXPECT_TRUE(window->Handle()->grab().save(folder + u"/units-tabframe-collapsed.png"_s));
        window.reset();
        if (units.get())
            units->Free();
    });
}

} // namespace kiv::framebases_db_test
