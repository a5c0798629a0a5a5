/*
 * Moves the grid's current cell with keys and setters and checks where the cell, the selection and
 * the scroll position end up. The table-driven tests bring the grid to a known state, do one thing
 * and compare. Others hang handlers on the probe grid that veto a move or change the grid's size
 * in the middle of a move or a scroll. The last test follows the keyboard's pop-up request from
 * the cursor rectangle to the menu's place on the screen. The cases of a table share one grid, so
 * what one case leaves behind must not disturb the next.
 */
#include "gridprobe.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"

#include <QMenu>
#include <QScrollBar>

namespace kiv {
namespace {

using Navigation = GridFixture<TProbeGrid>;

// 20 x 50 lines in a 400 x 200 view: five data columns and seven data rows show whole, so the
// last column scrolls in with LeftCol 15 and the last row with TopRow 43.
TEST_F(Navigation, keysMoveTheCurrentCellAndScrollAsTheTableSays)
{
    // A case starts at col, row and top, with LeftCol at 1; the want fields are the state after
    // the key.
    struct Case
    {
        const char *name;
        TGridOptions extra;
        int col;
        int row;
        int top;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int wantCol;
        int wantRow;
        int wantTop;
        int wantLeft;
    };
    const TGridOptions none;
    const TGridOptions tabs {goTabs};
    // With seven whole rows a page is seven: PageDown takes row 1 to 8 and TopRow with it, PageUp
    // takes row 20 to 13 and TopRow 15 to 8. From row 45 a page would reach 52, so the move stops
    // at the last row, 49. Tab past column 19 goes on at column 1 of the next row, and Shift+Tab
    // does the reverse. Qt reports Shift+Tab as Key_Backtab.
    const Case cases[] {
        {"Down", none, 1, 1, 1, Qt::Key_Down, Qt::NoModifier, 1, 2, 1, 1},
        {"Up at the first row", none, 1, 1, 1, Qt::Key_Up, Qt::NoModifier, 1, 1, 1, 1},
        {"Down below the view scrolls one line", none, 2, 7, 1, Qt::Key_Down, Qt::NoModifier, 2, 8,
            2, 1},
        {"Down at the last row", none, 1, 49, 43, Qt::Key_Down, Qt::NoModifier, 1, 49, 43, 1},
        {"Right", none, 3, 2, 1, Qt::Key_Right, Qt::NoModifier, 4, 2, 1, 1},
        {"Left at the first column", none, 1, 2, 1, Qt::Key_Left, Qt::NoModifier, 1, 2, 1, 1},
        {"Home", none, 5, 4, 1, Qt::Key_Home, Qt::NoModifier, 1, 4, 1, 1},
        {"End", none, 1, 2, 1, Qt::Key_End, Qt::NoModifier, 19, 2, 1, 15},
        {"Ctrl+Home", none, 5, 30, 25, Qt::Key_Home, Qt::ControlModifier, 1, 1, 1, 1},
        {"Ctrl+End", none, 1, 1, 1, Qt::Key_End, Qt::ControlModifier, 19, 49, 43, 15},
        {"PageDown", none, 1, 1, 1, Qt::Key_PageDown, Qt::NoModifier, 1, 8, 8, 1},
        {"PageUp", none, 1, 20, 15, Qt::Key_PageUp, Qt::NoModifier, 1, 13, 8, 1},
        {"PageDown near the end", none, 1, 45, 43, Qt::Key_PageDown, Qt::NoModifier, 1, 49, 43, 1},
        {"Tab without goTabs", none, 2, 2, 1, Qt::Key_Tab, Qt::NoModifier, 2, 2, 1, 1},
        {"Tab", tabs, 2, 2, 1, Qt::Key_Tab, Qt::NoModifier, 3, 2, 1, 1},
        {"Tab at the last column", tabs, 19, 3, 1, Qt::Key_Tab, Qt::NoModifier, 1, 4, 1, 1},
        {"Shift+Tab", tabs, 2, 2, 1, Qt::Key_Backtab, Qt::ShiftModifier, 1, 2, 1, 1},
        {"Shift+Tab at the first column", tabs, 1, 4, 1, Qt::Key_Backtab, Qt::ShiftModifier, 19, 3,
            1, 15},
        {"Shift+Tab without goTabs", none, 2, 2, 1, Qt::Key_Backtab, Qt::ShiftModifier, 2, 2, 1, 1},
    };
    grid->SetColCount(20);
    grid->SetRowCount(50);
    const TGridOptions base = grid->Options();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The extra options are added to base and not to the current options, so goTabs from one
        // case does not carry over to the next.
        grid->SetOptions(base + c.extra);
        grid->SetCol(c.col);
        grid->SetRow(c.row);
        // The view is placed after the cell, because moving the cell can scroll the view.
        grid->SetLeftCol(1);
        grid->SetTopRow(c.top);
        // If the starting TopRow did not take, the comparison with wantTop would mean nothing.
        ASSERT_EQ(grid->TopRow(), c.top);
        grid->SetFocus();
        key(c.key, c.modifiers);
        EXPECT_EQ(grid->Col(), c.wantCol);
        EXPECT_EQ(grid->Row(), c.wantRow);
        EXPECT_EQ(grid->TopRow(), c.wantTop);
        EXPECT_EQ(grid->LeftCol(), c.wantLeft);
        // The focus must stay with the grid whether or not Tab moves the cell.
        EXPECT_EQ(focused(), grid->Handle());
    }
}

TEST_F(Navigation, shiftWithArrowsExtendsTheRangeWithRangeSelect)
{
    grid->SetColCount(10);
    grid->SetRowCount(10);
    grid->SetCol(2);
    grid->SetRow(2);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    // The anchor stays at 2,2 while the current cell goes to 3,4; the rectangle lists left, top,
    // right, bottom.
    EXPECT_EQ(grid->Selection(), (TGridRect {2, 2, 3, 4}));
    // Without Shift the move starts from the current cell 3,4, not from the anchor, and the range
    // shrinks to the new cell 3,5.
    key(Qt::Key_Down);
    EXPECT_EQ(grid->Selection(), (TGridRect {3, 5, 3, 5}));
    grid->SetOptions(grid->Options() - TGridOptions {goRangeSelect});
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->Selection(), (TGridRect {3, 6, 3, 6}));
}

