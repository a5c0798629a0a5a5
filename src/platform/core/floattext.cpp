/*
 * Turns doubles into text and back, in the standard formats and by FormatFloat patterns. A double
 * first becomes DecimalDigits, read here as 0.d1d2d3... times ten to the exponent, and rounding
 * and layout work on those digits. formatDigits rounds and picks a fixed layout;
 * formatDigitsWithPattern splits the pattern into sections, measures the chosen one, cuts the
 * rounded number into Parts and writes these among the section's literals. Both answer NaN and the
 * infinities first, so the layout helpers get finite numbers. The overloads without settings pass
 * on formatSettings().
 */
#include "platform/core/floattext.h"

#include "platform/core/decimaldigits.h"
#include "platform/core/exceptions.h"
#include "platform/core/formatsettings.h"
#include "platform/core/numbertext.h"
#include "platform/core/valuemessages.h"

#include <QList>
#include <QStringView>

#include <algorithm>

namespace kiv {

namespace detail {

namespace {

// Significant digits FormatFloat takes from a double. It also bounds the fallback for an empty
// pattern, where an integer part of up to 15 digits is written without an exponent.
constexpr int kPatternPrecision = 15;

using Special = DecimalDigits::Special;

// The callers test for None before asking, so the empty result stands only for values outside the
// other cases.
QString specialText(Special special)
{
    switch (special) {
    case Special::NaN:
        return QStringLiteral("NAN");
    case Special::PosInf:
        return QStringLiteral("INF");
    case Special::NegInf:
        return QStringLiteral("-INF");
    case Special::None:
        break;
    }
    return {};
}

QString latin(const std::string &text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Ask it after rounding: -0.004 rounded to two decimals is zero and gets no sign, while the
// unrounded number would give "-0.00".
QString signOf(const DecimalDigits &number)
{
    return number.negative && !number.isZero() ? QStringLiteral("-") : QString();
}

// Exponent 4 with plus and minDigits 3 gives "+004". A negative exponent gets its "-" whatever
// plus says.
QString exponentText(int exponent, bool plus, int minDigits)
{
    QString text = QString::number(std::abs(exponent));
    if (text.size() < minDigits)
        text.prepend(QString(minDigits - text.size(), u'0'));
    if (exponent < 0)
        return u'-' + text;
    return plus ? u'+' + text : text;
}

// d.ddd followed by the exponent; mantissaDigits 0 writes the significant digits only.
QString scientific(const DecimalDigits &number, int mantissaDigits, bool plus, int exponentDigits,
    QChar decimalSeparator)
{
    // mantissaDigits is a minimum: stored digits beyond it are still written, and missing ones are
    // asked of digitAt, so 1.5 with mantissaDigits 4 becomes "1.500".
    const int count = std::max(mantissaDigits, std::max(int(number.digits.size()), 1));
    QString text(QLatin1Char(number.digitAt(0)));
    if (count > 1) {
        text += decimalSeparator;
        for (int i = 1; i < count; ++i)
            text += QLatin1Char(number.digitAt(i));
    }
    // The stored exponent counts from before the first digit, this form from after it: 1250 is
    // 0.125 with exponent 4 and is written 1.25E3. Zero has no meaningful exponent and shows 0.
    const int exponent = number.isZero() ? 0 : number.exponent - 1;
    return text + u'E' + exponentText(exponent, plus, exponentDigits);
}

// Writes no sign; the caller adds it.
QString plain(const DecimalDigits &number, QChar decimalSeparator)
{
    std::string integer = integerDigits(number);
    if (integer.empty())
        integer.push_back('0');
    // 12.5 holds the digits "125" with exponent 2, which leaves one decimal; 1500 held as "15"
    // with exponent 4 gives -2, a whole number.
    const int decimals = int(number.digits.size()) - number.exponent;
    if (decimals <= 0)
        return latin(integer);
    return latin(integer) + decimalSeparator + latin(fractionDigits(number, decimals));
}

QString general(const DecimalDigits &number, int precision, int digits, QChar decimalSeparator)
{
    if (number.isZero())
        return QStringLiteral("0");
    // With precision 15, 1E15 has stored exponent 16 and takes the exponent form; 0.0001 has -3
    // and is still written plainly, 0.00001 has -4 and becomes "1E-5".
    if (number.exponent > precision || number.exponent < -3)
        return signOf(number) + scientific(number, 0, false, digits, decimalSeparator);
    return signOf(number) + plain(number, decimalSeparator);
}

QString fixed(DecimalDigits number, int decimals, bool grouped, const TFormatSettings &settings)
{
    // Rounding comes before the integer part is taken because it can carry: 9.996 with two
    // decimals must give "10.00".
    roundToDecimals(number, decimals);
    std::string integer = integerDigits(number);
    if (integer.empty())
        integer.push_back('0');
    QString text = grouped ? groupDigits(integer, settings.ThousandSeparator) : latin(integer);
    if (decimals > 0)
        text += settings.DecimalSeparator + latin(fractionDigits(number, decimals));
    // The sign is judged on the rounded number, so a negative value that shows only zeros is
    // written without "-".
    return number.isZero() ? text : signOf(number) + text;
}

QString withCurrency(const QString &amount, bool negative, const TFormatSettings &settings)
{
    // "1" stands for the amount and "$" for the currency string; other characters are copied. The
    // settings' format numbers index these tables, so the order of the entries matters:
    // NegCurrFormat 8 writes "-1 $", the sign, the amount, a blank and the currency.
    static const char *const positive[] = {"$1", "1$", "$ 1", "1 $"};
    static const char *const negativeForms[] = {"($1)", "-$1", "$-1", "$1-", "(1$)", "-1$", "1-$",
        "1$-", "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
    // The clamp keeps an out-of-range setting inside the table by using its nearest end.
    const char *form = negative ? negativeForms[std::clamp(settings.NegCurrFormat, 0, 15)]
                                : positive[std::clamp(settings.CurrencyFormat, 0, 3)];
    QString text;
    for (const char *c = form; *c; ++c) {
        if (*c == '$')
            text += settings.CurrencyString;
        else if (*c == '1')
            text += amount;
        else
            text += QLatin1Char(*c);
    }
    return text;
}

QString currencyText(DecimalDigits number, int decimals, const TFormatSettings &settings)
{
    roundToDecimals(number, decimals);
    // Decided after rounding, so -0.001 with two decimals does not appear in a negative form such
    // as brackets. The sign is then taken off the number because the form places it; fixed would
    // otherwise write a second one.
    const bool negative = number.negative && !number.isZero();
    number.negative = false;
    return withCurrency(fixed(number, decimals, true, settings), negative, settings);
}

// One section of a FormatFloat pattern, measured before writing.
struct Section
{
    // A view into the caller's pattern, which must outlive the section.
    QStringView text;
    int integerPlaces = 0;
    // Index of the first "0" among the integer placeholders, -1 when there is none. "#,##0" has
    // four places and index 3, so at least one digit is written.
    int firstIntegerZero = -1;
    int fractionPlaces = 0;
    // Position of the last "0" after the point: 3 in "0.0#0#", so three decimals stay even when
    // they are zeros.
    int minFraction = 0;
    bool grouping = false;
    bool scientific = false;
};

bool isQuote(QChar c)
{
    return c == u'\'' || c == u'"';
}

// Index just past the literal that starts with the quote at `i`.
qsizetype skipQuoted(QStringView text, qsizetype i)
{
    const QChar quote = text[i];
    ++i;
    while (i < text.size() && text[i] != quote)
        ++i;
    // An unclosed quote runs to the end of the text; the limit keeps the index from going past it.
    return std::min(i + 1, text.size());
}

// The letter counts only with a sign right after it, so an "E" in ordinary literal text is left
// alone.
bool isExponentAt(QStringView text, qsizetype i)
{
    return (text[i] == u'E' || text[i] == u'e') && i + 1 < text.size()
        && (text[i + 1] == u'+' || text[i + 1] == u'-');
}

// A ";" inside quotes does not split. The result holds at least one section, an empty one for an
// empty pattern, so callers may read index 0 unchecked. The views point into the pattern.
QList<QStringView> splitSections(QStringView pattern)
{
    QList<QStringView> sections;
    qsizetype start = 0;
    for (qsizetype i = 0; i < pattern.size();) {
        if (isQuote(pattern[i])) {
            i = skipQuoted(pattern, i);
        } else if (pattern[i] == u';') {
            sections.append(pattern.mid(start, i - start));
            start = ++i;
        } else {
            ++i;
        }
    }
    sections.append(pattern.mid(start));
    return sections;
}

Section measure(QStringView text)
{
    Section s;
    s.text = text;
    bool point = false;
    // Counting ends at the exponent mark, so the zeros of "E+00" are not taken for digit places.
    for (qsizetype i = 0; i < text.size() && !s.scientific; ++i) {
        const QChar c = text[i];
        if (isQuote(c)) {
            // One less than the index past the literal, because the loop steps forward itself.
            i = skipQuoted(text, i) - 1;
        } else if (c == u'0' || c == u'#') {
            if (!point) {
                if (c == u'0' && s.firstIntegerZero < 0)
                    s.firstIntegerZero = s.integerPlaces;
                ++s.integerPlaces;
            } else {
                ++s.fractionPlaces;
                if (c == u'0')
                    s.minFraction = s.fractionPlaces;
            }
        } else if (c == u'.') {
            point = true;
        } else if (c == u',' && !point) {
            // The comma's place among the integer placeholders does not matter; it switches
            // grouping on for the whole integer part.
            s.grouping = true;
        } else if (isExponentAt(text, i)) {
            s.scientific = true;
        }
    }
    return s;
}

struct Parts
{
    QString integer;
    QString fraction;
    QString exponent; // the whole exponent text, "E+03"
    // The number is zero once rounded to the section's places, even if the value was not.
    bool zero = false;
};

// Drops trailing zeros but keeps minDigits: "500" becomes "5" with 0 and "50" with 2.
QString trimFraction(std::string digits, int minDigits)
{
    while (int(digits.size()) > minDigits && digits.back() == '0')
        digits.pop_back();
    return latin(digits);
}

Parts fixedParts(const Section &s, DecimalDigits number, const TFormatSettings &settings)
{
    roundToDecimals(number, s.fractionPlaces);
    std::string integer = integerDigits(number);
    // The first "0" and each placeholder after it demand a digit: "0000" writes 7 as "0007". With
    // only "#" the minimum is 0 and the integer part of 0.5 may stay empty.
    const int minInteger = s.firstIntegerZero >= 0 ? s.integerPlaces - s.firstIntegerZero : 0;
    if (int(integer.size()) < minInteger)
        integer.insert(0, std::size_t(minInteger - int(integer.size())), '0');
    Parts parts;
    parts.integer = s.grouping ? groupDigits(integer, settings.ThousandSeparator) : latin(integer);
    parts.fraction = trimFraction(fractionDigits(number, s.fractionPlaces), s.minFraction);
    parts.zero = number.isZero();
    return parts;
}

// exponentMark must not be empty, as its first two characters are read; partsFor calls this only
// for a section in which measure found a mark.
Parts scientificParts(const Section &s, DecimalDigits number, QStringView exponentMark)
{
    // The integer and fraction places together are the significant digits: 12345 with "0.00E+00"
    // rounds to the digits 123 with exponent 5, giving "1", "23" and "E+04".
    roundToSignificant(number, std::max(s.integerPlaces + s.fractionPlaces, 1));
    Parts parts;
    parts.zero = number.isZero();
    // Zero gets one integer digit even when the pattern has no place before the point.
    for (int i = 0; i < std::max(s.integerPlaces, parts.zero ? 1 : 0); ++i)
        parts.integer += QLatin1Char(number.digitAt(i));
    std::string fraction;
    for (int i = 0; i < s.fractionPlaces; ++i)
        fraction.push_back(number.digitAt(s.integerPlaces + i));
    parts.fraction = trimFraction(fraction, s.minFraction);
    int exponentDigits = 0;
    while (2 + exponentDigits < exponentMark.size() && exponentMark[2 + exponentDigits] == u'0')
        ++exponentDigits;
    // The digits put before the point lower the exponent: 1234 with "00.0E+0" becomes 12.3E+2,
    // from 4 - 2.
    const int exponent = parts.zero ? 0 : number.exponent - s.integerPlaces;
    parts.exponent
        = exponentMark[0] + exponentText(exponent, exponentMark[1] == u'+', exponentDigits);
    return parts;
}

// Finds the mark by the same test and quote skipping as measure, so a section marked scientific
// has one here. The zeros after the sign belong to it and set the least number of exponent digits.
QStringView exponentMarkOf(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isQuote(text[i])) {
            i = skipQuoted(text, i) - 1;
        } else if (isExponentAt(text, i)) {
            qsizetype end = i + 2;
            while (end < text.size() && text[end] == u'0')
                ++end;
            return text.mid(i, end - i);
        }
    }
    return {};
}

// Writes the section's literals in order with the number's parts at their placeholders.
QString writeSection(const Section &s, const Parts &parts, QChar decimalSeparator)
{
    QString out;
    // Set once the integer part is out, so that a later point or exponent mark does not repeat it.
    // With no integer placeholder, as in ".00", the point writes it: 12.5 gives "12.50".
    bool integerWritten = false;
    bool point = false;
    int fractionIndex = 0;
    const QStringView text = s.text;
    const auto writeInteger = [&] {
        if (!integerWritten)
            out += parts.integer;
        integerWritten = true;
    };
    // Without grouping the integer's digits fill its placeholders from the right, the first
    // taking what is left over, so a literal between them ("# ##0.00") stands between digits
    // ("1 250,50"); one before any digit is dropped. Written at the first placeholder, the
    // digits left such a blank before the decimal comma.
    const bool spread = !s.grouping && !s.scientific;
    // Digits beyond the placeholders. 12345 in "# ##0" has excess 1, so the first placeholder
    // writes "12" and the result is "12 345"; 250 has excess -1, so the first placeholder and the
    // blank after it write nothing.
    const qsizetype excess = parts.integer.size() - s.integerPlaces;
    int placeholder = 0;
    qsizetype digitsOut = 0;
    const auto writePlaceholder = [&] {
        const qsizetype at = placeholder + excess;
        if (placeholder == 0 && at >= 0)
            out += parts.integer.left(at + 1);
        else if (placeholder > 0 && at >= 0 && at < parts.integer.size())
            out += parts.integer[at];
        digitsOut += (placeholder == 0 ? std::max<qsizetype>(at + 1, 0) : (at >= 0 ? 1 : 0));
        if (++placeholder == s.integerPlaces)
            integerWritten = true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isQuote(c)) {
            // Only the same quote character closes a literal, so the other kind can stand inside
            // it. Without a closing one the rest of the section is literal.
            const qsizetype close = text.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? text.size() : close;
            out += text.mid(i + 1, end - i - 1);
            i = end;
        } else if (s.scientific && isExponentAt(text, i)) {
            writeInteger();
            out += parts.exponent;
            // Steps over the sign and the zeros, which parts.exponent already accounts for.
            i += 1;
            while (i + 1 < text.size() && text[i + 1] == u'0')
                ++i;
        } else if (c == u'0' || c == u'#') {
            if (!point && spread && placeholder < s.integerPlaces) {
                writePlaceholder();
            } else if (!point) {
                writeInteger();
            } else if (fractionIndex < parts.fraction.size()) {
                // Once the trimmed fraction is used up, the remaining placeholders write nothing.
                out += parts.fraction[fractionIndex++];
            }
        } else if (c == u'.') {
            writeInteger();
            // No separator without decimals: 5 with "0.##" gives "5". A second point in the
            // section is ignored.
            if (!point && !parts.fraction.isEmpty())
                out += decimalSeparator;
            point = true;
        } else if (c != u',') {
            // Inside the integer's placeholders a literal waits for a digit before it.
            if (!spread || point || placeholder == 0 || placeholder >= s.integerPlaces
                || digitsOut > 0)
                out += c;
        }
    }
    return out;
}

Parts partsFor(const Section &s, const DecimalDigits &number, const TFormatSettings &settings)
{
    return s.scientific ? scientificParts(s, number, exponentMarkOf(s.text))
                        : fixedParts(s, number, settings);
}

} // namespace

// Rounds to significant digits first and to decimals afterwards, so precision limits what the
// decimals can show: 12.345 in ffFixed with precision 3 and two decimals gives 12.30.
QString formatDigits(const DecimalDigits &number, TFloatFormat format, int precision, int digits,
    const TFormatSettings &settings)
{
    if (number.special != Special::None)
        return specialText(number.special);
    precision = std::clamp(precision, 1, 19);
    DecimalDigits rounded = number;
    roundToSignificant(rounded, precision);
    switch (format) {
    case ffGeneral:
        return general(rounded, precision, std::clamp(digits, 0, 4), settings.DecimalSeparator);
    case ffExponent:
        return signOf(rounded)
            + scientific(
                rounded, precision, true, std::clamp(digits, 0, 4), settings.DecimalSeparator);
    case ffFixed:
    case ffNumber:
        // More integer digits than the precision covers would be filled up with zeros, so the
        // number goes to the exponent form instead: 123456 with precision 3 becomes 1.23E5.
        if (rounded.exponent > precision)
            return general(rounded, precision, 0, settings.DecimalSeparator);
        return fixed(rounded, std::clamp(digits, 0, 18), format == ffNumber, settings);
    case ffCurrency:
        if (rounded.exponent > precision)
            return general(rounded, precision, 0, settings.DecimalSeparator);
        return currencyText(rounded, std::clamp(digits, 0, 18), settings);
    }
    // Reached only by a format value outside the enumerators.
    return general(rounded, precision, 0, settings.DecimalSeparator);
}

// Sections after the third are ignored, and NaN and the infinities ignore the pattern altogether.
QString formatDigitsWithPattern(
    const QString &pattern, const DecimalDigits &number, const TFormatSettings &settings)
{
    if (number.special != Special::None)
        return specialText(number.special);
    const QList<QStringView> sections = splitSections(pattern);
    const auto present
        = [&](int index) { return index < sections.size() && !sections[index].isEmpty(); };
    // With an empty first section and no section of its own, the number is written in the general
    // format; a pattern ";(0)" still serves negative numbers.
    if (!present(0) && !(number.negative && present(1)) && !(number.isZero() && present(2)))
        return general(number, kPatternPrecision, 0, settings.DecimalSeparator);
    // The sections work on the magnitude, since the negative section carries its own marks, such
    // as brackets.
    DecimalDigits magnitude = number;
    magnitude.negative = false;
    int index = number.isZero() ? 2 : (number.negative ? 1 : 0);
    if (!present(index))
        index = 0;
    Section section = measure(sections[index]);
    Parts parts = partsFor(section, magnitude, settings);
    // Only a negative number borrowing the first section needs a "-" added: -3 with "0.00" gives
    // "-3.00", with "0.00;(0.00)" it gives "(3.00)".
    bool sign = number.negative && index == 0;
    // Whether a value vanishes is known only after rounding to the chosen section's places. Then
    // the zero section replaces it, or else the first: -0.04 with "0.0;(0.0)" gives "0.0", not
    // "(0.0)". The parts are made anew because the sections can differ in places.
    if (parts.zero && !number.isZero()) {
        sign = false;
        if (present(2) && index != 2) {
            section = measure(sections[2]);
            parts = partsFor(section, magnitude, settings);
        } else if (index != 0) {
            section = measure(sections[0]);
            parts = partsFor(section, magnitude, settings);
        }
    }
    const QString text = writeSection(section, parts, settings.DecimalSeparator);
    return sign ? u'-' + text : text;
}

} // namespace detail

