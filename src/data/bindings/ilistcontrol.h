#pragma once

#include "platform/core/interface.h"

namespace kiv {

// Marks a data set whose location control is a list control; no operations of its own.
class IListControl : public virtual IInterface
{
public:
    KIV_INTERFACE("{BF0AFC87-EBBA-4567-A490-33B3EA9E1B7E}", IListControl)
};

} // namespace kiv
