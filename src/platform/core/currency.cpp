/*
 * Does money arithmetic and text conversion on a 64-bit count of ten-thousandths. Operations that
 * can leave that range work in 128 bits, round half to even where a remainder appears, and pass a
 * range check before the result is stored. Text is parsed and written digit by digit in integers,
 * so no amount passes through binary floating point on the way; only the conversions from double
 * do.
 */
#include "platform/core/currency.h"

#include "platform/core/decimaldigits.h"
#include "platform/core/exceptions.h"
#include "platform/core/floattext.h"
#include "platform/core/formatsettings.h"
#include "platform/core/strutils.h"
#include "platform/core/valuemessages.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace kiv {

namespace {

using Int128 = __int128;

constexpr std::int64_t kMaxRaw = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinRaw = std::numeric_limits<std::int64_t>::min();

[[noreturn]] void overflow()
{
    throw EOverflow(valueMessage(ValueMessage::CurrencyOverflow));
}

// Narrows a wide intermediate back to the stored width, or raises EOverflow; the compound
// operators assign only after it returns, so a failed operation leaves the amount unchanged.
std::int64_t checked(Int128 value)
{
    if (value > kMaxRaw || value < kMinRaw)
        overflow();
    return std::int64_t(value);
}

// numerator / denominator rounded half to even.
Int128 divideHalfEven(Int128 numerator, Int128 denominator)
{
    // With a positive denominator the sign of the result is that of the numerator, which the
    // rounding step relies on.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    Int128 quotient = numerator / denominator;
    Int128 remainder = numerator % denominator;
    if (remainder < 0)
        remainder = -remainder;
    const Int128 twice = remainder * 2;
    // Division truncates toward zero, so rounding moves away from zero: 5/2 ties at 2, which is
    // even and stays, while 7/2 ties at 3 and becomes 4. The direction comes from the numerator
    // because the quotient may be 0, as in -3/4, which gives -1.
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        quotient += numerator < 0 ? -1 : 1;
    return quotient;
}

// [blanks] [sign] digits [separator digits] [blanks], exactly.
bool parseExact(QStringView text, QChar decimalSeparator, std::int64_t &raw)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    Int128 units = 0;
    int digitCount = 0;
    // Whole units beyond the range's stop at once: scaled and then widened by up to 18 more
    // decimals they would overflow even 128 bits.
    for (; i < text.size() && isAsciiDigit(text[i]); ++i, ++digitCount) {
        units = units * 10 + (text[i].unicode() - u'0');
        if (units > Int128(kMaxRaw) / Currency::kScale)
            return false;
    }
    units *= Currency::kScale;
    Int128 scale = Currency::kScale;
    Int128 extra = 0;
    Int128 extraScale = 1;
    if (i < text.size() && text[i] == decimalSeparator) {
        for (++i; i < text.size() && isAsciiDigit(text[i]); ++i, ++digitCount) {
            const int d = text[i].unicode() - u'0';
            // The first four decimals go straight into units; later ones collect in extra for
            // rounding. With "1.23455" and a point as separator, units is 12345, extra 5 and
            // extraScale 10.
            if (scale > 1) {
                scale /= 10;
                units += d * scale;
            } else if (extraScale < Int128(1000000000000000000LL)) {
                extra = extra * 10 + d;
                extraScale *= 10;
            }
        }
    }
    // Needs at least one digit and nothing left over: "5," and ",5" pass with a comma separator,
    // while a lone sign, a blank after the sign or a thousands separator fails.
    if (digitCount == 0 || i != text.size())
        return false;
    // Joins both parts before the single rounding: 123455 / 10 is a tie at the odd 12345 and gives
    // 12346, that is 1.2346.
    units = units * extraScale + extra;
    // The sign is applied before the range check because the negative range reaches one unit
    // further than the positive one.
    units = divideHalfEven(negative ? -units : units, extraScale);
    if (units > kMaxRaw || units < kMinRaw)
        return false;
    raw = std::int64_t(units);
    return true;
}

} // namespace

Currency Currency::fromInt64(std::int64_t value)
{
    return fromRaw(checked(Int128(value) * kScale));
}

bool Currency::tryFromDouble(double value, Currency &result)
{
    const double scaled = value * double(kScale);
    const double floor = std::floor(scaled);
    // The upper literal rounds to 2^63 as a double, so >= is needed to reject it; -2^63 itself is
    // representable and allowed.
    if (!std::isfinite(scaled) || floor < -9223372036854775808.0 || floor >= 9223372036854775807.0)
        return false;
    std::int64_t raw = std::int64_t(floor);
    const double diff = scaled - floor;
    // floor keeps diff between 0 and 1 for negative values too: 2.5 stays 2, 3.5 becomes 4, and
    // -2.5 goes from -3 to -2. The increment cannot overflow, since doubles that large have no
    // fraction.
    if (diff > 0.5 || (diff == 0.5 && raw % 2 != 0))
        ++raw;
    result = fromRaw(raw);
    return true;
}

