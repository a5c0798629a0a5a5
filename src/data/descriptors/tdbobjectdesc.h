#pragma once

#include "foundation/tobjectdesc.h"

namespace kiv {

// A database object (table, view, procedure) a data set reads; the concrete kinds know more.
class TDBObjectDesc : public TObjectDesc
{
    KIV_CLASS(TDBObjectDesc, TObjectDesc)

protected:
    explicit TDBObjectDesc(TCollection *collection)
        : TObjectDesc(collection)
    { }
};

} // namespace kiv
