/*
 * Turns column values in PostgreSQL's binary format into SqlValue. pgBinaryForm first chooses a
 * form from the column's type and the server's traits; pgBinaryValue then decodes each value by
 * that form. The decoders aim at the same result as reading the server's text, down to its
 * rounding. What does not fit a typed value is written as text into the caller's `text` buffer,
 * which each such value overwrites.
 */
#include "platform/sql/pgbinary.h"

#include "platform/core/currency.h"
#include "platform/core/datetime.h"
#include "platform/sql/pgtypes.h"
#include "platform/sql/sqlvaluetext.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace kiv {
namespace {

// Days from 1899-12-30 (TDateTime's day 0) to 2000-01-01 (the server's).
constexpr std::int64_t kServerEpochDay = 36526;
// Widened before multiplying, as 86400000000 does not fit in 32 bits.
constexpr std::int64_t kUsecsPerDay = std::int64_t(MSecsPerDay) * 1000;

// The server sends the high byte first. The bytes are read as unsigned because a plain char above
// 0x7F may be negative and would spoil the upper bits.
std::uint16_t be16(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return std::uint16_t((b[0] << 8) | b[1]);
}
std::uint32_t be32(const char *p)
{
    return (std::uint32_t(be16(p)) << 16) | be16(p + 2);
}
std::uint64_t be64(const char *p)
{
    return (std::uint64_t(be32(p)) << 32) | be32(p + 4);
}

// The server's day numbers (from 2000-01-01) of the dates a TDateTime holds: 0001-01-01 to
// 9999-12-31.
constexpr std::int64_t kFirstDay = -730119;
constexpr std::int64_t kLastDay = 2921939;

// Rounds down where C++ division rounds towards zero; b must be positive. One microsecond before
// 2000 is -1, which has to fall on day -1 and not on day 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return q * b > a ? q - 1 : q;
}

// Pads with zeros on the left and never cuts a longer number, so year 12345 keeps its five digits.
// A negative n would get the zeros before its sign, so callers pass none.
void appendNumber(std::string &out, std::int64_t n, int width)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    for (auto written = end - digits; written < width; ++written)
        out += '0';
    out.append(digits, end);
}

// The server's ISO text of a date or timestamp the system cannot hold (years BC, years past 9999),
// so that the keeping side reports it exactly as it reports that text.
SqlValue dateText(std::int64_t serverDay, const std::int64_t *usecOfDay, std::string &out)
{
    // Proleptic Gregorian; year 0 is 1 BC.
    int year = 0;
    int month = 0;
    int day = 0;
    detail::civilFromDay(serverDay + kServerEpochDay, year, month, day);
    out.clear();
    // Year 0 prints as 0001 and year -43 as 0044, with BC added at the end.
    appendNumber(out, year > 0 ? year : 1 - year, 4);
    out += '-';
    appendNumber(out, month, 2);
    out += '-';
    appendNumber(out, day, 2);
    if (usecOfDay) {
        const std::int64_t seconds = *usecOfDay / 1000000;
        std::int64_t fraction = *usecOfDay % 1000000;
        out += ' ';
        appendNumber(out, seconds / 3600, 2);
        out += ':';
        appendNumber(out, seconds / 60 % 60, 2);
        out += ':';
        appendNumber(out, seconds % 60, 2);
        if (fraction) {
            // Drops trailing zeros but keeps leading ones: 120000 becomes .12 and 1500 becomes
            // .0015.
            int width = 6;
            while (fraction % 10 == 0) {
                fraction /= 10;
                --width;
            }
            out += '.';
            appendNumber(out, fraction, width);
        }
    }
    if (year <= 0)
        out += " BC";
    return SqlValue {out.data(), std::int64_t(out.size())};
}

// Milliseconds as the text reader takes them from a fraction: three digits, the fourth rounds.
std::int64_t roundedMsec(std::int64_t usec)
{
    // 1499 microseconds give 1 and 1500 give 2. The result can reach a full day, which
    // timestampValue carries over.
    return usec / 1000 + (usec % 1000 / 100 >= 5 ? 1 : 0);
}

