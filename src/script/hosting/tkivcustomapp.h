#pragma once

#include "platform/classes/tcomponent.h"

#include <vector>

namespace kiv {

class TList;

// The scripted application base: keeps the components scripts track (a tracked component that is
// freed leaves the list) and names the scripts applied to components.
class TKIVCustomApp : public TComponent
{
    KIV_CLASS(TKIVCustomApp, TComponent)

public:
    // Appends the component to the run list and to the tracked list, once per run list.
    void Track(TList *runList, TComponent *component);
    bool IsTracked(TComponent *component) const;
    const std::vector<TComponent *> &Tracked() const { return m_tracked; }
    // The component a script name makes of a component; the base answers it unchanged.
    virtual TComponent *ExecuteScript(TComponent *component, const QString &name);

protected:
    explicit TKIVCustomApp(TComponent *owner);
    void Notification(TComponent *component, TOperation operation) override;

private:
    std::vector<TComponent *> m_tracked;
};

} // namespace kiv
