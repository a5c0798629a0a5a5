#pragma once

#include "platform/core/exceptions.h"

namespace kiv {

// The system's assertion failure. The message, built from the offending arguments (DescribeArgs),
// is its whole payload; code that must tell assertion failures apart catches this class.
class TKIVError : public Exception
{
public:
    using Exception::Exception;
};

} // namespace kiv
