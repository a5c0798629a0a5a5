/*
 * Converts between calendar parts, Qt dates and a double that counts days from 1899-12-30, with
 * the time of day as its fraction. Before that day the fraction still runs forward in time: -1.25
 * is 06:00 on day -1, not a point before it. Code that splits or joins a value must therefore
 * treat the day and the size of the fraction separately. Calendar arithmetic is done on whole day
 * numbers, and decoding rounds to the millisecond first.
 */
#include "platform/core/datetime.h"

#include "platform/core/clock.h"
#include "platform/core/exceptions.h"
#include "platform/core/valuemessages.h"

#include <QDateTime>

#include <cmath>

namespace kiv {

namespace {

// Day numbers of 0001-01-01 and 9999-12-31.
constexpr std::int64_t kMinDay = -693593;
constexpr std::int64_t kMaxDay = 2958465;
// 1970-01-01 counted from 1899-12-30.
constexpr std::int64_t kUnixEpochDay = 25569;

// Rounds toward negative infinity, where plain division truncates toward zero: floorDiv(-1, 400)
// is -1. The divisor must be positive.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a >= 0 ? a / b : (a - b + 1) / b;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, int m, int d)
{
    // The year is counted from March, so January and February belong to the year before and the
    // leap day falls at its end.
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days; 719468 is the distance from 0000-03-01 to 1970-01-01.
    return era * 146097 + doe - 719468;
}

[[noreturn]] void invalidDate(int year, int month, int day)
{
    throw EConvertError(valueMessage(ValueMessage::InvalidDateParts).arg(year).arg(month).arg(day));
}

} // namespace

namespace detail {

// Inverse of daysFromCivil. Day 0 gives z 693899, era 4, doe 109511, yoe 299, doy 304 and mp 9,
// hence 1899-12-30.
void civilFromDay(std::int64_t day, int &year, int &month, int &dayOfMonth)
{
    const std::int64_t z = day - kUnixEpochDay + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // The corrections take out the leap days so that the last day of a cycle stays in its year:
    // doe 146096 gives 145999 / 365 = 399, not 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    dayOfMonth = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2));
}

DayAndTime splitDateTime(TDateTime value)
{
    const double whole = std::trunc(value);
    // NaN would pass both range comparisons, so finiteness is tested on its own, before the cast
    // to an integer.
    if (!std::isfinite(value) || whole < double(kMinDay) || whole > double(kMaxDay))
        throw EConvertError(valueMessage(ValueMessage::DateOutOfRange).arg(value));
    DayAndTime parts;
    parts.day = std::int64_t(whole);
    parts.msec = int(std::round(std::fabs(value - whole) * MSecsPerDay));
    // A fraction within half a millisecond of midnight rounds up to a full day, which must become
    // 00:00 of the next day. Adding one is right for negative days too, as time runs forward
    // within them.
    if (parts.msec >= MSecsPerDay) {
        parts.msec -= MSecsPerDay;
        ++parts.day;
    }
    return parts;
}

} // namespace detail

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int MonthDays(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The 0 for a bad month makes TryEncodeDate reject it, since no day from 1 up fits.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime &value)
{
    // The MonthDays test also covers the month, so daysFromCivil sees only real dates; on failure
    // value is left untouched.
    if (year < 1 || year > 9999 || day < 1 || day > MonthDays(year, month))
        return false;
    value = double(daysFromCivil(year, month, day) + kUnixEpochDay);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime value = 0;
    if (!TryEncodeDate(year, month, day, value))
        invalidDate(year, month, day);
    return value;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &value)
{
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60
        || msec < 0 || msec >= 1000)
        return false;
    // The milliseconds of a day fit an int, so the single division is the only inexact step; 12:00
    // gives 0.5.
    value = double(((hour * 60 + minute) * 60 + second) * 1000 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime value = 0;
    if (!TryEncodeTime(hour, minute, second, msec, value))
        throw EConvertError(valueMessage(ValueMessage::InvalidTimeParts)
                                .arg(hour)
                                .arg(minute)
                                .arg(second)
                                .arg(msec));
    return value;
}

bool TryEncodeDateTime(
    int year, int month, int day, int hour, int minute, int second, int msec, TDateTime &value)
{
    TDateTime date = 0;
    TDateTime time = 0;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, msec, time))
        return false;
    // Written only once both halves are valid, so a failed call leaves value as it was.
    value = ComposeDateTime(date, time);
    return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    // The order in which the two arguments are evaluated is unspecified, so when both are invalid
    // either error may be raised.
    return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, minute, second, msec));
}

