/*
 * Connects the forms layer to the script engine through a table of plain function pointers, so
 * that the engine reaches forms, actions and the application without naming their classes. The
 * adapters take a bare TComponent, narrow it with AsClassOrNil and do nothing or give a neutral
 * answer when it is of another kind. InstallScriptForms hands the table over and registers tyDS,
 * and RemoveScriptForms resets the table. RunFormEvent stands apart from the table: it runs a
 * named script found on a form.
 */
#include "script/forms/scriptforms.h"

#include "env/scriptregistration.h"
#include "foundation/forms/kivlibforms.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tcustomframe.h"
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
    // TCustomAction must be tried first: it is a TBasicAction too, and the second branch would
    // answer true for it after a mere Update.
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

ScriptFormKind formKind(TComponent *component)
{
    auto *form = AsClassOrNil<TCustomForm>(component);
    if (!form)
        return ScriptFormKind::NoForm;
    // The MDI style wins over the tag. For other forms the tag decides: -999 gives Modeless, while
    // the default 0, like any other value, gives Modal.
    if (form->FormStyle() == fsMDIChild)
        return ScriptFormKind::MdiChild;
    return form->Tag() == -999 ? ScriptFormKind::Modeless : ScriptFormKind::Modal;
}

void showModal(TComponent *component)
{
    if (auto *form = AsClassOrNil<TCustomForm>(component))
        ShowModalForm(form);
}

void show(TComponent *component)
{
    if (auto *form = AsClassOrNil<TCustomForm>(component))
        form->Show();
}

bool isFrameClass(const ClassInfo *cls)
{
    return cls && cls->inheritsFrom(TCustomFrame::classInfo());
}

TComponent *application()
{
    return Application();
}

TComponent *mainForm()
{
    TApplication *app = Application();
    return app ? app->MainForm() : nullptr;
}

// Work windows are pages of the main window: maximising one brings its page to the front.
void showMaximized(TComponent *component)
{
    auto *form = AsClassOrNil<TCustomForm>(component);
    if (!form)
        return;
    form->Show();
    form->SetWindowState(wsMaximized);
    // The walk goes on past the first page found, so with pages nested in pages the active page is
    // set at each level up to the top.
    for (TWinControl *parent = form->Parent(); parent; parent = parent->Parent())
        if (auto *page = AsClassOrNil<TTabSheet>(parent))
            if (TPageControl *pages = page->PageControl())
                pages->SetActivePage(page);
}

} // namespace

void InstallScriptForms()
{
    ScriptFormsHooks hooks;
    hooks.isAction = &isAction;
    hooks.actionAvailable = &actionAvailable;
    hooks.executeAction = &executeAction;
    hooks.processMessages = &processMessages;
    hooks.formKind = &formKind;
    hooks.showModal = &showModal;
    hooks.show = &show;
    hooks.isFrameClass = &isFrameClass;
    hooks.application = &application;
    hooks.mainForm = &mainForm;
    hooks.showMaximized = &showMaximized;
    SetScriptFormsHooks(hooks);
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
    // Ownership is taken before the lookup, so the arguments are freed also when no script has the
    // name or Execute throws.
    const OwnedPtr<TYA> owned(args);
    TY *ty = FindTY(form, name);
    const std::int32_t code = ty ? ty->Execute(args) : -1;
    // The result is already in a local here, and neither the form nor the script is touched
    // afterwards, since handlers run by the pending messages may free them.
    ProcessScriptMessages();
    return code;
}

} // namespace kiv
