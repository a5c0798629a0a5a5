#pragma once

#include "platform/core/interface.h"
#include "platform/core/variant.h"

#include <span>

namespace kiv {

// Late binding: a routine called by name with Variant arguments. Script dispatch views, formula
// calls by name and the money-rounding call go through it; a varDispatch Variant holds it.
class IDispatchLike : public IInterface
{
public:
    KIV_INTERFACE("{00020400-0000-0000-C000-000000000046}", IDispatchLike)

    // Calls the routine; an unknown name raises the implementer's error.
    virtual Variant invoke(const QString &name, std::span<const Variant> args) = 0;
};

} // namespace kiv
