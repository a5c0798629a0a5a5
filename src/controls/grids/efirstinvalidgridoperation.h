#pragma once

#include "platform/core/exceptions.h"

namespace kiv {

// A refused operation of the system's grids (a bookmark asked of a closed data set and the like);
// it carries only its message.
class EFirstInvalidGridOperation : public Exception
{
public:
    using Exception::Exception;
};

} // namespace kiv
