#pragma once

#include "scripthost/bindingtable.h"

namespace kiv {

// The extended controls for scripts (bevels, panels, page and tab controls, splitters, progress
// bars, shapes, paint boxes, images, timers, notebooks, radio groups): constructors, the paint
// box's and the image's canvases, the shape's style-changed handler and the shape, bevel and
// border-style constants. Sixth of the standard libraries.
const TBindingTable &ExtCtrlsScriptTable();
void RegisterExtCtrlsScriptLib();

} // namespace kiv
