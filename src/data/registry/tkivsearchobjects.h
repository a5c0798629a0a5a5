#pragma once

#include "data/registry/tkivsearchobject.h"
#include "platform/core/interface.h"

namespace kiv {

class TDBListDesc;
class TKIVSearchObjects;

// What answers a list's stored searches (a list descriptor, and the data sets bound to one).
class ISearchObjects : public virtual IInterface
{
public:
    KIV_INTERFACE("{B9003BBF-41A0-4758-AD1B-7970B4A6C9D2}", ISearchObjects)
    virtual TKIVSearchObjects *GetSearchObjects() = 0;
};

// The stored searches of a list. The first search keeps index 0 (a list's default search); the
// one last added or selected moves to index 1, so the most recent comes right after it.
class TKIVSearchObjects : public TCollection
{
    KIV_CLASS(TKIVSearchObjects, TCollection)

public:
    static void describe(ClassBuilder<TKIVSearchObjects> &c);

    TKIVSearchObject *Add() { return TCollection::Add<TKIVSearchObject>(); }
    TKIVSearchObject *Search(int index) const
    {
        return static_cast<TKIVSearchObject *>(Items(index));
    }
    // The first current search; nil when none.
    TKIVSearchObject *CurrentSearch() const;
    // Takes a search made outside any collection. A stored search with the same condition
    // becomes current instead (the new one is freed); otherwise the new one joins. Answers the
    // current search.
    TKIVSearchObject *AddSearch(TKIVSearchObject *search);
    // Marks current every search with that condition; answers the last of them, nil when none.
    TKIVSearchObject *SelectBySQL(const QString &text);

    bool SaveFilter() const { return m_saveFilter; }
    void SetSaveFilter(bool save) { m_saveFilter = save; }
    int DefaultSearchCount() const { return m_defaultSearchCount; }
    void SetDefaultSearchCount(int count) { m_defaultSearchCount = count; }
    // Not owned: the list owns the collection.
    TDBListDesc *ListDesc() const { return m_listDesc; }

protected:
    TKIVSearchObjects(TDBListDesc *listDesc, const ClassInfo *itemClass)
        : TCollection(itemClass)
        , m_listDesc(listDesc)
    { }

private:
    void moveToSecond(TKIVSearchObject *search);

    bool m_saveFilter = false;
    int m_defaultSearchCount = 0;
    TDBListDesc *m_listDesc;
};

} // namespace kiv
