#pragma once

namespace kiv {

class ClassInfo;
class TComponent;

// How the run after a script build treats a component.
enum class ScriptFormKind { NoForm, MdiChild, Modeless, Modal };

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
    // The form kind: MDI child by its style, modeless by Tag -999, else modal; NoForm for any
    // other component.
    ScriptFormKind (*formKind)(TComponent *component) = nullptr;
    void (*showModal)(TComponent *form) = nullptr;
    void (*show)(TComponent *form) = nullptr;
    // Whether components of the class are frames (read inline).
    bool (*isFrameClass)(const ClassInfo *cls) = nullptr;
    // The class library's application object and its class.
    TComponent *(*application)() = nullptr;
    // The class library's main form.
    TComponent *(*mainForm)() = nullptr;
    // Shows the form and maximises it (an MDI child's page becomes the active one).
    void (*showMaximized)(TComponent *form) = nullptr;
};

void SetScriptFormsHooks(const ScriptFormsHooks &hooks);
void ResetScriptFormsHooks();
const ScriptFormsHooks &CurrentScriptFormsHooks();

bool IsScriptAction(TComponent *component);
void ProcessScriptMessages();
// Through the hooks; without them nothing is a form or a frame and there is no application.
ScriptFormKind ScriptFormKindOf(TComponent *component);
void ShowScriptFormModal(TComponent *form);
void ShowScriptForm(TComponent *form);
bool IsScriptFrameClass(const ClassInfo *cls);
TComponent *ScriptApplication();
TComponent *ScriptMainForm();
void ShowScriptFormMaximized(TComponent *form);

} // namespace kiv
