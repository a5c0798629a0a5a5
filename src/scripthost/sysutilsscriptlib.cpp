/*
 * Implements the SysUtils routines for scripts: conversion of numbers and dates, comparison, case
 * and trimming. Thin adapters take the script's values and pass the work to the shared platform
 * routines or to the Reference ones, and sysUtilsTable binds them by name. DateToStr, DecodeDate
 * and FormatDateTime take their date through dateOf, so text works there too. Val has its own
 * path: ValFloat checks the text, strtodInCLocale computes the number, and val chooses the type to
 * store.
 */
#include "scripthost/sysutilsscriptlib.h"

#include "platform/core/datetime.h"
#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/core/numbertext.h"
#include "platform/core/strutils.h"
#include "scripthost/referencetext.h"
#include "scripthost/routinerow.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

// strtod reads by LC_NUMERIC, which the application object takes from the environment: under a
// decimal-comma locale "2.5" would read as 2.
double strtodInCLocale(const char *text)
{
    // Made once and kept for the life of the process. uselocale changes the calling thread alone,
    // and the previous locale goes back straight after strtod, so number handling elsewhere does
    // not see the change.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const locale_t previous = uselocale(cLocale);
    const double value = std::strtod(text, nullptr);
    uselocale(previous);
    return value;
}

QString intToHex(const Variant &value, std::int32_t digits)
{
    // The stored type picks the width, so a 64-bit value is not narrowed; other types go through
    // toInt.
    switch (VarType(value)) {
    case varInt64:
        return IntToHex(value.toInt64(), digits);
    case varQWord:
        return IntToHex(value.toUInt64(), digits);
    default:
        return IntToHex(value.toInt(), digits);
    }
}

QString intToStr(const Variant &value)
{
    // varQWord needs its own case: 18446744073709551615 read as signed 64 bits would print as -1.
    switch (VarType(value)) {
    case varInt64:
        return QString::number(value.toInt64());
    case varQWord:
        return QString::number(value.toUInt64());
    default:
        return QString::number(value.toInt());
    }
}

QString upperCase(const QString &text)
{
    return AnsiUpperCase(text);
}

QString lowerCase(const QString &text)
{
    return AnsiLowerCase(text);
}

QString floatToStr(double value)
{
    return ReferenceFloatToStr(value);
}

std::int32_t compareStr(const QString &a, const QString &b)
{
    return ReferenceCompareStr(a, b);
}

std::int32_t compareText(const QString &a, const QString &b)
{
    return ReferenceCompareText(a, b);
}

// Characters up to the blank go, control characters included.
bool trimmed(QChar c)
{
    return c.unicode() <= u' ';
}

Variant trim(const QString &text)
{
    // The second loop stops at first, so an all-blank text ends with first equal to last and gives
    // an empty text. A no-break space (U+00A0) lies above the blank and stays.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && trimmed(text[first]))
        ++first;
    while (last > first && trimmed(text[last - 1]))
        --last;
    return Variant::fromOleStr(text.mid(first, last - first));
}

Variant trimLeft(const QString &text)
{
    qsizetype first = 0;
    while (first < text.size() && trimmed(text[first]))
        ++first;
    return Variant::fromOleStr(text.mid(first));
}

Variant trimRight(const QString &text)
{
    qsizetype last = text.size();
    while (last > 0 && trimmed(text[last - 1]))
        --last;
    return Variant::fromOleStr(text.left(last));
}

// A whole number within 32 bits as such, a larger whole one as 64 bits, the rest as the double.
void val(const QString &text, Variant &value, Variant &code)
{
    int position = 0;
    // For a text it cannot read, ValFloat returns 0 and sets the position, so the script gets the
    // integer 0 together with a non-zero code.
    const double number = ValFloat(text, position);
    code = Variant(position);
    // The limit lies below 2^63, about 9.22e18, so the cast to long long is defined; infinity
    // fails the test and stays a double. "1e3" gives the integer 1000, "3000000000" a 64-bit
    // integer, "2.5" and "1e19" doubles.
    if (std::trunc(number) == number && std::fabs(number) < 9.2e18) {
        const auto whole = static_cast<long long>(number);
        if (whole >= std::numeric_limits<std::int32_t>::min()
            && whole <= std::numeric_limits<std::int32_t>::max())
            value = Variant(int(whole));
        else
            value = Variant(whole);
    } else {
        value = Variant(number);
    }
}

Variant date()
{
    return Variant::fromDateTime(Date());
}

Variant time()
{
    return Variant::fromDateTime(Time());
}

Variant now()
{
    return Variant::fromDateTime(Now());
}

Variant strToDate(const QString &text)
{
    // A date alone goes to the shared reader; the two routines below, whose text can hold a time,
    // go to the Reference ones.
    return Variant::fromDateTime(StrToDate(text));
}

Variant strToDateTime(const QString &text)
{
    return Variant::fromDateTime(ReferenceStrToDateTime(text));
}

Variant strToTime(const QString &text)
{
    return Variant::fromDateTime(ReferenceStrToTime(text));
}

// A date given as text is read with the short date format first.
TDateTime dateOf(const Variant &value)
{
    return value.isText() ? StrToDate(value.textRef()) : value.toDateTime();
}

QString dateToStr(const Variant &value)
{
    return DateToStr(dateOf(value));
}