QString FloatToStr(double value)
{
    return FloatToStr(value, formatSettings());
}

QString FloatToStr(double value, const TFormatSettings &settings)
{
    return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, formatSettings());
}

QString FloatToStrF(
    double value, TFloatFormat format, int precision, int digits, const TFormatSettings &settings)
{
    // Digits come from the 15-digit representation and round half away from zero from there.
    precision = std::clamp(precision, 1, 17);
    // Taking at least 15 digits even for a lower precision makes rounding start from the decimal
    // value the user sees: 1.005 lies slightly below that in binary, yet with precision 15 and two
    // decimals it gives 1.01.
    return detail::formatDigits(
        detail::decimalDigits(value, std::max(precision, 15)), format, precision, digits, settings);
}

QString FloatToStrPoint(double value)
{
    // A local settings object, so the shared ones are neither read nor changed.
    TFormatSettings settings;
    settings.DecimalSeparator = u'.';
    return FloatToStr(value, settings);
}

double StrToFloatPoint(const QString &text)
{
    TFormatSettings settings;
    settings.DecimalSeparator = u'.';
    return StrToFloat(text, settings);
}

QString FormatFloat(const QString &pattern, double value)
{
    return FormatFloat(pattern, value, formatSettings());
}

QString FormatFloat(const QString &pattern, double value, const TFormatSettings &settings)
{
    return detail::formatDigitsWithPattern(
        pattern, detail::decimalDigits(value, detail::kPatternPrecision), settings);
}

double StrToFloat(const QString &text)
{
    return StrToFloat(text, formatSettings());
}

// Parses through TryStrToFloat, so both accept the same texts.
double StrToFloat(const QString &text, const TFormatSettings &settings)
{
    double value = 0;
    if (!TryStrToFloat(text, value, settings))
        throw EConvertError(valueMessage(ValueMessage::InvalidFloat).arg(text));
    return value;
}

bool TryStrToFloat(const QString &text, double &value)
{
    return TryStrToFloat(text, value, formatSettings());
}

bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &settings)
{
    return detail::scanFloat(text, settings.DecimalSeparator, detail::Blanks::Around, value).ok;
}

} // namespace kiv
