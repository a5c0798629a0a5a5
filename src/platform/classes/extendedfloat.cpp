/*
 * Converts the 10-byte float to and from doubles and currency amounts, and from decimal text.
 * Conversions into the format work out a sign, a biased exponent and a 64-bit mantissa for pack();
 * those out of it start with unpack(). A finite value is mantissa * 2^(exponent - 16383 - 63),
 * with a stored exponent of 0 counting as 1. Where bits must go, roundedShift() drops them in a
 * single step, since rounding twice can end at the wrong neighbour.
 */
#include "platform/classes/extendedfloat.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace kiv {

namespace {

// Decimal texts go to the 10-byte float through the widest float the compiler has.
static_assert(std::numeric_limits<long double>::digits >= 64,
    "long double must hold the 64-bit mantissa of the 10-byte float");

using UInt128 = unsigned __int128;

constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr int kMaxExtendedExponent = 0x7FFF;
constexpr std::uint64_t kIntegerBit = std::uint64_t(1) << 63;

// The fields as stored, with the integer bit explicit: 1.0 has exponent 16383 and mantissa 2^63.
struct Unpacked
{
    bool negative = false;
    int exponent = 0; // biased
    std::uint64_t mantissa = 0;
};

// `exponent` must lie in 0..0x7FFF, or it would spill into the sign bit.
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

Unpacked unpack(const ExtendedBytes &bytes)
{
    Unpacked u;
    for (int i = 7; i >= 0; --i)
        u.mantissa = (u.mantissa << 8) | bytes[size_t(i)];
    const unsigned top = unsigned(bytes[8]) | (unsigned(bytes[9]) << 8);
    u.negative = (top & 0x8000u) != 0;
    u.exponent = int(top & 0x7FFFu);
    return u;
}

// The power of two that the mantissa's lowest bit stands for.
int lowestBitScale(const Unpacked &u)
{
    return (u.exponent == 0 ? 1 : u.exponent) - kExtendedBias - 63;
}

// value >> drop, rounded half to even; `sticky` tells of nonzero bits already dropped below.
UInt128 roundedShift(UInt128 value, int drop, bool sticky = false)
{
    if (drop <= 0)
        return value;
    // Shifting a 128-bit value by 128 or more is undefined, so such drops are answered here.
    if (drop > 127)
        return 0;
    const UInt128 kept = value >> drop;
    const UInt128 rest = value & ((UInt128(1) << drop) - 1);
    const UInt128 half = UInt128(1) << (drop - 1);
    // A tie goes to the even neighbour unless `sticky` shows that the true value lies above the
    // half: 5 with drop 1 gives 2, but 3 when sticky.
    const bool up = rest > half || (rest == half && (sticky || (kept & 1) != 0));
    return up ? kept + 1 : kept;
}

int bitLength(UInt128 value)
{
    const auto high = std::uint64_t(value >> 64);
    return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(std::uint64_t(value));
}

} // namespace

ExtendedBytes doubleToExtended(double value)
{
    const bool negative = std::signbit(value);
    // Infinity has only the integer bit set and NaN also the bit below it, which is how
    // extendedToDouble tells them apart.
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
        // The leading one moves to bit 63. For the smallest subnormal the fraction is 1 and the
        // shift 63, so the exponent is 1 - 1023 - 52 = -1074.
        mantissa = fraction << shift;
        exponent = 1 - kDoubleBias - (shift - 11);
    } else {
        // The implied leading one of a normal double becomes explicit, and the fraction moves up
        // from bit 51 to bit 62.
        mantissa = kIntegerBit | (fraction << 11);
        exponent -= kDoubleBias;
    }
    return pack(negative, exponent + kExtendedBias, mantissa);
}

