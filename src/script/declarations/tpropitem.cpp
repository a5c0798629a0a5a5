/*
 * Decides whether a property is stored, trying the event first and the native callback second, and
 * replaces the getter and setter as a pair.
 */
#include "script/declarations/tpropitem.h"

namespace kiv {

void TPropItem::describe(ClassBuilder<TPropItem> &c)
{
    c.prop(QStringLiteral("OnGetStored"), &TPropItem::OnGetStored);
}

bool TPropItem::IsStored(TObject *instance)
{
    if (OnGetStored)
        return OnGetStored(instance);
    if (!m_stored.isAssigned())
        return true;
    Variant result;
    Variant argument;
    m_stored.call(result, instance, &argument, 0);
    return result.toBool();
}

void TPropItem::SetCallbacks(TClsProc getter, TClsProc setter)
{
    // Both halves of each callback are rewritten, so a bound routine set earlier does not linger
    // beside a plain one.
    m_getter = {getter, {}};
    m_setter = {setter, {}};
}

void TPropItem::SetCallbacks(const TClsObjProc &getter, const TClsObjProc &setter)
{
    m_getter = {nullptr, getter};
    m_setter = {nullptr, setter};
}

} // namespace kiv
