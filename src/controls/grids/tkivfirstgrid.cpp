/*
 * Answers whether drawing is allowed, asking visibility first and the design state otherwise.
 */
#include "controls/grids/tkivfirstgrid.h"

namespace kiv {

TKIVFirstGrid::TKIVFirstGrid(TComponent *owner)
    : TCustomGrid(owner)
{ }

bool TKIVFirstGrid::CanPaint() const
{
    return Visible() || ComponentState().contains(csDesigning);
}

} // namespace kiv
