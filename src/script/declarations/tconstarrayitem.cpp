/*
 * Reads an indexed constant by handing the instance and index arguments to the native getter, and
 * raises an error carrying the item's name when no getter is assigned.
 */
#include "script/declarations/tconstarrayitem.h"

#include "foundation/kivsys.h"

namespace kiv {

void TConstArrayItem::describe(ClassBuilder<TConstArrayItem> &c)
{
    c.prop(QStringLiteral("DimCount"), &TConstArrayItem::DimCount, &TConstArrayItem::SetDimCount);
    c.implements<IConstArrayItem>();
}

void TConstArrayItem::GetValue(Variant &result, TObject *instance, Variant *indexes, int high)
{
    if (!m_getter.isAssigned())
        RaiseArgsError({"GetValue", Name(), "no getter"});
    m_getter.call(result, instance, indexes, high);
}

} // namespace kiv
