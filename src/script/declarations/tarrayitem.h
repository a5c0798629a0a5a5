#pragma once

#include "script/declarations/tconstarrayitem.h"

namespace kiv {

// A writable indexed value.
class TArrayItem : public TConstArrayItem, public virtual IVarArrayItem
{
    KIV_CLASS(TArrayItem, TConstArrayItem)

public:
    static void describe(ClassBuilder<TArrayItem> &c);

    // The setter receives the indexes[0..high] and then the value (high + 2 arguments);
    // TKIVError naming the item when it has no setter.
    virtual void SetValue(TObject *instance, Variant *indexes, int high, const Variant &value);
    void SetSetter(const TNativeCallback &setter) { m_setter = setter; }
    void SetCallbacks(const TNativeCallback &getter, const TNativeCallback &setter)
    {
        m_getter = getter;
        m_setter = setter;
    }

    void SetElement(TObject *instance, Variant *indexes, int high, const Variant &value) override
    {
        SetValue(instance, indexes, high, value);
    }

protected:
    using TConstArrayItem::TConstArrayItem;

private:
    TNativeCallback m_setter;
};

// An array field of a script class.
class TArrayFieldItem : public TArrayItem
{
    KIV_CLASS(TArrayFieldItem, TArrayItem)

protected:
    using TArrayItem::TArrayItem;
};

// An indexed property of a native class.
class TArrayPropItem : public TArrayItem
{
    KIV_CLASS(TArrayPropItem, TArrayItem)

protected:
    using TArrayItem::TArrayItem;
};

} // namespace kiv
