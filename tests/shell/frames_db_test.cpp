// The list frame and the small frames on the logged-in program over a copy of the demo.
#include "controls/grids/kivdbgrids.h"
#include "controls/kivdbnodeobject.h"
#include "controls/kivdbtreeview.h"
#include "data/datasets/kivdbparams.h"
#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
#include "data/registry/tkivdesclist.h"
#include "demologinrun.h"
#include "gridframetesting.h"
#include "platform/core/registry.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tfloatfield.h"
#include "platform/db/tmemdataset.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/kernel/tcustomform.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "shell/frames/kivbasedfr.h"
#include "shell/frames/kivcbfr.h"
#include "shell/frames/kivgridfr.h"
#include "shell/frames/kivgridownsetup.h"
#include "shell/frames/kivparamfr.h"
#include "shell/modules/kivobjdm.h"
#include "shell/modules/kivtreedm.h"
#include "shell/windows/kivmainf.h"
#include "support/userregistry.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace kiv::frames_db_test {
using namespace Qt::StringLiterals;

// Each test hands runLoggedIn a body that runs inside the logged-in program, puts a frame on a
// form of its own and drives it through handlers, menu items or simulated input. The outcome is
// read back from the data set, the grid, the application's roots or windows, and from the server
// through watcher. Messages the program would show are caught in presenter and shown(). The static
// helpers build the data sets and frames with the form as owner, so freeing the form takes them
// down together; what a frame merely points at has to outlive that form.
class DbFrames : public shelltest::DemoLoginRun
{
protected:
    // Must stay declared before ownSetups: members are built in order of declaration and the
    // registry's path is taken from this folder. Destruction runs the other way, so the registry
    // is let go before the folder is deleted.
    QTemporaryDir storeDir;
    // The users' own grid set-ups go to a file of the test's own.
    kivtest::ScopedUserRegistry ownSetups {storeDir.filePath(u"registry.xml"_s)};

