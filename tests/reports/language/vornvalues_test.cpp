/*
 * Checks how the report engine turns text and raw bytes into values and back: numbers, literals,
 * typed fields, lists, dates, durations and binary fields. Most tests walk a table of inputs, and
 * where the result is a Variant they compare it as a text that names both its type and its
 * content. The number and literal tests run with a comma as the decimal separator, to prove that
 * the engine's full stop does not depend on the settings. Date entry is tested with a message
 * presenter that records the boxes instead of showing them. The binary readers count positions
 * from 1, while the test data is laid out with offsets from 0.
 */
#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/core/formatsettings.h"
#include "platform/ui/messagebox.h"
#include "reports/language/kivvornvalues.h"
#include "support/answeringpresenter.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace kiv;

namespace {

AnsiString ansi(const char16_t *text)
{
    return toAnsi(QString::fromUtf16(text));
}

// What a value holds, written so that a failing row shows it.
std::string valueText(const Variant &v)
{
    // Unassigned and null get different words, so a row that expects one fails on the other.
    if (v.isEmpty())
        return "unassigned";
    if (v.isNull())
        return "null";
    // The type goes in front of the content because "12" as a string and 12 as an integer would
    // otherwise look the same.
    const char *kind = "other";
    switch (v.type()) {
    case varInteger:
        kind = "int";
        break;
    case varDouble:
        kind = "double";
        break;
    case varDate:
        kind = "date";
        break;
    case varBoolean:
        kind = "bool";
        break;
    case varString:
        kind = "string";
        break;
    default:
        break;
    }
    QString text = v.toString();
    // Keeps the full stop in the expected texts, whatever decimal separator is in force.
    if (v.type() == varDouble)
        text = FloatToStrPoint(v.toDouble());
    else if (v.type() == varDate)
        text = FormatDateTime(QStringLiteral("yyyy.mm.dd hh:nn:ss"), v.toDouble());
    return std::string(kind) + ":" + text.toStdString();
}

// Pins a comma as the decimal separator: every "." reading below must not depend on it.
class VornValuesFixture : public ::testing::Test
{
protected:
    VornValuesFixture()
        : m_settings(commaSettings())
    { }

    // Static, since it is called from the constructor's initializer list while the object is still
    // being built.
    static TFormatSettings commaSettings()
    {
        TFormatSettings settings;
        settings.DecimalSeparator = u',';
        return settings;
    }

private:
    // A member and not a local, so the comma stays in force for the whole test body.
    ScopedFormatSettings m_settings;
};

} // namespace

using VornValuesNumbers = VornValuesFixture;

TEST_F(VornValuesNumbers, PointWhateverTheSettings)
{
    EXPECT_DOUBLE_EQ(StrToFloatPoint(AnsiString("1.5")), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloatPoint(AnsiString("-2.25E3")), -2250.0);
    // "1,5" is refused even though the comma is the current separator. The separator is checked
    // after each failure, because an exception must not leave the settings changed.
    for (const char *bad : {"1,5", "", "1.2.3", "abc"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(StrToFloatPoint(AnsiString(bad)), EConvertError);
        EXPECT_EQ(formatSettings().DecimalSeparator, u',');
    }
    AnsiString s = "x=";
    // Appends to the text it is given; the "x=" has to survive.
    AddFloatPoint(s, 0.1);
    EXPECT_EQ(s, "x=0.1");
    s.clear();
    AddFloatPoint(s, 2.0 / 3.0);
    // 2/3 comes out rounded to 15 significant digits.
    EXPECT_EQ(s, "0.666666666666667");
    EXPECT_EQ(toAnsi(FloatToStrPoint(-1234.5)), "-1234.5");
}

using VornValuesLiterals = VornValuesFixture;

TEST_F(VornValuesLiterals, TextToVariant)
{
    // Spaces around a number or a quoted text are ignored, but a text that fits no literal form
    // comes back unchanged, with its spaces. Quotes count only when they enclose the whole text.
    // "99999999999" is too large for a 32-bit integer and stays a string. The date prefix is
    // accepted in either case, and an impossible date such as 32.03.2016 leaves the whole input as
    // a string.
    const std::pair<const char *, std::string> cases[] = {
        {" 'abc' ", "string:abc"},
        {"12", "int:12"},
        {" -7 ", "int:-7"},
        {"1.5", "double:1.5"},
        {"null", "null"},
        {"True", "bool:True"},
        {"FALSE", "bool:False"},
        {"12a", "string:12a"},
        {" 12a ", "string: 12a "}, // the unchanged input text
        {"", "string:"},
        {"'ab", "string:'ab"},
        {"a'b'", "string:a'b'"},
        {"''", "string:"},
        {"date:17.03.2016", "date:2016.03.17 00:00:00"},
        {"DATE:32.03.2016", "string:DATE:32.03.2016"},
        {"99999999999", "string:99999999999"},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text);
        Variant v;
        TextToVariant(v, text);
        EXPECT_EQ(valueText(v), expected);
    }
    // A full stop means a number: a bad one is an error, not a string.
    Variant v;
    EXPECT_THROW(TextToVariant(v, "1.2.3"), EConvertError);
}

