#include "script/forms/scriptforms.h"

#include "env/scriptregistration.h"
#include "foundation/forms/kivlibforms.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/kernel/tapplication.h"
#include "script/args/tya.h"
#include "script/events/ty.h"
#include "script/forms/tyds.h"
#include "script/scriptformshooks.h"

namespace kiv {

namespace {

bool isAction(TComponent *component)
{
    return AsClassOrNil<TBasicAction>(component) != nullptr;
}

bool actionAvailable(TComponent *component)
{
    if (auto *action = AsClassOrNil<TCustomAction>(component))
        return ActionAvailable(action);
    if (auto *action = AsClassOrNil<TBasicAction>(component)) {
        action->Update();
        return true;
    }
    return false;
}

bool executeAction(TComponent *component)
{
    auto *action = AsClassOrNil<TBasicAction>(component);
    return action && action->Execute();
}

void processMessages()
{
    if (TApplication *application = Application())
        application->ProcessMessages();
}

} // namespace

void InstallScriptForms()
{
    SetScriptFormsHooks({&isAction, &actionAvailable, &executeAction, &processMessages});
    RegisterClasses<tyDS>();
    RegisterScriptClasses<tyDS>();
}

void RemoveScriptForms()
{
    UnRegisterClass(tyDS::classInfo());
    ResetScriptFormsHooks();
}

std::int32_t RunFormEvent(TComponent *form, const QString &name, TYA *args)
{
    const OwnedPtr<TYA> owned(args);
    TY *ty = FindTY(form, name);
    const std::int32_t code = ty ? ty->Execute(args) : -1;
    ProcessScriptMessages();
    return code;
}

} // namespace kiv