    // A list over the demo's function, owned by the owner.
    static TDataSource *listSource(TComponent *owner, const QString &list, const QString &params)
    {
        // Source and data set both belong to the owner, so callers free neither. The list comes
        // back closed; the caller opens it once the frame has been given the source.
        auto *source = TDataSource::Create(owner);
        TDataSet *dataSet = NewProcListDataSet(owner);
        SetDataSetListID(dataSet, list);
        SetProcParamsOf(dataSet, params);
        source->SetDataSet(dataSet);
        return source;
    }
    // The list frame over the demo's counterparties in a shown window, the list open.
    static TGridFrame *counterpartiesFrame(TForm *form)
    {
        form->SetBounds(0, 0, 900, 360);
        TGridFrame *frame = TGridFrame::Create(form);
        frame->SetParent(form);
        TDataSource *source = listSource(form, u"контрагенты"_s, u":FILTER, :ORDER"_s);
        frame->SetDataSource(source);
        // Opened after the frame has its source, then shown with the event queue run, so that cell
        // positions asked for by cellOf refer to a grid on screen with rows in it.
        source->DataSet()->Open();
        form->Show();
        QCoreApplication::processEvents();
        return frame;
    }
    // The point is in the grid's own coordinates, which is what PreparePopupAt and MouseCoord
    // take. It needs the column to be shown, so ask before hiding the field.
    static TPoint cellOf(TGridFrame *frame, const QString &field)
    {
        return shelltest::GridFrameCellOf(frame, field);
    }
    // Upper-cased because field names reach the grid in differing case; expected strings in the
    // tests therefore have to be written in capitals, including ПРИМЕЧАНИЕ.
    static QString shownOf(TGridFrame *frame)
    {
        return shelltest::GridFrameShownOf(frame).toUpper();
    }
    static TKIVDBVector *vectorOf(TGridFrame *frame, const QString &field)
    {
        return shelltest::GridFrameVectorOf(frame, field);
    }
    // The list frame over the counterparties read by the query, in a shown window, the list open.
    static TGridFrame *counterpartiesQueryFrame(TForm *form, const QString &sql)
    {
        form->SetBounds(0, 0, 900, 360);
        TGridFrame *frame = TGridFrame::Create(form);
        frame->SetParent(form);
        auto *source = TDataSource::Create(form);
        TDataSet *list = NewQueryDataSet(form);
        // The query data set is given the list's ID although its rows come from the SQL, so the
        // columns still get the list's titles and formats: CREDIT shows as "Кредитный лимит". The
        // SQL should keep the list's field names, hence the aliases in the tests.
        SetDataSetListID(list, u"контрагенты"_s);
        SetQuerySQL(list, sql);
        source->SetDataSet(list);
        frame->SetDataSource(source);
        list->Open();
        form->Show();
        QCoreApplication::processEvents();
        return frame;
    }
    // The object whose references the reference frame shows: a row with its BASEID.
    static OwnedPtr<TMemDataSet> baseObject(int baseId)
    {
        OwnedPtr<TMemDataSet> object(TMemDataSet::Create(nullptr));
        // The field has to be defined before CreateDataSet builds the table from the definitions.
        // Posting at the end leaves the single row current and in browse, ready to serve as a
        // master row.
        object->FieldDefs()->Add(u"BASEID"_s, ftInteger);
        object->CreateDataSet();
        object->Append();
        object->FieldByName(u"BASEID"_s)->SetAsInteger(baseId);
        object->Post();
        return object;
    }
    static QString outputFolder()
    {
        const QString folder = QCoreApplication::applicationDirPath() + u"/"_s
            + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
        // Saving an image does not create folders, so the path is made here; mkpath also succeeds
        // when the folder exists already.
        QDir().mkpath(folder);
        return folder;
    }
    // A tree with one selected node of the key.
    static TDBTreeView *treeWithNode(TCustomForm *form, TDataSource *source, int key)
    {
        TDBTreeView *tree = TDBTreeView::Create(form);
        tree->SetDataSource(source);
        TTreeNode *node = tree->Items()->AddChild(nullptr, u"Узел"_s);
        // The key travels on the node object, not in the node's text. The text "Узел" is a dummy:
        // after a drop the bookmark is named "Документы", so the name does not come from the
        // tree's label.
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

        // Starts as true so that the first call has to clear it for the check to pass. The refusal
        // with nothing selected works the same way, as the accepted drag over has left the flag
        // true by then.
        bool accept = true;
        frame->DBGridDragOver(frame->DBGrid, tree, 5, 5, dsDragMove, accept);
        EXPECT_FALSE(accept) << "without a drop field";
        frame->SetDropFieldName(u"NODEID"_s);
        frame->DBGridDragOver(frame->DBGrid, tree, 5, 5, dsDragMove, accept);
        EXPECT_TRUE(accept);
        // The handlers are called directly with the tree as the drag's source, so no mouse is
        // involved. The new row must be the current one afterwards, since the fields below are
        // read without any Locate.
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
        // A refused drop must not leave the tree's data set with its controls disabled, or the
        // tree would stop following it for the rest of the module's life.
        EXPECT_FALSE(dm->ObjTable()->ControlsDisabled());
        EXPECT_EQ(bookmarks->RecordCount(), 2);
        // Nothing selected: nothing is taken.
        stray->SetSelected(nullptr);
        frame->DBGridDragOver(frame->DBGrid, stray, 5, 5, dsDragMove, accept);
        EXPECT_FALSE(accept);
        // Freed by hand because locals die in reverse order: dm would go before form, while the
        // form's trees still refer to dm->ObjDS.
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
            // Remembered in own only when made here, so that the end of the test frees this module
            // and leaves alone one that the work window brought along. The name lets it be found
            // in the root by FindComponent like that one.
            own = dm = TTreeDM::Create(root);
            dm->SetName(u"TreeDM"_s);
        }
        // The object is chosen before the frame exists, so the first reading of the parameters
        // below is for node 2.
        dm->GotoNode(2, false);
        OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
        TParamFrame *frame = TParamFrame::Create(form.get());
        ASSERT_NE(frame->ParamTable(), nullptr);
        EXPECT_EQ(frame->ParamTable()->Tag(), -1);
        // Creating the frame is enough to make its table the root's values data set; it is not
        // open yet at this point as far as the test relies on it, and the view action below is
        // what must leave it active.
        EXPECT_EQ(root->ValuesDataSet(), frame->ParamTable());
        frame->ViewParamActionExecute(frame->ViewParamAction);
        TDataSet *values = root->ValuesDataSet();
        ASSERT_TRUE(values->Active());
        EXPECT_EQ(values->FieldByName(u"VSTRING"_s)->AsString(), u"Партнёры"_s);
        EXPECT_EQ(values->FieldByName(u"VINTEGER"_s)->AsInteger(), 30);
        EXPECT_EQ(frame->DBGrid->GetDataSource(), frame->ParamDS);
        // Another object: its own parameters.
        dm->GotoNode(1, false);
        // The same data set pointer is read without running the view action again: moving the tree
        // to node 1 alone has to bring that object's parameters.
        EXPECT_EQ(values->FieldByName(u"REF_NAME"_s)->AsString(), u"Единицы измерения"_s);
        form.reset();
        // The root outlives the frame, so the frame has to withdraw its table when destroyed;
        // otherwise the root would keep a pointer to a freed data set.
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
        // The panel starts hidden and stands between form and frame because the view action shows
        // the frame's parent.
        panel->SetVisible(false);
        frame->SetParent(panel);
        TDataSet *refs = frame->BasedTable();
        ASSERT_NE(refs, nullptr);
        EXPECT_EQ(GetDataSetListID(refs), u"фп_ссылки"_s);
        // The object whose references are shown: counterparties' folder (2).
        OwnedPtr<TMemDataSet> object = baseObject(2);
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
        // The number of roots tells whether a new work window was opened; counting from here keeps
        // the check independent of how many the login left.
        const int roots = app->RootCount();
        // This frame sits on a plain form, not in a work window, so opening in place has no window
        // to move, neither by the menu item nor by a double click.
        frame->OpenItemMi->Click();
        frame->DBGridDblClick(frame->DBGrid);
        EXPECT_EQ(app->RootCount(), roots) << "opening here changes nothing";
        frame->OpenItemWinMi->Click();
        ASSERT_EQ(app->RootCount(), roots + 1);
        // The new window's root carries the row's keys as its master field: the node to open, 4,
        // in Key1, and a null Key2. The cast gives null for any other kind of value, which the
        // assertion catches before the keys are read.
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
        // Clicking the disabled item must do nothing, so the count stays at the one window opened
        // for row 1.
        frame->OpenItemWinMi->Click();
        EXPECT_EQ(app->RootCount(), roots + 1);
        // Past the last row: no folder either.
        refs->Next();
        // There are two rows, so this second Next runs into the end. The folder items depend on
        // standing on a row, not on TreeEnabled: on row 2 itself the folder can still be opened
        // although the row cannot.
        EXPECT_FALSE(frame->OpenParentItemMi->Enabled());
        EXPECT_FALSE(frame->OpenParentItemWinMi->Enabled());
        // Freed before the locals below it in scope: the frame's data set has objectSource as its
        // master, and at the closing brace objectSource and object would be destroyed ahead of the
        // form.
        form.reset();
    });
}

