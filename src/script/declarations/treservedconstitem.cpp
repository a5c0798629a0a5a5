/*
 * Keeps a constant's value in the item itself, so reading ignores the instance, and hands that
 * value to fields and query parameters on assignment.
 */
#include "script/declarations/treservedconstitem.h"

#include "foundation/kivsys.h"
#include "platform/db/tfield.h"
#include "platform/db/tparam.h"

namespace kiv {

void TReservedConstItem::describe(ClassBuilder<TReservedConstItem> &c)
{
    c.prop(QStringLiteral("Value"), &TReservedConstItem::Value, &TReservedConstItem::SetValue);
}

void TReservedConstItem::GetValue(Variant &result, TObject *)
{
    result = m_value;
}

void TReservedConstItem::AssignTo(TPersistent *dest)
{
    // Strings take the text setters, while a number or another non-text value goes over as a
    // Variant with its type kept.
    const bool text = m_value.isText();
    if (auto *field = AsClassOrNil<TField>(dest)) {
        if (text)
            field->SetEditText(m_value.toString());
        else
            field->SetValue(m_value);
    } else if (auto *param = AsClassOrNil<TParam>(dest)) {
        if (text)
            param->SetText(m_value.toString());
        else
            param->SetValue(m_value);
    } else {
        inherited::AssignTo(dest);
    }
}

} // namespace kiv
