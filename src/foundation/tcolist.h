#pragma once

#include "foundation/cobase.h"
#include "platform/classes/tlist.h"

namespace kiv {

// A list of pointers with interfaces that are not counted and a companion for free notification.
class TCoList : public CoBase<TList>
{
    KIV_CLASS(TCoList, CoBase<TList>)

public:
    static void describe(ClassBuilder<TCoList> &c)
    {
        c.implements<IInterface>();
        c.implements<IInterfaceComponentReference>();
    }

    TCoList() = default;
};

} // namespace kiv
