#pragma once

#include "platform/classes/tcollectionitem.h"

#include <cstdint>

namespace kiv {

// A collection item identified by an integer.
class TIntCollectionItem : public TCollectionItem
{
    KIV_CLASS(TIntCollectionItem, TCollectionItem)

public:
    static void describe(ClassBuilder<TIntCollectionItem> &c);

    std::int32_t Ident() const { return m_ident; }
    void SetIdent(std::int32_t ident) { m_ident = ident; }

protected:
    explicit TIntCollectionItem(TCollection *collection)
        : TCollectionItem(collection)
    { }

private:
    std::int32_t m_ident = 0;
};

} // namespace kiv