TEST_F(Navigation, selectCellCanVetoAMoveOrChangeTheGridInside)
{
    grid->SetColCount(10);
    grid->SetRowCount(10);
    // Returning false refuses the cell: row 3 is asked for, as the log shows, and the current row
    // stays 2.
    grid->onSelect = [](TProbeGrid &, int, int row) { return row != 3; };
    grid->SetRow(2);
    key(Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->log.filter(QStringLiteral("select")).last(), QStringLiteral("select 1,3"));

    // Columns removed while the move is asked: the move lands on what is left.
    grid->SetCol(8);
    // The key asks for column 9 and the handler allows it, but leaves only four columns, so the
    // move must end at column 3.
    grid->onSelect = [](TProbeGrid &g, int, int) {
        g.SetColCount(4);
        return true;
    };
    key(Qt::Key_Right);
    EXPECT_EQ(grid->ColCount(), 4);
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_LE(grid->LeftCol(), 3);
}

TEST_F(Navigation, changingTheGridInTopLeftChangedOrAScrollHandlerLeavesItConsistent)
{
    grid->SetColCount(30);
    grid->SetRowCount(30);
    // Frozen columns: once the view scrolls sideways, the first two data columns become fixed.
    grid->onTopLeft = [](TProbeGrid &g) {
        // The FixedCols condition limits the change to one time, even if SetFixedCols shifts
        // LeftCol and the handler is called again.
        if (g.LeftCol() > 1 && g.FixedCols() == 1)
            g.SetFixedCols(3);
    };
    // Data columns 1 to 5 show whole, so the fifth press, onto column 6, is the first that has to
    // scroll.
    for (int i = 0; i < 6; ++i)
        key(Qt::Key_Right);
    EXPECT_EQ(grid->FixedCols(), 3);
    EXPECT_EQ(grid->Col(), 7);
    EXPECT_GE(grid->LeftCol(), 3);
    EXPECT_LE(grid->LeftCol(), grid->Col());
    // The whole current cell must lie between the end of the fixed columns and the right edge of
    // the view.
    EXPECT_GE(grid->CellRect(grid->Col(), 1).Left, grid->Geometry().Cols().FixedExtent());
    EXPECT_LE(grid->CellRect(grid->Col(), 1).Right, grid->Geometry().ClientWidth());

    // A scroll handler that shrinks the grid before the base scrolls.
    grid->SetTopRow(20);
    grid->onScrollBar = [this](int, int) {
        // The scroll was asked for with TopRow at 20 of thirty rows. With six rows left that
        // position is past the end, so TopRow must settle at the new grid's maximum.
        grid->SetRowCount(6);
        return false;
    };
    grid->SetScrollBars(ssBoth);
    grid->ScrollBarOf(sbVertical)->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_LE(grid->Row(), 5);
    EXPECT_EQ(grid->TopRow(), grid->Geometry().MaxTopRow());
}

