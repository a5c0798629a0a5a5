#include "controls/grids/kivdbgrid.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/kivctrls.h"
#include "controls/kivdbtreeview.h"
#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
#include "demologinrun.h"
#include "demonodeobject.h"
#include "platform/core/variant.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/controls/ttreenodes.h"
#include "platform/forms/kernel/controlwidget.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/exceptionboundary.h"
#include "platform/ui/trect.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "shell/frames/kivaccessfr.h"
#include "shell/frames/kivgridfr.h"
#include "shell/modules/kivaccessdm.h"
#include "shell/modules/kivmdm.h"
#include "shell/modules/kivobjdm.h"
#include "shell/windows/kivaccessf.h"
#include "shell/windows/kivaccessrules.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>

namespace kiv::access_db_test {
using namespace Qt::StringLiterals;

// The object window's rights module on the logged-in program, over the demo's access lists.
class DbCompAccess : public shelltest::DemoLoginRun
{
protected:
    std::string rightOf(int node, int user, int type)
    {
        const kivtest::PgResult rows = watcher.query(
            "select granted, denied from access_rights where nodeid = $1 and userid = $2 "
            "and typeid = $3 and formid = 0",
            {std::to_string(node), std::to_string(user), std::to_string(type)});
        return rows.rows.empty() ? "none" : rows.text(0, "granted") + rows.text(0, "denied");
    }
};

// "Петрова" on "Документы": granting "Изменение" is stored (the program saves each post at once
// by default) and seen by another connection; the sources list then names her and the node.
TEST_F(DbCompAccess, aGrantedOperationIsStoredAndItsSourceListed)
{
    std::string stored;
    runLoggedIn([&](TBrowForm *) {
        OwnedPtr<TObjDM> objects = shelltest::DemoNodeObject(3);
        ASSERT_NE(objects.get(), nullptr);
        OwnedPtr<TCompAccessDM> dm {TCompAccessDM::Create(nullptr)};
        TDataSet *users = dm->UserTable();
        TDataSet *operations = dm->OperTable();
        TDataSet *sources = dm->OneOperTable();
        ASSERT_NE(users, nullptr);
        ASSERT_NE(operations, nullptr);
        ASSERT_NE(sources, nullptr);
        EXPECT_EQ(users->DataSource(), objects->ObjDS);
        EXPECT_EQ(operations->DataSource(), dm->UserDS);
        EXPECT_EQ(sources->DataSource(), dm->OperDS);
        EXPECT_EQ(GetParamValue(operations, u"UID"_s).toInt(), TCompAccessDM::kNoUser);

        users->Open();
        ASSERT_TRUE(users->Locate(u"NAME"_s, u"Петрова"_s, {}));
        operations->Open();
        EXPECT_EQ(operations->RecordCount(), 4);
        ASSERT_TRUE(operations->Locate(u"TYPEID"_s, -311020, {}));
        EXPECT_EQ(operations->FieldByName(u"NAME"_s)->AsString(), u"Изменение"_s);
        EXPECT_FALSE(operations->FieldByName(u"GRANTED"_s)->AsBoolean());

        EXPECT_TRUE(ToggleAccessRow(operations, u"GRANTED"_s, false, std::nullopt));
        EXPECT_TRUE(operations->FieldByName(u"GRANTED"_s)->AsBoolean());
        EXPECT_FALSE(operations->FieldByName(u"DENIED"_s)->AsBoolean());
        // A click on the name changes nothing.
        EXPECT_FALSE(ToggleAccessRow(operations, u"NAME"_s, false, std::nullopt));
        stored = rightOf(3, 2, -311020);

        sources->Open();
        ASSERT_FALSE(sources->IsEmpty());
        EXPECT_EQ(sources->FieldByName(u"NAME"_s)->AsString(), u"Петрова"_s);
        EXPECT_EQ(sources->FieldByName(u"NODENAME"_s)->AsString(), u"Документы"_s);

        dm.reset();
        objects.reset();
    });
    EXPECT_EQ(stored, "tf");
}

// "Просмотр" of Петрова is granted on the root for the descendants: on "Прошлые годы" it is
// inherited, so a click on "DENIED" there makes an own denial, and a second click removes it.
TEST_F(DbCompAccess, aDenialOverAnInheritedGrantAndBack)
{
    runLoggedIn([&](TBrowForm *) {
        OwnedPtr<TObjDM> objects = shelltest::DemoNodeObject(5);
        ASSERT_NE(objects.get(), nullptr);
        OwnedPtr<TCompAccessDM> dm {TCompAccessDM::Create(nullptr)};
        TDataSet *operations = dm->OperTable();
        dm->UserTable()->Open();
        ASSERT_TRUE(dm->UserTable()->Locate(u"UID"_s, 2, {}));
        operations->Open();
        ASSERT_TRUE(operations->Locate(u"TYPEID"_s, -311010, {}));
        EXPECT_EQ(operations->FieldByName(u"INHERITED"_s)->AsString(), u"Разрешено"_s);
        ASSERT_TRUE(ToggleAccessRow(operations, u"DENIED"_s, false, std::nullopt));
        EXPECT_EQ(rightOf(5, 2, -311010), "ft");
        ASSERT_TRUE(ToggleAccessRow(operations, u"DENIED"_s, false, std::nullopt));
        EXPECT_FALSE(operations->FieldByName(u"DENIED"_s)->AsBoolean());
        EXPECT_EQ(rightOf(5, 2, -311010), "none");
        dm.reset();
        objects.reset();
    });
}

} // namespace kiv::access_db_test

