#pragma once

#include <QtCore/qconfig.h>
#include <QtCore/qtconfigmacros.h>

#include <cstdint>

// Only the boundary functions below name these; <QDateTime> is heavy and nearly every file
// includes this header through variant.h.
QT_BEGIN_NAMESPACE
class QDate;
class QDateTime;
QT_END_NAMESPACE

namespace kiv {

// Days since 1899-12-30 00:00, the time of day as the fraction. For negative values the time is
// the absolute value of the fraction: -1.25 is 1899-12-29 06:00. Dates are proleptic Gregorian,
// years 1 to 9999.
using TDateTime = double;

inline constexpr int HoursPerDay = 24;
inline constexpr int MinsPerDay = 24 * 60;
inline constexpr int SecsPerDay = 24 * 60 * 60;
inline constexpr int MSecsPerDay = 24 * 60 * 60 * 1000;

bool IsLeapYear(int year);
// The number of days of the month (0 for a month outside 1..12).
int MonthDays(int year, int month);

// Raises EConvertError for a date or time that does not exist (29.02.1900, 24:00).
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime &value);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &value);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
bool TryEncodeDateTime(
    int year, int month, int day, int hour, int minute, int second, int msec, TDateTime &value);
// A date plus a time of day, with the sign rule for dates before 1899-12-30.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

// Decoding first rounds the whole value to the millisecond and carries into seconds, minutes and
// the date (23:59:59.9996 decodes as 00:00:00.000 of the next day). Values outside years
// 1..9999, NaN and infinities raise EConvertError.
void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec);
void DecodeDateTime(TDateTime value, int &year, int &month, int &day, int &hour, int &minute,
    int &second, int &msec);

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);
// 1 for the 1st of January.
int DayOfTheYear(TDateTime value);
// Whole months later (or earlier); the day is clamped to the new month's end, the time kept.
TDateTime IncMonth(TDateTime value, int months = 1);
TDateTime StartOfTheMonth(TDateTime value);
TDateTime StartOfTheQuarter(TDateTime value);
TDateTime StartOfTheYear(TDateTime value);
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// Local date and time from the current clock (see Clock).
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Conversion at the Qt boundary; the QDateTime's own date and time are taken as they are. An
// invalid QDateTime raises EConvertError.
QDateTime toQDateTime(TDateTime value);
TDateTime fromQDateTime(const QDateTime &value);
QDate toQDate(TDateTime value);
TDateTime fromQDate(const QDate &value);

namespace detail {
// The value split into a day number and milliseconds of the day, rounded and carried.
struct DayAndTime
{
    std::int64_t day = 0;
    int msec = 0;
};
DayAndTime splitDateTime(TDateTime value);
void civilFromDay(std::int64_t day, int &year, int &month, int &dayOfMonth);
} // namespace detail

} // namespace kiv
