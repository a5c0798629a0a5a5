/*
 * Checks the helpers that turn variants into display and SQL text, index and compare variants, map
 * variant types to field types, join and save strings, and shift colours. Most tests walk a table
 * of cases, with a trace that names the failing one. The format settings are shared state: display
 * texts follow them and SQL literals must not. A test that needs other separators installs them
 * through a scoped object, and the rest expect a decimal comma and a no-break space between
 * thousands.
 */
#include "foundation/kivsys.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/datetime.h"
#include "platform/core/formatsettings.h"
#include "platform/core/streammemory.h"
#include "platform/core/varianttesting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Looks like an ordinary space in an editor, so it is written by its code.
const QChar kNbsp(0x00A0);

// The text with "_" standing for the thousand separator (a no-break space).
QString grouped(QString text)
{
    return text.replace(u'_', kNbsp);
}

// The date counts whole days and the time is a fraction of a day, so their sum is one moment. With
// the time left at zero the value is a pure date; with 1899-12-30, day zero, it is a pure time.
TDateTime at(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return EncodeDate(y, m, d) + EncodeTime(h, n, s, 0);
}

TEST(KivValueTexts, DisplayTexts)
{
    struct Case
    {
        const char *name;
        Variant value;
        QString display;
        QString plain; // "<kept>" when the plain text is left unchanged
    };
    const QString kept = u"<kept>"_s;
    // Display texts use a fixed number of decimals by type, three for single, six for double and
    // two for currency, while the plain text keeps only the digits needed: 1234.5 as a single
    // gives "1 234,500" and "1234,5". Integers are not grouped. Empty, null and unlisted types
    // display as one space, not as an empty string.
    const Case cases[] = {
        {"empty", Variant(), u" "_s, kept},
        {"null", Null(), u" "_s, kept},
        {"integer", Variant(-1234567), u"-1234567"_s, u"-1234567"_s},
        {"smallint", Variant(short(12)), u"12"_s, u"12"_s},
        {"int64", Variant(std::int64_t(1) << 40), u"1099511627776"_s, u"1099511627776"_s},
        {"byte is not listed", Variant(static_cast<unsigned char>(7)), u" "_s, kept},
        {"single", Variant(1234.5f), grouped(u"1_234,500"_s), u"1234,5"_s},
        {"double", Variant(1234567.125), grouped(u"1_234_567,125000"_s), u"1234567,125"_s},
        {"currency", Variant(Currency::fromDouble(-1234.5)), grouped(u"-1_234,50"_s), u"-1234,5"_s},
        {"date", date(at(2024, 3, 15)), u"15.03.2024"_s, kept},
        {"time", date(at(1899, 12, 30, 7, 5, 9)), u"07:05:09"_s, kept},
        {"date and time", date(at(2024, 3, 15, 23, 59, 1)), u"15.03.2024 23:59:01"_s, kept},
        {"string in quotes", Variant(u"it's"_s), u"'it's'"_s, kept},
        {"true", Variant(true), u"Да!"_s, kept},
        {"false", Variant(false), u"Нет!"_s, kept},
        {"array", VarArrayOf({1, 2}), u"(VArray)"_s, kept},
        {"error", Variant::fromError(5), u"(VError)"_s, kept},
        {"unknown", Variant::fromInterface(nullptr), u"(VUnknown)"_s, kept},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so that a plain text left over from the previous case cannot pass
        // for a result.
        QString plain = kept;
        EXPECT_EQ(VarToDisplayText(c.value, plain, u'\''), c.display);
        EXPECT_EQ(plain, c.plain);
        // The variant without a plain text must agree with the full one.
        EXPECT_EQ(VarDisplayText(c.value, u'\''), c.display);
    }
}