void decodeDate(const Variant &date, Variant &year, Variant &month, Variant &day)
{
    // The script's variables are assigned after DecodeDate returns, so an exception on the way
    // leaves them as they were.
    int y = 0, m = 0, d = 0;
    DecodeDate(dateOf(date), y, m, d);
    year = Variant(static_cast<unsigned short>(y));
    month = Variant(static_cast<unsigned short>(m));
    day = Variant(static_cast<unsigned short>(d));
}

Variant encodeDate(std::int32_t year, std::int32_t month, std::int32_t day)
{
    return Variant::fromDateTime(EncodeDate(year, month, day));
}

QString formatDateTime(const QString &format, const Variant &date)
{
    return ReferenceFormatDateTime(format, dateOf(date));
}

std::int32_t strToInt(const QString &text)
{
    return ReferenceStrToInt(text);
}

double strToFloat(const QString &text)
{
    return ReferenceStrToFloat(text);
}

QString formatFloat(const QString &format, double value)
{
    return ReferenceFormatFloat(format, value);
}

void abortAction()
{
    Abort();
}

TBindingTable sysUtilsTable()
{
    // Val and DecodeDate answer through their Variant references, so they are procedure rows
    // without a result.
    return {
        RoutineFuncRow<&intToHex>(u"IntToHex"_s),
        RoutineFuncRow<&intToStr>(u"IntToStr"_s),
        RoutineFuncRow<&upperCase>(u"AnsiUpperCase"_s),
        RoutineFuncRow<&lowerCase>(u"AnsiLowerCase"_s),
        RoutineFuncRow<&floatToStr>(u"FloatToStr"_s),
        RoutineFuncRow<&compareStr>(u"AnsiCompareStr"_s),
        RoutineFuncRow<&compareText>(u"AnsiCompareText"_s),
        RoutineFuncRow<&trim>(u"Trim"_s),
        RoutineFuncRow<&trimLeft>(u"TrimLeft"_s),
        RoutineFuncRow<&trimRight>(u"TrimRight"_s),
        RoutineProcRow<&val>(u"Val"_s),
        RoutineFuncRow<&date>(u"Date"_s),
        RoutineFuncRow<&time>(u"Time"_s),
        RoutineFuncRow<&now>(u"Now"_s),
        RoutineFuncRow<&strToDate>(u"StrToDate"_s),
        RoutineFuncRow<&strToDateTime>(u"StrToDateTime"_s),
        RoutineFuncRow<&strToTime>(u"StrToTime"_s),
        RoutineFuncRow<&dateToStr>(u"DateToStr"_s),
        RoutineProcRow<&decodeDate>(u"DecodeDate"_s),
        RoutineFuncRow<&encodeDate>(u"EncodeDate"_s),
        RoutineFuncRow<&formatDateTime>(u"FormatDateTime"_s),
        RoutineFuncRow<&strToInt>(u"StrToInt"_s),
        RoutineFuncRow<&strToFloat>(u"StrToFloat"_s),
        RoutineFuncRow<&formatFloat>(u"FormatFloat"_s),
        RoutineProcRow<&abortAction>(u"Abort"_s),
    };
}

} // namespace

// Scans the whole text before converting, because strtod alone would stop quietly at the first bad
// character and would accept hexadecimal, "inf" and "nan". code is 0 on success; otherwise it is
// the position from 1 where reading stopped, leading blanks counted, and the result is 0.
double ValFloat(const QString &text, int &code)
{
    // The reference reader's rules: blanks (not tabs) before the number; a sign; digits with one
    // point, where a lone point reads as 0; an exponent needs a digit unless it has a sign.
    qsizetype i = 0;
    const qsizetype size = text.size();
    // "12x" stops at index 2 and gives code 3; an empty text gives code 1.
    const auto stop = [&code](qsizetype position) {
        code = int(position + 1);
        return 0.0;
    };
    while (i < size && text[i] == u' ')
        ++i;
    // The text for strtod starts here, with the sign and without the blanks.
    const qsizetype start = i;
    if (i < size && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    bool point = false;
    while (i < size && isAsciiDigit(text[i]))
        ++i, ++digits;
    if (i < size && text[i] == u'.') {
        ++i;
        point = true;
        while (i < size && isAsciiDigit(text[i]))
            ++i, ++digits;
    }
    // "-" stops here with code 2, while "." goes on because point is set.
    if (digits == 0 && !point)
        return stop(i);
    if (i < size && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        const bool sign = i < size && (text[i] == u'+' || text[i] == u'-');
        if (sign)
            ++i;
        qsizetype exponentDigits = 0;
        while (i < size && isAsciiDigit(text[i]))
            ++i, ++exponentDigits;
        // "1e" stops with code 3, while "1e+" is accepted and completed below.
        if (exponentDigits == 0 && !sign)
            return stop(i);
    }
    // Anything left over is an error, a trailing blank included: "5 " gives code 2.
    if (i < size)
        return stop(i);
    code = 0;
    // Reached with a point but no digits, as in "-." or ".e5", where strtod would find no number
    // to convert.
    if (digits == 0)
        return 0;
    // The scan has let only ASCII characters through, so toLatin1 loses nothing. A sign at the end
    // belongs to an exponent, as a lone sign has stopped above: "1e+" becomes "1e+0", which is 1.
    QByteArray number = text.mid(start).toLatin1();
    // strtod wants digits after an exponent's sign.
    if (number.endsWith('+') || number.endsWith('-'))
        number.append('0');
    return strtodInCLocale(number.constData());
}

void RegisterSysUtilsScriptLib()
{
    RegisterBindingTable(sysUtilsTable());
}

} // namespace kiv
