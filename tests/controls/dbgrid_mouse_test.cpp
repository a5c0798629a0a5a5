// The data-aware grid under the mouse and Alt+Down: the pick list of a lookup column (its
// drop-down button, the editor's Alt+Down, a choice, Escape) and a double click against the
// editor a press opens, over an in-memory data set offscreen.
#include "controls/controlsstartup.h"
#include "controls/grids/kivdbgrid.h"
#include "dbgrid_testing.h"
#include "env/trootenv.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tstringfield.h"
#include "platform/forms/kernel/tcustomform.h"
#include "support/doubleclick.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace kiv::dbgrid_mouse_test {
using namespace Qt::StringLiterals;
using dbgrid_testing::TCanceledMemDataSet;

// The lookup column draws its drop-down button, as a list's linked column without display fields
// does; every other column its ellipsis.
class TLookupGrid : public dbgrid_testing::TListLikeDBGrid
{
    KIV_CLASS(TLookupGrid, dbgrid_testing::TListLikeDBGrid)

public:
    bool VectorHasComboButton(int position) override
    {
        TKIVDBVector *vector = Columns() ? Columns()->GetVector(position) : nullptr;
        return vector && vector->GetField() && vector->GetField()->Lookup();
    }
    int doubleClicks = 0;
    bool editorOpenAtDoubleClick = false;
    void countDoubleClick(TObject *)
    {
        ++doubleClicks;
        editorOpenAtDoubleClick = InplaceEditorVisible();
    }

protected:
    using TListLikeDBGrid::TListLikeDBGrid;
};

