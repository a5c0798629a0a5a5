/*
 * Writes a value through the OnSetValue handler or else the native setter, and publishes the
 * handler as a property.
 */
#include "script/declarations/tvalueitem.h"

#include "foundation/kivsys.h"

namespace kiv {

void TValueItem::describe(ClassBuilder<TValueItem> &c)
{
    c.prop(QStringLiteral("OnSetValue"), &TValueItem::OnSetValue);
}

void TValueItem::SetValue(TObject *instance, const Variant &value)
{
    if (OnSetValue) {
        OnSetValue(instance, value);
        return;
    }
    if (!m_setter.isAssigned())
        RaiseArgsError({"SetValue", Name(), "read-only"});
    // The setter works on a copy, leaving the caller's value alone.
    Variant argument = value;
    Variant unused;
    m_setter.call(unused, instance, &argument, 0);
}

} // namespace kiv
