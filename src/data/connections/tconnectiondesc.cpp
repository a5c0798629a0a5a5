/*
 * Makes the control list of a connection descriptor and searches it by component class or by
 * identity, counting a missing list as empty.
 */
#include "data/connections/tconnectiondesc.h"

#include "data/connections/tconnectioncontrol.h"

namespace kiv {

TObjectControls *TConnectionDesc::CreateObjectControls()
{
    // Must be a TConnectionControls: ObjectControls() and GetControl() cast to the connection
    // types without a check.
    return TConnectionControls::Create(this, TConnectionControl::classInfo());
}

TComponent *TConnectionDesc::FindControl(const ClassInfo *controlClass) const
{
    const TConnectionControls *controls = ObjectControls();
    for (int i = 0; controls && i < controls->Count(); ++i) {
        TComponent *component = controls->GetControl(i)->Component();
        if (component && component->InheritsFrom(controlClass))
            return component;
    }
    return nullptr;
}

// A nil component gives false, even when some control has no component.
bool TConnectionDesc::HasControl(const TComponent *component) const
{
    const TConnectionControls *controls = ObjectControls();
    for (int i = 0; component && controls && i < controls->Count(); ++i) {
        if (controls->GetControl(i)->Component() == component)
            return true;
    }
    return false;
}

} // namespace kiv
