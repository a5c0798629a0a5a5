#pragma once

#include "platform/core/interface.h"

namespace kiv {

class TObject;

// Answered by a component that stands for another object (a Co object's companion, a collection
// item's item component).
class ICoComponent : public virtual IInterface
{
public:
    KIV_INTERFACE("{E264EE90-A651-4B6B-8CD4-A12562414B4C}", ICoComponent)

    // The object the component stands for; nil when none.
    virtual TObject *GetCoObject() = 0;
};

} // namespace kiv
