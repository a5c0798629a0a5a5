#pragma once

// The packing keys PACK and PACKVAR with their sub-keys: each fills a packing description that
// the build uses to glue the values of a column over several records (PACK) or of a group into
// a variable (PACKVAR). And the prepare stage's hook that hands a column the last PACK naming
// it. The cross-table keys CROSS and HORIZONTAL with their sub-keys fill the part's cross
// tables: the fields, the block's limits and the cases as written, checked by the prepare stage.

#include "reports/language/kivvornkeys.h"

#include <span>

namespace kiv {

void RegisterCrossKeys(TKeyProcArray &procs);
std::span<const int> CrossKeyRows();
void RegisterPackKeys(TKeyProcArray &procs);
std::span<const int> PackKeyRows();

// The prepare stage's InitColumnPack over the run's PACK descriptions; and its removal.
void InstallPackHooks();
void RemovePackHooks();

} // namespace kiv
