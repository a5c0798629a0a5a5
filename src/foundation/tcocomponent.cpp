/*
 * Forwards free notifications to a callback stored at construction. Without a callback the
 * inherited handling still runs, and GetCoObject hides the receiver, which is held as a plain
 * pointer.
 */
#include "foundation/tcocomponent.h"

#include <utility>

namespace kiv {

void TCoComponent::describe(ClassBuilder<TCoComponent> &c)
{
    c.implements<ICoComponent>();
}

TCoComponent::TCoComponent(TObject *receiver, TNotify notify)
    : TComponent(nullptr)
    , m_receiver(receiver)
    , m_notify(std::move(notify))
{ }

void TCoComponent::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (m_notify)
        m_notify(component, operation);
}

TObject *TCoComponent::GetCoObject()
{
    return m_notify ? m_receiver : nullptr;
}

} // namespace kiv
