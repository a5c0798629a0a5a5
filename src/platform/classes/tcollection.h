#pragma once

#include "platform/classes/tcollectionitem.h"

#include <vector>

namespace kiv {

KIV_ENUM(TCollectionNotification, cnAdded, cnExtracting, cnDeleting)

// A list of items of one class, which it owns.
//
// Notifications: Update(item) for a change of one item, Update(nil) for a change of all (an
// addition, a removal, a move); inside BeginUpdate nothing is sent and the last EndUpdate sends
// one Update(nil).
class TCollection : public TPersistent
{
    KIV_CLASS(TCollection, TPersistent)

public:
    TCollectionItem *Add();
    template<class T> T *Add() { return static_cast<T *>(Add()); }
    TCollectionItem *Insert(int index);
    void Delete(int index);
    void Clear();
    // Moves the item at `currentIndex` to `newIndex`.
    void Move(int currentIndex, int newIndex);
    int Count() const { return int(m_items.size()); }
    // Raises EListError for an index out of range.
    TCollectionItem *Items(int index) const;
    // Assigns `value` to the item at `index`.
    void SetItem(int index, TCollectionItem *value);
    TCollectionItem *FindItemID(int id) const;
    const ClassInfo *ItemClass() const { return m_itemClass; }

    virtual void BeginUpdate();
    virtual void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    // From another collection: recreates the items and assigns each.
    void Assign(TPersistent *source) override;
    QString GetNamePath() const override;

protected:
    explicit TCollection(const ClassInfo *itemClass);
    ~TCollection() override;

    void runDestruction() override;
    virtual void Update(TCollectionItem *item);
    virtual void Notify(TCollectionItem *item, TCollectionNotification action);
    void Changed();
    // The name of the owner's published property that holds this collection.
    QString PropName() const;

private:
    friend class TCollectionItem;

    void InsertItem(TCollectionItem *item);
    void RemoveItem(TCollectionItem *item);

    const ClassInfo *m_itemClass;
    std::vector<TCollectionItem *> m_items;
    int m_updateCount = 0;
    int m_nextId = 0;
};

} // namespace kiv