TEST_F(Navigation, badValuesAreRefusedWithTheirNameAndChangeNothing)
{
    struct Case
    {
        const char *name;
        std::function<void()> change;
        const char *property;
    };
    // The grid starts with five columns and five rows, one of each fixed, so 5 is already one too
    // many for FixedCols and for Row.
    const Case cases[] {{"negative count", [this] { grid->SetRowCount(-1); }, "RowCount"},
        {"fixed not below the count", [this] { grid->SetFixedCols(5); }, "FixedCols"},
        {"Col on a fixed column", [this] { grid->SetCol(0); }, "Col"},
        {"Row past the end", [this] { grid->SetRow(5); }, "Row"},
        {"width outside the grid", [this] { grid->SetColWidths(7, 10); }, "ColWidths"},
        {"negative default", [this] { grid->SetDefaultRowHeight(-3); }, "DefaultRowHeight"},
        {"negative line width", [this] { grid->SetGridLineWidth(-1); }, "GridLineWidth"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.change();
            ADD_FAILURE() << "not refused";
        } catch (const EInvalidGridOperation &e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromLatin1(c.property)))
                << e.message().toStdString();
        }
        // A setter must refuse before it changes anything: a value applied in part would show
        // here, and would spoil the following cases too.
        EXPECT_EQ(grid->ColCount(), 5);
        EXPECT_EQ(grid->RowCount(), 5);
        EXPECT_EQ(grid->FixedCols(), 1);
        EXPECT_EQ(grid->Col(), 1);
        EXPECT_EQ(grid->Row(), 1);
        EXPECT_EQ(grid->DefaultRowHeight(), 24);
        EXPECT_EQ(grid->GridLineWidth(), 1);
    }
    // Any negative size hides the line.
    grid->SetColWidths(2, -7);
    // A single column accepts a negative size where the default sizes refuse it, and -7 reads back
    // as -1.
    EXPECT_EQ(grid->ColWidths(2), -1);
    EXPECT_TRUE(grid->CellRect(2, 1).isEmpty());
}

// The keyboard's pop-up request opens the grid's menu at the current cell, wherever it stands:
// Qt places the Menu key's at the middle of the focused widget's cursor rectangle, Shift+F10
// goes the same way.
TEST_F(Navigation, theKeyboardsPopupMenuOpensAtTheCurrentCell)
{
    TPopupMenu *popup = TPopupMenu::Create(m_form.get());
    TMenuItem *copy = TMenuItem::Create(m_form.get());
    copy->SetCaption(QStringLiteral("Копировать"));
    popup->Items()->Add(copy);
    grid->SetPopupMenu(popup);
    // The frame and the bars put the cells off the widget's corner.
    grid->SetBorderStyle(bsSingle);
    grid->SetScrollBars(ssBoth);
    grid->SetColCount(20);
    grid->SetRowCount(50);
    QWidget *widget = grid->Handle();
    const struct
    {
        const char *name;
        int col, row;
    } cases[] = {{"first", 1, 1}, {"right", 4, 2}, {"low", 2, 6}, {"scrolled in", 17, 30}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetCol(c.col);
        grid->SetRow(c.row);
        QCoreApplication::processEvents();
        // CellRect counts from the viewport's corner, but the cursor rectangle counts from the
        // grid widget's, so the cell is shifted by the viewport's place in the widget.
        const QRect cell = grid->CellRect(c.col, c.row).toQRect().translated(viewportOf()->pos());
        ASSERT_FALSE(cell.isEmpty());
        const QPoint asked = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        EXPECT_TRUE(cell.contains(asked)) << asked.x() << "," << asked.y();

        // The menu must be open by the time keyClick returns, as nothing here runs the event loop
        // in between.
        QTest::keyClick(widget, Qt::Key_F10, Qt::ShiftModifier);
        ASSERT_NE(popup->menu(), nullptr);
        EXPECT_TRUE(popup->menu()->isVisible());
        const QRect global(widget->mapToGlobal(cell.topLeft()), cell.size());
        EXPECT_TRUE(global.contains(popup->menu()->pos()))
            << popup->menu()->pos().x() << "," << popup->menu()->pos().y();
        // Hiding the menu keeps it from passing for the one that the next case should open.
        popup->menu()->hide();
    }
}

} // namespace
} // namespace kiv
