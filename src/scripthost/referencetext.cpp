/*
 * Turns numbers, dates and strings into text and back for scripts, following a reference behaviour
 * where it differs from the shared platform routines. The public functions settle the differing
 * cases themselves and mostly leave the rest to the shared routine. Number patterns take a longer
 * path: the pattern is cut into sections, the one for the value's sign is read into a record, and
 * the digits are rounded as decimal text and laid out by that record. Number separators come from
 * the current format settings, while string comparison uses one fixed Russian collator.
 */
#include "scripthost/referencetext.h"

#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/core/floattext.h"
#include "platform/core/formatsettings.h"
#include "platform/core/numbertext.h"
#include "platform/core/strutils.h"
#include "platform/core/valuemessages.h"
#include "scripthost/scripthostmessages.h"

#include <QCollator>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

QChar decimalSeparator()
{
    return formatSettings().DecimalSeparator;
}

// The magnitude's decimal digits: 18 significant ones and the exponent of the first.
struct Digits
{
    QByteArray digits; // "123..." without the point
    int exponent = 0; // value = 0.d1d2... x 10^(exponent + 1)
};

Digits digitsOf(double magnitude)
{
    // to_chars: printf's "%.17e" digits with a point whatever LC_NUMERIC the process runs under.
    char buffer[64];
    // 125 gives "1.25000000000000000e+02": the digits "125" with fifteen zeros after them, and
    // exponent 2. Zero gives eighteen zeros and exponent 0.
    const auto end = std::to_chars(
        buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 17);
    const QByteArray text(buffer, end.ptr - buffer);
    const qsizetype e = text.indexOf('e');
    Digits result;
    result.digits = text.left(e).replace(".", "");
    result.exponent = text.mid(e + 1).toInt();
    return result;
}

// The magnitude rounded half away from zero to `decimals` places: the integer digits ("" for
// zero) and exactly `decimals` decimal digits.
// `scale` moves the point: the magnitude divided by 10^scale.
void fixedDigits(
    double magnitude, int decimals, QByteArray &whole, QByteArray &fraction, int scale = 0)
{
    const Digits d = digitsOf(magnitude);
    // Digits before the point: exponent + 1.
    QByteArray all = d.digits;
    // Scale only shifts the point: 12345 has exponent 4, so the point stands after 5 digits, and
    // with scale 3 after 2, giving 12.345.
    int point = d.exponent + 1 - scale;
    // 0.005 has its point two places before its first digit; with two zeros put in front, the text
    // can be cut like that of larger numbers.
    if (point < 0) {
        all.prepend(QByteArray(-point, '0'));
        point = 0;
    }
    const int keep = point + decimals;
    if (all.size() < keep)
        all.append(QByteArray(keep - all.size(), '0'));
    // The first digit past the cut decides. For 0.005 at two decimals it is the 5, so "00" becomes
    // "01".
    bool up = all.size() > keep && all[keep] >= '5';
    all.truncate(std::max(keep, 0));
    if (keep < 0) {
        up = false;
        all.clear();
    }
    // The carry runs leftwards through nines: 9.96 at one decimal is cut to "99" and turns into
    // "00", and the 1 then put in front moves the point, giving 10.0.
    for (qsizetype i = all.size() - 1; up && i >= 0; --i) {
        if (all[i] == '9') {
            all[i] = '0';
        } else {
            ++all[i];
            up = false;
        }
    }
    if (up) {
        all.prepend('1');
        ++point;
    }
    if (all.size() < point + decimals)
        all.append(QByteArray(point + decimals - all.size(), '0'));
    whole = all.left(point);
    fraction = all.mid(point, decimals);
    // A value below 1 is left with no integer digits; numberText relies on this to spot a zero and
    // puts back the zeros the pattern asks for.
    while (whole.size() > 0 && whole[0] == '0')
        whole.remove(0, 1);
}

// One section of a FormatFloat pattern, read.
struct Section
{
    QString prefix, suffix;
    int wholeZeros = 0; // '0' placeholders before the point
    int wholePlaces = 0; // all placeholders before the point
    int decimals = 0; // placeholders after the point
    int minDecimals = 0; // up to the last '0' after the point
    bool grouping = false;
    // Literals among the integer placeholders, with the number of placeholders before them.
    std::vector<std::pair<int, QString>> inner;
    bool exponent = false;
    bool exponentSign = false; // "E+": always signed
    QChar exponentLetter;
    int exponentDigits = 0;
};

