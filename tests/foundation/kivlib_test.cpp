/*
 * Pins the exact Russian texts and the calendar arithmetic of the library: sums and counts spelled
 * in words, fixed-width figures, month and day names, month edges, and hours with minutes. Most
 * tests are tables of input and expected text, so even a changed space fails them. The helpers
 * pieces() and plain() shorten the long NumberToWords call to a value and a gender. The last test
 * sends a wide range of generated texts through the code page conversion and back.
 */
#include "foundation/kivlib.h"
#include "platform/core/codepage.h"
#include "platform/core/varianttesting.h"

#include <QStringList>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

const QString kPiece = u" штука"_s;
const QString kPieces = u" штуки"_s;
const QString kPiecesMany = u" штук"_s;

// The three noun forms go in as one, few and many: 1 takes kPiece, 22 takes kPieces, 5 and 13 take
// kPiecesMany. Their leading space parts them from the number; with no number words, as for 0, the
// result is a bare "Штук".
QString pieces(double value, TGrammarKind kind = gkFemale)
{
    return NumberToWords({}, {}, kPiece, kPieces, kPiecesMany, false, value, kind);
}

QString plain(double value, TGrammarKind kind)
{
    return NumberToWords({}, {}, {}, {}, {}, false, value, kind);
}

TEST(AmountToWords, roublesAgreeWithTheNumber)
{
    // The last digit picks the noun, except that 11 to 14 take the "many" form, also after
    // hundreds (111, 112). An empty thousands group after millions leaves a double space, which is
    // part of the expected text. Fractions are cut, not rounded: 999999999999.99 keeps its twelve
    // nines, and 0.99 has no number words at all.
    const QList<std::pair<double, QString>> rows {
        {1, u"Один рубль"_s},
        {2, u"Два рубля"_s},
        {4, u"Четыре рубля"_s},
        {5, u"Пять рублей"_s},
        {11, u"Одиннадцать рублей"_s},
        {14, u"Четырнадцать рублей"_s},
        {21, u"Двадцать один рубль"_s},
        {40, u"Сорок рублей"_s},
        {111, u"Сто одиннадцать рублей"_s},
        {112, u"Сто двенадцать рублей"_s},
        {1000, u"Одна тысяча рублей"_s},
        {2000, u"Две тысячи рублей"_s},
        {5000, u"Пять тысяч рублей"_s},
        {11000, u"Одиннадцать тысяч рублей"_s},
        {1000005, u"Один миллион  пять рублей"_s},
        {2000000, u"Два миллиона  рублей"_s},
        {1234567891.5,
            u"Один миллиард двести тридцать четыре миллиона пятьсот шестьдесят семь тысяч "
            u"восемьсот девяносто один рубль"_s},
        {999999999999.99,
            u"Девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов "
            u"девятьсот девяносто девять тысяч девятьсот девяносто девять рублей"_s},
        {0, u"Рублей"_s},
        {0.99, u"Рублей"_s},
    };
    for (const auto &[value, words] : rows) {
        SCOPED_TRACE(value);
        EXPECT_EQ(AmountToWords(false, value), words);
    }
}

TEST(AmountToWords, shortFormSpellsRoublesAndWritesKopecks)
{
    // Kopecks are always two digits, so .5 gives 50 and .07 gives 07. With zero roubles the words
    // are empty but the spaces on both sides stay, hence the double space.
    EXPECT_EQ(AmountToWords(true, 123.45), u"Руб. Сто двадцать три Коп. 45"_s);
    EXPECT_EQ(AmountToWords(true, 2001.5), u"Руб. Две тысячи один Коп. 50"_s);
    EXPECT_EQ(AmountToWords(true, 0.07), u"Руб.  Коп. 07"_s);
}

TEST(NumberToWords, genderChoosesTheUnitsOfTheLastGroup)
{
    // The gender reaches only the last three digits: thousands stay feminine and millions
    // masculine, as in 2002 with gkUnknown, "Две тысячи два". gkUnknown has its own form for 1 but
    // shares the masculine "Два".
    const QList<std::tuple<double, TGrammarKind, QString>> rows {
        {1, gkFemale, u"Одна"_s},
        {1, gkMale, u"Один"_s},
        {1, gkUnknown, u"Одно"_s},
        {2, gkFemale, u"Две"_s},
        {2, gkMale, u"Два"_s},
        {2, gkUnknown, u"Два"_s},
        {21, gkFemale, u"Двадцать одна"_s},
        {12, gkFemale, u"Двенадцать"_s},
        {2002, gkUnknown, u"Две тысячи два"_s},
        {1001001, gkFemale, u"Один миллион одна тысяча одна"_s},
    };
    for (const auto &[value, kind, words] : rows) {
        SCOPED_TRACE(words.toStdString());
        EXPECT_EQ(plain(value, kind), words);
    }
}