TEST_F(DbFrames, refreshReadsTheListAgainOnTheSameRowAndPostsAnEditFirst)
{
    runLoggedIn([this](TBrowForm *) {
        OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
        TGridFrame *frame = counterpartiesFrame(form.get());
        TDataSet *list = frame->DBGrid->GetDataSource()->DataSet();
        const int count = list->RecordCount();
        ASSERT_TRUE(list->Locate(u"ID"_s, 3, {}));
        // Asks the server through the other session, so it tells what was really posted and not
        // what the list holds in memory.
        const auto townOf3 = [this] {
            return watcher.query("select town from counterparties where id = 3").text(0, "town");
        };
        // Another session's changes arrive; the grid stays on counterparty 3.
        watcher.query("update counterparties set town = 'Ржев' where id = 3");
        // Row 50 makes the refreshed list one longer, and it is deleted again further down, which
        // is why the last count is compared with the original one.
        watcher.query("insert into counterparties (id, name) values (50, 'ООО «Новый»')");
        frame->RefreshGridMI->Click();
        EXPECT_EQ(list->RecordCount(), count + 1);
        EXPECT_EQ(list->FieldByName(u"ID"_s)->AsInteger(), 3);
        EXPECT_EQ(list->FieldByName(u"TOWN"_s)->AsString(), u"Ржев"_s);
        // F9 on the grid does the same.
        watcher.query("update counterparties set town = 'Торжок' where id = 3");
        // The key goes to the grid's widget and is handled before keyClick returns, so the list
        // can be checked on the next line.
        QTest::keyClick(frame->DBGrid->Handle(), Qt::Key_F9);
        EXPECT_EQ(list->FieldByName(u"ID"_s)->AsInteger(), 3);
        EXPECT_EQ(list->FieldByName(u"TOWN"_s)->AsString(), u"Торжок"_s);
        // A row being edited is posted, as the list's Refresh does.
        list->Edit();
        list->FieldByName(u"TOWN"_s)->SetAsString(u"Старица"_s);
        frame->RefreshGridMI->Click();
        EXPECT_EQ(list->State(), dsBrowse);
        EXPECT_EQ(list->FieldByName(u"ID"_s)->AsInteger(), 3);
        EXPECT_EQ(townOf3(), "Старица");
        // One the server refuses: its error, the row still in edit with what was typed.
        list->Edit();
        // Clearing the name is what makes the server refuse the row. The town is changed along
        // with it, to show that typed text survives in the list while the server keeps "Старица".
        list->FieldByName(u"NAME"_s)->Clear();
        list->FieldByName(u"TOWN"_s)->SetAsString(u"Бологое"_s);
        EXPECT_ANY_THROW(frame->RefreshGridMI->Click());
        EXPECT_EQ(list->State(), dsEdit);
        EXPECT_EQ(list->FieldByName(u"TOWN"_s)->AsString(), u"Бологое"_s);
        EXPECT_EQ(townOf3(), "Старица");
        // Drops the refused edit, so the list is back in browse before the next step moves to
        // another row.
        list->Cancel();
        // The row gone meanwhile: the grid stands elsewhere, nothing is raised.
        ASSERT_TRUE(list->Locate(u"ID"_s, 50, {}));
        watcher.query("delete from counterparties where id = 50");
        EXPECT_NO_THROW(frame->RefreshGridMI->Click());
        EXPECT_EQ(list->RecordCount(), count);
        EXPECT_NE(list->FieldByName(u"ID"_s)->AsInteger(), 50);
        form.reset();
    });
}

