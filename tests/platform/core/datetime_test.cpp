/*
 * Checks that TDateTime, a count of days from 1899-12-30 with the time of day as the fraction,
 * converts correctly to and from calendar fields, Qt types and text. The tables run row by row,
 * and SCOPED_TRACE puts the row into a failure message. Values before the first day get rows of
 * their own, because their fraction still runs forward from midnight. Calls without explicit
 * settings use the current ones, here day.month.year with Russian names. Tests whose result
 * depends on the current year take it from a fixed clock.
 */
#include "platform/core/clock.h"
#include "platform/core/datetime.h"
#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/core/formatsettings.h"
#include "varianttesting.h"

#include <QDateTime>

#include <cmath>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Groups the seven decoded fields so that one EXPECT_EQ compares them together and a failure shows
// the complete date and time.
struct Parts
{
    int year, month, day, hour, minute, second, msec;
    bool operator==(const Parts &) const = default;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of Parts; otherwise a failure would show raw bytes. Numbers are not padded: 5 March prints as
// 3-5.
void PrintTo(const Parts &p, std::ostream *os)
{
    *os << p.year << '-' << p.month << '-' << p.day << ' ' << p.hour << ':' << p.minute << ':'
        << p.second << '.' << p.msec;
}

// Lets an EConvertError from DecodeDateTime pass through, which the EXPECT_THROW checks on
// decode() rely on.
Parts decode(TDateTime value)
{
    Parts p {};
    DecodeDateTime(value, p.year, p.month, p.day, p.hour, p.minute, p.second, p.msec);
    return p;
}

// A date without a time is a whole number of days. 1900-01-01 is 2, and 31 days of January plus 28
// of February make 1900-03-01 61, since 1900 has no 29 February. Years run from 1 to 9999; the
// rows with year 0 and 10000 sit just outside.
TEST(DateTime, encodeDateTable)
{
    const struct
    {
        int year, month, day;
        bool valid;
        // Read for valid rows alone; the 0 in a refused row is a filler, not an expected result.
        double value;
    } rows[] = {
        {1899, 12, 30, true, 0},
        {1899, 12, 29, true, -1},
        {1900, 1, 1, true, 2},
        {1900, 3, 1, true, 61},
        {2024, 3, 15, true, 45366},
        {2024, 2, 29, true, 45351},
        {1, 1, 1, true, -693593},
        {9999, 12, 31, true, 2958465},
        {1900, 2, 29, false, 0},
        {2023, 2, 29, false, 0},
        {2024, 4, 31, false, 0},
        {2024, 13, 1, false, 0},
        {2024, 0, 1, false, 0},
        {2024, 1, 0, false, 0},
        {0, 1, 1, false, 0},
        {10000, 1, 1, false, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.year << '-' << row.month << '-' << row.day);
        // A marker that no row expects: a refused date must leave the caller's variable as it was.
        TDateTime value = -12345;
        EXPECT_EQ(TryEncodeDate(row.year, row.month, row.day, value), row.valid);
        if (row.valid) {
            EXPECT_EQ(value, row.value);
            // Decoding the number again must give back the same day at exactly midnight.
            EXPECT_EQ(decode(value), (Parts {row.year, row.month, row.day, 0, 0, 0, 0}));
        } else {
            EXPECT_EQ(value, -12345);
            EXPECT_THROW(EncodeDate(row.year, row.month, row.day), EConvertError);
        }
    }
}

TEST(DateTime, decodeTable)
{
    // A time 0.4 ms short of midnight. Rounded to whole milliseconds it is 24:00:00.000, which
    // must appear as 00:00 of the 16th and not as hour 24 of the 15th.
    const TDateTime dayBefore = 45366 + (MSecsPerDay - 0.4) / MSecsPerDay;
    const struct
    {
        const char *name;
        // For the negative carry the value is just above -2, so its day is -1 (29 December) and
        // its time almost 24 hours. Rounding up leads to day 0, 30 December; rounding the bare
        // number to -2 would wrongly give the 28th.
        TDateTime value;
        Parts parts;
    } rows[] = {
        {"2024-03-15 12:00", 45366.5, {2024, 3, 15, 12, 0, 0, 0}},
        {"negative fraction", -1.25, {1899, 12, 29, 6, 0, 0, 0}},
        {"minus a half is the first day's noon", -0.5, {1899, 12, 30, 12, 0, 0, 0}},
        {"milliseconds carry into the next day", dayBefore, {2024, 3, 16, 0, 0, 0, 0}},
        {"milliseconds carry into the second", 45366.5 + 999.6 / MSecsPerDay,
            {2024, 3, 15, 12, 0, 1, 0}},
        {"negative value carries toward the later day", -1 - (MSecsPerDay - 0.4) / MSecsPerDay,
            {1899, 12, 30, 0, 0, 0, 0}},
        {"milliseconds", 45366 + 45296789.0 / MSecsPerDay, {2024, 3, 15, 12, 34, 56, 789}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(decode(row.value), row.parts);
    }
    EXPECT_EQ(EncodeDateTime(2024, 3, 15, 12, 0, 0, 0), 45366.5);
    // With a negative day the time is subtracted: -1 and 0.25 give -1.25. A plain sum, -0.75,
    // would mean 18:00 on 30 December.
    EXPECT_EQ(ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0)), -1.25);
    // Each call goes one past the largest allowed hour, minute or millisecond; the encoder refuses
    // it instead of carrying it into the next unit.
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    // Values that stand for no date: not a number, far beyond year 9999, and the day before
    // 0001-01-01, which is -693593.
    EXPECT_THROW(decode(std::nan("")), EConvertError);
    EXPECT_THROW(decode(1e10), EConvertError);
    EXPECT_THROW(decode(-693594), EConvertError);
}

