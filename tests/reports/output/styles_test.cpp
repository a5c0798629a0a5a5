/*
 * Pins how cell properties become styles. Setters fill a TCellProp from key texts, MergeCellProps
 * lays an override over a base, and TRepStyles hands out one named style for equal properties.
 * Rotation is covered apart, because it turns paddings and alignments along with the text. The
 * last tests cover TTextSizes, which measures fonts and numbers them for the RTF font table. Many
 * checks compare addresses, to tell an entry that was found from one newly made, so entries have
 * to stay in place while their list grows.
 */
#include "platform/core/exceptions.h"
#include "reports/output/kivvornstyles.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace {

// Every property set, none to its unset value.
TCellProp fullProp()
{
    TCellProp p;
    p.FontColor = 0x0000FF;
    p.BgColor = 0x00FF00;
    p.FontName = "Arial";
    p.FontSize = 24;
    p.StyleSet = true;
    p.FontStyle = 3;
    // The four sides run left, top, right, bottom here, as in the widths and margins below. Each
    // side has a value of its own, so a merge that mixes up sides can't pass unnoticed.
    p.Borders.Colors = {1, 2, 3, 4};
    p.Borders.LineStyles = {lsSolid, lsDouble, lsHair, lsWave};
    p.Borders.Widths = {5, 6, 7, 8};
    p.Margins = {10, 20, 30, 40};
    p.HAlign = haLeft;
    p.VAlign = vaBottom;
    p.NumberFormat = "0.00";
    p.Wrap = wWrap;
    p.Rotation = 45;
    p.SplitType = cstBreak;
    p.SplitLength = 12;
    p.FormulaText = "base formula";
    p.ValueType = ftFloat;
    p.ValueText = "1.5";
    return p;
}

TEST(CellProps, UnsetOverrideYieldsTheBaseButTheResultKeepsItsValue)
{
    for (const int type : {int(rtHTML), int(rtRTF), int(rtFlatODS)}) {
        const TCellProp base = fullProp();
        TCellProp result;
        // The formula, value type and value text belong to the cell being filled. The merge must
        // leave them alone, although the base has others.
        result.FormulaText = "own";
        result.ValueType = ftBoolean;
        result.ValueText = "true";
        MergeCellProps(nullptr, type, result, base, EmptyCellProp);
        TCellProp expected = base;
        if (type == rtRTF) {
            // The split of RTF is the result's own, not the base's.
            expected.SplitType = cstNoSet;
            expected.SplitLength = kSplitLengthNotSet;
        }
        // This comparison ignores the formula and the value fields, so those are checked one by
        // one below.
        EXPECT_TRUE(CellPropsEqual(result, expected)) << type;
        EXPECT_EQ(result.SplitLength, type == rtRTF ? kSplitLengthNotSet : 12) << type;
        EXPECT_EQ(result.FormulaText, "own");
        EXPECT_EQ(result.ValueType, ftBoolean);
        EXPECT_EQ(result.ValueText, "true");
    }
}

TEST(CellProps, WhatCountsAsSetInAnOverride)
{
    // Each case changes one field of an empty override and merges it over fullProp. What counts as
    // unset differs by field: 0 is unset for a font size, but a real value for a border width, a
    // margin or a rotation. The no-colour value is likewise a real font colour, yet means unset
    // for a border.
    const struct
    {
        const char *name;
        std::function<void(TCellProp &)> set;
        std::function<bool(const TCellProp &)> check;
    } cases[] = {
        {"font size 0 does not override", [](TCellProp &o) { o.FontSize = 0; },
            [](const TCellProp &r) { return r.FontSize == 24; }},
        {"font size 1 overrides", [](TCellProp &o) { o.FontSize = 1; },
            [](const TCellProp &r) { return r.FontSize == 1; }},
        {"border width 0 overrides", [](TCellProp &o) { o.Borders.Widths.Top = 0; },
            [](const TCellProp &r) {
                // Only the top side was set, so the left one still has to come from the base.
                return r.Borders.Widths.Top == 0 && r.Borders.Widths.Left == 5;
            }},
        {"style bits without StyleSet keep the base style", [](TCellProp &o) { o.FontStyle = 8; },
            [](const TCellProp &r) { return r.StyleSet && r.FontStyle == 3; }},
        {"StyleSet with no bits clears the style", [](TCellProp &o) { o.StyleSet = true; },
            [](const TCellProp &r) { return r.StyleSet && r.FontStyle == 0; }},
        {"the no-colour value overrides a colour", [](TCellProp &o) { o.FontColor = kCellNoColor; },
            [](const TCellProp &r) { return r.FontColor == kCellNoColor; }},
        {"border colour $1FFFFFFF does not override",
            [](TCellProp &o) { o.Borders.Colors[2] = kCellNoColor; },
            [](const TCellProp &r) { return r.Borders.Colors[2] == 3; }},
        {"border style lsNone does not override",
            [](TCellProp &o) { o.Borders.LineStyles[1] = lsNone; },
            [](const TCellProp &r) { return r.Borders.LineStyles[1] == lsDouble; }},
        {"margin 0 overrides", [](TCellProp &o) { o.Margins.Right = 0; },
            [](const TCellProp &r) { return r.Margins.Right == 0 && r.Margins.Left == 10; }},
        {"rotation 0 overrides", [](TCellProp &o) { o.Rotation = 0; },
            [](const TCellProp &r) { return r.Rotation == 0; }},
        {"empty number format does not override", [](TCellProp &o) { o.NumberFormat.clear(); },
            [](const TCellProp &r) { return r.NumberFormat == "0.00"; }},
        {"font name overrides", [](TCellProp &o) { o.FontName = "Courier"; },
            [](const TCellProp &r) { return r.FontName == "Courier"; }},
    };
    for (const auto &c : cases) {
        TCellProp over = EmptyCellProp;
        c.set(over);
        TCellProp result;
        MergeCellProps(nullptr, rtHTML, result, fullProp(), over);
        EXPECT_TRUE(c.check(result)) << c.name;
    }
}