TEST_F(DbFrames, theSumOfAFloatColumnOverTheRowsTheGridShows)
{
    runLoggedIn([this](TBrowForm *) {
        OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
        // The demo keeps money as numeric; a float column of the same values.
        TGridFrame *frame = counterpartiesQueryFrame(form.get(),
            u"select id, name, town, credit::float8 as credit from counterparties order by id"_s);
        TDataSet *list = frame->DBGrid->GetDataSource()->DataSet();
        // Each case gives the grid's side and the server's side of the same rows: filter and
        // chosen set up the grid, where is the SQL condition that picks those rows. text is what
        // follows the column's title in the message. For example, rows 1, 3 and 30 give 222000,
        // and with row 30 filtered out by ID < 10 the two left give 170000, so row 30 accounts for
        // 52000.
        const struct
        {
            const char *name;
            QString filter;
            QString displayFormat;
            std::string where;
            QString text;
            // Rows chosen in a multi-select grid: the sum is theirs.
            QList<int> chosen;
        } cases[] = {
            {"everyRow", {}, {}, "true", u": 5737000"_s, {}},
            {"formatted", {}, u",0.00"_s, "true", u": 5\u00A0737\u00A0000,00"_s, {}},
            {"filtered", u"TOWN = 'Москва'"_s, u"0.0"_s, "town = 'Москва'", u": 150000,0"_s, {}},
            {"chosen", {}, {}, "id in (1, 3, 30)", u" в выбранных строках (3): 222000"_s,
                {30, 1, 3}},
            // One row left chosen is no choice: the column's rows shown.
            {"chosen, some filtered out", u"TOWN = 'Москва'"_s, {}, "town = 'Москва'",
                u": 150000"_s, {30, 1, 3}},
            {"chosen, two left", u"ID < 10"_s, {}, "id in (1, 3)",
                u" в выбранных строках (2): 170000"_s, {30, 1, 3}},
        };
        // The display format is set on the float field class, so the cast also proves that the
        // float8 query really gave such a field.
        auto *credit = dynamic_cast<TFloatField *>(list->FieldByName(u"CREDIT"_s));
        ASSERT_NE(credit, nullptr);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            TKIVDBGridOptions options = frame->DBGrid->Options();
            // Multi-select is switched on only for cases with chosen rows, and the bookmarks of
            // the case before are cleared, since all cases share one grid.
            options.set(dgMultiSelect, !c.chosen.isEmpty());
            frame->DBGrid->SetOptions(options);
            frame->DBGrid->SelectedRows()->ClearBookmarks();
            // The previous case's filter has to go before the rows are located, and this case's
            // filter is set only after they are chosen. That way a chosen row can end up hidden by
            // the filter, as two of the cases need.
            list->SetFiltered(false);
            for (int chosen : c.chosen) {
                ASSERT_TRUE(list->Locate(u"ID"_s, chosen, {}));
                frame->DBGrid->SelectedRows()->SetCurrentRowSelected(true);
            }
            credit->SetDisplayFormat(c.displayFormat);
            list->SetFilter(c.filter);
            list->SetFiltered(!c.filter.isEmpty());
            // Standing on the last row makes the later check meaningful: a sum that walks the rows
            // has to bring the cursor back to this ID.
            list->Last();
            const int id = list->FieldByName(u"ID"_s)->AsInteger();
            const TPoint point = cellOf(frame, u"CREDIT"_s);
            // Preparing the pop-up fixes the column the sum is taken of and decides whether the
            // item is visible, so it must come before the click.
            frame->PreparePopupAt(point.X, point.Y);
            ASSERT_TRUE(frame->SumColumnMI->Visible());
            // The requests pile up over the cases, so each one checks that exactly one was added
            // and then reads the last.
            const qsizetype before = presenter.requests.size();
            frame->SumColumnMI->Click();
            ASSERT_EQ(presenter.requests.size(), before + 1);
            EXPECT_EQ(
                presenter.requests.last().text, u"Сумма по столбцу \"Кредитный лимит\""_s + c.text);
            EXPECT_EQ(presenter.requests.last().caption, u"Сумма"_s);
            EXPECT_EQ(list->FieldByName(u"ID"_s)->AsInteger(), id) << "the current row stays";
            // The server's own total of the same rows.
            const std::string total
                = watcher.query("select sum(credit) as total from counterparties where " + c.where)
                      .text(0, "total");
            // Follows the same rule as the message: a choice counts from two rows up. With null
            // the sum goes over the rows the data set shows under its filter.
            TKIVBookmarkList *chosen = frame->DBGrid->SelectedRows()->BookmarkCount() > 1
                ? frame->DBGrid->SelectedRows()
                : nullptr;
            EXPECT_DOUBLE_EQ(TGridFrame::ColumnSum(credit, chosen), std::stod(total));
        }
        list->SetFiltered(false);
        form.reset();
    });
}

// Money and quantities are numeric on the server and read as decimals: "Сумма" adds them up
// too, written as the column shows them; an integer column is not offered.
TEST_F(DbFrames, theSumOfADecimalColumnAsTheServerKeepsIt)
{
    runLoggedIn([this](TBrowForm *) {
        const std::string total
            = watcher.query("select sum(credit) as total from counterparties").text(0, "total");
        // The same column read in two decimal types: as stored it arrives as ftBCD, and cast to
        // numeric(40,2) as ftFMTBcd. Both have to give the same text and the same total, and the
        // type is asserted per case so that neither quietly tests the other's path.
        const struct
        {
            const char *name;
            QString credit;
            TFieldType type;
        } cases[] = {
            {"decimal", u"credit"_s, ftBCD},
            {"wide decimal", u"credit::numeric(40,2) as credit"_s, ftFMTBcd},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
            TGridFrame *frame = counterpartiesQueryFrame(form.get(),
                u"select id, name, town, "_s + c.credit + u" from counterparties order by id"_s);
            TDataSet *list = frame->DBGrid->GetDataSource()->DataSet();
            TField *credit = list->FieldByName(u"CREDIT"_s);
            ASSERT_EQ(credit->DataType(), c.type);
            TPoint point = cellOf(frame, u"ID"_s);
            frame->PreparePopupAt(point.X, point.Y);
            EXPECT_FALSE(frame->SumColumnMI->Visible());
            // The pop-up is prepared anew over CREDIT: the same menu item that was hidden for the
            // ID column has to become visible again.
            point = cellOf(frame, u"CREDIT"_s);
            frame->PreparePopupAt(point.X, point.Y);
            ASSERT_TRUE(frame->SumColumnMI->Visible());
            const qsizetype before = presenter.requests.size();
            frame->SumColumnMI->Click();
            ASSERT_EQ(presenter.requests.size(), before + 1);
            // The list's format "# ##0.00", as the column shows 1000 000,00.
            EXPECT_EQ(presenter.requests.last().text,
                u"Сумма по столбцу \"Кредитный лимит\": 5737 000,00"_s);
            // Without the second argument there is no choice of rows, so all the rows the list
            // shows are added and compared with the server's total.
            EXPECT_DOUBLE_EQ(TGridFrame::ColumnSum(credit), std::stod(total));
        }
    });
}