TEST_F(VornValuesLiterals, TypedAndPrefixed)
{
    struct TypedCase
    {
        const char *text;
        TFieldType type;
        TrimMode trim;
        std::string expected;
    };
    // Empty text is null for the number types but an empty string for ftString. The word null
    // gives null even for a string field. Unreadable booleans and dates do not raise an error:
    // "yes" becomes False and "garbage" becomes day zero, 1899.12.30. Quotes are removed under
    // Trim, while Keep leaves both quotes and spaces in place.
    const TypedCase cases[] = {
        {"", ftInteger, TrimMode::Trim, "null"},
        {"  ", ftFloat, TrimMode::Trim, "null"},
        {"", ftString, TrimMode::Keep, "string:"},
        {"null", ftString, TrimMode::Keep, "null"},
        {"yes", ftBoolean, TrimMode::Trim, "bool:False"},
        {"true", ftBoolean, TrimMode::Trim, "bool:True"},
        {" 42 ", ftSmallint, TrimMode::Trim, "int:42"},
        {"1.5", ftCurrency, TrimMode::Trim, "double:1.5"},
        {"17.03.2016 10:20:30", ftDateTime, TrimMode::Trim, "date:2016.03.17 10:20:30"},
        {"garbage", ftDate, TrimMode::Trim, "date:1899.12.30 00:00:00"},
        {" 'Ab' ", ftString, TrimMode::Trim, "string:Ab"},
        {" 'Ab' ", ftMemo, TrimMode::Keep, "string: 'Ab' "},
        {" Ab ", ftString, TrimMode::Trim, "string:Ab"},
    };
    for (const TypedCase &c : cases) {
        SCOPED_TRACE(c.text);
        Variant v;
        TypedTextToVariant(v, c.text, c.type, c.trim);
        EXPECT_EQ(valueText(v), c.expected);
    }
    Variant v;
    // Integers are stricter than booleans and dates: trailing letters raise an error.
    EXPECT_THROW(TypedTextToVariant(v, "4x", ftInteger, TrimMode::Trim), EConvertError);

    // The prefix is one lower-case letter and a colon. With anything else the whole text, prefix
    // included, is read as the default type, so "I:42" stays a string.
    const std::pair<const char *, std::string> prefixed[] = {
        {"i:42", "int:42"},
        {"I:42", "string:I:42"},
        {"b:true", "bool:True"},
        {"f:1.5", "double:1.5"},
        {"s:12", "string:12"},
        {"d:17.03.2016", "date:2016.03.17 00:00:00"},
        {"x:1", "string:x:1"},
        {"i", "string:i"},
    };
    for (const auto &[text, expected] : prefixed) {
        SCOPED_TRACE(text);
        // The same Variant serves all the rows, so each call has to replace both the type and the
        // content of the one before.
        PrefixedTextToVariant(v, text, ftString, TrimMode::Trim);
        EXPECT_EQ(valueText(v), expected);
    }
}

