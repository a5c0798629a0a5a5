/*
 * Keeps texts and their objects in one array and, while sorted, adds each text at the place the
 * order gives it. AddObject picks that place and InsertItem stores the entry between the two
 * notifications. Lookups in a sorted list use binary search, and a failed one leaves its place
 * behind for a following addition. CompareStrings decides whether two texts are equal, while order
 * also ranks texts that differ only in case.
 */
#include "platform/classes/tstringlist.h"

#include "platform/classes/classesmessages.h"
#include "platform/core/exceptions.h"
#include "platform/core/strutils.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace kiv {

TStringList::TStringList(bool ownsObjects)
    : m_ownsObjects(ownsObjects)
{ }

TStringList::~TStringList()
{
    if (m_ownsObjects) {
        for (Item &item : m_items)
            FreeAndNil(item.object);
    }
}

QString TStringList::Get(int index) const
{
    checkIndex(index, GetCount());
    return m_items[qsizetype(index)].text;
}

TObject *TStringList::GetObject(int index) const
{
    checkIndex(index, GetCount());
    return m_items[qsizetype(index)].object;
}

void TStringList::Put(int index, const QString &text)
{
    checkUnsorted();
    checkIndex(index, GetCount());
    Changing();
    m_items[qsizetype(index)].text = text;
    Changed();
}

void TStringList::PutObject(int index, TObject *object)
{
    checkIndex(index, GetCount());
    Changing();
    m_items[qsizetype(index)].object = object;
    Changed();
}

void TStringList::Insert(int index, const QString &text)
{
    InsertObject(index, text, nullptr);
}

void TStringList::InsertObject(int index, const QString &text, TObject *object)
{
    checkUnsorted();
    // The extra one admits the index just past the end: with 3 items, 0 to 3 are accepted and 3
    // appends.
    checkIndex(index, GetCount() + 1);
    InsertItem(index, text, object);
}

void TStringList::Delete(int index)
{
    checkIndex(index, GetCount());
    Changing();
    // The entry leaves the list before its object is freed, so a destructor that looks at the list
    // no longer finds the pointer.
    TObject *object = m_items[qsizetype(index)].object;
    m_items.remove(index);
    if (m_ownsObjects)
        FreeAndNil(object);
    Changed();
}

void TStringList::Clear()
{
    if (m_items.isEmpty())
        return;
    Changing();
    QList<Item> items;
    items.swap(m_items);
    if (m_ownsObjects) {
        for (Item &item : items)
            FreeAndNil(item.object);
    }
    Changed();
}

int TStringList::Add(const QString &text)
{
    return AddObject(text, nullptr);
}

int TStringList::AddObject(const QString &text, TObject *object)
{
    // This is the place in an unsorted list; in a sorted one hintedPlace or Find overwrites it.
    int index = GetCount();
    // Without an equal text the search's place is already the order's place: the order only
    // differs from the comparison between texts that compare equal.
    if (m_sorted && !hintedPlace(text, index) && Find(text, index)) {
        if (m_duplicates == dupIgnore)
            return index;
        if (m_duplicates == dupError)
            throw EStringListError(classesmsg::text(classesmsg::kDuplicateString));
        index = insertionPoint(text);
    }
    InsertItem(index, text, object);
    return index;
}

void TStringList::Exchange(int index1, int index2)
{
    checkIndex(index1, GetCount());
    checkIndex(index2, GetCount());
    Changing();
    std::swap(m_items[qsizetype(index1)], m_items[qsizetype(index2)]);
    Changed();
}

void TStringList::Move(int currentIndex, int newIndex)
{
    if (currentIndex == newIndex)
        return;
    checkUnsorted();
    checkIndex(currentIndex, GetCount());
    checkIndex(newIndex, GetCount());
    Changing();
    // The new index counts positions after the removal: moving 0 to 2 in a, b, c, d leaves b, c, d
    // and then gives b, c, a, d.
    Item item = std::move(m_items[qsizetype(currentIndex)]);
    m_items.erase(m_items.begin() + currentIndex);
    m_items.insert(m_items.begin() + newIndex, std::move(item));
    Changed();
}

int TStringList::IndexOf(const QString &text) const
{
    if (!m_sorted)
        return TStrings::IndexOf(text);
    int index = -1;
    return Find(text, index) ? index : -1;
}

// A sorted list keeps its order: the line is replaced by deletion and a sorted addition.
void TStringList::SetValues(const QString &name, const QString &value)
{
    // With an empty value the base only deletes, which a sorted list allows; with any other it
    // would call Put for a name already present, and that is refused.
    if (!m_sorted || value.isEmpty()) {
        TStrings::SetValues(name, value);
        return;
    }
    BeginUpdate();
    const int index = IndexOfName(name);
    TObject *object = nullptr;
    if (index >= 0) {
        object = m_items[qsizetype(index)].object;
        // Detaching the object keeps Delete from freeing it in an owning list, so it can pass to
        // the new line.
        m_items[qsizetype(index)].object = nullptr;
        Delete(index);
    }
    AddObject(name + NameValueSeparator() + value, object);
    EndUpdate();
}

