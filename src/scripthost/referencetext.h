#pragma once

#include "platform/core/datetime.h"

#include <QString>

#include <cstdint>

namespace kiv {

// The script routines' texts, as the run-time library scripts were written against gives them,
// where the shared routines (platform/core) follow the program's own recorded choices: grids,
// reports and forms keep those; only the SysUtils script routines use these.

// FloatToStr: 15 significant digits, the exponent form below 1E-5 and from 1E15; "+Inf", "-Inf",
// "Nan".
QString ReferenceFloatToStr(double value);
// FormatFloat: digits rounded half away from zero on the value's 18-digit decimal form; a negative
// value that rounds to zero keeps its sign ("-0,00"); a value that rounds to zero but is not zero
// keeps its optional decimals; from 1E17 without an exponent in the pattern, FloatToStr's text.
QString ReferenceFormatFloat(const QString &pattern, double value);
// StrToFloat: no blanks around the number; "Inf" and "NaN" read; failures raise EConvertError.
double ReferenceStrToFloat(const QString &text);
// StrToInt: the shared reader over the whole 32-bit range.
std::int32_t ReferenceStrToInt(const QString &text);
// StrToTime and StrToDateTime: a "." in the time raises.
TDateTime ReferenceStrToTime(const QString &text);
TDateTime ReferenceStrToDateTime(const QString &text);
// FormatDateTime: "c" writes the date even when it is zero.
QString ReferenceFormatDateTime(const QString &pattern, TDateTime value);
// The locale's collation (Russian): lower case before upper case, "ё" beside "е".
int ReferenceCompareStr(const QString &a, const QString &b);
int ReferenceCompareText(const QString &a, const QString &b);

} // namespace kiv
