#pragma once

#include "scripthost/bindingtable.h"

namespace kiv {

// Forms, data modules, the screen and the application for scripts, with the menu and special
// button classes: constructors (with and without the stored form), showing, modal results and
// closing, the screen's forms, cursor and fonts, the application's messages, hints and help, and
// the close-action, form-style, modal-result, border-style and scroll-bar constants with
// "Application" itself. Seventh of the standard libraries. The table is made when asked for: the
// "Application" constant holds the application object of that moment. Registering makes the
// forms layer's application and screen when a Qt application runs and they are not made yet.
TBindingTable FormsScriptTable();
void RegisterFormsScriptLib();

} // namespace kiv
