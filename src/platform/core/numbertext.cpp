/*
 * Converts between numbers and text and rounds floating values to integers. Two scanners do the
 * reading and report the index of the first character that does not fit; the StrToInt family and
 * Val turn that result into an exception, a default, a false or a position counted from 1. Round
 * and Trunc compute in double and pass one range check before the conversion to 64 bits, which Int
 * and Frac do not need.
 */
#include "platform/core/numbertext.h"

#include "platform/core/exceptions.h"
#include "platform/core/strutils.h"
#include "platform/core/valuemessages.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace kiv {

namespace detail {

namespace {

int skipBlanks(QStringView text, int i)
{
    while (i < text.size() && isSpaceOrTab(text[i]))
        ++i;
    return i;
}

NumberScan failAt(int index)
{
    return NumberScan {false, index};
}

} // namespace

// Gathers an unsigned magnitude under a limit chosen by base, width and sign, and applies the sign
// last. The output is written only on success, which callers rely on to keep their old value.
NumberScan scanInteger(QStringView text, int bits, Blanks blanks, std::int64_t &value)
{
    int i = skipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0'
        && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    const std::uint64_t hexLimit
        = bits == 64 ? std::numeric_limits<std::uint64_t>::max() : 0xFFFFFFFFull;
    // A minus sign allows one more: for 32 bits the limit is 2147483647, or 2147483648 after "-",
    // so the lowest value can be read.
    const std::uint64_t decimalLimit = (std::uint64_t(1) << (bits - 1)) - (negative ? 0 : 1);
    const std::uint64_t limit = hex ? hexLimit : decimalLimit;
    const unsigned base = hex ? 16 : 10;
    std::uint64_t magnitude = 0;
    const int first = i;
    for (; i < text.size(); ++i) {
        const int d = hex ? hexDigitValue(text[i])
                          : (isAsciiDigit(text[i]) ? text[i].unicode() - u'0' : -1);
        if (d < 0)
            break;
        // Tested before multiplying, so the magnitude cannot wrap. With limit 2147483647 and digit
        // 8 the bound is 214748363, so 214748364 is refused at that digit; with digit 7 the bound
        // is 214748364 and it passes.
        if (magnitude > (limit - unsigned(d)) / base)
            return failAt(i);
        magnitude = magnitude * base + unsigned(d);
    }
    // Reached with no digits, as for an empty text, a lone sign or a bare "$".
    if (i == first)
        return failAt(i);
    if (blanks == Blanks::Around)
        i = skipBlanks(text, i);
    if (i < text.size())
        return failAt(i);
    // Sign-extends a 32-bit pattern: "$FFFFFFFF" becomes -1. The sign in the text still applies
    // afterwards, so "-$FFFFFFFF" gives 1.
    if (hex && bits == 32)
        magnitude = std::uint64_t(std::int64_t(std::int32_t(std::uint32_t(magnitude))));
    // Negating in unsigned arithmetic lets a magnitude of 2^63 become the lowest int64 without
    // signed overflow.
    value = negative ? std::int64_t(std::uint64_t(0) - magnitude) : std::int64_t(magnitude);
    return NumberScan {true, 0};
}

// Rewrites the text as plain ASCII with "." as separator and leaves the conversion to
// std::from_chars, which ignores the locale.
NumberScan scanFloat(QStringView text, QChar decimalSeparator, Blanks blanks, double &value)
{
    std::string ascii;
    int i = skipBlanks(text, 0);
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        // Only a minus is copied, since std::from_chars does not accept a leading plus.
        if (text[i] == u'-')
            ascii.push_back('-');
        ++i;
    }
    int digitCount = 0;
    int integerCount = 0;
    for (; i < text.size() && isAsciiDigit(text[i]); ++i, ++integerCount)
        ascii.push_back(char(text[i].unicode()));
    digitCount = integerCount;
    if (i < text.size() && text[i] == decimalSeparator) {
        ascii.push_back('.');
        for (++i; i < text.size() && isAsciiDigit(text[i]); ++i, ++digitCount)
            ascii.push_back(char(text[i].unicode()));
    }
    // Digits on one side of the separator are enough: "5." and ".5" both pass when it is a dot,
    // but a lone separator fails.
    if (digitCount == 0)
        return failAt(i);
    long exponent = 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ascii.push_back('e');
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
            negativeExponent = text[i] == u'-';
            ascii.push_back(char(text[i].unicode()));
            ++i;
        }
        const int first = i;
        for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
            ascii.push_back(char(text[i].unicode()));
            // The cap keeps a very long exponent from overflowing this counter. The counter serves
            // only the range decision below; the full digits are still in the ASCII text.
            exponent = std::min(exponent * 10 + (text[i].unicode() - u'0'), 100000L);
        }
        if (i == first)
            return failAt(i);
        if (negativeExponent)
            exponent = -exponent;
    }
    if (blanks == Blanks::Around)
        i = skipBlanks(text, i);
    if (i < text.size())
        return failAt(i);
    double parsed = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), parsed);
    // The error code does not tell overflow from underflow, so the approximate decimal size
    // decides: "1e400" gives 1 + 400 and is refused, "1e-400" gives 1 - 400 and reads as zero.
    if (result.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is refused.
        if (integerCount + exponent > 0)
            return failAt(0);
        parsed = 0;
    } else if (result.ec != std::errc()) {
        return failAt(0);
    }
    value = parsed;
    return NumberScan {true, 0};
}

