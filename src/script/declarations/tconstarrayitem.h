#pragma once

#include "env/nativecallback.h"
#include "script/declarations/tdataitem.h"

namespace kiv {

// A read-only value with DimCount index arguments.
class TConstArrayItem : public TDataItem, public virtual IConstArrayItem
{
    KIV_CLASS(TConstArrayItem, TDataItem)

public:
    static void describe(ClassBuilder<TConstArrayItem> &c);

    int DimCount() const { return m_dimCount; }
    void SetDimCount(int count) { m_dimCount = count; }
    // The getter called with the indexes[0..high] as its arguments; TKIVError naming the item
    // when it has no getter.
    virtual void GetValue(Variant &result, TObject *instance, Variant *indexes, int high);
    void SetGetter(const TNativeCallback &getter) { m_getter = getter; }

    int GetDimCount() override { return m_dimCount; }
    void GetElement(Variant &result, TObject *instance, Variant *indexes, int high) override
    {
        GetValue(result, instance, indexes, high);
    }

protected:
    using TDataItem::TDataItem;

    TNativeCallback m_getter;

private:
    int m_dimCount = 0;
};

} // namespace kiv
