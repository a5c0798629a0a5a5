/*
 * Converts date-time values to text by interpreting a pattern, and reads text back by scanning it
 * from left to right. For output the value is split once into calendar and clock fields, and a
 * writer walks the pattern, calling itself for named formats from the settings. For input a cursor
 * moves over the trimmed text; a failed date or time scan can leave it midway, so it is rewound
 * before another form is tried. The Try functions require the whole text to be used and set the
 * result only on success; the throwing ones wrap them. The ISO functions ignore the settings.
 */
#include "platform/core/datetimetext.h"

#include "platform/core/exceptions.h"
#include "platform/core/formatsettings.h"
#include "platform/core/valuemessages.h"

#include <QStringView>

#include <cmath>
#include <iterator>

namespace kiv {

namespace {

// One value broken down for output. The day number and the milliseconds of the day stay beside the
// decoded fields because the weekday and the tests for a zero date or midnight are computed from
// them.
struct Moment
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    std::int64_t dayNumber = 0;
    int dayMsec = 0;
};

// Date and time come from a single split, so they agree when rounding carries into the next day.
// The clock fields are peeled off from the smallest up: 3661001 ms leaves 1 ms, then 1 second, 1
// minute and 1 hour.
Moment momentOf(TDateTime value)
{
    Moment m;
    const detail::DayAndTime parts = detail::splitDateTime(value);
    m.dayNumber = parts.day;
    m.dayMsec = parts.msec;
    detail::civilFromDay(parts.day, m.year, m.month, m.day);
    int rest = parts.msec;
    m.msec = rest % 1000;
    rest /= 1000;
    m.second = rest % 60;
    rest /= 60;
    m.minute = rest % 60;
    m.hour = rest / 60;
    return m;
}

// Shifts only a to z and leaves other characters alone, so matching of pattern letters does not
// depend on the locale.
QChar upperAscii(QChar c)
{
    return c.unicode() >= u'a' && c.unicode() <= u'z' ? QChar(c.unicode() - 32) : c;
}

bool isAsciiLetter(QChar c)
{
    const QChar u = upperAscii(c);
    return u.unicode() >= u'A' && u.unicode() <= u'Z';
}

bool startsWithNoCase(QStringView text, qsizetype at, QLatin1StringView word)
{
    return text.mid(at).startsWith(word, Qt::CaseInsensitive);
}

// Counts equal letters regardless of case, so "Yy" is a run of 2. The index must lie inside the
// text, as the first character is read unchecked.
qsizetype runLength(QStringView text, qsizetype at)
{
    const QChar letter = upperAscii(text[at]);
    qsizetype n = 1;
    while (at + n < text.size() && upperAscii(text[at + n]) == letter)
        ++n;
    return n;
}

// Dates are formatted a cell at a time in reports: the digits are written directly.
void appendPadded(QString &out, int value, int width)
{
    // The digit loop below needs non-negative remainders, so negative numbers take the slower
    // route.
    if (value < 0) {
        out += QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
        return;
    }
    // Filled from the back, so the digits come out in order without reversing. An int has at most
    // 10 digits and fits; padding stops at the 16 characters of the buffer. For 7 with width 3 the
    // loop stores "7" and the padding makes it "007".
    QChar digits[16];
    int n = int(std::size(digits));
    do {
        digits[--n] = QChar(char16_t(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    while (int(std::size(digits)) - n < width && n > 0)
        digits[--n] = QChar(u'0');
    out.append(digits + n, qsizetype(std::size(digits)) - n);
}

QString padded(int value, int width)
{
    QString text;
    appendPadded(text, value, width);
    return text;
}

// Looks ahead for a 12-hour marker outside quoted literals, because the hour usually stands before
// the marker and must already be written in the right form.
bool hasAmPm(QStringView pattern)
{
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'\'' || pattern[i] == u'"') {
            const qsizetype close = pattern.indexOf(pattern[i], i + 1);
            // An unclosed quote makes the rest of the pattern literal, the same way write() treats
            // it, so no marker can follow.
            if (close < 0)
                return false;
            i = close;
        } else if ((pattern[i] == u'a' || pattern[i] == u'A')
            && (startsWithNoCase(pattern, i, QLatin1StringView("am/pm"))
                || startsWithNoCase(pattern, i, QLatin1StringView("a/p"))
                || startsWithNoCase(pattern, i, QLatin1StringView("ampm")))) {
            return true;
        }
    }
    return false;
}

class DateTimeWriter
{
public:
    DateTimeWriter(const Moment &moment, const TFormatSettings &settings)
        : m_moment(moment)
        , m_settings(settings)
    {
        m_out.reserve(24);
    }

    void write(QStringView pattern, int depth);
    QString result() const { return m_out; }

private:
    qsizetype writeToken(
        QStringView pattern, qsizetype i, QChar &lastLetter, bool clock12, int depth);
    qsizetype writeAmPm(QStringView pattern, qsizetype i);
    void writeShortDateAndTime(int depth);

    // Both are references: the moment and the settings must outlive the writer.
    const Moment &m_moment;
    const TFormatSettings &m_settings;
    QString m_out;
};

// Nested named formats ("ddddd" inside a settings pattern) stop here instead of recursing forever.
constexpr int kMaxDepth = 3;

void DateTimeWriter::write(QStringView pattern, int depth)
{
    // The outer pattern has depth 0, so three nested levels are expanded and a fourth adds nothing
    // to the output.
    if (depth > kMaxDepth)
        return;
    // Decided for each pattern by itself: a marker inside a nested time format does not switch the
    // hours of the outer pattern to 12-hour form.
    const bool clock12 = hasAmPm(pattern);
    // Starts as a null character, so a leading "mm" is the month. Literals and separators leave it
    // unchanged, which is why the "mm" in "hh:mm" still counts as following the hour.
    QChar lastLetter;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype close = pattern.indexOf(c, i + 1);
            // Without a closing quote the literal runs to the end of the pattern, and the index
            // then lands past the end and stops the loop. Two adjacent quotes write nothing.
            const qsizetype end = close < 0 ? pattern.size() : close;
            m_out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c == u'/') {
            m_out += m_settings.DateSeparator;
            ++i;
        } else if (c == u':') {
            m_out += m_settings.TimeSeparator;
            ++i;
        } else if (isAsciiLetter(c)) {
            i = writeToken(pattern, i, lastLetter, clock12, depth);
        } else {
            m_out += c;
            ++i;
        }
    }
}