TEST_F(DbFrames, hidingAndShowingTheCounterpartiesColumnsByTheirProperties)
{
    runLoggedIn([](TBrowForm *) {
        OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
        TGridFrame *frame = counterpartiesFrame(form.get());
        TDataSet *list = frame->DBGrid->GetDataSource()->DataSet();
        const QString all = shownOf(frame);
        ASSERT_TRUE(all.contains(u"NAME;TOWN;INN"_s)) << all.toStdString();
        const TPoint town = cellOf(frame, u"TOWN"_s);
        frame->PreparePopupAt(town.X, town.Y);
        EXPECT_EQ(frame->HideGridColumnMI->Caption(), u"Скрыть \"Город\""_s);
        frame->HideGridColumnMI->Click();
        EXPECT_FALSE(shownOf(frame).contains(u"TOWN"_s));
        // Hiding is a matter of the grid alone. The field stays visible, so whatever else uses the
        // data set is not affected by the user's choice.
        EXPECT_TRUE(list->FieldByName(u"TOWN"_s)->Visible());
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame->Handle()->grab().toImage().save(
            outputFolder() + u"/gridframe-counterparties-hidden.png"_s));
        // "Показать" offers it again and puts it back in the list's place.
        const TPoint name = cellOf(frame, u"NAME"_s);
        // Prepared over NAME, as TOWN has no cell to point at while hidden. Preparing also brings
        // the list of hidden columns up to date, and the entry is then found by its title, not by
        // position.
        frame->PreparePopupAt(name.X, name.Y);
        TMenuItem *offered = nullptr;
        for (int i = 0; i < frame->ShowGridColumnsMI->Count(); ++i)
            if (frame->ShowGridColumnsMI->Items(i)->Caption() == u"Город"_s)
                offered = frame->ShowGridColumnsMI->Items(i);
        ASSERT_NE(offered, nullptr);
        offered->Click();
        // Comparing the whole order, not just the presence of TOWN, shows that the column went
        // back between NAME and INN instead of to the end.
        EXPECT_EQ(shownOf(frame), all);
        form.reset();
    });
}

TEST_F(DbFrames, theCounterpartiesSetupAUserSavedComesBackUntilTheDefaults)
{
    runLoggedIn([this](TBrowForm *) {
        OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
        TGridFrame *frame = counterpartiesFrame(form.get());
        const QString all = shownOf(frame);
        ASSERT_EQ(all, u"ID;NAME;TOWN;INN;ACTIVE;CREDIT;SINCE;ПРИМЕЧАНИЕ"_s);
        // Taken before any change, to tell later whether the widened column was restored.
        const int nameWidth = vectorOf(frame, u"NAME"_s)->Width();
        // Hidden INN, SINCE moved first, NAME wider, one column frozen.
        const TPoint inn = cellOf(frame, u"INN"_s);
        frame->PreparePopupAt(inn.X, inn.Y);
        frame->HideGridColumnMI->Click();
        // The index is the place among the columns, so SINCE goes first and the others move right
        // by one. INN is hidden already and does not show in the expected order.
        vectorOf(frame, u"SINCE"_s)->SetIndex(0);
        vectorOf(frame, u"NAME"_s)->SetWidth(nameWidth + 100);
        frame->DBGrid->SetFixedDataVecs(1);
        const QString mine = u"SINCE;ID;NAME;TOWN;ACTIVE;CREDIT;ПРИМЕЧАНИЕ"_s;
        ASSERT_EQ(shownOf(frame), mine);
        frame->SaveSetupMI->Click();
        ASSERT_FALSE(shown().isEmpty());
        // Hidden: INN; the row version the list never shows is no column the user hid.
        EXPECT_EQ(shown().last(),
            u"Настройки таблицы \"Контрагенты\" сохранены для пользователя \"operator\".\n"
            u"Столбцы по порядку: Работаем с, Код, Наименование, Город, Действует, Кредитный "
            u"лимит, Примечание.\n"
            u"Скрыто столбцов: 1. Ширина задана столбцам: 1. Закреплено столбцов: 1."_s);
        // Holds the user's name and the list's ID as parts of the path. Copied now because the
        // frame is about to be freed and the key is needed later to alter the stored set-up by
        // hand.
        const QString key = frame->OwnSetupKey();
        EXPECT_TRUE(key.contains(u"\\operator\\контрагенты\\"_s)) << key.toStdString();
        form.reset();

        // Opened again in a new window: the user's set-up, before the stored set-ups' choice.
        form.reset(TForm::CreateNew<TForm>(nullptr));
        frame = counterpartiesFrame(form.get());
        EXPECT_EQ(shownOf(frame), mine);
        // Applying the stored set-ups explicitly must change nothing, as the user's own one takes
        // precedence over them.
        frame->DBGrid->ApplyGridSetup();
        EXPECT_EQ(shownOf(frame), mine);
        // A width restored within 12 pixels is accepted; the unwidened column would miss by 100,
        // so the tolerance cannot hide a lost width.
        EXPECT_NEAR(vectorOf(frame, u"NAME"_s)->Width(), nameWidth + 100, 12);
        EXPECT_EQ(frame->DBGrid->FixedDataVecs(), 1);
        // Another frame over the list elsewhere keeps the list's own columns.
        OwnedPtr<TForm> elsewhere(TForm::CreateNew<TForm>(nullptr));
        // The form's name is the only difference from the window before, so a set-up saved in one
        // place must not be picked up under another name.
        elsewhere->SetName(u"Другое"_s);
        TGridFrame *other = counterpartiesFrame(elsewhere.get());
        other->DBGrid->ApplyGridSetup();
        EXPECT_EQ(shownOf(other), all);
        elsewhere.reset();

        // Kept before the list lost a column and gained SINCE: the rest opens as kept.
        {
            TRegistry store(storeDir.filePath(u"registry.xml"_s));
            // False means the key is not created when absent, so this also proves that saving
            // wrote it under the key the frame reported. The surrounding block destroys the store
            // before the next window reads the set-up.
            ASSERT_TRUE(store.OpenKey(u"\\"_s + key, false));
            // Entries are parted by semicolons: the field, then 1 for shown or 0 for hidden, then
            // a further number. GONE is not in the list and is passed over, and SINCE is missing
            // here and so is added at the end as a shown column. That leaves TOWN;NAME;SINCE. The
            // lower-case name checks that fields are matched without regard to case.
            store.WriteString(u"Columns"_s,
                u"TOWN,1,0;GONE,1,0;NAME,1,0;ID,0,0;INN,0,0;"
                u"ACTIVE,0,0;CREDIT,0,0;примечание,0,0"_s);
        }
        form.reset(TForm::CreateNew<TForm>(nullptr));
        frame = counterpartiesFrame(form.get());
        EXPECT_EQ(shownOf(frame), u"TOWN;NAME;SINCE"_s);

        // The defaults forget it: this window and the next show the list's own columns.
        frame->RestoreDefaultSetupMI->Click();
        // The open window has to return to the list's columns at once; the fresh window after it
        // shows that the stored set-up is gone too, not just its effect on this grid.
        EXPECT_EQ(shownOf(frame), all);
        EXPECT_EQ(frame->DBGrid->FixedDataVecs(), 0);
        form.reset(TForm::CreateNew<TForm>(nullptr));
        frame = counterpartiesFrame(form.get());
        EXPECT_EQ(shownOf(frame), all);
        EXPECT_EQ(frame->DBGrid->OwnGridSetup(), nullptr);
        form.reset();
    });
}

