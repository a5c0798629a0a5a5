/*
 * Manages a routine's parameters and its link to an event adapter. Parameters are the TParamItem
 * objects among the entry's components, so their order there is their position.
 */
#include "script/tentrycls.h"

#include "foundation/kivsys.h"
#include "platform/classes/classinfo.h"
#include "script/tparamitem.h"

namespace kiv {

int TEntryCls::ParamCount() const
{
    int count = 0;
    for (int i = 0; i < ComponentCount(); ++i)
        count += AsClassOrNil<TParamItem>(Components(i)) != nullptr;
    return count;
}

TParamItem *TEntryCls::Params(int index) const
{
    for (int i = 0; i < ComponentCount() && index >= 0; ++i) {
        // The index drops only at a parameter, so other components are passed over: index 1 goes
        // to 0 at the first parameter and matches at the second.
        if (TParamItem *param = AsClassOrNil<TParamItem>(Components(i)); param && index-- == 0)
            return param;
    }
    return nullptr;
}

TParamItem *TEntryCls::AddParam(const QString &name, TParamFlags flags)
{
    // Counted before Create, as the new parameter would otherwise count itself.
    const int index = ParamCount();
    TParamItem *param = TParamItem::Create(this);
    param->SetIndex(index);
    param->SetFlags(flags);
    DeclareItem(name, param);
    return param;
}

bool TEntryCls::OfferEventPackage(const ClassInfo *adapter)
{
    // The first adapter that fits is kept; later offers answer true only for that same one.
    if (m_eventClass || !adapter || Name().isEmpty())
        return m_eventClass == adapter && adapter;
    // The first letter of the name gives way to M: TNotifyEvent looks for MNotifyEvent.
    const MethodInfo *method = adapter->methodAddress(u'M' + Name().mid(1));
    if (!method)
        return false;
    m_eventClass = adapter;
    m_eventMethod = method;
    return true;
}

} // namespace kiv
