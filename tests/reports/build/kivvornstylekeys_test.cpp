/*
 * Checks the keys that style report columns: the flag bits their sub-keys set, the reading of
 * border values, and the place where those values end up. BORDER, MARG and their kin take a column
 * list when they stand alone, but after COLSPAN, ROWSPAN or PAGE they write into that key's own
 * style or page setup. Small probe handlers play COLSPAN and ROWSPAN, so the style family can be
 * tested without the span family. Column references and the row span's style are reached through
 * hooks set by free functions, which the fixture clears after each test.
 */
#include "layoutkeysfixture.h"
#include "platform/core/codepage.h"
#include "platform/core/exceptions.h"
#include "reports/build/kivvorn_hpages.h"
#include "reports/build/kivvorngroupkeys.h"
#include "reports/build/kivvornparts.h"
#include "reports/build/kivvornstylekeys.h"
#include "reports/language/kivvornkeys.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornrepclasses.h"
#include "reports/output/kivvornstyles.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;
using namespace kiv::reporttest;

namespace stylekeystest {

// COLSPAN's own handler belongs to the span keys; here it only adds the union its border
// sub-keys write into.
void colSpanProbe(TRF *run)
{
    // Steps over the column list and the caption, so that reading goes on at the sub-keys.
    run->SkipArgs(2);
    TBuildRun &build = BuildRun(*run);
    auto &list = build.CurPart->Lists[std::size_t(TPartList::UnionCols)];
    if (!list) {
        list = std::make_unique<TPartHeld<TUnionCols>>();
        // The list was put straight into the part, so the same part is made current again before
        // build.UnionCols is read below.
        build.SetCurPart(build.CurPart);
    }
    TBuildRun::ListOf<TUnionCols>(build.UnionCols)->Add();
}

// ROWSPAN's own handler belongs to the span keys too.
void rowSpanProbe(TRF *run)
{
    // No span is created here, so a border after this key has a style to write to only if a test
    // sets a row span target.
    run->SkipArgs(2);
}

// Has the shape of a key registration, so it can stand in the same list as RegisterStyleKeys. It
// fills in only the Start procedures of the two span keys.
void probeFamily(TKeyProcArray &procs)
{
    procs[keyCOLSPAN].Start = colSpanProbe;
    procs[keyRowSpan].Start = rowSpanProbe;
}

// The flags of the last key the run started.
std::int32_t lastFlags(TRF &run)
{
    // With no key started the result is -1, which no test expects as a flag value.
    return run.Pars && !run.Pars->Executed.empty() ? run.Pars->Executed.back().Flags : -1;
}

// The order left, top, right, bottom is also that of the Colors and LineStyles arrays, so index 0
// is the left side and index 3 the bottom.
std::string sides(const TMargs &m)
{
    return std::to_string(m.Left) + "," + std::to_string(m.Top) + "," + std::to_string(m.Right)
        + "," + std::to_string(m.Bottom);
}

const std::vector<TKeyProcRegistration> kFamilies {RegisterStyleKeys};

TEST(StyleKeyFamily, EveryRowHasItsMarkedProcedures)
{
    const TKeyProcRegistration family[] = {RegisterStyleKeys};
    EXPECT_EQ(KeyProcFaults(BuildKeyProcs(family), StyleKeyRows()), std::vector<std::string>());
}

TEST(BorderMechanism, ValuesAreReadForTheirKind)
{
    // Lengths come out in twentieths of a point: 10 points give 200, and 0.1in is 7.2 points, so
    // 144. The last argument of ReadBorderValue matters for "ch", where 2 * 89 = 178. An unknown
    // colour name gives kCellNoColor and doesn't throw.
    const struct
    {
        const char *text;
        TBorderValueKind kind;
        std::int32_t value;
    } cases[] = {
        {"10", TBorderValueKind::Width, 200}, // points by default
        {"1mm", TBorderValueKind::Width, 56}, // 56.69 truncated
        {"1.5", TBorderValueKind::Margin, 30},
        {"2ch", TBorderValueKind::Margin, 178}, // the part's character width 89
        {"0.1in", TBorderValueKind::Width, 144},
        {"Red", TBorderValueKind::Color, 0x0000FF},
        {"$00FF00", TBorderValueKind::Color, 0x00FF00},
        {"nocolour", TBorderValueKind::Color, kCellNoColor},
        {"DOTTED", TBorderValueKind::LineStyle, lsDotted},
        {"Double", TBorderValueKind::LineStyle, lsDouble},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadBorderValue(c.kind, c.text, 89), c.value) << c.text;
    // Unlike colours, lengths have no fallback: a word or an empty text throws.
    EXPECT_THROW(ReadBorderValue(TBorderValueKind::Width, "wide", 89), EConvertError);
    EXPECT_THROW(ReadBorderValue(TBorderValueKind::Margin, "", 89), EConvertError);
}

TEST(BorderMechanism, TheValueGoesIntoTheChosenSidesOnly)
{
    // Flags without a side bit mean all four sides, as the case with flags 0 shows. Part bits such
    // as kStyleHead don't affect the choice of sides. A margin of 100000 is cut to 32767, and -1
    // marks a side that was not set.
    const struct
    {
        TBorderValueKind kind;
        std::int32_t value;
        int flags;
        const char *widths, *margins;
        std::int32_t leftColor, bottomColor;
        TLineStyle topStyle;
    } cases[] = {
        {TBorderValueKind::Width, 56, kStyleLeft, "56,-1,-1,-1", "-1,-1,-1,-1", kCellNoColor,
            kCellNoColor, lsNone},
        {TBorderValueKind::Width, 20, 0, "20,20,20,20", "-1,-1,-1,-1", kCellNoColor, kCellNoColor,
            lsNone},
        {TBorderValueKind::Margin, 40, kStyleTop | kStyleBottom | kStyleHead, "-1,-1,-1,-1",
            "-1,40,-1,40", kCellNoColor, kCellNoColor, lsNone},
        {TBorderValueKind::Margin, 100000, kStyleRight, "-1,-1,-1,-1", "-1,-1,32767,-1",
            kCellNoColor, kCellNoColor, lsNone},
        {TBorderValueKind::Color, 0xFF, kStyleBottom, "-1,-1,-1,-1", "-1,-1,-1,-1", kCellNoColor,
            0xFF, lsNone},
        {TBorderValueKind::LineStyle, lsDashed, kStyleTop, "-1,-1,-1,-1", "-1,-1,-1,-1",
            kCellNoColor, kCellNoColor, lsDashed},
    };
    for (const auto &c : cases) {
        // A new object for each case, so that the sides left alone still show their unset values.
        TCellProp prop;
        ApplyBorderValue(prop, c.kind, c.value, c.flags);
        EXPECT_EQ(sides(prop.Borders.Widths), c.widths) << c.flags;
        EXPECT_EQ(sides(prop.Margins), c.margins) << c.flags;
        EXPECT_EQ(prop.Borders.Colors[0], c.leftColor) << c.flags;
        EXPECT_EQ(prop.Borders.Colors[3], c.bottomColor) << c.flags;
        EXPECT_EQ(prop.Borders.LineStyles[1], c.topStyle) << c.flags;
    }
}

class StyleKeys : public LayoutKeysTest
{
protected:
    // The hooks outlive a test, and their lambdas hold references to its local variables. They
    // must be cleared here, or a later test's run would call into variables that no longer exist.
    void TearDown() override
    {
        SetColumnRefHook({});
        SetRowSpanStyleTarget({});
        LayoutKeysTest::TearDown();
    }
};

TEST_F(StyleKeys, SubKeysSetTheirBitsAndEndsGiveTheDefaults)
{
    // For most keys HEAD is 1, TOTAL 2 and BODY 4. Each group of bits gets its default separately
    // when none of its words is given: BORDER with TOP BOTTOM names no part, so it gets 7 + 16 +
    // 64 = 87. The default parts differ by key: 7 for BORDER, 6 for CELLFORMAT, 4 for CELLFORMULA.
    // The 248 is all five value types, 8 to 128. NULL has no part bits, and its types start at 1,
    // so its default is 31.
    const struct
    {
        const char *text;
        std::int32_t flags;
    } cases[] = {
        {"-COLOR NAME,ID Red", 7},
        {"-COLOR NAME Red HEAD", 1},
        {"-BGCOLOR NAME Red TOTAL BODY", 6},
        {"-FONT NAME Arial", 7},
        {"-SIZE NAME 12 BODY", 4},
        {"-STYLE NAME BI", 7},
        {"-ROTATE NAME 90 HEAD", 1},
        {"-ALIGN NAME CENTER MIDDLE", 7 + 128 + 256},
        {"-ALIGN NAME HEAD LEFT TOP", 1 + 8 + 16},
        {"-CELLFORMULA NAME \"=A1\"", 4},
        {"-CELLFORMULA NAME \"=A1\" TOTAL", 2},
        {"-CELLFORMAT NAME \"Excel:0.00\" FLOAT", 6 + 16},
        {"-CELLFORMAT NAME \"Excel:0.00\"", 6 + 248},
        {"-CELLFORMAT NAME x HEAD STRING DATETIME", 1 + 8 + 128},
        {"-CELLWRAP NAME Wrap", 6 + 248},
        {"-CELLWRAP NAME NoWrap BODY INTEGER", 4 + 32},
        {"-CELLSPLIT NAME 10 Wrap", 7 + 248},
        {"-CELLSPLIT NAME 10 Wrap HEAD BOOLEAN", 1 + 64},
        {"-FORMAT NAME \"[*]\"", 7},
        {"-FORMAT NAME \"[*]\" TOTAL", 2},
        {"-NULL NAME \"-\" STRING", 1},
        {"-NULL NAME \"-\" FLOAT DATETIME", 2 + 16},
        {"-NULL NAME \"-\"", 31},
        {"-BORDER NAME 10 TOP BOTTOM", 7 + 16 + 64},
        {"-BORDER NAME 10", 7 + 120},
        {"-BORDERCOLOR NAME Red BODY LEFT", 4 + 8},
        {"-BORDERSTYLE NAME Dotted RIGHT", 7 + 32},
        {"-MARG NAME 2 HEAD", 1 + 120},
    };
    for (const auto &c : cases) {
        std::int32_t flags = -1;
        ASSERT_TRUE(run(kFamilies, c.text, [&](TRF &rf) { flags = lastFlags(rf); }))
            << c.text << messages.join(u'|').toStdString();
        // A successful run isn't enough here: a sub-key reported as unknown must fail the test
        // too.
        EXPECT_TRUE(messages.filter(u"Неизвестный"_qs).isEmpty())
            << c.text << messages.join(u'|').toStdString();
        EXPECT_EQ(flags, c.flags) << c.text;
    }
}

TEST_F(StyleKeys, CellFormatAndWrapRecordTheirArgumentsExpandedWithTheFinalFlags)
{
    std::vector<std::string> seen;
    // Sub-keys follow the arguments, so the flags are known only when the key ends: FLOAT gives 6
    // + 16 = 22, HEAD without types 1 + 248 = 249. The expression [?1+1] must be stored as its
    // result, 2. COLOR adds no entry to this list.
    ASSERT_TRUE(run(kFamilies,
        "-CELLFORMAT \"NAME\" \"Excel:[?1+1]\" FLOAT -CELLWRAP ID NoWrap HEAD -COLOR ID Red",
        [&](TRF &rf) {
            TprepArgsKeys &list = BuildRun(rf).PrepArgs;
            for (int i = 0; i < list.Count(); ++i) {
                const TprepArgsKey &e = list.GetItem(i);
                seen.push_back(fromAnsi(DisplayName(e.PrepKeyNo) + "|" + e.PrepText1 + "|"
                    + e.PrepText2 + "|" + std::to_string(e.PrepFlag))
                                   .toStdString());
            }
        }))
        << messages.join(u'|').toStdString();
    const std::vector<std::string> expected {
        DisplayName(keyCellFormat) + "|NAME|Excel:2|22",
        DisplayName(keyCellWrap) + "|ID|NoWrap|249",
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(StyleKeys, ColumnReferencesAreRecordedAtTheStartAndStampedWithTheFinalFlags)
{
    std::vector<std::string> calls;
    // The first function is called when a key starts, the second when it ends and its flags are
    // complete. At the start the column list is the argument just after the key, hence Pos + 1.
    SetColumnRefHook({[&calls](TRF &rf) {
                          // The cursor still stands on the key: its list is looked at unread.
                          calls.push_back(
                              "record " + fromAnsi(rf.ArgText(rf.Pars->Pos + 1)).toStdString());
                      },
        [&calls](TRF &rf) { calls.push_back("stamp " + std::to_string(lastFlags(rf))); }});
    // BORDER with TOP is stamped 7 + 16 = 23, and CELLFORMAT without sub-keys 6 + 248 = 254.
    // CELLSPLIT must cause neither call, although its list holds a reference too.
    ASSERT_TRUE(run(kFamilies,
        "-BORDER \"A.X,~1\" 10 TOP -CELLSPLIT \"~2\" 5 Wrap -NULL \"~3\" - "
        "-CELLFORMAT \"~4\" x",
        {}))
        << messages.join(u'|').toStdString();
    const std::vector<std::string> expected {
        "record A.X,~1", "stamp 23", "record ~3", "stamp 31", "record ~4", "stamp 254"};
    EXPECT_EQ(calls, expected);
}

TEST_F(StyleKeys, TextSplitSetsThePartAtOnce)
{
    // A limit that isn't a number means no limit, INT_MAX, and doesn't end the run. The mode word
    // is accepted in lower case.
    const struct
    {
        const char *text;
        std::int32_t limit;
        int mode;
    } cases[] = {
        {"-TEXTSPLIT 255 Wrap", 255, cstWrap},
        {"-TEXTSPLIT x None", INT_MAX, cstNone},
        {"-TEXTSPLIT 40 break", 40, cstBreak},
    };
    for (const auto &c : cases) {
        std::int32_t limit = 0;
        int mode = 0;
        ASSERT_TRUE(run(kFamilies, c.text, [&](TRF &rf) {
            limit = CurPart(rf).TextSplitLimit;
            mode = CurPart(rf).TextSplitMode;
        })) << c.text;
        EXPECT_EQ(limit, c.limit) << c.text;
        EXPECT_EQ(mode, c.mode) << c.text;
    }
}

TEST_F(StyleKeys, BordersAndMarginsGoWhereTheKeyStands)
{
    std::string widths, margins, page;
    std::int32_t color = 0;
    // The same sub-keys serve two places in one run. After COLSPAN, 1mm on the left gives 56 and a
    // margin of 3 points on top 60; after PAGE, 10mm gives 566, cut from 566.93. BORDERCOLOR names
    // no side, so the right one, index 2, must be red as well.
    ASSERT_TRUE(run({RegisterStyleKeys, probeFamily},
        "-COLSPAN NAME,ID Both BORDER 1mm LEFT BORDERCOLOR Red MARG 3 TOP "
        "-PAGE MARG 10mm LEFT RIGHT",
        [&](TRF &rf) {
            TUnionCols *unions = TBuildRun::ListOf<TUnionCols>(BuildRun(rf).UnionCols);
            // If the union or its style is missing, the strings stay empty and the comparisons
            // below fail.
            if (unions && unions->Count() == 1 && unions->Items[0].Style) {
                widths = sides(unions->Items[0].Style->Borders.Widths);
                margins = sides(unions->Items[0].Style->Margins);
                color = unions->Items[0].Style->Borders.Colors[2];
            }
            page = sides(LayoutPages(rf).PageSetup.Margins);
        }))
        << messages.join(u'|').toStdString();
    EXPECT_EQ(widths, "56,-1,-1,-1");
    EXPECT_EQ(margins, "-1,60,-1,-1");
    EXPECT_EQ(color, 0x0000FF);
    EXPECT_EQ(page, "566,-1,566,-1");
}

TEST_F(StyleKeys, ARowSpanBorderGoesToTheStyleItsKeysGiveAndIsDroppedWithoutOne)
{
    const std::string text
        = "-ROWSPAN NAME Span HIDDENTEXT \"-\" BORDERSTYLE Dashed BOTTOM MARG 1 LEFT TOP";
    // With no target set, the border and margin have nowhere to go, and the run must still
    // succeed.
    ASSERT_TRUE(run({RegisterStyleKeys, probeFamily}, text, {}))
        << messages.join(u'|').toStdString();
    TCellProp span;
    // The hook returns the address of a local object, so the sub-keys write straight into it and
    // it can be checked after the run.
    SetRowSpanStyleTarget([&span](TRF &) { return &span; });
    ASSERT_TRUE(run({RegisterStyleKeys, probeFamily}, text, {}))
        << messages.join(u'|').toStdString();
    EXPECT_EQ(span.Borders.LineStyles[3], lsDashed);
    EXPECT_EQ(span.Borders.LineStyles[0], lsNone);
    EXPECT_EQ(sides(span.Margins), "20,20,-1,-1");
}

TEST_F(StyleKeys, ALengthThatIsNoNumberEndsTheKeyWithTheConversionError)
{
    // The result of run() is left unchecked, as the messages tell what matters: the bad value is
    // named, and the MES key after it never gets to print.
    run({RegisterStyleKeys, probeFamily}, "-COLSPAN NAME,ID Both BORDER wide -MES \"not reached\"",
        {});
    const QString all = messages.join(u'|');
    EXPECT_TRUE(all.contains(u"wide"_qs)) << all.toStdString();
    EXPECT_FALSE(all.contains(u"not reached"_qs)) << all.toStdString();
}

} // namespace stylekeystest