TEST(NumberToWords, callerFormsPrefixSuffixAndShortForm)
{
    EXPECT_EQ(pieces(1), u"Одна штука"_s);
    EXPECT_EQ(pieces(22), u"Двадцать две штуки"_s);
    EXPECT_EQ(pieces(5), u"Пять штук"_s);
    EXPECT_EQ(pieces(13), u"Тринадцать штук"_s);
    EXPECT_EQ(pieces(0), u"Штук"_s);
    EXPECT_EQ(plain(0, gkMale), u""_s);
    // The capital goes to the first number word, not to the prefix, and a space is put before the
    // suffix.
    EXPECT_EQ(
        NumberToWords(u"Итого: "_s, u"ровно"_s, kPiece, kPieces, kPiecesMany, false, 3, gkFemale),
        u"Итого: Три штуки ровно"_s);
    EXPECT_EQ(NumberToWords({}, {}, kPiece, kPieces, kPiecesMany, true, 5.07, gkFemale),
        u"Пять штук 07"_s);
    EXPECT_EQ(
        QuantityToWords({}, {}, kPiece, kPieces, kPiecesMany, false, 3, gkFemale), u"Три штуки"_s);
}

TEST(NumberToWords, valuesOutsideTheTwelveDigitsAreRefused)
{
    // From 1e19 on the fixed text is the general form ("1E19"): once read as the words of 1, or
    // (1e100) as a digit that is none.
    const double rows[] = {-1, -0.001, 1e12, 999999999999.999, 5e15, 1e19, 2.5e20, 1e100, 1e308,
        std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    // 999999999999.999 is below 1e12 but is refused too: rounded to hundredths it becomes
    // 1000000000000.00, which has thirteen digits.
    for (const double value : rows) {
        SCOPED_TRACE(value);
        EXPECT_EQ(AmountToWords(false, value), u""_s);
        EXPECT_EQ(AmountToWords(true, value), u""_s);
        EXPECT_EQ(pieces(value), u""_s);
    }
}

TEST(AmountToFigures, fixedWidthsOfPaymentDocuments)
{
    // The whole part is right-aligned in 12 places. Then come "-" and two digits of kopecks, or a
    // lone "=" that drops them, so 1234.25 ends in "1234=".
    EXPECT_EQ(AmountToFigures(true, 1234.5), u"        1234-50"_s);
    EXPECT_EQ(AmountToFigures(false, 1234.25), u"        1234="_s);
    EXPECT_EQ(AmountToFigures(true, 0), u"           0-00"_s);
    EXPECT_EQ(AmountToFigures(true, 1234567.891), u"     1234567-89"_s);
}

TEST(DateInWords, monthsInBothCases)
{
    const QStringList nominative {u"январь"_s, u"февраль"_s, u"март"_s, u"апрель"_s, u"май"_s,
        u"июнь"_s, u"июль"_s, u"август"_s, u"сентябрь"_s, u"октябрь"_s, u"ноябрь"_s, u"декабрь"_s};
    const QStringList genitive {u"января"_s, u"февраля"_s, u"марта"_s, u"апреля"_s, u"мая"_s,
        u"июня"_s, u"июля"_s, u"августа"_s, u"сентября"_s, u"октября"_s, u"ноября"_s, u"декабря"_s};
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        // The added 0.75 is a time of 18:00, which must not show in the texts.
        const TDateTime date = EncodeDate(2024, month, 5) + 0.75;
        EXPECT_EQ(MonthName(date), nominative.at(month - 1));
        EXPECT_EQ(MonthYearText(date), nominative.at(month - 1) + u" 2024"_s);
        EXPECT_EQ(DateInWords(date), u"5 "_s + genitive.at(month - 1) + u" 2024 г."_s);
    }
}

TEST(DateInWords, ordinalDays)
{
    const QList<std::pair<int, QString>> rows {{1, u"первое"_s}, {3, u"третье"_s},
        {4, u"четвертое"_s}, {9, u"девятое"_s}, {10, u"десятое"_s}, {13, u"тринадцатое"_s},
        {20, u"двадцатое"_s}, {21, u"двадцать первое"_s}, {28, u"двадцать восьмое"_s},
        {30, u"тридцатое"_s}, {31, u"тридцать первое"_s}};
    for (const auto &[day, words] : rows) {
        SCOPED_TRACE(day);
        EXPECT_EQ(DateInWordsOrdinal(EncodeDate(2024, 1, day)), words + u" января 2024 года"_s);
    }
}

