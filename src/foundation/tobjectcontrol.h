#pragma once

#include "foundation/ivclcomobject.h"
#include "foundation/tcocollectionitem.h"
#include "platform/core/constarg.h"

#include <memory>

namespace kiv {

class TObjectControl;
class TObjectDesc;

namespace detail {
// Lets a control recognise a control already sitting in a component's COM object slot.
class IObjectControlLink : public virtual IInterface
{
public:
    KIV_INTERFACE("{3D6B1F0A-8C2E-4B57-9E41-7A0C5D2F8B16}", IObjectControlLink)

    virtual TObjectControl *objectControl() = 0;
};
} // namespace detail

// Binds a descriptor to a live component (a data set, a grid column, an edit box). The control
// installs itself as the component's COM object (VCLComObject), so that code holding only the
// component reaches the control's and the descriptor's interfaces through QueryObjectInterface.
//
// Several controls may be bound to one component. They form an explicit chain kept per component
// in binding order: the latest control sits in the slot, and a query it does not answer goes on
// to the controls bound before it and finally to the COM object the component had before the
// first. A control leaves the chain from any position (freed, or its component forgotten); the
// slot then holds the latest control still bound, or the original object again.
class TObjectControl : public TCoCollectionItem,
                       public IVCLComObject,
                       public detail::IObjectControlLink
{
    KIV_CLASS(TObjectControl, TCoCollectionItem)

public:
    static void describe(ClassBuilder<TObjectControl> &c);

    TObjectDesc *Desc() const { return m_desc; }
    TComponent *Component() const { return m_component; }
    bool HasComponent() const { return m_component != nullptr; }
    bool HasDesc() const { return m_desc != nullptr; }

    // Binds the descriptor: links free notification with it and moves this control into its
    // ObjectControls; nil takes the control out of any collection.
    virtual void SetDesc(TObjectDesc *desc);
    // Descendants look the descriptor up by key or name; the base binds nil.
    virtual void SetDescByIndex(int key);
    virtual void SetDescByName(const QString &name);
    // Binds the object when it is a descriptor, else nil.
    virtual void SetDescObject(TObject *object);
    // An integer entry by key, a text entry by name, an object entry as the object; any other
    // kind binds nil.
    void SetDescFrom(const ConstArg &entry);
    // The same, answering whether a descriptor is bound afterwards.
    bool BindByIndex(int key);
    bool BindByName(const QString &name);
    bool BindByObject(TObject *object);
    bool Bind(const ConstArg &entry);

    // The bound component, so that name paths of the control go through it.
    TPersistent *GetOwner() const override;
    // "" without a component; its name when it has no owner; else "OwnerClass.Name".
    QString GetDisplayName() const override;
    // A removal forgets the component when it is the bound one and the descriptor when the
    // component stands for it.
    void Notification(TComponent *component, TOperation operation) override;
    // The own table, the item component, the descriptor; then the controls bound to the same
    // component before this one and the component's original COM object.
    HRESULT QueryInterface(const InterfaceId &id, void **object) override;
    void FreeOnRelease() override { }
    TObjectControl *objectControl() override { return this; }
    // A control that its component owns and frees: the descriptor it is bound to only lets it go
    // when the descriptor goes. Others are freed with the descriptor's ObjectControls.
    virtual bool OwnedByComponent() const { return false; }

protected:
    explicit TObjectControl(TComponent *component);

    void Init() override;
    void runDestruction() override;

private:
    struct Chain;

    bool queryOwn(const InterfaceId &id, void **object);
    void joinChain();
    void leaveChain();

    TObjectDesc *m_desc = nullptr;
    TComponent *m_component;
    std::shared_ptr<Chain> m_chain;
    bool m_querying = false;
};

} // namespace kiv
