// The report scenario's module in the logged-in program over a copy of the demo database.
#include "data/datasets/kivdshelpers.h"
#include "demologinrun.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "shell/modules/kivobjdm.h"
#include "shell/modules/kivtreedm.h"
#include "shell/modules/kivwizrepdm.h"

#include <QCoreApplication>
#include <QStringList>

namespace kiv::wizreport_db_test {
using namespace Qt::StringLiterals;

class DbWizReport : public shelltest::DemoLoginRun
{
protected:
    static QStringList names(TDataSet *dataSet)
    {
        QStringList found;
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            found.append(dataSet->FieldByName(u"NAME"_s)->AsString());
        return found;
    }
};

// In the counterparties' folder the module's report objects follow that folder's object module
// and are those of the folder its tag names; the reports answer for the object given them.
TEST_F(DbWizReport, theReportObjectsOfTheFolderAndTheReportsOfTheChosenObject)
{
    runLoggedIn([](TBrowForm *) {
        try {
            TKIVApp *app = KIVAppIfAny();
            TKIVRoot *root = app ? app->LastRoot() : nullptr;
            ASSERT_NE(root, nullptr);
            auto *tree = dynamic_cast<TTreeDM *>(root->FindComponent(u"TreeDM"_s));
            ASSERT_NE(tree, nullptr);
            tree->GotoNode(2, false);
            QCoreApplication::processEvents();
            TWinControl *panel = tree->ContentPanel();
            ASSERT_NE(panel, nullptr);
            auto *folder = dynamic_cast<TObjDM *>(panel->FindComponent(u"ObjDM"_s));
            ASSERT_NE(folder, nullptr);

            OwnedPtr<TWizReportDM> reports(TWizReportDM::Create(nullptr));
            TDataSet *objects = reports->ObjTable();
            EXPECT_EQ(objects->DataSource(), folder->ObjDS);
            reports->SetTag(2);
            objects->Open();
            EXPECT_EQ(names(objects), QStringList {u"Контрагенты"_s});
            // Another folder's tag is read when the list is opened again.
            reports->SetTag(3);
            EXPECT_EQ(names(objects), QStringList {u"Контрагенты"_s});
            objects->Close();
            objects->Open();
            EXPECT_EQ(names(objects), QStringList {u"Документы"_s});

            TDataSet *list = reports->RepTable();
            SetParamValue(list, u"BASEID"_s, Variant(1), ftInteger);
            list->Open();
            EXPECT_EQ(
                names(list), (QStringList {u"Список контрагентов"_s, u"Документы контрагента"_s}));
            list->First();
            EXPECT_TRUE(list->FieldByName(u"KEYTEXT"_s)->AsString().contains(u"-REPBUILD"_s));
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    });
}

} // namespace kiv::wizreport_db_test
