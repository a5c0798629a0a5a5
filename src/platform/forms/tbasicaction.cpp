/*
 * Runs an action's handlers and passes its property changes on to linked clients. The action lists
 * its links and each link points back at the action; SetAction keeps both sides in step, and
 * whichever side goes first clears the other's pointer.
 */
#include "platform/forms/tbasicaction.h"

#include "platform/forms/actionupdates.h"

#include <algorithm>

namespace kiv {

void TBasicAction::describe(ClassBuilder<TBasicAction> &c)
{
    c.method<&TBasicAction::Execute>(QStringLiteral("Execute"));
    c.method<&TBasicAction::Update>(QStringLiteral("Update"));
}

TBasicAction::TBasicAction(TComponent *owner)
    : TComponent(owner)
{ }

void TBasicAction::runDestruction()
{
    // Links outlive the action here, so they are cleared directly; SetAction would erase from
    // m_links during this walk.
    for (TActionLink *link : m_links)
        link->m_action = nullptr;
    m_links.clear();
    TComponent::runDestruction();
}

bool TBasicAction::Execute()
{
    if (!OnExecute.isAssigned())
        return false;
    OnExecute(this);
    ScheduleActionUpdate();
    return true;
}

bool TBasicAction::Update()
{
    if (!OnUpdate.isAssigned())
        return false;
    OnUpdate(this);
    return true;
}

void TBasicAction::Change(ActionProperties changed)
{
    // A handler may unlink a client meanwhile: walk a copy, skipping links that left.
    const std::vector<TActionLink *> links = m_links;
    for (TActionLink *link : links) {
        if (std::find(m_links.begin(), m_links.end(), link) != m_links.end())
            link->m_onChange(this, changed);
    }
}

TActionLink::TActionLink(TComponent *client, ChangeHandler onChange)
    : m_client(client)
    , m_onChange(std::move(onChange))
{ }

TActionLink::~TActionLink()
{
    SetAction(nullptr);
}

void TActionLink::SetAction(TBasicAction *action)
{
    if (action == m_action)
        return;
    if (m_action)
        std::erase(m_action->m_links, this);
    m_action = action;
    if (!action)
        return;
    action->m_links.push_back(this);
    // A newly linked client gets every property at once, as it has seen none of this action's
    // earlier changes.
    m_onChange(action, kAllActionProperties);
}

bool TActionLink::Execute()
{
    if (!m_action)
        return false;
    // The handler may destroy the action, so afterwards it is reached only through the weak
    // reference.
    const WeakRef<TBasicAction> action(m_action);
    m_action->SetActionComponent(m_client);
    const bool handled = m_action->Execute();
    if (action)
        action->SetActionComponent(nullptr);
    return handled;
}

} // namespace kiv
