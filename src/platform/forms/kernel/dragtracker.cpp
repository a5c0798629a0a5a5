/*
 * Follows the program's single drag from button press to drop. begin records the source, move
 * turns the wait into a real drag once the mouse has gone far enough and then tells the controls
 * under it, and release or end finishes it. All of them work on one shared state, and a call from
 * a control that is not the current source does nothing, except that end also clears a state whose
 * source is gone.
 */
#include "platform/forms/kernel/dragtracker.h"

#include "platform/classes/weakref.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tscreen.h"

#include <QWidget>

namespace kiv::dragtracker {

namespace {

constexpr int kDefaultThreshold = 5;

struct Drag
{
    // Source and target are weak references, since handlers run during a drag and may destroy
    // either control; they are asked for again on use.
    WeakRef<TControl> source;
    bool active = false;
    QPoint start;
    int threshold = kDefaultThreshold;
    WeakRef<TControl> target;
    bool accepted = false;
    QPoint last;
};

Drag &drag()
{
    static Drag state;
    return state;
}

// The deepest visible control at the point of the control's client area.
TControl *deepest(TControl *control, TPoint point)
{
    while (control->InheritsFrom(TWinControl::classInfo())) {
        TControl *child = static_cast<TWinControl *>(control)->ControlAtPos(point, false, true);
        if (!child)
            break;
        // Moves the point into the child's coordinates: (50, 40) over a child at (30, 10) becomes
        // (20, 30) for the next round.
        point = {point.X - child->Left(), point.Y - child->Top()};
        control = child;
    }
    return control;
}

TPoint localPoint(TControl *control, QPoint global)
{
    return control->ScreenToClient(TPoint::fromQPoint(global));
}

void leaveTarget(Drag &state)
{
    TControl *target = state.target.get();
    TControl *source = state.source.get();
    if (target && source) {
        // state.last is already the new mouse position, so the old target may get a point outside
        // itself.
        const TPoint p = localPoint(target, state.last);
        bool accept = false;
        target->DragOver(source, p.X, p.Y, dsDragLeave, accept);
    }
    state.target.reset();
    state.accepted = false;
}

unsigned &startCounter()
{
    static unsigned count = 0;
    return count;
}

void start(Drag &state)
{
    state.active = true;
    // Never reset by finish, so a caller comparing two readings can notice a drag that has already
    // ended.
    ++startCounter();
    TControl *source = state.source.get();
    TDragObject *object = nullptr;
    source->DoStartDrag(object);
    if (QWidget *widget = source->widget())
        widget->grabMouse();
}

void finish(Drag &state, bool drop)
{
    TControl *source = state.source.get();
    TControl *target = state.target.get();
    const bool dropping = drop && target && state.accepted && source;
    const QPoint at = state.last;
    const bool wasActive = state.active;
    Drag finished = state;
    // Cleared before any handler runs, so that a handler which begins another drag finds no old
    // one; what is needed below was copied first.
    state = Drag();
    if (source && source->widget() && wasActive)
        source->widget()->releaseMouse();
    // A press that never became a drag ends here, without DragDrop or DoEndDrag.
    if (!wasActive || !source)
        return;
    TPoint p;
    if (dropping) {
        p = localPoint(target, at);
        target->DragDrop(source, p.X, p.Y);
    } else if (target) {
        p = localPoint(target, at);
        bool accept = false;
        target->DragOver(source, p.X, p.Y, dsDragLeave, accept);
    }
    // The source is looked up again because the drop handler may have destroyed it.
    if (TControl *alive = finished.source.get())
        alive->DoEndDrag(dropping ? target : nullptr, p.X, p.Y);
}

} // namespace

void begin(TControl *source, QPoint start, bool immediate, int threshold)
{
    Drag &state = drag();
    if (state.source.get())
        finish(state, false);
    state.source = source;
    state.start = start;
    state.last = start;
    // A negative threshold means the default; 0 starts the drag at the first move.
    state.threshold = threshold < 0 ? kDefaultThreshold : threshold;
    // Qualified because the parameter start hides the function.
    if (immediate)
        dragtracker::start(state);
}

bool move(TControl *source, QPoint global)
{
    Drag &state = drag();
    if (state.source.get() != source)
        return false;
    state.last = global;
    if (!state.active) {
        // Horizontal and vertical distance are added: with a threshold of 5, moving by (2, 2)
        // still waits and (3, 2) starts the drag.
        if ((global - state.start).manhattanLength() < state.threshold)
            return false;
        start(state);
    }
    TControl *target = findTarget(global);
    // Leaving comes first: it empties state.target, which is how the code below recognises an
    // entry.
    if (target != state.target.get())
        leaveTarget(state);
    if (target) {
        const TPoint p = localPoint(target, global);
        bool accept = false;
        const bool entering = !state.target.get();
        state.target = target;
        target->DragOver(source, p.X, p.Y, entering ? dsDragEnter : dsDragMove, accept);
        // Asked afresh on each move, so only the latest answer decides whether a drop is taken.
        state.accepted = accept;
    }
    return true;
}

bool release(TControl *source, QPoint global)
{
    Drag &state = drag();
    if (state.source.get() != source)
        return false;
    const bool active = state.active;
    // A last move brings the target and its answer up to date for the point of release.
    if (active)
        move(source, global);
    // Also run for a mere click, to clear the waiting source; the result then is false.
    finish(state, true);
    return active;
}

void end(TControl *source, bool dropOnTarget)
{
    Drag &state = drag();
    if (state.source.get() == source || !state.source.get())
        finish(state, dropOnTarget);
}

bool isDragging(const TControl *source)
{
    const Drag &state = drag();
    return state.active && state.source.get() == source;
}

unsigned startedCount()
{
    return startCounter();
}

bool isWaiting(const TControl *source)
{
    const Drag &state = drag();
    return !state.active && source && state.source.get() == source;
}

TControl *findTarget(QPoint global)
{
    TScreen *screen = Screen();
    if (!screen)
        return nullptr;
    for (int i = 0; i < screen->FormCount(); ++i) {
        TCustomForm *form = screen->Forms(i);
        if (!form->Showing())
            continue;
        const TPoint p = form->ScreenToClient(TPoint::fromQPoint(global));
        // The first showing form in the screen's order whose client area holds the point ends the
        // search, even if no child lies there.
        if (form->ClientRect().Contains(p))
            return deepest(form, p);
    }
    return nullptr;
}

} // namespace kiv::dragtracker