// Writes one token and returns the index behind it. Every branch must advance by at least one
// character, or the loop in write() would never end.
qsizetype DateTimeWriter::writeToken(
    QStringView pattern, qsizetype i, QChar &lastLetter, bool clock12, int depth)
{
    const Moment &m = m_moment;
    QChar letter = upperAscii(pattern[i]);
    const qsizetype run = runLength(pattern, i);
    // Minutes are recognised only for one or two letters; "mmm" after an hour is still a month
    // name. The changed letter is remembered, so in "hh:mm mm" the second "mm" is the month.
    if (letter == u'M' && lastLetter == u'H' && run <= 2)
        letter = u'N';
    lastLetter = letter;
    switch (letter.unicode()) {
    case u'Y':
        // The whole run is one token: one or two letters give the last two digits (2005 becomes
        // "05"), three or more give four digits.
        appendPadded(m_out, run <= 2 ? m.year % 100 : m.year, run <= 2 ? 2 : 4);
        return i + run;
    case u'M': {
        // At most four letters are taken; a longer run continues as a new token on the next turn
        // of the loop.
        const qsizetype n = std::min<qsizetype>(run, 4);
        if (n == 1)
            appendPadded(m_out, m.month, 1);
        else if (n == 2)
            appendPadded(m_out, m.month, 2);
        else if (n == 3)
            m_out += m_settings.ShortMonthNames[std::size_t(m.month - 1)];
        else
            m_out += m_settings.LongMonthNames[std::size_t(m.month - 1)];
        return i + n;
    }
    case u'D': {
        const qsizetype n = std::min<qsizetype>(run, 6);
        // Index 0 is Sunday. Day 0, 1899-12-30, was a Saturday and gives 6; day 2 gives 8 % 7 = 1,
        // Monday. The second step fixes the negative remainder of earlier days: day -7 gives -1,
        // then 6.
        const std::size_t weekday = std::size_t(((m.dayNumber + 6) % 7 + 7) % 7);
        if (n == 1)
            appendPadded(m_out, m.day, 1);
        else if (n == 2)
            appendPadded(m_out, m.day, 2);
        else if (n == 3)
            m_out += m_settings.ShortDayNames[weekday];
        else if (n == 4)
            m_out += m_settings.LongDayNames[weekday];
        else
            write(n == 5 ? m_settings.ShortDateFormat : m_settings.LongDateFormat, depth + 1);
        return i + n;
    }
    case u'H': {
        const qsizetype n = std::min<qsizetype>(run, 2);
        int hour = m.hour;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        if (clock12)
            hour = hour % 12 == 0 ? 12 : hour % 12;
        appendPadded(m_out, hour, n == 1 ? 1 : 2);
        return i + n;
    }
    case u'N':
    case u'S': {
        const qsizetype n = std::min<qsizetype>(run, 2);
        const int value = letter == u'N' ? m.minute : m.second;
        appendPadded(m_out, value, n == 1 ? 1 : 2);
        return i + n;
    }
    case u'Z':
        // Three letters pad to three digits, so 5 ms becomes "005"; a single letter writes plain
        // "5".
        if (run >= 3) {
            appendPadded(m_out, m.msec, 3);
            return i + 3;
        }
        m_out += QString::number(m.msec);
        return i + 1;
    case u'T': {
        const qsizetype n = std::min<qsizetype>(run, 2);
        write(n == 1 ? m_settings.ShortTimeFormat : m_settings.LongTimeFormat, depth + 1);
        return i + n;
    }
    case u'C':
        writeShortDateAndTime(depth);
        return i + 1;
    case u'A':
        return writeAmPm(pattern, i);
    // An unknown letter is copied in its own case. It still replaces the remembered letter, so
    // "mm" after it is no longer read as minutes.
    default:
        m_out += pattern[i];
        return i + 1;
    }
}

