/*
 * Checks the arithmetic of a grid without any widget: where cells lie, which cell a point hits,
 * how far the grid scrolls and how sizes and counts are kept. Most tests build a grid through
 * makeGrid, apply a change through the setters and compare positions worked out from 65 pixels per
 * column and 25 per row. Tables of named cases drive the parameterised tests, each with a function
 * that alters the fresh grid first. Refused changes are compared through a snapshot taken before
 * the call.
 */
#include "platform/grids/tgridgeometry.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Columns 64 and rows 24 pixels with grid lines of 1: each line takes 65 (25) pixels, the fixed
// column and row end at 65 and 25.
TGridGeometry makeGrid(int cols, int rows, int width = 400, int height = 300)
{
    TGridGeometry grid;
    grid.SetColCount(cols);
    grid.SetRowCount(rows);
    grid.SetClientSize(width, height);
    return grid;
}

// The one test that takes the grid as constructed, without makeGrid, so what it reads are the
// constructor's own values.
TEST(GridGeometry, StartsAsTheClassLibrarysGrid)
{
    const TGridGeometry grid;
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.FixedCols(), 1);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.LeftCol(), 1);
    EXPECT_EQ(grid.TopRow(), 1);
    EXPECT_EQ(grid.DefaultColWidth(), 64);
    EXPECT_EQ(grid.DefaultRowHeight(), 24);
    EXPECT_EQ(grid.GridLineWidth(), 1);
}

struct RectCase
{
    const char *name;
    std::function<void(TGridGeometry &)> setUp;
    int col;
    int row;
    // Position in view pixels and size without grid lines; a cell that does not exist is expected
    // as the null QRect().
    QRect rect;
};

class GridCellRect : public ::testing::TestWithParam<RectCase>
{ };

TEST_P(GridCellRect, PlacesTheCellWithoutItsGridLines)
{
    const RectCase &c = GetParam();
    TGridGeometry grid = makeGrid(10, 10);
    c.setUp(grid);
    EXPECT_EQ(grid.CellRect(c.col, c.row), c.rect);
}

const RectCase kRectCases[] = {
    {"FixedCorner", [](TGridGeometry &) {}, 0, 0, QRect(0, 0, 64, 24)},
    {"FirstDataCell", [](TGridGeometry &) {}, 1, 1, QRect(65, 25, 64, 24)},
    {"CellBeyondTheView", [](TGridGeometry &) {}, 9, 9, QRect(585, 225, 64, 24)},
    {"ScrolledColumnStartsAfterTheFixedOne", [](TGridGeometry &g) { g.SetLeftCol(3); }, 3, 1,
        QRect(65, 25, 64, 24)},
    {"ColumnScrolledOutOfViewHasNegativeX", [](TGridGeometry &g) { g.SetLeftCol(3); }, 1, 1,
        QRect(-65, 25, 64, 24)},
    {"ColumnScrolledOutLiesUnderTheFixedOne", [](TGridGeometry &g) { g.SetLeftCol(3); }, 2, 1,
        QRect(0, 25, 64, 24)},
    {"FixedColumnStaysWhenScrolled", [](TGridGeometry &g) { g.SetLeftCol(3); }, 0, 1,
        QRect(0, 25, 64, 24)},
    {"RowScrolledOutOfView",
        [](TGridGeometry &g) {
            // Ten rows take 250 of the 300 pixels and leave nothing to scroll, so the count is
            // raised before TopRow can become 4. Row 2 then lies two rows above the first scrolled
            // one: 25 - 2 * 25 = -25.
            g.SetRowCount(30);
            g.SetTopRow(4);
        },
        5, 2, QRect(325, -25, 64, 24)},
    {"HiddenColumnHasNoWidth", [](TGridGeometry &g) { g.SetColWidths(2, -1); }, 2, 1,
        QRect(130, 25, 0, 24)},
    {"ColumnAfterAHiddenOneMovesUp", [](TGridGeometry &g) { g.SetColWidths(2, -1); }, 3, 1,
        QRect(130, 25, 64, 24)},
    {"EmptyColumnTakesNoGridLine", [](TGridGeometry &g) { g.SetColWidths(2, 0); }, 3, 1,
        QRect(130, 25, 64, 24)},
    {"HiddenRowBeforeTheCell", [](TGridGeometry &g) { g.SetRowHeights(1, -1); }, 1, 2,
        QRect(65, 25, 64, 24)},
    {"CustomSizes",
        [](TGridGeometry &g) {
            // Column 2 starts after the fixed column and the widened one, 65 + 101 = 166; row 3
            // starts after rows of 25, 25 and 41 pixels, at 91.
            g.SetColWidths(1, 100);
            g.SetRowHeights(2, 40);
        },
        2, 3, QRect(166, 91, 64, 24)},
    {"WideGridLines", [](TGridGeometry &g) { g.SetGridLineWidth(3); }, 2, 2,
        QRect(134, 54, 64, 24)},
    {"NoGridLines", [](TGridGeometry &g) { g.SetGridLineWidth(0); }, 2, 2, QRect(128, 48, 64, 24)},
    {"NoFixedLines",
        [](TGridGeometry &g) {
            // The fixed counts go first, because TopRow cannot be 0 while row 0 is fixed. With
            // LeftCol at 2, column 0 lies two columns to the left of the view: -2 * 65 = -130.
            g.SetFixedCols(0);
            g.SetFixedRows(0);
            g.SetLeftCol(2);
            g.SetTopRow(0);
        },
        0, 0, QRect(-130, 0, 64, 24)},
    {"ColumnOutsideTheGrid", [](TGridGeometry &) {}, 10, 1, QRect()},
    {"NegativeRow", [](TGridGeometry &) {}, 1, -1, QRect()},
};

