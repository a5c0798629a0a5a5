/*
 * Derives a callable's parameter list from the components it owns and binds at most one event
 * adapter to the signature. The list is cached on first use and marked stale by Notification for
 * an owned component, so AddParam can count the present parameters cheaply.
 */
#include "script/declarations/tentrycls.h"

#include "foundation/kivsys.h"
#include "platform/classes/classinfo.h"
#include "script/code/callshape.h"
#include "script/declarations/tparamitem.h"

namespace kiv {

const std::vector<TParamItem *> &TEntryCls::params() const
{
    if (!m_paramsKnown) {
        m_params.clear();
        for (int i = 0; i < ComponentCount(); ++i) {
            if (TParamItem *param = AsClassOrNil<TParamItem>(Components(i)))
                m_params.push_back(param);
        }
        m_paramsKnown = true;
    }
    return m_params;
}

TParamItem *TEntryCls::Params(int index) const
{
    const std::vector<TParamItem *> &all = params();
    return index >= 0 && index < int(all.size()) ? all[std::size_t(index)] : nullptr;
}

void TEntryCls::Notification(TComponent *component, TOperation operation)
{
    if (component && component->Owner() == this) {
        m_paramsKnown = false;
        CallShapeChanged();
    }
    inherited::Notification(component, operation);
}

TParamItem *TEntryCls::AddParam(const QString &name, TParamFlags flags)
{
    // Counted before Create makes the new parameter an owned component: with two present, the new
    // one gets index 2.
    const int index = ParamCount();
    TParamItem *param = TParamItem::Create(this);
    param->SetIndex(index);
    param->SetFlags(flags);
    DeclareItem(name, param);
    return param;
}

bool TEntryCls::OfferEventPackage(const ClassInfo *adapter)
{
    // Once bound, the answer is true only for that same adapter; a null adapter gives false.
    if (m_eventClass || !adapter || Name().isEmpty())
        return m_eventClass == adapter && adapter;
    const MethodInfo *method = adapter->methodAddress(u'M' + Name().mid(1));
    if (!method)
        return false;
    m_eventClass = adapter;
    m_eventMethod = method;
    return true;
}

} // namespace kiv