TEST(VornValuesKinds, FieldTypeTable)
{
    const std::pair<FieldTextKind, std::vector<TFieldType>> groups[] = {
        {FieldTextKind::Integer, {ftSmallint, ftInteger, ftWord, ftAutoInc, ftLargeint}},
        {FieldTextKind::Boolean, {ftBoolean}},
        {FieldTextKind::Float, {ftFloat, ftCurrency, ftBCD, ftFMTBcd}},
        {FieldTextKind::Date, {ftDate, ftTime, ftDateTime, ftTimeStamp}},
    };
    int special = 0;
    // Goes through the whole enumeration, not just the listed types, so a type that belongs to no
    // group has to be treated as a string.
    for (int t = ftUnknown; t <= ftWideMemo; ++t) {
        SCOPED_TRACE(t);
        FieldTextKind expected = FieldTextKind::String;
        for (const auto &[kind, types] : groups) {
            if (std::find(types.begin(), types.end(), t) != types.end()) {
                expected = kind;
                ++special;
            }
        }
        EXPECT_EQ(fieldTextKind(static_cast<TFieldType>(t)), expected);
    }
    // 5 + 1 + 4 + 4 listed types. The count proves that each of them was met in the loop and none
    // lies outside its range.
    EXPECT_EQ(special, 14);
}

TEST(VornValuesText, VariantToTextAndSplit)
{
    EXPECT_EQ(VariantToText(Variant()), "");
    EXPECT_EQ(VariantToText(Variant::null()), "");
    EXPECT_EQ(VariantToText(Variant(5)), "5");
    EXPECT_EQ(VariantToText(Variant(QString::fromUtf16(u"Дом"))), ansi(u"Дом"));

    std::vector<Variant> values;
    // The backslash keeps the comma inside the item, and the quotes are then removed as in a
    // single literal, which leaves a,b.
    EXPECT_EQ(SplitToVariants("1,'a\\,b',x", values, 5, ','), 3);
    // The returned count says how many entries are valid; the vector itself may be longer.
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(valueText(values[0]), "int:1");
    EXPECT_EQ(valueText(values[1]), "string:a,b");
    EXPECT_EQ(valueText(values[2]), "string:x");
    std::vector<Variant> two(2);
    // The limit of 2 drops the third item without an error, and the vector keeps its size.
    EXPECT_EQ(ParseValueList("1;2;3", two, 2, ';'), 2);
    EXPECT_EQ(two.size(), 2u);
    EXPECT_EQ(valueText(two[1]), "int:2");
    // An empty text still counts as one item, an empty string; only a limit of 0 gives no items.
    EXPECT_EQ(SplitToVariants("", values, 5, ','), 1);
    EXPECT_EQ(valueText(values[0]), "string:");
    EXPECT_EQ(SplitToVariants("1,2", values, 0, ','), 0);
}

TEST(VornValuesDates, EngineFormatAndNames)
{
    const TFormatSettings &engine = EngineDateTimeFormat();
    // The slash is a placeholder for DateSeparator, so this pattern prints full stops, as the
    // formatted date below shows.
    EXPECT_EQ(engine.ShortDateFormat, u"yyyy/mm/dd hh:nn:ss");
    EXPECT_EQ(engine.LongDateFormat, u"yyyy/mm/dd hh:nn:ss");
    EXPECT_EQ(engine.DateSeparator, u'.');
    EXPECT_EQ(engine.TimeSeparator, u':');
    EXPECT_TRUE(engine.ShortTimeFormat.isEmpty());
    EXPECT_EQ(
        FormatDateTime(engine.ShortDateFormat, EncodeDateTime(2016, 3, 7, 9, 5, 7, 0), engine),
        u"2016.03.07 09:05:07");

    const char16_t *full[] = {
        u"понедельник", u"вторник", u"среда", u"четверг", u"пятница", u"суббота", u"воскресенье"};
    const char16_t *brief[] = {u"пн", u"вт", u"ср", u"чт", u"пт", u"сб", u"вс"};
    // 14 March 2016 was a Monday.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        // Adding 0.75 makes it 18:00, so the name must come from the day alone and not be shifted
        // by the time.
        const TDateTime day = EncodeDate(2016, 3, 14 + i) + 0.75;
        EXPECT_EQ(DayOfWeekName(day, DayNameForm::Full), ansi(full[i]));
        EXPECT_EQ(DayOfWeekName(day, DayNameForm::Short), ansi(brief[i]));
    }
}

