#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tstrings.h"

#include <QList>

#include <functional>

namespace kiv {

KIV_ENUM(TDuplicates, dupIgnore, dupAccept, dupError)

class TStringList;

namespace detail {
struct TStringListItem
{
    QString text;
    TObject *object = nullptr;
};
} // namespace detail

// Compares the items at two indexes: negative, zero or positive.
using TStringListSortCompare = std::function<int(TStringList *list, int index1, int index2)>;

// The string list. Unless CaseSensitive, strings compare by the Unicode case rules (Cyrillic
// folds) in sorting, Find, IndexOf and Values alike; a sorted list orders texts that differ only
// in case by their code points ("Ab" before "aB"). Duplicates acts only while Sorted; a sorted
// list refuses Insert and Put (EStringListError). OnChanging and OnChange fire around every
// change, once around a BeginUpdate … EndUpdate block.
class TStringList : public TStrings
{
    KIV_CLASS(TStringList, TStrings)

public:
    TStringList() = default;
    explicit TStringList(bool ownsObjects);
    ~TStringList() override;

    QString Get(int index) const override;
    int GetCount() const override { return int(m_items.size()); }
    TObject *GetObject(int index) const override;
    void Put(int index, const QString &text) override;
    void PutObject(int index, TObject *object) override;
    void Insert(int index, const QString &text) override;
    void InsertObject(int index, const QString &text, TObject *object) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const QString &text) override;
    int AddObject(const QString &text, TObject *object) override;
    void Exchange(int index1, int index2) override;
    // Moves the item with its object (never freed on the way); refused on a sorted list.
    void Move(int currentIndex, int newIndex) override;
    int IndexOf(const QString &text) const override;
    void SetValues(const QString &name, const QString &value) override;

    // Binary search of a sorted list: true and the first equal index, or false and the index
    // where the text would go.
    virtual bool Find(const QString &text, int &index) const;
    virtual void Sort();
    virtual void CustomSort(const TStringListSortCompare &compare);

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return m_duplicates; }
    void SetDuplicates(TDuplicates duplicates) { m_duplicates = duplicates; }
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool caseSensitive);
    bool OwnsObjects() const { return m_ownsObjects; }
    void SetOwnsObjects(bool ownsObjects) { m_ownsObjects = ownsObjects; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Changed();
    virtual void Changing();
    void SetUpdateState(bool updating) override;
    int CompareStrings(const QString &a, const QString &b) const override;
    virtual void InsertItem(int index, const QString &text, TObject *object);

private:
    using Item = detail::TStringListItem;

    int order(const QString &a, const QString &b) const;
    int insertionPoint(const QString &text) const;
    bool hintedPlace(const QString &text, int &index) const;
    void sortBy(const TStringListSortCompare &compare);
    void checkUnsorted() const;

    // Entries move by memory copy on insertion and deletion: a sorted insertion shifts the
    // entries after it without touching each text.
    QList<Item> m_items;
    // Where the last vain Find would have put its text, or -1 (see hintedPlace).
    mutable int m_missHint = -1;
    TDuplicates m_duplicates = dupIgnore;
    bool m_sorted = false;
    bool m_caseSensitive = false;
    bool m_ownsObjects = false;
};

} // namespace kiv

Q_DECLARE_TYPEINFO(kiv::detail::TStringListItem, Q_RELOCATABLE_TYPE);
