#pragma once

#include "scripthost/bindingtable.h"

namespace kiv {

// The class library's lists, string lists, persistent objects and components for scripts, with
// the shift-state and duplicates constants. Registered first: every later library adds members
// to descendants of these classes.
const TBindingTable &ClassesScriptTable();
void RegisterClassesScriptLib();

} // namespace kiv
