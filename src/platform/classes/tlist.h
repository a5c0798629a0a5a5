#pragma once

#include "platform/classes/tobject.h"

#include <vector>

namespace kiv {

KIV_ENUM(TListNotification, lnAdded, lnExtracted, lnDeleted)

// A list of untyped pointers. Descendants watch additions and removals through Notify, which is
// not called for nil items. Index errors raise EListError.
class TList : public TObject
{
    KIV_CLASS(TList, TObject)

public:
    TList() = default;
    ~TList() override;

    int Add(void *item);
    void Insert(int index, void *item);
    void Delete(int index);
    // Answers the former index, or -1.
    int Remove(void *item);
    // Takes the item out (lnExtracted); answers it, or nil when absent.
    void *Extract(void *item);
    int IndexOf(void *item) const;
    void Exchange(int index1, int index2);
    void Move(int currentIndex, int newIndex);
    // Drops the nil items.
    void Pack();
    // Deletes every item, last first.
    virtual void Clear();

    int Count() const { return int(m_items.size()); }
    void SetCount(int count);
    int Capacity() const { return int(m_items.capacity()); }
    void SetCapacity(int capacity);
    void *Items(int index) const;
    void SetItems(int index, void *item);
    void *First() const { return Items(0); }
    void *Last() const { return Items(Count() - 1); }
    const std::vector<void *> &List() const { return m_items; }

protected:
    virtual void Notify(void *item, TListNotification action);
    void runDestruction() override;
    void checkIndex(int index) const;
    // For a descendant that keeps its own account of an item it puts at the end or takes from
    // a non-empty list's end: no Notify.
    void appendQuiet(void *item) { m_items.push_back(item); }
    void *takeLastQuiet()
    {
        void *item = m_items.back();
        m_items.pop_back();
        return item;
    }

private:
    std::vector<void *> m_items;
};

} // namespace kiv
