// The toolbox's action tests and messages whose object arguments are checked on arrival.
#include "foundation/forms/kivlibforms.h"
#include "foundation/kivco.h"
#include "foundation/kivsys.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/kernel/tcontrol.h"

namespace kiv {

namespace kivlibactions {

// The resulting number keeps nothing alive: the object may be freed while a handler still holds
// it, which is why it is registered for a later lookup.
std::intptr_t address(TObject *object)
{
    return reinterpret_cast<std::intptr_t>(RegisterAlive(object));
}

} // namespace kivlibactions

bool ActionAvailable(TCustomAction *action)
{
    if (!action)
        return true;
    // Update may change both flags, so they are read only after it.
    action->Update();
    return action->Enabled() && action->Visible();
}

bool ActionVisible(TCustomAction *action)
{
    if (!action)
        return true;
    action->Update();
    // Enabled is not consulted: a visible but disabled action gives true here and false from
    // ActionAvailable.
    return action->Visible();
}

std::intptr_t ControlPerform(
    TControl *control, std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam)
{
    return CheckNil(control)->Perform(message, wParam, lParam);
}

std::intptr_t PerformWithAlive(
    TControl *control, std::uint32_t message, std::intptr_t wParam, TObject *lParam)
{
    // The argument is evaluated before ControlPerform checks the control, so the object stays
    // registered even when a nil control raises.
    return ControlPerform(control, message, wParam, kivlibactions::address(lParam));
}

std::intptr_t PerformWithAliveFirst(
    TControl *control, std::uint32_t message, TObject *wParam, std::intptr_t lParam)
{
    return ControlPerform(control, message, kivlibactions::address(wParam), lParam);
}

std::intptr_t PerformWithAliveBoth(
    TControl *control, std::uint32_t message, TObject *wParam, TObject *lParam)
{
    // C++ leaves the order of these two registrations open; neither depends on the other.
    return ControlPerform(
        control, message, kivlibactions::address(wParam), kivlibactions::address(lParam));
}

} // namespace kiv
