#pragma once

#include <QString>

#include <cstdint>

namespace kiv {

class TComponent;
class TYA;

// The widget side of the script engine: fills the engine's forms hooks (actions over the forms
// layer's actions, pending messages through the application) and registers tyDS. A widget step
// of the start-up calls it after the declarations; RemoveScriptForms undoes it.
void InstallScriptForms();
void RemoveScriptForms();

// Runs the first TY owned by the form whose name is exactly `name` (case-sensitive), or answers
// -1 without one; then the application processes its pending messages. Frees Args in any case.
std::int32_t RunFormEvent(TComponent *form, const QString &name, TYA *args);

} // namespace kiv
