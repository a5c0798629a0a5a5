#pragma once

#include "foundation/tcocollection.h"
#include "foundation/tfaststringlist.h"

#include <memory>

namespace kiv {

class TNamedCollectionItem;

// A collection of named items found by name in logarithmic time through a name index: a sorted,
// case-insensitive string list of the names with the items as objects, one entry per name (an
// item named like an indexed one takes over the entry; the older one stays in the collection but
// is no longer found by name). A sub-collection created with a parent shares the parent's index:
// its items are filed in, and found through, that index, so a lookup on either finds both. The
// index lives as long as any collection that uses it.
class TNamedSubCollection : public TCoCollection
{
    KIV_CLASS(TNamedSubCollection, TCoCollection)

public:
    static void describe(ClassBuilder<TNamedSubCollection> &c);

    TNamedCollectionItem *Add();
    TNamedCollectionItem *FindItem(const QString &name) const;
    // Raises Exception "<class>.ItemByName('<name>') = nil" when absent.
    TNamedCollectionItem *ItemByName(const QString &name) const;
    // The item of that name; a new one named so when absent.
    TNamedCollectionItem *ForceItem(const QString &name);
    // Nil out of range.
    TNamedCollectionItem *ItemAt(int index) const;
    // The collection index of the item of that name.
    bool FindIndex(const QString &name, int &index) const;
    int IndexOfName(const QString &name) const;

    // The name index (published as Names); nil for a sub-collection without a parent.
    virtual TFastStringList *GetNames() const { return m_names.get(); }
    // Does nothing: Names is read-only in effect.
    virtual void SetNames(TFastStringList *) { }

protected:
    TNamedSubCollection(const ClassInfo *itemClass, TNamedSubCollection *parent);
    TNamedSubCollection(const ClassInfo *itemClass, std::shared_ptr<TFastStringList> names);

    // Forgets the index: this collection's items then skip their index removal. Entries of
    // this collection's items are taken out first when another collection still shares it.
    void releaseNames();

private:
    std::shared_ptr<TFastStringList> m_names;
};

} // namespace kiv