bool TStringList::Find(const QString &text, int &index) const
{
    // The search relies on the entries being in order, so IndexOf and AddObject check m_sorted
    // first. In A, C a search for B answers false with index 1 and keeps 1 as the hint.
    const auto it = std::lower_bound(
        m_items.begin(), m_items.end(), text, [this](const Item &item, const QString &value) {
            return CompareStrings(item.text, value) < 0;
        });
    index = int(it - m_items.begin());
    const bool found = it != m_items.end() && CompareStrings(it->text, text) == 0;
    m_missHint = found ? -1 : index;
    return found;
}

// A text looked up in vain is most often added next: the place the search gave holds for it when
// it lies strictly between the neighbours there, whatever changed since (then no entry equals
// it and the search would answer that place again).
bool TStringList::hintedPlace(const QString &text, int &index) const
{
    const int hint = m_missHint;
    // A hint serves one attempt, whether it holds or not. In A, C with hint 1, B is accepted
    // because A < B < C; D is refused because C is not above it, and AddObject then searches.
    m_missHint = -1;
    if (hint < 0 || hint > GetCount())
        return false;
    if (hint > 0 && CompareStrings(m_items[qsizetype(hint - 1)].text, text) >= 0)
        return false;
    if (hint < GetCount() && CompareStrings(m_items[qsizetype(hint)].text, text) <= 0)
        return false;
    index = hint;
    return true;
}

// Among texts equal to it, a new one goes where the order puts it.
int TStringList::insertionPoint(const QString &text) const
{
    // With Ab stored and case ignored, Find answers 0 for aB, but this search answers 1. A text
    // identical to stored ones goes in front of them.
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), text,
        [this](const Item &item, const QString &value) { return order(item.text, value) < 0; });
    return int(it - m_items.begin());
}

// CompareStrings, and between texts that differ only in case the original code points.
int TStringList::order(const QString &a, const QString &b) const
{
    return m_caseSensitive ? AnsiCompareStr(a, b) : AnsiCompareTextOrder(a, b);
}

void TStringList::Sort()
{
    CustomSort([](TStringList *list, int a, int b) {
        return list->order(list->m_items[qsizetype(a)].text, list->m_items[qsizetype(b)].text);
    });
}

void TStringList::CustomSort(const TStringListSortCompare &compare)
{
    if (m_sorted || m_items.size() < 2)
        return;
    Changing();
    sortBy(compare);
    Changed();
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted == m_sorted)
        return;
    // Sorting has to come before the flag is set, because CustomSort returns at once on a list
    // marked sorted.
    if (sorted)
        Sort();
    m_sorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive)
{
    if (caseSensitive == m_caseSensitive)
        return;
    m_caseSensitive = caseSensitive;
    if (m_sorted) {
        // Clearing the flag gets past the early returns in SetSorted and CustomSort, so the
        // entries are sorted again by the new rule.
        m_sorted = false;
        SetSorted(true);
    }
}

void TStringList::Changed()
{
    if (UpdateCount() == 0)
        OnChange(this);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0)
        OnChanging(this);
}

void TStringList::SetUpdateState(bool updating)
{
    // BeginUpdate calls this before raising the count and EndUpdate after lowering it to zero, so
    // both notifications pass the UpdateCount test.
    if (updating)
        Changing();
    else
        Changed();
}

int TStringList::CompareStrings(const QString &a, const QString &b) const
{
    return m_caseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

void TStringList::InsertItem(int index, const QString &text, TObject *object)
{
    // Nothing checks the order here: InsertObject has already refused a sorted list, and AddObject
    // has chosen a fitting place.
    Changing();
    m_items.insert(index, Item {text, object});
    Changed();
}

// The comparison sees the list as it was: indexes are sorted, then the items are placed.
void TStringList::sortBy(const TStringListSortCompare &compare)
{
    std::vector<int> order(std::size_t(m_items.size()));
    std::iota(order.begin(), order.end(), 0);
    // For C, A, B the indexes become 1, 2, 0. The stable sort leaves entries that compare equal in
    // their earlier sequence.
    std::stable_sort(
        order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
    QList<Item> sorted;
    sorted.reserve(m_items.size());
    for (int index : order)
        sorted.push_back(m_items[qsizetype(index)]);
    m_items.swap(sorted);
}

void TStringList::checkUnsorted() const
{
    if (m_sorted)
        throw EStringListError(classesmsg::text(classesmsg::kSortedListError));
}

} // namespace kiv
