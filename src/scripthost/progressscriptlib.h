#pragma once

namespace kiv {

// Scripts report their progress on the process-wide progress stack: the level class and the
// object list as script classes, "NewProgress", "TProgressItem.IncProgress",
// "TProgressItem.breakProgress" and "FreeProgress".
void RegisterProgressScriptLib();

} // namespace kiv