// Weekdays count from 1 for Sunday to 7 for Saturday, and the time of day does not affect them.
TEST(DateTime, calendarRoutines)
{
    EXPECT_EQ(DayOfWeek(0), 7) << "1899-12-30 was a Saturday";
    EXPECT_EQ(DayOfWeek(-1), 6);
    EXPECT_EQ(DayOfWeek(45366.75), 6) << "2024-03-15 was a Friday";
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 17)), 1);
    // 31 days of January, 29 of February and 15 of March make 75.
    EXPECT_EQ(DayOfTheYear(45366.5), 75);
    EXPECT_EQ(DayOfTheYear(EncodeDate(2023, 12, 31)), 365);
    EXPECT_EQ(DayOfTheYear(EncodeDate(2024, 12, 31)), 366);
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_EQ(MonthDays(2024, 2), 29);
    EXPECT_EQ(MonthDays(1900, 2), 28);
    // An impossible month answers 0 days instead of raising, so a caller has to check for it.
    EXPECT_EQ(MonthDays(2024, 13), 0);
    const TDateTime august = EncodeDateTime(2024, 8, 15, 13, 0, 0, 0);
    EXPECT_EQ(StartOfTheMonth(august), EncodeDate(2024, 8, 1));
    EXPECT_EQ(StartOfTheQuarter(august), EncodeDate(2024, 7, 1));
    EXPECT_EQ(StartOfTheYear(august), EncodeDate(2024, 1, 1));
    // The day part is cut toward zero and the time comes out positive; rounding down would give -2
    // and 0.75.
    EXPECT_EQ(DateOf(-1.25), -1);
    EXPECT_EQ(TimeOf(-1.25), 0.25);
}

// A day that the target month lacks becomes that month's last day and never spills into the
// following month: 31 January plus one month is 29 February in 2024 and 28 February in 2023.
TEST(DateTime, incMonthClampsTheDay)
{
    const struct
    {
        const char *name;
        TDateTime from;
        // May be negative or exceed a year: 13 months back from January 2024 is December 2022.
        int months;
        TDateTime to;
    } rows[] = {
        {"31 January 2024", EncodeDate(2024, 1, 31), 1, EncodeDate(2024, 2, 29)},
        {"31 January 2023", EncodeDate(2023, 1, 31), 1, EncodeDate(2023, 2, 28)},
        {"back from 31 March", EncodeDate(2024, 3, 31), -1, EncodeDate(2024, 2, 29)},
        {"over the year", EncodeDate(2024, 12, 31), 2, EncodeDate(2025, 2, 28)},
        {"back over the year", EncodeDate(2024, 1, 15), -13, EncodeDate(2022, 12, 15)},
        {"keeps the time", EncodeDateTime(2024, 1, 15, 10, 30, 0, 0), 12,
            EncodeDateTime(2025, 1, 15, 10, 30, 0, 0)},
        {"negative date keeps its time", -1.25, 1, EncodeDate(1900, 1, 29) + 0.25},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Compared with a small tolerance, as day and time are split and joined again. The last
        // row crosses zero, so its quarter day changes from subtracted to added: -1.25 becomes
        // 30.25.
        EXPECT_DOUBLE_EQ(IncMonth(row.from, row.months), row.to);
    }
}

