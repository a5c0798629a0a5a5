#include "script/scriptformshooks.h"

namespace kiv {

namespace {
ScriptFormsHooks &hooksInUse()
{
    static ScriptFormsHooks hooks;
    return hooks;
}
} // namespace

void SetScriptFormsHooks(const ScriptFormsHooks &hooks)
{
    hooksInUse() = hooks;
}

void ResetScriptFormsHooks()
{
    hooksInUse() = {};
}

const ScriptFormsHooks &CurrentScriptFormsHooks()
{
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

} // namespace kiv