// A dragged title moves its own column, whatever was hidden or shown before: the titles above
// the columns follow the columns the grid has now.
TEST_F(DbFrames, aDraggedCounterpartiesTitleMovesItsOwnColumnAfterHidingAndShowing)
{
    // One scenario: the steps are run in order on a freshly opened list and shown is the order of
    // columns expected at the end. Words of a step are split at spaces, so a field name in it
    // cannot contain one.
    struct Case
    {
        const char *name;
        QStringList steps; // "hide F", "show F", "drag FROM ONTO", "save", "reopen"
        QString shown;
    };
    // A title dragged left lands before its target, one dragged right lands after it. In the first
    // case, hiding INN and dragging NAME onto ID gives NAME;ID;TOWN;ACTIVE and so on; showing INN
    // puts it back after TOWN; dragging ПРИМЕЧАНИЕ onto ID then places it between NAME and ID.
    const Case cases[] {
        {"leftwardsAfterShowing",
            {u"hide INN"_s, u"drag NAME ID"_s, u"show INN"_s, u"drag ПРИМЕЧАНИЕ ID"_s},
            u"NAME;ПРИМЕЧАНИЕ;ID;TOWN;INN;ACTIVE;CREDIT;SINCE"_s},
        {"rightwardsAfterShowing",
            {u"hide INN"_s, u"drag NAME ID"_s, u"show INN"_s, u"drag ID ПРИМЕЧАНИЕ"_s},
            u"NAME;TOWN;INN;ACTIVE;CREDIT;SINCE;ПРИМЕЧАНИЕ;ID"_s},
        {"theLastOneMovedBefore",
            {u"hide INN"_s, u"drag CREDIT ПРИМЕЧАНИЕ"_s, u"show INN"_s, u"drag CREDIT ID"_s},
            u"CREDIT;ID;NAME;TOWN;INN;ACTIVE;SINCE;ПРИМЕЧАНИЕ"_s},
        {"hiddenAfterAMove",
            {u"drag SINCE ID"_s, u"hide INN"_s, u"drag CREDIT TOWN"_s, u"drag NAME ПРИМЕЧАНИЕ"_s},
            u"SINCE;ID;CREDIT;TOWN;ACTIVE;ПРИМЕЧАНИЕ;NAME"_s},
        // With a saved set-up the column shown again comes last.
        {"aSavedSetup",
            {u"hide INN"_s, u"save"_s, u"reopen"_s, u"drag NAME ID"_s, u"show INN"_s,
                u"drag INN ID"_s},
            u"NAME;INN;ID;TOWN;ACTIVE;CREDIT;SINCE;ПРИМЕЧАНИЕ"_s},
    };
    runLoggedIn([&cases](TBrowForm *) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            OwnedPtr<TForm> form;
            TGridFrame *frame = nullptr;
            // Replaces both form and frame. Everything below captures frame by reference, so after
            // a "reopen" step the later steps work on the new grid.
            const auto open = [&form, &frame] {
                form.reset(TForm::CreateNew<TForm>(nullptr));
                frame = counterpartiesFrame(form.get());
                // Wide enough for every column's title.
                form->SetBounds(0, 0, 1400, 360);
                QCoreApplication::processEvents();
            };
            open();
            // No stored set-up from an earlier case.
            frame->RestoreDefaultSetupMI->Click();
            ASSERT_EQ(shownOf(frame), u"ID;NAME;TOWN;INN;ACTIVE;CREDIT;SINCE;ПРИМЕЧАНИЕ"_s);
            // The middle of the field's title on the grid's lowest title row.
            const auto titleOf = [&frame](const QString &field) {
                // The column is found by way of one of the field's data cells and then looked up
                // on the title row. The line just above record 0 is asked for as record -1.
                const TPoint point = cellOf(frame, field);
                const TGridCoord cell = frame->DBGrid->MouseCoord(point.X, point.Y);
                const TRect title = frame->DBGrid->CellRect(cell.X, frame->DBGrid->RecToLine(-1));
                return QPoint((title.Left + title.Right) / 2, (title.Top + title.Bottom) / 2);
            };
            for (const QString &step : c.steps) {
                SCOPED_TRACE(step.toStdString());
                const QStringList words = step.split(u' ');
                if (words[0] == u"hide"_s) {
                    frame->HideFields({words[1]});
                } else if (words[0] == u"show"_s) {
                    frame->ShowFields({words[1]});
                } else if (words[0] == u"save"_s) {
                    frame->SaveSetupMI->Click();
                } else if (words[0] == u"reopen"_s) {
                    open();
                } else {
                    // Both points are worked out before the press, while the columns are still in
                    // their old places.
                    const QPoint from = titleOf(words[1]);
                    const QPoint onto = titleOf(words[2]);
                    // Equal points would make the drag a plain click on a title, and the case
                    // would fail later with a misleading order.
                    ASSERT_NE(from, onto);
                    QWidget *viewport
                        = qobject_cast<QAbstractScrollArea *>(frame->DBGrid->Handle())->viewport();
                    // The events go to the viewport because a scroll area receives its mouse input
                    // there, and the points are in its coordinates. The move is made in two
                    // stages, halfway and then onto the target, so the grid sees the pointer
                    // travel with the button down before the release.
                    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
                    QTest::mouseMove(viewport, (from + onto) / 2);
                    QTest::mouseMove(viewport, onto);
                    QTest::mouseRelease(viewport, Qt::LeftButton, {}, onto);
                }
                QCoreApplication::processEvents();
            }
            EXPECT_EQ(shownOf(frame), c.shown);
            // Forgets the set-up that a "save" step stored, so it is not left for the next case.
            frame->RestoreDefaultSetupMI->Click();
            form.reset();
        }
    });
}