double extendedToDouble(const ExtendedBytes &bytes)
{
    Unpacked u = unpack(bytes);
    double result = 0;
    if (u.exponent == kMaxExtendedExponent) {
        result = (u.mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                        : std::numeric_limits<double>::quiet_NaN();
    } else if (u.mantissa != 0) {
        const int shift = std::countl_zero(u.mantissa);
        const int scale = lowestBitScale(u) - shift;
        // A double keeps 53 bits, fewer below its normal range; one rounding on the way.
        const int top = scale + 63;
        // Below 2^-1022 each halving costs a bit: 2^-1074 keeps one. At 2^-1075 none is kept and
        // drop is 64, so rounding alone chooses between zero and the smallest subnormal.
        const int keep = top < 1 - kDoubleBias ? 53 - (1 - kDoubleBias - top) : 53;
        const int drop = 64 - keep;
        const UInt128 kept = roundedShift(UInt128(u.mantissa << shift), drop);
        // The kept bits fit a double exactly, so ldexp only scales them; a result too large
        // becomes infinity.
        result = std::ldexp(double(std::uint64_t(kept)), scale + drop);
    }
    return u.negative ? -result : result;
}

ExtendedBytes currencyToExtended(std::int64_t raw)
{
    if (raw == 0)
        return pack(false, 0, 0);
    const bool negative = raw < 0;
    // Negated as unsigned, because the lowest int64 has no positive counterpart.
    const std::uint64_t units = negative ? 0 - std::uint64_t(raw) : std::uint64_t(raw);
    // Scaled so that the quotient has 65 or 66 bits, then rounded once to 64.
    const int shift = 79 - (64 - std::countl_zero(units));
    // The numerator has 79 bits. For raw 10000 the shift is 65 and the quotient 2^65, so drop is
    // 2, the mantissa 2^63 and the unbiased exponent 63 + 2 - 65 = 0, which is 1.0.
    const UInt128 numerator = UInt128(units) << shift;
    const UInt128 quotient = numerator / 10000;
    const bool sticky = numerator % 10000 != 0;
    int drop = bitLength(quotient) - 64;
    UInt128 mantissa = roundedShift(quotient, drop, sticky);
    // Rounding up a mantissa of all ones gives 2^64, one bit too many; halving that is exact.
    if (mantissa >> 64) {
        mantissa >>= 1;
        ++drop;
    }
    return pack(negative, 63 + drop - shift + kExtendedBias, std::uint64_t(mantissa));
}

bool extendedToCurrency(const ExtendedBytes &bytes, std::int64_t &raw)
{
    const Unpacked u = unpack(bytes);
    if (u.exponent == kMaxExtendedExponent)
        return false;
    const UInt128 scaled = UInt128(u.mantissa) * 10000;
    const int scale = lowestBitScale(u);
    UInt128 units;
    if (scaled == 0) {
        // A zero mantissa is zero under any exponent (no shift by the exponent's thousands).
        units = 0;
    } else if (scale >= 0) {
        // Checked before the shift, which could otherwise push high bits out unnoticed.
        if (bitLength(scaled) + scale > 64)
            return false;
        units = scaled << scale;
    } else {
        units = roundedShift(scaled, -scale);
    }
    // The negative side reaches one unit further. On failure `raw` is left as it was.
    const UInt128 limit = UInt128(std::numeric_limits<std::int64_t>::max()) + (u.negative ? 1 : 0);
    if (units > limit)
        return false;
    raw = u.negative ? std::int64_t(0 - std::uint64_t(units)) : std::int64_t(units);
    return true;
}

bool decimalToExtended(std::string_view text, ExtendedBytes &bytes)
{
    long double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "1.5x" fails, and so do texts that parse as infinity or
    // NaN.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return false;
    const bool negative = std::signbit(value);
    if (value == 0) {
        bytes = pack(negative, 0, 0);
        return true;
    }
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(value), &exponent);
    // Exact where long double is the 10-byte float itself; rounded where it is wider.
    long double scaled = std::nearbyint(std::ldexp(fraction, 64));
    // Rounding can reach 2^64, which does not fit the mantissa, so it becomes 2^63 with the next
    // exponent.
    if (scaled >= std::ldexp(1.0L, 64)) {
        scaled = std::ldexp(1.0L, 63);
        ++exponent;
    }
    auto mantissa = std::uint64_t(scaled);
    // frexp answers a fraction from 0.5 up to 1, so 1.0 arrives as 0.5 * 2^1 and needs exponent -
    // 1 = 0.
    int biased = exponent - 1 + kExtendedBias;
    if (biased >= kMaxExtendedExponent)
        return false;
    if (biased <= 0) {
        // Stored exponent 0 has the scale of exponent 1, so the mantissa moves down to match: by
        // one bit when biased is 0. Shifts of 64 or more are undefined and give 0.
        mantissa = 1 - biased < 64 ? mantissa >> (1 - biased) : 0;
        biased = 0;
    }
    bytes = pack(negative, biased, mantissa);
    return true;
}

} // namespace kiv
