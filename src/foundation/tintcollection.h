#pragma once

#include "foundation/tintcollectionitem.h"
#include "platform/classes/tcollection.h"

namespace kiv {

// A collection of integer items, found by Ident.
class TIntCollection : public TCollection
{
    KIV_CLASS(TIntCollection, TCollection)

public:
    TIntCollectionItem *GetItem(int index) const;
    // The first item whose Ident equals the value; nil when none.
    TIntCollectionItem *FindValue(std::int32_t value) const;
    // FindValue of the item's Ident; nil for nil.
    TIntCollectionItem *FindSame(const TIntCollectionItem *item) const;

protected:
    explicit TIntCollection(const ClassInfo *itemClass)
        : TCollection(itemClass)
    { }
};

} // namespace kiv
