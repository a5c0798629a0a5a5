#pragma once

#include "script/declarations/tconstitem.h"

namespace kiv {

KIV_EVENT(TSetValueNotify, void(TObject *, const Variant &), "Instance", "Value")

// A readable and writable value.
class TValueItem : public TConstItem
{
    KIV_CLASS(TValueItem, TConstItem)

public:
    static void describe(ClassBuilder<TValueItem> &c);

    // OnSetValue when assigned, else the setter with the value as its one argument. Without
    // either the value is read-only: TKIVError naming the item.
    virtual void SetValue(TObject *instance, const Variant &value);
    void SetSetter(const TNativeCallback &setter) { m_setter = setter; }
    bool IsReadOnly() const { return !OnSetValue && !m_setter.isAssigned(); }

    TSetValueNotify OnSetValue;

protected:
    using TConstItem::TConstItem;

    TNativeCallback m_setter;
};

} // namespace kiv
