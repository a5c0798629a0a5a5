#include "foundation/tobjectcontrols.h"

#include "foundation/tobjectcontrol.h"
#include "foundation/tobjectdesc.h"

namespace kiv {

TObjectControl *TObjectControls::GetControl(int index) const
{
    return static_cast<TObjectControl *>(Items(index));
}

TPersistent *TObjectControls::GetOwner() const
{
    return m_desc;
}

} // namespace kiv