TEST(VornValuesDates, DurationText)
{
    // Parts that are zero are left out and milliseconds are cut off, so 999 gives an empty text
    // and 59999 gives 59 seconds. The first row is 86400000 + 3600000 + 60000 + 1000. The largest
    // 32-bit value checks that nothing overflows on the way to 49 days.
    const std::pair<std::uint32_t, const char16_t *> cases[] = {
        {90061000, u"1 дн 1 ч 1 мин 1 сек"},
        {3600000, u"1 ч"},
        {999, u""},
        {0, u""},
        {1000, u"1 сек"},
        {86400000 * 2u + 59999, u"2 дн 59 сек"},
        {4294967295u, u"49 дн 17 ч 2 мин 47 сек"},
    };
    for (const auto &[ms, expected] : cases) {
        SCOPED_TRACE(ms);
        EXPECT_EQ(DurationText(ms), ansi(expected));
    }
}

namespace {

struct DateCase
{
    const char *text;
    DateOrder order;
    // Year 0 marks a rejected entry; month and day are then not looked at.
    int year; // 0: rejected
    int month;
    int day;
    // Kept apart from the year because an entry can be refused without any message.
    int message; // 0 none, 1 format, 2 no such date
    const char16_t *dmy = nullptr; // the date named by the second message
};

// Builds the expected help independently of the tested function. The empty first line makes the
// text start with a line break, and the last line has none after it. The two orders share the
// eight-digit form ДДММГГГГ.
QString helpText(DateOrder order)
{
    const bool dayFirst = order == DateOrder::DayFirst;
    const QString indent(8, u' ');
    QStringList lines
        = {QString(), QString::fromUtf16(u"Наберите дату в одном из следующих форматов:")};
    static const char16_t *const kDayFirst[] = {u"Д", u"ДДММ", u"ДДММГГ", u"ДДММГГГГ"};
    static const char16_t *const kMonthFirst[] = {u"М", u"ММГГ", u"ММГГГГ", u"ДДММГГГГ"};
    for (const char16_t *form : dayFirst ? kDayFirst : kMonthFirst)
        lines << indent + QString::fromUtf16(form);
    lines << QString::fromUtf16(u"или через любые разделители (пробел . , / \\ * - +):");
    lines << indent + QString::fromUtf16(dayFirst ? u"Д.М" : u"М.Г")
          << indent + QString::fromUtf16(u"Д.М.Г");
    return lines.join(u"\r\n");
}

} // namespace

