/*
 * Gives the shell's forms their published names, the freeing of owned components by tag, and a
 * designer menu bound to the user's privilege. UpdateDesignerItems runs when a form has loaded and
 * when its pop-up opens, and the click handlers ask for the privilege again. FormMouseMove
 * remembers the control under the mouse, which PopUpShowDesignerMIClick later hands to the
 * inspector. The field toggle goes through one hook shared by the forms of the process.
 */
#include "shell/windows/kivrootf.h"

#include "platform/forms/actions/tcustomactionlist.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/kernel/tcontrol.h"
#include "shell/login/kivusers.h"
#include "shell/windows/kivdsgnf.h"

#include <vector>

namespace kiv {

namespace kivrootf {

// The static is built at the first call, so installing a hook does not depend on the order in
// which source files are initialised.
TGridFieldsHook &gridFieldsHook()
{
    static TGridFieldsHook hook;
    return hook;
}

// Menu item fields start as nil, so a form without one of the items is passed over.
void enable(TMenuItem *item, bool enabled)
{
    if (item)
        item->SetEnabled(enabled);
}

} // namespace kivrootf

void setGridFieldsHook(TGridFieldsHook hook)
{
    kivrootf::gridFieldsHook() = std::move(hook);
}

void TRootForm::describe(ClassBuilder<TRootForm> &c)
{
    c.prop(QStringLiteral("DestroyTagComponents"), &TRootForm::DestroyTagComponents,
         [](TRootForm &form, int tag) { form.SetDestroyTagComponents(tag); })
        .stored(false);
    c.method<&TRootForm::FormMouseMove>(QStringLiteral("FormMouseMove"));
    c.method<&TRootForm::RootPopupMenuPopup>(QStringLiteral("RootPopupMenuPopup"));
    c.method<&TRootForm::PopUpDesignerMIClick>(QStringLiteral("PopUpDesignerMIClick"));
    c.method<&TRootForm::PopUpShowDesignerMIClick>(QStringLiteral("PopUpShowDesignerMIClick"));
    c.method<&TRootForm::PopUpFormDesignerMIClick>(QStringLiteral("PopUpFormDesignerMIClick"));
    c.method<&TRootForm::PopUpShowAllFieldsClick>(QStringLiteral("PopUpShowAllFieldsClick"));
    c.field(QStringLiteral("ActionList"), &TRootForm::ActionList);
    c.field(QStringLiteral("MainMenu"), &TRootForm::MainMenu);
    c.field(QStringLiteral("RootPopupMenu"), &TRootForm::RootPopupMenu);
    c.field(QStringLiteral("PopUpDesignerMI"), &TRootForm::PopUpDesignerMI);
    c.field(QStringLiteral("PopUpShowDesignerMI"), &TRootForm::PopUpShowDesignerMI);
    c.field(QStringLiteral("PopUpFormDesignerMI"), &TRootForm::PopUpFormDesignerMI);
    c.field(QStringLiteral("PopUpShowAllFields"), &TRootForm::PopUpShowAllFields);
}

// Writing 0 is not a no-op: it frees the owned components whose Tag is 0.
void TRootForm::SetDestroyTagComponents(std::intptr_t tag)
{
    // Collected first: freeing a component changes the owner's list.
    std::vector<WeakRef<TComponent>> doomed;
    for (int i = 0; i < ComponentCount(); ++i) {
        if (Components(i)->Tag() == tag)
            doomed.emplace_back(Components(i));
    }
    // Freeing one component can free another on the list; the weak reference then gives nil and no
    // component is freed twice.
    for (const WeakRef<TComponent> &component : doomed) {
        if (TComponent *alive = component.get())
            alive->Free();
    }
}

void TRootForm::Loaded()
{
    inherited::Loaded();
    UpdateDesignerItems();
}

void TRootForm::UpdateDesignerItems()
{
    // The inspector edits live objects: only a privileged user may open it.
    const bool privileged = PrivilegedUser();
    kivrootf::enable(PopUpDesignerMI, privileged);
    kivrootf::enable(PopUpShowDesignerMI, privileged);
    kivrootf::enable(PopUpFormDesignerMI, privileged);
    kivrootf::enable(PopUpShowAllFields, privileged);
}

void TRootForm::FormMouseMove(TObject *sender, TShiftState, int, int)
{
    // The class is checked before the cast; a sender that is no control clears the remembered one.
    m_mouseControl = sender && sender->InheritsFrom(TControl::classInfo())
        ? static_cast<TControl *>(sender)
        : nullptr;
}

void TRootForm::RootPopupMenuPopup(TObject *)
{
    // The privilege may have changed since the form was loaded, so it is read at each opening.
    UpdateDesignerItems();
}

// A short cut reaches the handlers even while the items are disabled: each checks the privilege
// again.
void TRootForm::PopUpDesignerMIClick(TObject *)
{
    UpdateDesignerItems();
    if (PrivilegedUser())
        ShowInspector(nullptr);
}

void TRootForm::PopUpShowDesignerMIClick(TObject *)
{
    UpdateDesignerItems();
    if (!PrivilegedUser())
        return;
    // With no control remembered, or one freed since, the inspector opens on the form itself.
    TControl *control = MouseControl();
    ShowInspectorAt(control ? static_cast<TObject *>(control) : this);
}

void TRootForm::PopUpFormDesignerMIClick(TObject *)
{
    UpdateDesignerItems();
    if (PrivilegedUser())
        ShowInspector(this);
}

void TRootForm::PopUpShowAllFieldsClick(TObject *)
{
    if (!PrivilegedUser() || !PopUpShowAllFields)
        return;
    // An unmarked item gives showAll true, so the hook gets "*" and the mark is set; the next
    // click passes an empty string. The mark changes last: a hook that raises leaves it as it was.
    const bool showAll = !PopUpShowAllFields->Checked();
    if (const TGridFieldsHook &hook = kivrootf::gridFieldsHook())
        hook(this, showAll ? QStringLiteral("*") : QString());
    PopUpShowAllFields->SetChecked(showAll);
}

} // namespace kiv
