// The list frame and the small frames on the logged-in program over a copy of the demo.
#include "controls/grids/kivdbgrids.h"
#include "controls/kivdbnodeobject.h"
#include "controls/kivdbtreeview.h"
#include "data/datasets/kivdbparams.h"
#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
#include "data/registry/tkivdesclist.h"
#include "demologinrun.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tmemdataset.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/kernel/tcustomform.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "shell/frames/kivbasedfr.h"
#include "shell/frames/kivgridfr.h"
#include "shell/frames/kivparamfr.h"
#include "shell/modules/kivobjdm.h"
#include "shell/modules/kivtreedm.h"

#include <QDir>
#include <QImage>

namespace kiv::frames_db_test {
using namespace Qt::StringLiterals;

class DbFrames : public shelltest::DemoLoginRun
{
protected:
    // A list over the demo's function, owned by the owner.
    static TDataSource *listSource(TComponent *owner, const QString &list, const QString &params)
    {
        auto *source = TDataSource::Create(owner);
        TDataSet *dataSet = NewProcListDataSet(owner);
        SetDataSetListID(dataSet, list);
        SetProcParamsOf(dataSet, params);
        source->SetDataSet(dataSet);
        return source;
    }
    // A tree with one selected node of the key.
    static TDBTreeView *treeWithNode(TCustomForm *form, TDataSource *source, int key)
    {
        TDBTreeView *tree = TDBTreeView::Create(form);
        tree->SetDataSource(source);
        TTreeNode *node = tree->Items()->AddChild(nullptr, u"Узел"_s);
        dynamic_cast<TDBTreeNode *>(node)->SetNodeObject(TDBNodeObject::Create(Variant(key)));
        tree->SetSelected(node);
        return tree;
    }
};

TEST_F(DbFrames, aTreeNodeDroppedOnTheBookmarksBecomesARowTheGridStandsOn)
{
    runLoggedIn([](TBrowForm *) {
        OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
        OwnedPtr<TTreeDM> dm(TTreeDM::Create(nullptr));
        TGridFrame *frame = TGridFrame::Create(form.get());
        TDataSource *source = listSource(form.get(), u"закладки"_s, u":FILTER, :ORDER"_s);
        frame->SetDataSource(source);
        TDataSet *bookmarks = source->DataSet();
        bookmarks->Open();
        ASSERT_EQ(bookmarks->RecordCount(), 1);
        TDBTreeView *tree = treeWithNode(form.get(), dm->ObjDS, 3);

        bool accept = true;
        frame->DBGridDragOver(frame->DBGrid, tree, 5, 5, dsDragMove, accept);
        EXPECT_FALSE(accept) << "without a drop field";
        frame->SetDropFieldName(u"NODEID"_s);
        frame->DBGridDragOver(frame->DBGrid, tree, 5, 5, dsDragMove, accept);
        EXPECT_TRUE(accept);
        frame->DBGridDragDrop(frame->DBGrid, tree, 5, 5);
        EXPECT_EQ(bookmarks->RecordCount(), 2);
        EXPECT_EQ(bookmarks->FieldByName(u"NODEID"_s)->AsInteger(), 3);
        EXPECT_EQ(bookmarks->FieldByName(u"NAME"_s)->AsString(), u"Документы"_s);
        EXPECT_GE(bookmarks->FieldByName(u"ID"_s)->AsInteger(), 100);

        // A node the server refuses: its message, the list back in browse, the tree's data set
        // usable again.
        TDBTreeView *stray = treeWithNode(form.get(), dm->ObjDS, 999);
        EXPECT_ANY_THROW(frame->DBGridDragDrop(frame->DBGrid, stray, 5, 5));
        EXPECT_EQ(bookmarks->State(), dsBrowse);
        EXPECT_FALSE(dm->ObjTable()->ControlsDisabled());
        EXPECT_EQ(bookmarks->RecordCount(), 2);
        // Nothing selected: nothing is taken.
        stray->SetSelected(nullptr);
        frame->DBGridDragOver(frame->DBGrid, stray, 5, 5, dsDragMove, accept);
        EXPECT_FALSE(accept);
        form.reset();
    });
}

TEST_F(DbFrames, theParametersOfTheTreesObjectAreTheRootsValues)
{
    runLoggedIn([](TBrowForm *) {
        TKIVRoot *root = KIVAppIfAny() ? KIVAppIfAny()->LastRoot() : nullptr;
        ASSERT_NE(root, nullptr);
        // The work window opened at login has its tree module in the root already.
        TTreeDM *own = nullptr;
        auto *dm = dynamic_cast<TTreeDM *>(root->FindComponent(u"TreeDM"_s));
        if (!dm) {
            own = dm = TTreeDM::Create(root);
            dm->SetName(u"TreeDM"_s);
        }
        dm->GotoNode(2, false);
        OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
        TParamFrame *frame = TParamFrame::Create(form.get());
        ASSERT_NE(frame->ParamTable(), nullptr);
        EXPECT_EQ(frame->ParamTable()->Tag(), -1);
        EXPECT_EQ(root->ValuesDataSet(), frame->ParamTable());
        frame->ViewParamActionExecute(frame->ViewParamAction);
        TDataSet *values = root->ValuesDataSet();
        ASSERT_TRUE(values->Active());
        EXPECT_EQ(values->FieldByName(u"VSTRING"_s)->AsString(), u"Партнёры"_s);
        EXPECT_EQ(values->FieldByName(u"VINTEGER"_s)->AsInteger(), 30);
        EXPECT_EQ(frame->DBGrid->GetDataSource(), frame->ParamDS);
        // Another object: its own parameters.
        dm->GotoNode(1, false);
        EXPECT_EQ(values->FieldByName(u"REF_NAME"_s)->AsString(), u"Единицы измерения"_s);
        form.reset();
        EXPECT_EQ(root->ValuesDataSet(), nullptr);
        if (own)
            own->Free();
    });
}

TEST_F(DbFrames, referencesOpenByTreeEnabledAndANewWindowGetsTheKeys)
{
    runLoggedIn([](TBrowForm *) {
        TKIVApp *app = KIVAppIfAny();
        ASSERT_NE(app, nullptr);
        OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
        TBasedFrame *frame = TBasedFrame::Create(form.get());
        TPanel *panel = TPanel::Create(form.get());
        panel->SetParent(form.get());
        panel->SetVisible(false);
        frame->SetParent(panel);
        TDataSet *refs = frame->BasedTable();
        ASSERT_NE(refs, nullptr);
        EXPECT_EQ(GetDataSetListID(refs), u"фп_ссылки"_s);
        // The object whose references are shown: counterparties' folder (2).
        OwnedPtr<TMemDataSet> object(TMemDataSet::Create(nullptr));
        object->FieldDefs()->Add(u"BASEID"_s, ftInteger);
        object->CreateDataSet();
        object->Append();
        object->FieldByName(u"BASEID"_s)->SetAsInteger(2);
        object->Post();
        OwnedPtr<TDataSource> objectSource(TDataSource::Create(nullptr));
        objectSource->SetDataSet(object.get());
        SetMasterSource(refs, objectSource.get(), MasterFields::Keep);
        frame->ViewRefsActionExecute(frame->ViewRefsAction);
        ASSERT_TRUE(refs->Active());
        EXPECT_TRUE(frame->ViewRefsAction->Checked());
        ASSERT_EQ(refs->RecordCount(), 2);
        // Row 1: TreeEnabled 1.
        EXPECT_TRUE(frame->OpenItemMi->Enabled());
        EXPECT_TRUE(frame->OpenItemWinMi->Enabled());
        EXPECT_TRUE(frame->OpenParentItemMi->Enabled());
        const int roots = app->RootCount();
        frame->OpenItemMi->Click();
        frame->DBGridDblClick(frame->DBGrid);
        EXPECT_EQ(app->RootCount(), roots) << "opening here changes nothing";
        frame->OpenItemWinMi->Click();
        ASSERT_EQ(app->RootCount(), roots + 1);
        auto *keys = dynamic_cast<TTwoKeys *>(app->LastRoot()->MasterField());
        ASSERT_NE(keys, nullptr);
        EXPECT_EQ(keys->Key1.toInt(), 4);
        EXPECT_TRUE(keys->Key2.isNull());
        // The work window opened on node 4 and its object area shows that node's list.
        EXPECT_EQ(app->LastRoot()->MasterListID(), u"документы"_s);
        // Row 2: TreeEnabled 0.
        refs->Next();
        EXPECT_FALSE(frame->OpenItemMi->Enabled());
        EXPECT_FALSE(frame->OpenItemWinMi->Enabled());
        frame->OpenItemWinMi->Click();
        EXPECT_EQ(app->RootCount(), roots + 1);
        // Past the last row: no folder either.
        refs->Next();
        EXPECT_FALSE(frame->OpenParentItemMi->Enabled());
        EXPECT_FALSE(frame->OpenParentItemWinMi->Enabled());
        form.reset();
    });
}

// By eye: the list frame over the demo's counterparties with its pop-up prepared.
TEST_F(DbFrames, thePictureOfTheCounterpartiesInTheListFrame)
{
    runLoggedIn([](TBrowForm *) {
        OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 900, 360);
        TGridFrame *frame = TGridFrame::Create(form.get());
        frame->SetParent(form.get());
        TDataSource *source = listSource(form.get(), u"контрагенты"_s, u":FILTER, :ORDER"_s);
        frame->SetDataSource(source);
        source->DataSet()->Open();
        form->Show();
        QCoreApplication::processEvents();
        frame->PreparePopupAt(-1, -1);
        EXPECT_EQ(frame->HideGridColumnMI->Caption(), u"Скрыть"_s);
        const QImage image = frame->Handle()->grab().toImage();
        const QString folder = QCoreApplication::applicationDirPath() + u"/"_s
            + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + u"/gridframe-counterparties.png"_s));
        // "до 0.01" over the credit limit: two decimals with the group separator.
        TKIVDBGridVectors *columns = frame->DBGrid->Columns();
        int credit = -1;
        for (int i = 0; i < columns->Count(); ++i)
            if (columns->GetVector(i)->FieldName().compare(u"CREDIT"_s, Qt::CaseInsensitive) == 0)
                credit = i;
        ASSERT_GE(credit, 0);
        const TRect cell = frame->DBGrid->CellRect(
            frame->DBGrid->VecToLine(credit), frame->DBGrid->RecToLine(0));
        frame->PreparePopupAt((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
        EXPECT_TRUE(frame->HideGridColumnMI->Enabled());
        frame->OkruglDataMI->Items(2)->Click();
        TField *field = source->DataSet()->FieldByName(u"CREDIT"_s);
        EXPECT_EQ(field->DisplayText(), u"150\u00A0000,00"_s);
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame->Handle()->grab().toImage().save(
            folder + u"/gridframe-counterparties-rounded.png"_s));
        form.reset();
    });
}

} // namespace kiv::frames_db_test
