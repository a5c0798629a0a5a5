#pragma once

#include "platform/classes/interfacecomponentreference.h"
#include "platform/classes/tcollectionitem.h"
#include "platform/classes/tcomponent.h"

namespace kiv {

class TCoItemComponent;

// A collection item with interfaces that are not counted, paired with an item component that
// stands for it among the components of a parent (so that items can also be written in stored
// forms, found by name and freed with their owner) and in free notification.
//
// Pairing: whichever side is created first creates exactly one partner. An item creates its
// component in Init (or, for a kind that defers it, on first use when made outside any
// collection), owned by the parent component of its collection (TCoCollection); an item
// component attached to a parent creates its item in the parent's collection. Lifetime: an item
// component with an owner frees its item when it is freed; one without an owner is freed by its
// item. The other way round, the surviving side only forgets its partner.
class TCoCollectionItem : public TCollectionItem,
                          public virtual IInterface,
                          public IInterfaceComponentReference
{
    KIV_CLASS(TCoCollectionItem, TCollectionItem)

public:
    static void describe(ClassBuilder<TCoCollectionItem> &c);

    // The class of this item's component (TCoItemComponent in the base).
    virtual const ClassInfo *ItemComponentClass() const;
    // The item component, created on first use (nil while the item is being freed).
    TCoItemComponent *ItemComponent();
    TCoItemComponent *itemComponentIfAny() const { return m_itemComponent; }
    void EnsureItemComponent(TCollection *collection);

    // The inherited move; then, into a TCoCollection, the item component follows the
    // collection's parent component.
    void SetCollection(TCollection *collection) override;
    // What the item component hears; empty in the base.
    virtual void Notification(TComponent *component, TOperation operation);

    // The own table, then the item component's answer.
    HRESULT QueryInterface(const InterfaceId &id, void **object) override;
    TComponent *GetComponent() override;

protected:
    explicit TCoCollectionItem(TCollection *collection);

    // An item made outside any collection may leave its component to first use (ItemComponent,
    // GetComponent, an interface only the component answers): made then, it is owner-less just
    // as one made in Init would be. For kinds whose component class adds nothing of its own.
    virtual bool DefersOwnerlessComponent() const { return false; }

    void Init() override;
    void runDestruction() override;

private:
    friend class TCoItemComponent;

    // The item component that is creating this item; the constructor pairs with it, so that the
    // item's Init creates no second component.
    static TCoItemComponent *s_creatingComponent;

    TCoItemComponent *m_itemComponent = nullptr;
    bool m_destroying = false;
    // Init made no component; the first one asked for is owner-less.
    bool m_componentDeferred = false;
};

} // namespace kiv
