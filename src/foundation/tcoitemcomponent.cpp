/*
 * Ties an item component to its collection item and to the parent that owns it. Init,
 * SetParentComponent and insert notifications all lead to AttachToParent, which creates the item
 * in the parent's collection or moves the existing one there. GetParentCollection supplies that
 * collection; the version here answers nil, which makes attaching do nothing.
 */
#include "foundation/tcoitemcomponent.h"

#include "foundation/pairinghandover.h"
#include "foundation/tcocollection.h"
#include "foundation/tcocollectionitem.h"

#include <utility>

namespace kiv {

TCoCollectionItem *TCoItemComponent::s_creatingItem = nullptr;

void TCoItemComponent::describe(ClassBuilder<TCoItemComponent> &c)
{
    c.implements<ICoComponent>();
}

TCoItemComponent::TCoItemComponent(TComponent *owner)
    : TComponent(owner)
{
    // Linked before Init runs, so AttachToParent finds m_item and creates no second item.
    if (TCoCollectionItem *partner = std::exchange(s_creatingItem, nullptr)) {
        m_item = partner;
        partner->m_itemComponent = this;
    }
}

void TCoItemComponent::Init()
{
    TComponent::Init();
    AttachToParent(Owner());
}

TCoCollection *TCoItemComponent::GetParentCollection(TComponent *)
{
    return nullptr;
}

void TCoItemComponent::AttachToParent(TComponent *parent)
{
    TCoCollection *collection = parent ? GetParentCollection(parent) : nullptr;
    if (!collection)
        return;
    if (!Owner())
        parent->InsertComponent(this);
    if (!m_item)
        createItemIn(collection);
    else if (m_item->Collection() != collection)
        m_item->SetCollection(collection);
}

void TCoItemComponent::createItemIn(TCoCollection *collection)
{
    const PairingHandOver<TCoItemComponent> handOver(TCoCollectionItem::s_creatingComponent, this);
    // The new item's constructor takes this component from the slot and sets m_item.
    collection->ItemClass()->createItem(collection);
}

TComponent *TCoItemComponent::GetParentComponent() const
{
    return Owner();
}

void TCoItemComponent::SetParentComponent(TComponent *parent)
{
    TComponent::SetParentComponent(parent);
    AttachToParent(parent);
}

void TCoItemComponent::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (m_item)
        m_item->Notification(component, operation);
    // Its own insertion, which InsertComponent in AttachToParent can report, is skipped so that it
    // does not attach to itself.
    if (operation == opInsert && component != this)
        AttachToParent(component);
}

TObject *TCoItemComponent::GetCoObject()
{
    return m_item;
}

// Partners hear the removal while the component still stands for its item; then an owned
// component takes its item with it, and an owner-less one leaves its item alone.
void TCoItemComponent::runDestruction()
{
    // Read before the inherited destruction, which can detach the component from its owner.
    const bool owned = Owner() != nullptr;
    TComponent::runDestruction();
    TCoCollectionItem *item = std::exchange(m_item, nullptr);
    if (!item)
        return;
    // Both links are cut before Free, so the item's own destruction finds no component to touch.
    item->m_itemComponent = nullptr;
    if (owned)
        item->Free();
}

} // namespace kiv
