/*
 * Runs an action's handlers and passes its property changes on to linked clients. Action and link
 * hold plain pointers to each other, so whichever goes first clears the other's side: SetAction
 * and the link's destructor take the link out of m_links, and runDestruction sets m_action to
 * null. Change walks that list and calls the handler of each link still in it.
 */
#include "platform/forms/actions/tbasicaction.h"

#include "platform/forms/actions/actionupdates.h"

#include <algorithm>
#include <array>
#include <span>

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
    // A link may outlive the action; with m_action null its destructor will not reach into a freed
    // list.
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
    // A client's change may unlink clients: each link is looked up again before it hears. The
    // copy stays on the stack for the usual few clients (the update cycle comes here often).
    constexpr std::size_t kFew = 8;
    std::array<TActionLink *, kFew> few {};
    std::vector<TActionLink *> many;
    std::span<TActionLink *> links;
    if (m_links.size() <= kFew) {
        std::copy(m_links.begin(), m_links.end(), few.begin());
        links = std::span(few.data(), m_links.size());
    } else {
        many = m_links;
        links = many;
    }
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
    // The link is registered before the handler runs, so the client hears every property of an
    // action it is already tied to. Null only unlinks and does not call the handler.
    m_action = action;
    if (!action)
        return;
    action->m_links.push_back(this);
    m_onChange(action, kAllActionProperties);
}

void TActionLink::assign(std::unique_ptr<TActionLink> &link, TComponent *client,
    TBasicAction *action, const ChangeHandler &onChange)
{
    if (!action) {
        link.reset();
        return;
    }
    // An existing link keeps its first handler; onChange is used only when one is made.
    if (!link)
        link = std::make_unique<TActionLink>(client, onChange);
    link->SetAction(action);
}

bool TActionLink::Execute()
{
    if (!m_action)
        return false;
    // The handler may free the action, so it is touched afterwards only through the weak
    // reference.
    const WeakRef<TBasicAction> action(m_action);
    m_action->SetActionComponent(m_client);
    const bool handled = m_action->Execute();
    if (action)
        action->SetActionComponent(nullptr);
    return handled;
}

} // namespace kiv