TEST(CellProps, MergeIntoOneOfItsInputs)
{
    TCellProp over = EmptyCellProp;
    over.FontSize = 30;
    over.FormulaText = "over";
    TCellProp base = fullProp();
    // The result is the override itself, so each field has to be read before it is overwritten.
    // The font name arrives from the base, while the size of 30 and the formula are the override's
    // own and stay.
    MergeCellProps(nullptr, rtHTML, over, base, over);
    EXPECT_EQ(over.FontSize, 30);
    EXPECT_EQ(over.FontName, "Arial");
    EXPECT_EQ(over.FormulaText, "over");
    // Now the base is the result. It takes the size 30 from the override but keeps its own
    // formula, because formulas are not merged.
    MergeCellProps(nullptr, rtHTML, base, base, over);
    EXPECT_EQ(base.FontSize, 30);
    EXPECT_EQ(base.FormulaText, "base formula");
}

TEST(CellProps, EqualityOverTheStyledFieldsOnly)
{
    // Value text, value type and formula don't count, so cells that differ only in their content
    // share one style. A difference in any other field listed here must give a separate style.
    const struct
    {
        const char *name;
        std::function<void(TCellProp &)> change;
        bool equal;
    } cases[] = {
        {"value text", [](TCellProp &p) { p.ValueText = "other"; }, true},
        {"value type", [](TCellProp &p) { p.ValueType = ftString; }, true},
        {"formula text", [](TCellProp &p) { p.FormulaText += "+1"; }, true},
        {"style bits, StyleSet on", [](TCellProp &p) { p.FontStyle = 1; }, false},
        {"font name case", [](TCellProp &p) { p.FontName = "ARIAL"; }, false},
        {"bottom border width", [](TCellProp &p) { p.Borders.Widths.Bottom = 9; }, false},
        {"left border colour", [](TCellProp &p) { p.Borders.Colors[0] = 7; }, false},
        {"right border style", [](TCellProp &p) { p.Borders.LineStyles[2] = lsEngrave; }, false},
        {"top margin", [](TCellProp &p) { p.Margins.Top = 21; }, false},
        {"background", [](TCellProp &p) { p.BgColor = 1; }, false},
        {"rotation", [](TCellProp &p) { p.Rotation = 90; }, false},
        {"split length", [](TCellProp &p) { p.SplitLength = 1; }, false},
        {"split type", [](TCellProp &p) { p.SplitType = cstWrap; }, false},
        {"wrap", [](TCellProp &p) { p.Wrap = wNoWrap; }, false},
        {"number format", [](TCellProp &p) { p.NumberFormat += "0"; }, false},
        {"vertical alignment", [](TCellProp &p) { p.VAlign = vaTop; }, false},
    };
    for (const auto &c : cases) {
        TCellProp changed = fullProp();
        c.change(changed);
        EXPECT_EQ(CellPropsEqual(fullProp(), changed), c.equal) << c.name;
        // A style list finds the same style exactly for equal properties.
        TRepStyles styles;
        // The reference is held while the next lookup may add a style, so the address check also
        // relies on styles not moving.
        const TRepStyle &full = styles.FindCellStyle(fullProp());
        EXPECT_EQ(&styles.FindCellStyle(changed) == &full, c.equal) << c.name;
    }
    TCellProp a = EmptyCellProp;
    TCellProp b = EmptyCellProp;
    a.FontStyle = 1;
    b.FontStyle = 2;
    EXPECT_TRUE(CellPropsEqual(a, b)); // StyleSet off: bits are not compared
    a.StyleSet = b.StyleSet = true;
    EXPECT_FALSE(CellPropsEqual(a, b));
}

