/*
 * Checks the grid's painting in two ways: by the cells that the probe grid records in drawn, and
 * by the pixels of rendered images. The Painting tests cover the order of cells, their state
 * flags, nested drawing, the number of paint events, and exceptions; the Pixels tests cover lines,
 * colours, the focus rectangle, clipping and button frames. The record keeps growing from pass to
 * pass, so a test clears it before the pass it wants to look at. Paints still pending are flushed
 * with processEvents first wherever they would upset a count.
 */
#include "gridprobe.h"
#include "platform/core/exceptions.h"
#include "platform/ui/exceptionboundary.h"
#include "platform/ui/tcolor.h"

#include <QEvent>
#include <QStyle>
#include <QStyleOption>

namespace kiv {
namespace {

using Painting = GridFixture<TProbeGrid>;

// Counts the paint events an object receives.
class PaintCounter : public QObject
{
public:
    int count = 0;

protected:
    // Returning false lets the event go on to the watched object, so counting does not keep it
    // from painting. The comparison adds 1 for a paint event and 0 for others.
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

QColor pixel(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

// The 400 x 200 viewport of 64 x 24 cells with 1-pixel lines shows columns 0 to 6 (the last one
// in part) and rows 0 to 7.
constexpr int kLastShownCol = 6;
// Lines included, a column takes 65 pixels and a row 25. Column 6 starts at x 390 and shows ten
// pixels, while eight rows fill the 200 pixels exactly.
constexpr int kLastShownRow = 7;

// Lists the cells of one pass block by block: data cells, fixed column, title row, and the corner
// last; within a block it goes row by row from left to right. For a view at 4,9 the data block is
// columns 4 to 9 and rows 9 to 15. With the other blocks that makes 42 + 7 + 6 + 1 = 56 cells. It
// holds for one fixed column and row and for default sizes.
std::vector<std::pair<int, int>> expectedOrder(int leftCol, int topRow)
{
    std::vector<std::pair<int, int>> order;
    const auto block = [&order](int firstCol, int lastCol, int firstRow, int lastRow) {
        for (int row = firstRow; row <= lastRow; ++row)
            for (int col = firstCol; col <= lastCol; ++col)
                order.emplace_back(col, row);
    };
    block(leftCol, leftCol + kLastShownCol - 1, topRow, topRow + kLastShownRow - 1);
    block(0, 0, topRow, topRow + kLastShownRow - 1);
    block(leftCol, leftCol + kLastShownCol - 1, 0, 0);
    block(0, 0, 0, 0);
    return order;
}

// Reduces the record to column and row pairs in drawing order; a cell drawn twice appears twice.
std::vector<std::pair<int, int>> drawnOrder(const TProbeGrid &grid)
{
    std::vector<std::pair<int, int>> order;
    for (const DrawnCell &cell : grid.drawn)
        order.emplace_back(cell.col, cell.row);
    return order;
}

TEST_F(Painting, onePassDrawsEveryVisibleCellOnceInTheDocumentedOrder)
{
    grid->SetColCount(20);
    grid->SetRowCount(30);
    for (const auto &[left, top] : {std::pair {1, 1}, std::pair {4, 9}}) {
        SCOPED_TRACE(QStringLiteral("left %1 top %2").arg(left).arg(top).toStdString());
        grid->SetLeftCol(left);
        grid->SetTopRow(top);
        grid->drawn.clear();
        render();
        EXPECT_EQ(drawnOrder(*grid), expectedOrder(left, top));
    }
}

TEST_F(Painting, stateFlagsMarkFixedCellsTheCurrentCellAndWithRowSelectItsRow)
{
    grid->SetColCount(6);
    grid->SetRowCount(6);
    // The grid needs the focus here, since gdFocused is expected on the current cell.
    grid->FocusCell(2, 3, true);
    struct Case
    {
        const char *name;
        TGridOptions options;
    };
    // Both cases start from the same options, so goRowSelect is the one difference between them.
    const TGridOptions plain = grid->Options() - TGridOptions {goRangeSelect};
    for (const Case &c :
        {Case {"cell", plain}, Case {"row select", plain + TGridOptions {goRowSelect}}}) {
        SCOPED_TRACE(c.name);
        grid->SetOptions(c.options);
        grid->drawn.clear();
        render();
        const bool rowSelect = c.options.contains(goRowSelect);
        for (const DrawnCell &cell : grid->drawn) {
            SCOPED_TRACE(QStringLiteral("cell %1,%2").arg(cell.col).arg(cell.row).toStdString());
            const bool fixed = cell.col == 0 || cell.row == 0;
            const bool current = cell.col == 2 && cell.row == 3;
            // With row select the whole of row 3 is selected apart from its fixed cell 0,3, but
            // gdFocused stays with 2,3 alone.
            const bool selected = !fixed && (current || (rowSelect && cell.row == 3));
            EXPECT_EQ(cell.state.contains(gdFixed), fixed);
            EXPECT_EQ(cell.state.contains(gdSelected), selected);
            EXPECT_EQ(cell.state.contains(gdFocused), current);
        }
    }
}

TEST_F(Painting, theCurrentCellIsNotFocusedWhenTheGridHasNoFocus)
{
    grid->FocusCell(2, 2, true);
    // The focus goes to the form, after which the current cell must keep gdSelected and lose
    // gdFocused.
    m_form->Handle()->setFocus();
    QCoreApplication::processEvents();
    grid->drawn.clear();
    render();
    ASSERT_NE(grid->find(2, 2), nullptr);
    EXPECT_TRUE(grid->find(2, 2)->state.contains(gdSelected));
    EXPECT_FALSE(grid->find(2, 2)->state.contains(gdFocused));
}

TEST_F(Painting, drawingACellNowFromDrawCellDrawsItOnceWithoutRecursion)
{
    // The two cells ask for each other, and 2,2 also asks for itself. This would recurse without
    // end if a request for a cell already being drawn were not ignored.
    grid->onDraw = [](TProbeGrid &g, int col, int row, const TRect &) {
        if (col == 2 && row == 2) {
            g.DrawCellNow(3, 3);
            g.DrawCellNow(2, 2);
        }
        if (col == 3 && row == 3)
            g.DrawCellNow(2, 2);
    };
    QCoreApplication::processEvents();
    grid->drawn.clear();
    render();
    const auto order = drawnOrder(*grid);
    // The probe records a cell before it calls onDraw, so a cell drawn on request comes right
    // after the one that asked for it.
    const auto first = std::find(order.begin(), order.end(), std::pair {2, 2});
    ASSERT_NE(first, order.end());
    ASSERT_NE(first + 1, order.end());
    // At the request of (2, 2), whose own request of (2, 2) and the nested one were left alone.
    EXPECT_EQ(*(first + 1), (std::pair {3, 3}));
    EXPECT_EQ(*(first + 2), (std::pair {3, 2}));
    // In its own place (3, 3) asks for (2, 2), which is drawn at once, once.
    const auto own = std::find(first + 2, order.end(), std::pair {3, 3});
    // The search began two places after the first 2,2, which skips the 3,3 drawn on request and
    // finds the one drawn in its own turn.
    ASSERT_NE(own, order.end());
    ASSERT_NE(own + 1, order.end());
    EXPECT_EQ(*(own + 1), (std::pair {2, 2}));
    EXPECT_EQ(*(own + 2), (std::pair {4, 3}));
    // Once in its own turn and once on request, for both cells.
    EXPECT_EQ(grid->countOf(2, 2), 2);
    EXPECT_EQ(grid->countOf(3, 3), 2);
}

TEST_F(Painting, exactlyOnePaintEventFollowsAnInvalidationAndPaintingAsksForNoMore)
{
    PaintCounter counter;
    viewportOf()->installEventFilter(&counter);
    // Invalidating from inside a pass must not schedule another one.
    grid->onDraw = [](TProbeGrid &g, int col, int row, const TRect &) {
        if (col == 1 && row == 1)
            g.InvalidateGrid();
    };
    for (const auto &[name, invalidate] : {std::pair<const char *, std::function<void()>> {
                                               "cell", [this] { grid->InvalidateCell(2, 2); }},
             {"row", [this] { grid->InvalidateRow(3); }},
             {"column", [this] { grid->InvalidateCol(2); }},
             {"grid", [this] { grid->InvalidateGrid(); }}}) {
        SCOPED_TRACE(name);
        // Paints left over from the set-up or the previous case are flushed before the count
        // starts.
        QCoreApplication::processEvents();
        counter.count = 0;
        invalidate();
        // The first round delivers the paint; the second gives one wrongly scheduled during that
        // paint a chance to arrive and raise the count to 2.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.count, 1);
    }
    viewportOf()->removeEventFilter(&counter);
}

TEST_F(Painting, anExceptionInDrawCellEndsThePassAndIsReportedOnce)
{
    QStringList reported;
    // The handler is set for the whole application and holds a reference to the local list, so it
    // is taken out again at the end of the test.
    setApplicationExceptionHandler(
        [&reported](const Exception &e) { reported.append(e.message()); });
    grid->onDraw = [](TProbeGrid &, int col, int row, const TRect &) {
        if (col == 2 && row == 2)
            throw Exception(QStringLiteral("сбой рисования"));
    };
    PaintCounter counter;
    viewportOf()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.count = 0;
    grid->drawn.clear();
    grid->InvalidateGrid();
    QCoreApplication::processEvents();
    // The pass stopped at the failing cell.
    ASSERT_FALSE(grid->drawn.empty());
    // The cell is recorded before its handler throws, so the last record is the failing cell
    // itself.
    EXPECT_EQ(grid->drawn.back().col, 2);
    EXPECT_EQ(grid->drawn.back().row, 2);
    // Failing again (as the report's own repaints would) reports nothing more.
    grid->InvalidateGrid();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Two invalidations gave two paint events, both failing at the same cell, but a single report.
    EXPECT_EQ(counter.count, 2);
    EXPECT_EQ(reported, QStringList {QStringLiteral("сбой рисования")});
    // A good pass ends the run: the next failure is reported again.
    grid->onDraw = nullptr;
    // With no handler this pass runs to its end, which is what allows the next failure to be
    // reported.
    grid->InvalidateGrid();
    QCoreApplication::processEvents();
    grid->onDraw
        = [](TProbeGrid &, int, int, const TRect &) { throw Exception(QStringLiteral("снова")); };
    grid->InvalidateGrid();
    QCoreApplication::processEvents();
    EXPECT_EQ(reported.size(), 2);
    viewportOf()->removeEventFilter(&counter);
    setApplicationExceptionHandler({});
}

TEST_F(Painting, scrollingTheDataAreaByPixelsRepaintsOnlyWhatItUncovers)
{
    grid->SetColCount(20);
    grid->SetRowCount(40);
    QCoreApplication::processEvents();
    grid->drawn.clear();
    // The view moved one row down: the pixels move up by a row and its grid line.
    grid->ScrollDataArea(0, -25);
    QCoreApplication::processEvents();
    // The uncovered bottom row (row 7 of the view) and the fixed column are drawn again, the
    // title row is not (the platform may repaint the rest rather than move its pixels).
    EXPECT_GT(grid->countOf(3, 7), 0);
    EXPECT_GT(grid->countOf(0, 4), 0);
    EXPECT_EQ(grid->countOf(3, 0), 0);
}

TEST_F(Painting, aHiddenGridPaintsNothing)
{
    grid->Hide();
    QCoreApplication::processEvents();
    // The record is emptied after the hiding has been processed, so anything found in it comes
    // from the invalidation.
    grid->drawn.clear();
    grid->InvalidateGrid();
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid->drawn.empty());
    grid->Show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid->drawn.empty());
}

class Pixels : public Painting
{
protected:
    void SetUp() override
    {
        Painting::SetUp();
        // Six columns of 65 pixels and six rows of 25 take 390 by 150, so the whole grid fits into
        // the viewport without scrolling.
        grid->SetColCount(6);
        grid->SetRowCount(6);
    }
    // The first pixel column of the grid line after the column, and of the one after the row.
    int lineX(int col) const
    {
        // Column 0 covers x 0 to 63, so lineX(0) is 64; column 2 starts at 130, so lineX(2) is 194
        // at the default width.
        return grid->Geometry().Cols().Position(col) + grid->Geometry().Cols().CellSize(col);
    }
    int lineY(int row) const
    {
        return grid->Geometry().Rows().Position(row) + grid->Geometry().Rows().CellSize(row);
    }
};

TEST_F(Pixels, gridLinesLieWhereTheGeometrySaysAndVanishWithTheirOption)
{
    const QColor window = ColorToQColor(clWindow);
    const QColor face = ColorToQColor(clBtnFace);
    const QColor silver = ColorToQColor(clSilver);
    const QColor black = ColorToQColor(clBlack);
    // The changed sizes move the probed data lines to x 130 + 40 = 170 and y 75 + 30 = 105, so
    // lines drawn at the default spacing would be missed.
    grid->SetColWidths(2, 40);
    grid->SetRowHeights(3, 30);
    struct Case
    {
        const char *name;
        TGridOption off;
        bool vertical;
        bool fixed;
    };
    const Case cases[] {{"data vertical", goVertLine, true, false},
        {"data horizontal", goHorzLine, false, false},
        {"fixed vertical", goFixedVertLine, true, true},
        {"fixed horizontal", goFixedHorzLine, false, true}};
    const TGridOptions all = grid->Options();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A data line crosses data cells; a fixed one the fixed column or row.
        const auto probe = [&](const QImage &image) {
            if (c.vertical)
                return c.fixed
                    ? pixel(image, lineX(0), grid->CellRect(0, 3).toQRect().center().y())
                    : pixel(image, lineX(2), grid->CellRect(2, 3).toQRect().center().y());
            return c.fixed ? pixel(image, grid->CellRect(2, 0).toQRect().center().x(), lineY(0))
                           : pixel(image, grid->CellRect(2, 3).toQRect().center().x(), lineY(3));
        };
        // All options are restored first, so that the line taken away by the previous case is
        // back.
        grid->SetOptions(all);
        EXPECT_EQ(probe(render()), c.fixed ? black : silver);
        grid->SetOptions(all - TGridOptions {c.off});
        // With its line switched off, the pixel must show the background: button face among fixed
        // cells, window colour among data cells.
        EXPECT_EQ(probe(render()), c.fixed ? face : window);
    }
}

TEST_F(Pixels, fixedCellsAreButtonFaceAndDataCellsTheGridColour)
{
    const QImage image = render();
    // The centres are sampled because they are farthest from the grid lines: one cell of the fixed
    // column, one of the title row and one data cell.
    EXPECT_EQ(pixel(image, cellCenter(0, 3).x(), cellCenter(0, 3).y()), ColorToQColor(clBtnFace));
    EXPECT_EQ(pixel(image, cellCenter(3, 0).x(), cellCenter(3, 0).y()), ColorToQColor(clBtnFace));
    EXPECT_EQ(pixel(image, cellCenter(3, 3).x(), cellCenter(3, 3).y()), ColorToQColor(clWindow));
}

TEST_F(Pixels, theFocusRectangleSurroundsTheCurrentCellButNotWithRowSelect)
{
    grid->FocusCell(2, 2, true);
    const auto topEdgeDiffers = [this](const QImage &image, const QColor &background) {
        const QRect cell = grid->CellRect(2, 2).toQRect();
        // Counts the pixels along the cell's top edge that do not have the expected background,
        // out of 64 for a default column.
        int differing = 0;
        for (int x = cell.left(); x <= cell.right(); ++x)
            differing += pixel(image, x, cell.top()) != background;
        return differing;
    };
    // More than ten, and not all 64, lets a dotted rectangle pass as well: with every other pixel
    // set it would give about 32.
    EXPECT_GT(topEdgeDiffers(render(), ColorToQColor(clWindow)), 10);
    grid->SetOptions(grid->Options() + TGridOptions {goRowSelect});
    const QImage rowSelected = render();
    // With row select the edge must be highlight colour from end to end, so a single pixel of a
    // focus rectangle would fail here.
    EXPECT_EQ(topEdgeDiffers(rowSelected, ColorToQColor(clHighlight)), 0);
}

TEST_F(Pixels, aCellDrawnBeyondItsRectangleIsCutAtTheViewportNotAtTheCell)
{
    grid->SetBorderStyle(bsSingle);
    QCoreApplication::processEvents();
    // The corner is drawn last: its drawing over its neighbours stays.
    grid->onDraw = [](TProbeGrid &g, int col, int row, const TRect &rect) {
        if (col == 0 && row == 0) {
            // The filled rectangle reaches 30 pixels to the right of the corner cell and 10 below
            // it, and also 20 past the viewport's left and top edges.
            g.Canvas()->Brush()->SetColor(clRed);
            g.Canvas()->FillRect(
                TRect {rect.Left - 20, rect.Top - 20, rect.Right + 30, rect.Bottom + 10});
        }
    };
    QWidget *frame = grid->Handle();
    QImage image(frame->size(), QImage::Format_RGB32);
    // Magenta marks what nothing has painted, so such pixels cannot be taken for the red fill.
    image.fill(Qt::magenta);
    frame->render(&image);
    const QPoint origin = viewportOf()->mapTo(frame, QPoint(0, 0));
    // The image covers the frame as well, so viewport coordinates need this offset. Were it 0, the
    // probe at x - 1 would fall outside the image and prove nothing.
    ASSERT_GT(origin.x(), 0);
    const QColor red = ColorToQColor(clRed);
    // Beyond the cell, inside the viewport: painted.
    EXPECT_EQ(pixel(image, origin.x() + lineX(0) + 20, origin.y() + 5), red);
    // Both probes lie inside the overhang: 20 of the 30 pixels to the right, and 5 of the 10
    // below.
    EXPECT_EQ(pixel(image, origin.x() + 5, origin.y() + lineY(0) + 5), red);
    // Beyond the viewport, on the frame: not.
    EXPECT_NE(pixel(image, origin.x() - 1, origin.y() + 5), red);
    EXPECT_NE(pixel(image, origin.x() + 5, origin.y() - 1), red);
}

TEST_F(Pixels, buttonFramesComeFromTheStyle)
{
    // The style's own drawing of the same frames, beside the grid's.
    const auto styled = [](const QRect &rect, bool combo) {
        QImage image(rect.size(), QImage::Format_RGB32);
        // The background must be the one a data cell has, or pixels that the style leaves
        // untouched would count as differences.
        image.fill(ColorToQColor(clWindow));
        QPainter painter(&image);
        if (combo) {
            QStyleOptionComboBox option;
            // The image is just as large as the cell, so the frame is drawn from its origin; the
            // comparison below adds the cell's position back.
            option.rect = QRect(QPoint(0, 0), rect.size());
            option.palette = QApplication::palette();
            option.state = QStyle::State_Enabled | QStyle::State_Raised;
            option.subControls = QStyle::SC_ComboBoxArrow;
            QApplication::style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter);
        } else {
            QStyleOptionButton option;
            option.rect = QRect(QPoint(0, 0), rect.size());
            option.palette = QApplication::palette();
            option.state = QStyle::State_Enabled | QStyle::State_Raised;
            QApplication::style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter);
        }
        return image;
    };
    grid->onDraw = [](TProbeGrid &g, int col, int row, const TRect &rect) {
        if (row == 2 && col == 2)
            g.DrawButtonFrame(rect, false);
        if (row == 2 && col == 3)
            g.DrawComboButton(rect, false);
    };
    const QImage image = render();
    for (const auto &[col, combo] : {std::pair {2, false}, std::pair {3, true}}) {
        SCOPED_TRACE(combo ? "combo" : "button");
        const QRect cell = grid->CellRect(col, 2).toQRect();
        const QImage expected = styled(cell, combo);
        int differing = 0;
        int drawn = 0;
        for (int y = 0; y < cell.height(); ++y) {
            for (int x = 0; x < cell.width(); ++x) {
                const QRgb got = image.pixel(cell.x() + x, cell.y() + y);
                // Each pixel that is not the same as the style's counts, so one shifted or
                // recoloured pixel is enough to fail.
                differing += got != expected.pixel(x, y);
                drawn += QColor(got) != ColorToQColor(clWindow);
            }
        }
        EXPECT_EQ(differing, 0);
        // Two blank images would also match, so more than one row's worth of pixels must differ
        // from the window colour.
        EXPECT_GT(drawn, cell.width());
    }
}

TEST_F(Pixels, afterASidewaysScrollTheFixedColumnStaysWhereItWas)
{
    grid->SetColCount(20);
    const QImage before = render();
    grid->SetLeftCol(5);
    ASSERT_EQ(grid->LeftCol(), 5);
    // Clearing here leaves just the pass after the scroll in the record, which the two lookups at
    // the end depend on.
    grid->drawn.clear();
    const QImage after = render();
    // Compares x 0 to 64, the fixed column with its line, and y 0 to 148, down to the end of row
    // 5. ASSERT stops at the first difference instead of reporting thousands of pixels.
    for (int y = 0; y < lineY(5); ++y) {
        for (int x = 0; x <= lineX(0); ++x)
            ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
    }
    // Right after the fixed column comes the first scrolled column.
    EXPECT_EQ(grid->CellRect(5, 1).Left, lineX(0) + 1);
    // Column 5 is drawn now, and column 1, scrolled out of view, must not be drawn at all.
    ASSERT_NE(grid->find(5, 1), nullptr);
    EXPECT_EQ(grid->find(1, 1), nullptr);
}

} // namespace
} // namespace kiv
