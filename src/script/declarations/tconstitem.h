#pragma once

#include "env/nativecallback.h"
#include "platform/classes/event.h"
#include "script/declarations/tdataitem.h"

namespace kiv {

KIV_EVENT(TGetValueNotify, void(TObject *, Variant &), "Instance", "Result")

// A read-only value computed by an event or a native getter.
class TConstItem : public TDataItem
{
    KIV_CLASS(TConstItem, TDataItem)

public:
    static void describe(ClassBuilder<TConstItem> &c);

    // The value for the instance: OnGetValue when assigned, else the getter called with one
    // unassigned argument; with neither, the instance itself as an object value.
    virtual void GetValue(Variant &result, TObject *instance);
    void SetGetter(const TNativeCallback &getter) { m_getter = getter; }

    TGetValueNotify OnGetValue;

protected:
    using TDataItem::TDataItem;

    TNativeCallback m_getter;
};

} // namespace kiv
