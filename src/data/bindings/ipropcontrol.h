#pragma once

#include "platform/core/interface.h"

namespace kiv {

class TPropControl;
class TPropDesc;

// The property control of a field. Shares its GUID text with IConnControl; the two are distinct
// types, so a query for one never answers the other.
class IPropControl : public virtual IInterface
{
public:
    KIV_INTERFACE("{DCDEEF25-7031-47AB-81C9-F40915C3A4D3}", IPropControl)
    virtual TPropControl *GetPropControl() = 0;
    // Nil when the control has no property.
    virtual TPropDesc *GetPropDesc() = 0;
};

} // namespace kiv