TEST(VornValuesDates, ParseDateEntry)
{
    // Parts left out come from the default date, 17 March 2016: "5" is 5 March when the day comes
    // first and 1 May when the month does. Two-digit years get 2000 added, so 99 is 2099. With the
    // month first the result is the 1st of the month even when a day was typed: "25121999" gives 1
    // December 1999. One separator at the end is allowed, two are not. An empty middle part counts
    // as 0, so "1..2" is reported as 1.0.2002.
    const DateCase cases[] = {
        {"5", DateOrder::DayFirst, 2016, 3, 5, 0},
        {"5", DateOrder::MonthFirst, 2016, 5, 1, 0},
        {"010299", DateOrder::DayFirst, 2099, 2, 1, 0},
        {"0599", DateOrder::MonthFirst, 2099, 5, 1, 0},
        {"052001", DateOrder::MonthFirst, 2001, 5, 1, 0},
        {"2512", DateOrder::DayFirst, 2016, 12, 25, 0},
        {"25121999", DateOrder::MonthFirst, 1999, 12, 1, 0},
        {" 25-12 ", DateOrder::DayFirst, 2016, 12, 25, 0},
        {"25/12/1999", DateOrder::DayFirst, 1999, 12, 25, 0},
        {"25 12 99.", DateOrder::DayFirst, 2099, 12, 25, 0},
        {"7*8+2015", DateOrder::MonthFirst, 2015, 8, 1, 0},
        {"7.2015", DateOrder::MonthFirst, 2015, 7, 1, 0},
        {"29.2.2016", DateOrder::DayFirst, 2016, 2, 29, 0},
        {"31.02", DateOrder::DayFirst, 0, 0, 0, 2, u"31.2.2016"},
        {"1..2", DateOrder::DayFirst, 0, 0, 0, 2, u"1.0.2002"},
        {"1.1.12345", DateOrder::DayFirst, 0, 0, 0, 2, u"1.1.12345"},
        {"29.2.2015", DateOrder::DayFirst, 0, 0, 0, 2, u"29.2.2015"},
        {"13.2016", DateOrder::MonthFirst, 0, 0, 0, 2, u"1.13.2016"},
        // Every fourth year passes the check; the encoding then refuses 1900.
        {"29.2.1900", DateOrder::DayFirst, 0, 0, 0, 0},
        {"", DateOrder::DayFirst, 0, 0, 0, 1},
        {".5", DateOrder::DayFirst, 0, 0, 0, 1},
        {".", DateOrder::DayFirst, 0, 0, 0, 1},
        {"5..", DateOrder::DayFirst, 0, 0, 0, 1},
        {"1.2.3.4", DateOrder::DayFirst, 0, 0, 0, 1},
        {"12a", DateOrder::DayFirst, 0, 0, 0, 1},
        {"123", DateOrder::DayFirst, 0, 0, 0, 1},
        {"123456789", DateOrder::DayFirst, 0, 0, 0, 1},
        {"1.1.1234567890123", DateOrder::DayFirst, 0, 0, 0, 1},
    };
    const TDateTime defaultDate = EncodeDate(2016, 3, 17);
    // A value that no row produces, with a time part as well, so a write to the result of a
    // rejected entry would be noticed.
    const TDateTime untouched = 12345.5;
    for (const DateCase &c : cases) {
        SCOPED_TRACE(c.text);
        AnsweringPresenter presenter;
        // Installed anew for each row, so the requests counted below belong to that row alone.
        ScopedMessagePresenter installed(presenter);
        TDateTime date = untouched;
        const bool ok = ParseDateEntry(c.text, c.order, DateMessages::Show, date, defaultDate);
        EXPECT_EQ(ok, c.year != 0);
        if (c.year != 0) {
            EXPECT_EQ(date, EncodeDate(c.year, c.month, c.day));
        } else {
            EXPECT_EQ(date, untouched);
        }
        ASSERT_EQ(presenter.requests.size(), c.message == 0 ? 0 : 1);
        // Rows without a message stop here, since the checks below need a recorded box and a
        // rejected entry.
        if (c.message == 0)
            continue;
        const auto &asked = presenter.requests.first();
        EXPECT_EQ(asked.type, mtError);
        EXPECT_EQ(asked.buttons, TMsgDlgButtons {mbOK});
        const QString quoted = u'"' + QString::fromLatin1(c.text) + u'"';
        // Both messages quote the entry and end with the help text. The second also names the date
        // as it was understood, with the missing parts filled in: "31.02" is reported as
        // 31.2.2016.
        const QString expected = c.message == 1 ? QString::fromUtf16(u"Неправильный формат даты: ")
                + quoted + QStringLiteral("\r\n") + helpText(c.order)
                                                : QString::fromUtf16(u"Неправильная дата: ")
                + quoted + QString::fromUtf16(u"\r\nДаты ") + QString::fromUtf16(c.dmy)
                + QString::fromUtf16(u" не существует\r\n") + helpText(c.order);
        EXPECT_EQ(asked.text, expected);
        // Silent: the same answer and no box.
        TDateTime again = untouched;
        EXPECT_FALSE(ParseDateEntry(c.text, c.order, DateMessages::Silent, again, defaultDate));
        // Still the one box from the first call; the silent call added none.
        EXPECT_EQ(presenter.requests.size(), 1);
    }
    EXPECT_EQ(fromAnsi(DateFormatHelp(DateOrder::DayFirst)), helpText(DateOrder::DayFirst));
    EXPECT_EQ(fromAnsi(DateFormatHelp(DateOrder::MonthFirst)), helpText(DateOrder::MonthFirst));
}

