#pragma once

#include "platform/classes/tcomponent.h"

namespace kiv {

// A component that carries one object reference (not owned).
class TItemComponent : public TComponent
{
    KIV_CLASS(TItemComponent, TComponent)

public:
    TObject *Reference() const { return m_reference; }
    void SetReference(TObject *reference) { m_reference = reference; }

protected:
    explicit TItemComponent(TComponent *owner)
        : TComponent(owner)
    { }

private:
    TObject *m_reference = nullptr;
};

} // namespace kiv