// One RTF merge: the properties of the base, those of the override, and the expected result.
// Rotations are in degrees, and a margin of -1 is an unset side.
struct RtfCase
{
    const char *name;
    std::int16_t baseRotation;
    TMargs baseMargins;
    THAlign baseH;
    TVAlign baseV;
    std::int16_t overRotation;
    TMargs overMargins;
    THAlign overH;
    TVAlign overV;
    // From here on the fields hold the expected result, no longer an input.
    std::int16_t rotation;
    TMargs margins;
    THAlign h;
    TVAlign v;
};

TEST(CellProps, RtfMergeTurnsPaddingAndAlignmentsWithTheRotation)
{
    // A default TMargs has all sides unset, so as an override it changes no margin by itself.
    const TMargs unset;
    const TMargs base {10, 20, 30, 40};
    // Sides turn in two situations. If the override has no rotation, its own margins are turned by
    // the base's: at 90, {1, 2, 3, 4} becomes {4, 1, 2, 3}, left going to top. If it has a
    // different one, the base's margins are turned by the difference d, and the sides the override
    // sets are laid on top unturned: at d = 90, {10, 20, 30, 40} becomes {40, 10, 20, 30}, and a
    // set left of 7 makes that {7, 10, 20, 30}.
    const RtfCase cases[] = {
        {"same rotation: plain", 90, base, haLeft, vaTop, 90, {5, -1, -1, -1}, haNoSet, vaNoSet, 90,
            {5, 20, 30, 40}, haLeft, vaTop},
        {"override unset, base 90: left goes to top", 90, base, haNoSet, vaNoSet, kRotationNotSet,
            {5, -1, -1, -1}, haNoSet, vaNoSet, 90, {10, 5, 30, 40}, haNoSet, vaNoSet},
        {"override unset, base 90: every side", 90, base, haNoSet, vaNoSet, kRotationNotSet,
            {1, 2, 3, 4}, haLeft, vaTop, 90, {4, 1, 2, 3}, haRight, vaTop},
        {"override unset, base -90", -90, base, haNoSet, vaNoSet, kRotationNotSet, {1, 2, 3, 4},
            haLeft, vaTop, -90, {2, 3, 4, 1}, haLeft, vaBottom},
        {"override unset, base 45 as -90 for margins", 45, base, haCenter, vaMiddle,
            kRotationNotSet, {1, -1, -1, -1}, haRight, vaBottom, 45, {10, 20, 30, 1}, haLeft,
            vaBottom},
        {"unset and 0 are the same rotation", kRotationNotSet, base, haLeft, vaTop, 0, unset,
            haNoSet, vaNoSet, 0, base, haLeft, vaTop},
        {"d = 90", 0, base, haLeft, vaTop, 90, unset, haNoSet, vaNoSet, 90, {40, 10, 20, 30},
            haRight, vaTop},
        {"d = -90", 0, base, haLeft, vaBottom, -90, unset, haNoSet, vaNoSet, -90, {20, 30, 40, 10},
            haRight, vaBottom},
        {"d = 180", 0, base, haLeft, vaTop, 180, unset, haNoSet, vaNoSet, 180, {30, 40, 10, 20},
            haRight, vaBottom},
        {"d = 90 keeps what the override sets", 0, base, haLeft, vaTop, 90, {7, -1, -1, -1},
            haCenter, vaNoSet, 90, {7, 10, 20, 30}, haCenter, vaTop},
        {"d = 45 aligns as 90", 0, base, haRight, vaBottom, 45, unset, haNoSet, vaNoSet, 45,
            {30, 40, 10, 20}, haLeft, vaBottom},
    };
    for (const RtfCase &c : cases) {
        TCellProp b = EmptyCellProp;
        b.Rotation = c.baseRotation;
        b.Margins = c.baseMargins;
        b.HAlign = c.baseH;
        b.VAlign = c.baseV;
        TCellProp o = EmptyCellProp;
        o.Rotation = c.overRotation;
        o.Margins = c.overMargins;
        o.HAlign = c.overH;
        o.VAlign = c.overV;
        TCellProp r;
        MergeCellProps(nullptr, rtRTF, r, b, o);
        EXPECT_EQ(r.Rotation, c.rotation) << c.name;
        EXPECT_EQ(r.Margins, c.margins) << c.name << ": " << r.Margins.Left << "," << r.Margins.Top
                                        << "," << r.Margins.Right << "," << r.Margins.Bottom;
        EXPECT_EQ(r.HAlign, c.h) << c.name;
        EXPECT_EQ(r.VAlign, c.v) << c.name;
        // HTML merges the same records plainly.
        MergeCellProps(nullptr, rtHTML, r, b, o);
        // Without the RTF rules the override's rotation simply replaces the base's when it is set,
        // and 0 counts as set.
        EXPECT_EQ(r.Rotation, c.overRotation != kRotationNotSet ? c.overRotation : c.baseRotation)
            << c.name;
    }
}

