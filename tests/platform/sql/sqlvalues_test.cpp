/*
 * Checks the conversion of values between Variant and the text exchanged with a server, in both
 * directions. Outgoing parameters pass through SqlScalar, which settles their type and gives their
 * canonical text or refuses them; incoming texts pass through sqlValueToVariant or the single
 * parsers for integers, Booleans, amounts and dates. One table of parameters serves both the first
 * test and the last, which reads the produced texts back and writes them again. Parsers with a
 * short path for common forms are tested with inputs on both sides of its limits.
 */
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/sql/sqlquote.h"
#include "platform/sql/sqlscalar.h"
#include "platform/sql/sqlvaluetext.h"
#include "sqltesting.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Wraps raw data as a byte-array Variant, the form in which binary parameters are given here.
Variant bytes(const QByteArray &data)
{
    return VarArrayFromBytes(data);
}

struct TextCase
{
    const char *name;
    // Value and field type. With ftUnknown the form follows from the value itself, otherwise the
    // field type has its say: the same date-time gives a full timestamp under ftUnknown and a bare
    // date under ftDate.
    SqlParam param;
    // Expected bytes, UTF-8 for text. The bytes row passes an explicit length of 3, because a
    // QByteArray built from a plain literal would stop at the embedded zero.
    QByteArray text;
};

// The forms in which PostgreSQL receives parameters and the layer reads values.
const TextCase kTextCases[] = {
    {"integer", {Variant(-42), ftUnknown}, "-42"},
    {"int64", {Variant(9223372036854775807LL), ftUnknown}, "9223372036854775807"},
    {"qword beyond int64", {Variant(18446744073709551615ULL), ftUnknown}, "18446744073709551615"},
    {"Boolean", {Variant(true), ftUnknown}, "t"},
    {"Boolean false", {Variant(false), ftBoolean}, "f"},
    {"float with 17 digits", {Variant(0.1), ftUnknown}, "0.10000000000000001"},
    {"float whole", {Variant(1e20), ftFloat}, "1e+20"},
    {"NaN", {Variant(std::nan("")), ftFloat}, "NaN"},
    {"-infinity", {Variant(-std::numeric_limits<double>::infinity()), ftUnknown}, "-Infinity"},
    {"currency exact", {Variant(Currency::fromRaw(-1234567)), ftUnknown}, "-123.4567"},
    {"currency smallest",
        {Variant(Currency::fromRaw(std::numeric_limits<std::int64_t>::min())), ftCurrency},
        "-922337203685477.5808"},
    {"date-time", {Variant::fromDateTime(EncodeDateTime(2024, 2, 29, 13, 5, 9, 7)), ftUnknown},
        "2024-02-29 13:05:09.007"},
    {"date parameter", {Variant::fromDateTime(EncodeDateTime(2024, 2, 29, 13, 5, 9, 7)), ftDate},
        "2024-02-29"},
    {"time parameter", {Variant::fromDateTime(EncodeTime(23, 59, 58, 0)), ftTime}, "23:59:58"},
    {"date before 1899-12-30", {Variant::fromDateTime(EncodeDate(1812, 9, 7)), ftDateTime},
        "1812-09-07 00:00:00.000"},
    {"Cyrillic text", {Variant(u"Дерево 'ё'"_s), ftUnknown}, "Дерево 'ё'"},
    {"text in an integer parameter", {Variant(u"12"_s), ftInteger}, "12"},
    {"integer in a text parameter", {Variant(12), ftString}, "12"},
    {"Russian decimal text in a float parameter", {Variant(u"1,5"_s), ftFloat}, "1.5"},
    {"bytes", {bytes(QByteArray("a\0b", 3)), ftUnknown}, QByteArray("a\0b", 3)},
    {"text in a blob parameter", {Variant(u"я"_s), ftBlob}, "я"},
};

