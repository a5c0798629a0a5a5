#pragma once

#include "script/declarations/tentrycls.h"

namespace kiv {

// The signature of a unit.
class TUnitCls : public TEntryCls
{
    KIV_CLASS(TUnitCls, TEntryCls)

protected:
    using TEntryCls::TEntryCls;
};

} // namespace kiv
