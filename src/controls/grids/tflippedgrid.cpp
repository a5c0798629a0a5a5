/*
 * Hands the grid itself to its axis mapper for line arithmetic.
 */
#include "controls/grids/tflippedgrid.h"

namespace kiv {

TFlippedGrid::TFlippedGrid(TComponent *owner)
    : TKIVFirstGrid(owner)
    , m_axes(*this)
{ }

} // namespace kiv
