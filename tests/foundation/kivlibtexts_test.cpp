/*
 * Pins down the results of small helpers for lists, texts, numbers, dates, keys, font suffixes,
 * streams, program arguments and components, mostly through tables of inputs and expected results.
 * Positions in texts count from 1, and the reading helpers move the position they are given, so
 * checks that share one position depend on their order. Format settings, clock, program arguments
 * and work date reach beyond a single call, so the tests that need them set them first, through a
 * scoped object or with an explicit reset at the end.
 */
#include "foundation/kivlib.h"
#include "foundation/kivlibmore.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/clock.h"
#include "platform/core/environment.h"
#include "platform/core/exceptions.h"
#include "platform/core/formatsettings.h"
#include "platform/core/streamstring.h"
#include "platform/core/varianttesting.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

TEST(KivLibLists, PosInListFindsWholeItemsIgnoringCase)
{
    struct Case
    {
        QString value, list;
        int position;
    };
    // The result is a place in the text and not an item number. The first item gives 1, and a
    // later one gives the place of the separator before it: in "A;B;C" B gives 2 and C gives 4. An
    // empty value matches an empty item, so "A;" gives 2, while "A;B" has no empty item and gives
    // 0.
    const Case cases[] = {
        {u"b"_s, u"A;B;C"_s, 2},
        {u"B"_s, u"AB;C"_s, 0},
        {u"abc"_s, u"ABC"_s, 1},
        {u"a"_s, u"A;B"_s, 1},
        {u"C"_s, u"A;B;C"_s, 4},
        {u"б"_s, u"А;Б"_s, 2},
        {u"A;"_s, u"A"_s, 1},
        {u"A"_s, u"AA;BA"_s, 0},
        {u""_s, u""_s, 1},
        {u""_s, u"A;;B"_s, 2},
        {u""_s, u";A"_s, 1},
        {u""_s, u"A;"_s, 2},
        {u""_s, u"A;B"_s, 0},
        {u"X"_s, u""_s, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.value + u" in "_s + c.list).toStdString());
        EXPECT_EQ(PosInList(c.value, c.list), c.position);
        EXPECT_EQ(InList(c.value, c.list), c.position > 0);
    }
}

TEST(KivLibLists, JoinTakesOnlyTheChosenNonEmptyTexts)
{
    struct Case
    {
        QString a, b;
        bool takeA, takeB;
        QString semicolon, comma;
    };
    // The separator appears only when both texts are chosen and neither is empty, so a result
    // never starts or ends with a stray one. The semicolon stands alone, the comma is followed by
    // a space.
    const Case cases[] = {
        {u"A"_s, u"B"_s, true, true, u"A;B"_s, u"A, B"_s},
        {u""_s, u"X"_s, true, true, u"X"_s, u"X"_s},
        {u"A"_s, u""_s, true, true, u"A"_s, u"A"_s},
        {u"A"_s, u"B"_s, true, false, u"A"_s, u"A"_s},
        {u"A"_s, u"B"_s, false, true, u"B"_s, u"B"_s},
        {u"A"_s, u"B"_s, false, false, u""_s, u""_s},
        {u""_s, u""_s, true, true, u""_s, u""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.a + u'|' + c.b).toStdString());
        EXPECT_EQ(JoinSemicolon(c.a, c.b, c.takeA, c.takeB), c.semicolon);
        EXPECT_EQ(JoinComma(c.a, c.b, c.takeA, c.takeB), c.comma);
    }
}

