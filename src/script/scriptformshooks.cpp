/*
 * Keeps one table of function pointers through which script code reaches forms and the
 * application. The wrappers test an entry before calling it, so an empty one gives a neutral
 * answer or does nothing.
 */
#include "script/scriptformshooks.h"

namespace kiv {

namespace {
// Built on first use, so it is ready even for a call made during static initialisation.
ScriptFormsHooks &hooksInUse()
{
    static ScriptFormsHooks hooks;
    return hooks;
}
} // namespace

void SetScriptFormsHooks(const ScriptFormsHooks &hooks)
{
    // Replaces the whole table: entries left null in hooks clear earlier ones, nothing is merged.
    hooksInUse() = hooks;
}

void ResetScriptFormsHooks()
{
    hooksInUse() = {};
}

const ScriptFormsHooks &CurrentScriptFormsHooks()
{
    // A later Set or Reset shows through this reference, and its entries may be null, so callers
    // must test them.
    return hooksInUse();
}

bool IsScriptAction(TComponent *component)
{
    const ScriptFormsHooks &hooks = hooksInUse();
    return component && hooks.isAction && hooks.isAction(component);
}

void ProcessScriptMessages()
{
    if (const auto process = hooksInUse().processMessages)
        process();
}

ScriptFormKind ScriptFormKindOf(TComponent *component)
{
    const auto kind = hooksInUse().formKind;
    // A null component never reaches the hook.
    return component && kind ? kind(component) : ScriptFormKind::NoForm;
}

void ShowScriptFormModal(TComponent *form)
{
    if (const auto show = hooksInUse().showModal)
        show(form);
}

void ShowScriptForm(TComponent *form)
{
    if (const auto show = hooksInUse().show)
        show(form);
}

bool IsScriptFrameClass(const ClassInfo *cls)
{
    const auto isFrame = hooksInUse().isFrameClass;
    return cls && isFrame && isFrame(cls);
}

TComponent *ScriptApplication()
{
    const auto application = hooksInUse().application;
    return application ? application() : nullptr;
}

TComponent *ScriptMainForm()
{
    const auto mainForm = hooksInUse().mainForm;
    return mainForm ? mainForm() : nullptr;
}

void ShowScriptFormMaximized(TComponent *form)
{
    if (const auto showMaximized = hooksInUse().showMaximized)
        showMaximized(form);
}

} // namespace kiv