// The case name becomes part of the test's name, so GoogleTest needs it unique within the table
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, GridCellRect, ::testing::ValuesIn(kRectCases),
    [](const auto &row) { return std::string(row.param.name); });

struct MouseCase
{
    const char *name;
    std::function<void(TGridGeometry &)> setUp;
    int x;
    int y;
    // An axis on which the point hits no line gives -1 without touching the other: x = 330 lies
    // past the fifth column's end at 325, yet y = 30 still finds row 1.
    TGridCoord cell;
};

class GridMouseToCell : public ::testing::TestWithParam<MouseCase>
{ };

// The same point is asked for through both calls, the one that returns a coordinate and the one
// that fills two variables, and they must agree.
TEST_P(GridMouseToCell, FindsTheCellUnderThePoint)
{
    const MouseCase &c = GetParam();
    TGridGeometry grid = makeGrid(5, 5);
    c.setUp(grid);
    const TGridCoord cell = grid.MouseCoord(c.x, c.y);
    EXPECT_EQ(cell.X, c.cell.X);
    EXPECT_EQ(cell.Y, c.cell.Y);
    // Zero is a valid line, so a miss that left these variables unwritten would show up as 0
    // instead of the expected -1.
    int col = 0;
    int row = 0;
    grid.MouseToCell(c.x, c.y, col, row);
    EXPECT_EQ(TGridCoord({col, row}), c.cell);
}

const auto kPlain = [](TGridGeometry &) {};
// Five columns and five rows fit in 400 by 300, so the counts are raised before scrolling. The
// point (200, 60) then lies (200 - 65) / 65 = 2 columns past LeftCol 4 and (60 - 25) / 25 = 1 row
// past TopRow 6, which is cell (6, 7).
const auto kScrolled = [](TGridGeometry &g) {
    g.SetColCount(20);
    g.SetRowCount(20);
    g.SetLeftCol(4);
    g.SetTopRow(6);
};

const MouseCase kMouseCases[] = {
    {"FixedCorner", kPlain, 10, 10, {0, 0}},
    {"FixedColumnOfADataRow", kPlain, 10, 60, {0, 2}},
    {"DataCell", kPlain, 70, 30, {1, 1}},
    {"LastPixelOfACell", kPlain, 63, 23, {0, 0}},
    {"GridLineBelongsToTheCellBefore", kPlain, 64, 24, {0, 0}},
    {"FirstPixelAfterTheGridLine", kPlain, 65, 25, {1, 1}},
    {"PastTheLastColumn", kPlain, 330, 30, {-1, 1}},
    {"PastTheLastRow", kPlain, 70, 130, {1, -1}},
    {"OutsideTheView", kPlain, 400, -1, {-1, -1}},
    {"FixedCellWhileScrolled", kScrolled, 10, 10, {0, 0}},
    {"DataCellWhileScrolled", kScrolled, 70, 30, {4, 6}},
    {"ScrolledCellFurtherOn", kScrolled, 200, 60, {6, 7}},
    {"HiddenColumnIsSkipped", [](TGridGeometry &g) { g.SetColWidths(2, -1); }, 130, 30, {3, 1}},
};