// The case of the first pattern letter decides the case of the whole "am/pm" or "a/p" output,
// while "ampm" writes the strings of the settings unchanged. Noon counts as pm, midnight as am.
qsizetype DateTimeWriter::writeAmPm(QStringView pattern, qsizetype i)
{
    const bool pm = m_moment.hour >= 12;
    const bool upper = pattern[i].isUpper();
    if (startsWithNoCase(pattern, i, QLatin1StringView("am/pm"))) {
        const QString text = pm ? QStringLiteral("pm") : QStringLiteral("am");
        m_out += upper ? text.toUpper() : text;
        return i + 5;
    }
    if (startsWithNoCase(pattern, i, QLatin1StringView("a/p"))) {
        const QChar c = pm ? u'p' : u'a';
        m_out += upper ? upperAscii(c) : c;
        return i + 3;
    }
    if (startsWithNoCase(pattern, i, QLatin1StringView("ampm"))) {
        m_out += pm ? m_settings.TimePMString : m_settings.TimeAMString;
        return i + 4;
    }
    // An "a" that starts no marker is an ordinary literal.
    m_out += pattern[i];
    return i + 1;
}

// A value of 0 still writes its date, so the result is not left blank; 0.5 writes only the time,
// 2.0 only the date and 2.5 both.
void DateTimeWriter::writeShortDateAndTime(int depth)
{
    const bool hasTime = m_moment.dayMsec != 0;
    if (m_moment.dayNumber != 0 || !hasTime) {
        write(m_settings.ShortDateFormat, depth + 1);
        if (hasTime)
            m_out += u' ';
    }
    if (hasTime)
        write(m_settings.LongTimeFormat, depth + 1);
}