Currency Currency::fromDouble(double value)
{
    Currency result;
    if (!tryFromDouble(value, result))
        overflow();
    return result;
}

std::int64_t Currency::toInt64() const
{
    // 2.5 gives 2 and 3.5 gives 4.
    return std::int64_t(divideHalfEven(m_raw, kScale));
}

Currency Currency::operator-() const
{
    // The lowest amount has no positive counterpart in 64 bits, so negating it raises EOverflow.
    return fromRaw(checked(-Int128(m_raw)));
}

Currency &Currency::operator+=(Currency other)
{
    m_raw = checked(Int128(m_raw) + other.m_raw);
    return *this;
}

Currency &Currency::operator-=(Currency other)
{
    m_raw = checked(Int128(m_raw) - other.m_raw);
    return *this;
}

Currency &Currency::operator*=(Currency other)
{
    // The product of two raw values carries the scale twice, so one is divided out: 1.5 * 2.5 is
    // 15000 * 25000 / 10000 = 37500, that is 3.75.
    m_raw = checked(divideHalfEven(Int128(m_raw) * other.m_raw, kScale));
    return *this;
}

Currency &Currency::operator/=(Currency other)
{
    if (other.m_raw == 0)
        throw EZeroDivide(valueMessage(ValueMessage::FloatZeroDivide));
    // Scaling the dividend first keeps four decimals: 1 / 3 is 100000000 / 30000 = 3333, that is
    // 0.3333.
    m_raw = checked(divideHalfEven(Int128(m_raw) * kScale, other.m_raw));
    return *this;
}

QString CurrToStr(Currency value)
{
    return CurrToStr(value, formatSettings());
}

QString CurrToStr(Currency value, const TFormatSettings &settings)
{
    // What the general form of 19 digits gives for every amount (at most 19 digits, none below
    // 0.0001, so never the exponent form), written straight from the units: reports print
    // amounts a cell at a time.
    const std::int64_t raw = value.raw();
    if (raw == 0)
        return QStringLiteral("0");
    // Subtracting in unsigned arithmetic gives the magnitude of the lowest amount too, where a
    // signed negation would overflow.
    const std::uint64_t magnitude
        = raw < 0 ? std::uint64_t(0) - std::uint64_t(raw) : std::uint64_t(raw);
    std::uint64_t whole = magnitude / std::uint64_t(Currency::kScale);
    int fraction = int(magnitude % std::uint64_t(Currency::kScale));
    QChar text[32];
    // The text is filled from the right; the longest one is a sign, 15 digits, a separator and 4
    // decimals, 21 characters in all.
    int end = int(std::size(text));
    int decimals = 4;
    // Raw 15000 leaves fraction 5 with one decimal; raw 10005 keeps all four, so the zeros before
    // the 5 are written.
    while (decimals > 0 && fraction % 10 == 0) {
        fraction /= 10;
        --decimals;
    }
    for (int i = 0; i < decimals; ++i) {
        text[--end] = QChar(char16_t(u'0' + fraction % 10));
        fraction /= 10;
    }
    if (decimals > 0)
        text[--end] = settings.DecimalSeparator;
    // The loop body runs at least once, so amounts below one get their leading 0.
    do {
        text[--end] = QChar(char16_t(u'0' + whole % 10));
        whole /= 10;
    } while (whole > 0);
    if (raw < 0)
        text[--end] = QChar(u'-');
    return QString(text + end, qsizetype(std::size(text)) - end);
}

QString FormatCurr(const QString &pattern, Currency value)
{
    return FormatCurr(pattern, value, formatSettings());
}

QString FormatCurr(const QString &pattern, Currency value, const TFormatSettings &settings)
{
    return detail::formatDigitsWithPattern(
        pattern, detail::decimalDigits(value.raw(), 4), settings);
}

Currency StrToCurr(const QString &text)
{
    return StrToCurr(text, formatSettings());
}

Currency StrToCurr(const QString &text, const TFormatSettings &settings)
{
    Currency value;
    if (!TryStrToCurr(text, value, settings))
        throw EConvertError(valueMessage(ValueMessage::InvalidCurrency).arg(text));
    return value;
}

bool TryStrToCurr(const QString &text, Currency &value)
{
    return TryStrToCurr(text, value, formatSettings());
}

// On failure value is left as it was.
bool TryStrToCurr(const QString &text, Currency &value, const TFormatSettings &settings)
{
    std::int64_t raw = 0;
    if (!parseExact(text, settings.DecimalSeparator, raw))
        return false;
    value = Currency::fromRaw(raw);
    return true;
}

} // namespace kiv
