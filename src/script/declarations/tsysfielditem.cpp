/*
 * Serves two kinds of read-only object field: one finds its object through the instance's
 * published fields, the other through a pointer to a global variable.
 */
#include "script/declarations/tsysfielditem.h"

#include "env/scriptvalues.h"
#include "foundation/kivsys.h"
#include "platform/classes/fieldinfo.h"

namespace kiv {

void TSysFieldItem::GetValue(Variant &result, TObject *instance)
{
    // A null instance is answered with nil, just like a field that is not published, and raises
    // nothing.
    const FieldInfo *field = instance ? instance->FieldAddress(Name()) : nullptr;
    result = ObjectToVariant(field ? field->get(instance) : nullptr);
}

void TSysFieldItem::SetValue(TObject *, const Variant &)
{
    RaiseArgsError({"SetValue", Name(), "read-only"});
}

void TStaticFieldItem::GetValue(Variant &result, TObject *)
{
    // The variable is read on each call, so an object placed in it later is seen.
    result = ObjectToVariant(m_variable ? *m_variable : nullptr);
}

void TStaticFieldItem::SetValue(TObject *, const Variant &)
{
    RaiseArgsError({"SetValue", Name(), "read-only"});
}

} // namespace kiv