TEST(CellProps, RotationTurnsPaddingAndAlignments)
{
    // A quarter turn swaps the axes. At 90 the new horizontal alignment comes from the old
    // vertical one (top to right, middle to centre, bottom to left) and the new vertical one from
    // the old horizontal (left to top, centre to middle, right to bottom). At -90 both run the
    // other way. An unset horizontal alignment counts as centre, and vaNone counts as top.
    const struct
    {
        std::int16_t rotation;
        THAlign h;
        TVAlign v;
        TMargs margins;
        THAlign newH;
        TVAlign newV;
    } cases[] = {
        {90, haLeft, vaBottom, {40, 10, 20, 30}, haLeft, vaTop},
        {90, haCenter, vaTop, {40, 10, 20, 30}, haRight, vaMiddle},
        {90, haNoSet, vaMiddle, {40, 10, 20, 30}, haCenter, vaMiddle},
        {90, haRight, vaNone, {40, 10, 20, 30}, haRight, vaBottom},
        {-90, haLeft, vaTop, {20, 30, 40, 10}, haLeft, vaBottom},
        {-90, haRight, vaBottom, {20, 30, 40, 10}, haRight, vaTop},
        {45, haLeft, vaTop, {10, 20, 30, 40}, haLeft, vaTop},
        {kRotationNotSet, haRight, vaBottom, {10, 20, 30, 40}, haRight, vaBottom},
    };
    for (const auto &c : cases) {
        TCellProp p = EmptyCellProp;
        p.Rotation = c.rotation;
        p.HAlign = c.h;
        p.VAlign = c.v;
        p.Margins = {10, 20, 30, 40};
        // Works in place. A rotation of 45 or an unset one leaves everything as it was, unlike the
        // RTF merge above, which turns margins at 45 as well.
        RotateCellPropMargins(p);
        EXPECT_EQ(p.Margins, c.margins) << c.rotation << " " << c.h << " " << c.v;
        EXPECT_EQ(p.HAlign, c.newH) << c.rotation << " " << c.h << " " << c.v;
        EXPECT_EQ(p.VAlign, c.newV) << c.rotation << " " << c.h << " " << c.v;
    }
}

