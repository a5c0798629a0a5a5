#pragma once

#include "foundation/cobase.h"
#include "platform/classes/tpersistent.h"

namespace kiv {

// A persistent with interfaces that are not counted and a companion for free notification.
class TCoPersistent : public CoBase<TPersistent>
{
    KIV_CLASS(TCoPersistent, CoBase<TPersistent>)

public:
    static void describe(ClassBuilder<TCoPersistent> &c)
    {
        c.implements<IInterface>();
        c.implements<IInterfaceComponentReference>();
    }

protected:
    TCoPersistent() = default;
};

} // namespace kiv