TEST(SqlScalar, valuesTakeTheFormsOfTheirTypes)
{
    for (const TextCase &c : kTextCases) {
        SCOPED_TRACE(c.name);
        const SqlScalar scalar = SqlScalar::fromParam(c.param);
        EXPECT_FALSE(scalar.isNull());
        EXPECT_EQ(scalar.canonicalText(), c.text);
    }
}

TEST(SqlScalar, nullAndUnassignedAreNull)
{
    // Both an explicit Null and a Variant that was never assigned count as null, whether or not a
    // field type is given.
    for (const SqlParam &p : {SqlParam {Null(), ftInteger}, SqlParam {Variant(), ftUnknown}})
        EXPECT_TRUE(SqlScalar::fromParam(p).isNull());
}

TEST(SqlScalar, valuesNoServerCanTakeAreRefused)
{
    EXPECT_THROW(SqlScalar::fromParam({Variant(u"a\u0000b"_s), ftString}), EDatabaseError);
    // An array of integers is not a byte array and has no form as a parameter.
    EXPECT_THROW(SqlScalar::fromParam({VarArrayOf({1, 2}), ftUnknown}), EDatabaseError);
    // Text that does not convert to the parameter's type raises the Variant layer's error, not a
    // database error, so a caller that catches only EDatabaseError would miss it.
    EXPECT_THROW(SqlScalar::fromParam({Variant(u"abc"_s), ftInteger}), EVariantError);
}

// The conversion to UTF-8 would send another character (U+FFFD or "?") in place of a lone
// surrogate, so the stored text would not be the one given.
TEST(SqlScalar, textsTheServerWouldChangeAreRefusedNamingTheParameter)
{
    // Together the two codes form one valid character, U+1F600. Either one alone, or the two in
    // the wrong order, has no UTF-8 form.
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    const struct
    {
        const char *name;
        QString text;
        TFieldType type;
        QString expected; // empty: accepted
    } cases[] = {
        {"a pair", u"a"_s + high + low + u"b"_s, ftString, {}},
        {"U+0000", u"a\u0000b"_s, ftString,
            u"Текст параметра \"NAME\" содержит символ с кодом 0, сервер его не примет"_s},
        {"a high surrogate at the end", u"ab"_s + high, ftString,
            u"Текст параметра \"NAME\" содержит непарный суррогатный код U+D83D, сервер "
            "сохранил бы вместо него другой символ"_s},
        {"a low surrogate alone", u"a"_s + low + u"b"_s, ftUnknown,
            u"Текст параметра \"NAME\" содержит непарный суррогатный код U+DE00, сервер "
            "сохранил бы вместо него другой символ"_s},
        {"two high surrogates", QString(high) + high + low, ftMemo,
            u"Текст параметра \"NAME\" содержит непарный суррогатный код U+D83D, сервер "
            "сохранил бы вместо него другой символ"_s},
        {"a text for a binary field", u"x"_s + low, ftBlob,
            u"Текст параметра \"NAME\" содержит непарный суррогатный код U+DE00, сервер "
            "сохранил бы вместо него другой символ"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The parameter carries a name here because the message must quote it.
        const SqlParam param {Variant(c.text), c.type, u"NAME"_s};
        // Accepted text must come out as its plain UTF-8 encoding. The loop then moves on, so the
        // refusals checked further down see only bad texts.
        if (c.expected.isEmpty()) {
            EXPECT_EQ(SqlScalar::fromParam(param).canonicalText(), c.text.toUtf8());
            continue;
        }
        // Caught by hand instead of with EXPECT_THROW, as the wording is compared too. For two
        // high surrogates and a low one, the message names the first code, since the second and
        // third make a valid pair.
        try {
            SqlScalar::fromParam(param);
            ADD_FAILURE() << "the text was accepted";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), c.expected);
        }
        // The same text must be refused on the other ways into a statement: as a literal for SQL
        // Server and as a quoted PostgreSQL identifier.
        EXPECT_THROW(tdsLiteral(param), EDatabaseError);
        EXPECT_THROW(pgQuoteIdentifier(c.text), EDatabaseError);
    }
}

