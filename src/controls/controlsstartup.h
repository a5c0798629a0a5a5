#pragma once

namespace kiv {

// The system's own controls: registered for stored forms (creation by class name) and, when the
// script host is installed, with the script language, so that scripts create them by name. The
// step also makes the text style set (counted: the last undo frees it) and puts it into the root
// environment's slot for the scripts' name resolution.
void RegisterControlsClasses();
// Takes them out of the class registry again; the script host goes with its own shut-down.
void UnregisterControlsClasses();

} // namespace kiv
