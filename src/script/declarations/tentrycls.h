#pragma once

#include "script/declarations/tinstancecls.h"

#include <vector>

namespace kiv {

class MethodInfo;
class TParamItem;

// The signature class of a callable entry: its parameters are the TParamItem components it owns,
// in declaration order. An event adapter that serves this signature is kept with the published
// method that fires it.
class TEntryCls : public TInstanceCls
{
    KIV_CLASS(TEntryCls, TInstanceCls)

public:
    int ParamCount() const { return int(params().size()); }
    // The parameter at an index among the owned parameters; nil out of range.
    TParamItem *Params(int index) const;
    // The owned parameters in declaration order (kept until a component comes or goes, so that
    // every call need not walk the components).
    const std::vector<TParamItem *> &params() const;
    // Adds a parameter owned and filed by this class.
    TParamItem *AddParam(const QString &name, TParamFlags flags);

    const ClassInfo *EventClass() const { return m_eventClass; }
    const MethodInfo *EventMethod() const { return m_eventMethod; }
    // Binds the adapter when it publishes the method "M" + this class's name without its first
    // letter and no adapter is bound yet; answers whether this class is bound to it now.
    bool OfferEventPackage(const ClassInfo *adapter);

protected:
    using TInstanceCls::TInstanceCls;
    void Notification(TComponent *component, TOperation operation) override;

private:
    mutable std::vector<TParamItem *> m_params;
    mutable bool m_paramsKnown = false;
    const ClassInfo *m_eventClass = nullptr;
    const MethodInfo *m_eventMethod = nullptr;
};

} // namespace kiv