// One pass with three states: before the digits, among them and after them. "#,##0.00" reads as
// four integer places, one of them a zero, with grouping and two decimals that are both kept. Once
// the digits have ended, a further 0 or # is plain text for the suffix.
Section readSection(const QString &text)
{
    Section s;
    bool inDigits = false, afterDigits = false, afterPoint = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            // A quote left open takes the rest of the text.
            const qsizetype end = text.indexOf(c, i + 1);
            const QString literal = text.mid(i + 1, (end < 0 ? text.size() : end) - i - 1);
            (inDigits || afterDigits ? s.suffix : s.prefix) += literal;
            if (inDigits)
                afterDigits = true, inDigits = false;
            i = end < 0 ? text.size() : end;
            continue;
        }
        if (!afterDigits && (c == u'0' || c == u'#')) {
            inDigits = true;
            if (afterPoint) {
                ++s.decimals;
                // "0.0##" ends up with three decimals, of which the first is written even when it
                // is zero.
                if (c == u'0')
                    s.minDecimals = s.decimals;
            } else {
                ++s.wholePlaces;
                if (c == u'0')
                    ++s.wholeZeros;
            }
            continue;
        }
        if (!afterDigits && c == u'.') {
            inDigits = true;
            afterPoint = true;
            continue;
        }
        if (!afterDigits && c == u',' && inDigits && !afterPoint) {
            s.grouping = true;
            continue;
        }
        // Without a sign after it, E is an ordinary letter. "E+00" asks for at least two exponent
        // digits and a plus where there is no minus; "E-00" writes only the minus.
        if (inDigits && !afterDigits && (c == u'E' || c == u'e') && i + 1 < text.size()
            && (text[i + 1] == u'+' || text[i + 1] == u'-')) {
            s.exponent = true;
            s.exponentLetter = c;
            s.exponentSign = text[i + 1] == u'+';
            i += 2;
            while (i < text.size() && text[i] == u'0')
                ++s.exponentDigits, ++i;
            // Steps back because the loop's own increment would otherwise skip the character after
            // the zeros.
            --i;
            afterDigits = true;
            inDigits = false;
            continue;
        }
        if (inDigits && !afterPoint && !afterDigits) {
            // Between integer placeholders the literal keeps its place among the digits.
            const QStringView rest = QStringView(text).mid(i + 1);
            if (rest.contains(u'0') || rest.contains(u'#')) {
                // "00-00" files "-" with 2 placeholders before it.
                s.inner.emplace_back(s.wholePlaces, QString(c));
                continue;
            }
        }
        if (inDigits)
            afterDigits = true, inDigits = false;
        (afterDigits ? s.suffix : s.prefix) += c;
    }
    return s;
}

QStringList splitSections(const QString &pattern)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            // Only the quote character that opened the literal closes it, so a semicolon or the
            // other quote inside does not count.
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(current);
            current.clear();
            continue;
        }
        // Quotes stay in the section, since readSection needs them to tell literals from
        // placeholders.
        current += c;
    }
    // Appended even when empty, so the list has at least one section and index 0 is valid.
    sections.append(current);
    return sections;
}

QString grouped(const QByteArray &whole)
{
    QString text;
    const QChar separator = formatSettings().ThousandSeparator;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // Counted from the right: in 1234567 there are 6 digits left at the second digit and 3 at
        // the fifth, so separators go before 234 and 567.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += separator;
        text += QChar::fromLatin1(whole[i]);
    }
    return text;
}

