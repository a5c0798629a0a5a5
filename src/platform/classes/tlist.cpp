/*
 * Keeps untyped pointers in a vector and reports additions and removals through the virtual
 * Notify, after the vector has changed, so a handler sees the new state. Remove, SetCount and
 * Clear take items out through Delete, while Extract erases on its own in order to report a
 * different action. Exchange and Move report nothing, since the same items stay in the list.
 */
#include "platform/classes/tlist.h"

#include "platform/classes/classesmessages.h"
#include "platform/core/exceptions.h"

#include <algorithm>

namespace kiv {

TList::~TList() = default;

namespace {

// Most lists hold only a few items: the first growth makes room for four at once rather than
// allocating again at the second and the third.
constexpr std::size_t kFirstCapacity = 4;

void makeRoom(std::vector<void *> &items)
{
    if (items.size() == items.capacity() && items.capacity() < kFirstCapacity)
        items.reserve(kFirstCapacity);
}

} // namespace

int TList::Add(void *item)
{
    makeRoom(m_items);
    m_items.push_back(item);
    if (item)
        Notify(item, lnAdded);
    return Count() - 1;
}

void TList::Insert(int index, void *item)
{
    // An index equal to Count is allowed and appends.
    if (index < 0 || index > Count())
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
    makeRoom(m_items);
    m_items.insert(m_items.begin() + index, item);
    if (item)
        Notify(item, lnAdded);
}

void TList::Delete(int index)
{
    checkIndex(index);
    void *item = m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    if (item)
        Notify(item, lnDeleted);
}

int TList::Remove(void *item)
{
    const int index = IndexOf(item);
    if (index >= 0)
        Delete(index);
    return index;
}

void *TList::Extract(void *item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return nullptr;
    m_items.erase(m_items.begin() + index);
    if (item)
        Notify(item, lnExtracted);
    return item;
}

int TList::IndexOf(void *item) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

void TList::Exchange(int index1, int index2)
{
    checkIndex(index1);
    checkIndex(index2);
    std::swap(m_items[size_t(index1)], m_items[size_t(index2)]);
}

void TList::Move(int currentIndex, int newIndex)
{
    if (currentIndex == newIndex)
        return;
    checkIndex(currentIndex);
    checkIndex(newIndex);
    void *item = m_items[size_t(currentIndex)];
    m_items.erase(m_items.begin() + currentIndex);
    // newIndex is the final position, counted after the removal: moving 0 to 2 in a, b, c leaves
    // b, c and then gives b, c, a.
    m_items.insert(m_items.begin() + newIndex, item);
}

void TList::Pack()
{
    m_items.erase(std::remove(m_items.begin(), m_items.end(), nullptr), m_items.end());
}

void TList::Clear()
{
    SetCount(0);
    m_items.shrink_to_fit();
}

void TList::SetCount(int count)
{
    if (count < 0)
        throw EListError(classesmsg::text(classesmsg::kListCountError).arg(count));
    if (count > Count()) {
        m_items.resize(size_t(count), nullptr);
        return;
    }
    // A Notify handler may remove further items, so the index is clamped to the current Count. If
    // deleting item 4 of five makes the handler drop two more, Count is 2 and the loop goes on at
    // min(4, 2) - 1 = 1.
    for (int i = Count() - 1; i >= count; i = std::min(i, Count()) - 1)
        Delete(i);
}

void TList::SetCapacity(int capacity)
{
    // Also catches negative values before the conversion to size_t, as Count is at least 0.
    if (capacity < Count())
        throw EListError(classesmsg::text(classesmsg::kListCapacityError).arg(capacity));
    if (size_t(capacity) > m_items.capacity())
        m_items.reserve(size_t(capacity));
}

void *TList::Items(int index) const
{
    checkIndex(index);
    return m_items[size_t(index)];
}

void TList::SetItems(int index, void *item)
{
    checkIndex(index);
    void *old = m_items[size_t(index)];
    // Without this return, an owning descendant would free the very item that stays in the list.
    if (old == item)
        return;
    m_items[size_t(index)] = item;
    if (old)
        Notify(old, lnDeleted);
    if (item)
        Notify(item, lnAdded);
}

void TList::Notify(void *, TListNotification) { }

void TList::runDestruction()
{
    TObject::runDestruction();
    // Done here and not left to ~TList, because a virtual call from that destructor would no
    // longer reach a descendant's Notify.
    Clear();
}

void TList::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
}

} // namespace kiv