TEST_F(DbFrames, theReferencesOpenStepMovesTheWorkWindowItSitsIn)
{
    runLoggedIn([](TBrowForm *) {
        ASSERT_FALSE(BrowserFrames().empty());
        auto *window = dynamic_cast<TCustomBrowFrame *>(BrowserFrames().back());
        ASSERT_NE(window, nullptr);
        // Lets a posted go-to and the node change after it finish. The wait is limited to five
        // rounds, so a window that never becomes ready makes a check fail instead of hanging the
        // test; the two extra passes serve what is posted while it settles.
        const auto settle = [window] {
            // The go-to is posted; the node change runs the queue itself.
            for (int i = 0; i < 5 && window->ChangeState() != TNodeChangeState::Ready; ++i)
                QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        };
        settle();
        OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
        // References of the counterparties' folder (2): "Архив документов" (4, in 3) opens,
        // "Пустая папка" (6, in -1) does not.
        OwnedPtr<TMemDataSet> object = baseObject(2);
        OwnedPtr<TDataSource> objectSource(TDataSource::Create(nullptr));
        objectSource->SetDataSet(object.get());
        // The parent decides whether the frame counts as sitting in a work window. The owner is
        // the form in both cases, so one reset at the end also removes the panel placed inside the
        // work window, which itself lives on.
        const auto makeFrame = [&](TWinControl *parent) {
            TBasedFrame *frame = TBasedFrame::Create(form.get());
            // The view action shows the frame's parent.
            TPanel *panel = TPanel::Create(form.get());
            panel->SetParent(parent);
            panel->SetVisible(false);
            frame->SetParent(panel);
            SetMasterSource(frame->BasedTable(), objectSource.get(), MasterFields::Keep);
            frame->ViewRefsActionExecute(frame->ViewRefsAction);
            return frame;
        };
        // Outside a work window nothing moves.
        TBasedFrame *outside = makeFrame(form.get());
        ASSERT_TRUE(outside->BasedTable()->Active());
        ASSERT_TRUE(outside->OpenItemMi->Enabled());
        const int start = window->GetCurrentObjectID();
        // If the window stood on node 4 already, a wrongly working "Открыть" would leave it there
        // too, and the check below could not tell.
        ASSERT_NE(start, 4);
        outside->OpenItemMi->Click();
        settle();
        EXPECT_EQ(window->GetCurrentObjectID(), start);

        // Inside the work window: "Открыть" and a double click go to the row, "Открыть папку"
        // to its folder; a row that does not open moves nothing.
        TBasedFrame *inside = makeFrame(window);
        TDataSet *refs = inside->BasedTable();
        ASSERT_TRUE(refs->Active());
        ASSERT_TRUE(window->Visible());
        // The cases depend on their order, as each starts from the node the one before reached.
        // "aRowThatDoesNotOpen" expects 4 only because the double click went there, and
        // "itsFolder" shows that the folder of row 2, -1, opens even though the row does not.
        const struct
        {
            const char *name;
            int row;
            TMenuItem *TBasedFrame::*item; // nil: a double click
            int node;
        } cases[] = {
            {"open", 1, &TBasedFrame::OpenItemMi, 4},
            {"openTheFolder", 1, &TBasedFrame::OpenParentItemMi, 3},
            {"doubleClick", 1, nullptr, 4},
            {"aRowThatDoesNotOpen", 2, nullptr, 4},
            {"itsFolder", 2, &TBasedFrame::OpenParentItemMi, -1},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            refs->First();
            // Rows are counted from 1 in the table, so row 1 moves by 0 and row 2 by 1 from the
            // first.
            refs->MoveBy(c.row - 1);
            if (c.item)
                (inside->*c.item)->Click();
            else
                inside->DBGridDblClick(inside->DBGrid);
            settle();
            EXPECT_EQ(window->GetCurrentObjectID(), c.node);
        }
        // The frames' tables have objectSource as master, and it is declared after form and would
        // be destroyed first at the end of the scope, so the form goes now.
        form.reset();
    });
}

