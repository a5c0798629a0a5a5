/*
 * Keeps one process-wide flag, off until SetSetupModeActive turns it on.
 */
#include "env/setupmode.h"

namespace kiv {

namespace setupmode {

bool g_active = false;

} // namespace setupmode

bool SetupModeActive()
{
    return setupmode::g_active;
}

void SetSetupModeActive(bool active)
{
    setupmode::g_active = active;
}

} // namespace kiv
