#pragma once

#include <QString>

#include <compare>
#include <cstdint>

namespace kiv {

struct TFormatSettings;

// Money: a signed count of 1/10000. Decimal (BCD) field values of up to 18 digits and four
// decimals travel as Currency; wider ones travel as double beside the server's text. Addition and
// subtraction are exact; multiplication and division go through 128-bit intermediates and round
// half to even to 1/10000. Overflow raises EOverflow, division by zero EZeroDivide.
class Currency
{
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Currency() = default;

    static constexpr Currency fromRaw(std::int64_t raw)
    {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    // Whole units; raises EOverflow beyond ±922337203685477.
    static Currency fromInt64(std::int64_t value);
    // Rounds half to even to 1/10000; raises EOverflow for values out of range, NaN or infinity.
    static Currency fromDouble(double value);
    static bool tryFromDouble(double value, Currency &result);

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / double(kScale); }
    // Whole units, rounded half to even.
    std::int64_t toInt64() const;

    Currency operator-() const;
    Currency &operator+=(Currency other);
    Currency &operator-=(Currency other);
    Currency &operator*=(Currency other);
    Currency &operator/=(Currency other);

    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    friend Currency operator*(Currency a, Currency b) { return a *= b; }
    friend Currency operator/(Currency a, Currency b) { return a /= b; }
    friend constexpr bool operator==(Currency a, Currency b) = default;
    friend constexpr std::strong_ordering operator<=>(Currency a, Currency b) = default;

private:
    std::int64_t m_raw = 0;
};

// Up to four decimals, trailing zeros dropped, the settings' decimal separator: 1.5 -> "1,5".
QString CurrToStr(Currency value);
QString CurrToStr(Currency value, const TFormatSettings &settings);
// FormatFloat's pattern language applied to the exact value.
QString FormatCurr(const QString &pattern, Currency value);
QString FormatCurr(const QString &pattern, Currency value, const TFormatSettings &settings);
// Exact decimal parsing (more than four decimals round half to even); blanks around are allowed.
// StrToCurr raises EConvertError naming the text.
Currency StrToCurr(const QString &text);
Currency StrToCurr(const QString &text, const TFormatSettings &settings);
bool TryStrToCurr(const QString &text, Currency &value);
bool TryStrToCurr(const QString &text, Currency &value, const TFormatSettings &settings);

} // namespace kiv
