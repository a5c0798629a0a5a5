/*
 * Spells out non-negative numbers, amounts and dates in Russian, and provides month-boundary and
 * hours-and-minutes arithmetic. A number is first rendered as fixed-width text, then cut into
 * three-digit groups that are worded separately and joined, so the words and the printed decimals
 * come from the same rounding. The date texts share one lookup that decodes the date and picks a
 * month name in the needed case. The month-boundary functions build on the first day of the month,
 * treating dates as day counts. The only state is constant tables.
 */
#include "foundation/kivlib.h"

#include "platform/core/format.h"
#include "platform/core/formatsettings.h"
#include "platform/core/strutils.h"

#include <array>
#include <cmath>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

using Words = std::array<const char16_t *, 10>;

// Indexed by TGrammarKind, then by the digit.
const std::array<Words, 3> kUnits {{
    {u" ", u" одна", u" две", u" три", u" четыре", u" пять", u" шесть", u" семь", u" восемь",
        u" девять"},
    {u" ", u" один", u" два", u" три", u" четыре", u" пять", u" шесть", u" семь", u" восемь",
        u" девять"},
    {u" ", u" одно", u" два", u" три", u" четыре", u" пять", u" шесть", u" семь", u" восемь",
        u" девять"},
}};
// Indexed by the units digit when the tens digit is 1, replacing both the tens and the units word.
const Words kTeens {u" десять", u" одиннадцать", u" двенадцать", u" тринадцать", u" четырнадцать",
    u" пятнадцать", u" шестнадцать", u" семнадцать", u" восемнадцать", u" девятнадцать"};
const Words kTens {u"", u"", u" двадцать", u" тридцать", u" сорок", u" пятьдесят", u" шестьдесят",
    u" семьдесят", u" восемьдесят", u" девяносто"};
const Words kHundreds {u"", u" сто", u" двести", u" триста", u" четыреста", u" пятьсот",
    u" шестьсот", u" семьсот", u" восемьсот", u" девятьсот"};
const Words kOrdinalUnits {u"", u" первое", u" второе", u" третье", u" четвертое", u" пятое",
    u" шестое", u" седьмое", u" восьмое", u" девятое"};
const Words kOrdinalTeens {u" десятое", u" одиннадцатое", u" двенадцатое", u" тринадцатое",
    u" четырнадцатое", u" пятнадцатое", u" шестнадцатое", u" семнадцатое", u" восемнадцатое",
    u" девятнадцатое"};
// Only 20 and 30 are filled, because a day of the month goes no higher than 31.
const Words kOrdinalTens {u"", u"", u" двадцатое", u" тридцатое", u"", u"", u"", u"", u"", u""};

using Months = std::array<const char16_t *, 12>;
const Months kMonthsNominative {u"январь", u"февраль", u"март", u"апрель", u"май", u"июнь", u"июль",
    u"август", u"сентябрь", u"октябрь", u"ноябрь", u"декабрь"};
const Months kMonthsGenitive {u"января", u"февраля", u"марта", u"апреля", u"мая", u"июня", u"июля",
    u"августа", u"сентября", u"октября", u"ноября", u"декабря"};

// Noun forms that agree with a number, as after 1, 2 and 5. Each text carries its own leading
// blank, since it is appended directly to trimmed number words.
struct Forms
{
    QString one;
    QString few;
    QString many;
};

const Forms kThousands {u" тысяча"_s, u" тысячи"_s, u" тысяч"_s};
const Forms kMillions {u" миллион"_s, u" миллиона"_s, u" миллионов"_s};
const Forms kBillions {u" миллиард"_s, u" миллиарда"_s, u" миллиардов"_s};
const Forms kRoubles {u" рубль"_s, u" рубля"_s, u" рублей"_s};

// The value as 15 characters: twelve integer digits right-aligned after blanks, the decimal
// separator, two decimals. Empty when the rounded value needs more, and from 10^12 on at once:
// from 10^19 "%f" writes the general form ("1E19"), which the width pads into a false layout.
QString fixedLayout(double value)
{
    if (!(value < 1e12))
        return QString();
    const QString text = Format(QStringLiteral("%15.2f"), {value});
    return text.size() == 15 ? text : QString();
}

