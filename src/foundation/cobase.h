#pragma once

#include "foundation/tcocomponent.h"
#include "platform/classes/interfacecomponentreference.h"
#include "platform/classes/tobject.h"

namespace kiv {

// What every Co class adds to its class-library base: interfaces without reference counting (the
// object lives as long as its owner frees it, and an interface pointer to it must not outlive it)
// and a companion component, made on first demand, that stands for the object in free
// notification and hands every notification to the object's own virtual Notification.
template<class Base>
class CoBase : public Base, public virtual IInterface, public IInterfaceComponentReference
{
public:
    using Base::Base;

    TCoComponent *GetCoComponent()
    {
        if (!m_companion) {
            m_companion.reset(TCoComponent::Create(
                static_cast<TObject *>(this), [this](TComponent *component, TOperation operation) {
                    Notification(component, operation);
                }));
        }
        return m_companion.get();
    }

    // Called for every notification the companion receives; empty in the base.
    virtual void Notification(TComponent *, TOperation) { }

    HRESULT QueryInterface(const InterfaceId &id, void **object) override
    {
        return this->GetInterface(id, object) ? S_OK : E_NOINTERFACE;
    }
    TComponent *GetComponent() override { return GetCoComponent(); }

protected:
    // The companion goes first, while the object is whole: its partners hear that the object
    // is gone and may still ask the companion which object that was.
    void runDestruction() override
    {
        m_companion.reset();
        Base::runDestruction();
    }

private:
    OwnedPtr<TCoComponent> m_companion;
};

} // namespace kiv
