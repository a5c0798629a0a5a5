/*
 * Computes a read-only value from the first source available: the event, then the native getter,
 * then the instance itself.
 */
#include "script/declarations/tconstitem.h"

#include "env/scriptvalues.h"

namespace kiv {

void TConstItem::describe(ClassBuilder<TConstItem> &c)
{
    c.prop(QStringLiteral("OnGetValue"), &TConstItem::OnGetValue);
}

void TConstItem::GetValue(Variant &result, TObject *instance)
{
    if (OnGetValue) {
        OnGetValue(instance, result);
    } else if (m_getter.isAssigned()) {
        Variant argument;
        // The last number is the highest argument index, so 0 passes just this one.
        m_getter.call(result, instance, &argument, 0);
    } else {
        result = ObjectToVariant(instance);
    }
}

} // namespace kiv