// A reader over trimmed text for the date and time parsers.
class Scanner
{
public:
    // Keeps a view, not a copy: the string behind the text must live as long as the scanner.
    explicit Scanner(QStringView text)
        : m_text(text)
    { }

    bool atEnd() const { return m_pos >= m_text.size(); }
    qsizetype pos() const { return m_pos; }
    void setPos(qsizetype pos) { m_pos = pos; }
    // Moves on only when the character matches, so alternatives can be tried one after another at
    // the same position.
    bool accept(QChar c)
    {
        if (atEnd() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }
    int skipBlanks()
    {
        int n = 0;
        while (!atEnd() && m_text[m_pos].isSpace()) {
            ++m_pos;
            ++n;
        }
        return n;
    }
    // Reads 1..maxDigits digits; answers the digit count (0 when none).
    int number(int maxDigits, int &value)
    {
        int n = 0;
        value = 0;
        while (!atEnd() && m_text[m_pos].unicode() >= u'0' && m_text[m_pos].unicode() <= u'9') {
            // One digit too many fails the whole number instead of leaving the rest for the next
            // step: "123" with a limit of 2 answers 0. The position and the value have then
            // already changed, so callers must go by the returned count.
            if (++n > maxDigits)
                return 0;
            value = value * 10 + (m_text[m_pos].unicode() - u'0');
            ++m_pos;
        }
        return n;
    }
    // Takes a single digit, for fractions of any length, which number() would refuse beyond its
    // limit.
    bool digit(int &value)
    {
        if (atEnd() || m_text[m_pos].unicode() < u'0' || m_text[m_pos].unicode() > u'9')
            return false;
        value = m_text[m_pos++].unicode() - u'0';
        return true;
    }
    bool acceptWord(const QString &word)
    {
        // An empty word would match everywhere without consuming anything; an empty AM string in
        // the settings would then turn each time into a morning one.
        if (word.isEmpty() || !m_text.mid(m_pos).startsWith(word, Qt::CaseInsensitive))
            return false;
        m_pos += word.size();
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

int currentYear()
{
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(Date(), year, month, day);
    return year;
}

// Places the year in the 100 years that start at the pivot. With the current year 2024 and a
// window of 50 the pivot is 1974: 80 becomes 1980, while 30 gives 1930, lies before the pivot and
// becomes 2030. A window of 0 or less means the current century, so 80 becomes 2080.
int expandTwoDigitYear(int year, const TFormatSettings &settings)
{
    const int now = currentYear();
    if (settings.TwoDigitYearCenturyWindow <= 0)
        return year + now / 100 * 100;
    const int pivot = now - settings.TwoDigitYearCenturyWindow;
    year += pivot / 100 * 100;
    return year < pivot ? year + 100 : year;
}

// The order of day, month and year in the short date pattern: "DMY", "MDY", "YMD" ...
QString fieldOrder(const QString &pattern)
{
    QString order;
    for (const QChar c : pattern) {
        const QChar u = upperAscii(c);
        // Only the first occurrence of a letter counts, so "dd.mm.yyyy" gives "DMY". A pattern
        // lacking one of the three falls back to "DMY", so scanDate() can rely on three letters.
        if ((u == u'D' || u == u'M' || u == u'Y') && !order.contains(u))
            order += u;
    }
    return order.size() == 3 ? order : QStringLiteral("DMY");
}

// Reads the numbers first and assigns them to fields afterwards by the order of the short date
// format. It stops behind the date without requiring the end of the text, so that a time may
// follow.
bool scanDate(Scanner &in, const TFormatSettings &settings, TDateTime &value)
{
    int numbers[3] = {};
    int digits[3] = {};
    int count = 0;
    while (count < 3) {
        // A missing separator ends the date, but a separator with no number behind it is an error:
        // "1.2." fails with "." as the separator.
        if (count > 0 && !in.accept(settings.DateSeparator))
            break;
        digits[count] = in.number(4, numbers[count]);
        if (digits[count] == 0)
            return false;
        ++count;
    }
    // A single number is not a date. This also turns away a time such as "12:30" when the date
    // separator is not ":", so StrToDateTime can go on to read it as a time.
    if (count < 2)
        return false;
    QString order = fieldOrder(settings.ShortDateFormat);
    int year = 0;
    int yearDigits = 0;
    if (count == 2) {
        // Two numbers keep the relative order of day and month: "YMD" becomes "MD". Setting four
        // year digits keeps the current year from being expanded below.
        order.remove(u'Y');
        year = currentYear();
        yearDigits = 4;
    }
    int month = 0;
    int day = 0;
    for (int i = 0; i < count; ++i) {
        const QChar field = order[i];
        if (field == u'Y') {
            year = numbers[i];
            yearDigits = digits[i];
        } else if (digits[i] > 2) {
            return false;
        } else if (field == u'M') {
            month = numbers[i];
        } else {
            day = numbers[i];
        }
    }
    // Goes by the digits typed, not by the value: "05" is expanded, while "0005" stays the year 5.
    if (yearDigits <= 2)
        year = expandTwoDigitYear(year, settings);
    return TryEncodeDate(year, month, day, value);
}

// The marker is optional. When none is found the position returns to before the blanks, as if
// nothing had been read; the plain English words work beside those of the settings.
bool scanAmPm(Scanner &in, const TFormatSettings &settings, bool &pm)
{
    const qsizetype start = in.pos();
    in.skipBlanks();
    if (in.acceptWord(settings.TimeAMString) || in.acceptWord(QStringLiteral("AM"))) {
        pm = false;
        return true;
    }
    if (in.acceptWord(settings.TimePMString) || in.acceptWord(QStringLiteral("PM"))) {
        pm = true;
        return true;
    }
    in.setPos(start);
    return false;
}

// Range checks are left to TryEncodeTime, as two digits can hold up to 99.
bool scanTime(Scanner &in, const TFormatSettings &settings, TDateTime &value)
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    if (in.number(2, hour) == 0 || !in.accept(settings.TimeSeparator) || in.number(2, minute) == 0)
        return false;
    if (in.accept(settings.TimeSeparator)) {
        if (in.number(2, second) == 0)
            return false;
        // The digits are a count of milliseconds, not a decimal fraction: "1:02:03.5" means 5 ms.
        // The ISO reader would take the same ".5" as 500 ms.
        if ((in.accept(u'.') || in.accept(settings.DecimalSeparator)) && in.number(3, msec) == 0)
            return false;
    }
    bool pm = false;
    if (scanAmPm(in, settings, pm)) {
        // With a marker only hours 1 to 12 are valid. The remainder maps 12 AM to 0 and 12 PM to
        // 12, while 1 PM becomes 13.
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (pm ? 12 : 0);
    }
    return TryEncodeTime(hour, minute, second, msec, value);
}

QString isoDate(const Moment &m)
{
    return QStringLiteral("%1-%2-%3").arg(padded(m.year, 4), padded(m.month, 2), padded(m.day, 2));
}

QString isoTime(const Moment &m)
{
    return QStringLiteral("%1:%2:%3")
        .arg(padded(m.hour, 2), padded(m.minute, 2), padded(m.second, 2));
}

// Fewer digits fail as well as more, so "2024-1-05" is no ISO date.
bool exactNumber(Scanner &in, int digits, int &value)
{
    return in.number(digits, value) == digits;
}

// hh:nn[:ss[.fraction]] as milliseconds of the day (86400000 after rounding up 23:59:59.9995).
bool scanIsoTime(Scanner &in, std::int64_t &msec)
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!exactNumber(in, 2, hour) || !in.accept(u':') || !exactNumber(in, 2, minute))
        return false;
    double fraction = 0;
    if (in.accept(u':')) {
        if (!exactNumber(in, 2, second))
            return false;
        if (in.accept(u'.')) {
            double scale = 0.1;
            int digit = 0;
            int count = 0;
            // Each digit weighs a tenth of the one before: ".25" adds 0.2 and 0.05 and gives 250
            // ms. Digits beyond the third still count towards the rounding.
            while (in.digit(digit)) {
                fraction += digit * scale;
                scale /= 10;
                ++count;
            }
            if (count == 0)
                return false;
        }
    }
    // Checked before the rounding, so a written "24:00" is refused while a late fraction may still
    // round up to a full day.
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    msec = ((hour * 60 + minute) * 60 + second) * 1000LL + std::llround(fraction * 1000);
    return true;
}

} // namespace

