#include "foundation/tintcollection.h"

#include "foundation/kivsys.h"

namespace kiv {

TIntCollectionItem *TIntCollection::GetItem(int index) const
{
    return CheckClass<TIntCollectionItem>(Items(index));
}

TIntCollectionItem *TIntCollection::FindValue(std::int32_t value) const
{
    for (int index = 0; index < Count(); ++index) {
        auto *item = AsClassOrNil<TIntCollectionItem>(Items(index));
        if (item && item->Ident() == value)
            return item;
    }
    return nullptr;
}

TIntCollectionItem *TIntCollection::FindSame(const TIntCollectionItem *item) const
{
    return item ? FindValue(item->Ident()) : nullptr;
}

} // namespace kiv
