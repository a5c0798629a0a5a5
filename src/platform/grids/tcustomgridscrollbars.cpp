// TCustomGrid: the scroll bars, counted in lines unless a descendant takes one over.
#include "platform/grids/gridscrollarea.h"
#include "platform/grids/tcustomgrid.h"

#include <QScrollBar>

#include <algorithm>
#include <iterator>

namespace kiv {

namespace {

// The SB code a handler hears for each slider action; other actions are not passed on.
struct BarCode
{
    int action;
    int code;
};
// Both bars share these codes: on the horizontal bar SB_LINEUP is a step to the left and SB_TOP
// the left end.
constexpr BarCode kBarCodes[] {
    {QAbstractSlider::SliderSingleStepSub, SB_LINEUP},
    {QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN},
    {QAbstractSlider::SliderPageStepSub, SB_PAGEUP},
    {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN},
    {QAbstractSlider::SliderToMinimum, SB_TOP},
    {QAbstractSlider::SliderToMaximum, SB_BOTTOM},
    {QAbstractSlider::SliderMove, SB_THUMBTRACK},
};

} // namespace

// With a known record number the bar has one place per record, counted from 0: record 7 of 10
// gives {0, 9, 6}, and a number outside 1 to 10 is pulled to the nearer end. Without one the thumb
// knows only start, middle and end: 0, 2 or 4. When both ends are reported, the start wins.
TRecordBar RecordBarFor(bool sequenced, int recNo, int recordCount, bool bof, bool eof)
{
    if (sequenced && recordCount > 0) {
        const int position = std::clamp(recNo, 1, recordCount) - 1;
        return {0, recordCount - 1, position};
    }
    if (bof)
        return {0, 4, 0};
    if (eof)
        return {0, 4, 4};
    return {0, 4, 2};
}

QScrollBar *TCustomGrid::ScrollBarOf(TScrollBarKind kind) const
{
    GridScrollArea *scrollArea = area();
    if (!scrollArea)
        return nullptr;
    return kind == sbVertical ? scrollArea->verticalScrollBar() : scrollArea->horizontalScrollBar();
}

void TCustomGrid::applyScrollBarPolicy()
{
    GridScrollArea *scrollArea = area();
    if (!scrollArea)
        return;
    const bool horizontal = m_scrollBars == ssHorizontal || m_scrollBars == ssBoth;
    const bool vertical = m_scrollBars == ssVertical || m_scrollBars == ssBoth;
    scrollArea->setHorizontalScrollBarPolicy(
        horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scrollArea->setVerticalScrollBarPolicy(
        vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TCustomGrid::UpdateScrollRange()
{
    // Indexed by the scroll bar kind, so columns must stand at the value of sbHorizontal and rows
    // at that of sbVertical.
    const TGridAxis *axes[2] {&m_geo.Cols(), &m_geo.Rows()};
    for (const TScrollBarKind kind : {sbHorizontal, sbVertical}) {
        BarState &bar = m_bars[kind];
        if (bar.owned)
            continue;
        const TGridAxis &axis = *axes[kind];
        // Positions leave out the fixed lines. With one fixed row, MaxFirst 11 and First 4, the
        // bar runs from 0 to 10 and stands at 3. ScrollBarAction adds the fixed count back.
        bar.min = 0;
        bar.max = axis.MaxFirst() - axis.FixedCount();
        bar.page = std::max(1, axis.VisibleCount());
        bar.position = axis.First() - axis.FixedCount();
        applyBarValues(kind);
    }
}

// From here on the bar is owned: UpdateScrollRange passes it by until ReleaseScrollBar. The limits
// are put in order first, because std::clamp needs a lower bound no greater than the upper one. A
// mouse action under way keeps its mark.
void TCustomGrid::SetScrollBarValues(TScrollBarKind kind, int min, int max, int page, int position)
{
    m_bars[kind] = {true, min, std::max(min, max), std::max(1, page),
        std::clamp(position, min, std::max(min, max)), m_bars[kind].actionSincePress};
    applyBarValues(kind);
}

void TCustomGrid::ReleaseScrollBar(TScrollBarKind kind)
{
    m_bars[kind].owned = false;
    UpdateScrollRange();
}

// A bar whose thumb is being dragged is left alone, or the thumb would jump from under the mouse.
// The values wait in m_bars, and barReleased applies them.
void TCustomGrid::applyBarValues(TScrollBarKind kind)
{
    QScrollBar *bar = ScrollBarOf(kind);
    if (!bar || bar->isSliderDown())
        return;
    const BarState &state = m_bars[kind];
    // Setting the bar makes it signal; the flag lets barAction tell these changes from the user's.
    // The range goes first because the bar limits its value to it.
    m_syncingBars = true;
    bar->setRange(state.min, state.max);
    bar->setPageStep(state.page);
    bar->setSingleStep(1);
    bar->setValue(state.position);
    m_syncingBars = false;
}

void TCustomGrid::barAction(TScrollBarKind kind, int action)
{
    QScrollBar *bar = ScrollBarOf(kind);
    if (!bar || m_syncingBars)
        return;
    const auto *found = std::find_if(std::begin(kBarCodes), std::end(kBarCodes),
        [action](const BarCode &entry) { return entry.action == action; });
    if (found == std::end(kBarCodes))
        return;
    const int code = found->code;
    // Read before the slider is put back below, since that overwrites the position the action
    // asked for.
    const int position = bar->sliderPosition();
    // The bar stays where the grid put it; the handler decides what moves.
    if (code != SB_THUMBTRACK)
        bar->setSliderPosition(bar->value());
    // Remembered so that barMouseReleased can close an arrow or page click with SB_ENDSCROLL.
    m_bars[kind].actionSincePress = true;
    ScrollBarAction(kind, code, position);
    if (code != SB_THUMBTRACK)
        applyBarValues(kind);
}

void TCustomGrid::barReleased(TScrollBarKind kind)
{
    QScrollBar *bar = ScrollBarOf(kind);
    if (!bar)
        return;
    const int position = bar->sliderPosition();
    // Cleared before the handlers run: this method sends SB_ENDSCROLL itself, and a mouse release
    // that follows must not send a second one.
    m_bars[kind].actionSincePress = false;
    ScrollBarAction(kind, SB_THUMBPOSITION, position);
    ScrollBarAction(kind, SB_ENDSCROLL, position);
    // Released, the bar takes the grid's position again: the bar lets go of its thumb before it
    // signals the release, so it is no longer held here.
    applyBarValues(kind);
}

void TCustomGrid::barMouseReleased(TScrollBarKind kind)
{
    if (!m_bars[kind].actionSincePress)
        return;
    m_bars[kind].actionSincePress = false;
    QScrollBar *bar = ScrollBarOf(kind);
    ScrollBarAction(kind, SB_ENDSCROLL, bar ? bar->value() : 0);
}

void TCustomGrid::ScrollBarAction(TScrollBarKind kind, int code, int position)
{
    const TGridAxis &axis = kind == sbVertical ? m_geo.Rows() : m_geo.Cols();
    const int page = std::max(1, axis.VisibleCount());
    int first = axis.First();
    switch (code) {
    case SB_LINEUP:
        --first;
        break;
    case SB_LINEDOWN:
        ++first;
        break;
    case SB_PAGEUP:
        first -= page;
        break;
    case SB_PAGEDOWN:
        first += page;
        break;
    case SB_THUMBTRACK:
        // Without goThumbTracking the grid waits for SB_THUMBPOSITION, sent when the thumb is let
        // go.
        if (!m_options.contains(goThumbTracking))
            return;
        first = axis.FixedCount() + position;
        break;
    case SB_THUMBPOSITION:
        first = axis.FixedCount() + position;
        break;
    case SB_TOP:
        first = axis.FixedCount();
        break;
    case SB_BOTTOM:
        first = axis.MaxFirst();
        break;
    default:
        return;
    }
    if (kind == sbVertical)
        MoveTopLeft(LeftCol(), first);
    else
        MoveTopLeft(first, TopRow());
}

} // namespace kiv
