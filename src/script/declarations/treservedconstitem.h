#pragma once

#include "script/declarations/tconstitem.h"

namespace kiv {

// A registered constant: its value is stored.
class TReservedConstItem : public TConstItem
{
    KIV_CLASS(TReservedConstItem, TConstItem)

public:
    static void describe(ClassBuilder<TReservedConstItem> &c);

    void GetValue(Variant &result, TObject *instance) override;
    // A data-set field or a query parameter takes a string value as its text and any other value
    // as it is; anything else gets the ordinary persistent assignment.
    void AssignTo(TPersistent *dest) override;
    const Variant &Value() const { return m_value; }
    void SetValue(const Variant &value) { m_value = value; }

protected:
    using TConstItem::TConstItem;

private:
    Variant m_value;
};

} // namespace kiv
