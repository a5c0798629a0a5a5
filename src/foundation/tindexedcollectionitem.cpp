#include "foundation/tindexedcollectionitem.h"

#include "foundation/kivsys.h"
#include "platform/classes/tcollection.h"

namespace kiv {

void TIndexedCollectionItem::SetCollection(TCollection *collection)
{
    TCollection *current = Collection();
    if (collection == current) {
        if (!collection)
            m_storedIndex = -1;
        return;
    }
    if (const int position = GetIndex(); position >= 0) {
        for (int index = position + 1; index < current->Count(); ++index) {
            if (auto *behind = AsClassOrNil<TIndexedCollectionItem>(current->Items(index)))
                behind->m_storedIndex = index - 1;
        }
    }
    TCoCollectionItem::SetCollection(collection);
    m_storedIndex = collection ? collection->Count() - 1 : -1;
}

void TIndexedCollectionItem::SetIndex(int index)
{
    if (!Collection() || index == m_storedIndex)
        return;
    TCoCollectionItem::SetIndex(index);
    m_storedIndex = index;
}

} // namespace kiv
