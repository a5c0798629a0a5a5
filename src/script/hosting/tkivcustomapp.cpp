/*
 * Keeps plain pointers to tracked components and relies on free notifications to drop them in
 * time.
 */
#include "script/hosting/tkivcustomapp.h"

#include "platform/classes/tlist.h"

#include <algorithm>

namespace kiv {

TKIVCustomApp::TKIVCustomApp(TComponent *owner)
    : TComponent(owner)
{ }

void TKIVCustomApp::Track(TList *runList, TComponent *component)
{
    if (!component || runList->IndexOf(component) >= 0)
        return;
    runList->Add(component);
    // A component may be in several run lists but stands once in the tracked list, so the two are
    // checked separately.
    if (!IsTracked(component))
        m_tracked.push_back(component);
    // Without this request, a component owned elsewhere could be freed and leave a dangling
    // pointer in m_tracked.
    component->FreeNotification(this);
}

bool TKIVCustomApp::IsTracked(TComponent *component) const
{
    return std::find(m_tracked.begin(), m_tracked.end(), component) != m_tracked.end();
}

TComponent *TKIVCustomApp::ExecuteScript(TComponent *component, const QString &)
{
    return component;
}

void TKIVCustomApp::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove)
        std::erase(m_tracked, component);
}

} // namespace kiv
