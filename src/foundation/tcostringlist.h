#pragma once

#include "foundation/cobase.h"
#include "platform/classes/tstringlist.h"

namespace kiv {

// A string list with interfaces that are not counted and a companion for free notification.
// An object stored with PutObject is linked to the list by free notification, so that the
// list's Notification hears when it is destroyed.
class TCoStringList : public CoBase<TStringList>
{
    KIV_CLASS(TCoStringList, CoBase<TStringList>)

public:
    static void describe(ClassBuilder<TCoStringList> &c)
    {
        c.implements<IInterface>();
        c.implements<IInterfaceComponentReference>();
    }

    TCoStringList() = default;

    void PutObject(int index, TObject *object) override;
};

} // namespace kiv
