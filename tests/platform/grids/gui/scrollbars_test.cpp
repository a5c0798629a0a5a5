/*
 * Drives a probe grid through its two Qt scroll bars and its wheel, and checks the codes its
 * handler gets and the top row, current row and bar values that follow. The fixture empties the
 * grid's log once the grid is set up, so what logged() returns comes from the test's own actions.
 * Two hooks of the probe, onScrollBar and onUpdateScrollRange, let a test take over the actions or
 * the bar's range. Row numbers count the fixed row while bar values do not, so top row 1 goes with
 * bar value 0.
 */
#include "gridprobe.h"

#include <QScrollBar>
#include <QWheelEvent>

namespace kiv {
namespace {

class ScrollBars : public GridFixture<TProbeGrid>
{
protected:
    void SetUp() override
    {
        GridFixture<TProbeGrid>::SetUp();
        grid->SetScrollBars(ssBoth);
        grid->SetColCount(30);
        grid->SetRowCount(100);
        // Pending events run before the log is emptied; otherwise lines caused by the resizing
        // could turn up in a test's log.
        QCoreApplication::processEvents();
        grid->log.clear();
    }
    QScrollBar *bar(TScrollBarKind kind) const { return grid->ScrollBarOf(kind); }
    // Sends the event straight to the viewport, over cell 2,2. The delta goes in as the angle, 120
    // for one notch, and the pixel delta stays empty. A negative delta moves down the rows.
    void wheel(int delta)
    {
        const QPoint at = cellCenter(2, 2);
        QWheelEvent event(at, viewportOf()->mapToGlobal(at), QPoint(), QPoint(0, delta),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewportOf(), &event);
    }
};

struct BarCase
{
    const char *name;
    QAbstractSlider::SliderAction action;
    int code;
};

// Both bars are held to the same codes, so a line step to the right on the horizontal bar must
// also arrive as SB_LINEDOWN.
const BarCase kBarCases[] {{"line down", QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN},
    {"line up", QAbstractSlider::SliderSingleStepSub, SB_LINEUP},
    {"page down", QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN},
    {"page up", QAbstractSlider::SliderPageStepSub, SB_PAGEUP},
    {"to the end", QAbstractSlider::SliderToMaximum, SB_BOTTOM},
    {"to the start", QAbstractSlider::SliderToMinimum, SB_TOP}};

TEST_F(ScrollBars, everyActionOfBothBarsReachesTheHandlerAsItsCode)
{
    for (const TScrollBarKind kind : {sbVertical, sbHorizontal}) {
        const QString side = kind == sbVertical ? QStringLiteral("v") : QStringLiteral("h");
        for (const BarCase &c : kBarCases) {
            SCOPED_TRACE(
                QStringLiteral("%1 %2").arg(side, QString::fromUtf8(c.name)).toStdString());
            // Emptied for each action, so the one-entry list below also proves that an action is
            // reported once.
            grid->log.clear();
            bar(kind)->triggerAction(c.action);
            EXPECT_EQ(logged(QStringLiteral("sb")),
                QStringList {QStringLiteral("sb %1 %2").arg(side).arg(c.code)});
        }
        SCOPED_TRACE("thumb");
        grid->log.clear();
        // Moving the handle while it is down must report tracking; letting go must report the
        // final position and then the end of the scroll, in that order.
        bar(kind)->setSliderDown(true);
        bar(kind)->setSliderPosition(7);
        bar(kind)->setSliderDown(false);
        EXPECT_EQ(logged(QStringLiteral("sb")),
            (QStringList {QStringLiteral("sb %1 %2").arg(side).arg(SB_THUMBTRACK),
                QStringLiteral("sb %1 %2").arg(side).arg(SB_THUMBPOSITION),
                QStringLiteral("sb %1 %2").arg(side).arg(SB_ENDSCROLL)}));
    }
}

TEST_F(ScrollBars, theBaseMovesTheViewByLinesAndTellsEachScrollOnce)
{
    struct Case
    {
        const char *name;
        QAbstractSlider::SliderAction action;
        int top;
    };
    // Seven data rows show whole in the view, which shrinks by the horizontal bar.
    const int page = grid->VisibleRowCount();
    const int last = grid->Geometry().MaxTopRow();
    // Each case starts where the one before left the view, so the order matters. With a page of 7
    // the top row goes 1, 2, 9, 8, last, last - 7, 1.
    const Case cases[] {{"line down", QAbstractSlider::SliderSingleStepAdd, 2},
        {"page down", QAbstractSlider::SliderPageStepAdd, 2 + page},
        {"line up", QAbstractSlider::SliderSingleStepSub, 1 + page},
        {"to the end", QAbstractSlider::SliderToMaximum, last},
        {"page up", QAbstractSlider::SliderPageStepSub, last - page},
        {"to the start", QAbstractSlider::SliderToMinimum, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        grid->log.clear();
        bar(sbVertical)->triggerAction(c.action);
        EXPECT_EQ(grid->TopRow(), c.top);
        EXPECT_EQ(bar(sbVertical)->value(), c.top - grid->FixedRows());
        EXPECT_EQ(logged(QStringLiteral("topleft")),
            QStringList {QStringLiteral("topleft 1,%1").arg(c.top)});
        // The current cell stays where it was.
        EXPECT_EQ(grid->Row(), 1);
    }
}

TEST_F(ScrollBars, theThumbMovesTheViewWhileDraggedOnlyWithThumbTracking)
{
    for (const bool tracking : {false, true}) {
        SCOPED_TRACE(tracking ? "tracking" : "not tracking");
        // The first round leaves the view at row 21, so each round goes back to the top.
        grid->SetTopRow(1);
        grid->SetOptions(tracking ? grid->Options() + TGridOptions {goThumbTracking}
                                  : grid->Options() - TGridOptions {goThumbTracking});
        bar(sbVertical)->setSliderDown(true);
        bar(sbVertical)->setSliderPosition(20);
        // Position 20 plus the one fixed row is row 21. Without tracking the view waits for the
        // release.
        EXPECT_EQ(grid->TopRow(), tracking ? 21 : 1);
        bar(sbVertical)->setSliderDown(false);
        EXPECT_EQ(grid->TopRow(), 21);
    }
}

TEST_F(ScrollBars, aHandlerThatTakesTheActionsLeavesTheViewStill)
{
    // Returning true tells the grid that the action is dealt with. QAbstractSlider moves its own
    // position on an action, so a value of 0 below means the bar was held back too, not just the
    // view.
    grid->onScrollBar = [](int, int) { return true; };
    for (const BarCase &c : kBarCases) {
        SCOPED_TRACE(c.name);
        bar(sbVertical)->triggerAction(c.action);
        EXPECT_EQ(grid->TopRow(), 1);
        EXPECT_EQ(bar(sbVertical)->value(), 0);
    }
    bar(sbVertical)->setSliderDown(true);
    bar(sbVertical)->setSliderPosition(30);
    bar(sbVertical)->setSliderDown(false);
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_EQ(bar(sbVertical)->value(), 0);
    EXPECT_EQ(logged(QStringLiteral("topleft")), QStringList {});
}

TEST_F(ScrollBars, theRecordBarRule)
{
    struct Case
    {
        const char *name;
        bool sequenced;
        int recNo;
        int recordCount;
        bool bof;
        bool eof;
        TRecordBar bar;
    };
    // Without sequence numbers the bar has only three places on 0 to 4: start, middle and end.
    // With them it runs from 0 to the count less one, so record 37 of 120 sits at 36 of 119. An
    // empty set falls back to 0 to 4.
    const Case cases[] {{"at the first record", false, -1, -1, true, false, {0, 4, 0}},
        {"at the last record", false, -1, -1, false, true, {0, 4, 4}},
        {"between", false, -1, -1, false, false, {0, 4, 2}},
        {"sequenced", true, 37, 120, false, false, {0, 119, 36}},
        {"sequenced at the end", true, 120, 120, false, true, {0, 119, 119}},
        {"sequenced but empty", true, 0, 0, true, true, {0, 4, 0}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TRecordBar got = RecordBarFor(c.sequenced, c.recNo, c.recordCount, c.bof, c.eof);
        EXPECT_EQ(got, c.bar);
        // A descendant sets its bar so; the grid's own line counting leaves it alone.
        grid->onUpdateScrollRange = [got](TProbeGrid &g) {
            g.SetScrollBarValues(sbVertical, got.Min, got.Max, 1, got.Position);
        };
        grid->SetTopRow(5);
        EXPECT_EQ(bar(sbVertical)->minimum(), got.Min);
        EXPECT_EQ(bar(sbVertical)->maximum(), got.Max);
        EXPECT_EQ(bar(sbVertical)->value(), got.Position);
        // Back to row 1, so that SetTopRow(5) is a real change in the next case and brings the
        // hook into play again.
        grid->SetTopRow(1);
    }
}

TEST_F(ScrollBars, oneWheelNotchMovesOneRow)
{
    // The current row starts at 1: one notch down gives 2, then down and up again ends at 2.
    wheel(-120);
    EXPECT_EQ(grid->Row(), 2);
    wheel(-120);
    wheel(120);
    EXPECT_EQ(grid->Row(), 2);
    // Half notches add up.
    wheel(-60);
    EXPECT_EQ(grid->Row(), 2);
    wheel(-60);
    EXPECT_EQ(grid->Row(), 3);
    // The bars did not move the view by themselves.
    EXPECT_EQ(grid->TopRow(), 1);
}

} // namespace
} // namespace kiv