// Now, Date and Time must all read the installed clock, and the system clock must answer again
// once the scope has ended.
TEST(DateTime, clockIsInjectable)
{
    {
        const FixedClock clock(45366.5);
        // Declared after the clock, so it is destroyed first and the clock is still alive while it
        // is installed.
        const ScopedClock scope(clock);
        EXPECT_EQ(Now(), 45366.5);
        EXPECT_EQ(Date(), 45366);
        EXPECT_EQ(Time(), 0.5);
    }
    const TDateTime system = fromQDateTime(QDateTime::currentDateTime());
    // The two readings are taken one after the other, so they may differ; one minute, as a
    // fraction of a day, leaves ample room.
    EXPECT_NEAR(Now(), system, 1.0 / MinsPerDay);
}

TEST(DateTime, qtBoundary)
{
    const TDateTime value = EncodeDateTime(2024, 3, 15, 12, 34, 56, 789);
    const QDateTime qt(QDate(2024, 3, 15), QTime(12, 34, 56, 789));
    EXPECT_EQ(toQDateTime(value), qt);
    EXPECT_DOUBLE_EQ(fromQDateTime(qt), value);
    // The time is dropped and the day stays the 29th, consistent with the reading of negative
    // values above.
    EXPECT_EQ(toQDate(-1.25), QDate(1899, 12, 29));
    EXPECT_EQ(fromQDate(QDate(1900, 3, 1)), 61);
    EXPECT_DOUBLE_EQ(fromQDateTime(toQDateTime(-1.25)), -1.25);
    // An invalid Qt value raises. Answering 0 instead would pass it off as the real date
    // 1899-12-30.
    EXPECT_THROW(fromQDateTime(QDateTime()), EConvertError);
    EXPECT_THROW(fromQDate(QDate()), EConvertError);
}