TEST(CellProps, SettersFromKeyTexts)
{
    TCellProp p = EmptyCellProp;
    // The sides are bits: 1 left, 2 top, 4 right, 8 bottom, so 5 sets left and right and the
    // others stay at -1. A number without a unit is in points and is stored in twentieths of a
    // point: 2 gives 40.
    CellPropSetMargins(p, "2", 5, 89);
    EXPECT_EQ(p.Margins, (TMargs {40, -1, 40, -1}));
    // A millimetre is about 56.69 twentieths of a point, and the fraction is cut off, not rounded.
    CellPropSetMargins(p, "1MM", 5, 89);
    EXPECT_EQ(p.Margins, (TMargs {56, -1, 56, -1}));
    // The last argument is the width of one ch, so 2ch gives 2 * 89 = 178.
    CellPropSetMargins(p, "2ch", 8, 89);
    EXPECT_EQ(p.Margins.Bottom, 178);
    CellPropSetBorderWidths(p, "0.5", 2 | 8, 89);
    EXPECT_EQ(p.Borders.Widths, (TMargs {-1, 10, -1, 10}));
    CellPropSetBorderWidths(p, "100IN", 1, 89); // beyond 16 bits: held at the limit
    EXPECT_EQ(p.Borders.Widths.Left, 32767);
    CellPropSetBorderColors(p, "$0000FF", 1 | 4);
    EXPECT_EQ(
        p.Borders.Colors, (std::array<std::int32_t, 4> {0xFF, kCellNoColor, 0xFF, kCellNoColor}));
    // Unknown names of line styles and colours don't throw: they give lsNone and the no-colour
    // value. A size that is not a number throws instead.
    CellPropSetBorderStyles(p, "NoSuchStyle", 15);
    EXPECT_EQ(p.Borders.LineStyles[3], lsNone);
    CellPropSetColor(p, "NoSuchColour");
    EXPECT_EQ(p.FontColor, kCellNoColor);
    CellPropSetBgColor(p, "$00FF00");
    EXPECT_EQ(p.BgColor, 0x00FF00);
    CellPropSetFontName(p, "Times New Roman");
    EXPECT_EQ(p.FontName, "Times New Roman");
    // Font sizes are stored in half points, so 10.5 becomes 21. The failed call after it must
    // leave that value in place.
    CellPropSetFontSize(p, "10.5");
    EXPECT_EQ(p.FontSize, 21);
    EXPECT_THROW(CellPropSetFontSize(p, "ten"), EConvertError);
    EXPECT_EQ(p.FontSize, 21);
    EXPECT_THROW(CellPropSetMargins(p, "wide", 1, 89), EConvertError);
    // The letters are matched in upper case only, so "biu" sets no bits. It still turns StyleSet
    // on, which makes the cell override a base style with plain text.
    CellPropSetStyle(p, "biu");
    EXPECT_TRUE(p.StyleSet);
    EXPECT_EQ(p.FontStyle, 0);
    CellPropSetStyle(p, "BIU");
    EXPECT_EQ(p.FontStyle, 11);
    // The bits replace the earlier ones and are not added to them: 11 becomes 2, not 11 again.
    CellPropSetStyleBits(p, 2);
    EXPECT_EQ(p.FontStyle, 2);
}

// Points to half points, halves away from zero; a size whose half points no int holds is an
// error naming it, and the size set before stays.
TEST(CellProps, FontSizesBeyondTheHalfPointsRangeAreErrors)
{
    // The limits follow from doubling: 1073741823 gives 2147483646, which fits, while 1073741824
    // gives 2147483648, one more than an int holds. On the negative side -1073741824 doubles to
    // exactly INT32_MIN and is accepted. 0.25 points are half of a half point and round up to 1.
    const struct
    {
        const char *text;
        std::int32_t size; // -1: refused
    } cases[] = {
        {"10.5", 21},
        {"0.25", 1},
        {"1073741823", 2147483646},
        {"-1073741824", INT32_MIN},
        {"1073741824", -1},
        {"3e9", -1},
        {"1e30", -1},
        {"-2e9", -1},
        {"ten", -1},
    };
    for (const auto &c : cases) {
        TCellProp p;
        // No case expects 7, so finding it after a refused text proves that the old size was left
        // alone.
        p.FontSize = 7;
        if (c.size != -1) {
            CellPropSetFontSize(p, c.text);
            EXPECT_EQ(p.FontSize, c.size) << c.text;
            continue;
        }
        // A try block instead of EXPECT_THROW, because the message is checked as well. The failure
        // is recorded only if the setter returns without throwing.
        try {
            CellPropSetFontSize(p, c.text);
            ADD_FAILURE() << c.text << " gave " << p.FontSize;
        } catch (const EConvertError &error) {
            EXPECT_TRUE(error.message().contains(QString::fromLatin1(c.text))) << c.text;
        }
        EXPECT_EQ(p.FontSize, 7) << c.text;
    }
}

TEST(RepStyles, NamesAreThePrefixAndTheHexadecimalCount)
{
    TRepStyles styles;
    std::vector<AnsiString> names;
    // Each size differs, so each pass adds a style. Its name is made from the count before it was
    // added, in upper-case hexadecimal: the eleventh is rA and the last is r1F.
    for (int i = 0; i < 32; ++i) {
        TCellProp p = EmptyCellProp;
        p.FontSize = i + 1;
        names.push_back(styles.FindOrAddCell(p, 'r').Name);
    }
    EXPECT_EQ(names[0], "r0");
    EXPECT_EQ(names[9], "r9");
    EXPECT_EQ(names[10], "rA");
    EXPECT_EQ(names[31], "r1F");
    TCellProp again = EmptyCellProp;
    // Size 11 was added in the pass with i = 10, so style 10 is found and the count stays at 32.
    again.FontSize = 11;
    EXPECT_EQ(&styles.FindOrAddCell(again, 'r'), &styles.GetStyle(10));
    EXPECT_EQ(styles.Count(), 32);

    TRepStyles mixed;
    mixed.AddText("td", "border:none", false);
    mixed.AddText("th", "font-weight:bold", false);
    mixed.AddImported("f0", "color:red", true);
    // The number counts styles of all kinds: after three ready-made ones the first calculated
    // style is r3, so no r0 exists here.
    EXPECT_EQ(mixed.FindCellStyle(EmptyCellProp).Name, "r3");
    EXPECT_EQ(mixed.IndexOfName("r3"), 3);
    EXPECT_EQ(mixed.IndexOfName("R3"), -1);
    EXPECT_EQ(mixed.IndexOfName("f0"), 2);
}