TEST(KivValueTexts, DisplayTextsUseTheSettingsSeparators)
{
    TFormatSettings settings;
    settings.TimeSeparator = u'-';
    settings.DateSeparator = u'/';
    // The changed separators stay in force until this object leaves the test's scope.
    ScopedFormatSettings scoped(settings);
    EXPECT_EQ(VarDisplayText(date(at(1899, 12, 30, 7, 5, 9)), u'"'), u"07-05-09"_s);
    EXPECT_EQ(VarDisplayText(date(at(2024, 3, 15)), u'"'), u"15/03/2024"_s);
    // The dots and colons of a pattern are placeholders that give way to the separators in the
    // settings.
    EXPECT_EQ(LocalizeDateTimeFormat(u"dd.mm.yyyy hh:nn"_s), u"dd/mm/yyyy hh-nn"_s);
    EXPECT_EQ(FormatDateTimeLocal(u"dd.mm hh:nn"_s, at(2024, 3, 15, 10, 30)), u"15/03 10-30"_s);
    // Positions count from one, and zero means not found: in "10-30" the time separator "-" is the
    // third character, while the date separator "/" does not occur.
    EXPECT_EQ(TimeSeparatorPos(u"10-30"_s), 3);
    EXPECT_EQ(DateSeparatorPos(u"10-30"_s), 0);
    EXPECT_EQ(DateSeparatorPos(u"1/2"_s), 2);
}

TEST(KivValueTexts, QuotedText)
{
    struct Case
    {
        const char *name;
        QString text;
        QChar quote;
        // Encloses the text and is doubled wherever it occurs inside it.
        bool backquote;
        QString expected;
    };
    // The enclosing quotes come on top of the doubled ones, so 'x' ends up with three at each end.
    // With the flag a backquote first becomes an apostrophe and is then doubled like any other.
    const Case cases[] = {
        {"empty", QString(), u'\'', false, u"''"_s},
        {"plain", u"abc"_s, u'\'', false, u"'abc'"_s},
        {"quote doubled", u"O'Brien"_s, u'\'', false, u"'O''Brien'"_s},
        {"quote at both ends", u"'x'"_s, u'\'', false, u"'''x'''"_s},
        {"backquote kept without the flag", u"a`b"_s, u'\'', false, u"'a`b'"_s},
        {"backquote becomes two apostrophes", u"a`b"_s, u'\'', true, u"'a''b'"_s},
        {"double quotes", u"say \"hi\""_s, u'"', true, u"\"say \"\"hi\"\"\""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuotedText(c.text, c.quote, c.backquote), c.expected);
    }
}

