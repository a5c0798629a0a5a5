#pragma once

#include "scripthost/bindingtable.h"

namespace kiv {

// The control base classes for scripts (TControl, TWinControl, TCustomControl): showing, hiding,
// focus, bounds, messages, texts and colours, with the cursor, alignment, drag-mode, mouse-button
// and one colour constants. Second of the standard libraries.
const TBindingTable &ControlsScriptTable();
void RegisterControlsScriptLib();

} // namespace kiv
