#pragma once

#include "platform/core/interface.h"

namespace kiv {

class TComponent;

// Interfaces of the class model derive from IInterface virtually, so that a class implementing
// several of them has one IInterface and one QueryInterface.
class IInterfaceComponentReference : public virtual IInterface
{
public:
    KIV_INTERFACE("{E28B1858-EC86-4559-8FCD-6B4F824151ED}", IInterfaceComponentReference)

    // The component that stands for the object.
    virtual TComponent *GetComponent() = 0;
};

} // namespace kiv
