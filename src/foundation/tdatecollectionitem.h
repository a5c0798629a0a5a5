#pragma once

#include "foundation/tintcollectionitem.h"

namespace kiv {

// An integer item whose Ident is a date (days since 1899-12-30), shown "dd.mm.yyyy" with the
// settings' date separator.
class TDateCollectionItem : public TIntCollectionItem
{
    KIV_CLASS(TDateCollectionItem, TIntCollectionItem)

public:
    QString GetDisplayName() const override;

protected:
    explicit TDateCollectionItem(TCollection *collection)
        : TIntCollectionItem(collection)
    { }
};

} // namespace kiv