struct ReadCase
{
    const char *name;
    TFieldType type;
    // Measured with strlen below, so a row cannot hold an embedded zero.
    const char *text;
    Variant expected;
};

// Currency counts ten-thousandths: 0.00005 is half a unit and goes to the even 0, 0.000051 is just
// above half and goes to 1, and -0.00015 is one and a half units and goes to -2. A zone offset is
// accepted but not applied, so 10:20:30+03 stays 10:20:30. Infinite dates read as null, while an
// infinite float keeps its value. Seconds of 59.9996 round up to a whole minute, which has to
// carry into the next day, also where day numbers are negative.
const ReadCase kReadCases[] = {
    {"Boolean", ftBoolean, "t", Variant(true)},
    {"smallint", ftSmallint, "-32768", Variant(-32768)},
    {"int8 stays Int64", ftLargeint, "5", Variant(5LL)},
    {"float", ftFloat, "-1.5e-3", Variant(-0.0015)},
    {"float infinity", ftFloat, "Infinity", Variant(std::numeric_limits<double>::infinity())},
    {"numeric as currency", ftBCD, "12345678901234.56",
        Variant(Currency::fromRaw(123456789012345600))},
    {"numeric beyond four decimals rounds half to even", ftBCD, "0.00005",
        Variant(Currency::fromRaw(0))},
    {"... and up when above the half", ftBCD, "0.000051", Variant(Currency::fromRaw(1))},
    {"... and odd halves up", ftBCD, "-0.00015", Variant(Currency::fromRaw(-2))},
    {"wide numeric as double", ftFMTBcd, "123456789012345678.5", Variant(123456789012345678.5)},
    {"date", ftDate, "1812-09-07", Variant::fromDateTime(EncodeDate(1812, 9, 7))},
    {"infinite date", ftDate, "infinity", Null()},
    {"time with microseconds", ftTime, "10:20:30.123456",
        Variant::fromDateTime(EncodeTime(10, 20, 30, 123))},
    {"time with zone", ftTime, "10:20:30+03", Variant::fromDateTime(EncodeTime(10, 20, 30, 0))},
    {"timestamp with zone", ftDateTime, "2024-01-02 03:04:05.5+05:30",
        Variant::fromDateTime(EncodeDateTime(2024, 1, 2, 3, 4, 5, 500))},
    {"timestamp rounding into the next day", ftDateTime, "2024-12-31 23:59:59.9996",
        Variant::fromDateTime(EncodeDate(2025, 1, 1))},
    {"... also before 1899-12-30", ftDateTime, "1899-12-28 23:59:59.9996",
        Variant::fromDateTime(EncodeDate(1899, 12, 29))},
    {"... and into it", ftDateTime, "1899-12-29 23:59:59.9996",
        Variant::fromDateTime(EncodeDate(1899, 12, 30))},
    {"negative infinite timestamp", ftDateTime, "-infinity", Null()},
    {"Cyrillic text", ftMemo, "Дерево", Variant(u"Дерево"_s)},
};

TEST(SqlValueText, driverTextsReadAsTheFieldTypesValues)
{
    for (const ReadCase &c : kReadCases) {
        SCOPED_TRACE(c.name);
        const Variant v = sqlValueToVariant(c.type, SqlValue {c.text, qsizetype(strlen(c.text))});
        // The comparison yields only true or false, so the value that was read is printed by hand.
        EXPECT_TRUE(identical(v, c.expected)) << testing::PrintToString(v);
    }
}

TEST(SqlValueText, nullStaysNullAndEmptyStaysEmpty)
{
    // A default SqlValue is a null. A pointer to an empty text with length 0 is a value, so the
    // two must not be told apart by length alone.
    EXPECT_TRUE(sqlValueToVariant(ftInteger, SqlValue()).isNull());
    EXPECT_TRUE(identical(sqlValueToVariant(ftString, SqlValue {"", 0}), Variant(QString())));
}

