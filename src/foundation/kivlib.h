#pragma once

#include "platform/classes/typeinfo.h"
#include "platform/core/datetime.h"

#include <QString>

namespace kiv {

// Numbers, amounts and dates in Russian words, and calendar boundaries.
//
// Texts are returned as QString; every character of them exists in code page 1251, so the
// report engine converts them with toAnsi at its edge.

// The grammatical gender of the counted unit; gkUnknown gives the neuter forms.
KIV_ENUM(TGrammarKind, gkFemale, gkMale, gkUnknown)

// The value in words, first letter capitalised, then the unit form the number takes: formOne
// after 1, formFew after 2 to 4, formMany otherwise and alone for 0 (each begins with a blank,
// as " рубль", " рубля", " рублей"; any may be empty). Long form: prefix + words + suffix; short
// form: the same followed by the two decimal digits; both trimmed. Negative values, and values of
// 10^12 or more after rounding to two decimals, give "" (the twelve-digit layout of the payment
// documents cannot hold them).
QString NumberToWords(const QString &prefix, const QString &suffix, const QString &formOne,
    const QString &formFew, const QString &formMany, bool shortForm, double value,
    TGrammarKind kind);
// The entry report formulas and scripts call: NumberToWords.
QString QuantityToWords(const QString &prefix, const QString &suffix, const QString &formOne,
    const QString &formFew, const QString &formMany, bool shortForm, double value,
    TGrammarKind kind);
// Long: the roubles in words with the rouble form ("Сто двенадцать рублей"); short:
// "Руб. " words "Коп. " and the two kopeck digits.
QString AmountToWords(bool shortForm, double amount);
// With kopecks: 15 characters, right-aligned, the decimal point written "-" ("        1234-50");
// without: 12 characters without decimals followed by "=".
QString AmountToFigures(bool withKopecks, double amount);

// "март 2024".
QString MonthYearText(TDateTime date);
// "5 марта 2024 г.".
QString DateInWords(TDateTime date);
// "пятое марта 2024 года".
QString DateInWordsOrdinal(TDateTime date);
// The nominative month name, lower case.
QString MonthName(TDateTime date);

TDateTime FirstDayOfYear(TDateTime date);
TDateTime FirstDayOfMonth(TDateTime date);
TDateTime LastDayOfMonth(TDateTime date);
TDateTime LastDayOfPrevMonth(TDateTime date);
TDateTime FirstDayOfNextMonth(TDateTime date);
// Days from the date to the end of its month, both counted.
int DaysToMonthEnd(TDateTime date);
// DaysToMonthEnd of a, less the days from a to b when b falls after a within that span.
int DaysInMonthAfter(TDateTime a, TDateTime b);
// 1.30 (one hour thirty minutes) gives 1.5 hours, and back.
double HoursMinutesToHours(double value);
double HoursToHoursMinutes(double value);

} // namespace kiv
