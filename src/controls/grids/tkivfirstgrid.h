#pragma once

#include "platform/grids/tcustomgrid.h"

namespace kiv {

// The root of the system's grid family: it draws nothing while it is invisible (unless it is
// being designed). The base paint pass already stays away from hidden widgets; every drawing
// primitive of the family asks CanPaint first.
class TKIVFirstGrid : public TCustomGrid
{
    KIV_CLASS(TKIVFirstGrid, TCustomGrid)

public:
    bool CanPaint() const;

protected:
    explicit TKIVFirstGrid(TComponent *owner);
};

} // namespace kiv
