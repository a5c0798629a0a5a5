/*
 * Keeps an ordered list of items and the link from each item back to its collection. Items join
 * and leave through SetCollection, which calls InsertItem or RemoveItem; these two change the list
 * and the link together and send the notification. Changes then reach the virtual Update, unless
 * m_updateCount shows an open BeginUpdate, in which case the outermost EndUpdate reports them
 * once.
 */
#include "platform/classes/tcollection.h"

#include "platform/classes/classesmessages.h"
#include "platform/core/exceptions.h"

#include <algorithm>

namespace kiv {

// Items

TCollectionItem::TCollectionItem(TCollection *collection)
    : m_collection(collection)
{ }

TCollectionItem::~TCollectionItem()
{
    // The link is still set only if runDestruction did not detach the item; the list then drops
    // its pointer without any notification.
    if (m_collection) {
        auto &items = m_collection->m_items;
        items.erase(std::remove(items.begin(), items.end(), this), items.end());
    }
}

void TCollectionItem::AfterConstruction()
{
    TPersistent::AfterConstruction();
    if (TCollection *collection = m_collection) {
        // The constructor only stored the collection. Clearing it makes SetCollection see a
        // change, so the finished object is inserted with its real class.
        m_collection = nullptr;
        SetCollection(collection);
    }
}

void TCollectionItem::runDestruction()
{
    TPersistent::runDestruction();
    SetCollection(nullptr);
}

void TCollectionItem::SetCollection(TCollection *collection)
{
    if (collection == m_collection)
        return;
    // RemoveItem and InsertItem set m_collection themselves. If the new collection refuses the
    // item's class, the item has already left the old one and belongs to none.
    if (m_collection)
        m_collection->RemoveItem(this);
    if (collection)
        collection->InsertItem(this);
}

int TCollectionItem::GetIndex() const
{
    if (!m_collection)
        return -1;
    const auto &items = m_collection->m_items;
    const auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : int(it - items.begin());
}

void TCollectionItem::SetIndex(int index)
{
    const int current = GetIndex();
    // An item outside any collection is left alone, whatever the index.
    if (current < 0 || current == index)
        return;
    auto &items = m_collection->m_items;
    if (index < 0 || index >= int(items.size()))
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
    // The index is the final position: moving A to 2 in [A, B, C] gives [B, C] and then [B, C, A].
    items.erase(items.begin() + current);
    items.insert(items.begin() + index, this);
    Changed(true);
}

QString TCollectionItem::GetDisplayName() const
{
    return ClassName();
}

void TCollectionItem::SetDisplayName(const QString &)
{
    // The name itself is ignored here; the collection only learns that this item changed.
    Changed(false);
}

QString TCollectionItem::GetNamePath() const
{
    if (!m_collection)
        return ClassName();
    return QStringLiteral("%1[%2]").arg(m_collection->GetNamePath()).arg(GetIndex());
}

TPersistent *TCollectionItem::GetOwner() const
{
    return m_collection;
}

void TCollectionItem::Changed(bool allItems)
{
    // A null item tells Update that the whole collection is affected.
    if (m_collection && m_collection->m_updateCount == 0)
        m_collection->Update(allItems ? nullptr : this);
}

// Collections

TCollection::TCollection(const ClassInfo *itemClass)
    : m_itemClass(itemClass)
{ }

TCollection::~TCollection()
{
    // Items still listed are detached, not freed, so their destructors will not reach into a
    // destroyed list.
    for (TCollectionItem *item : m_items)
        item->m_collection = nullptr;
}

void TCollection::runDestruction()
{
    TPersistent::runDestruction();
    // The count stays above zero through Clear, so Update is not called on a collection being
    // destroyed; Notify still is.
    m_updateCount = 1;
    Clear();
}

TCollectionItem *TCollection::Add()
{
    // The item is not listed here: it enters m_items through its own AfterConstruction.
    return m_itemClass->createItem(this);
}

TCollectionItem *TCollection::Insert(int index)
{
    // An index equal to Count() appends. The check comes before Add, so a bad index creates
    // nothing.
    if (index < 0 || index > Count())
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
    TCollectionItem *item = Add();
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int index)
{
    TCollectionItem *item = Items(index);
    // Sent while the item is still in the list; cnExtracting follows when its destruction reaches
    // RemoveItem.
    Notify(item, cnDeleting);
    item->Free();
}

void TCollection::Clear()
{
    if (m_items.empty())
        return;
    BeginUpdate();
    // Each Free must take the item out of m_items, or the loop would not end. Going from the back
    // shifts no other items.
    while (!m_items.empty())
        m_items.back()->Free();
    EndUpdate();
}

void TCollection::Move(int currentIndex, int newIndex)
{
    Items(currentIndex)->SetIndex(newIndex);
}

TCollectionItem *TCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
    return m_items[size_t(index)];
}

void TCollection::SetItem(int index, TCollectionItem *value)
{
    Items(index)->Assign(value);
}

TCollectionItem *TCollection::FindItemID(int id) const
{
    for (TCollectionItem *item : m_items) {
        if (item->m_id == id)
            return item;
    }
    return nullptr;
}

void TCollection::BeginUpdate()
{
    ++m_updateCount;
}

void TCollection::EndUpdate()
{
    if (m_updateCount > 0)
        --m_updateCount;
    // With nested updates the count is still above zero here, and Changed does nothing.
    Changed();
}

void TCollection::Assign(TPersistent *source)
{
    if (!source || !source->InheritsFrom(TCollection::classInfo())) {
        TPersistent::Assign(source);
        return;
    }
    const auto *other = static_cast<const TCollection *>(source);
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem *item : other->m_items)
            Add()->Assign(item);
    } catch (...) {
        // The update count is restored before the exception goes on; the items copied so far stay.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

QString TCollection::GetNamePath() const
{
    const TPersistent *owner = GetOwner();
    if (!owner)
        return ClassName();
    const QString ownerPath = owner->GetNamePath();
    const QString propName = PropName();
    if (ownerPath.isEmpty() || propName.isEmpty())
        return ClassName();
    return ownerPath + u'.' + propName;
}

QString TCollection::PropName() const
{
    TPersistent *owner = GetOwner();
    if (!owner)
        return {};
    // The collection does not store its property name, so it looks for the owner's readable class
    // property that holds this very object.
    for (const PropInfo *prop : owner->ClassType()->properties()) {
        if (prop->kind() == tkClass && prop->isReadable()
            && prop->get<TObject *>(owner) == static_cast<const TObject *>(this))
            return prop->name();
    }
    return {};
}

void TCollection::Update(TCollectionItem *) { }

void TCollection::Notify(TCollectionItem *, TCollectionNotification) { }

void TCollection::Changed()
{
    if (m_updateCount == 0)
        Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem *item)
{
    // Checked before anything changes, so a refused item leaves the list as it was.
    if (!item->InheritsFrom(m_itemClass))
        throw EListError(
            classesmsg::text(classesmsg::kCollectionItemClass).arg(item->ClassName(), ClassName()));
    // Most collections hold a few items: room for four at once spares the second and third
    // allocation.
    if (m_items.size() == m_items.capacity() && m_items.capacity() < 4)
        m_items.reserve(4);
    m_items.push_back(item);
    item->m_collection = this;
    // The id does not follow the position: SetIndex leaves it alone, so FindItemID still finds a
    // moved item.
    item->m_id = m_nextId++;
    Notify(item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem *item)
{
    // Sent first, so that the handler can still see the item's index and collection.
    Notify(item, cnExtracting);
    m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
    item->m_collection = nullptr;
    Changed();
}

} // namespace kiv