SqlValue dateValue(const char *data, std::string &text)
{
    // The cast brings back the sign: days before 2000-01-01 are negative.
    const auto days = std::int32_t(be32(data));
    if (days == std::numeric_limits<std::int32_t>::max()
        || days == std::numeric_limits<std::int32_t>::min())
        return SqlValue(); // infinity: read as Null
    // Tested after the infinities, which also lie outside this range and would otherwise come out
    // as text.
    if (days < kFirstDay || days > kLastDay)
        return dateText(days, nullptr, text);
    return SqlValue::ofDouble(double(days + kServerEpochDay), SqlValue::kDateTime);
}

SqlValue timestampValue(const char *data, std::string &text)
{
    const auto usec = std::int64_t(be64(data));
    if (usec == std::numeric_limits<std::int64_t>::max()
        || usec == std::numeric_limits<std::int64_t>::min())
        return SqlValue();
    const std::int64_t day = floorDiv(usec, kUsecsPerDay);
    // Never negative, also before 2000, because the day was rounded down.
    const std::int64_t usecOfDay = usec - day * kUsecsPerDay;
    if (day < kFirstDay || day > kLastDay)
        return dateText(day, &usecOfDay, text);
    // As the text reader: a time rounded up to midnight is the next day.
    TDateTime date = double(day + kServerEpochDay);
    // For usec -1 the day is -1 and the time 86399999999, which rounds to 86400000 milliseconds:
    // midnight of 2000-01-01.
    std::int64_t msec = roundedMsec(usecOfDay);
    if (msec >= MSecsPerDay) {
        msec -= MSecsPerDay;
        date += 1;
    }
    return SqlValue::ofDouble(
        ComposeDateTime(date, double(msec) / MSecsPerDay), SqlValue::kDateTime);
}

SqlValue float4Value(const char *data)
{
    const float f = std::bit_cast<float>(be32(data));
    // Every NaN, whatever its bits, becomes the same quiet NaN.
    if (std::isnan(f))
        return SqlValue::ofDouble(std::numeric_limits<double>::quiet_NaN());
    if (std::isinf(f))
        return SqlValue::ofDouble(double(f));
    // The server prints the float's shortest text and the reader parses it as a double: the
    // double nearest that text, not the float widened.
    char digits[32];
    // The float nearest 0.1 widens to about 0.100000001; its shortest text "0.1" gives the double
    // 0.1.
    const auto end = std::to_chars(digits, digits + sizeof digits, f).ptr;
    double d = 0;
    parseSqlFloat(std::string_view(digits, std::size_t(end - digits)), d);
    return SqlValue::ofDouble(d);
}

SqlValue float8Value(const char *data)
{
    const double d = std::bit_cast<double>(be64(data));
    return SqlValue::ofDouble(std::isnan(d) ? std::numeric_limits<double>::quiet_NaN() : d);
}

// A numeric's binary form: counts and base-10000 digits, most significant first.
struct Numeric
{
    static constexpr std::uint16_t kPositive = 0x0000;
    static constexpr std::uint16_t kNegative = 0x4000;
    static constexpr std::uint16_t kNaN = 0xC000;
    static constexpr std::uint16_t kPlusInfinity = 0xD000;
    static constexpr std::uint16_t kMinusInfinity = 0xF000;

    // 12345.67 arrives as the digits 1, 2345 and 6700 with weight 1 and dscale 2.
    int ndigits = 0;
    int weight = 0; // of the first digit, in powers of 10000
    std::uint16_t sign = 0;
    int dscale = 0; // decimal digits after the point
    const char *digits = nullptr;

