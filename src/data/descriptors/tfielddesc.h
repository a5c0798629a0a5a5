#pragma once

#include "data/descriptors/tparametrizedobjectdesc.h"

#include <cstdint>

namespace kiv {

// What the open data sets of a field descriptor's fields are told.
enum class FieldNotifyKind {
    DataChange, // deDataSetChange
    LayoutChange, // deLayoutChange
};

// One field of a data-set descriptor; its field controls bind it to the TField components of open
// data sets.
class TFieldDesc : public TParametrizedObjectDesc
{
    KIV_CLASS(TFieldDesc, TParametrizedObjectDesc)

public:
    // Sends the event, with `info` as its argument, to the active data set of every bound field.
    virtual void NotifyControls(FieldNotifyKind kind, std::intptr_t info);

protected:
    explicit TFieldDesc(TCollection *collection)
        : TParametrizedObjectDesc(collection)
    { }
};

} // namespace kiv
