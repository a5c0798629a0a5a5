#pragma once

#include "platform/ui/keyboard.h"

namespace kiv {

class TComponent;
class TCustomForm;

// The idle update of actions. The class library updated the actions of visible forms and data
// modules whenever the application had nothing to do; here a zero-interval single-shot timer is
// re-armed after each input event and after each executed action, and a menu or pop-up updates
// them just before it shows. An update that changes nothing touches no widget, so the cycle
// costs little after every keystroke.

// Installs the input watch and the shortcut dispatch (the forms start-up).
void InitActionUpdates();
void DoneActionUpdates();
// Re-arms the timer; nothing before InitActionUpdates.
void ScheduleActionUpdate();
// Whether an update is due (the timer is armed).
bool ActionUpdatePending();
// One update now: every action list of the visible forms (their frames included) and of the
// data modules.
void UpdateActionsNow();
// The update of the action lists owned by the component and by what it owns.
void UpdateActionsOf(TComponent *root);

// Shortcuts after the form's OnShortCut: the form's menus (the main menu, then the pop-up menus
// of the focused control and its parents), its action lists (frames included), then the action
// lists of every data module. True when one ran.
bool DispatchShortCut(TCustomForm *form, TShortCut shortCut);

} // namespace kiv
