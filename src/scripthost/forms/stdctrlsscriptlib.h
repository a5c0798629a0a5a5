#pragma once

#include "scripthost/bindingtable.h"

namespace kiv {

// The standard controls for scripts (labels, edits, memos, combo and list boxes, buttons, check
// boxes, radio buttons, scroll bars, group boxes): constructors, the public members their type
// information leaves out, and their style constants. Ninth of the standard libraries.
const TBindingTable &StdCtrlsScriptTable();
void RegisterStdCtrlsScriptLib();

} // namespace kiv
