#pragma once

#include <array>
#include <cstdint>

namespace kiv {

// The 10-byte float of the binary component stream (little-endian: 64-bit mantissa with an
// explicit integer bit, then sign and 15-bit exponent biased by 16383).
using ExtendedBytes = std::array<std::uint8_t, 10>;

ExtendedBytes doubleToExtended(double value);
// Values beyond the range of a double become infinities; those below it, zero.
double extendedToDouble(const ExtendedBytes &bytes);

} // namespace kiv
