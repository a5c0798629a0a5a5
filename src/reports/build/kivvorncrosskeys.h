#pragma once

// The packing keys PACK and PACKVAR with their sub-keys: each fills a packing description that
// the build uses to glue the values of a column over several records (PACK) or of a group into
// a variable (PACKVAR). And the prepare stage's hook that hands a column the last PACK naming
// it. The cross-table keys CROSS and HORIZONTAL come with the cross tables.

#include "reports/language/kivvornkeys.h"

#include <span>

namespace kiv {

void RegisterPackKeys(TKeyProcArray &procs);
std::span<const int> PackKeyRows();

// The prepare stage's InitColumnPack over the run's PACK descriptions; and its removal.
void InstallPackHooks();
void RemovePackHooks();

} // namespace kiv