TEST(VornValuesBinary, Readers)
{
    // The layout in positions counted from 1: an integer at 1 to 4, a day number at 5 to 8, ticks
    // at 9 to 12, a double at 13 to 20 and single bytes at 21 to 24.
    AnsiString s(24, '\0');
    const std::int32_t minusTwo = -2;
    // Copies the bytes in the machine's own order, so the expected values hold on a little-endian
    // machine.
    std::memcpy(s.data(), &minusTwo, 4);
    const std::int32_t day = 0;
    // Twelve hours at 300 ticks a second: 43200 * 300. Together with day 0 and an offset of 2 this
    // gives noon on 1 January 1900.
    const std::int32_t ticks = 12960000;
    std::memcpy(s.data() + 4, &day, 4);
    std::memcpy(s.data() + 8, &ticks, 4);
    const double value = 2.75;
    std::memcpy(s.data() + 12, &value, 8);
    s[20] = '\x01';
    s[21] = '\x02';
    s[22] = '\x80';
    s[23] = '\x00';

    EXPECT_EQ(ReadInt32At(s, 1), -2);
    // Both ends are included and the lowest byte comes first: 01 02 80 reads as 0x800201. An end
    // before the start gives 0, not an error.
    EXPECT_EQ(ReadUIntLE(s, 21, 23), 0x800201u);
    EXPECT_EQ(ReadUIntLE(s, 21, 21), 1u);
    EXPECT_EQ(ReadUIntLE(s, 21, 20), 0u);
    EXPECT_EQ(ReadUIntLE(s, 1, 4), 0xFFFFFFFEu);
    // More than four bytes: the low 32 bits stay.
    EXPECT_EQ(ReadUIntLE(s, 20, 24), 0x80020100u + std::uint8_t(s[19]));
    EXPECT_DOUBLE_EQ(ReadDoubleAt(s, 13), 2.75);
    EXPECT_DOUBLE_EQ(ReadDoubleAtPlus(s, 13, 1.0), 3.75);
    EXPECT_DOUBLE_EQ(ReadDayTicksAt(s, 5, 2), EncodeDateTime(1900, 1, 1, 12, 0, 0, 0));
    EXPECT_TRUE(ReadBoolAt(s, 21));
    EXPECT_FALSE(ReadBoolAt(s, 24));

    // Too close to the end, or before the start: an error, never a read past the text.
    EXPECT_THROW(ReadInt32At(s, 22), ERangeError);
    EXPECT_THROW(ReadInt32At(s, 0), ERangeError);
    // A double at 18 would need positions 18 to 25, one more than the 24 there are; the calls
    // below overrun in the same way.
    EXPECT_THROW(ReadDoubleAt(s, 18), ERangeError);
    EXPECT_THROW(ReadDayTicksAt(s, 20, 0), ERangeError);
    EXPECT_THROW(ReadBoolAt(s, 25), ERangeError);
    EXPECT_THROW(ReadUIntLE(s, 23, 25), ERangeError);
    EXPECT_THROW(ReadInt32At("", 1), ERangeError);

    // "Дом" in UTF-16 LE, then an odd byte that is no unit.
    const AnsiString wide("\x14\x04\x3E\x04\x3C\x04!", 7);
    EXPECT_EQ(WideBytesToStr(wide, 1, 6), ansi(u"Дом"));
    // The seventh byte has no partner and is dropped, so the result equals that of the six-byte
    // range.
    EXPECT_EQ(WideBytesToStr(wide, 1, 7), ansi(u"Дом"));
    // Positions count bytes, not characters: 3 to 4 is the second letter.
    EXPECT_EQ(WideBytesToStr(wide, 3, 4), ansi(u"о"));
    EXPECT_EQ(WideBytesToStr(wide, 3, 2), "");
    // The range ends at 9 in a text of 7 bytes, which is an error and not a shortened result.
    EXPECT_THROW(WideBytesToStr(wide, 5, 9), ERangeError);
}