double roundHalfEven(double value)
{
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff > 0.5)
        return floor + 1;
    if (diff < 0.5)
        return floor;
    // Exactly halfway, the even neighbour wins. For -2.5 the floor is -3, which is odd, so the
    // result is -2. NaN and infinities come through as they are, for the range check to refuse.
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

bool fitsInt64(double value)
{
    // 2^63 is exactly representable; every double below it in magnitude converts.
    return value >= -9223372036854775808.0 && value < 9223372036854775808.0;
}

} // namespace detail

namespace {

[[noreturn]] void invalidInteger(const QString &text)
{
    throw EConvertError(valueMessage(ValueMessage::InvalidInteger).arg(text));
}

// The check must precede the cast, because converting an out-of-range double is undefined. NaN
// fails both comparisons and is refused as well.
std::int64_t checkedInt64(double value)
{
    if (!detail::fitsInt64(value))
        throw EInvalidOp(valueMessage(ValueMessage::IntOverflow));
    return std::int64_t(value);
}

QString hexDigits(std::uint64_t value, int digits)
{
    QString text = QString::number(value, 16).toUpper();
    // The digit count is a minimum: 255 with 4 digits gives "00FF", and longer numbers are not
    // cut.
    if (text.size() < digits)
        text.prepend(QString(digits - text.size(), u'0'));
    return text;
}

} // namespace

QString IntToStr(std::int64_t value)
{
    return QString::number(value);
}

QString IntToHex(std::int32_t value, int digits)
{
    // Going through uint32 first prevents sign extension to 64 bits, so -1 gives "FFFFFFFF" and
    // not sixteen digits.
    return hexDigits(std::uint32_t(value), digits);
}

QString IntToHex(std::int64_t value, int digits)
{
    return hexDigits(std::uint64_t(value), digits);
}

QString IntToHex(std::uint64_t value, int digits)
{
    return hexDigits(value, digits);
}

std::int32_t StrToInt(const QString &text)
{
    std::int32_t value = 0;
    if (!TryStrToInt(text, value))
        invalidInteger(text);
    return value;
}

std::int64_t StrToInt64(const QString &text)
{
    std::int64_t value = 0;
    if (!TryStrToInt64(text, value))
        invalidInteger(text);
    return value;
}

std::int32_t StrToIntDef(const QString &text, std::int32_t defaultValue)
{
    std::int32_t value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

std::int64_t StrToInt64Def(const QString &text, std::int64_t defaultValue)
{
    std::int64_t value = 0;
    return TryStrToInt64(text, value) ? value : defaultValue;
}

bool TryStrToInt(const QString &text, std::int32_t &value)
{
    std::int64_t wide = 0;
    // A failed scan returns before the assignment, so the caller's variable keeps its value.
    if (!detail::scanInteger(text, 32, detail::Blanks::Leading, wide).ok)
        return false;
    value = std::int32_t(wide);
    return true;
}

bool TryStrToInt64(const QString &text, std::int64_t &value)
{
    return detail::scanInteger(text, 64, detail::Blanks::Leading, value).ok;
}

void Val(const QString &text, std::int32_t &value, int &code)
{
    std::int64_t wide = 0;
    const detail::NumberScan scan = detail::scanInteger(text, 32, detail::Blanks::Leading, wide);
    // The index becomes a position from 1: "12x" stops at index 2 and gives 3, and an empty text
    // gives 1.
    code = scan.ok ? 0 : scan.errorIndex + 1;
    if (scan.ok)
        value = std::int32_t(wide);
}

void Val(const QString &text, std::int64_t &value, int &code)
{
    const detail::NumberScan scan = detail::scanInteger(text, 64, detail::Blanks::Leading, value);
    code = scan.ok ? 0 : scan.errorIndex + 1;
}

void Val(const QString &text, double &value, int &code)
{
    // The separator is fixed, so "1,5" stops at the comma with code 2. An overflowing number
    // reports 1, as no single character is at fault.
    const detail::NumberScan scan = detail::scanFloat(text, u'.', detail::Blanks::Leading, value);
    code = scan.ok ? 0 : scan.errorIndex + 1;
}

std::int64_t Round(double value)
{
    return checkedInt64(detail::roundHalfEven(value));
}

std::int64_t Trunc(double value)
{
    return checkedInt64(std::trunc(value));
}

double Int(double value)
{
    return std::trunc(value);
}

double Frac(double value)
{
    // The fraction keeps the sign of the value: -2.5 gives -0.5.
    return value - std::trunc(value);
}

} // namespace kiv
