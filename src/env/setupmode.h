#pragma once

namespace kiv {

// Set while the program is in setup mode: grids then let a paste fill cells they would not let
// the user edit. Off at start-up; every login clears it before a work window opens.
bool SetupModeActive();
void SetSetupModeActive(bool active);

} // namespace kiv
