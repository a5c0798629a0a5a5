#pragma once

namespace kiv {

class TComponent;

// What the script engine needs from the widgets, filled by the script forms library
// (InstallScriptForms) at start-up; tests install fakes. Without an entry nothing is an action.
struct ScriptFormsHooks
{
    // Whether the component is an action.
    bool (*isAction)(TComponent *component) = nullptr;
    // Updates the action, then answers whether it is enabled and visible.
    bool (*actionAvailable)(TComponent *action) = nullptr;
    // Executes the action; whether a handler took it.
    bool (*executeAction)(TComponent *action) = nullptr;
    // Lets the application process the messages waiting for it.
    void (*processMessages)() = nullptr;
};

void SetScriptFormsHooks(const ScriptFormsHooks &hooks);
void ResetScriptFormsHooks();
const ScriptFormsHooks &CurrentScriptFormsHooks();

bool IsScriptAction(TComponent *component);
void ProcessScriptMessages();

} // namespace kiv
