#include "foundation/tcompared.h"

namespace kiv {

TCompareResult TCompared::Compare(TObject *) const
{
    return crUnknown;
}

bool TCompared::IsDifferent(TObject *other) const
{
    const TCompareResult result = Compare(other);
    return result == crLess || result == crGreater || result == crNotEqual;
}

} // namespace kiv