// A padding blank counts as 0, so the unused high groups of a small number come out as all-zero
// groups.
int digitAt(const QString &layout, qsizetype index)
{
    const QChar c = layout.at(index);
    return c == u' ' ? 0 : c.digitValue();
}

// The last two digits decide: 21 takes the form for one and 22 the form for few, while 11 to 14
// take the form for many because their tens digit is 1.
const QString &formFor(int tens, int units, const Forms &forms)
{
    if (tens != 1 && units == 1)
        return forms.one;
    if (tens != 1 && units >= 2 && units <= 4)
        return forms.few;
    return forms.many;
}

// Hundreds, tens and units of one group in words, with the form the group takes. An all-zero
// group says nothing, except the last, which still names the unit.
QString groupToWords(
    int hundreds, int tens, int units, const Words &unitWords, const Forms &forms, bool last)
{
    QString words = QString::fromUtf16(kHundreds.at(hundreds));
    if (tens == 1) {
        words += QString::fromUtf16(kTeens.at(units));
    } else {
        words += QString::fromUtf16(kTens.at(tens));
        words += QString::fromUtf16(unitWords.at(units));
    }
    // Drops the leading blank and the one left by a zero unit; otherwise 20 would get two blanks
    // before its noun.
    words = Trim(words);
    if (hundreds == 0 && tens == 0 && units == 0 && !last)
        return words;
    return Trim(words + formFor(tens, units, forms));
}

QString groupAt(
    const QString &layout, qsizetype first, const Words &unitWords, const Forms &forms, bool last)
{
    return groupToWords(digitAt(layout, first), digitAt(layout, first + 1),
        digitAt(layout, first + 2), unitWords, forms, last);
}

int dayOf(TDateTime date)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    return day;
}

// Decodes the date once and hands back the day and year through the optional pointers, so callers
// need no second decoding.
QString monthWord(const Months &months, TDateTime date, int *day = nullptr, int *year = nullptr)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    if (day)
        *day = d;
    if (year)
        *year = y;
    return QString::fromUtf16(months.at(std::size_t(m - 1)));
}

// Expects a day from 1 to 31. Only the last word is ordinal: 23 joins the plain word for twenty
// with the ordinal for three. The result keeps a leading blank, which the caller trims.
QString ordinalDay(int day)
{
    if (day < 10)
        return QString::fromUtf16(kOrdinalUnits.at(day));
    if (day < 20)
        return QString::fromUtf16(kOrdinalTeens.at(day - 10));
    if (day % 10 == 0)
        return QString::fromUtf16(kOrdinalTens.at(day / 10));
    return QString::fromUtf16(kTens.at(day / 10)) + QString::fromUtf16(kOrdinalUnits.at(day % 10));
}

} // namespace

QString NumberToWords(const QString &prefix, const QString &suffix, const QString &formOne,
    const QString &formFew, const QString &formMany, bool shortForm, double value,
    TGrammarKind kind)
{
    // The negated comparison rejects NaN along with negative values.
    if (!(value >= 0) || !std::isfinite(value))
        return QString();
    const QString layout = fixedLayout(value);
    if (layout.isEmpty())
        return QString();
    const Words &male = kUnits.at(gkMale);
    // Groups start at 0, 3, 6 and 9; index 12 holds the separator and is never read. Thousands
    // take feminine units whatever the kind, which applies only to the last group: 2341 gives "две
    // тысячи" and then "триста сорок один".
    const QStringList groups {groupAt(layout, 0, male, kBillions, false),
        groupAt(layout, 3, male, kMillions, false),
        groupAt(layout, 6, kUnits.at(gkFemale), kThousands, false),
        groupAt(layout, 9, kUnits.at(kind), Forms {formOne, formFew, formMany}, true)};
    // The added blank separates the suffix and also guarantees a first character to capitalise
    // when every group is empty, as for 0 with empty forms.
    QString words = Trim(groups.join(u' ')) + u' ';
    words[0] = words.at(0).toUpper();
    if (!shortForm)
        return Trim(prefix + words + suffix);
    // The last two characters of the layout are the decimals, so they follow the suffix as digits.
    return Trim(prefix + words + suffix + layout.right(2));
}

