#pragma once

#include "platform/core/datetime.h"

#include <QString>

namespace kiv {

struct TFormatSettings;

// Pattern letters, in any case: d dd ddd dddd (day, short and long day name), ddddd (short date),
// dddddd (long date), m mm mmm mmmm (month, short and long name; "m" and "mm" right after an
// hour token are minutes), yy yyyy, h hh (12-hour when the pattern has am/pm), n nn, s ss, z zzz,
// t (short time), tt (long time), c (short date and long time, the time left out at midnight and
// the date left out when it is zero), am/pm, a/p, ampm, "/" (date separator), ":" (time
// separator), literals in '...' or "...". Every other character is literal ("." included).
QString FormatDateTime(const QString &pattern, TDateTime value);
QString FormatDateTime(const QString &pattern, TDateTime value, const TFormatSettings &settings);
// FormatDateTime with "ddddd", "tt" and "c".
QString DateToStr(TDateTime value);
QString DateToStr(TDateTime value, const TFormatSettings &settings);
QString TimeToStr(TDateTime value);
QString TimeToStr(TDateTime value, const TFormatSettings &settings);
QString DateTimeToStr(TDateTime value);
QString DateTimeToStr(TDateTime value, const TFormatSettings &settings);

// Dates: day, month and year in the order of ShortDateFormat, separated by DateSeparator; one or
// two digits for day and month; a two-digit year falls into the century window; a missing year
// is the current one. Times: h:n[:s[.z]] with TimeSeparator (z in milliseconds, after "." or the
// decimal separator) and an optional AM/PM. Blanks around are trimmed. Failures raise
// EConvertError naming the text.
TDateTime StrToDate(const QString &text);
TDateTime StrToDate(const QString &text, const TFormatSettings &settings);
bool TryStrToDate(const QString &text, TDateTime &value);
bool TryStrToDate(const QString &text, TDateTime &value, const TFormatSettings &settings);
TDateTime StrToTime(const QString &text);
TDateTime StrToTime(const QString &text, const TFormatSettings &settings);
bool TryStrToTime(const QString &text, TDateTime &value);
bool TryStrToTime(const QString &text, TDateTime &value, const TFormatSettings &settings);
// A date, a date followed by blanks and a time, or a time alone.
TDateTime StrToDateTime(const QString &text);
TDateTime StrToDateTime(const QString &text, const TFormatSettings &settings);
bool TryStrToDateTime(const QString &text, TDateTime &value);
bool TryStrToDateTime(const QString &text, TDateTime &value, const TFormatSettings &settings);

// Texts for SQL and files, independent of the settings.
QString DateToISO(TDateTime value); // yyyy-mm-dd
QString TimeToISO(TDateTime value); // hh:nn:ss
QString DateTimeToISO(TDateTime value); // yyyy-mm-dd hh:nn:ss.zzz
QString DateTimeToISO8601(TDateTime value); // yyyy-mm-ddThh:nn:ss.zzz
// Reads "yyyy-mm-dd", optionally followed by " " or "T" and "hh:nn[:ss[.fraction]]" (the fraction
// rounded to the millisecond), or a time alone.
bool TryISOToDateTime(const QString &text, TDateTime &value);
TDateTime ISOToDateTime(const QString &text);

} // namespace kiv
