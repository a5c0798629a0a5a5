#pragma once

#include "platform/core/exceptions.h"

namespace kiv {

// A cell of a grid: X the column, Y the row; -1 for no cell on that axis.
struct TGridCoord
{
    int X = -1;
    int Y = -1;

    friend bool operator==(const TGridCoord &, const TGridCoord &) = default;
};

// A refused change of a grid's geometry or state; the grid is left as it was.
class EInvalidGridOperation : public Exception
{
public:
    using Exception::Exception;
};

} // namespace kiv
