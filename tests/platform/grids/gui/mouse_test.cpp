/*
 * Sends mouse events to the grid's viewport and checks what a drag, click or hover does there. The
 * fixture sets up a 10 by 10 grid with sizing and moving of both columns and rows switched on,
 * then empties the log, so that what a test reads back through logged() comes from its own
 * actions. drag() is the common path, after which the tests compare sizes, the current cell and
 * the logged notices. Points are taken from CellRect, so a test that changes a size first must
 * work out its points afterwards.
 */
#include "gridprobe.h"

#include <QCursor>
#include <QToolTip>

namespace kiv {
namespace {

class Mouse : public GridFixture<TProbeGrid>
{
protected:
    void SetUp() override
    {
        // The base goes first, since the lines below already use the grid it provides.
        GridFixture<TProbeGrid>::SetUp();
        grid->SetColCount(10);
        grid->SetRowCount(10);
        // The four options are added to those the grid already has, so its other defaults stay in
        // force.
        grid->SetOptions(
            grid->Options() + TGridOptions {goColSizing, goRowSizing, goColMoving, goRowMoving});
        grid->log.clear();
    }
    // The last pixel of a column's cell, where sizing takes it.
    QPoint columnEnd(int col) const
    {
        // QRect::right() is the last pixel inside the cell: with 64-pixel columns and 1-pixel
        // lines, column 2 starts at x 130 and this gives 193.
        const QRect cell = grid->CellRect(col, 0).toQRect();
        return {cell.right(), cell.center().y()};
    }
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(viewportOf(), Qt::LeftButton, Qt::NoModifier, from);
        // The stop half-way makes the drag arrive as more than one move, so a notice sent per move
        // instead of per drag would be counted twice.
        QTest::mouseMove(viewportOf(), (from + to) / 2);
        QTest::mouseMove(viewportOf(), to);
        QTest::mouseRelease(viewportOf(), Qt::LeftButton, Qt::NoModifier, to);
    }
};

TEST_F(Mouse, sizingAColumnInTheTitleRowGivesOneNoticeAndNoClick)
{
    drag(columnEnd(2), columnEnd(2) + QPoint(25, 0));
    EXPECT_EQ(grid->ColWidths(2), 64 + 25);
    EXPECT_EQ(logged(QStringLiteral("widths")).size(), 1);
    EXPECT_EQ(logged(QStringLiteral("click")), QStringList {});
    EXPECT_EQ(logged(QStringLiteral("header")), QStringList {});
    EXPECT_EQ(
        logged(QStringLiteral("mouseup")), QStringList {QStringLiteral("mouseup sizing=yes")});
    // The current cell stayed.
    EXPECT_EQ(grid->Col(), 1);
}

TEST_F(Mouse, sizingARowInTheFixedColumn)
{
    const QRect cell = grid->CellRect(0, 3).toQRect();
    // The press is on the cell's last pixel row but at mid-width, away from the column's border,
    // so the height is what changes.
    drag(QPoint(cell.center().x(), cell.bottom()), QPoint(cell.center().x(), cell.bottom() + 10));
    EXPECT_EQ(grid->RowHeights(3), 24 + 10);
    EXPECT_EQ(logged(QStringLiteral("heights")).size(), 1);
    EXPECT_EQ(logged(QStringLiteral("click")), QStringList {});
}

TEST_F(Mouse, noSizingWithoutItsOption)
{
    // Moving goes off together with sizing, so that the drag cannot turn into a column move
    // instead.
    grid->SetOptions(grid->Options() - TGridOptions {goColSizing, goColMoving});
    drag(columnEnd(2), columnEnd(2) + QPoint(25, 0));
    EXPECT_EQ(grid->ColWidths(2), 64);
    EXPECT_EQ(logged(QStringLiteral("widths")), QStringList {});
}

TEST_F(Mouse, draggingATitleMovesTheColumnOnce)
{
    // The odd width marks the column: after the move it is found at 5, while the old column 4,
    // still 64 wide, has shifted down to 3.
    grid->SetColWidths(3, 50);
    drag(cellCenter(3, 0), cellCenter(5, 0));
    EXPECT_EQ(logged(QStringLiteral("moved")), QStringList {QStringLiteral("moved col 3->5")});
    // The width went with the column.
    EXPECT_EQ(grid->ColWidths(5), 50);
    EXPECT_EQ(grid->ColWidths(3), 64);
    EXPECT_EQ(logged(QStringLiteral("header")), QStringList {});
    EXPECT_EQ(logged(QStringLiteral("click")), QStringList {});
}

TEST_F(Mouse, draggingAFixedCellMovesTheRow)
{
    drag(cellCenter(0, 4), cellCenter(0, 2));
    EXPECT_EQ(logged(QStringLiteral("moved")), QStringList {QStringLiteral("moved row 4->2")});
}

TEST_F(Mouse, clickingATitleOrAFixedCellIsAHeaderClick)
{
    // Moving is switched on, yet a press and release at one point must end as a header click and
    // not as a move.
    for (const auto &[name, point, expected] :
        {std::tuple {"column", cellCenter(4, 0), "header col 4"},
            std::tuple {"row", cellCenter(0, 6), "header row 6"}}) {
        SCOPED_TRACE(name);
        grid->log.clear();
        QTest::mouseClick(viewportOf(), Qt::LeftButton, Qt::NoModifier, point);
        EXPECT_EQ(logged(QStringLiteral("header")), QStringList {QString::fromUtf8(expected)});
        EXPECT_EQ(logged(QStringLiteral("moved")), QStringList {});
    }
}

TEST_F(Mouse, clickingADataCellMakesItCurrentAndClicks)
{
    QTest::mouseClick(viewportOf(), Qt::LeftButton, Qt::NoModifier, cellCenter(3, 4));
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(grid->Row(), 4);
    EXPECT_EQ(logged(QStringLiteral("click")), QStringList {QStringLiteral("click")});
    EXPECT_EQ(logged(QStringLiteral("mouseup")), QStringList {QStringLiteral("mouseup sizing=no")});
}

TEST_F(Mouse, theHintFollowsThePointAtOnce)
{
    for (const auto &[col, row] : {std::pair {2, 3}, std::pair {3, 3}, std::pair {0, 1}}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(col).arg(row).toStdString());
        // Nothing waits between the move and the reads, so the hint and the tooltip must have
        // changed by the time mouseMove returns.
        QTest::mouseMove(viewportOf(), cellCenter(col, row));
        const QString expected = QStringLiteral("ячейка %1,%2").arg(col).arg(row);
        EXPECT_EQ(grid->Hint(), expected);
        EXPECT_EQ(QToolTip::text(), expected);
    }
    // Past the last line there is none.
    grid->SetColCount(3);
    // Three columns of 65 pixels and three rows of 25, lines included, end at 195 and 75, well
    // short of the viewport's lower right corner.
    grid->SetRowCount(3);
    QTest::mouseMove(viewportOf(), QPoint(viewportOf()->width() - 2, viewportOf()->height() - 2));
    EXPECT_EQ(grid->Hint(), QString());
}

