#pragma once

#include "foundation/cobase.h"
#include "platform/classes/tinterfacedobject.h"

namespace kiv {

// A counted interfaced object (held by std::shared_ptr, freed with its last holder) with a
// companion for free notification.
class TCoInterfacedObject : public CoBase<TInterfacedObject>
{
    KIV_CLASS(TCoInterfacedObject, CoBase<TInterfacedObject>)

public:
    static void describe(ClassBuilder<TCoInterfacedObject> &c)
    {
        c.implements<IInterfaceComponentReference>();
    }

protected:
    TCoInterfacedObject() = default;
};

} // namespace kiv
