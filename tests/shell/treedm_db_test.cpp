#include "data/datasets/kivdshelpers.h"
#include "demologinrun.h"
#include "foundation/kivlog.h"
#include "platform/db/tfield.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "shell/modules/kivcompdm.h"
#include "shell/modules/kivtreedm.h"

#include <QFile>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace kiv::treedm_db_test {
using namespace Qt::StringLiterals;

// The navigation tree's module on the logged-in program over the demo's tree procedures.
class DbTreeDM : public shelltest::DemoLoginRun
{
protected:
    // "ID" and the named column of every row, first to last.
    static std::vector<std::pair<int, QString>> rowsOf(TDataSet *dataSet, const QString &column)
    {
        std::vector<std::pair<int, QString>> rows;
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            rows.emplace_back(dataSet->FieldByName(u"ID"_s)->AsInteger(),
                dataSet->FieldByName(column)->AsString());
        return rows;
    }
};

TEST_F(DbTreeDM, theFourProceduresAnswerTheDemoTree)
{
    runLoggedIn([](TBrowForm *) {
        TKIVApp *app = KIVAppIfAny();
        ASSERT_NE(app, nullptr);
        OwnedPtr<TTreeDM> dm {TTreeDM::Create(nullptr)};
        ASSERT_NE(dm->RootQ(), nullptr);
        EXPECT_EQ(TreeDM(), dm.get());

        // The one root of the demo tree.
        dm->RootQ()->Open();
        EXPECT_EQ(rowsOf(dm->RootQ(), u"NAME"_s),
            (std::vector<std::pair<int, QString>> {{-1, u"Демонстрационная база"_s}}));
        dm->SetRootIdent(-1);
        EXPECT_EQ(dm->RootIdent(), -1);

        // "Прошлые годы" and the list it shows.
        dm->GotoNode(5, false);
        TDataSet *table = dm->ObjTable();
        ASSERT_TRUE(table->Active());
        EXPECT_EQ(rowsOf(table, u"OBJLISTID"_s),
            (std::vector<std::pair<int, QString>> {{5, u"документы"_s}}));
        EXPECT_EQ(table->FieldByName(u"NAME"_s)->AsString(), u"Прошлые годы"_s);

        // The path from the root down to it.
        SetParamValue(dm->PathQ(), u"Ident"_s, 5, ftInteger);
        dm->PathQ()->Open();
        EXPECT_EQ(rowsOf(dm->PathQ(), u"NAME"_s),
            (std::vector<std::pair<int, QString>> {{-1, u"Демонстрационная база"_s},
                {3, u"Документы"_s}, {4, u"Архив документов"_s}, {5, u"Прошлые годы"_s}}));

        // The root's children with how many children each has.
        SetParamValue(dm->NodesQ(), u"Ident"_s, -1, ftInteger);
        dm->NodesQ()->Open();
        EXPECT_EQ(rowsOf(dm->NodesQ(), u"COUNT"_s),
            (std::vector<std::pair<int, QString>> {
                {1, u"4"_s}, {2, u"0"_s}, {3, u"1"_s}, {6, u"0"_s}}));

        // Another node re-opens the table on it; the same one does not.
        dm->GotoNode(2, false);
        EXPECT_EQ(table->FieldByName(u"OBJLISTID"_s)->AsString(), u"контрагенты"_s);
        dm.reset();
        EXPECT_EQ(TreeDM(), nullptr);
    });
}

// With DEBUG=Y the diagnostic log holds each tree procedure's statement as it was opened.
TEST_F(DbTreeDM, theDiagnosticLogShowsTheFourProcedures)
{
    QTemporaryDir folder;
    DiagnosticLog log {[&folder] { return folder.path(); }};
    ScopedDiagnosticLog scopedLog {log};
    extraArguments << "DEBUG=Y";
    runLoggedIn([](TBrowForm *) {
        OwnedPtr<TTreeDM> dm {TTreeDM::Create(nullptr)};
        dm->SetRootIdent(-1);
        EXPECT_EQ(dm->RootIdent(), -1);
        dm->GotoNode(5, false);
        SetParamValue(dm->PathQ(), u"Ident"_s, 5, ftInteger);
        dm->PathQ()->Open();
        SetParamValue(dm->NodesQ(), u"Ident"_s, -1, ftInteger);
        dm->NodesQ()->Open();
    });
    setDebugHook(NoDebug);
    QFile file(log.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(log.fileName());
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &statement :
        {u"SELECT * FROM дерево_корни("_s, u"SELECT * FROM дерево_путь("_s,
            u"SELECT * FROM дерево_потомки("_s, u"SELECT * FROM дерево_элемент("_s}) {
        SCOPED_TRACE(qPrintable(statement));
        EXPECT_TRUE(text.contains(statement)) << qPrintable(text.right(3000));
    }
}

TEST_F(DbTreeDM, theComponentsOfTheLastRootsObject)
{
    runLoggedIn([](TBrowForm *) {
        TKIVApp *app = KIVAppIfAny();
        ASSERT_NE(app, nullptr);
        TKIVRoot *root = app->LastRoot();
        ASSERT_NE(root, nullptr);
        OwnedPtr<TObjDM> objects {TObjDM::Create(root)};
        TDataSet *documents = objects->ObjTable();
        SetDataSetListID(documents, u"документы"_s);
        SetProcParamsOf(documents, u":FILTER, :ORDER"_s);
        documents->Open();
        ASSERT_TRUE(documents->Locate(u"ID"_s, 1, {}));

        OwnedPtr<TCompDM> comp {TCompDM::Create(nullptr)};
        TDataSet *table = comp->ObjTable();
        EXPECT_EQ(table->DataSource(), objects->ObjDS);
        EXPECT_EQ(GetDataSetListID(table), u"фп_элементы"_s);
        // The elements' list reads the components' function.
        table->Open();
        EXPECT_TRUE(table->Active());
        EXPECT_EQ(GetSelectProcName(table), u"фп_компоненты"_s);
        EXPECT_EQ(GetSelectProcParams(table), u":ID, NULL, :FILTER, :ORDER"_s);
        EXPECT_NE(table->FindField(u"NAME"_s), nullptr);
        // Document 1's own components, then document 2's when its parent moves there.
        EXPECT_EQ(rowsOf(table, u"NAME"_s),
            (std::vector<std::pair<int, QString>> {{1, u"Спецификация"_s}, {2, u"Счёт"_s}}));
        ASSERT_TRUE(documents->Locate(u"ID"_s, 2, {}));
        EXPECT_EQ(rowsOf(table, u"NAME"_s), (std::vector<std::pair<int, QString>> {{3, u"Акт"_s}}));
        comp.reset();
        objects.reset();
    });
}

} // namespace kiv::treedm_db_test