// By eye: the pop-up as it opens over the counterparties' town column.
TEST_F(DbFrames, thePictureOfThePopupOverTheCounterparties)
{
    runLoggedIn([](TBrowForm *) {
        OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
        TGridFrame *frame = counterpartiesFrame(form.get());
        const TPoint town = cellOf(frame, u"TOWN"_s);
        frame->PreparePopupAt(town.X, town.Y);
        QMenu menu;
        // The items are copied into a real QMenu that is never run, as an open pop-up would wait
        // for the user. It can still be asked for its actions and drawn.
        frame->DBGridPopupMenu->Items()->buildItems(&menu);
        // A menu that was never shown has not been laid out, so it is sized to its contents before
        // it is grabbed.
        menu.adjustSize();
        QStringList shown;
        for (QAction *action : menu.actions())
            if (action->isVisible() && !action->isSeparator())
                shown << action->text();
        EXPECT_TRUE(shown.contains(u"Скрыть \"Город\""_s)) << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown.contains(u"Обновить (F9)"_s));
        EXPECT_FALSE(shown.contains(u"Создать"_s));
        QImage picture = frame->Handle()->grab().toImage();
        {
            // The painter has its own block because it must finish with the image before the image
            // is saved.
            QPainter painter(&picture);
            // The town's cell is in the grid's coordinates while the picture is of the whole
            // frame, so the point is converted before the menu is drawn there.
            const QPoint at
                = frame->DBGrid->Handle()->mapTo(frame->Handle(), QPoint(town.X, town.Y));
            painter.drawImage(at, menu.grab().toImage());
        }
        EXPECT_TRUE(picture.save(outputFolder() + u"/gridframe-popup.png"_s));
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
        // A point outside the grid belongs to no column, so the hide item keeps its bare title;
        // over TOWN the same item reads "Скрыть \"Город\"".
        frame->PreparePopupAt(-1, -1);
        EXPECT_EQ(frame->HideGridColumnMI->Caption(), u"Скрыть"_s);
        const QImage image = frame->Handle()->grab().toImage();
        const QString folder = QCoreApplication::applicationDirPath() + u"/"_s
            + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + u"/gridframe-counterparties.png"_s));
        // "до 0.01" over the credit limit: two decimals with the group separator.
        TKIVDBGridVectors *columns = frame->DBGrid->Columns();
        // Stays -1 when no column has the field, which the assertion catches before the index is
        // turned into a cell.
        int credit = -1;
        for (int i = 0; i < columns->Count(); ++i)
            if (columns->GetVector(i)->FieldName().compare(u"CREDIT"_s, Qt::CaseInsensitive) == 0)
                credit = i;
        ASSERT_GE(credit, 0);
        // A column's index and a record's number are not grid coordinates: VecToLine and RecToLine
        // convert them first. Record 0 is the first row shown, and the pop-up is prepared at the
        // middle of that cell.
        const TRect cell = frame->DBGrid->CellRect(
            frame->DBGrid->VecToLine(credit), frame->DBGrid->RecToLine(0));
        frame->PreparePopupAt((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
        EXPECT_TRUE(frame->HideGridColumnMI->Enabled());
        // Entries are counted from zero, so this is the third one. It acts on the column the
        // pop-up was last prepared over, which is why PreparePopupAt has to be called on CREDIT
        // first.
        frame->OkruglDataMI->Items(2)->Click();
        TField *field = source->DataSet()->FieldByName(u"CREDIT"_s);
        // The current row's 150000 must come out with two decimals and a no-break space between
        // the thousands, so an ordinary space in the expected text would not match.
        EXPECT_EQ(field->DisplayText(), u"150\u00A0000,00"_s);
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame->Handle()->grab().toImage().save(
            folder + u"/gridframe-counterparties-rounded.png"_s));
        form.reset();
    });
}

} // namespace kiv::frames_db_test
