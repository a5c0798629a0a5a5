#pragma once

#include "platform/ui/trect.h"

#include <QPoint>

namespace kiv {

class TControl;

// The one drag in progress inside the program. The source grabs the mouse; every move asks the
// control under the pointer (across the shown forms, by our own hit testing, so it works without
// a window system) whether it takes the source; the release drops on it.
namespace dragtracker {

// Waits for the pointer to move `threshold` pixels from `start` (global), or starts at once.
void begin(TControl *source, QPoint start, bool immediate, int threshold);
// The source's mouse events while it drags: true when the tracker took them.
bool move(TControl *source, QPoint global);
bool release(TControl *source, QPoint global);
// Ends the drag of the source, dropping on the target under the last position when asked and
// accepted.
void end(TControl *source, bool drop);
bool isDragging(const TControl *source);
// How many drags have started so far: a pop-up menu asked for before the count moved waits in vain.
unsigned startedCount();
bool isWaiting(const TControl *source);
// The control a drop at the global point would reach: the topmost visible control under it on
// the shown forms.
TControl *findTarget(QPoint global);

} // namespace dragtracker

} // namespace kiv