QString FormatDateTime(const QString &pattern, TDateTime value)
{
    return FormatDateTime(pattern, value, formatSettings());
}

QString FormatDateTime(const QString &pattern, TDateTime value, const TFormatSettings &settings)
{
    // Must stay a named local, because the writer holds only a reference to it.
    const Moment moment = momentOf(value);
    DateTimeWriter writer(moment, settings);
    writer.write(pattern, 0);
    return writer.result();
}

QString DateToStr(TDateTime value)
{
    return DateToStr(value, formatSettings());
}

QString DateToStr(TDateTime value, const TFormatSettings &settings)
{
    return FormatDateTime(QStringLiteral("ddddd"), value, settings);
}

QString TimeToStr(TDateTime value)
{
    return TimeToStr(value, formatSettings());
}

QString TimeToStr(TDateTime value, const TFormatSettings &settings)
{
    return FormatDateTime(QStringLiteral("tt"), value, settings);
}

QString DateTimeToStr(TDateTime value)
{
    return DateTimeToStr(value, formatSettings());
}

QString DateTimeToStr(TDateTime value, const TFormatSettings &settings)
{
    return FormatDateTime(QStringLiteral("c"), value, settings);
}

TDateTime StrToDate(const QString &text)
{
    return StrToDate(text, formatSettings());
}

