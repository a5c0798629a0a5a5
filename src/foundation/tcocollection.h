#pragma once

#include "foundation/cobase.h"
#include "platform/classes/tcollection.h"

namespace kiv {

// A collection with interfaces that are not counted and a companion for free notification. Its
// parent component is the component whose item components stand for its items (nil in the
// base): an item's component is created with that owner.
class TCoCollection : public CoBase<TCollection>
{
    KIV_CLASS(TCoCollection, CoBase<TCollection>)

public:
    static void describe(ClassBuilder<TCoCollection> &c)
    {
        c.implements<IInterface>();
        c.implements<IInterfaceComponentReference>();
    }

    const ClassInfo *GetItemClass() const { return ItemClass(); }
    virtual TComponent *GetParentComponent() const { return nullptr; }

protected:
    explicit TCoCollection(const ClassInfo *itemClass)
        : CoBase(itemClass)
    { }
};

} // namespace kiv