INSTANTIATE_TEST_SUITE_P(Cases, GridMouseToCell, ::testing::ValuesIn(kMouseCases),
    [](const auto &row) { return std::string(row.param.name); });

struct VisibleCase
{
    const char *name;
    int height;
    int topRow;
    int visible;
    // The largest TopRow the grid accepts; a request beyond it is clamped, as the case asking for
    // 9 and ending at 7 shows.
    int maxTopRow;
};

class GridVisibleRows : public ::testing::TestWithParam<VisibleCase>
{ };

// Ten rows of 24 pixels and a fixed row: row r (from TopRow t) starts at 25 * (r - t + 1).
TEST_P(GridVisibleRows, CountsOnlyWholeRowsAndScrollsNoFurtherThanTheLastWholeRow)
{
    const VisibleCase &c = GetParam();
    TGridGeometry grid = makeGrid(5, 10, 400, c.height);
    grid.SetTopRow(c.topRow);
    EXPECT_EQ(grid.VisibleRowCount(), c.visible);
    EXPECT_EQ(grid.MaxTopRow(), c.maxTopRow);

    // From here the largest TopRow is tested by its effect: with it the last row, 9, must end
    // within the view.
    grid.SetTopRow(c.maxTopRow);
    const QRect last = grid.CellRect(1, 9);
    if (c.visible > 0) {
        EXPECT_LE(last.y() + last.height(), c.height) << "the last row shows whole";
    }
    // One row less must cut the last row off, or the maximum would be too large. This cannot be
    // tried when the maximum is already the first row after the fixed ones, nor when no whole row
    // fits.
    if (c.visible > 0 && c.maxTopRow > grid.FixedRows()) {
        grid.SetTopRow(c.maxTopRow - 1);
        const QRect before = grid.CellRect(1, 9);
        EXPECT_GT(before.y() + before.height(), c.height) << "one row up it does not";
    }
}

