/*
 * Pairs a collection item with an item component and keeps both pointers in step until either side
 * goes. A static slot on each class carries the creating partner into the other side's
 * constructor, which links the two. Init makes the component or defers it, and ItemComponent or
 * QueryInterface makes a deferred one later through EnsureItemComponent.
 */
#include "foundation/tcocollectionitem.h"

#include "foundation/pairinghandover.h"
#include "foundation/tcocollection.h"
#include "foundation/tcoitemcomponent.h"
#include "platform/classes/weakref.h"

#include <utility>

namespace kiv {

TCoItemComponent *TCoCollectionItem::s_creatingComponent = nullptr;

void TCoCollectionItem::describe(ClassBuilder<TCoCollectionItem> &c)
{
    c.implements<IInterface>();
    c.implements<IInterfaceComponentReference>();
}

TCoCollectionItem::TCoCollectionItem(TCollection *collection)
    : TCollectionItem(collection)
{
    // Taking the partner empties the slot at once, so an item created further down cannot pair
    // with it too. With m_itemComponent set, the EnsureItemComponent call in Init returns
    // immediately.
    if (TCoItemComponent *partner = std::exchange(s_creatingComponent, nullptr)) {
        m_itemComponent = partner;
        partner->m_item = this;
    }
}

void TCoCollectionItem::Init()
{
    TCollectionItem::Init();
    if (!Collection() && DefersOwnerlessComponent()) {
        m_componentDeferred = true;
        return;
    }
    EnsureItemComponent(Collection());
}

const ClassInfo *TCoCollectionItem::ItemComponentClass() const
{
    return TCoItemComponent::classInfo();
}

TCoItemComponent *TCoCollectionItem::ItemComponent()
{
    EnsureItemComponent(Collection());
    return m_itemComponent;
}

void TCoCollectionItem::EnsureItemComponent(TCollection *collection)
{
    if (m_itemComponent || m_destroying)
        return;
    auto *coCollection = collection && collection->InheritsFrom(TCoCollection::classInfo())
        ? static_cast<TCoCollection *>(collection)
        : nullptr;
    // A deferred component gets no owner, even if the item has joined a collection since Init.
    TComponent *owner
        = coCollection && !m_componentDeferred ? coCollection->GetParentComponent() : nullptr;
    m_componentDeferred = false;
    const PairingHandOver<TCoCollectionItem> handOver(TCoItemComponent::s_creatingItem, this);
    // The result is not stored here: the component's constructor takes this item from the slot and
    // sets m_itemComponent itself.
    ItemComponentClass()->create(owner);
}

void TCoCollectionItem::SetCollection(TCollection *collection)
{
    // The item moves first, so that AttachToParent can find it already in the parent's collection
    // and need not move it again.
    TCollectionItem::SetCollection(collection);
    if (m_itemComponent && collection && collection->InheritsFrom(TCoCollection::classInfo()))
        m_itemComponent->SetParentComponent(
            static_cast<TCoCollection *>(collection)->GetParentComponent());
}

void TCoCollectionItem::Notification(TComponent *, TOperation) { }

HRESULT TCoCollectionItem::QueryInterface(const InterfaceId &id, void **object)
{
    if (GetInterface(id, object))
        return S_OK;
    // Reached only when the item's own table has no answer, so asking for its own interfaces does
    // not create a deferred component.
    if (m_componentDeferred)
        EnsureItemComponent(Collection());
    if (m_itemComponent)
        return m_itemComponent->QueryInterface(id, object);
    return E_NOINTERFACE;
}

TComponent *TCoCollectionItem::GetComponent()
{
    return ItemComponent();
}

// An owned component stays with its owner and only forgets the item. An owner-less one is freed
// while it still stands for the item, so that its partners hear that the item is gone.
void TCoCollectionItem::runDestruction()
{
    // Set before the component is freed, so that a partner asking for ItemComponent meanwhile does
    // not create a new one.
    m_destroying = true;
    if (TCoItemComponent *component = m_itemComponent) {
        WeakRef<TCoItemComponent> survivor(component);
        if (!component->Owner())
            component->Free();
        // Still there: it has an owner, or it was already being freed when this item went.
        if (survivor)
            survivor->m_item = nullptr;
        m_itemComponent = nullptr;
    }
    TCollectionItem::runDestruction();
}

} // namespace kiv