QString numberText(const Section &s, double magnitude, bool exact0)
{
    QByteArray whole, fraction;
    int exponent = 0;
    if (s.exponent && magnitude != 0) {
        const int places = std::max(s.wholePlaces, 1);
        // Chosen to fill the integer places: 12345 with "0.00E+00" has one place, so the exponent
        // is 4 + 1 - 1 = 4 and the digits become 1.23.
        exponent = digitsOf(magnitude).exponent + 1 - places;
        fixedDigits(magnitude, s.decimals, whole, fraction, exponent);
        // Rounding can add a digit: 99999 becomes 10.00 at exponent 4, so it is laid out again at
        // exponent 5 as 1.00.
        if (whole.size() > places) {
            ++exponent;
            fixedDigits(magnitude, s.decimals, whole, fraction, exponent);
        }
    } else {
        fixedDigits(magnitude, s.decimals, whole, fraction);
    }
    // With "0.##" an exact 0 drops its decimals and gives "0", while 0.001, which only rounds to
    // zero, keeps them and gives "0.00".
    const bool roundsToZero = whole.isEmpty() && fraction.count('0') == fraction.size();
    if (!roundsToZero || exact0) {
        while (fraction.size() > s.minDecimals && fraction.endsWith('0'))
            fraction.chop(1);
    }
    // Padded before grouping, so the added zeros are grouped too: 7 with "0,000" becomes "0007"
    // and then gets its separator after the first zero.
    if (whole.size() < s.wholeZeros)
        whole.prepend(QByteArray(s.wholeZeros - whole.size(), '0'));
    QString text = s.grouping ? grouped(whole) : QString::fromLatin1(whole);
    // "00-00" turns 1234 into "12-34" and 12345 into "123-45".
    if (!s.inner.empty() && !s.grouping) {
        // Counted from the point: a literal with k placeholders after it goes before the last
        // k digits; digits beyond the placeholders stay in front.
        QString placed;
        const qsizetype count = text.size();
        for (qsizetype i = 0; i < count; ++i) {
            for (const auto &[before, literal] : s.inner) {
                if (count - i == s.wholePlaces - before)
                    placed += literal;
            }
            placed += text[i];
        }
        text = placed;
    }
    if (!fraction.isEmpty())
        text += decimalSeparator() + QString::fromLatin1(fraction);
    if (s.exponent) {
        QString digits = QString::number(std::abs(exponent));
        if (digits.size() < s.exponentDigits)
            digits.prepend(QString(s.exponentDigits - digits.size(), u'0'));
        text += s.exponentLetter;
        if (exponent < 0)
            text += u'-';
        else if (s.exponentSign)
            text += u'+';
        text += digits;
    }
    return text;
}

bool hasBlankAround(const QString &text)
{
    // Counts control characters such as tabs and line ends as blanks. Empty text passes and is
    // left to the shared reader.
    return !text.isEmpty() && (text.front().unicode() <= u' ' || text.back().unicode() <= u' ');
}

[[noreturn]] void raiseBadFloat(const QString &text)
{
    throw EConvertError(valueMessage(ValueMessage::InvalidFloat).arg(text));
}

QCollator &collator()
{
    static QCollator russian = [] {
        // Fixed to Russian, so the locale of the process has no say in the order.
        QCollator made(QLocale(QLocale::Russian, QLocale::Russia));
        made.setCaseSensitivity(Qt::CaseSensitive);
        return made;
    }();
    return russian;
}

// The collator promises only the sign of its result, so callers get -1, 0 or 1.
int signOf(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

} // namespace

QString ReferenceFloatToStr(double value)
{
    if (std::isnan(value))
        return u"Nan"_s;
    if (std::isinf(value))
        return value < 0 ? u"-Inf"_s : u"+Inf"_s;
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-5 && magnitude < 1e-4) {
        // The shared routine writes these with an exponent; the reference writes them out.
        QByteArray whole, fraction;
        // The first digit stands at the fifth decimal in this range, so 19 decimals keep 15
        // significant digits; 0.000025 is written out in full. The integer part is empty, hence
        // the fixed "0" below.
        fixedDigits(magnitude, 5 + 14, whole, fraction);
        while (fraction.endsWith('0'))
            fraction.chop(1);
        return (std::signbit(value) ? u"-0"_s : u"0"_s) + decimalSeparator()
            + QString::fromLatin1(fraction);
    }
    return FloatToStr(value);
}