TEST_F(Mouse, aColumnDraggedToNothingCanBeDraggedOpenAgain)
{
    // The drag is longer than the column's 64 pixels, which would give -16. The width must stop at
    // 0 and not turn negative, because a negative width hides the column.
    drag(columnEnd(3), columnEnd(3) - QPoint(80, 0));
    ASSERT_EQ(grid->ColWidths(3), 0);
    // Right of the border where it lies now, the empty column is taken, not the one before it.
    const QPoint border(grid->CellRect(4, 0).toQRect().left(), columnEnd(2).y());
    drag(border + QPoint(1, 0), border + QPoint(31, 0));
    EXPECT_EQ(grid->ColWidths(3), 30);
    EXPECT_EQ(grid->ColWidths(2), 64);
}

TEST_F(Mouse, aHiddenColumnAtTheEndStaysHidden)
{
    grid->SetColCount(5);
    // A width of -1 hides the column, unlike the 0 that a drag can leave. The drag below must
    // therefore size the last shown column, 64 + 20, and not pull the hidden one open.
    grid->SetColWidths(4, -1);
    // Just past the end of the last shown column, beyond which the grid ends.
    const QPoint end = columnEnd(3) + QPoint(2, 0);
    drag(end, end + QPoint(20, 0));
    EXPECT_EQ(grid->ColWidths(4), -1);
    EXPECT_EQ(grid->ColWidths(3), 64 + 20);
}

TEST_F(Mouse, theCursorShowsWhatAPressThereWouldSize)
{
    // The middle of the fixed column keeps the row probes clear of the column's own border.
    const int fixedX = grid->CellRect(0, 0).toQRect().center().x();
    const struct
    {
        const char *name;
        QPoint point;
        Qt::CursorShape cursor;
    } cases[] {
        {"column end in the title row", columnEnd(2), Qt::SplitHCursor},
        {"row end in the fixed column", QPoint(fixedX, grid->CellRect(0, 3).toQRect().bottom()),
            Qt::SplitVCursor},
        {"row end in the corner", QPoint(fixedX, grid->CellRect(0, 0).toQRect().bottom()),
            Qt::SplitVCursor},
        {"data cell", cellCenter(3, 3), Qt::ArrowCursor},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseMove(viewportOf(), c.point);
        EXPECT_EQ(viewportOf()->cursor().shape(), c.cursor);
    }
    // A press in the corner at the title row's end sizes that row, as the cursor said.
    const QPoint corner(fixedX, grid->CellRect(0, 0).toQRect().bottom());
    drag(corner, corner + QPoint(0, 10));
    EXPECT_EQ(grid->RowHeights(0), 24 + 10);
    EXPECT_EQ(grid->ColWidths(0), 64);
}

} // namespace
} // namespace kiv