// Five orders (ID, NAME, GOOD_ID) and their lookup column GOOD over four goods (GID, GNAME);
// order n has good n % 4 + 1.
class DBGridMouse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterControlsClasses();
        RegisterDbClasses();
        InitRootEnv();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 800, 400);
        goods = TCanceledMemDataSet::Create(form.get());
        goods->FieldDefs()->Add(u"GID"_s, ftInteger, 0);
        goods->FieldDefs()->Add(u"GNAME"_s, ftString, 40);
        goods->Open();
        int id = 1;
        for (const QString &name : {u"Болт"_s, u"Винт"_s, u"Вилка"_s, u"Втулка"_s})
            goods->AppendRecord({Variant(id++), Variant(name)});
        orders = TCanceledMemDataSet::Create(form.get());
        orders->FieldDefs()->Add(u"ID"_s, ftInteger, 0);
        orders->FieldDefs()->Add(u"NAME"_s, ftString, 20);
        orders->FieldDefs()->Add(u"GOOD_ID"_s, ftInteger, 0);
        auto *lookup = TStringField::Create(orders);
        lookup->SetFieldName(u"GOOD"_s);
        lookup->SetSize(40);
        lookup->SetFieldKind(fkLookup);
        lookup->SetLookupDataSet(goods);
        lookup->SetKeyFields(u"GOOD_ID"_s);
        lookup->SetLookupKeyFields(u"GID"_s);
        lookup->SetLookupResultField(u"GNAME"_s);
        lookup->SetDataSet(orders);
        orders->Open();
        for (int order = 1; order <= 5; ++order) {
            orders->Append();
            orders->FieldByName(u"ID"_s)->SetAsInteger(order);
            orders->FieldByName(u"NAME"_s)->SetAsString(u"Заказ %1"_s.arg(order));
            orders->FieldByName(u"GOOD_ID"_s)->SetAsInteger(order % 4 + 1);
            orders->Post();
        }
        orders->First();
        source = TDataSource::Create(form.get());
        source->SetDataSet(orders);
        grid = TLookupGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetBounds(0, 0, 800, 400);
        grid->SetDefaultRowHeight(20);
        grid->SetScrollBars(ssNone);
        grid->SetParent(form.get());
        grid->OnDblClick = TNotifyEvent(MakeMethod<&TLookupGrid::countDoubleClick>(grid));
        form->Show();
        grid->SetDataSource(source);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        DoneRootEnv();
        UnregisterControlsClasses();
    }
    int position(const QString &name) const
    {
        for (int i = 0; i < grid->VectorCount(); ++i)
            if (dbgrid_testing::dbVector(grid, i)->FieldName() == name)
                return i;
        return -1;
    }
    QWidget *viewport() const
    {
        return static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    }
    QRect cell(const QString &name, int line) const
    {
        return grid->CellRect(position(name) + 1, line + 1).toQRect();
    }
    // Record `line` (0 the first) made current on the column, as a person's click does.
    void clickCell(const QString &name, int line)
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, cell(name, line).center());
    }
    // A press and release on the drop-down button at the right of the current cell.
    void clickButton(const QString &name, int line)
    {
        const QRect at = cell(name, line);
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, QPoint(at.right() - 6, at.center().y()));
    }
    void doubleClickCell(const QString &name, int line)
    {
        kivtest::doubleClickAsDelivered(viewport(), cell(name, line).center());
    }
    QStringList entries() const
    {
        QStringList texts;
        QListWidget *list = grid->PickList();
        for (int i = 0; list && i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    void choose(const QString &text)
    {
        QListWidget *list = grid->PickList();
        ASSERT_NE(list, nullptr);
        const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
    }
    int goodId() const { return orders->FieldByName(u"GOOD_ID"_s)->AsInteger(); }
    QString good() const { return orders->FieldByName(u"GOOD"_s)->AsString(); }

    OwnedPtr<TForm> form;
    TCanceledMemDataSet *goods = nullptr;
    TCanceledMemDataSet *orders = nullptr;
    TDataSource *source = nullptr;
    TLookupGrid *grid = nullptr;
};

TEST_F(DBGridMouse, TheDropDownButtonListsTheLookupAndAClickedEntryIsChosen)
{
    clickCell(u"GOOD"_s, 1);
    ASSERT_EQ(orders->FieldByName(u"ID"_s)->AsInteger(), 2);
    ASSERT_EQ(good(), u"Вилка"_s);
    EXPECT_EQ(grid->PickList(), nullptr);
    clickButton(u"GOOD"_s, 1);
    ASSERT_NE(grid->PickList(), nullptr) << "the button drops the list";
    EXPECT_EQ(entries(), (QStringList {u"Болт"_s, u"Винт"_s, u"Вилка"_s, u"Втулка"_s}));
    EXPECT_EQ(grid->PickList()->currentRow(), 2) << "on the entry the record has";
    EXPECT_GE(grid->PickList()->geometry().top(),
        viewport()->mapToGlobal(cell(u"GOOD"_s, 1).bottomLeft()).y())
        << "under the cell";
    choose(u"Болт"_s);
    EXPECT_EQ(grid->PickList(), nullptr);
    EXPECT_EQ(orders->State(), dsEdit);
    EXPECT_EQ(goodId(), 1);
    EXPECT_EQ(good(), u"Болт"_s);
    // The record keeps the choice when it is posted.
    orders->Post();
    EXPECT_EQ(goodId(), 1);
    EXPECT_EQ(orders->FieldByName(u"ID"_s)->AsInteger(), 2);
}

TEST_F(DBGridMouse, AltDownInTheEditorDropsTheListEscapeLeavesItEnterChooses)
{
    clickCell(u"GOOD"_s, 0);
    grid->ShowEditor();
    QLineEdit *editor = grid->InplaceEditor();
    ASSERT_TRUE(editor && editor->isVisible());
    QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
    QListWidget *list = grid->PickList();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(grid->PickList(), nullptr);
    EXPECT_EQ(goodId(), 2) << "Escape chooses nothing";

    QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
    list = grid->PickList();
    ASSERT_NE(list, nullptr);
    list->setCurrentRow(2);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(grid->PickList(), nullptr);
    EXPECT_EQ(goodId(), 3);
    // The editor shows the choice, and posting writes no old text back.
    EXPECT_EQ(editor->text(), u"Вилка"_s);
    orders->Post();
    EXPECT_EQ(good(), u"Вилка"_s);
}

TEST_F(DBGridMouse, NoListWhereTheColumnCannotChooseOne)
{
    struct Row
    {
        const char *name;
        QString column;
        std::function<void()> arrange;
    };
    const Row rows[] = {
        {"a plain column", u"NAME"_s, [] {}},
        {"a lookup whose key field is read-only", u"GOOD"_s,
            [this] { orders->FieldByName(u"GOOD_ID"_s)->SetReadOnly(true); }},
        {"a read-only grid", u"GOOD"_s, [this] { grid->DataLink()->SetReadOnly(true); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        orders->FieldByName(u"GOOD_ID"_s)->SetReadOnly(false);
        grid->DataLink()->SetReadOnly(false);
        row.arrange();
        clickCell(row.column, 2);
        grid->GotoVector(position(row.column));
        Word key = VK_DOWN;
        grid->KeyDown(key, {ssAlt});
        EXPECT_EQ(grid->PickList(), nullptr);
        grid->HideEditor();
        EXPECT_EQ(goodId(), 4);
    }
}

TEST_F(DBGridMouse, APressOpensTheEditorOnlyOnTheCellThatWasCurrent)
{
    clickCell(u"NAME"_s, 3);
    EXPECT_EQ(orders->FieldByName(u"ID"_s)->AsInteger(), 4);
    EXPECT_FALSE(grid->InplaceEditorVisible()) << "the press moved to the cell";
    EXPECT_EQ(orders->State(), dsBrowse);
    // A second click, not a double click, edits the cell now current.
    clickCell(u"NAME"_s, 3);
    EXPECT_TRUE(grid->InplaceEditorVisible());
    EXPECT_EQ(grid->doubleClicks, 0);
}

TEST_F(DBGridMouse, ADoubleClickIsTheGridsOnAnotherCellAndOnTheOpenEditor)
{
    // Another record's cell: the first click moves, the second is the grid's double click and
    // leaves no editor.
    doubleClickCell(u"NAME"_s, 2);
    EXPECT_EQ(orders->FieldByName(u"ID"_s)->AsInteger(), 3);
    EXPECT_EQ(grid->doubleClicks, 1);
    EXPECT_FALSE(grid->InplaceEditorVisible());
    // The current cell with its editor open: the double click lands on the editor and is the
    // grid's all the same.
    clickCell(u"NAME"_s, 2);
    ASSERT_TRUE(grid->InplaceEditorVisible());
    doubleClickCell(u"NAME"_s, 2);
    EXPECT_EQ(grid->doubleClicks, 2);
    EXPECT_TRUE(grid->editorOpenAtDoubleClick);
    EXPECT_EQ(orders->FieldByName(u"ID"_s)->AsInteger(), 3);
}

// The current cell with its editor closed: the first press of the double click opens the editor,
// the rest of the double click lands on it; the double click is the grid's and leaves no editor,
// as on any other cell.
TEST_F(DBGridMouse, ADoubleClickOnTheCurrentCellLeavesNoEditorItOpened)
{
    clickCell(u"NAME"_s, 2);
    ASSERT_FALSE(grid->InplaceEditorVisible());
    doubleClickCell(u"NAME"_s, 2);
    EXPECT_EQ(grid->doubleClicks, 1);
    EXPECT_FALSE(grid->editorOpenAtDoubleClick);
    EXPECT_FALSE(grid->InplaceEditorVisible());
    EXPECT_EQ(orders->FieldByName(u"ID"_s)->AsInteger(), 3);
    // The next click on it edits the cell as before; a double click wholly on that open editor
    // leaves it open.
    clickCell(u"NAME"_s, 2);
    ASSERT_TRUE(grid->InplaceEditorVisible());
    QLineEdit *editor = grid->InplaceEditor();
    const QPoint inside = editor->rect().center();
    QTest::mouseClick(editor, Qt::LeftButton, {}, inside);
    QTest::mousePress(editor, Qt::LeftButton, {}, inside);
    QTest::mouseDClick(editor, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(editor, Qt::LeftButton, {}, inside);
    EXPECT_EQ(grid->doubleClicks, 2);
    EXPECT_TRUE(grid->InplaceEditorVisible());
}

} // namespace kiv::dbgrid_mouse_test
