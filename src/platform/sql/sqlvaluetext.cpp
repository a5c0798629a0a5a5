/*
 * Reads the text a driver delivers for a column into Booleans, integers, doubles, Currency and
 * date-times, and wraps the result in a Variant. sqlValueToVariant picks a parser by the field
 * type's category and raises when the parser refuses the text. Integers, amounts and dates first
 * try a quick pass over the usual form; what that pass refuses goes to a slower general reader,
 * which has the last word. The parsers share no state, and their output argument means something
 * only when they report success.
 */
#include "platform/sql/sqlvaluetext.h"

#include "platform/core/exceptions.h"
#include "platform/core/fieldtypetraits.h"
#include "platform/sql/sqlmessages.h"
#include "platform/sql/sqlscalar.h"

#include <charconv>
#include <limits>

namespace kiv {
namespace {

// Only the text is folded to lower case, and only its ASCII letters, so the word must be passed in
// lower case: "TRUE" matches "true".
bool sameWord(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// A cursor over the text; every read answers false when the text is not of the form.
class Reader
{
public:
    explicit Reader(std::string_view text, std::size_t pos = 0)
        : m_text(text)
        , m_pos(pos)
    { }

    bool atEnd() const { return m_pos == m_text.size(); }
    // The end reads as '\0', which is neither a digit nor a separator, so skip() fails there
    // instead of reading past the text.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    bool skip(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    // Exactly `count` digits, or at least `count` when `more` is set.
    bool digits(int count, int &value, bool more = false)
    {
        value = 0;
        int read = 0;
        // Without `more` a surplus digit stays unread, and the caller's next skip() or atEnd()
        // then refuses the text: "123" read as two digits leaves the "3".
        while (!atEnd() && isDigit(peek()) && (more || read < count)) {
            // Tested before the multiplication, so the value stays at 999999 or less and an
            // endless run of digits cannot overflow the int.
            if (value > 99999)
                return false;
            value = value * 10 + (m_text[m_pos++] - '0');
            ++read;
        }
        return read >= count;
    }
    // A fraction after the point, rounded to milliseconds (1000 when it rounds up to a second).
    int milliseconds()
    {
        int ms = 0;
        int read = 0;
        int roundDigit = 0;
        // Every digit is consumed, even those that no longer count, so that the cursor stands on
        // the zone or the end afterwards.
        while (!atEnd() && isDigit(peek())) {
            const int d = m_text[m_pos++] - '0';
            if (read < 3)
                ms = ms * 10 + d;
            else if (read == 3)
                roundDigit = d;
            ++read;
        }
        // Short fractions are padded: ".5" becomes 500, not 5.
        for (; read < 3; ++read)
            ms *= 10;
        // Only the fourth digit decides the rounding: "1234" gives 123, "1235" gives 124 and
        // "9996" gives 1000, which the caller must be ready to carry.
        return ms + (roundDigit >= 5 ? 1 : 0);
    }
    // The next character, which the caller has checked to be there.
    char take() { return m_text[m_pos++]; }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

inline unsigned digitAt(std::string_view text, std::size_t i)
{
    // A character below '0' wraps to a huge unsigned number, so the single test "<= 9" refuses
    // characters on both sides of the digits.
    return unsigned(text[i] - '0');
}

// The day number of a date of the years 1..9999, as TryEncodeDate gives it, with no signed
// division on the way (the years are never negative here); false for no such date.
bool dayOfYears(unsigned year, unsigned month, unsigned day, TDateTime &value)
{
    static constexpr unsigned char kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    // The table holds 28 for February; the comparison adds the 29th in leap years, so 1900-02-29
    // is refused and 2000-02-29 is taken.
    if (day > kMonthDays[month - 1] + unsigned(month == 2 && leap))
        return false;
    // Years from March, so that the leap day ends them (days from 0000-03-01).
    const unsigned y = year - unsigned(month <= 2);
    // The calendar repeats every 400 years, which are 146,097 days. For 1899-12-30 the era is 4
    // and the year in it 299; the day of the year is 304 and the day of the era 109,511. 4 *
    // 146,097 + 109,511 is 693,899, so the result is 0.
    const unsigned era = y / 400;
    const unsigned yearOfEra = y - era * 400;
    // Counted from March, the month lengths follow a regular pattern that (153 * m + 2) / 5
    // reproduces: 0 for March, 31 for April, 61 for May.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 693,899 days from 0000-03-01 to 1899-12-30, the system's day 0.
    value = double(std::int64_t(era) * 146097 + std::int64_t(dayOfEra) - 693899);
    return true;
}

// The server's own form "yyyy-mm-dd" at the start of the text, read at once: false, with the
// value left, when the text does not start so (the general reader then decides).
bool fixedDate(std::string_view text, TDateTime &value)
{
    // The length is tested first because all the indexes below depend on it. Text after the tenth
    // character is ignored here; callers look at it themselves.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return false;
    const unsigned y1 = digitAt(text, 0);
    const unsigned y2 = digitAt(text, 1);
    const unsigned y3 = digitAt(text, 2);
    const unsigned y4 = digitAt(text, 3);
    const unsigned m1 = digitAt(text, 5);
    const unsigned m2 = digitAt(text, 6);
    const unsigned d1 = digitAt(text, 8);
    const unsigned d2 = digitAt(text, 9);
    if (y1 > 9 || y2 > 9 || y3 > 9 || y4 > 9 || m1 > 9 || m2 > 9 || d1 > 9 || d2 > 9)
        return false;
    return dayOfYears(((y1 * 10 + y2) * 10 + y3) * 10 + y4, m1 * 10 + m2, d1 * 10 + d2, value);
}

// Takes a year of more than four digits as a whole and leaves the verdict on the date to
// TryEncodeDate. The cursor stops after the day, so callers must check what follows.
bool readDate(Reader &in, TDateTime &value)
{
    int year = 0;
    int month = 0;
    int day = 0;
    return in.digits(4, year, true) && in.skip('-') && in.digits(2, month) && in.skip('-')
        && in.digits(2, day) && TryEncodeDate(year, month, day, value);
}

// "hh:mm:ss[.fraction]" as milliseconds of the day; 24:00:00 is the day's end.
bool readTime(Reader &in, std::int64_t &msec)
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!in.digits(2, hour) || !in.skip(':') || !in.digits(2, minute) || !in.skip(':')
        || !in.digits(2, second))
        return false;
    const int ms = in.skip('.') ? in.milliseconds() : 0;
    // Hour 24 passes only with everything else zero. A second of 60 is refused.
    if (hour > 24 || minute > 59 || second > 59 || (hour == 24 && (minute || second || ms)))
        return false;
    // "12:30:15.5" gives 45,015 seconds and so 45,015,500. "23:59:59.9996" rounds to 86,400,000, a
    // full day, which withTime carries into the date.
    msec = ((hour * 60 + minute) * 60 + second) * std::int64_t(1000) + ms;
    return true;
}

// "+hh", "-hh:mm" or "+hh:mm:ss" (or nothing) closing the text.
bool readZone(Reader &in)
{
    if (in.atEnd())
        return true;
    if (!in.skip('+') && !in.skip('-'))
        return false;
    int part = 0;
    if (!in.digits(2, part))
        return false;
    // The parts are checked for their two digits but not for their range, since the offset is not
    // used.
    while (in.skip(':')) {
        if (!in.digits(2, part))
            return false;
    }
    return in.atEnd();
}

// The last resort of the date readers, once the text has failed to read as a date.
SqlDateText infiniteOr(std::string_view text)
{
    return sameWord(text, "infinity") || sameWord(text, "-infinity") ? SqlDateText::Infinite
                                                                     : SqlDateText::Invalid;
}

TDateTime withTime(TDateTime date, std::int64_t msec)
{
    // Rounded up to the next midnight: the next day, whichever side of 1899-12-30 (day numbers
    // rise on both).
    if (msec >= MSecsPerDay) {
        // One step is enough: readTime never gives more than a full day, so what remains here is
        // 0.
        msec -= MSecsPerDay;
        date += 1;
    }
    return ComposeDateTime(date, double(msec) / MSecsPerDay);
}

// The noun the error message names the expected kind with; floats and decimals share the default.
const char16_t *kindName(TFieldType type)
{
    switch (fieldTypeTraits(type).category) {
    case TFieldCategory::Boolean:
        return u"логическое значение";
    case TFieldCategory::Integer:
        return u"целое число";
    case TFieldCategory::Money:
        return u"денежная сумма";
    case TFieldCategory::DateTime:
        if (type == ftDate)
            return u"дата";
        return type == ftTime ? u"время" : u"дата и время";
    default:
        return u"число";
    }
}

[[noreturn]] void badText(TFieldType type, std::string_view text)
{
    throw EDatabaseError(QString::fromUtf16(sqlmsg::kBadValueText)
                             .arg(QString::fromUtf8(text.data(), qsizetype(text.size())),
                                 QString::fromUtf16(kindName(type))));
}

// Infinity becomes Null for dates and date-times only. parseSqlTime has no infinite result, so the
// same word in an ftTime column raises.
Variant dateVariant(TFieldType type, std::string_view text)
{
    TDateTime value = 0;
    const SqlDateText read = type == ftDate ? parseSqlDate(text, value)
        : type == ftTime                    ? parseSqlTime(text, value)
                                            : parseSqlDateTime(text, value);
    if (read == SqlDateText::Invalid)
        badText(type, text);
    return read == SqlDateText::Infinite ? Null() : Variant::fromDateTime(value);
}

} // namespace

bool parseSqlBoolean(std::string_view text, bool &value)
{
    // The server's own form first.
    if (text.size() == 1 && (text[0] == 't' || text[0] == 'f')) {
        value = text[0] == 't';
        return true;
    }
    if (sameWord(text, "t") || sameWord(text, "true") || text == "1")
        value = true;
    else if (sameWord(text, "f") || sameWord(text, "false") || text == "0")
        value = false;
    else
        return false;
    return true;
}

bool parseSqlInteger(std::string_view text, std::int64_t &value)
{
    // Up to 18 digits cannot overflow: most keys, counts and flags are read digit by digit.
    if (!text.empty() && text.size() <= 18) {
        std::int64_t n = 0;
        std::size_t i = 0;
        // Stops at the first character that is no digit, a minus sign included; such text is read
        // again from its start by from_chars below.
        while (i < text.size() && unsigned(text[i] - '0') <= 9)
            n = n * 10 + (text[i++] - '0');
        if (i == text.size()) {
            value = n;
            return true;
        }
    }
    const char *end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // The whole text must be used up: "12x" reads as 12 but ends before the "x" and is refused,
    // with 12 left in the value.
    return result.ec == std::errc() && result.ptr == end && !text.empty();
}

bool parseSqlFloat(std::string_view text, double &value)
{
    if (sameWord(text, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (sameWord(text, "infinity") || sameWord(text, "-infinity")) {
        value = text[0] == '-' ? -std::numeric_limits<double>::infinity()
                               : std::numeric_limits<double>::infinity();
        return true;
    }
    const char *end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // A number outside the range of a double, such as "1e400", fails with an error code and is
    // refused like malformed text.
    return result.ec == std::errc() && result.ptr == end && !text.empty();
}

namespace {

// "[-]digits[.digits]" with at most 14 digits before the point and 4 after it: nothing to round
// and no overflow possible, so the amounts of most results take one pass. False for any other
// text, which the general reader then decides.
bool plainCurrency(std::string_view text, Currency &value)
{
    constexpr std::size_t kWholeDigits = 14;
    // Indexed by the number of decimals read: "12.5" gives units 125 with one decimal, times 1000
    // is 125,000, the raw value of 12.5000.
    constexpr std::uint64_t kScales[] = {10000, 1000, 100, 10, 1};
    const std::size_t size = text.size();
    const bool negative = size != 0 && text[0] == '-';
    std::size_t i = negative ? 1 : 0;
    const std::size_t whole = i;
    std::uint64_t units = 0;
    while (i < size && digitAt(text, i) <= 9 && i - whole < kWholeDigits)
        units = units * 10 + digitAt(text, i++);
    const std::size_t wholeDigits = i - whole;
    std::size_t decimals = 0;
    if (i < size && text[i] == '.') {
        const std::size_t first = ++i;
        while (i < size && digitAt(text, i) <= 9 && i - first < 4)
            units = units * 10 + digitAt(text, i++);
        decimals = i - first;
    }
    // A fifteenth whole digit, a fifth decimal or any foreign character leaves the index short of
    // the end. The digit count refuses "", "-" and "."; ".5" and "5." pass.
    if (i != size || wholeDigits + decimals == 0)
        return false;
    units *= kScales[decimals];
    value = Currency::fromRaw(negative ? -std::int64_t(units) : std::int64_t(units));
    return true;
}

} // namespace

bool parseSqlCurrency(std::string_view text, Currency &value)
{
    if (plainCurrency(text, value))
        return true;
    // 2^63, the magnitude of the smallest raw value and one more than the largest.
    constexpr std::uint64_t kLimit = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1;
    Reader in(text);
    const bool negative = in.skip('-');
    std::uint64_t units = 0;
    bool any = false;
    while (Reader::isDigit(in.peek())) {
        units = units * 10 + std::uint64_t(in.take() - '0');
        any = true;
        // Checked after each digit, so neither the next step nor the scaling below can overflow 64
        // bits, even with the decimals added.
        if (units > kLimit / Currency::kScale)
            return false;
    }
    units *= Currency::kScale;
    if (in.skip('.')) {
        std::uint64_t scale = Currency::kScale;
        // With units in ten-thousandths, "0.00005" stays 0 because 0 is even, "0.00015" goes from
        // 1 to 2, and "0.000051" becomes 1 because of the digit after the five.
        int roundDigit = -1;
        bool tail = false;
        while (Reader::isDigit(in.peek())) {
            const int d = in.take() - '0';
            any = true;
            if (scale > 1) {
                scale /= 10;
                units += std::uint64_t(d) * scale;
            } else if (roundDigit < 0) {
                roundDigit = d;
            } else if (d != 0) {
                tail = true;
            }
        }
        // Half to even on the fifth decimal and those after it.
        if (roundDigit > 5 || (roundDigit == 5 && (tail || units % 2 == 1)))
            ++units;
    }
    // Tested after rounding, which may itself push an amount over the limit. Exactly 2^63 is
    // allowed only as a negative, "-922337203685477.5808".
    if (!any || !in.atEnd() || units > kLimit || (units == kLimit && !negative))
        return false;
    // Negated while unsigned, because 2^63 has no positive signed counterpart.
    value = Currency::fromRaw(negative ? std::int64_t(0 - units) : std::int64_t(units));
    return true;
}

SqlDateText parseSqlDate(std::string_view text, TDateTime &value)
{
    // fixedDate looks only at the start, so the length has to rule out trailing text.
    if (text.size() == 10 && fixedDate(text, value))
        return SqlDateText::Value;
    Reader in(text);
    if (readDate(in, value) && in.atEnd())
        return SqlDateText::Value;
    return infiniteOr(text);
}

SqlDateText parseSqlTime(std::string_view text, TDateTime &value)
{
    Reader in(text);
    std::int64_t msec = 0;
    if (!readTime(in, msec) || !readZone(in))
        return SqlDateText::Invalid;
    // A fraction of a day: "06:00:00" gives 0.25 and "24:00:00" gives 1.
    value = double(msec) / MSecsPerDay;
    return SqlDateText::Value;
}

SqlDateText parseSqlDateTime(std::string_view text, TDateTime &value)
{
    TDateTime date = 0;
    const bool fixed = fixedDate(text, date);
    // The cursor continues behind the ten characters already read, or starts over for the general
    // reader.
    Reader in(text, fixed ? 10 : 0);
    if (!fixed && !readDate(in, date))
        return infiniteOr(text);
    if (in.atEnd()) {
        value = date;
        return SqlDateText::Value;
    }
    std::int64_t msec = 0;
    // After a date there must be a full time. A trailing " BC" fails here or in readZone, so such
    // a date is never taken for one of our era.
    if ((!in.skip(' ') && !in.skip('T')) || !readTime(in, msec) || !readZone(in))
        return SqlDateText::Invalid;
    value = withTime(date, msec);
    return SqlDateText::Value;
}

// Expects the text form: a typed SqlValue carries a negative size, which is no length for view()
// or the byte copies.
Variant sqlValueToVariant(TFieldType type, SqlValue value)
{
    if (value.isNull())
        return Null();
    const std::string_view text = value.view();
    switch (fieldTypeTraits(type).category) {
    case TFieldCategory::Bytes:
        return VarArrayFromBytes(QByteArray(value.data, qsizetype(value.size)));
    case TFieldCategory::Boolean: {
        bool b = false;
        if (!parseSqlBoolean(text, b))
            badText(type, text);
        return Variant(b);
    }
    case TFieldCategory::Integer: {
        std::int64_t i = 0;
        if (!parseSqlInteger(text, i))
            badText(type, text);
        // An ftLargeint column gives a 64-bit Variant even for small numbers, so its kind does not
        // change from row to row. Other integer types widen only when they must: 3000000000 does
        // not fit an int.
        if (type != ftLargeint && i >= std::numeric_limits<int>::min()
            && i <= std::numeric_limits<int>::max())
            return Variant(int(i));
        return Variant(static_cast<long long>(i));
    }
    case TFieldCategory::Float:
    case TFieldCategory::Decimal: {
        double d = 0;
        if (!parseSqlFloat(text, d))
            badText(type, text);
        return Variant(d);
    }
    case TFieldCategory::Money: {
        Currency c;
        if (!parseSqlCurrency(text, c))
            badText(type, text);
        return Variant(c);
    }
    case TFieldCategory::DateTime:
        return dateVariant(type, text);
    default:
        return Variant(QString::fromUtf8(value.data, qsizetype(value.size)));
    }
}

} // namespace kiv
