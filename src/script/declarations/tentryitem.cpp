/*
 * Calls an entry's native routine with instance, arguments and high index passed through
 * unchanged, or answers the instance when no routine is assigned. EntryCls is nil when the value
 * class is no TEntryCls.
 */
#include "script/declarations/tentryitem.h"

#include "env/scriptvalues.h"
#include "foundation/kivsys.h"
#include "script/declarations/tentrycls.h"

namespace kiv {

void TEntryItem::describe(ClassBuilder<TEntryItem> &c)
{
    c.implements<IEntryItem>();
}

TEntryCls *TEntryItem::EntryCls() const
{
    return AsClassOrNil<TEntryCls>(Cls());
}

void TEntryItem::GetValue(Variant &result, TObject *instance, Variant *args, int high)
{
    if (m_routine.isAssigned())
        m_routine.call(result, instance, args, high);
    else
        result = ObjectToVariant(instance);
}

} // namespace kiv