// A height of 100 leaves 75 pixels below the fixed row, three rows of 25, so the last three rows
// start at 10 - 3 = 7. At 99 the third row loses just its grid line and still counts as whole; at
// 90 it loses cell pixels and does not. At 40 no row fits, yet scrolling still reaches the last
// row.
const VisibleCase kVisibleCases[] = {
    {"ExactFit", 100, 1, 3, 7},
    {"PartialLastRow", 90, 1, 2, 8},
    {"GridLineOfTheLastRowCut", 99, 1, 3, 7},
    {"ScrolledToTheEnd", 100, 7, 3, 7},
    {"TopRowBeyondTheEndIsClamped", 100, 9, 3, 7},
    {"NoRoomForAWholeRow", 40, 1, 0, 9},
    {"EverythingFits", 600, 1, 9, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, GridVisibleRows, ::testing::ValuesIn(kVisibleCases),
    [](const auto &row) { return std::string(row.param.name); });

TEST(GridGeometry, RaisingFixedColsWhileScrolledKeepsLeftColAfterThem)
{
    TGridGeometry grid = makeGrid(20, 5);
    grid.SetLeftCol(2);
    grid.SetCol(2);
    // Frozen data columns: the two columns after the indicator become fixed once scrolled.
    grid.SetFixedCols(3);
    // Columns 0 to 2 are now fixed, so both the scroll position and the current column are pushed
    // from 2 to 3, the first column that may hold them.
    EXPECT_EQ(grid.LeftCol(), 3);
    EXPECT_EQ(grid.Col(), 3) << "the current cell never stays on a fixed column";
    EXPECT_EQ(grid.CellRect(1, 1).x(), 65);
    EXPECT_EQ(grid.CellRect(2, 1).x(), 130);
    EXPECT_EQ(grid.CellRect(3, 1).x(), 195);

    grid.SetLeftCol(10);
    EXPECT_EQ(grid.CellRect(2, 1).x(), 130) << "frozen columns stay where they were";
    EXPECT_EQ(grid.CellRect(10, 1).x(), 195);
    // Frozen column 2 covers 130 to 194 and hides the scrolled-out columns beneath it; 195 is
    // where column 10 begins.
    EXPECT_EQ(grid.MouseCoord(140, 30).X, 2);
    EXPECT_EQ(grid.MouseCoord(200, 30).X, 10);

    grid.SetFixedCols(1);
    EXPECT_EQ(grid.LeftCol(), 10) << "lowering the fixed count keeps the scroll";
    EXPECT_EQ(grid.CellRect(10, 1).x(), 65);
}

TEST(GridGeometry, ShrinkingRowCountClampsRowAndTopRow)
{
    TGridGeometry grid = makeGrid(5, 100);
    // TopRow and Row both lie past the later count of 50, so each has to be brought back: Row to
    // the last line, TopRow to 50 - 275 / 25 = 39.
    grid.SetTopRow(70);
    grid.SetRow(80);
    grid.SetRowCount(50);
    EXPECT_EQ(grid.Row(), 49);
    EXPECT_EQ(grid.TopRow(), 39) << "rows 39 to 49 fill the 275 pixels below the fixed row";
    EXPECT_EQ(grid.TopRow(), grid.MaxTopRow());

    // The fixed count must stay below the line count, so one row leaves no room for a fixed one,
    // and row 0 may then be current.
    grid.SetRowCount(1);
    EXPECT_EQ(grid.FixedRows(), 0) << "the fixed rows give way to the count";
    EXPECT_EQ(grid.Row(), 0);
    EXPECT_EQ(grid.TopRow(), 0);
}

TEST(GridGeometry, ResizingTheViewClampsTheScroll)
{
    TGridGeometry grid = makeGrid(5, 10, 400, 100);
    grid.SetTopRow(7);
    // The taller view has 125 pixels below the fixed row, room for five rows, so the largest
    // TopRow drops from 7 to 10 - 5 = 5.
    grid.SetClientSize(400, 150);
    EXPECT_EQ(grid.TopRow(), 5);
    // Making row 9 taller raises the largest TopRow to 8, since 25 + 100 pixels fill the 125; a
    // larger limit does not move the present scroll.
    grid.SetRowHeights(9, 100);
    EXPECT_EQ(grid.TopRow(), 5) << "still within the largest TopRow";
    grid.SetTopRow(9);
    EXPECT_EQ(grid.TopRow(), 8) << "row 8 and the tall row 9 fill the view";
}

TEST(GridGeometry, ClampInViewScrollsAsLittleAsPossible)
{
    TGridGeometry grid = makeGrid(5, 100, 400, 100);
    // The view holds three whole rows. Row 10 is below them and is brought in at the bottom, with
    // rows 8 to 10 showing; row 5 is later above them and is brought in at the top.
    grid.ClampInView(1, 10);
    EXPECT_EQ(grid.TopRow(), 8) << "row 10 becomes the last whole row";
    grid.ClampInView(1, 9);
    EXPECT_EQ(grid.TopRow(), 8) << "a row in view moves nothing";
    grid.ClampInView(1, 5);
    EXPECT_EQ(grid.TopRow(), 5);
    grid.ClampInView(0, 0);
    EXPECT_EQ(grid.TopRow(), 5) << "fixed cells are always in view";
    EXPECT_EQ(grid.LeftCol(), 1);
}

TEST(GridGeometry, LineSizesAndTheirDefaults)
{
    TGridGeometry grid = makeGrid(10, 10);
    struct Case
    {
        const char *name;
        int set;
        int read;
    };
    // Negative sizes all read back as -1, which keeps a hidden line apart from an empty one of
    // size 0, though both are drawn with no width. The cases follow each other on the same column,
    // so each also replaces the size before it.
    const Case cases[] = {
        {"custom", 100, 100},
        {"hidden", -1, -1},
        {"any negative hides", -7, -1},
        {"empty", 0, 0},
        {"default", 64, 64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        grid.SetColWidths(3, c.set);
        EXPECT_EQ(grid.ColWidths(3), c.read);
        EXPECT_EQ(grid.CellRect(3, 1).width(), std::max(c.read, 0));
    }

    // A custom width and a hidden column are set up first, so that the new default has sizes of
    // both kinds to discard; the count of stored sizes going to zero shows that they are dropped,
    // not just overruled.
    grid.SetColWidths(2, 100);
    grid.SetColWidths(3, -1);
    grid.SetDefaultColWidth(50);
    EXPECT_EQ(grid.ColWidths(2), 50) << "a new default applies to every line";
    EXPECT_EQ(grid.ColWidths(3), 50);
    EXPECT_EQ(grid.Cols().Sizes().StoredCount(), 0);
    EXPECT_EQ(grid.RowHeights(3), 24) << "the other axis keeps its sizes";
}

TEST(GridGeometry, LineSumsWithAndWithoutGridLines)
{
    TGridGeometry grid = makeGrid(10, 10);
    grid.SetColWidths(2, -1);
    grid.SetColWidths(3, 10);
    struct Case
    {
        const char *name;
        int first;
        int last;
        // Sizes are the cells alone, extents add a grid line to each line that has a size. The
        // hidden column 2 adds nothing to either, and the 10 pixel column 3 adds 10 and 11.
        qint64 sizes;
        qint64 extents;
    };
    // The range -3 to 12 is cut to columns 0 to 9: eight of default width, the narrow one and the
    // hidden one. A reversed range sums to zero.
    const Case cases[] = {
        {"one line", 1, 1, 64, 65},
        {"over a hidden and a narrow line", 1, 4, 64 + 10 + 64, 65 + 11 + 65},
        {"clamped to the axis", -3, 12, 8 * 64 + 10, 8 * 65 + 11},
        {"last before first", 4, 3, 0, 0},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE names the case in a failure message, as all cases share the same two
        // checks.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grid.Cols().SizeSum(c.first, c.last), c.sizes);
        EXPECT_EQ(grid.Cols().ExtentSum(c.first, c.last), c.extents);
    }
}

TEST(GridGeometry, AMovedLineTakesItsSizeAndTheCurrentLineAlong)
{
    TGridGeometry grid = makeGrid(10, 10);
    grid.SetColWidths(2, 100);
    grid.SetCol(2);
    // Columns 3 to 5 move down by one to fill the gap, so column 2 now has the default width of
    // the former column 3.
    grid.Cols().MoveLine(2, 5);
    EXPECT_EQ(grid.ColWidths(5), 100);
    EXPECT_EQ(grid.ColWidths(2), 64);
    EXPECT_EQ(grid.Col(), 5);

    grid.SetCol(4);
    // This time the move goes backwards and columns 1 to 6 shift up: the current column goes from
    // 4 to 5 and the wide one from 5 to 6.
    grid.Cols().MoveLine(7, 1);
    EXPECT_EQ(grid.Col(), 5) << "lines between shift by one";
    EXPECT_EQ(grid.ColWidths(6), 100);
}

// What a refused change must leave as it was.
struct Snapshot
{
    int cols, rows, fixedCols, fixedRows, col, row, leftCol, topRow, width1, height1;
    int defaultWidth, defaultHeight, lineWidth;

    explicit Snapshot(const TGridGeometry &g)
        : cols(g.ColCount())
        , rows(g.RowCount())
        , fixedCols(g.FixedCols())
        , fixedRows(g.FixedRows())
        , col(g.Col())
        , row(g.Row())
        , leftCol(g.LeftCol())
        , topRow(g.TopRow())
        , width1(g.ColWidths(1))
        , height1(g.RowHeights(1))
        , defaultWidth(g.DefaultColWidth())
        , defaultHeight(g.DefaultRowHeight())
        , lineWidth(g.GridLineWidth())
    { }
    // The defaulted comparison covers each member, so a value added above is compared without
    // further change, provided the constructor fills it.
    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

struct BadCase
{
    const char *name;
    std::function<void(TGridGeometry &)> call;
    QString message;
};

class GridBadInput : public ::testing::TestWithParam<BadCase>
{ };

TEST_P(GridBadInput, IsRefusedNamingPropertyAndValueAndChangesNothing)
{
    const BadCase &c = GetParam();
    TGridGeometry grid = makeGrid(5, 5);
    // A width and a current row that differ from the defaults, so that a refused call which reset
    // the grid would be noticed too.
    grid.SetColWidths(1, 30);
    grid.SetRow(3);
    const Snapshot before(grid);
    // Caught by hand because the message is compared as well; another exception type is not caught
    // here and fails the test.
    try {
        c.call(grid);
        ADD_FAILURE() << "not refused";
    } catch (const EInvalidGridOperation &e) {
        EXPECT_EQ(e.message(), c.message);
    }
    EXPECT_TRUE(Snapshot(grid) == before);
}

// The messages are matched exactly. A bad index is written in brackets after the property, as in
// ColWidths[5], while a bad value follows an equals sign. MoveLine has no property of its own and
// reports its index under the axis's size property, RowHeights.
const BadCase kBadCases[] = {
    {"NegativeRowCount", [](TGridGeometry &g) { g.SetRowCount(-1); },
        u"RowCount = -1: линий должно быть не меньше одной"_s},
    {"ZeroColCount", [](TGridGeometry &g) { g.SetColCount(0); },
        u"ColCount = 0: линий должно быть не меньше одной"_s},
    {"NegativeFixedCols", [](TGridGeometry &g) { g.SetFixedCols(-1); },
        u"FixedCols = -1: значение не может быть отрицательным"_s},
    {"FixedRowsNotBelowTheCount", [](TGridGeometry &g) { g.SetFixedRows(5); },
        u"FixedRows = 5: фиксированных линий должно быть меньше, чем RowCount (5)"_s},
    {"ColOnAFixedColumn", [](TGridGeometry &g) { g.SetCol(0); },
        u"Col = 0: линия фиксирована (FixedCols = 1)"_s},
    {"RowPastTheLast", [](TGridGeometry &g) { g.SetRow(5); },
        u"Row = 5: нет такой линии (RowCount = 5)"_s},
    {"NegativeRow", [](TGridGeometry &g) { g.SetRow(-2); },
        u"Row = -2: нет такой линии (RowCount = 5)"_s},
    {"WidthOutsideTheGrid", [](TGridGeometry &g) { g.SetColWidths(5, 10); },
        u"ColWidths[5]: нет такой линии (ColCount = 5)"_s},
    {"HeightReadOutsideTheGrid", [](TGridGeometry &g) { g.RowHeights(-1); },
        u"RowHeights[-1]: нет такой линии (RowCount = 5)"_s},
    {"NegativeDefaultHeight", [](TGridGeometry &g) { g.SetDefaultRowHeight(-3); },
        u"DefaultRowHeight = -3: значение не может быть отрицательным"_s},
    {"NegativeGridLineWidth", [](TGridGeometry &g) { g.SetGridLineWidth(-1); },
        u"GridLineWidth = -1: значение не может быть отрицательным"_s},
    {"HugeRowCount", [](TGridGeometry &g) { g.SetRowCount(2147483647); },
        u"RowCount = 2147483647: значение не может быть больше 16777215"_s},
    {"HugeDefaultWidth", [](TGridGeometry &g) { g.SetDefaultColWidth(2147483647); },
        u"DefaultColWidth = 2147483647: значение не может быть больше 16777215"_s},
    {"HugeGridLineWidth", [](TGridGeometry &g) { g.SetGridLineWidth(16777216); },
        u"GridLineWidth = 16777216: значение не может быть больше 16777215"_s},
    {"HugeRowHeight", [](TGridGeometry &g) { g.SetRowHeights(2, 2147483647); },
        u"RowHeights = 2147483647: значение не может быть больше 16777215"_s},
    {"MoveFromOutsideTheGrid", [](TGridGeometry &g) { g.Rows().MoveLine(7, 1); },
        u"RowHeights[7]: нет такой линии (RowCount = 5)"_s},
};

INSTANTIATE_TEST_SUITE_P(Cases, GridBadInput, ::testing::ValuesIn(kBadCases),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
} // namespace kiv