TEST(KivLibLists, DelimitedPiecesAndListItems)
{
    // Each call returns the text up to the next delimiter and leaves the position just behind that
    // delimiter. In "ab;;c" the first call moves it from 1 to 4, past the semicolon at 3.
    int position = 1;
    EXPECT_EQ(ReadDelimited(u"ab;;c"_s, u";"_s, position), u"ab"_s);
    EXPECT_EQ(position, 4);
    EXPECT_EQ(ReadDelimited(u"ab;;c"_s, u";"_s, position), u""_s);
    EXPECT_EQ(position, 5);
    EXPECT_EQ(ReadDelimited(u"ab;;c"_s, u";"_s, position), u"c"_s);
    EXPECT_EQ(position, 6);
    EXPECT_EQ(ReadDelimited(u"ab;;c"_s, u";"_s, position), u""_s);
    // At the end of the text the position stays at length plus one. A loop has to stop on the
    // position, because an empty result is also a proper piece, as the second call shows.
    EXPECT_EQ(position, 6);

    struct Case
    {
        QString text, delimiter;
        QStringList pieces;
    };
    // A delimiter closes a piece and does not open another, so "a;b;" gives two pieces and ";"
    // gives one empty piece. An empty text gives none, and with an empty delimiter the whole text
    // is one piece.
    const Case cases[] = {
        {u"a;b;c"_s, u";"_s, {u"a"_s, u"b"_s, u"c"_s}},
        {u"a;;b"_s, u";"_s, {u"a"_s, u""_s, u"b"_s}},
        {u"a;b;"_s, u";"_s, {u"a"_s, u"b"_s}},
        {u";"_s, u";"_s, {u""_s}},
        {u""_s, u";"_s, {}},
        {u"a, b"_s, u", "_s, {u"a"_s, u"b"_s}},
        {u"a;b"_s, u""_s, {u"a;b"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const OwnedPtr<TStringList> list = SplitToList(c.text, c.delimiter);
        EXPECT_EQ(list->toStringList(), c.pieces);
    }
    // The target is not cleared: new pieces go behind the strings that are already there.
    OwnedPtr<TStringList> kept(TStringList::Create());
    kept->Add(u"old"_s);
    SplitToStrings(kept.get(), u"x|y"_s, u"|"_s);
    EXPECT_EQ(kept->toStringList(), (QStringList {u"old"_s, u"x"_s, u"y"_s}));
    // A null target is accepted and nothing happens; the call only has to return.
    SplitToStrings(nullptr, u"x|y"_s, u"|"_s);

    const QString list = u"ID;;NAME"_s;
    // Items count from 0, unlike positions in a text. Index 1 is a real empty item and indexes 3
    // and 4 lie past the end, yet all three give an empty text, so the result cannot tell them
    // apart.
    const QStringList items {u"ID"_s, u""_s, u"NAME"_s, u""_s, u""_s};
    for (int index = 0; index < items.size(); ++index)
        EXPECT_EQ(ListItemAt(list, index), items.at(index)) << index;
    EXPECT_EQ(ListItemAt(list, -1), u""_s);
}

TEST(KivLibTexts, PiecesOfSeparatedTexts)
{
    struct Case
    {
        QString text, separator;
        int number;
        QString piece;
    };
    // Pieces count from 1, and 0 is taken as 1. A number past the last piece gives an empty text,
    // the same as an empty piece does. With an empty separator the whole text is piece 1.
    const Case cases[] = {
        {u"a,b,c"_s, u","_s, 1, u"a"_s},
        {u"a,b,c"_s, u","_s, 0, u"a"_s},
        {u"a,b,c"_s, u","_s, 2, u"b"_s},
        {u"a,b,c"_s, u","_s, 3, u"c"_s},
        {u"a,b,c"_s, u","_s, 4, u""_s},
        {u"abc"_s, u","_s, 1, u"abc"_s},
        {u"abc"_s, u","_s, 2, u""_s},
        {u"a::b::c"_s, u"::"_s, 2, u"b"_s},
        {u"a::b::c"_s, u"::"_s, 3, u"c"_s},
        {u"a,,c"_s, u","_s, 2, u""_s},
        {u"abc"_s, u""_s, 1, u"abc"_s},
        {u"abc"_s, u""_s, 2, u""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.text + u" #"_s + QString::number(c.number)).toStdString());
        EXPECT_EQ(ExtractPiece(c.text, c.separator, c.number), c.piece);
    }

    EXPECT_EQ(TextBefore(u"name.ext.bak"_s, u"."_s), u"name"_s);
    EXPECT_EQ(TextBefore(u"name"_s, u"."_s), u"name"_s);
    EXPECT_EQ(TextAfterLast(u"a.b.c"_s, u"."_s), u"c"_s);
    EXPECT_EQ(TextAfterLast(u"abc"_s, u"."_s), u"abc"_s);
    EXPECT_EQ(TextAfterLast(u"a.b."_s, u"."_s), u""_s);
    // Each rest is taken after the first separator: "a---b" leaves "-b", not "b".
    EXPECT_EQ(TextAfterLast(u"a---b"_s, u"--"_s), u"-b"_s);
}

TEST(KivLibTexts, longTextsKeepTheirEnd)
{
    // Long enough to show any cut at a fixed length: the wanted piece starts behind more than 1500
    // characters.
    const QString head = QString(1500, u'x');
    const QString text = head + u";tail;end"_s;
    EXPECT_EQ(ExtractPiece(text, u";"_s, 3), u"end"_s);
    EXPECT_EQ(TextAfterLast(u"a;"_s + head + u"END"_s, u";"_s), head + u"END"_s);
}

TEST(KivLibTexts, ShortPersonNameGivesSurnameAndInitials)
{
    // Runs of spaces separate words just as one space does, words after the third are dropped, and
    // a missing name leaves no lone dot behind.
    const std::pair<QString, QString> cases[] = {
        {u"Иванов Иван Иванович"_s, u"Иванов И.И."_s},
        {u"Петрова Анна"_s, u"Петрова А."_s},
        {u"Сидоров  Олег   Петрович "_s, u"Сидоров О.П."_s},
        {u"Smith John Paul Jones"_s, u"Smith J.P."_s},
        {u"Иванов"_s, u"Иванов"_s},
        {u""_s, u""_s},
    };
    for (const auto &[full, shortName] : cases) {
        SCOPED_TRACE(full.toStdString());
        EXPECT_EQ(ShortPersonName(full), shortName);
    }
}

TEST(KivLibTexts, NumberTexts)
{
    // With these settings the decimal separator is a comma, which the texts below rely on.
    ScopedFormatSettings settings {TFormatSettings()};
    EXPECT_TRUE(IsNumber(u"12,5"_s));
    EXPECT_TRUE(IsNumber(u"-3"_s));
    EXPECT_FALSE(IsNumber(u"12.5x"_s));
    EXPECT_FALSE(IsNumber(u""_s));

    // Leading zeros keep the width, so "0099" becomes "0100"; the text grows only when the digits
    // run out, as with "99". A negative number moves towards zero: "-005" becomes "-004".
    const std::pair<QString, QString> increments[] = {
        {u"0099"_s, u"0100"_s},
        {u"99"_s, u"100"_s},
        {u"7"_s, u"8"_s},
        {u"-005"_s, u"-004"_s},
        {u"000"_s, u"001"_s},
    };
    for (const auto &[text, next] : increments)
        EXPECT_EQ(IncNumberText(text), next) << text.toStdString();
    EXPECT_THROW(IncNumberText(u"12a"_s), EConvertError);
    // This is the largest signed 64-bit value. It can be read, but one more does not fit, so the
    // error is an overflow and not a conversion error.
    EXPECT_THROW(IncNumberText(u"9223372036854775807"_s), EIntOverflow);

    // The width includes the minus sign, so -5 in width 4 has three digits. It is a minimum: a
    // longer number is never cut.
    const std::tuple<std::int64_t, int, QString> padded[] = {
        {-5, 4, u"-005"_s},
        {5, 4, u"0005"_s},
        {12345, 3, u"12345"_s},
        {-12345, 3, u"-12345"_s},
        {0, 2, u"00"_s},
        {7, 0, u"7"_s},
    };
    for (const auto &[value, width, text] : padded)
        EXPECT_EQ(IntToZeroPadded(value, width), text) << value << " " << width;

    // Zero gives an empty text and not "0,00". Other values are padded on the left and shown with
    // two decimals.
    EXPECT_EQ(FloatFigures(0), u""_s);
    EXPECT_EQ(FloatFigures(1234.5), u"        1234,50"_s);
}

TEST(KivLibTexts, FloatCompareAndPower)
{
    // Values count as equal within an absolute tolerance: a difference of 0.00009 still gives 0,
    // while 0.0002 decides the order.
    const std::tuple<double, double, int> cases[] = {
        {1.0, 1.00005, 0},
        {1.0, 1.0002, -1},
        {1.0002, 1.0, 1},
        {0.0, -0.00009, 0},
        {-5.0, 5.0, -1},
    };
    for (const auto &[a, b, order] : cases)
        EXPECT_EQ(FloatCompare(a, b), order) << a << " " << b;

    EXPECT_NEAR(double(FloatPower(2, 10)), 1024.0, 1e-9);
    EXPECT_NEAR(double(FloatPower(9, 0.5)), 3.0, 1e-12);
    // The base must be above zero even for the exponent 2, where squaring would have a result. The
    // catch block is there to compare the message as well as the exception type.
    for (long double base : {0.0L, -4.0L}) {
        try {
            FloatPower(base, 2);
            ADD_FAILURE() << "no exception for " << double(base);
        } catch (const EInvalidOp &e) {
            EXPECT_EQ(e.message(), u"Основание степени должно быть положительным числом"_s);
        }
    }
}

TEST(KivLibTexts, DateTextUsesTheSettingsSeparator)
{
    ScopedFormatSettings settings {TFormatSettings()};
    // Noon is added to show that the time of day does not reach the text.
    const TDateTime date = EncodeDate(2024, 3, 5) + 0.5;
    EXPECT_EQ(DateText(date), u"05.03.2024"_s);
    TFormatSettings slashes;
    slashes.DateSeparator = u'/';
    ScopedFormatSettings other(slashes);
    EXPECT_EQ(DateText(date), u"05/03/2024"_s);
}

TEST(KivLibKeys, DigitCharsAndBack)
{
    // Above 9 the digits run on from 'A' in character order and do not stop at 'Z': 35 is 'Z', 36
    // is the next character '[', and 40 is 'A' plus 30, which is '_'.
    const std::pair<int, QChar> cases[] = {
        {0, u'0'},
        {9, u'9'},
        {10, u'A'},
        {15, u'F'},
        {35, u'Z'},
        {36, u'['},
        {37, u'\\'},
        {40, u'_'},
    };
    for (const auto &[value, c] : cases) {
        EXPECT_EQ(DigitChar(value), c) << value;
        EXPECT_EQ(CharDigit(c), value) << value;
    }
    // The colon comes right after '9' but belongs to neither range, so it must not be read as 10.
    EXPECT_EQ(CharDigit(u':'), -1);
}

// One test: the last key issued is process-wide state.
TEST(KivLibKeys, keysKeepTheirFormatAndStayUniqueWithinOneTickOfTheClock)
{
    ScopedFormatSettings settings {TFormatSettings()};
    FixedClock clock(EncodeDate(2024, 3, 5) + 0.25);
    ScopedClock scoped(clock);
    // 45356.25 is 0x40E6258800000000.
    EXPECT_EQ(NewUniqueKey(16), u"40E6258800000000"_s);
    // The clock stands still, so each further key moves on by one in the tenth decimal. Near 45356
    // neighbouring doubles are about 7e-12 apart, so this step of 1e-10 is kept.
    EXPECT_EQ(NewUniqueKey(0), u"    45356,2500000001"_s);
    EXPECT_EQ(NewKey(), u"    45356,2500000002"_s);
    // Three base-41 digits hold 68921 values, enough for the 65536 of a 16-bit group. The four
    // groups of a double therefore take 12 characters.
    const QString base41 = NewUniqueKey(1);
    EXPECT_EQ(base41.size(), 12);
    // 0x40E6 = 16614 = 9 × 1681 + 36 × 41 + 9.
    EXPECT_TRUE(base41.startsWith(u"9[9"_s)) << base41.toStdString();
    for (QChar c : base41)
        EXPECT_TRUE(CharDigit(c) >= 0 && CharDigit(c) <= 40) << base41.toStdString();

    // The new time is later than the last key issued, so the keys below start from the clock
    // again.
    clock.setNow(EncodeDate(2030, 1, 1) + 0.5);
    QString previous;
    for (int mode : {0, 16, 41}) {
        SCOPED_TRACE(mode);
        // Starts afresh for each mode, since keys of different formats cannot be compared as
        // texts.
        previous = NewUniqueKey(mode);
        QSet<QString> seen {previous};
        for (int i = 0; i < 200; ++i) {
            const QString key = NewUniqueKey(mode);
            // Compared as texts: keys of equal length have to sort in the order in which they were
            // issued.
            EXPECT_GT(key, previous);
            EXPECT_EQ(key.size(), previous.size());
            seen.insert(key);
            previous = key;
        }
        // The first key and the 200 from the loop, with no two alike.
        EXPECT_EQ(seen.size(), 201);
    }
    EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{16}$"_s).match(NewUniqueKey(16)).hasMatch());

    // A clock that goes back still gives later keys; one that moves on gives its own time.
    clock.setNow(EncodeDate(2029, 1, 1));
    // The last mode in the loop was 41 too, so this key and the previous one can be compared as
    // texts.
    const QString later = NewUniqueKey(41);
    EXPECT_GT(later, previous);
    clock.setNow(EncodeDate(2031, 1, 1));
    // The clock is now ahead of the last key, so the exact time is used with no step added.
    EXPECT_EQ(NewUniqueKey(0), u"    47849,0000000000"_s);
}

TEST(KivLibKeys, WorkDateFallsBackToToday)
{
    // The time is 18:00, so the checks below show that the fallback returns the date without its
    // time.
    FixedClock clock(EncodeDate(2024, 3, 5) + 0.75);
    ScopedClock scoped(clock);
    EXPECT_FALSE(HasWorkDate());
    EXPECT_EQ(WorkDate(), EncodeDate(2024, 3, 5));
    SetWorkDate(EncodeDate(2023, 12, 31));
    EXPECT_TRUE(HasWorkDate());
    EXPECT_EQ(WorkDate(), EncodeDate(2023, 12, 31));
    // Zero means that no work date is set. This also leaves the shared state as the test found it.
    SetWorkDate(0);
    EXPECT_FALSE(HasWorkDate());
    EXPECT_EQ(WorkDate(), EncodeDate(2024, 3, 5));
}

TEST(KivLibVariants, BlankArraysAndClearing)
{
    // The pairs are the lowest and highest index: 3 to 4 makes two unset elements, 0 to -1 makes
    // none.
    Variant sized = VarArrayCreate({3, 4}, varVariant);
    Variant empty = VarArrayCreate({0, -1}, varVariant);
    // Null and unassigned values are blank, while an empty string and 0 are values. An array is
    // blank when it holds no value, so one 0 beside a null is enough to make it not blank, and an
    // array without elements is blank.
    const std::pair<Variant, bool> cases[] = {
        {VarArrayOf({Variant::null(), Variant()}), true},
        {VarArrayOf({Variant::null(), Variant(0)}), false},
        {VarArrayOf({Variant(u""_s)}), false},
        {sized, true},
        {empty, true},
        {Variant::null(), true},
        {Variant(), true},
        {Variant(u""_s), false},
        {Variant(0), false},
    };
    for (const auto &[value, blank] : cases)
        EXPECT_EQ(VarArrayIsBlank(value), blank) << ::testing::PrintToString(value);

    Variant values[] = {Variant(1), Variant(u"x"_s), Variant::null()};
    ClearVariants(values);
    // The values end up unassigned and not null, including the one that was null before.
    for (const Variant &value : values)
        EXPECT_TRUE(VarIsEmpty(value));
    Variant one(1.5);
    ClearVariant(one);
    EXPECT_TRUE(VarIsEmpty(one));
}

TEST(KivLibVariants, AlignEmptyVarTypeRaisesOnlyForBlanksTheOtherTypeRefuses)
{
    const Variant five(5);
    const Variant text(u"abc"_s);
    // The four plain calls pass by not throwing. An unassigned value is accepted next to a number
    // or a string, and null is accepted next to a string.
    AlignEmptyVarType(Variant(), five);
    AlignEmptyVarType(text, Variant());
    AlignEmptyVarType(five, text);
    AlignEmptyVarType(Variant::null(), text);
    // Null next to a number is refused, whichever side it stands on.
    EXPECT_THROW(AlignEmptyVarType(Variant::null(), five), EVariantTypeCastError);
    EXPECT_THROW(AlignEmptyVarType(five, Variant::null()), EVariantTypeCastError);
    EXPECT_EQ(five, Variant(5));
    EXPECT_EQ(text, Variant(u"abc"_s));
}

TEST(KivLibStyles, SuffixesReadFromTheEnd)
{
    struct Case
    {
        QString text;
        int defaultSize;
        int size, style, align, sizeEnd, styleEnd;
    };
    // Take "ArialB10" with length 8: the size reader takes 10 and leaves 6, the style reader takes
    // B and leaves 5, and no alignment letter follows. Style letters combine as flags, so "BB" is
    // still 1. The end of a font name is read in the same way: "Courier" gives alignment 1 through
    // its last r. Only a text without trailing digits gets the default size, and the style reader
    // leaves the position at 1 or above.
    const Case cases[] = {
        {u"ArialB10"_s, 8, 10, 1, 0, 6, 5},
        {u"-10CB"_s, 9, 9, 1, 2, 5, 4},
        {u"-1C"_s, 9, 9, 0, 2, 3, 3},
        {u"TimesRbiu12"_s, 0, 12, 11, 1, 9, 6},
        {u"Courier"_s, 8, 8, 0, 1, 7, 7},
        {u"Arialc"_s, 8, 8, 0, 2, 6, 6},
        {u"12"_s, 8, 0, 0, 0, 0, 1},
        {u"BIS"_s, 8, 8, 7, 0, 3, 1},
        {u"BB"_s, 8, 8, 1, 0, 2, 1},
        {u""_s, 8, 8, 0, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The three readers work backwards and share this position, so they have to run in this
        // order: size, style, alignment.
        int position = int(c.text.size());
        EXPECT_EQ(ParseFontSizeSuffix(c.text, position, c.defaultSize), c.size);
        EXPECT_EQ(position, c.sizeEnd);
        EXPECT_EQ(ParseFontStyleSuffix(c.text, position), c.style);
        EXPECT_EQ(position, c.styleEnd);
        EXPECT_EQ(ParseAlignSuffix(c.text, position), c.align);
    }
}

TEST(KivLibNumbers, FloatsFromTextsWithNaNAndInfinities)
{
    ScopedFormatSettings settings {TFormatSettings()};
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Only a marker in the table; no row expects -1 as a real result.
    const double refused = -1; // the text raises EConvertError
    struct Case
    {
        QString text;
        double asDouble, asSingle;
    };
    // The words are read in either case and with outer spaces, but only as NaN, INF and -INF. The
    // point is refused because the settings use a comma. For a single, 1E39 is beyond the range
    // and raises an error, while 1E-50 is too small and becomes 0. The row 3E38 expects the value
    // after rounding to float, which differs from the double.
    const Case cases[] = {
        {u"NaN"_s, nan, nan},
        {u"NAN"_s, nan, nan},
        {u" nan "_s, nan, nan},
        {u"INF"_s, inf, inf},
        {u"inf"_s, inf, inf},
        {u"-INF"_s, -inf, -inf},
        {u" -Inf"_s, -inf, -inf},
        {u"1,5"_s, 1.5, 1.5},
        {u"-2"_s, -2, -2},
        {u"1E300"_s, 1e300, refused},
        {u"-1E39"_s, -1e39, refused},
        {u"3E38"_s, 3e38, double(3e38f)},
        {u"1E-50"_s, 1e-50, 0},
        {u"+INF"_s, refused, refused},
        {u"- INF"_s, refused, refused},
        {u"Infinity"_s, refused, refused},
        {u"1.5"_s, refused, refused},
        {u""_s, refused, refused},
        {u"1E400"_s, refused, refused},
    };
    // NaN is not equal even to itself, so it needs its own check.
    const auto same = [](double actual, double expected) {
        return std::isnan(expected) ? std::isnan(actual) : actual == expected;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        if (c.asDouble == refused)
            EXPECT_THROW(TextToFloat(c.text), EConvertError);
        else
            EXPECT_PRED2(same, TextToFloat(c.text), c.asDouble);
        if (c.asSingle == refused)
            EXPECT_THROW(TextToSingle(c.text), EConvertError);
        else
            EXPECT_PRED2(same, double(TextToSingle(c.text)), c.asSingle);
    }
}

TEST(KivLibNumbers, CommaToPointTurnsEveryComma)
{
    // The text is not treated as a number: ",5," has both commas changed and raises no error.
    const std::pair<QString, QString> cases[] = {
        {u""_s, u""_s},
        {u"1,5"_s, u"1.5"_s},
        {u"1.5"_s, u"1.5"_s},
        {u"-0,25"_s, u"-0.25"_s},
        {u",5,"_s, u".5."_s},
        {u"abc"_s, u"abc"_s},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(CommaToPoint(text), expected) << text.toStdString();
}

TEST(KivLibDates, MonthIndexAndBackAcrossTheYearsEnd)
{
    struct Case
    {
        int year, month, day;
        int index;
    };
    // The index is the year times 12 plus the month less one. December 2024 gives 24299 and
    // January 2025 gives 24300, so neighbouring months differ by one across the year's end too.
    const Case cases[] = {
        {2024, 12, 31, 2024 * 12 + 11},
        {2025, 1, 1, 2025 * 12},
        {2025, 1, 31, 2025 * 12},
        {2024, 2, 29, 2024 * 12 + 1},
        {1, 1, 1, 12},
        {9999, 12, 31, 9999 * 12 + 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        const TDateTime date = EncodeDate(c.year, c.month, c.day) + 0.75;
        EXPECT_EQ(MonthIndex(date), c.index);
        // The index holds no day, so the way back gives the first of the month at midnight.
        EXPECT_EQ(MonthIndexToDate(c.index), EncodeDate(c.year, c.month, 1));
    }
    const int december = MonthIndex(EncodeDate(2024, 12, 15));
    EXPECT_EQ(MonthIndexToDate(december + 1), EncodeDate(2025, 1, 1));
    // Thirteen months after December 2024 is January 2026, so plain addition on the index crosses
    // two year ends.
    EXPECT_EQ(MonthIndexToDate(december + 13), EncodeDate(2026, 1, 1));
    EXPECT_EQ(MonthIndexToDate(MonthIndex(EncodeDate(2025, 1, 10)) - 1), EncodeDate(2024, 12, 1));
    // The smallest valid index is 12, January of year 1, and 11 would fall in year 0. The largest
    // is 119999, and 10000 * 12 would need a year with five digits.
    for (const int index : {11, 0, -1, -13, 10000 * 12})
        EXPECT_THROW(MonthIndexToDate(index), EConvertError) << index;
}

TEST(KivLibTexts, TextFromAPositionAndBeforeTheLastDot)
{
    struct Case
    {
        QString text;
        int position;
        QString from, beforeDot;
    };
    // A position below 1 is taken as 1, and one past the end gives an empty text. The text before
    // the last dot does not depend on the position: without a dot it is the whole text, and with
    // the only dot in front it is empty.
    const Case cases[] = {
        {u"abc.def"_s, 1, u"abc.def"_s, u"abc"_s},
        {u"abc.def"_s, 4, u".def"_s, u"abc"_s},
        {u"abc.def"_s, 7, u"f"_s, u"abc"_s},
        {u"abc.def"_s, 8, u""_s, u"abc"_s},
        {u"abc.def"_s, 0, u"abc.def"_s, u"abc"_s},
        {u"abc.def"_s, -5, u"abc.def"_s, u"abc"_s},
        {u"a.b.c"_s, 2, u".b.c"_s, u"a.b"_s},
        {u"name."_s, 3, u"me."_s, u"name"_s},
        {u".hidden"_s, 1, u".hidden"_s, u""_s},
        {u"plain"_s, 3, u"ain"_s, u"plain"_s},
        {u""_s, 1, u""_s, u""_s},
        {u"файл.txt"_s, 5, u".txt"_s, u"файл"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.text.toStdString() << " at " << c.position);
        EXPECT_EQ(TextFrom(c.text, c.position), c.from);
        EXPECT_EQ(TextBeforeLastDot(c.text), c.beforeDot);
    }
}

TEST(KivLibTexts, StreamTextReadsTheWholeStreamFromItsStart)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::int64_t position;
        QString text;
    };
    // The bytes of the second row are not valid UTF-8, so they are read as code page 1251. A
    // byte-order mark is dropped from the text.
    const Case cases[] = {
        {"UTF-8 read from the middle", u"Строка 1\r\nline 2"_s.toUtf8(), 5,
            u"Строка 1\r\nline 2"_s},
        {"code page 1251", QByteArray("\xC4\xE0 \xED\xE5\xF2"), 3, u"Да нет"_s},
        {"byte-order mark", QByteArray("\xEF\xBB\xBF") + u"ёж"_s.toUtf8(), 0, u"ёж"_s},
        {"empty", QByteArray(), 0, u""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TStringStream stream(c.bytes);
        // Some rows start in the middle of the stream; the reader has to go back to the start and
        // finish at the end.
        stream.SetPosition(c.position);
        EXPECT_EQ(StreamText(&stream), c.text);
        EXPECT_EQ(stream.Position(), c.bytes.size());
    }
    EXPECT_EQ(StreamText(nullptr), u""_s);
}

TEST(KivLibTexts, CompareTextStartIgnoresCaseAndTheRest)
{
    struct Case
    {
        QString a, b;
        int count;
        int sign;
    };
    // Only the first count characters matter: the two greetings are equal for 5 and differ at the
    // seventh, where w comes after t. When a text ends within the count, the shorter one is
    // smaller. A count of zero or less makes any two texts equal.
    const Case cases[] = {
        {u"Hello world"_s, u"HELLO there"_s, 5, 0},
        {u"Hello world"_s, u"HELLO there"_s, 7, 1},
        {u"Привет"_s, u"пРИвом"_s, 4, 0},
        {u"Привет"_s, u"пРИвом"_s, 5, -1},
        {u"abc"_s, u"abd"_s, 3, -1},
        {u"abd"_s, u"ABC"_s, 3, 1},
        {u"ab"_s, u"abc"_s, 3, -1},
        {u"abc"_s, u"ab"_s, 5, 1},
        {u"ab"_s, u"AB"_s, 10, 0},
        {u""_s, u""_s, 3, 0},
        {u""_s, u"a"_s, 1, -1},
        {u"x"_s, u"y"_s, 0, 0},
        {u"x"_s, u"y"_s, -2, 0},
    };
    // Only the sign of the result is promised, so its size is not checked.
    const auto sign = [](int value) { return (value > 0) - (value < 0); };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.a.toStdString() << " / " << c.b.toStdString() << " " << c.count);
        EXPECT_EQ(sign(CompareTextStart(c.a, c.b, c.count)), c.sign);
    }
}

TEST(KivLibProgram, CommandLineSwitchesWithSlashOrMinus)
{
    // The first argument is the program's path. It starts with a slash as well, but must not be
    // found as a switch.
    setProgramArguments({u"/opt/kiv/kivb"_s, u"-Debug"_s, u"/NoSplash"_s, u"--double"_s, u"plain"_s,
        u"-"_s, u"/Ключ"_s, u"-with=value"_s});
    struct Case
    {
        QString name;
        bool found;
    };
    // One leading slash or minus is removed and the whole rest is compared without regard to case.
    // So "--double" is found as "-double" but not as "double", and "-with=value" is not found as
    // "with". The lone "-" does not make the empty name a switch.
    const Case cases[] = {
        {u"debug"_s, true},
        {u"DEBUG"_s, true},
        {u"nosplash"_s, true},
        {u"ключ"_s, true},
        {u"double"_s, false},
        {u"-double"_s, true},
        {u"plain"_s, false},
        {u"with"_s, false},
        {u"with=value"_s, true},
        {u"opt/kiv/kivb"_s, false},
        {u""_s, false},
        {u"missing"_s, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HasCommandLineSwitch(c.name), c.found) << c.name.toStdString();
    // The arguments outlive the test, so they are emptied for whatever runs next.
    setProgramArguments({});
}

TEST(KivLibProgram, ProgramPathWithoutTheFileNamesExtension)
{
    // Only a dot in the file name counts, so the one in "kiv.d" stays. Of two extensions only the
    // last is removed.
    const std::pair<QString, QString> cases[] = {
        {u"/opt/kiv/kivb.exe"_s, u"/opt/kiv/kivb"_s},
        {u"/opt/kiv.d/kivb"_s, u"/opt/kiv.d/kivb"_s},
        {u"/opt/kiv.d/kivb.bin.x"_s, u"/opt/kiv.d/kivb.bin"_s},
        {u"/opt/kiv/kivb"_s, u"/opt/kiv/kivb"_s},
    };
    for (const auto &[program, expected] : cases) {
        setProgramArguments({program});
        EXPECT_EQ(ProgramPathNoExt(), expected) << program.toStdString();
    }
    setProgramArguments({});
}

TEST(KivLibComponents, FirstComponentOfAListOfNames)
{
    OwnedPtr<TComponent> root(TComponent::Create(nullptr));
    TComponent *alpha = TComponent::Create(root.get());
    alpha->SetName(u"Alpha"_s);
    TComponent *beta = TComponent::Create(root.get());
    beta->SetName(u"Beta"_s);
    // Owned by alpha and not by root, so a search from root must not reach it.
    TComponent *grandchild = TComponent::Create(alpha);
    grandchild->SetName(u"Deep"_s);
    struct Case
    {
        QString names;
        TComponent *found;
    };
    // The order of the names decides, not the order of the components: "missing;beta;Alpha" gives
    // beta although alpha was created first. Case and outer spaces are ignored, empty and unknown
    // names are passed over, and a dotted path is not followed.
    const Case cases[] = {
        {u"Beta"_s, beta},
        {u"missing;beta;Alpha"_s, beta},
        {u"Alpha;Beta"_s, alpha},
        {u" Alpha "_s, alpha},
        {u";;Beta"_s, beta},
        {u"Deep"_s, nullptr},
        {u"Deep;Alpha"_s, alpha},
        {u"Alph"_s, nullptr},
        {u"Alpha.Deep"_s, nullptr},
        {u""_s, nullptr},
        {u";"_s, nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindComponentOfList(root.get(), c.names), c.found) << c.names.toStdString();
    // Without a root there is nothing to search, and the answer is null rather than an error.
    EXPECT_EQ(FindComponentOfList(nullptr, u"Alpha"_s), nullptr);
}

} // namespace
} // namespace kiv
