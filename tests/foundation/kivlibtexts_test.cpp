#include "foundation/kivlib.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/clock.h"
#include "platform/core/exceptions.h"
#include "platform/core/formatsettings.h"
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
    int position = 1;
    EXPECT_EQ(ReadDelimited(u"ab;;c"_s, u";"_s, position), u"ab"_s);
    EXPECT_EQ(position, 4);
    EXPECT_EQ(ReadDelimited(u"ab;;c"_s, u";"_s, position), u""_s);
    EXPECT_EQ(position, 5);
    EXPECT_EQ(ReadDelimited(u"ab;;c"_s, u";"_s, position), u"c"_s);
    EXPECT_EQ(position, 6);
    EXPECT_EQ(ReadDelimited(u"ab;;c"_s, u";"_s, position), u""_s);
    EXPECT_EQ(position, 6);

    struct Case
    {
        QString text, delimiter;
        QStringList pieces;
    };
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
    OwnedPtr<TStringList> kept(TStringList::Create());
    kept->Add(u"old"_s);
    SplitToStrings(kept.get(), u"x|y"_s, u"|"_s);
    EXPECT_EQ(kept->toStringList(), (QStringList {u"old"_s, u"x"_s, u"y"_s}));
    SplitToStrings(nullptr, u"x|y"_s, u"|"_s);

    const QString list = u"ID;;NAME"_s;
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
    const QString head = QString(1500, u'x');
    const QString text = head + u";tail;end"_s;
    EXPECT_EQ(ExtractPiece(text, u";"_s, 3), u"end"_s);
    EXPECT_EQ(TextAfterLast(u"a;"_s + head + u"END"_s, u";"_s), head + u"END"_s);
}

TEST(KivLibTexts, ShortPersonNameGivesSurnameAndInitials)
{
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
    ScopedFormatSettings settings {TFormatSettings()};
    EXPECT_TRUE(IsNumber(u"12,5"_s));
    EXPECT_TRUE(IsNumber(u"-3"_s));
    EXPECT_FALSE(IsNumber(u"12.5x"_s));
    EXPECT_FALSE(IsNumber(u""_s));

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
    EXPECT_THROW(IncNumberText(u"9223372036854775807"_s), EIntOverflow);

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

    EXPECT_EQ(FloatFigures(0), u""_s);
    EXPECT_EQ(FloatFigures(1234.5), u"        1234,50"_s);
}

TEST(KivLibTexts, FloatCompareAndPower)
{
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
    const TDateTime date = EncodeDate(2024, 3, 5) + 0.5;
    EXPECT_EQ(DateText(date), u"05.03.2024"_s);
    TFormatSettings slashes;
    slashes.DateSeparator = u'/';
    ScopedFormatSettings other(slashes);
    EXPECT_EQ(DateText(date), u"05/03/2024"_s);
}

TEST(KivLibKeys, DigitCharsAndBack)
{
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
    EXPECT_EQ(NewUniqueKey(0), u"    45356,2500000001"_s);
    EXPECT_EQ(NewKey(), u"    45356,2500000002"_s);
    const QString base41 = NewUniqueKey(1);
    EXPECT_EQ(base41.size(), 12);
    // 0x40E6 = 16614 = 9 × 1681 + 36 × 41 + 9.
    EXPECT_TRUE(base41.startsWith(u"9[9"_s)) << base41.toStdString();
    for (QChar c : base41)
        EXPECT_TRUE(CharDigit(c) >= 0 && CharDigit(c) <= 40) << base41.toStdString();

    clock.setNow(EncodeDate(2030, 1, 1) + 0.5);
    QString previous;
    for (int mode : {0, 16, 41}) {
        SCOPED_TRACE(mode);
        previous = NewUniqueKey(mode);
        QSet<QString> seen {previous};
        for (int i = 0; i < 200; ++i) {
            const QString key = NewUniqueKey(mode);
            EXPECT_GT(key, previous);
            EXPECT_EQ(key.size(), previous.size());
            seen.insert(key);
            previous = key;
        }
        EXPECT_EQ(seen.size(), 201);
    }
    EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{16}$"_s).match(NewUniqueKey(16)).hasMatch());

    // A clock that goes back still gives later keys; one that moves on gives its own time.
    clock.setNow(EncodeDate(2029, 1, 1));
    const QString later = NewUniqueKey(41);
    EXPECT_GT(later, previous);
    clock.setNow(EncodeDate(2031, 1, 1));
    EXPECT_EQ(NewUniqueKey(0), u"    47849,0000000000"_s);
}

TEST(KivLibKeys, WorkDateFallsBackToToday)
{
    FixedClock clock(EncodeDate(2024, 3, 5) + 0.75);
    ScopedClock scoped(clock);
    EXPECT_FALSE(HasWorkDate());
    EXPECT_EQ(WorkDate(), EncodeDate(2024, 3, 5));
    SetWorkDate(EncodeDate(2023, 12, 31));
    EXPECT_TRUE(HasWorkDate());
    EXPECT_EQ(WorkDate(), EncodeDate(2023, 12, 31));
    SetWorkDate(0);
    EXPECT_FALSE(HasWorkDate());
    EXPECT_EQ(WorkDate(), EncodeDate(2024, 3, 5));
}

TEST(KivLibVariants, BlankArraysAndClearing)
{
    Variant sized = VarArrayCreate({3, 4}, varVariant);
    Variant empty = VarArrayCreate({0, -1}, varVariant);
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
    AlignEmptyVarType(Variant(), five);
    AlignEmptyVarType(text, Variant());
    AlignEmptyVarType(five, text);
    AlignEmptyVarType(Variant::null(), text);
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
        int position = int(c.text.size());
        EXPECT_EQ(ParseFontSizeSuffix(c.text, position, c.defaultSize), c.size);
        EXPECT_EQ(position, c.sizeEnd);
        EXPECT_EQ(ParseFontStyleSuffix(c.text, position), c.style);
        EXPECT_EQ(position, c.styleEnd);
        EXPECT_EQ(ParseAlignSuffix(c.text, position), c.align);
    }
}

} // namespace
} // namespace kiv
