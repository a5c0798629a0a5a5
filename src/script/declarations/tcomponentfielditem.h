#pragma once

#include "script/declarations/tconstitem.h"

namespace kiv {

// A component of the instance found by the item's name. The component found is kept for later
// reads of the same instance and forgotten when it is freed.
class TComponentFieldItem : public TConstItem
{
    KIV_CLASS(TComponentFieldItem, TConstItem)

public:
    static void describe(ClassBuilder<TComponentFieldItem> &c);

    // The component last found; nil once it is freed.
    TComponent *Component() const { return m_component.get(); }
    void GetValue(Variant &result, TObject *instance) override;

protected:
    using TConstItem::TConstItem;

private:
    WeakRef<TComponent> m_component;
};

// One fixed component.
class TStaticComponentFieldItem : public TConstItem
{
    KIV_CLASS(TStaticComponentFieldItem, TConstItem)

public:
    TComponent *Component() const { return m_component.get(); }
    void SetComponent(TComponent *component) { m_component = component; }
    void GetValue(Variant &result, TObject *instance) override;

protected:
    using TConstItem::TConstItem;

private:
    WeakRef<TComponent> m_component;
};

} // namespace kiv
