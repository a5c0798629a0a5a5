#pragma once

#include "foundation/tcocollectionitem.h"

namespace kiv {

// An item that remembers an index of its own (-1 outside a collection): set when it joins a
// collection (its position at the end) or moves by SetIndex, and renumbered for the items behind
// it when one leaves. Other changes of order leave the stored indexes as they are.
class TIndexedCollectionItem : public TCoCollectionItem
{
    KIV_CLASS(TIndexedCollectionItem, TCoCollectionItem)

public:
    int StoredIndex() const { return m_storedIndex; }
    void SetCollection(TCollection *collection) override;
    // Only inside a collection: moves the item and stores the index when it differs from the
    // stored one.
    void SetIndex(int index) override;

protected:
    explicit TIndexedCollectionItem(TCollection *collection)
        : TCoCollectionItem(collection)
    { }

private:
    int m_storedIndex = -1;
};

} // namespace kiv