    // Reads the header of four 16-bit fields, then expects two bytes for each digit. On false the
    // fields must not be used, since `digits` may be unset or reach past the data.
    bool read(const char *data, int length)
    {
        if (length < 8)
            return false;
        ndigits = std::int16_t(be16(data));
        weight = std::int16_t(be16(data + 2));
        sign = be16(data + 4);
        dscale = std::int16_t(be16(data + 6));
        digits = data + 8;
        return ndigits >= 0 && dscale >= 0 && length >= 8 + 2 * ndigits;
    }
    // Digits that were not sent read as 0. The server leaves out zeros at the ends, so 10000 comes
    // as the single digit 1 with weight 1.
    int digit(int i) const { return i >= 0 && i < ndigits ? be16(digits + 2 * i) : 0; }
};

// The text the server prints for a numeric.
SqlValue numericText(const Numeric &n, std::string &out)
{
    out.clear();
    switch (n.sign) {
    case Numeric::kNaN:
        out = "NaN";
        break;
    case Numeric::kPlusInfinity:
        out = "Infinity";
        break;
    case Numeric::kMinusInfinity:
        out = "-Infinity";
        break;
    default: {
        if (n.sign == Numeric::kNegative)
            out += '-';
        int d = 0;
        if (n.weight < 0) {
            // Starts at or before the first digit, so that the loop after the point writes the
            // missing zeros. 0.00001234 has weight -2: d starts at -1 and gives 0000, then 1234.
            d = n.weight + 1;
            out += '0';
        } else {
            for (; d <= n.weight; ++d) {
                const int dig = n.digit(d);
                if (d == 0)
                    appendNumber(out, dig, 1); // the first without leading zeros
                else
                    appendNumber(out, dig, 4);
            }
        }
        if (n.dscale > 0) {
            out += '.';
            // Digits are written four at a time and then cut to dscale: for 12345.67 the group
            // 6700 is cut to 67.
            const std::size_t end = out.size() + std::size_t(n.dscale);
            for (int i = 0; i < n.dscale; ++d, i += 4)
                appendNumber(out, n.digit(d), 4);
            out.resize(end);
        }
    }
    }
    return SqlValue {out.data(), std::int64_t(out.size())};
}

SqlValue numericValue(PgBinaryForm form, const char *data, int length, std::string &text)
{
    Numeric n;
    if (!n.read(data, length)) {
        text = "?";
        return SqlValue {text.data(), 1};
    }
    // NaN and the infinities have no currency value and go on as text.
    if (form == PgBinaryForm::NumericCurrency
        && (n.sign == Numeric::kPositive || n.sign == Numeric::kNegative)) {
        // Ten-thousandths: a digit of weight w counts 10000^(w + 1) of them. A digit finer than
        // that or a sum past the range goes as text, where the reader decides.
        std::int64_t raw = 0;
        bool exact = true;
        // 12345.67 adds 1 * 100000000, 2345 * 10000 and 6700 * 1, which makes 123456700
        // ten-thousandths.
        for (int i = 0; exact && i < n.ndigits; ++i) {
            const int power = n.weight - i + 1;
            const int dig = n.digit(i);
            // A zero adds nothing at any power, so it must not make the value count as inexact.
            if (dig == 0)
                continue;
            // Also keeps the index inside kPowers. From power 5 on, one unit is already 10^20 and
            // past 64 bits.
            if (power < 0 || power > 4) {
                exact = false;
                break;
            }
            static constexpr std::int64_t kPowers[]
                = {1, 10000, 100000000, 1000000000000, 10000000000000000};
            std::int64_t part = 0;
            exact = !__builtin_mul_overflow(std::int64_t(dig), kPowers[power], &part)
                && !__builtin_add_overflow(raw, part, &raw);
        }
        // The sum is built without its sign, so -922337203685477.5808, whose magnitude is one past
        // the positive range, goes as text.
        if (exact)
            return SqlValue::typed(
                SqlValue::kCurrency, std::uint64_t(n.sign == Numeric::kNegative ? -raw : raw));
    }
    return numericText(n, text);
}

bool textType(unsigned oid)
{
    // The binary form of these types is the content itself, so it needs no decoding; bytea comes
    // as raw bytes and not as its hex text.
    return oid == pgoid::kText || oid == pgoid::kVarchar || oid == pgoid::kBpchar
        || oid == pgoid::kName || oid == pgoid::kBytea;
}

} // namespace