// The letter m is the month unless the last field before it was the hour: "hh:mm" gives 09:07, but
// in "hh dd mm" the day comes between and mm is the month, 03. Letters work in either case, quoted
// text is copied without its quotes, and unknown letters stay as they are.
TEST(DateTimeText, formatDateTimeTable)
{
    // Month 3 and minute 7 differ, so a row reveals which one m was taken for. The one-digit
    // fields, and 45 milliseconds, tell padded patterns from unpadded ones.
    const TDateTime morning = EncodeDateTime(2024, 3, 5, 9, 7, 3, 45);
    const TDateTime evening = EncodeDateTime(2024, 3, 5, 21, 0, 0, 0);
    // Pattern "c" leaves out a part that is zero: a whole day shows the date alone and 0.5 the
    // time alone, while 0.0 still shows its date. An am/pm mark turns the hour to the 12-hour
    // clock, so 21 becomes 9 and midnight 12.
    const struct
    {
        QString pattern;
        TDateTime value;
        QString text;
    } rows[] = {
        {u"dd.mm.yyyy"_s, morning, u"05.03.2024"_s},
        {u"d.m.yy"_s, morning, u"5.3.24"_s},
        {u"yyyy-mm-dd hh:nn:ss"_s, morning, u"2024-03-05 09:07:03"_s},
        {u"dd.mm.yyyy hh:nn:ss.zzz"_s, morning, u"05.03.2024 09:07:03.045"_s},
        {u"hh:mm"_s, morning, u"09:07"_s},
        {u"h:m:s"_s, morning, u"9:7:3"_s},
        {u"hh dd mm"_s, morning, u"09 05 03"_s},
        {u"DD.mm.yyyy"_s, morning, u"05.03.2024"_s},
        {u" hh:NN:ss"_s, morning, u" 09:07:03"_s},
        {u"YYYY.MM.DD"_s, morning, u"2024.03.05"_s},
        {u"yyyy.mm.dd hh:nn:ss"_s, morning, u"2024.03.05 09:07:03"_s},
        {u"ddd dddd"_s, morning, u"вт вторник"_s},
        {u"mmm mmmm"_s, morning, u"мар март"_s},
        {u"dd.mm.yyyy (mmmm, "_s, morning, u"05.03.2024 (март, "_s},
        {u"'День:' d"_s, morning, u"День: 5"_s},
        {u"\"mm\" mm"_s, morning, u"mm 03"_s},
        {u"z zzz"_s, morning, u"45 045"_s},
        {u"yyyy/mm/dd"_s, morning, u"2024.03.05"_s},
        {u"ddddd"_s, morning, u"05.03.2024"_s},
        {u"t|tt"_s, morning, u"09:07|09:07:03"_s},
        {u"h:nn am/pm"_s, morning, u"9:07 am"_s},
        {u"h am/pm"_s, evening, u"9 pm"_s},
        {u"hh AM/PM"_s, evening, u"09 PM"_s},
        {u"h a/p"_s, evening, u"9 p"_s},
        {u"h ampm"_s, evening, u"9 PM"_s},
        {u"h am/pm"_s, 45366.0, u"12 am"_s},
        {u"c"_s, 45366.5, u"15.03.2024 12:00:00"_s},
        {u"c"_s, 45366.0, u"15.03.2024"_s},
        {u"c"_s, 0.5, u"12:00:00"_s},
        {u"c"_s, 0.0, u"30.12.1899"_s},
        {u"dd.mm.yyyy hh:nn"_s, -1.25, u"29.12.1899 06:00"_s},
        {u"x-q"_s, morning, u"x-q"_s},
        {u"yyyy yy"_s, EncodeDateTime(5, 1, 2, 0, 0, 0, 0), u"0005 05"_s},
        {u"yyyy yy m/d"_s, EncodeDateTime(9999, 12, 31, 0, 0, 0, 0), u"9999 99 12.31"_s},
        {u"h:n:s z zzz"_s, EncodeDateTime(2024, 3, 5, 0, 0, 0, 0), u"0:0:0 0 000"_s},
        {u"hh:nn:ss.zzz"_s, EncodeDateTime(2024, 3, 5, 23, 59, 59, 999), u"23:59:59.999"_s},
        {u"d.m h a/p"_s, EncodeDateTime(2024, 11, 25, 12, 0, 0, 0), u"25.11 12 p"_s},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pattern.toStdString());
        EXPECT_EQ(FormatDateTime(row.pattern, row.value), row.text);
    }
}

// In a pattern "/" and ":" are placeholders replaced by the configured separators, whereas a point
// is copied literally.
TEST(DateTimeText, separatorsComeFromTheExplicitSettings)
{
    TFormatSettings settings;
    settings.DateSeparator = u'/';
    settings.TimeSeparator = u'-';
    const TDateTime value = EncodeDateTime(2024, 3, 5, 9, 7, 3, 0);
    EXPECT_EQ(FormatDateTime(u"yyyy/mm/dd hh:nn"_s, value, settings), u"2024/03/05 09-07"_s);
    EXPECT_EQ(FormatDateTime(u"dd.mm.yyyy"_s, value, settings), u"05.03.2024"_s)
        << "a point is a literal, not the date separator";
    // These calls get no settings, so the local object above must not influence them.
    EXPECT_EQ(DateTimeToStr(value), u"05.03.2024 09:07:03"_s);
    EXPECT_EQ(TimeToStr(value), u"09:07:03"_s);
    EXPECT_EQ(DateToStr(value), u"05.03.2024"_s);
}

// GoogleTest builds a new fixture for each test, so the fixed clock is in place before a test body
// starts and is released after it.
class StrToDateTest : public testing::Test
{
protected:
    // The current year decides a missing year and the century window (1975 .. 2074).
    FixedClock m_clock {EncodeDate(2025, 6, 15)};
    // Must follow m_clock: members are built in order of declaration and destroyed in reverse, so
    // the clock exists for as long as it is installed.
    ScopedClock m_scope {m_clock};
};