namespace kiv::access_db_test {

// The frame "Доступ" over the rights module: clicks by column on the operations grid, Space on
// its current cell, and the switch of the upper grid to the sources of a setting.
class DbCompAccessFrame : public DbCompAccess
{
protected:
    // A click of the mouse on the vector's cell in the current row, as a person makes it.
    static void clickCell(TKIVDBGrid *grid, TKIVDBVector *vector)
    {
        int column = -1;
        const int was = grid->Col();
        for (int col = grid->FixedCols(); col < grid->ColCount() && column < 0; ++col) {
            grid->SetCol(col);
            if (grid->CurrentVector() == vector)
                column = col;
        }
        grid->SetCol(was);
        ASSERT_GE(column, 0);
        const TRect cell = grid->CellRect(column, grid->Row());
        auto *area = qobject_cast<QAbstractScrollArea *>(grid->Handle());
        ASSERT_NE(area, nullptr);
        QTest::mouseClick(area->viewport(), Qt::LeftButton, {},
            QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
    }
    static TKIVDBVector *vectorOf(TKIVDBGrid *grid, const QString &field)
    {
        for (int i = 0; i < grid->Columns()->Count(); ++i)
            if (auto *vector = dynamic_cast<TKIVDBVector *>(grid->Columns()->Items(i));
                vector && vector->FieldName().compare(field, Qt::CaseInsensitive) == 0)
                return vector;
        return nullptr;
    }
};

TEST_F(DbCompAccessFrame, clicksBySpaceAndTheSourcesOfTheSetting)
{
    std::string afterGranted;
    std::string afterSpace;
    runLoggedIn([&](TBrowForm *) {
        OwnedPtr<TObjDM> objects = shelltest::DemoNodeObject(3);
        ASSERT_NE(objects.get(), nullptr);
        OwnedPtr<TCompAccessDM> dm {TCompAccessDM::Create(nullptr)};
        ASSERT_EQ(dm->Name(), u"CompAccessDM"_s);
        OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
        TCompAccessFrame *frame = TCompAccessFrame::Create(form.get());
        frame->SetParent(form.get());
        ASSERT_EQ(frame->OperDBGrid->GetDataSource(), dm->OperDS);
        ASSERT_EQ(frame->UserDBGrid->GetDataSource(), dm->UserDS);
        // Both lists closed until the frame is shown.
        EXPECT_FALSE(dm->UserTable()->Active());
        EXPECT_FALSE(dm->OperTable()->Active());
        EXPECT_FALSE(frame->OneOperViewAction->Visible());

        frame->ViewAccessAction->Execute();
        EXPECT_TRUE(frame->ViewAccessAction->Checked());
        ASSERT_TRUE(dm->OperTable()->Active());
        EXPECT_TRUE(frame->ViewAccessAction->Enabled());
        EXPECT_TRUE(frame->OneOperViewAction->Visible());
        EXPECT_TRUE(frame->OneOperViewAction->Enabled());
        ASSERT_NE(MainDM(), nullptr);
        EXPECT_TRUE(MainDM()->AccessFormAction->Enabled());

        ASSERT_TRUE(dm->UserTable()->Locate(u"UID"_s, 2, {}));
        TDataSet *operations = dm->OperTable();
        ASSERT_TRUE(operations->Locate(u"TYPEID"_s, -311020, {}));
        TKIVDBVector *granted = vectorOf(frame->OperDBGrid, u"GRANTED"_s);
        TKIVDBVector *denied = vectorOf(frame->OperDBGrid, u"DENIED"_s);
        TKIVDBVector *name = vectorOf(frame->OperDBGrid, u"NAME"_s);
        ASSERT_NE(granted, nullptr);
        ASSERT_NE(denied, nullptr);
        ASSERT_NE(name, nullptr);
        frame->OperDBGrid->DoCellClick(name);
        EXPECT_EQ(rightOf(3, 2, -311020), "none");
        frame->OperDBGrid->DoCellClick(granted);
        afterGranted = rightOf(3, 2, -311020);

        // Space on the "DENIED" cell acts as a click there.
        QChar space {u' '};
        for (int pos = 0; frame->OperDBGrid->CurrentVector() != denied && pos < 20; ++pos)
            frame->OperDBGrid->GotoVector(pos);
        ASSERT_EQ(frame->OperDBGrid->CurrentVector(), denied);
        frame->OperDBGridKeyPress(frame->OperDBGrid, space);
        EXPECT_TRUE(space.isNull());
        afterSpace = rightOf(3, 2, -311020);
        EXPECT_TRUE(operations->FieldByName(u"DENIED"_s)->AsBoolean());

        // The upper grid shows where the setting comes from, and back.
        frame->OneOperViewAction->Execute();
        EXPECT_TRUE(frame->OneOperViewAction->Checked());
        EXPECT_EQ(frame->UserDBGrid->GetDataSource(), dm->OneOperDS);
        EXPECT_EQ(frame->GroupBox->BaseCaption(), u"Типы и группы"_s);
        ASSERT_TRUE(dm->OneOperTable()->Active());
        EXPECT_EQ(dm->OneOperTable()->FieldByName(u"NODENAME"_s)->AsString(), u"Документы"_s);
        frame->OneOperViewAction->Execute();
        EXPECT_FALSE(frame->OneOperViewAction->Checked());
        EXPECT_EQ(frame->UserDBGrid->GetDataSource(), dm->UserDS);
        EXPECT_EQ(frame->GroupBox->BaseCaption(), u"Пользователи"_s);

        // Hidden: the lists close.
        frame->ViewAccessAction->Execute();
        EXPECT_FALSE(dm->OperTable()->Active());
        EXPECT_FALSE(frame->OneOperViewAction->Visible());
        form.reset();
        dm.reset();
        objects.reset();
    });
    EXPECT_EQ(afterGranted, "tf");
    EXPECT_EQ(afterSpace, "ft");
}

// A toggle the server refuses, saved at once: the row goes back to what is stored and the
// server's refusal is shown once; the next toggle on another operation still saves.
TEST_F(DbCompAccessFrame, aRefusedToggleCancelsTheRowAndShowsTheError)
{
    watcher.exec("alter table access_rights add constraint no_edit_on_documents "
                 "check (not (nodeid = 3 and typeid = -311020 and granted))");
    bool refusedShown = false;
    int shownCount = -1;
    bool grantedAfter = true;
    std::string afterRefusal;
    std::string afterOther;
    runLoggedIn([&](TBrowForm *) {
        OwnedPtr<TObjDM> objects = shelltest::DemoNodeObject(3);
        ASSERT_NE(objects.get(), nullptr);
        OwnedPtr<TCompAccessDM> dm {TCompAccessDM::Create(nullptr)};
        OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
        TCompAccessFrame *frame = TCompAccessFrame::Create(form.get());
        frame->SetParent(form.get());
        frame->ViewAccessAction->Execute();
        ASSERT_TRUE(dm->UserTable()->Locate(u"UID"_s, 2, {}));
        TDataSet *operations = dm->OperTable();
        ASSERT_TRUE(operations->Locate(u"TYPEID"_s, -311020, {}));
        TKIVDBVector *granted = vectorOf(frame->OperDBGrid, u"GRANTED"_s);
        ASSERT_NE(granted, nullptr);
        const qsizetype before = shown().size();

        // The click arrives as every grid click does: through an entry point that shows errors.
        guardEntryPoint([&] { frame->OperDBGrid->DoCellClick(granted); });
        const QStringList texts = shown().mid(before);
        shownCount = int(texts.size());
        refusedShown = !texts.isEmpty() && texts.first().contains(u"no_edit_on_documents"_s);
        EXPECT_EQ(operations->State(), dsBrowse);
        grantedAfter = operations->FieldByName(u"GRANTED"_s)->AsBoolean();
        afterRefusal = rightOf(3, 2, -311020);

        ASSERT_TRUE(operations->Locate(u"TYPEID"_s, -311010, {}));
        guardEntryPoint([&] { frame->OperDBGrid->DoCellClick(granted); });
        afterOther = rightOf(3, 2, -311010);
        form.reset();
        dm.reset();
        objects.reset();
    });
    EXPECT_EQ(shownCount, 1) << qPrintable(shown().join(u'\n'));
    EXPECT_TRUE(refusedShown) << qPrintable(shown().join(u'\n'));
    EXPECT_FALSE(grantedAfter) << "the grid keeps a value the server refused";
    EXPECT_EQ(afterRefusal, "none");
    EXPECT_EQ(afterOther, "tf");
}

class DbAccessForm : public DbCompAccessFrame
{
protected:
    // Ctrl+Shift+U in the main window: the main module's access window, nil when none opened.
    static TAccessForm *openAccessForm(TBrowForm *form)
    {
        keys(form, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
        return MainDM() ? dynamic_cast<TAccessForm *>(MainDM()->AccessForm()) : nullptr;
    }
};

// Ctrl+Shift+U opens "Настройка доступа"; on "Документы" Петрова's "Изменение" is granted by a
// click, the sources list names her; a form element hides the descendants' check box.
TEST_F(DbAccessForm, theWindowGrantsAnOperationAndFollowsTheTree)
{
    std::string stored;
    runLoggedIn([&](TBrowForm *form) {
        keys(form, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_NE(MainDM(), nullptr);
        auto *access = dynamic_cast<TAccessForm *>(MainDM()->AccessForm());
        ASSERT_NE(access, nullptr) << qPrintable(shown().join(u'\n'));
        EXPECT_EQ(access->Caption(), u"Настройка доступа"_s);
        EXPECT_EQ(access->Width(), 808);
        EXPECT_EQ(access->Height(), 512);
        EXPECT_TRUE(access->Visible());
        ASSERT_NE(access->DBTreeView->Selected(), nullptr);
        EXPECT_EQ(TreeNodeKey(access->DBTreeView->Selected()).toInt(), -1);

        access->DBTreeView->GotoNodeId(Variant(3));
        ASSERT_NE(access->DBTreeView->Selected(), nullptr);
        EXPECT_EQ(access->DBTreeView->Selected()->Text(), u"Документы"_s);
        EXPECT_EQ(GetParamValue(access->OperTable(), u"TRID"_s).toInt(), 3);
        EXPECT_EQ(GetParamValue(access->OperTable(), u"FORMID"_s).toInt(), 0);
        EXPECT_TRUE(access->ChildPanel->Visible());

        ASSERT_TRUE(access->UserTable()->Locate(u"NAME"_s, u"Петрова"_s, {}));
        TDataSet *operations = access->OperTable();
        ASSERT_TRUE(operations->Active());
        ASSERT_TRUE(operations->Locate(u"NAME"_s, u"Изменение"_s, {}));
        TKIVDBGrid *grid = access->GridFrameTypeAccess->DBGrid;
        TKIVDBVector *granted = vectorOf(grid, u"GRANTED"_s);
        ASSERT_NE(granted, nullptr);
        grid->DoCellClick(granted);
        EXPECT_TRUE(operations->FieldByName(u"GRANTED"_s)->AsBoolean());
        stored = rightOf(3, 2, -311020);
        TDataSet *sources = access->OneOperTable();
        ASSERT_TRUE(sources->Active());
        EXPECT_TRUE(sources->Locate(u"NAME"_s, u"Петрова"_s, {}));
        EXPECT_EQ(sources->FieldByName(u"NODENAME"_s)->AsString(), u"Документы"_s);

        const QString folder = QCoreApplication::applicationDirPath() + u"/"_s
            + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
        QDir().mkpath(folder);
        EXPECT_TRUE(access->Handle()->grab().toImage().save(folder + u"/accessform.png"_s));

        // A form element of "Документы": rights of node 3 for that element; no check box panel.
        TTreeNode *element = access->DBTreeView->FindNodeByKey(Variant(-300501));
        if (!element) {
            access->DBTreeView->Selected()->Expand(false);
            element = access->DBTreeView->FindNodeByKey(Variant(-300501));
        }
        ASSERT_NE(element, nullptr);
        access->DBTreeView->SetSelected(element);
        EXPECT_EQ(GetParamValue(access->OperTable(), u"TRID"_s).toInt(), 3);
        EXPECT_EQ(GetParamValue(access->OperTable(), u"FORMID"_s).toInt(), -300501);
        EXPECT_FALSE(access->ChildPanel->Visible());
        EXPECT_TRUE(access->Handle()->grab().toImage().save(folder + u"/accessform-element.png"_s));

        // "Обновить" rebuilds the tree: "Документы" expanded again, the element selected again.
        access->TreeReCreateMIClick(nullptr);
        ASSERT_NE(access->DBTreeView->Selected(), nullptr);
        EXPECT_EQ(TreeNodeKey(access->DBTreeView->Selected()).toInt(), -300501);
        TTreeNode *documents = access->DBTreeView->FindNodeByKey(Variant(3));
        ASSERT_NE(documents, nullptr);
        EXPECT_TRUE(documents->Expanded());
        EXPECT_TRUE(access->DBTreeView->Visible());
    });
    EXPECT_EQ(stored, "tf");
}

// Each of the window's three lists counts its own rows in its caption, whatever list the work
// window shows: the users, the root's operations and the sources of a granted one.
TEST_F(DbAccessForm, eachListsCaptionCountsItsOwnRows)
{
    runLoggedIn([&](TBrowForm *form) {
        TAccessForm *access = openAccessForm(form);
        ASSERT_NE(access, nullptr) << qPrintable(shown().join(u'\n'));
        access->DBTreeView->GotoNodeId(Variant(3));
        ASSERT_TRUE(access->UserTable()->Locate(u"NAME"_s, u"Петрова"_s, {}));
        ASSERT_TRUE(access->OperTable()->Locate(u"NAME"_s, u"Изменение"_s, {}));
        TKIVDBGrid *operations = access->GridFrameTypeAccess->DBGrid;
        operations->DoCellClick(vectorOf(operations, u"GRANTED"_s));
        const struct
        {
            TGridFrame *frame;
            TDataSource *source;
            const char16_t *caption;
        } cases[] = {{access->GridFrameUsers, access->UserDS, u"Пользователи"},
            {access->GridFrameTypeAccess, access->OperDS, u"Операции"},
            {access->GridFrameAccessUsers, access->OneOperDS, u"Права установлены для"}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.frame->Name().toStdString());
            EXPECT_EQ(c.frame->DataSource(), c.source);
            TDataSet *rows = c.source->DataSet();
            ASSERT_TRUE(rows->Active());
            ASSERT_GT(rows->RecordCount(), 0);
            // Without a search the filter part adds nothing but blanks.
            EXPECT_EQ(c.frame->GroupBox->Caption().trimmed().toStdString(),
                (QString::fromUtf16(c.caption) + u" ["_s + QString::number(rows->RecordCount())
                    + u']')
                    .toStdString());
        }
    });
}

// A right-button drag in the window's tree: a drop is taken on another node only (highlighted),
// never on the dragged node or on empty space; a drop opens the tree's menu, and the end of the
// drag clears the highlight. The window's tree has root, node and path sources but no data source
// of its own: "Создать ярлык" finds no data set to add the link to and changes nothing.
TEST_F(DbAccessForm, aRightButtonDragOpensTheMenuOnAnotherNodeOnly)
{
    const std::string nodesBefore
        = watcher.query("select count(*) as n from tree_nodes").text(0, "n");
    std::string nodesAfter;
    runLoggedIn([&](TBrowForm *form) {
        TAccessForm *access = openAccessForm(form);
        ASSERT_NE(access, nullptr) << qPrintable(shown().join(u'\n'));
        TDBTreeView *tree = access->DBTreeView;
        tree->GotoNodeId(Variant(3));
        TTreeNode *documents = tree->FindNodeByKey(Variant(3));
        TTreeNode *parties = tree->FindNodeByKey(Variant(2));
        ASSERT_NE(documents, nullptr);
        ASSERT_NE(parties, nullptr);
        const auto pointOf = [](TTreeNode *node) {
            const TRect at = node->DisplayRect(true);
            return TPoint {at.Left + 2, at.Top + 2};
        };
        // Below the last node: empty space.
        const TPoint empty {4, tree->ClientHeight() - 2};
        ASSERT_EQ(tree->GetNodeAt(empty.X, empty.Y), nullptr);

        // Moving without the right button starts nothing.
        TPoint from = pointOf(documents);
        access->DBTreeViewMouseMove(tree, {ssLeft}, from.X, from.Y);
        EXPECT_EQ(access->DragNode(), nullptr);
        access->DBTreeViewMouseMove(tree, {ssRight}, from.X, from.Y);
        EXPECT_EQ(access->DragNode(), documents);

        struct Case
        {
            const char *name;
            TPoint at;
            TObject *source;
            bool accepted;
        };
        const Case cases[] {
            {"another node", pointOf(parties), tree, true},
            {"the dragged node", pointOf(documents), tree, false},
            {"empty space", empty, tree, false},
            {"another source", pointOf(parties), access, false},
        };
        for (const Case &row : cases) {
            SCOPED_TRACE(row.name);
            bool accept = !row.accepted;
            access->DBTreeViewDragOver(tree, row.source, row.at.X, row.at.Y, dsDragMove, accept);
            EXPECT_EQ(accept, row.accepted);
            EXPECT_EQ(tree->DropTarget(), row.accepted ? parties : nullptr);
        }
        const auto menu = []() -> QWidget * {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->objectName() == u"TreeDragDropMenu"_s && widget->isVisible())
                    return widget;
            return nullptr;
        };
        const auto menuShown = [&menu] { return menu() != nullptr; };
        // A drop on itself or on empty space: no menu.
        access->DBTreeViewDragDrop(tree, tree, from.X, from.Y);
        access->DBTreeViewDragDrop(tree, tree, empty.X, empty.Y);
        EXPECT_FALSE(menuShown());
        EXPECT_EQ(access->DropNode(), nullptr);
        // On another node: the menu, at once.
        const TPoint onParties = pointOf(parties);
        bool accept = false;
        access->DBTreeViewDragOver(tree, tree, onParties.X, onParties.Y, dsDragMove, accept);
        EXPECT_TRUE(accept);
        access->DBTreeViewDragDrop(tree, tree, onParties.X, onParties.Y);
        EXPECT_EQ(access->DropNode(), parties);
        EXPECT_TRUE(menuShown());
        access->DBTreeViewEndDrag(tree, tree, onParties.X, onParties.Y);
        EXPECT_EQ(tree->DropTarget(), nullptr);
        if (QWidget *shownMenu = menu())
            shownMenu->hide();

        const int children = parties->Count();
        access->TreeLinkMI->Click();
        EXPECT_EQ(shown(), QStringList {});
        EXPECT_EQ(tree->DataSource(), nullptr);
        ASSERT_EQ(tree->FindNodeByKey(Variant(2)), parties);
        EXPECT_EQ(parties->Count(), children);
        nodesAfter = watcher.query("select count(*) as n from tree_nodes").text(0, "n");
    });
    EXPECT_EQ(nodesAfter, nodesBefore);
}

// A click of the mouse on "Разрешено" of "Изменение", as a person makes it, grants it; a second
// click takes it back.
TEST_F(DbAccessForm, aMouseClickOnTheGrantedCellTogglesIt)
{
    std::string afterFirst;
    std::string afterSecond;
    runLoggedIn([&](TBrowForm *form) {
        TAccessForm *access = openAccessForm(form);
        ASSERT_NE(access, nullptr) << qPrintable(shown().join(u'\n'));
        access->DBTreeView->GotoNodeId(Variant(3));
        ASSERT_TRUE(access->UserTable()->Locate(u"NAME"_s, u"Петрова"_s, {}));
        TDataSet *operations = access->OperTable();
        ASSERT_TRUE(operations->Locate(u"NAME"_s, u"Изменение"_s, {}));
        TKIVDBGrid *grid = access->GridFrameTypeAccess->DBGrid;
        TKIVDBVector *granted = vectorOf(grid, u"GRANTED"_s);
        ASSERT_NE(granted, nullptr);
        const auto clickGranted = [&] { clickCell(grid, granted); };
        clickGranted();
        afterFirst = rightOf(3, 2, -311020);
        clickGranted();
        afterSecond = rightOf(3, 2, -311020);
    });
    EXPECT_EQ(afterFirst, "tf");
    EXPECT_EQ(afterSecond, "none");
}

// Escape closes the window as its title bar's button does; Ctrl+Shift+U shows the same one again.
TEST_F(DbAccessForm, escapeClosesTheWindow)
{
    runLoggedIn([&](TBrowForm *form) {
        TAccessForm *access = openAccessForm(form);
        ASSERT_NE(access, nullptr) << qPrintable(shown().join(u'\n'));
        ASSERT_TRUE(access->Visible());
        QTest::keyClick(access->DBTreeView->Handle(), Qt::Key_Escape);
        EXPECT_FALSE(access->Visible());
        EXPECT_EQ(openAccessForm(form), access);
        EXPECT_TRUE(access->Visible());
    });
}

// Tab walks the window as it reads, top to bottom on the right: the tree, the users, the
// operations, the descendants' check box, the sources of the setting; the check box is passed
// over where it is hidden (a form element).
TEST_F(DbAccessForm, tabVisitsTheTreeAndEachListInTheirPlaces)
{
    runLoggedIn([&](TBrowForm *form) {
        TAccessForm *access = openAccessForm(form);
        ASSERT_NE(access, nullptr) << qPrintable(shown().join(u'\n'));
        const std::vector<std::pair<TControl *, QString>> parts {{access->DBTreeView, u"tree"_s},
            {access->GridFrameUsers, u"users"_s}, {access->GridFrameTypeAccess, u"operations"_s},
            {access->ChildCheckBox, u"descendants"_s},
            {access->GridFrameAccessUsers, u"sources"_s}};
        const auto focusedPart = [&]() -> QString {
            for (TControl *at = ControlEventFilter::controlOf(QApplication::focusWidget()); at;
                 at = at->Parent())
                for (const auto &[part, name] : parts)
                    if (at == part)
                        return name;
            return u"elsewhere"_s;
        };
        const struct
        {
            int node;
            QStringList stops;
        } cases[] = {
            {3, {u"users"_s, u"operations"_s, u"descendants"_s, u"sources"_s, u"tree"_s}},
            {-300501, {u"users"_s, u"operations"_s, u"sources"_s, u"tree"_s}},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.node);
            access->DBTreeView->GotoNodeId(Variant(3));
            if (c.node != 3) {
                access->DBTreeView->Selected()->Expand(false);
                TTreeNode *element = access->DBTreeView->FindNodeByKey(Variant(c.node));
                ASSERT_NE(element, nullptr);
                access->DBTreeView->SetSelected(element);
            }
            access->DBTreeView->SetFocus();
            QCoreApplication::processEvents();
            ASSERT_EQ(focusedPart(), u"tree"_s);
            QStringList stops;
            for (qsizetype i = 0; i < c.stops.size() && QApplication::focusWidget(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                stops.append(focusedPart());
            }
            EXPECT_EQ(stops, c.stops);
        }
    });
}

// The frame's operations grid: a click of the mouse on "Разрешено" grants, as the click handler
// does.
TEST_F(DbCompAccessFrame, aMouseClickOnTheGrantedCellTogglesIt)
{
    std::string afterClick;
    runLoggedIn([&](TBrowForm *) {
        OwnedPtr<TObjDM> objects = shelltest::DemoNodeObject(3);
        ASSERT_NE(objects.get(), nullptr);
        OwnedPtr<TCompAccessDM> dm {TCompAccessDM::Create(nullptr)};
        OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 900, 600);
        TCompAccessFrame *frame = TCompAccessFrame::Create(form.get());
        frame->SetParent(form.get());
        frame->SetAlign(alClient);
        form->Show();
        frame->ViewAccessAction->Execute();
        ASSERT_TRUE(dm->UserTable()->Locate(u"UID"_s, 2, {}));
        ASSERT_TRUE(dm->OperTable()->Locate(u"TYPEID"_s, -311020, {}));
        TKIVDBVector *granted = vectorOf(frame->OperDBGrid, u"GRANTED"_s);
        ASSERT_NE(granted, nullptr);
        clickCell(frame->OperDBGrid, granted);
        afterClick = rightOf(3, 2, -311020);
        form.reset();
        dm.reset();
        objects.reset();
    });
    EXPECT_EQ(afterClick, "tf");
}

} // namespace kiv::access_db_test
