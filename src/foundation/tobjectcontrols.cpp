/*
 * Holds the controls of one descriptor and, when destroyed, lets go of those their components own
 * before the base class deals with the rest.
 */
#include "foundation/tobjectcontrols.h"

#include "foundation/tobjectcontrol.h"
#include "foundation/tobjectdesc.h"

namespace kiv {

TObjectControl *TObjectControls::GetControl(int index) const
{
    return static_cast<TObjectControl *>(Items(index));
}

void TObjectControls::runDestruction()
{
    // Backwards, as each detached control shortens the list; the check against Count() covers more
    // than one item leaving in a single step.
    for (int i = Count() - 1; i >= 0; --i) {
        if (i >= Count() || !GetControl(i)->OwnedByComponent())
            continue;
        TObjectControl *control = GetControl(i);
        // The descriptor may be forgotten already (its component went first).
        control->SetDesc(nullptr);
        // Needed on its own, because SetDesc(nullptr) returns early when the control has already
        // forgotten its descriptor.
        control->SetCollection(nullptr);
    }
    TCollection::runDestruction();
}

TPersistent *TObjectControls::GetOwner() const
{
    return m_desc;
}

} // namespace kiv