// Takes the day from date and the time from time, ignoring the rest of each. For negative days the
// fraction is subtracted: day -2 with 0.25 gives -2.25, which splits back into day -2 at 06:00.
TDateTime ComposeDateTime(TDateTime date, TDateTime time)
{
    const double whole = std::trunc(date);
    const double fraction = std::fabs(time - std::trunc(time));
    return whole < 0 ? whole - fraction : whole + fraction;
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    detail::civilFromDay(detail::splitDateTime(value).day, year, month, day);
}

void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec)
{
    int rest = detail::splitDateTime(value).msec;
    msec = rest % 1000;
    rest /= 1000;
    second = rest % 60;
    rest /= 60;
    minute = rest % 60;
    hour = rest / 60;
}

void DecodeDateTime(TDateTime value, int &year, int &month, int &day, int &hour, int &minute,
    int &second, int &msec)
{
    // Both calls go through splitDateTime, so a time that rounds up to midnight moves the date as
    // well.
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
}

int DayOfWeek(TDateTime value)
{
    const std::int64_t day = detail::splitDateTime(value).day;
    // Sunday is 1 and Saturday 7; day 0 was a Saturday and gives 6 + 1. The second modulo brings
    // negative remainders back into range: day -8 gives -2, then 5, and the result 6, a Friday.
    return int(((day + 6) % 7 + 7) % 7) + 1;
}

int DayOfTheYear(TDateTime value)
{
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(value, year, month, day);
    return int(detail::splitDateTime(value).day - (daysFromCivil(year, 1, 1) + kUnixEpochDay)) + 1;
}

// Keeps the time of day and shortens the day to fit the target month: 31 January 2024 plus one
// month is 29 February. A result outside years 1 to 9999 raises EConvertError through EncodeDate.
TDateTime IncMonth(TDateTime value, int months)
{
    int year = 0;
    int month = 0;
    int day = 0;
    // Truncating first keeps a time just before midnight from rounding into the next day, since
    // the unrounded time is added back below.
    detail::civilFromDay(detail::splitDateTime(std::trunc(value)).day, year, month, day);
    // Months are counted from zero across years, so going back from January 2024 gives 24287,
    // which is year 2023 and month 12.
    const std::int64_t index = std::int64_t(year) * 12 + (month - 1) + months;
    year = int(floorDiv(index, 12));
    month = int(index - std::int64_t(year) * 12) + 1;
    day = std::min(day, MonthDays(year, month));
    return ComposeDateTime(EncodeDate(year, month, day), TimeOf(value));
}

TDateTime StartOfTheMonth(TDateTime value)
{
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(value, year, month, day);
    return EncodeDate(year, month, 1);
}

TDateTime StartOfTheQuarter(TDateTime value)
{
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(value, year, month, day);
    // Integer division maps the month to its quarter's first: August gives 7 / 3 * 3 + 1 = 7.
    return EncodeDate(year, (month - 1) / 3 * 3 + 1, 1);
}

TDateTime StartOfTheYear(TDateTime value)
{
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(value, year, month, day);
    return EncodeDate(year, 1, 1);
}

TDateTime DateOf(TDateTime value)
{
    // Adding 0.0 turns the negative zero that trunc gives for values such as -0.25 into plain
    // zero.
    return std::trunc(value) + 0.0;
}

TDateTime TimeOf(TDateTime value)
{
    return std::fabs(value - std::trunc(value));
}

TDateTime Now()
{
    return Clock::current().now();
}

TDateTime Date()
{
    // Reads the clock anew, as Time does, so calling both around midnight can pair one day with
    // the other's time; take Now once and split it instead.
    return DateOf(Now());
}

TDateTime Time()
{
    return TimeOf(Now());
}

QDateTime toQDateTime(TDateTime value)
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    DecodeTime(value, hour, minute, second, msec);
    // Qt takes these parts as local time; no zone conversion is made.
    return QDateTime(toQDate(value), QTime(hour, minute, second, msec));
}

TDateTime fromQDateTime(const QDateTime &value)
{
    if (!value.isValid())
        throw EConvertError(valueMessage(ValueMessage::InvalidDateTime).arg(QString()));
    const QTime time = value.time();
    // Uses the date and time as the QDateTime shows them, so a UTC value keeps its UTC reading.
    return ComposeDateTime(fromQDate(value.date()),
        EncodeTime(time.hour(), time.minute(), time.second(), time.msec()));
}

QDate toQDate(TDateTime value)
{
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(value, year, month, day);
    return QDate(year, month, day);
}

TDateTime fromQDate(const QDate &value)
{
    // A default-constructed QDate is invalid and ends here; valid dates outside years 1 to 9999
    // are rejected by EncodeDate.
    if (!value.isValid())
        throw EConvertError(valueMessage(ValueMessage::InvalidDate).arg(QString()));
    return EncodeDate(value.year(), value.month(), value.day());
}

} // namespace kiv
