#pragma once

#include "scripthost/bindingtable.h"

namespace kiv {

// The data-aware controls for scripts (edits, texts, check boxes, combo and list boxes, radio
// groups, memos, images, the navigator, the lookup controls and the grid): constructors, each
// control's field, values and item lists, the navigator's bounds, button clicks and hints, and
// the navigator-button constants. Fourth of the standard libraries. The grid comes by name from
// the class registry and is left out while no class of that name is registered, so the table is
// made when asked for.
TBindingTable DBCtrlsScriptTable();
void RegisterDBCtrlsScriptLib();

} // namespace kiv
