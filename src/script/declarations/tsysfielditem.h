#pragma once

#include "script/declarations/tframeitem.h"

namespace kiv {

// A published object field of a native instance, found by the item's name; read-only.
class TSysFieldItem : public TFieldItem
{
    KIV_CLASS(TSysFieldItem, TFieldItem)

public:
    // The field's object (nil when the instance publishes no field of the name).
    void GetValue(Variant &result, TObject *instance) override;
    void SetValue(TObject *instance, const Variant &value) override;

protected:
    using TFieldItem::TFieldItem;
};

// An object held in a fixed global variable; read-only.
class TStaticFieldItem : public TFieldItem
{
    KIV_CLASS(TStaticFieldItem, TFieldItem)

public:
    void SetVariable(TObject *const *variable) { m_variable = variable; }
    void GetValue(Variant &result, TObject *instance) override;
    void SetValue(TObject *instance, const Variant &value) override;

protected:
    using TFieldItem::TFieldItem;

private:
    TObject *const *m_variable = nullptr;
};

} // namespace kiv
