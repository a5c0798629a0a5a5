#pragma once

#include <QString>

#include <cstdint>
#include <string>

namespace kiv {
struct TFormatSettings;
enum TFloatFormat : int;
} // namespace kiv

namespace kiv::detail {

// A number as decimal digits: value = 0.d1 d2 d3 ... × 10^exponent. Digits carry no leading or
// trailing zeros; zero has no digits. The shared engine of every number-to-text routine.
struct DecimalDigits
{
    enum class Special { None, NaN, PosInf, NegInf };

    bool negative = false;
    std::string digits;
    int exponent = 0;
    Special special = Special::None;

    bool isZero() const { return special == Special::None && digits.empty(); }
    // The digit at a position counted from the first significant one; '0' past the end.
    char digitAt(int index) const
    {
        return index >= 0 && index < int(digits.size()) ? digits[std::size_t(index)] : '0';
    }
};

// The double correctly rounded to `precision` significant digits (1..17).
DecimalDigits decimalDigits(double value, int precision);
// The exact value of a count of 1/10^scale.
DecimalDigits decimalDigits(std::int64_t units, int scale);

// Rounding on the decimal digits, half away from zero (the way written numbers round).
void roundToDecimals(DecimalDigits &number, int decimals);
void roundToSignificant(DecimalDigits &number, int precision);

// The integer part's digits ("" for zero) and the first `count` fraction digits (zero-padded).
std::string integerDigits(const DecimalDigits &number);
std::string fractionDigits(const DecimalDigits &number, int count);

// Inserts the separator every three digits from the right; a null separator inserts nothing.
QString groupDigits(const std::string &digits, QChar separator);

// The number-to-text routines over decimal digits, shared by doubles and Currency.
QString formatDigits(const DecimalDigits &number, TFloatFormat format, int precision, int digits,
    const TFormatSettings &settings);
QString formatDigitsWithPattern(
    const QString &pattern, const DecimalDigits &number, const TFormatSettings &settings);

} // namespace kiv::detail
