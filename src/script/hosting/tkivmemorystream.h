#pragma once

#include "platform/core/streammemory.h"

namespace kiv {

// A memory stream that holds a component stream (binary or text) to be read with TKIVReader,
// which collects the event handler names instead of looking them up.
class TKIVMemoryStream : public TMemoryStream
{
public:
    using TMemoryStream::TMemoryStream;
};

} // namespace kiv