TEST(CalendarBoundaries, monthAndYearEdges)
{
    const TDateTime afternoon = EncodeDate(2024, 3, 5) + 0.6;
    EXPECT_EQ(FirstDayOfYear(afternoon), EncodeDate(2024, 1, 1));
    EXPECT_EQ(FirstDayOfMonth(afternoon), EncodeDate(2024, 3, 1));
    EXPECT_EQ(LastDayOfPrevMonth(afternoon), EncodeDate(2024, 2, 29));
    EXPECT_EQ(LastDayOfPrevMonth(EncodeDate(2024, 1, 20)), EncodeDate(2023, 12, 31));
    EXPECT_EQ(FirstDayOfNextMonth(EncodeDate(2024, 12, 15)), EncodeDate(2025, 1, 1));
    // The loop includes the 29th itself: a date already at the month's end must stay there and not
    // move on a month.
    for (int day = 1; day <= 29; ++day)
        EXPECT_EQ(LastDayOfMonth(EncodeDate(2024, 2, day) + 0.5), EncodeDate(2024, 2, 29)) << day;
    EXPECT_EQ(LastDayOfMonth(EncodeDate(2023, 2, 10)), EncodeDate(2023, 2, 28));
    EXPECT_EQ(LastDayOfMonth(EncodeDate(2024, 4, 30)), EncodeDate(2024, 4, 30));
    EXPECT_EQ(LastDayOfMonth(EncodeDate(2024, 12, 31)), EncodeDate(2024, 12, 31));
}

TEST(CalendarBoundaries, daysToTheMonthsEnd)
{
    // The starting day counts, so 28 February 2024 leaves 2 days and the 31st leaves 1.
    EXPECT_EQ(DaysToMonthEnd(EncodeDate(2024, 2, 1)), 29);
    EXPECT_EQ(DaysToMonthEnd(EncodeDate(2024, 2, 28)), 2);
    EXPECT_EQ(DaysToMonthEnd(EncodeDate(2024, 3, 31) + 0.75), 1);
    const TDateTime a = EncodeDate(2024, 3, 10);
    // A second date later in the same month is counted from, itself included: 31 - 20 + 1 = 12.
    // Otherwise the count starts at the first date: 31 - 10 + 1 = 22.
    EXPECT_EQ(DaysInMonthAfter(a, EncodeDate(2024, 3, 20)), 12);
    EXPECT_EQ(DaysInMonthAfter(a, EncodeDate(2024, 3, 31)), 1);
    EXPECT_EQ(DaysInMonthAfter(a, a), 22);
    EXPECT_EQ(DaysInMonthAfter(a, EncodeDate(2024, 3, 1)), 22);
    EXPECT_EQ(DaysInMonthAfter(a, EncodeDate(2024, 4, 5)), 22);
}

TEST(CalendarBoundaries, hoursAndMinutes)
{
    // The two decimals hold minutes, not hundredths of an hour: 1.30 is 1 h 30 min, so 1.5 hours.
    EXPECT_NEAR(HoursMinutesToHours(1.30), 1.5, 1e-12);
    EXPECT_NEAR(HoursMinutesToHours(2.45), 2.75, 1e-12);
    EXPECT_NEAR(HoursToHoursMinutes(1.5), 1.30, 1e-12);
    EXPECT_NEAR(HoursToHoursMinutes(2.75), 2.45, 1e-12);
}

// The report engine takes these texts as code page 1251: every character must exist there.
TEST(NumberToWords, everyWordExistsInCodePage1251)
{
    QStringList texts;
    // The multiplier repeats n in several digit groups, so its words appear with billions,
    // millions and thousands: n = 5 gives 5005005010.
    for (int n = 0; n < 1000; ++n) {
        for (const TGrammarKind kind : {gkFemale, gkMale, gkUnknown})
            texts.append(pieces(n * 1001001001.0 + n, kind));
        texts.append(AmountToWords(true, n + 0.25));
    }
    for (int day = 1; day <= 31; ++day)
        texts.append(DateInWordsOrdinal(EncodeDate(2024, 1, day)));
    for (int month = 1; month <= 12; ++month) {
        texts.append(DateInWords(EncodeDate(2024, month, 1)));
        texts.append(MonthYearText(EncodeDate(2024, month, 1)));
    }
    for (const QString &text : texts) {
        qsizetype unmapped = 0;
        const AnsiString bytes = toAnsi(text, &unmapped);
        // ASSERT ends the test at the first bad text instead of reporting thousands of them.
        ASSERT_EQ(unmapped, 0) << text.toStdString();
        ASSERT_EQ(fromAnsi(bytes), text);
    }
}

} // namespace
} // namespace kiv
