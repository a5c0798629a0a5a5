/*
 * Turns doubles and scaled integers into a sign, a digit string and a decimal exponent, then
 * rounds that form and splits it into integer and fraction text. Both conversions and keepDigits
 * end by stripping trailing zeros, so a zero result has no digits and exponent 0. NaN and the
 * infinities are marked in special, carry no digits, and pass through both rounding functions
 * unchanged.
 */
#include "platform/core/decimaldigits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kiv::detail {

namespace {

void stripTrailingZeros(DecimalDigits &number)
{
    while (!number.digits.empty() && number.digits.back() == '0')
        number.digits.pop_back();
    if (number.digits.empty())
        number.exponent = 0;
}

// Keeps the first `keep` digits, rounding half away from zero on the first dropped digit.
void keepDigits(DecimalDigits &number, int keep)
{
    if (keep >= int(number.digits.size()))
        return;
    // A negative count puts the rounding position before an implied zero, so the result is zero. A
    // count of 0 must go on, because the first digit can still round up: 0.6 to no decimals is
    // digit 6 with exponent 0 and becomes digit 1 with exponent 1.
    if (keep < 0) {
        number.digits.clear();
        number.exponent = 0;
        return;
    }
    const bool up = number.digits[std::size_t(keep)] >= '5';
    number.digits.resize(std::size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && number.digits[std::size_t(i)] == '9') {
            number.digits[std::size_t(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++number.digits[std::size_t(i)];
        } else {
            // All kept digits were nines. 9.96 kept to 2 digits turns 99 into 00, then 100 with
            // exponent 2, which is 10.
            number.digits.insert(number.digits.begin(), '1');
            ++number.exponent;
        }
    }
    stripTrailingZeros(number);
}

} // namespace

DecimalDigits decimalDigits(double value, int precision)
{
    DecimalDigits number;
    if (std::isnan(value)) {
        number.special = DecimalDigits::Special::NaN;
        return number;
    }
    if (std::isinf(value)) {
        number.special
            = value > 0 ? DecimalDigits::Special::PosInf : DecimalDigits::Special::NegInf;
        return number;
    }
    if (value == 0)
        return number;
    number.negative = value < 0;
    precision = std::clamp(precision, 1, 17);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
        std::chars_format::scientific, precision - 1);
    const std::string text(buffer, result.ptr);
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            number.digits.push_back(text[i]);
    }
    // Scientific text has one digit before the point, this form has none, hence the added 1:
    // 1234.5 prints as 1.2345e+03 and gets exponent 4.
    number.exponent = std::atoi(text.c_str() + e + 1) + 1;
    stripTrailingZeros(number);
    return number;
}

DecimalDigits decimalDigits(std::int64_t units, int scale)
{
    DecimalDigits number;
    if (units == 0)
        return number;
    number.negative = units < 0;
    // Negating as unsigned also covers the smallest int64, whose magnitude has no positive int64.
    const std::uint64_t magnitude
        = number.negative ? std::uint64_t(0) - std::uint64_t(units) : std::uint64_t(units);
    number.digits = std::to_string(magnitude);
    // 12345 with scale 2 has 5 digits and gets exponent 3, so 0.12345 × 10^3 = 123.45.
    number.exponent = int(number.digits.size()) - scale;
    stripTrailingZeros(number);
    return number;
}

void roundToDecimals(DecimalDigits &number, int decimals)
{
    if (number.special == DecimalDigits::Special::None)
        keepDigits(number, number.exponent + decimals);
}

void roundToSignificant(DecimalDigits &number, int precision)
{
    if (number.special == DecimalDigits::Special::None)
        keepDigits(number, precision);
}

std::string integerDigits(const DecimalDigits &number)
{
    std::string digits;
    for (int i = 0; i < number.exponent; ++i)
        digits.push_back(number.digitAt(i));
    return digits;
}

std::string fractionDigits(const DecimalDigits &number, int count)
{
    std::string digits;
    // A negative exponent starts before the first digit, where digitAt gives '0': 0.05 has
    // exponent -1 and yields "05".
    for (int i = 0; i < count; ++i)
        digits.push_back(number.digitAt(number.exponent + i));
    return digits;
}

QString groupDigits(const std::string &digits, QChar separator)
{
    QString text;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0 && !separator.isNull())
            text += separator;
        text += QLatin1Char(digits[std::size_t(i)]);
    }
    return text;
}

} // namespace kiv::detail
