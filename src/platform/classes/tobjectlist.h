/*
 * Puts object-typed calls over the untyped list, converting TObject pointers to void pointers and
 * back. The static casts hold only if items went in as TObject pointers, which these wrappers
 * ensure. Freeing hangs on Notify, so it also covers items replaced by SetItems or dropped by
 * SetCount.
 */
#pragma once

#include "platform/classes/tlist.h"

namespace kiv {

// A list of objects that frees the objects it deletes while OwnsObjects is set (Extract never
// frees).
class TObjectList : public TList
{
    KIV_CLASS(TObjectList, TList)

public:
    explicit TObjectList(bool ownsObjects = true);
    ~TObjectList() override;

    int Add(TObject *object) { return TList::Add(object); }
    void Insert(int index, TObject *object) { TList::Insert(index, object); }
    int Remove(TObject *object) { return TList::Remove(object); }
    TObject *Extract(TObject *object) { return static_cast<TObject *>(TList::Extract(object)); }
    int IndexOf(TObject *object) const { return TList::IndexOf(object); }
    TObject *Items(int index) const { return static_cast<TObject *>(TList::Items(index)); }
    void SetItems(int index, TObject *object) { TList::SetItems(index, object); }

    bool OwnsObjects() const { return m_ownsObjects; }
    // Ownership is looked at when an item is deleted, so a change also applies to items already in
    // the list.
    void SetOwnsObjects(bool ownsObjects) { m_ownsObjects = ownsObjects; }

protected:
    void Notify(void *item, TListNotification action) override;

private:
    bool m_ownsObjects;
};

} // namespace kiv