TEST(RepStyles, FindCellStyleSkipsReadyMadeStyles)
{
    TRepStyles styles;
    TRepStyle &fixed = styles.AddText("td", "x", false);
    TRepStyle &frame = styles.AddImported("f1", "y", true);
    // A cell whose properties equal a ready-made style's.
    const TCellProp zero = fixed.CellProp;
    // FindOrAddCell accepts a ready-made style whose properties are equal. FindCellStyle looks at
    // calculated styles only, so for the same properties it adds a third style, r2, and finds that
    // one the next time.
    EXPECT_EQ(&styles.FindOrAddCell(zero, 'r'), &fixed);
    const TRepStyle &calc = styles.FindCellStyle(zero);
    EXPECT_EQ(calc.Kind, rstCalc);
    EXPECT_EQ(calc.Name, "r2");
    EXPECT_EQ(&styles.FindCellStyle(zero), &calc);
    EXPECT_NE(&calc, &frame);
}

TEST(RepStyles, DropNonFrameKeepsTheFragmentStylesInOrder)
{
    TRepStyles styles;
    styles.AddText("a", "1", false);
    styles.AddImported("f0", "2", true);
    TCellProp p = EmptyCellProp;
    p.FontSize = 20;
    // The address is kept to show that dropping the styles around this one does not move it.
    const TRepStyle *kept = &styles.AddImported("f1", "3", true);
    styles.FindCellStyle(p);
    // The style "a", added without the fragment flag, and the calculated one go. The lookup below
    // must therefore make its style anew and not return the dropped one.
    styles.DropNonFrame();
    ASSERT_EQ(styles.Count(), 2);
    EXPECT_EQ(styles.GetStyle(0).Name, "f0");
    EXPECT_EQ(&styles.GetStyle(1), kept);
    EXPECT_EQ(styles.FindCellStyle(p).Name, "r2"); // numbering goes on from the fragments
}

// The calculated styles are found by their properties through an index: a property the index
// does not tell apart ("Arial" and "arial" are as long) still makes a style of its own, and
// thousands of styles are each found again by equal properties.
TEST(RepStyles, FindCellStyleAmongManyStyles)
{
    TRepStyles styles;
    styles.AddText("td", "border:none", false);
    TCellProp arial = EmptyCellProp;
    arial.FontName = "Arial";
    TCellProp lower = arial;
    lower.FontName = "arial";
    const TRepStyle &first = styles.FindCellStyle(arial);
    const TRepStyle &second = styles.FindCellStyle(lower);
    EXPECT_NE(&first, &second);
    EXPECT_EQ(&styles.FindCellStyle(arial), &first);
    EXPECT_EQ(&styles.FindCellStyle(lower), &second);

    constexpr int kMany = 5000;
    std::vector<const TRepStyle *> made;
    // The colour i % 71 and the width i / 71 together determine i, so all 5000 property sets
    // differ. The side changes with i as well, which spreads the widths over all four borders.
    for (int i = 0; i < kMany; ++i) {
        TCellProp p = EmptyCellProp;
        p.FontColor = i % 71;
        p.Borders.Widths.Side(i % 4) = std::int16_t(i / 71);
        made.push_back(&styles.FindCellStyle(p));
    }
    EXPECT_EQ(styles.Count(), 3 + kMany);
    EXPECT_EQ(made.back()->Name, "r138A"); // 5002 in hexadecimal
    // Searched from the last to the first, after all were added: each lookup must return the very
    // style made for that i, and the count below shows that none was added on the way.
    for (int i = kMany; i-- > 0;) {
        TCellProp p = EmptyCellProp;
        p.FontColor = i % 71;
        p.Borders.Widths.Side(i % 4) = std::int16_t(i / 71);
        ASSERT_EQ(&styles.FindCellStyle(p), made[std::size_t(i)]) << i;
    }
    EXPECT_EQ(styles.Count(), 3 + kMany);
    // After the calculated styles are dropped, equal properties make a new style.
    styles.DropNonFrame();
    // The style "td" was no fragment style either, so the list is empty after the drop and
    // numbering starts again at r0.
    EXPECT_EQ(styles.FindCellStyle(arial).Name, "r0");
    EXPECT_EQ(styles.Count(), 1);
}

