#pragma once

#include "script/declarations/tentrycls.h"

namespace kiv {

// The signature of a program.
class TProgramCls : public TEntryCls
{
    KIV_CLASS(TProgramCls, TEntryCls)

protected:
    using TEntryCls::TEntryCls;
};

} // namespace kiv
