#pragma once

#include "platform/core/interface.h"

namespace kiv {

// The interface an object control installs in the COM object slot of the component it is bound
// to (TComponent::VCLComObject). There is no COM dispatch here (late binding goes through
// IDispatchLike); what remains is the identity and the release hook.
class IVCLComObject : public virtual IInterface
{
public:
    KIV_INTERFACE("{E07892A0-F52F-11CF-BD2F-0020AF0E5B81}", IVCLComObject)

    virtual void FreeOnRelease() = 0;
};

} // namespace kiv