TEST(RepStyles, FindNameByTextIgnoresOnlyTheStyleNames)
{
    const AnsiString first = "<number:number-style style:name=\"cf1\"><number:number "
                             "number:decimal-places=\"2\"/></number:number-style>";
    TRepStyles styles(0, true);
    styles.AddText("cf1", first, false);
    // Both texts are compared with their style names taken out, so a text named cf7 finds cf1,
    // whatever the case of the attribute name. The rest must match character for character:
    // another number of decimals or one more blank finds nothing, and the answer is then an empty
    // name.
    const struct
    {
        const char *text;
        const char *found;
    } cases[] = {
        {"<number:number-style style:name=\"cf7\"><number:number "
         "number:decimal-places=\"2\"/></number:number-style>",
            "cf1"},
        {"<number:number-style STYLE:NAME=\"x\"><number:number "
         "number:decimal-places=\"2\"/></number:number-style>",
            "cf1"},
        {"<number:number-style style:name=\"cf7\"><number:number "
         "number:decimal-places=\"3\"/></number:number-style>",
            ""},
        {"<number:number-style  style:name=\"cf7\"><number:number "
         "number:decimal-places=\"2\"/></number:number-style>",
            ""}, // a blank more
    };
    for (const auto &c : cases)
        EXPECT_EQ(styles.FindNameByText(c.text), c.found) << c.text;
}

TEST(RepStyles, RemoveAttributeTakesTheWholeValue)
{
    // The attribute goes from its name to the closing quote, wherever it occurs and in any letter
    // case, but the blanks around it stay, hence the double blank in the first result. A value
    // that is never closed is removed to the end of the text, and one without quotes is left
    // alone.
    const struct
    {
        const char *text;
        const char *name;
        const char *result;
    } cases[] = {
        {"<s style:name=\"a\" x=\"1\"/>", "style:name", "<s  x=\"1\"/>"},
        {"<s style:name=\"a\" Style:Name=\"b\"/>", "style:name", "<s  />"},
        {"<s style:name=\"open", "style:name", "<s "},
        {"<s style:apply-style-name=\"p\" style:name=\"q\">", "style:name",
            "<s style:apply-style-name=\"p\" >"},
        {"<s style:name=a>", "style:name", "<s style:name=a>"},
    };
    for (const auto &c : cases) {
        AnsiString text = c.text;
        RemoveAttribute(text, c.name);
        EXPECT_EQ(text, c.result) << c.text;
    }
    // Both kinds of style name are removed here, and the three blanks that stood around them
    // remain.
    AnsiString both = "<s style:apply-style-name=\"p\" style:name=\"q\" z=\"1\">";
    StripStyleNames(both);
    EXPECT_EQ(both, "<s   z=\"1\">");
}

