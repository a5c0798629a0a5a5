#pragma once

#include <cstdint>

namespace kiv {

// A numbered message, dispatched synchronously to the handler a class registered for its number.
struct TMessage
{
    std::uint32_t Msg = 0;
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

} // namespace kiv
