#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kiv {

// The 10-byte float of the binary component stream (little-endian: 64-bit mantissa with an
// explicit integer bit, then sign and 15-bit exponent biased by 16383). Every float property is
// stored in it; its 64-bit mantissa keeps a currency amount exact, which a double does not.
using ExtendedBytes = std::array<std::uint8_t, 10>;

ExtendedBytes doubleToExtended(double value);
// Rounded to nearest, ties to even; values beyond the range of a double become infinities.
double extendedToDouble(const ExtendedBytes &bytes);

// The extended nearest to raw / 10000.
ExtendedBytes currencyToExtended(std::int64_t raw);
// The value in ten-thousandths rounded half to even; false for NaN, infinities and values beyond
// the range of a currency.
bool extendedToCurrency(const ExtendedBytes &bytes, std::int64_t &raw);

// The extended nearest to a decimal text ("-1.5", "2.5E-308"); false when the text is not one.
bool decimalToExtended(std::string_view text, ExtendedBytes &bytes);

} // namespace kiv
