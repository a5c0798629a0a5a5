/*
 * Publishes one stored value as a readable and writable property, and GetValue answers that value
 * whatever object is passed.
 */
#include "script/treservedconstitem.h"

namespace kiv {

void TReservedConstItem::describe(ClassBuilder<TReservedConstItem> &c)
{
    c.prop(QStringLiteral("Value"), &TReservedConstItem::Value, &TReservedConstItem::SetValue);
}

void TReservedConstItem::GetValue(Variant &result, TObject *)
{
    result = m_value;
}

} // namespace kiv
