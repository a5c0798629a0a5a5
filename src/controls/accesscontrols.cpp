/*
 * Finds the form and the caption that surround a control by walking up its parents, or up the
 * owners of a component that is no control, and carries access rights down a control tree.
 * InstallAccessControlHook hands the upward walks to the access registry as two callbacks and
 * extends the shared list of container classes, which ParentCaptionOf reads through isContainer.
 * With that list empty no parent counts as a container and the caption comes out empty.
 * RemoveAccessControlHook clears the callbacks and takes the classes out again.
 */
#include "controls/accesscontrols.h"

#include "controls/kivctrls.h"
#include "data/services/tkivaccessobjects.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/twincontrol.h"

#include <algorithm>

namespace kiv {

namespace accesscontrols {

// The caption containers this unit adds; other units may add their own.
std::vector<const ClassInfo *> containerClasses()
{
    return {TKIVGroupBox::classInfo(), TTabSheet::classInfo(), TForm::classInfo()};
}

bool isContainer(const TControl *control)
{
    const std::vector<const ClassInfo *> &classes = AccessContainerClasses();
    return std::any_of(classes.begin(), classes.end(),
        [control](const ClassInfo *cls) { return control->InheritsFrom(cls); });
}

// Takes out one character at most: "&File" gives "File", and "A && B" gives "A & B".
QString withoutFirstAmpersand(QString caption)
{
    const qsizetype at = caption.indexOf(u'&');
    if (at >= 0)
        caption.remove(at, 1);
    return caption;
}

} // namespace accesscontrols

TCustomForm *NearestParentForm(const TControl *control)
{
    for (TWinControl *parent = control ? control->Parent() : nullptr; parent;
         parent = parent->Parent()) {
        if (parent->InheritsFrom(TCustomForm::classInfo()))
            return static_cast<TCustomForm *>(parent);
    }
    return nullptr;
}

TCustomForm *OwnerForm(const TComponent *component)
{
    for (TComponent *owner = component ? component->Owner() : nullptr; owner;
         owner = owner->Owner()) {
        if (owner->InheritsFrom(TCustomForm::classInfo()))
            return static_cast<TCustomForm *>(owner);
    }
    return nullptr;
}

QString ParentCaptionOf(const TControl *control)
{
    for (TWinControl *parent = control ? control->Parent() : nullptr; parent;
         parent = parent->Parent()) {
        if (!accesscontrols::isContainer(parent))
            continue;
        // A container whose caption is empty, or is a lone "&", does not end the walk; the next
        // container outwards is asked instead.
        QString caption = accesscontrols::withoutFirstAmpersand(parent->Caption());
        if (!caption.isEmpty())
            return caption;
    }
    return {};
}

// Rights reach the children of the control, not the control itself. One whole level is handled
// before the descent, so a child's own rights are applied before those of its children.
void ApplyAccessRights(TControl *control)
{
    auto *container = AsClassOrNil<TWinControl>(control);
    if (!container)
        return;
    // The list is read afresh at every step: applying rights may hide or move children.
    for (int i = 0; i < container->ControlCount(); ++i) {
        if (auto *access = QueryObjectInterface<IAccessControl>(container->Controls(i)))
            access->ApplyAccessRights();
    }
    for (int i = 0; i < container->ControlCount(); ++i) {
        auto *child = AsClassOrNil<TWinControl>(container->Controls(i));
        if (child && child->ClassName() != QLatin1String("TCustomButtonControl"))
            ApplyAccessRights(child);
    }
}

void SetParentOfClassVisible(TControl *control, const ClassInfo *cls, bool visible)
{
    if (!cls)
        return;
    for (TWinControl *parent = control ? control->Parent() : nullptr; parent;
         parent = parent->Parent()) {
        if (parent->InheritsFrom(cls)) {
            parent->SetVisible(visible);
            return;
        }
    }
}

void InstallAccessControlHook()
{
    SetAccessControlHook({[](TComponent *component) -> TComponent * {
                              if (auto *control = AsClassOrNil<TControl>(component))
                                  return NearestParentForm(control);
                              // An action or another component that is no control has no parent to
                              // climb, so its owners are searched.
                              return OwnerForm(component);
                          },
        [](TComponent *component) { return ParentCaptionOf(AsClassOrNil<TControl>(component)); }});
    std::vector<const ClassInfo *> &classes = AccessContainerClasses();
    for (const ClassInfo *cls : accesscontrols::containerClasses()) {
        // A class already in the list is left alone, so a second install adds no duplicate.
        if (std::find(classes.begin(), classes.end(), cls) == classes.end())
            classes.push_back(cls);
    }
}

void RemoveAccessControlHook()
{
    SetAccessControlHook({});
    std::vector<const ClassInfo *> &classes = AccessContainerClasses();
    for (const ClassInfo *cls : accesscontrols::containerClasses())
        classes.erase(std::remove(classes.begin(), classes.end(), cls), classes.end());
}

} // namespace kiv