TDateTime StrToDate(const QString &text, const TFormatSettings &settings)
{
    TDateTime value = 0;
    if (!TryStrToDate(text, value, settings))
        throw EConvertError(valueMessage(ValueMessage::InvalidDate).arg(text));
    return value;
}

bool TryStrToDate(const QString &text, TDateTime &value)
{
    return TryStrToDate(text, value, formatSettings());
}

bool TryStrToDate(const QString &text, TDateTime &value, const TFormatSettings &settings)
{
    Scanner in(QStringView(text).trimmed());
    TDateTime date = 0;
    // Text left over after the date is an error. The local result keeps the caller's value
    // untouched on failure.
    if (!scanDate(in, settings, date) || !in.atEnd())
        return false;
    value = date;
    return true;
}

TDateTime StrToTime(const QString &text)
{
    return StrToTime(text, formatSettings());
}

TDateTime StrToTime(const QString &text, const TFormatSettings &settings)
{
    TDateTime value = 0;
    if (!TryStrToTime(text, value, settings))
        throw EConvertError(valueMessage(ValueMessage::InvalidTime).arg(text));
    return value;
}

bool TryStrToTime(const QString &text, TDateTime &value)
{
    return TryStrToTime(text, value, formatSettings());
}

bool TryStrToTime(const QString &text, TDateTime &value, const TFormatSettings &settings)
{
    Scanner in(QStringView(text).trimmed());
    TDateTime time = 0;
    if (!scanTime(in, settings, time) || !in.atEnd())
        return false;
    value = time;
    return true;
}

TDateTime StrToDateTime(const QString &text)
{
    return StrToDateTime(text, formatSettings());
}

