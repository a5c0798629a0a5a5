#pragma once

#include "foundation/cobase.h"

namespace kiv {

// A plain object with interfaces that are not counted and a companion for free notification.
class TCoObject : public CoBase<TObject>
{
    KIV_CLASS(TCoObject, CoBase<TObject>)

public:
    static void describe(ClassBuilder<TCoObject> &c)
    {
        c.implements<IInterface>();
        c.implements<IInterfaceComponentReference>();
    }

protected:
    TCoObject() = default;
};

} // namespace kiv
