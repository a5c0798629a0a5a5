#pragma once

#include "foundation/tnamedsubcollection.h"

namespace kiv {

// A named collection with a name index of its own, which sub-collections may share.
class TNamedCollection : public TNamedSubCollection
{
    KIV_CLASS(TNamedCollection, TNamedSubCollection)

protected:
    explicit TNamedCollection(const ClassInfo *itemClass);

    // The index goes first, so that the items do not file themselves out one by one.
    void runDestruction() override;
};

} // namespace kiv