TDateTime StrToDateTime(const QString &text, const TFormatSettings &settings)
{
    TDateTime value = 0;
    if (!TryStrToDateTime(text, value, settings))
        throw EConvertError(valueMessage(ValueMessage::InvalidDateTime).arg(text));
    return value;
}

bool TryStrToDateTime(const QString &text, TDateTime &value)
{
    return TryStrToDateTime(text, value, formatSettings());
}

bool TryStrToDateTime(const QString &text, TDateTime &value, const TFormatSettings &settings)
{
    Scanner in(QStringView(text).trimmed());
    TDateTime date = 0;
    TDateTime time = 0;
    // Once a date has been read there is no way back to the time-only form; whatever follows must
    // be blanks and a complete time.
    if (scanDate(in, settings, date)) {
        if (in.atEnd()) {
            value = date;
            return true;
        }
        if (in.skipBlanks() == 0 || !scanTime(in, settings, time) || !in.atEnd())
            return false;
        // Plain addition would be wrong before 1899-12-30: day -1 at 06:00 is -1.25, not -0.75.
        value = ComposeDateTime(date, time);
        return true;
    }
    // The failed date scan may have consumed the hour, so the time starts over from the first
    // character.
    in.setPos(0);
    if (!scanTime(in, settings, time) || !in.atEnd())
        return false;
    value = time;
    return true;
}

QString DateToISO(TDateTime value)
{
    return isoDate(momentOf(value));
}

QString TimeToISO(TDateTime value)
{
    // Milliseconds are dropped, not rounded to the second: 12:00:00.900 gives "12:00:00".
    return isoTime(momentOf(value));
}

QString DateTimeToISO(TDateTime value)
{
    const Moment m = momentOf(value);
    return isoDate(m) + u' ' + isoTime(m) + u'.' + padded(m.msec, 3);
}

QString DateTimeToISO8601(TDateTime value)
{
    const Moment m = momentOf(value);
    return isoDate(m) + u'T' + isoTime(m) + u'.' + padded(m.msec, 3);
}

bool TryISOToDateTime(const QString &text, TDateTime &value)
{
    Scanner in(QStringView(text).trimmed());
    int year = 0;
    int month = 0;
    int day = 0;
    TDateTime date = 0;
    std::int64_t msec = 0;
    // Four digits and a hyphen settle on the date form, and a later error in it is final. Anything
    // else is tried again as a time alone.
    if (exactNumber(in, 4, year) && in.accept(u'-')) {
        if (!exactNumber(in, 2, month) || !in.accept(u'-') || !exactNumber(in, 2, day)
            || !TryEncodeDate(year, month, day, date))
            return false;
        if (in.atEnd()) {
            value = date;
            return true;
        }
        if (!(in.accept(u' ') || in.accept(u'T')) || !scanIsoTime(in, msec) || !in.atEnd())
            return false;
        // Rounding may carry the time into the next day.
        const double days = std::trunc(date) + double(msec / MSecsPerDay);
        // For "2024-12-31T23:59:59.9996" the time rounds to 86400000 ms: the quotient adds one
        // day, the remainder is 0, and the result is midnight of 2025-01-01.
        value = ComposeDateTime(days, double(msec % MSecsPerDay) / MSecsPerDay);
        return true;
    }
    in.setPos(0);
    // A time alone has no date to carry into, so one that rounds up to 86400000 ms is refused and
    // the result stays below 1.
    if (!scanIsoTime(in, msec) || !in.atEnd() || msec >= MSecsPerDay)
        return false;
    value = double(msec) / MSecsPerDay;
    return true;
}

TDateTime ISOToDateTime(const QString &text)
{
    TDateTime value = 0;
    if (!TryISOToDateTime(text, value))
        throw EConvertError(valueMessage(ValueMessage::InvalidDateTime).arg(text));
    return value;
}

} // namespace kiv
