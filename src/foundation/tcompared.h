#pragma once

#include "platform/classes/tpersistent.h"
#include "platform/classes/typeinfo.h"

namespace kiv {

KIV_ENUM(TCompareResult, crUnknown, crEqual, crLess, crGreater, crNotEqual)

// A persistent that can compare itself with another object. crUnknown is neither equal nor
// different.
class TCompared : public TPersistent
{
    KIV_CLASS(TCompared, TPersistent)

public:
    // crUnknown in the base.
    virtual TCompareResult Compare(TObject *other) const;
    bool IsEqual(TObject *other) const { return Compare(other) == crEqual; }
    bool IsDifferent(TObject *other) const;

protected:
    TCompared() = default;
};

} // namespace kiv
