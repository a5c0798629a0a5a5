#include "platform/classes/extendedfloat.h"

#include <bit>
#include <cmath>
#include <limits>

namespace kiv {

namespace {

constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr int kMaxExtendedExponent = 0x7FFF;
constexpr std::uint64_t kIntegerBit = std::uint64_t(1) << 63;

ExtendedBytes pack(bool negative, int exponent, std::uint64_t mantissa)
{
    ExtendedBytes bytes {};
    for (int i = 0; i < 8; ++i)
        bytes[size_t(i)] = std::uint8_t(mantissa >> (8 * i));
    const unsigned top = (negative ? 0x8000u : 0u) | unsigned(exponent);
    bytes[8] = std::uint8_t(top);
    bytes[9] = std::uint8_t(top >> 8);
    return bytes;
}

} // namespace

ExtendedBytes doubleToExtended(double value)
{
    const bool negative = std::signbit(value);
    if (std::isnan(value))
        return pack(negative, kMaxExtendedExponent, kIntegerBit | (kIntegerBit >> 1));
    if (std::isinf(value))
        return pack(negative, kMaxExtendedExponent, kIntegerBit);
    if (value == 0)
        return pack(negative, 0, 0);
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    int exponent = int((bits >> 52) & 0x7FF);
    std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
    std::uint64_t mantissa;
    if (exponent == 0) {
        // Subnormal: normalise, since the extended exponent reaches far lower.
        const int shift = std::countl_zero(fraction);
        mantissa = fraction << shift;
        exponent = 1 - kDoubleBias - (shift - 11);
    } else {
        mantissa = kIntegerBit | (fraction << 11);
        exponent -= kDoubleBias;
    }
    return pack(negative, exponent + kExtendedBias, mantissa);
}

double extendedToDouble(const ExtendedBytes &bytes)
{
    std::uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | bytes[size_t(i)];
    const unsigned top = unsigned(bytes[8]) | (unsigned(bytes[9]) << 8);
    const bool negative = (top & 0x8000u) != 0;
    const int exponent = int(top & 0x7FFFu);
    double result;
    if (exponent == kMaxExtendedExponent)
        result = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                      : std::numeric_limits<double>::quiet_NaN();
    else
        result = std::ldexp(double(mantissa), exponent - kExtendedBias - 63);
    return negative ? -result : result;
}

} // namespace kiv
