#pragma once

#include <cstdint>

namespace kiv {

// Grows whenever the shape of a call can change: an item's class (a routine's signature class),
// a routine's native code, a signature class's parameters or their flags. The interpreter's call
// sites keep what they found about a routine until it moves.
inline std::uint64_t g_callShapeGeneration = 0;

inline std::uint64_t CallShapeGeneration()
{
    return g_callShapeGeneration;
}

inline void CallShapeChanged()
{
    ++g_callShapeGeneration;
}

} // namespace kiv
