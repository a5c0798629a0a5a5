#pragma once

#include "foundation/tnamedcollection.h"
#include "foundation/tobjectdesc.h"

namespace kiv {

// A list of descriptors, found by name.
class TObjectDescList : public TNamedCollection
{
    KIV_CLASS(TObjectDescList, TNamedCollection)

public:
    TObjectDesc *FindDesc(const QString &name) const;
    // Nil out of range.
    TObjectDesc *DescAt(int index) const;

protected:
    explicit TObjectDescList(const ClassInfo *itemClass)
        : TNamedCollection(itemClass)
    { }
};

} // namespace kiv