QString QuantityToWords(const QString &prefix, const QString &suffix, const QString &formOne,
    const QString &formFew, const QString &formMany, bool shortForm, double value,
    TGrammarKind kind)
{
    return NumberToWords(prefix, suffix, formOne, formFew, formMany, shortForm, value, kind);
}

// The short form turns 12.50 into "Руб. Двенадцать Коп. 50"; the full form gives "Двенадцать
// рублей", without the decimals.
QString AmountToWords(bool shortForm, double amount)
{
    if (shortForm)
        return NumberToWords(u"Руб. "_s, u"Коп. "_s, {}, {}, {}, true, amount, gkMale);
    return NumberToWords({}, {}, kRoubles.one, kRoubles.few, kRoubles.many, false, amount, gkMale);
}

QString AmountToFigures(bool withKopecks, double amount)
{
    // Works on a copy, so the changed separator affects this call only: 1234.5 becomes "1234-50",
    // padded on the left.
    TFormatSettings settings = formatSettings();
    settings.DecimalSeparator = u'-';
    if (withKopecks)
        return Format(QStringLiteral("%15.2f"), {amount}, settings);
    return Format(QStringLiteral("%12.0f"), {amount}, settings) + u'=';
}

QString MonthYearText(TDateTime date)
{
    int year = 0;
    const QString month = monthWord(kMonthsNominative, date, nullptr, &year);
    return month + u' ' + QString::number(year);
}

QString DateInWords(TDateTime date)
{
    int day = 0, year = 0;
    const QString month = monthWord(kMonthsGenitive, date, &day, &year);
    return QString::number(day) + u' ' + month + u' ' + QString::number(year) + u" г."_s;
}

QString DateInWordsOrdinal(TDateTime date)
{
    int day = 0, year = 0;
    const QString month = monthWord(kMonthsGenitive, date, &day, &year);
    return Trim(ordinalDay(day)) + u' ' + month + u' ' + QString::number(year) + u" года"_s;
}

QString MonthName(TDateTime date)
{
    return monthWord(kMonthsNominative, date);
}

TDateTime FirstDayOfYear(TDateTime date)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    return EncodeDate(year, 1, 1);
}

TDateTime FirstDayOfMonth(TDateTime date)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    return EncodeDate(year, month, 1);
}

TDateTime LastDayOfMonth(TDateTime date)
{
    // No month exceeds 31 days, so this lands early in the next month, and subtracting its day
    // number steps back to the last day. From 1 February 2023 it reaches 4 March, and 4 days back
    // is 28 February.
    const TDateTime later = FirstDayOfMonth(date) + 31;
    return later - dayOf(later);
}

TDateTime LastDayOfPrevMonth(TDateTime date)
{
    return FirstDayOfMonth(date) - 1;
}

TDateTime FirstDayOfNextMonth(TDateTime date)
{
    return LastDayOfMonth(date) + 1;
}

int DaysToMonthEnd(TDateTime date)
{
    // Counts both the given day and the last one, so 30 January gives 2. The time of day is
    // dropped first to keep the difference whole.
    return int(LastDayOfMonth(date) - DateOf(date)) + 1;
}

// Days left in the month of a, counted from b when b falls later in that same month, otherwise
// from a. For 10 and 15 January, 22 - 5 = 17.
int DaysInMonthAfter(TDateTime a, TDateTime b)
{
    const int days = DaysToMonthEnd(a);
    const int gap = int(DateOf(b) - DateOf(a));
    return gap > 0 && gap < days ? days - gap : days;
}

// Reads the fraction as minutes in hundredths: 1.30 means 1 h 30 min and gives 0.30 / 0.6 + 1 =
// 1.5. Both parts from modf keep the sign, so negative values convert symmetrically.
double HoursMinutesToHours(double value)
{
    double whole = 0;
    const double fraction = std::modf(value, &whole);
    return fraction / 0.6 + whole;
}

// Inverse conversion, 1.5 to 1.30. Nothing is rounded, so parts of a minute stay in the further
// decimals.
double HoursToHoursMinutes(double value)
{
    double whole = 0;
    const double fraction = std::modf(value, &whole);
    return fraction * 0.6 + whole;
}

} // namespace kiv