QString ReferenceFormatFloat(const QString &pattern, double value)
{
    if (std::isnan(value) || std::isinf(value))
        return ReferenceFloatToStr(value);
    const QStringList sections = splitSections(pattern);
    qsizetype index = 0;
    bool sign = false;
    // A negative section shows the sign in its own way: with a point as separator, -1.5 gives
    // "(1.50)" under "0.00;(0.00)" but "-1.50" under "0.00". If that section is empty, the first
    // one serves with a minus.
    if (value < 0) {
        if (sections.size() > 1 && !sections[1].isEmpty())
            index = 1;
        else
            sign = true;
    } else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        index = 2;
    }
    const Section s = readSection(sections[index]);
    const double magnitude = std::fabs(value);
    // From 1e17 on, the integer part has at least eighteen digits, as many as digitsOf yields, and
    // the pattern is set aside. The magnitude has lost its sign, so a negative value gets it back
    // here.
    if (!s.exponent && magnitude >= 1e17)
        return ReferenceFloatToStr(sign || index == 1 ? -magnitude : magnitude);
    // A section without placeholders gives its literals alone, such as a word for zero in the
    // third section.
    if (s.wholePlaces == 0 && s.decimals == 0 && !s.exponent)
        return (sign ? u"-"_s : QString()) + s.prefix + s.suffix;
    return (sign ? u"-"_s : QString()) + s.prefix + numberText(s, magnitude, value == 0) + s.suffix;
}

double ReferenceStrToFloat(const QString &text)
{
    if (hasBlankAround(text))
        raiseBadFloat(text);
    // Takes back, in upper or lower case, the words ReferenceFloatToStr writes for infinities and
    // NaN.
    const QString word = text.toLower();
    if (word == u"inf"_s || word == u"+inf"_s)
        return std::numeric_limits<double>::infinity();
    if (word == u"-inf"_s)
        return -std::numeric_limits<double>::infinity();
    if (word == u"nan"_s)
        return std::numeric_limits<double>::quiet_NaN();
    return StrToFloat(text);
}

std::int32_t ReferenceStrToInt(const QString &text)
{
    std::int64_t value = 0;
    // The shared reader takes the magnitude as a 32-bit value: the smallest one goes by its sign.
    const bool negative = text.startsWith(u'-') && text.size() > 1 && text[1] != u'-'
        && text[1] != u'+' && text[1] != u' ';
    // The checks on the second character matter here: stripping the minus from "--5" would leave
    // "-5", which negated would read as 5.
    const bool read = negative ? TryStrToInt64(text.mid(1), value) : TryStrToInt64(text, value);
    if (negative)
        value = -value;
    // The shared routine gets the original text and decides what comes of an unreadable or too
    // large number.
    if (!read || value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max())
        return StrToInt(text);
    return std::int32_t(value);
}

TDateTime ReferenceStrToTime(const QString &text)
{
    if (text.contains(u'.'))
        throw EConvertError(QString::fromUtf16(scripthostmsg::kInvalidTime).arg(text));
    return StrToTime(text);
}

TDateTime ReferenceStrToDateTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype blank = trimmed.indexOf(u' ');
    // Only the time part is checked for a dot, since dates may contain them. Without a blank, a
    // colon marks the whole text as a time; otherwise it counts as a date alone. So "31.12.1999
    // 10.30" is refused here, while "31.12.1999" goes on to the shared reader.
    const QString time
        = blank < 0 ? (trimmed.contains(u':') ? trimmed : QString()) : trimmed.mid(blank + 1);
    if (time.contains(u'.'))
        throw EConvertError(QString::fromUtf16(scripthostmsg::kInvalidDateTime).arg(text));
    return StrToDateTime(text);
}

QString ReferenceFormatDateTime(const QString &pattern, TDateTime value)
{
    // "c" as the date, then the time unless it is midnight; the rest as the shared routine has it.
    QString expanded;
    QChar quote;
    for (const QChar c : pattern) {
        // Quoted text is copied with its quotes, so a "c" inside it is not expanded and the shared
        // routine still sees a literal.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            expanded += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            expanded += c;
        } else if (c == u'c' || c == u'C') {
            expanded += u"ddddd"_s;
            // The fraction is the time of day: 2.5 is noon and gets the time, 2.0 is midnight and
            // does not.
            if (value - std::trunc(value) != 0)
                expanded += u" tt"_s;
        } else {
            expanded += c;
        }
    }
    return FormatDateTime(expanded, value);
}

int ReferenceCompareStr(const QString &a, const QString &b)
{
    return signOf(collator().compare(a, b));
}

int ReferenceCompareText(const QString &a, const QString &b)
{
    // Lowered first because the collator itself tells case apart; texts that differ only in case
    // then give 0.
    return signOf(collator().compare(AnsiLowerCase(a), AnsiLowerCase(b)));
}

} // namespace kiv