TEST(KivValueTexts, SQLLiterals)
{
    struct Case
    {
        const char *name;
        Variant value;
        QString expected;
    };
    // Numbers take a decimal point and no grouping, a date always carries its time part, and
    // booleans become 1 and 0. Dates and texts come back without quotes, so adding them is left to
    // the caller.
    const Case cases[] = {
        {"double", Variant(-1234.5), u"-1234.5"_s},
        {"single", Variant(0.25f), u"0.25"_s},
        {"currency", Variant(Currency::fromDouble(1234567.89)), u"1234567.89"_s},
        {"date", date(at(2024, 3, 5, 7, 8, 9)), u"2024-03-05 07:08:09"_s},
        {"date only", date(at(2024, 3, 5)), u"2024-03-05 00:00:00"_s},
        {"true", Variant(true), u"1"_s},
        {"false", Variant(false), u"0"_s},
        {"integer", Variant(42), u"42"_s},
        {"text is not quoted", Variant(u"O'Brien"_s), u"O'Brien"_s},
        {"null is empty", Null(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VarToSQLLiteral(c.value), c.expected);
    }
    TFormatSettings colon;
    // Were the settings consulted, the time would now read 07.08.09.
    colon.TimeSeparator = u'.';
    ScopedFormatSettings scoped(colon);
    EXPECT_EQ(VarToSQLLiteral(date(at(2024, 3, 5, 7, 8, 9))), u"2024-03-05 07:08:09"_s)
        << "independent of the settings";
}

TEST(KivValueTexts, FloatToSQLTextDropsBlanks)
{
    // An ordinary space and a no-break space are both dropped as thousand separators, and the
    // decimal comma becomes a point.
    EXPECT_EQ(FloatToSQLText(Variant(u"1 234,5"_s)), u"1234.5"_s);
    EXPECT_EQ(FloatToSQLText(Variant(grouped(u"1_000,25"_s))), u"1000.25"_s);
    EXPECT_EQ(FloatToSQLText(Variant(1e-5)), u"1E-5"_s);
}

TEST(KivVariants, ElementsAndEquality)
{
    // Bounds 5 to 7 instead of a zero base, to show that VarElement counts from the first element
    // whatever the low bound is.
    Variant bounded = VarArrayCreate({5, 7}, varVariant);
    VarArrayPut(bounded, 50, 5);
    VarArrayPut(bounded, 60, 6);
    VarArrayPut(bounded, 70, 7);
    EXPECT_EQ(VarElementCount(bounded), 3);
    EXPECT_EQ(VarElementCount(Variant(1)), 1);
    EXPECT_EQ(VarElement(bounded, 0).toInt(), 50);
    // Negative indexes count from the end: of three elements, -1 is the last and -3 the first.
    EXPECT_EQ(VarElement(bounded, -1).toInt(), 70);
    EXPECT_EQ(VarElement(bounded, -3).toInt(), 50);
    EXPECT_THROW(VarElement(bounded, 3), EVariantBadIndexError);
    // A scalar behaves like an array of one element, so 0 and -1 both reach it and 1 is out of
    // range.
    EXPECT_EQ(VarElement(Variant(9), 0).toInt(), 9);
    EXPECT_EQ(VarElement(Variant(9), -1).toInt(), 9);
    EXPECT_THROW(VarElement(Variant(9), 1), EVariantError);

    struct Case
    {
        const char *name;
        Variant a, b;
        bool equal;
    };
    // Scalars are compared by value across types, but texts by case. Arrays need equal length and
    // equal elements, wherever their bounds lie: 0 to -1 and 3 to 2 are both empty and so equal.
    // An array of one element equals the bare value, though a nested array does not equal a text.
    const Case cases[] = {
        {"null and empty text", Null(), Variant(QString()), true},
        {"integer and double", Variant(1), Variant(1.0), true},
        {"integer and its text", Variant(5), Variant(u"5"_s), true},
        {"texts by case", Variant(u"a"_s), Variant(u"A"_s), false},
        {"arrays of different length", VarArrayOf({1, 2}), VarArrayOf({1, 2, 3}), false},
        {"arrays element by element", VarArrayOf({1, u"x"_s}), VarArrayOf({u"1"_s, u"x"_s}), true},
        {"one element against a scalar", VarArrayOf({7}), Variant(7), true},
        {"two empty arrays", VarArrayCreate({0, -1}, varVariant),
            VarArrayCreate({3, 2}, varVariant), true},
        {"nested array against text", VarArrayOf({VarArrayOf({1})}), VarArrayOf({u"1"_s}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VarValuesEqual(c.a, c.b), c.equal);
        // The arguments are swapped on purpose, so this also checks that order does not matter and
        // that both functions agree, scalars included.
        EXPECT_EQ(VarArraysEqual(c.b, c.a), c.equal);
    }
}

TEST(KivVariants, FieldTypesOfVariantTypes)
{
    struct Case
    {
        TVarType type;
        TFieldType expected;
    };
    // The field type need not have the same width: a word can reach 65535, more than a signed
    // 16-bit field holds, and goes to ftInteger, while the wider unsigned types go to ftFloat.
    // Types with no matching field give ftUnknown.
    const Case cases[] = {
        {varSmallint, ftSmallint},
        {varShortInt, ftSmallint},
        {varByte, ftSmallint},
        {varInteger, ftInteger},
        {varWord, ftInteger},
        {varSingle, ftFloat},
        {varDouble, ftFloat},
        {varLongWord, ftFloat},
        {varQWord, ftFloat},
        {varCurrency, ftBCD},
        {varDate, ftDateTime},
        {varOleStr, ftString},
        {varString, ftString},
        {varBoolean, ftBoolean},
        {varInt64, ftLargeint},
        {varNull, ftUnknown},
        {varVariant, ftUnknown},
        {varDispatch, ftUnknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(VarTypeToFieldType(c.type), c.expected);
    }
}

TEST(KivTexts, JoinStringsAndStripFileExt)
{
    OwnedPtr<TStringList> lines(TStringList::Create());
    EXPECT_EQ(JoinStrings(lines.get(), 0, u";"_s), QString());
    lines->Add(u"a"_s);
    lines->Add(u"b"_s);
    lines->Add(u"c"_s);
    EXPECT_EQ(JoinStrings(lines.get(), 2, u";"_s), u"a;b"_s);
    // A negative count takes all lines, and a count above the number of lines is cut down to it.
    EXPECT_EQ(JoinStrings(lines.get(), -5, u";"_s), u"a;b;c"_s);
    EXPECT_EQ(JoinStrings(lines.get(), 4, u", "_s), u"a, b, c"_s);
    EXPECT_EQ(JoinStrings(nullptr, 1, u";"_s), QString());

    EXPECT_EQ(StripFileExt(u"report"_s), u"report"_s);
    EXPECT_EQ(StripFileExt(u"lib/KIVLib.so"_s), u"lib/KIVLib"_s);
    // The extension is removed wherever it occurs, not only at the end: ".txt" goes twice and
    // "a.b" remains.
    EXPECT_EQ(StripFileExt(u"a.txt.b.txt"_s), u"a.b"_s);
    // A dot in a directory name does not start an extension.
    EXPECT_EQ(StripFileExt(u"dir.d/name"_s), u"dir.d/name"_s);
}

TEST(KivTexts, SavingStringsAndTexts)
{
    OwnedPtr<TStringList> lines(TStringList::Create());
    lines->Add(u"Итог"_s);
    TMemoryStream stream;
    // An empty result means success; otherwise the error text comes back.
    EXPECT_EQ(SaveStringsToStream(lines.get(), &stream), QString());
    // The size is in UTF-8 bytes: four Cyrillic letters of two bytes each and the line break make
    // 9.
    EXPECT_EQ(stream.Size(), QByteArray("Итог\n").size());
    EXPECT_FALSE(SaveStringsToStream(lines.get(), nullptr).isEmpty());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"out.txt"_s);
    EXPECT_EQ(SaveTextToFile(u"первая"_s, file), QString());
    // A second save replaces the contents instead of adding to them, as the reading below
    // confirms.
    EXPECT_EQ(SaveTextToFile(u"вторая"_s, file), QString());
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(read.readAll()), u"вторая"_s);
    // A file that cannot be created raises an exception here instead of returning a text.
    EXPECT_THROW(SaveTextToFile(u"x"_s, dir.filePath(u"missing/out.txt"_s)), EFCreateError);
}

TEST(KivColors, LightenAndDarkenMoveEachChannelTowardTheMiddle)
{
    struct Case
    {
        TColor color;
        TColor lightened;
        TColor darkened;
    };
    // The step is half the distance to the nearer end of the range, rounded down, and is added or
    // subtracted. For 128 that is 127 / 2 = 63, giving 191 and 65. At 0 and 255 the step is zero,
    // so black and white stay as they are.
    const Case cases[] = {
        {clBlack, clBlack, clBlack},
        {clWhite, clWhite, clWhite},
        {RGBToColor(128, 128, 128), RGBToColor(191, 191, 191), RGBToColor(65, 65, 65)},
        // Channels move independently: red 200 (step 27), green 1 (step 0), blue 64 (step 32).
        {RGBToColor(200, 1, 64), RGBToColor(227, 1, 96), RGBToColor(173, 1, 32)},
        // A system colour is resolved first: without an application object the classic palette's
        // window colour is white.
        {clWindow, clWhite, clWhite},
        {clInfoBk, RGBToColor(255, 255, 240), RGBToColor(255, 255, 210)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(LightenColor(c.color), c.lightened);
        EXPECT_EQ(DarkenColor(c.color), c.darkened);
    }
    // Runs through every grey level, so that rounding near either end cannot push a channel the
    // wrong way.
    for (int v = 0; v <= 255; ++v) {
        const TColor grey = RGBToColor(v, v, v);
        EXPECT_GE(GetRValue(LightenColor(grey)), v);
        EXPECT_LE(GetRValue(DarkenColor(grey)), v);
        // Equal channels must take equal steps, or a grey would gain a tint.
        EXPECT_EQ(GetBValue(LightenColor(grey)), GetRValue(LightenColor(grey)));
    }
}

} // namespace
} // namespace kiv