TEST(TextSizes, FontNumbersOfMeasuredAndNameOnlyEntries)
{
    TFixedTextMeasurer measurer;
    TTextSizes fonts(&measurer);
    TTextSize &arial = fonts.FindOrAdd("Arial", 20, 0);
    // The size 20 is 10 points, which are 13.33 pixels at 96 dots per inch. The integer division
    // rounds up, so the height is 42 / 3 = 14.
    EXPECT_EQ(arial.Height, (10 * 4 + 2) / 3);
    EXPECT_EQ(&fonts.FindOrAdd("Arial", 20, 0), &arial);
    EXPECT_EQ(measurer.Measured, 1); // each distinct font once
    TTextSize &bold = fonts.FindOrAdd("Arial", 20, 1);
    // An entry of the same font name was measured before, so this one shares its RTF font number
    // and gets no line in the font table.
    EXPECT_TRUE(bold.SameName);
    EXPECT_EQ(bold.Height, arial.Height + 1);
    TTextSize &courier = fonts.FindOrAdd("Courier New", 24, 0);
    // A name-only entry is kept apart from the measured fonts of that name. It is never measured,
    // so its height is 0 and the count of measured fonts stays at 3.
    TTextSize &arialName = fonts.FindOrAddName("Arial");
    EXPECT_NE(&arialName, &arial);
    EXPECT_TRUE(arialName.NameOnly);
    EXPECT_FALSE(arialName.SameName);
    EXPECT_EQ(arialName.Height, 0);
    EXPECT_EQ(measurer.Measured, 3);
    EXPECT_EQ(&fonts.FindOrAddName("Arial"), &arialName);
    for (const auto &entry : arial.CharWidths)
        ASSERT_EQ(entry, 0);

    AnsiString table;
    fonts.RtfFontTable(table);
    // The bold entry is skipped as a repeated name, but the name-only one is listed again as f2.
    // Lookups by name still answer the first entry, so Arial is number 0.
    EXPECT_EQ(table, "{\\fonttbl\\f0 Arial;\\f1 Courier New;\\f2 Arial;}");
    const struct
    {
        const char *name;
        const char *number;
    } numbers[] = {{"Arial", "0"}, {"Courier New", "1"}, {"Times", ""}, {"arial", ""}};
    for (const auto &c : numbers) {
        // Starts with a leftover value to show that an unknown name clears the text. Names are
        // compared with case, so "arial" is unknown.
        AnsiString number = "stale";
        fonts.RtfFontNo(number, c.name);
        EXPECT_EQ(number, c.number) << c.name;
    }
    EXPECT_EQ(arial.RtfFontIndex(), 0);
    EXPECT_EQ(bold.RtfFontIndex(), 0);
    EXPECT_EQ(courier.RtfFontIndex(), 1);
    EXPECT_EQ(arialName.RtfFontIndex(), 0);

    // The run's default font is looked up to the front: font number 0.
    TTextSize &times = fonts.FindOrAdd("Times", 20, 0, false, true);
    EXPECT_EQ(&fonts.GetSize(0), &times);
    EXPECT_EQ(courier.RtfFontIndex(), 2);
    // This font exists already, so its entry is moved to the front and not copied: the earlier
    // reference stays valid, Times becomes number 1 and the others follow in their old order.
    fonts.FindOrAdd("Courier New", 24, 0, false, true);
    EXPECT_EQ(&fonts.GetSize(0), &courier);
    EXPECT_EQ(&fonts.GetSize(1), &times);
    fonts.RtfFontTable(table);
    EXPECT_EQ(table, "{\\fonttbl\\f0 Courier New;\\f1 Times;\\f2 Arial;\\f3 Arial;}");
}

TEST(TextSizes, MergeMeasuresTheResultFont)
{
    TFixedTextMeasurer measurer;
    TTextSizes fonts(&measurer);
    // Takes place 0 but has no size or height, so the merge can't use it and has to add a measured
    // entry at place 1.
    fonts.FindOrAddName("Verdana");
    TCellProp base = EmptyCellProp;
    base.FontName = "Verdana";
    base.FontSize = 30;
    TCellProp over = EmptyCellProp;
    over.StyleSet = true;
    over.FontStyle = 1;
    TCellProp result;
    // The font is put together from both sides, name and size from the base and style from the
    // override, and is looked up only then.
    MergeCellProps(&fonts, rtHTML, result, base, over);
    ASSERT_NE(result.TextSize, nullptr);
    EXPECT_EQ(result.TextSize->Font.Name, "Verdana");
    EXPECT_EQ(result.TextSize->Font.Size, 30);
    EXPECT_EQ(result.TextSize->Font.Style, 1);
    EXPECT_FALSE(result.TextSize->NameOnly);
    EXPECT_EQ(&fonts.GetSize(1), result.TextSize); // appended, not to the front
    // Size 30 is 15 points: 62 / 3 gives 20, and the style bit adds 1, so the height is 21.
    EXPECT_EQ(result.TextSize->FontHeight(), (15 * 4 + 2) / 3 + 1);
}

TEST(TextSizes, FragmentRenumberingListsAnswerEntryZeroBeyondTheEnd)
{
    TColorIndRTFs colors;
    colors.AddEntry(4);
    colors.AddEntry(7);
    EXPECT_EQ(colors.GetEntry(1).NewIndex, 7);
    // The list holds two entries, so 5 is beyond the end and gives entry 0, whose new index is 4.
    EXPECT_EQ(colors.GetEntry(5).NewIndex, 4);
    TFontIndRTFs fonts;
    EXPECT_EQ(fonts.GetEntry(3).NewIndex, -1); // an empty list still answers
    // Asking an empty list for an entry leaves an entry 0 behind, which can be written to. The
    // entry added next is therefore number 1, and a request for number 2 falls back to Arial.
    fonts.GetEntry(0).FontName = "Arial";
    TFontIndRTF &second = fonts.AddEntry();
    second.FontName = "Times";
    EXPECT_EQ(fonts.GetEntry(1).FontName, "Times");
    EXPECT_EQ(fonts.GetEntry(2).FontName, "Arial");
}

} // namespace