// Two fields suffice, with the year taken from the clock, but one does not. With 2025 as the
// current year, 75 means 1975 and 74 means 2074. Blanks around the date are allowed; an empty
// field, a separator at either end, a three-digit day, a five-digit year or a trailing time is
// refused.
TEST_F(StrToDateTest, acceptedAndRefusedDates)
{
    const struct
    {
        QString text;
        bool ok;
        TDateTime value;
    } rows[] = {
        {u"1.2.03"_s, true, EncodeDate(2003, 2, 1)},
        {u"01.02.2003"_s, true, EncodeDate(2003, 2, 1)},
        {u"1.2"_s, true, EncodeDate(2025, 2, 1)},
        {u" 15.03.2024 "_s, true, 45366},
        {u"1.2.75"_s, true, EncodeDate(1975, 2, 1)},
        {u"1.2.74"_s, true, EncodeDate(2074, 2, 1)},
        {u"1.2.3"_s, true, EncodeDate(2003, 2, 1)},
        {u"29.02.2024"_s, true, EncodeDate(2024, 2, 29)},
        {u"5.3.1900"_s, true, EncodeDate(1900, 3, 5)},
        {u"31.02.2020"_s, false, 0},
        {u"1..2003"_s, false, 0},
        {u"abc"_s, false, 0},
        {u""_s, false, 0},
        {u"1"_s, false, 0},
        {u"1.2.2003."_s, false, 0},
        {u".1.2003"_s, false, 0},
        {u"1/2/2003"_s, false, 0},
        {u"001.02.2003"_s, false, 0},
        {u"1.13.2003"_s, false, 0},
        {u"29.02.1900"_s, false, 0},
        {u"1.2.20031"_s, false, 0},
        {u"01.02.2003 12:00"_s, false, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        // No row expects -7, so finding it afterwards shows that a refused text left the variable
        // alone.
        TDateTime value = -7;
        EXPECT_EQ(TryStrToDate(row.text, value), row.ok);
        EXPECT_EQ(value, row.ok ? row.value : -7);
        if (!row.ok) {
            EXPECT_THROW(StrToDate(row.text), EConvertError);
        }
    }
}

// ShortDateFormat sets the order of the fields. When the year is missing, the two others keep
// their order, so "2/1" is 1 February here, not 2 January.
TEST_F(StrToDateTest, fieldOrderAndSeparatorFollowTheSettings)
{
    TFormatSettings settings;
    settings.ShortDateFormat = u"yyyy/mm/dd"_s;
    settings.DateSeparator = u'/';
    EXPECT_EQ(StrToDate(u"2003/2/1"_s, settings), EncodeDate(2003, 2, 1));
    EXPECT_EQ(StrToDate(u"2/1"_s, settings), EncodeDate(2025, 2, 1));
    TDateTime value = 0;
    EXPECT_FALSE(TryStrToDate(u"01.02.2003"_s, value, settings));
}

// A time needs at least hours and minutes. Digits after the seconds count milliseconds, so "15,5"
// is 15 seconds and 5 ms, unlike the decimal fraction in ISO texts. With an AM or PM mark, 12 AM
// is 0, 12 PM is 0.5 and hour 13 is refused.
TEST_F(StrToDateTest, timesAndDateTimes)
{
    const struct
    {
        QString text;
        bool ok;
        TDateTime value;
    } times[] = {
        {u"12:30"_s, true, EncodeTime(12, 30, 0, 0)},
        {u"1:2:3"_s, true, EncodeTime(1, 2, 3, 0)},
        {u"12:30:15.123"_s, true, EncodeTime(12, 30, 15, 123)},
        {u"12:30:15,5"_s, true, EncodeTime(12, 30, 15, 5)},
        {u"9:05 PM"_s, true, EncodeTime(21, 5, 0, 0)},
        {u"9:05pm"_s, true, EncodeTime(21, 5, 0, 0)},
        {u"12:00 AM"_s, true, 0},
        {u"12:00 PM"_s, true, 0.5},
        {u"13:00 PM"_s, false, 0},
        {u"24:00"_s, false, 0},
        {u"12:60"_s, false, 0},
        {u"12"_s, false, 0},
        {u"12:30:"_s, false, 0},
        {u"12.30"_s, false, 0},
    };
    for (const auto &row : times) {
        SCOPED_TRACE(row.text.toStdString());
        TDateTime value = -7;
        EXPECT_EQ(TryStrToTime(row.text, value), row.ok);
        EXPECT_DOUBLE_EQ(value, row.ok ? row.value : -7);
    }
    // Either part may stand alone, but when both are present at least one blank must separate
    // them. The 1899 row checks that a time is joined to a negative day by subtraction.
    const struct
    {
        QString text;
        bool ok;
        TDateTime value;
    } dateTimes[] = {
        {u"15.03.2024 12:00"_s, true, 45366.5},
        {u"15.03.2024"_s, true, 45366},
        {u"12:00"_s, true, 0.5},
        {u"15.03.2024  12:00:00.500"_s, true, 45366.5 + 0.5 / SecsPerDay},
        {u"29.12.1899 06:00"_s, true, -1.25},
        {u"15.03.202412:00"_s, false, 0},
        {u"15.03.2024 abc"_s, false, 0},
    };
    for (const auto &row : dateTimes) {
        SCOPED_TRACE(row.text.toStdString());
        TDateTime value = -7;
        EXPECT_EQ(TryStrToDateTime(row.text, value), row.ok);
        EXPECT_DOUBLE_EQ(value, row.ok ? row.value : -7);
    }
}

TEST_F(StrToDateTest, errorsNameTheText)
{
    const struct
    {
        // Held as a callable so that the exception is raised inside messageOf and not while the
        // table is being built.
        std::function<void()> call;
        QString message;
    } rows[] = {
        {[] { StrToDate(u"abc"_s); }, u"\"abc\" не является датой"_s},
        {[] { StrToTime(u"abc"_s); }, u"\"abc\" не является временем"_s},
        {[] { StrToDateTime(u"abc"_s); }, u"\"abc\" не является датой и временем"_s},
    };
    for (const auto &row : rows)
        EXPECT_EQ(messageOf<EConvertError>(row.call), row.message);
}

// ISO texts keep "-" and ":" even while other separators are installed as the current ones.
// TimeToISO drops the 5 ms; the two date-time forms keep them as .005 and differ in the blank or T
// between the parts.
TEST(DateTimeText, isoTextsIgnoreTheSettings)
{
    TFormatSettings odd;
    odd.DateSeparator = u'/';
    odd.TimeSeparator = u'-';
    const ScopedFormatSettings scope(odd);
    const TDateTime value = EncodeDateTime(2024, 3, 15, 12, 0, 0, 5);
    EXPECT_EQ(DateToISO(value), u"2024-03-15"_s);
    EXPECT_EQ(TimeToISO(value), u"12:00:00"_s);
    EXPECT_EQ(DateTimeToISO(value), u"2024-03-15 12:00:00.005"_s);
    EXPECT_EQ(DateTimeToISO8601(value), u"2024-03-15T12:00:00.005"_s);
    EXPECT_EQ(DateToISO(EncodeDate(1, 1, 1)), u"0001-01-01"_s);
}

// Here the fraction is a decimal part of a second: .5 is 500 ms and .123456 becomes 123 ms. The
// value .9999 is 999.9 ms, which rounds to a full second and carries 23:59:59 into day 45367.
// One-digit months and zone offsets are refused.
TEST(DateTimeText, isoParsingTable)
{
    const struct
    {
        QString text;
        bool ok;
        TDateTime value;
    } rows[] = {
        {u"2024-03-15"_s, true, 45366},
        {u"2024-03-15 12:00:00"_s, true, 45366.5},
        {u"2024-03-15T12:00"_s, true, 45366.5},
        {u"2024-03-15T12:00:00.5"_s, true, 45366.5 + 0.5 / SecsPerDay},
        {u"2024-03-15 12:00:00.123456"_s, true, EncodeDateTime(2024, 3, 15, 12, 0, 0, 123)},
        {u"2024-03-15 23:59:59.9999"_s, true, 45367},
        {u"1899-12-29 06:00:00"_s, true, -1.25},
        {u"12:30:00"_s, true, EncodeTime(12, 30, 0, 0)},
        {u"2024-02-30"_s, false, 0},
        {u"15.03.2024"_s, false, 0},
        {u"2024-3-15"_s, false, 0},
        {u"2024-03-15 12:00:00+03"_s, false, 0},
        {u"2024-03-15 25:00:00"_s, false, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        TDateTime value = -7;
        EXPECT_EQ(TryISOToDateTime(row.text, value), row.ok);
        EXPECT_DOUBLE_EQ(value, row.ok ? row.value : -7);
    }
    EXPECT_THROW(ISOToDateTime(u"x"_s), EConvertError);
}

} // namespace
} // namespace kiv