PgBinaryForm pgBinaryForm(const SqlColumn &column, const PgServerTraits &server)
{
    const auto oid = unsigned(column.serverType);
    if (textType(oid))
        return PgBinaryForm::Bytes;
    switch (oid) {
    case pgoid::kBool:
        return PgBinaryForm::Boolean;
    case pgoid::kInt2:
        return PgBinaryForm::Int2;
    case pgoid::kInt4:
        return PgBinaryForm::Int4;
    case pgoid::kInt8:
        return PgBinaryForm::Int8;
    case pgoid::kOid:
        return PgBinaryForm::Oid;
    case pgoid::kFloat4:
        // float4Value rebuilds what the shortest text would give, which matches the text only if
        // the server prints floats that way.
        return server.shortestFloats ? PgBinaryForm::Float4 : PgBinaryForm::None;
    case pgoid::kFloat8:
        return server.shortestFloats ? PgBinaryForm::Float8 : PgBinaryForm::None;
    case pgoid::kDate:
        return PgBinaryForm::Date;
    case pgoid::kTime:
        // A server without integer times sends these as 8-byte floating-point numbers. The width
        // check could not tell them apart, so the choice has to be made here.
        return server.integerTimes ? PgBinaryForm::Time : PgBinaryForm::None;
    case pgoid::kTimestamp:
        return server.integerTimes ? PgBinaryForm::Timestamp : PgBinaryForm::None;
    case pgoid::kNumeric:
        return column.fieldType == ftBCD ? PgBinaryForm::NumericCurrency
                                         : PgBinaryForm::NumericText;
    default:
        return PgBinaryForm::None;
    }
}

SqlValue pgBinaryValue(PgBinaryForm form, const char *data, int length, std::string &text)
{
    // Fixed-width forms of another width than their type's: only a broken server sends them.
    const auto width = [&](int bytes) { return length == bytes; };
    // A failed width check breaks out to the common "?" at the end instead of reading past the
    // data.
    switch (form) {
    case PgBinaryForm::Boolean:
        if (width(1))
            return SqlValue::ofBoolean(data[0] != 0);
        break;
    case PgBinaryForm::Int2:
        if (width(2))
            return SqlValue::ofInt64(std::int16_t(be16(data)));
        break;
    case PgBinaryForm::Int4:
        if (width(4))
            return SqlValue::ofInt64(std::int32_t(be32(data)));
        break;
    // Left unsigned, unlike Int4: an oid above 2147483647 stays positive.
    case PgBinaryForm::Oid:
        if (width(4))
            return SqlValue::ofInt64(be32(data));
        break;
    case PgBinaryForm::Int8:
        if (width(8))
            return SqlValue::ofInt64(std::int64_t(be64(data)));
        break;
    case PgBinaryForm::Float4:
        if (width(4))
            return float4Value(data);
        break;
    case PgBinaryForm::Float8:
        if (width(8))
            return float8Value(data);
        break;
    case PgBinaryForm::Date:
        if (width(4))
            return dateValue(data, text);
        break;
    case PgBinaryForm::Time:
        // There is no carry into a next day here: the server's 24:00:00 gives exactly 1.0.
        if (width(8)) {
            const auto usec = std::int64_t(be64(data));
            return SqlValue::ofDouble(double(roundedMsec(usec)) / MSecsPerDay, SqlValue::kDateTime);
        }
        break;
    case PgBinaryForm::Timestamp:
        if (width(8))
            return timestampValue(data, text);
        break;
    case PgBinaryForm::NumericCurrency:
    case PgBinaryForm::NumericText:
        // The width varies, so Numeric::read checks the length itself.
        return numericValue(form, data, length, text);
    case PgBinaryForm::None:
    case PgBinaryForm::Bytes:
        // None passes the bytes on unchanged, just as Bytes does.
        return SqlValue {length ? data : "", length};
    }
    // A text no reader takes: the keeping side reports it as a bad value.
    text = "?";
    return SqlValue {text.data(), 1};
}

} // namespace kiv