// Short digit runs and the server's "t"/"f" take a path of their own; every other text reads
// as the general parsers read it, and what neither takes is refused.
TEST(SqlValueText, integersAndBooleansReadOnEveryPathAlike)
{
    // The 18- and 19-digit rows surround the point where a number may no longer fit: any 18 digits
    // fit in 64 bits, 19 may not. "/" and ":" are the characters just before "0" and just after
    // "9", so they catch a digit test that is off by one. A plus sign and surrounding blanks are
    // refused.
    const struct
    {
        const char *text;
        std::optional<std::int64_t> value; // none: refused
    } integers[] = {
        {"0", 0},
        {"7", 7},
        {"007", 7},
        {"-12", -12},
        {"123456789012345678", 123456789012345678},
        {"999999999999999999", 999999999999999999},
        {"1234567890123456789", 1234567890123456789},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+5", std::nullopt},
        {"1a", std::nullopt},
        {"12:", std::nullopt},
        {"/1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto &c : integers) {
        SCOPED_TRACE(c.text);
        // No accepted row expects -1, so a parser that reports success without storing a result is
        // caught.
        std::int64_t value = -1;
        ASSERT_EQ(parseSqlInteger(c.text, value), c.value.has_value());
        // What value holds after a refusal is not checked for integers, unlike for Booleans and
        // amounts below.
        if (c.value) {
            EXPECT_EQ(value, *c.value);
        }
    }
    // The letters "u" and "e" stand next to "t" and "f" in the alphabet, and "tt" begins like a
    // valid text. All three must be refused.
    const struct
    {
        const char *text;
        std::optional<bool> value;
    } booleans[] = {
        {"t", true},
        {"f", false},
        {"T", true},
        {"F", false},
        {"true", true},
        {"FALSE", false},
        {"1", true},
        {"0", false},
        {"", std::nullopt},
        {"x", std::nullopt},
        {"tt", std::nullopt},
        {"u", std::nullopt},
        {"e", std::nullopt},
    };
    for (const auto &c : booleans) {
        SCOPED_TRACE(c.text);
        // Each text is read over both starting values. Whichever the answer is, one round begins
        // with its opposite, and a refused text must leave the starting value as it was.
        for (const bool before : {false, true}) {
            bool value = before;
            ASSERT_EQ(parseSqlBoolean(c.text, value), c.value.has_value());
            EXPECT_EQ(value, c.value.value_or(before));
        }
    }
}

// Amounts of up to 14 digits and 4 decimals and dates as the server prints them take a path of
// their own; every other text reads as the general parsers read it.
TEST(SqlValueText, amountsAndDatesReadOnEveryPathAlike)
{
    // Raw values are ten-thousandths, so "12345.67" is 123456700. Fourteen digits with four
    // decimals make at most 18 digits and fit in 64 bits. With 15 nines before the point the raw
    // value would pass the maximum and is refused, while 922337203685477.5807 is exactly that
    // maximum. A fifth decimal rounds half to even: 1.00005 gives 10000 and 1.00015 gives 10002.
    // Digits may be absent on one side of the point, not on both.
    const struct
    {
        const char *text;
        std::optional<std::int64_t> raw; // none: refused
    } amounts[] = {
        {"0", 0},
        {"-0", 0},
        {"0.00", 0},
        {"12345.67", 123456700},
        {"-15431.25", -154312500},
        {"7.", 70000},
        {".5", 5000},
        {"-.25", -2500},
        {"0.0001", 1},
        {"00012.3400", 123400},
        {"12345678901234", 123456789012340000},
        {"99999999999999.9999", 999999999999999999},
        {"-99999999999999.9999", -999999999999999999},
        {"000000000000000001", 10000},
        {"999999999999999.9999", std::nullopt},
        {"922337203685477.5807", std::numeric_limits<std::int64_t>::max()},
        {"-922337203685477.5808", std::numeric_limits<std::int64_t>::min()},
        {"922337203685477.5808", std::nullopt},
        {"1.23456", 12346},
        {"1.00005", 10000},
        {"1.00015", 10002},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"-.", std::nullopt},
        {"+1", std::nullopt},
        {"1,5", std::nullopt},
        {"1.2.3", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1e5", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto &c : amounts) {
        SCOPED_TRACE(c.text);
        // A marker that no row expects. It must still be there after a refused text.
        Currency value = Currency::fromRaw(-7);
        ASSERT_EQ(parseSqlCurrency(c.text, value), c.raw.has_value());
        EXPECT_EQ(value.raw(), c.raw.value_or(-7));
    }
    // The date value counts days from 1899-12-30, which is 0, so the day before it is -1. 1900 is
    // not a leap year and 2000 is. Year 0, a missing leading zero, other separators and anything
    // after the day are refused.
    const struct
    {
        const char *text;
        std::optional<TDateTime> date; // none: refused
    } dates[] = {
        {"2000-01-01", EncodeDate(2000, 1, 1)},
        {"2024-12-31", EncodeDate(2024, 12, 31)},
        {"0001-01-01", EncodeDate(1, 1, 1)},
        {"9999-12-31", EncodeDate(9999, 12, 31)},
        {"1899-12-30", 0.0},
        {"1899-12-29", -1.0},
        {"2024-02-29", EncodeDate(2024, 2, 29)},
        {"1900-02-28", EncodeDate(1900, 2, 28)},
        {"2000-02-29", EncodeDate(2000, 2, 29)},
        {"1900-02-29", std::nullopt},
        {"2023-02-29", std::nullopt},
        {"2024-04-31", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"2024-00-10", std::nullopt},
        {"2024-01-00", std::nullopt},
        {"0000-01-01", std::nullopt},
        {"2024-1-01", std::nullopt},
        {"2024-01-1", std::nullopt},
        {"12024-01-01", std::nullopt},
        {"2024/01/01", std::nullopt},
        {"2024-01-0a", std::nullopt},
        {"a024-01-01", std::nullopt},
        {"2024-01-011", std::nullopt},
        {"2024-01-01 BC", std::nullopt},
    };
    for (const auto &c : dates) {
        SCOPED_TRACE(c.text);
        const SqlDateText expected = c.date ? SqlDateText::Value : SqlDateText::Invalid;
        // The date alone, then opening a timestamp, alone and with a time after it.
        const TDateTime time = EncodeTime(6, 30, 0, 0);
        // Each date is tried in four texts, so a refused date must also be refused when a valid
        // time follows it. The last form has a "T" and a zone, and still expects 06:30 because the
        // offset is not applied.
        const struct
        {
            // Owns its characters, as two of the forms are joined at run time and the parsers only
            // get a view.
            std::string text;
            SqlDateText (*parse)(std::string_view, TDateTime &);
            TDateTime time;
        } forms[] = {
            {c.text, parseSqlDate, 0},
            {c.text, parseSqlDateTime, 0},
            {std::string(c.text) + " 06:30:00", parseSqlDateTime, time},
            {std::string(c.text) + "T06:30:00+03", parseSqlDateTime, time},
        };
        for (const auto &form : forms) {
            SCOPED_TRACE(form.text);
            TDateTime value = -7;
            ASSERT_EQ(form.parse(form.text, value), expected);
            if (c.date) {
                // Date and time are composed, not added: by the TDateTime convention the time part
                // of a day before 1899-12-30 counts away from zero, so 06:00 on day -1 is -1.25.
                EXPECT_EQ(value, ComposeDateTime(*c.date, form.time));
            }
        }
    }
}

// Every month's first and last days (and the days after them) of every year the system holds,
// and every day of the years around the century turns, read as the calendar gives them.
TEST(SqlValueText, datesOfEveryYearReadAsTheCalendarGivesThem)
{
    // Takes TryEncodeDate as the reference both for whether a date exists and for its value, so
    // the parser's own calendar arithmetic is compared with a separate one.
    const auto check = [](int year, int month, int day) {
        // Room for a five-digit year: "10000-01-01" needs 12 bytes with its terminator.
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
        TDateTime expected = 0;
        const bool valid = TryEncodeDate(year, month, day, expected);
        TDateTime value = -7;
        const SqlDateText read = parseSqlDate(text, value);
        // The value counts only for a valid date. A failure is added just on a mismatch, which
        // keeps the roughly 720000 calls from the first loop down to a plain comparison.
        if (read != (valid ? SqlDateText::Value : SqlDateText::Invalid)
            || (valid && value != expected))
            ADD_FAILURE() << text << " read as " << value << ", expected " << expected;
    };
    for (int year = 1; year <= 9999; ++year) {
        for (int month = 1; month <= 12; ++month) {
            // Months end on day 28, 29, 30 or 31, so these days hold each month's last day and the
            // one after it. Day 32 is wrong in every month.
            for (const int day : {1, 28, 29, 30, 31, 32})
                check(year, month, day);
        }
    }
    // Eight years from each start. 1896 to 1903 crosses 1900, a century year without a leap day,
    // and 1996 to 2003 crosses 2000, which has one. 9996 runs on into five-digit years.
    for (const int first : {1, 96, 396, 1596, 1896, 1996, 2096, 9996}) {
        for (int year = first; year < first + 8; ++year) {
            for (int month = 1; month <= 12; ++month) {
                // Starts at 0, a day no month has.
                for (int day = 0; day <= 31; ++day)
                    check(year, month, day);
            }
        }
    }
    // The nearest days outside the range of years, one on each side.
    check(0, 12, 31);
    check(10000, 1, 1);
}

TEST(SqlValueText, textNotOfTheTypesFormRaises)
{
    // Each text is close to something valid. NaN and an exponent are fine for a float but not for
    // an exact amount, and 922337203685477.5808 is one ten-thousandth above the largest one.
    const struct
    {
        TFieldType type;
        const char *text;
    } cases[] = {
        {ftInteger, "12a"},
        {ftInteger, ""},
        {ftBoolean, "yes"},
        {ftBCD, "NaN"},
        {ftBCD, "922337203685477.5808"},
        {ftBCD, "1e5"},
        {ftDate, "2024-02-30"},
        {ftDate, "0044-03-15 BC"},
        {ftDateTime, "2024-01-02 25:00:00"},
        {ftTime, "10:61:00"},
        {ftDateTime, "2024-01-02T03:04:05x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // A parser's refusal must surface as an exception here, not as a null or a default value
        // that would pass for data.
        EXPECT_THROW(sqlValueToVariant(c.type, SqlValue {c.text, qsizetype(strlen(c.text))}),
            EDatabaseError);
    }
}

TEST(SqlValueText, everyParameterFormReadsBack)
{
    for (const TextCase &c : kTextCases) {
        SCOPED_TRACE(c.name);
        // Reading needs a field type. The declared one is used if there is one; an undeclared date
        // value was written as a timestamp and is therefore read as ftDateTime.
        const TFieldType type = c.param.dataType != ftUnknown ? c.param.dataType
            : c.param.value.type() == varDate                 ? ftDateTime
                                                              : ftUnknown;
        // Rows left without a type have nothing to read them by, and string and blob rows are not
        // covered by this round trip.
        if (type == ftUnknown || type == ftString || type == ftBlob)
            continue;
        const Variant back = sqlValueToVariant(type, SqlValue {c.text.constData(), c.text.size()});
        // Texts are compared, not Variants, because writing may drop part of the value: the ftDate
        // row starts with a time of 13:05:09.007 and reads back as midnight. NaN would not equal
        // itself either, while its text does.
        EXPECT_EQ(SqlScalar::fromParam({back, type}).canonicalText(), c.text);
    }
}

} // namespace
} // namespace kiv
