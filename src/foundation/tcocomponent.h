#pragma once

#include "foundation/icocomponent.h"
#include "platform/classes/tcomponent.h"

#include <functional>

namespace kiv {

// The owner-less companion through which an object that is not a component takes part in free
// notification: every notification it receives goes on to its receiver's own Notification.
class TCoComponent : public TComponent, public ICoComponent
{
    KIV_CLASS(TCoComponent, TComponent)

public:
    using TNotify = std::function<void(TComponent *, TOperation)>;

    static void describe(ClassBuilder<TCoComponent> &c);

    // The class library's handling first, then the receiver's.
    void Notification(TComponent *component, TOperation operation) override;
    // The receiver; nil when no notification method is stored.
    TObject *GetCoObject() override;

protected:
    TCoComponent(TObject *receiver, TNotify notify);

private:
    TObject *m_receiver;
    TNotify m_notify;
};

} // namespace kiv
