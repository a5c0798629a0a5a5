/*
 * Runs report key texts through the handlers that RegisterSpanKeys installs and checks what
 * COLSPAN, ROWSPAN, ROWHEIGHT and IFMORELINES leave behind. Two plain tests first call the parsing
 * functions directly; the fixture tests pass a text to run() with a callback that gets the run
 * object. That callback flattens the resulting state into a string, and the comparison follows
 * once run() has returned. Unions and line rules are read from the current part, row spans and
 * height rules from the state that SpanKeys() gives. Tests that use border or font sub-keys must
 * register the style keys as well.
 */
#include "layoutkeysfixture.h"
#include "platform/core/codepage.h"
#include "platform/core/exceptions.h"
#include "reports/build/kivvornoutkeys.h"
#include "reports/build/kivvornparts.h"
#include "reports/build/kivvornspankeys.h"
#include "reports/build/kivvornstylekeys.h"
#include "reports/language/kivvornkeys.h"
#include "reports/output/kivvornrepclasses.h"
#include "reports/output/kivvornstyles.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;
using namespace kiv::reporttest;

namespace spankeystest {

const std::vector<TKeyProcRegistration> kFamilies {RegisterSpanKeys};

// Writes each condition as section/row with a blank after it, so an empty list gives an empty
// string and expected texts must keep their last blank. The minus of a negated condition and that
// of a negative section look alike: "-1/0 " is either section 1 excluded or section -1 included,
// while "--1/0 " is section -1 excluded.
std::string conds(const std::vector<TRowHeightCond> &list)
{
    std::string out;
    for (const TRowHeightCond &c : list) {
        if (c.Negated)
            out += '-';
        out += std::to_string(c.Section) + "/" + std::to_string(c.Row) + " ";
    }
    return out;
}

TEST(SpanKeyFamily, EveryRowHasItsMarkedProcedures)
{
    const TKeyProcRegistration family[] = {RegisterSpanKeys};
    // Comparing with an empty vector, not just testing for emptiness, makes a failure print the
    // faults themselves.
    EXPECT_EQ(KeyProcFaults(BuildKeyProcs(family), SpanKeyRows()), std::vector<std::string>());
}

TEST(SpanKeyParsing, BoundsLevelsAndRowHeightSections)
{
    // The prefix is matched in any letter case and blanks around the number are accepted. A bound
    // that isn't a number after "Num:", including an empty one, gives -1 and no exception.
    const struct
    {
        const char *bound;
        int number;
    } bounds[] = {{"Num:2", 2}, {"num: 4 ", 4}, {"NUM:x", -1}, {"B", -1}, {"1~A.X", -1}, {"", -1}};
    for (const auto &c : bounds)
        EXPECT_EQ(UnionBoundNumber(c.bound), c.number) << c.bound;

    // "last" becomes the largest int, while a word that is neither a number nor "last" throws,
    // unlike a bad union bound.
    EXPECT_EQ(SpanLevel("last"), INT_MAX);
    EXPECT_EQ(SpanLevel(" 2 "), 2);
    EXPECT_THROW(SpanLevel("deep"), EConvertError);

    // In the third case both exclusions move ahead of HText1 although it stands between them: "-*"
    // gives "--1/0", "-TTotal+2" gives "-9/3" (row 2 + 1) and HText1 gives "0/0". The rows flag is
    // true once some condition has a row other than 0. An unknown word such as "x" still yields a
    // condition, section 11 with row 0.
    const struct
    {
        const char *sections;
        const char *conds;
        bool rows;
    } cases[] = {
        {"Body+0,-HHead", "-1/0 5/1 ", true}, // exclusions first; "+n" gives row n + 1
        {"*", "-1/0 ", false},
        {"-*,HText1,-TTotal+2", "--1/0 -9/3 0/0 ", true},
        {"7", "11/7 ", true}, // no section word: an absolute row
        {"x", "11/0 ", false},
    };
    for (const auto &c : cases) {
        // Reset for each case, so a true left by an earlier list can't satisfy a later one.
        bool rows = false;
        EXPECT_EQ(conds(ParseRowHeightSections(c.sections, rows)), c.conds) << c.sections;
        EXPECT_EQ(rows, c.rows) << c.sections;
    }
}

class SpanKeys_ : public LayoutKeysTest
{ };

TEST_F(SpanKeys_, ColSpanAddsAUnionWithItsBoundsCaptionAndStyle)
{
    // A single name serves as both ends of the union, and two names are split at the comma. An
    // explicit empty SEP is kept apart from a missing one, which gives "--". The two digits after
    // refs= stand for the from and to ends, so "A,L~X" gives 01 because its second end alone has a
    // reference.
    const struct
    {
        const char *text;
        const char *expected;
        bool numbered;
    } cases[] = {
        // Without WRAP or CUT the union wraps at words.
        {"-COLSPAN NAME \"Имя\"", "NAME..NAME -1..-1 cap=Имя rows=1 sep=-- h=3 v=0 refs=00 wrap=1",
            false},
        {"-COLSPAN \"Num:2,Num:4\" T SUBROWS 2 SEP \"\" LEFT BOTTOM CUT",
            "Num:2..Num:4 2..4 cap=T rows=2 sep= h=2 v=4 refs=00 wrap=2", true},
        {"-COLSPAN \"Num:x,B\" T WRAP RIGHT MIDDLE",
            "Num:x..B -1..-1 cap=T rows=1 sep=-- h=4 v=3 refs=00 wrap=1", false},
        {"-COLSPAN \"A,L~X\" T", "A..L~X -1..-1 cap=T rows=1 sep=-- h=3 v=0 refs=01 wrap=1", false},
    };
    for (const auto &c : cases) {
        std::string seen;
        bool numbered = false, colSpan = false;
        ASSERT_TRUE(run(kFamilies, c.text,
            [&](TRF &rf) {
                TReportPart &part = CurPart(rf);
                numbered = part.HasNumberedUnions;
                colSpan = part.ColSpan;
                TUnionCols *unions = part.List<TUnionCols>(TPartList::UnionCols);
                // Leaving early keeps seen empty, so a missing or doubled union shows up as a
                // failed comparison below.
                if (!unions || unions->Count() != 1)
                    return;
                const TUnionColData &u = unions->Items[0];
                seen = AnsiText(u.FromRef) + ".." + AnsiText(u.ToRef) + " "
                    + std::to_string(u.FromNum) + ".." + std::to_string(u.ToNum)
                    + " cap=" + FormatOnce(u.CaptionFormat) + " rows=" + std::to_string(u.SubRows)
                    + " sep=" + AnsiText(u.Sep) + " h=" + std::to_string(int(u.Style->HAlign))
                    + " v=" + std::to_string(int(u.Style->VAlign))
                    + " refs=" + std::to_string(u.FromHotRef != nullptr)
                    + std::to_string(u.ToHotRef != nullptr);
                // An unset wrap adds nothing to the string, so the "wrap=1" expected for a key
                // without WRAP or CUT also proves that the default was really stored.
                if (u.Style->Wrap != wNoSet)
                    seen += " wrap=" + std::to_string(int(u.Style->Wrap));
            }))
            << c.text << messages.join(u'|').toStdString();
        EXPECT_EQ(seen, c.expected) << c.text;
        EXPECT_EQ(numbered, c.numbered) << c.text;
        EXPECT_TRUE(colSpan) << c.text;
    }
    // SUBROWS needs a number; a word there makes the whole run fail.
    EXPECT_FALSE(run(kFamilies, "-COLSPAN A T SUBROWS two", [](TRF &) {}));
}

TEST_F(SpanKeys_, ColSpanStyleSubKeysAndBordersWriteIntoTheUnionsStyle)
{
    std::string seen;
    // COLOR, FONT and the other sub-keys are handled by the style family, so both registrations
    // are needed. Size is held in half points (10.5 gives 21) and border width in twentieths of a
    // point (1 gives 20). The right side, which the key doesn't name, stays at -1.
    ASSERT_TRUE(run({RegisterStyleKeys, RegisterSpanKeys},
        "-COLSPAN A T COLOR Red FONT Arial SIZE 10.5 STYLE BI ROTATE 90 BORDER 1 LEFT",
        [&](TRF &rf) {
            const TCellProp &s
                = *CurPart(rf).List<TUnionCols>(TPartList::UnionCols)->Items[0].Style;
            seen = std::to_string(s.FontColor) + " " + AnsiText(s.FontName) + " "
                + std::to_string(s.FontSize) + " " + std::to_string(s.FontStyle) + " "
                + std::to_string(s.Rotation) + " " + std::to_string(s.Borders.Widths.Left) + ","
                + std::to_string(s.Borders.Widths.Right);
        }))
        << messages.join(u'|').toStdString();
    EXPECT_EQ(seen, "255 Arial 21 3 90 20,-1");
}

TEST_F(SpanKeys_, RowSpansKeepTheirModeHiddenTextLevelsAndStyle)
{
    // HideText and HideTextAndBorders share mode 2 and differ in the borders flag. Unknown words
    // are tolerated: the mode "Other" gives 0, and ALIGN sideways leaves the span without a style.
    // Levels that aren't given stay at -1, and TERMINATE Last stores INT_MAX, printed as
    // 2147483647.
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"-ROWSPAN \"A,B\" HideTextAndBorders HIDDENTEXT \"-\"",
            "A,B mode=2 borders=1 hidden=- change=1 style=0 term=-1 eq=-1 null=0"},
        {"-ROWSPAN A Span TERMINATE Last",
            "A mode=1 borders=0 hidden= change=1 style=0 term=2147483647 eq=-1 null=0"},
        {"-ROWSPAN A hidetext HIDDENTEXT x CHANGETEXT no ALIGN right EQUAL 2 INCLUDE Null",
            "A mode=2 borders=0 hidden=x change=0 style=1 term=-1 eq=2 null=1"},
        {"-ROWSPAN A Other HIDDENTEXT x ALIGN sideways INCLUDE None",
            "A mode=0 borders=0 hidden=x change=1 style=0 term=-1 eq=-1 null=0"},
    };
    for (const auto &c : cases) {
        std::string seen;
        ASSERT_TRUE(run(kFamilies, c.text,
            [&](TRF &rf) {
                const auto &spans = SpanKeys(rf).RowSpans;
                if (spans.size() != 1)
                    return;
                const TRowSpanKey &s = spans[0];
                seen = AnsiText(s.Prop.Fields) + " mode=" + std::to_string(int(s.Prop.Mode))
                    + " borders=" + std::to_string(s.Prop.HideBorders) + " hidden="
                    + AnsiText(s.Prop.HiddenText) + " change=" + std::to_string(s.Prop.ChangeText)
                    + " style=" + std::to_string(s.Prop.HasSpanStyle) + " term="
                    + std::to_string(s.TerminateLevel) + " eq=" + std::to_string(s.EqualLevel)
                    + " null=" + std::to_string(s.IncludeNull);
            }))
            << c.text << messages.join(u'|').toStdString();
        EXPECT_EQ(seen, c.expected) << c.text;
    }
}

TEST_F(SpanKeys_, ARowSpanBorderMakesItsHiddenStyle)
{
    // Both start at values the test doesn't expect, so a callback that never ran can't pass. No
    // ALIGN is given, so the style can come only from BORDER; its width is 2 points, 2 * 20 = 40.
    bool styled = false;
    int width = 0;
    ASSERT_TRUE(run({RegisterStyleKeys, RegisterSpanKeys},
        "-ROWSPAN A HideText HIDDENTEXT \"-\" BORDER 2 TOP",
        [&](TRF &rf) {
            const TRowSpanKey &s = SpanKeys(rf).RowSpans.at(0);
            styled = s.Prop.HasSpanStyle;
            width = s.Prop.SpanCellProp->Borders.Widths.Top;
        }))
        << messages.join(u'|').toStdString();
    EXPECT_TRUE(styled);
    EXPECT_EQ(width, 40);
}

TEST_F(SpanKeys_, RowHeightRulesForTheOutputFormat)
{
    // The arguments are sections, condition and height. A plain height is in millimetres, so 1cm
    // gives 10, and an empty one gives -1. An empty condition leaves Formula null, while "1=1"
    // sets it.
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"-ROWHEIGHT \"Body+0,-HHead\" \"\" 8", "1 rules: -1/0 5/1 h=8 f=0 rows=1"},
        {"-ROWHEIGHT \"*\" \"\" \"\"", "1 rules: -1/0 h=-1 f=0 rows=0"},
        {"-ROWHEIGHT \"*\" \"1=1\" 1cm", "1 rules: -1/0 h=10 f=1 rows=0"},
        // FOR another format: no rule.
        {"-ROWHEIGHT \"*\" \"\" 5 FOR RTF", "0 rules: rows=0"},
        {"-ROWHEIGHT \"*\" \"\" 5 FOR TEXT", "1 rules: -1/0 h=5 f=0 rows=0"},
    };
    for (const auto &c : cases) {
        std::string seen;
        ASSERT_TRUE(run(kFamilies, c.text,
            [&](TRF &rf) {
                const TSpanKeyState &state = SpanKeys(rf);
                seen = std::to_string(state.RowHeightRules.size()) + " rules: ";
                for (const TRowHeightRule &r : state.RowHeightRules)
                    seen += conds(r.Conds) + "h=" + std::to_string(int(r.Number))
                        + " f=" + std::to_string(r.Formula != nullptr) + " ";
                seen += "rows=" + std::to_string(CurPart(rf).HasRowHeightRows);
                // The texts gathered while the key is read must be gone when it ends, also when
                // FOR drops the rule, and the flag must agree with the list.
                EXPECT_TRUE(state.HeightSections.empty() && state.HeightText.empty());
                EXPECT_EQ(state.HasRowHeightRules, !state.RowHeightRules.empty());
            }))
            << c.text << messages.join(u'|').toStdString();
        EXPECT_EQ(seen, c.expected) << c.text;
    }
}

// A height no integer holds ends the run with an error naming it and adds no rule.
TEST_F(SpanKeys_, RowHeightBeyondTheIntegersIsAnError)
{
    // One text is too large as a plain number, the other too far below zero and with a unit, so
    // both ends of the range and both ways of writing a height are covered.
    for (const char *text :
        {"-ROWHEIGHT \"*\" \"\" 8888888888888888888888", "-ROWHEIGHT \"*\" \"\" -1e30cm"}) {
        // The odd start value shows that the callback ran: 0 can only come from reading the list,
        // which is thus still inspected after a failed run.
        std::size_t rules = 99;
        EXPECT_FALSE(run(kFamilies, text, [&](TRF &rf) {
            rules = SpanKeys(rf).RowHeightRules.size();
        })) << text;
        EXPECT_EQ(rules, 0U) << text;
        EXPECT_TRUE(messages.join(u'|').contains(u"вне допустимого диапазона"))
            << text << ": " << messages.join(u'|').toStdString();
        // Without this the second text could pass on the message left by the first.
        messages.clear();
    }
}

// HORSEP and VERSEP of one key give two separate rules, kinds 0 and 1, each with the full field
// list "A,B", its own line count and its own pair of texts.
TEST_F(SpanKeys_, IfMoreLinesAddsLineRulesForItsFields)
{
    std::string seen;
    ASSERT_TRUE(run(kFamilies, "-IFMORELINES \"A,B\" HORSEP 2 \"|\" \"!\" VERSEP 3 \"-\" \"=\"",
        [&](TRF &rf) {
            TIfMoreLines *rules = CurPart(rf).List<TIfMoreLines>(TPartList::IfMoreLines);
            // The null test is in the loop condition, so a part without such a list leaves seen
            // empty and fails the comparison.
            for (int i = 0; rules && i < rules->Count(); ++i) {
                const TIfMoreLine &r = rules->GetItem(i);
                seen += AnsiText(r.IfmFields) + " " + std::to_string(int(r.IfmKind)) + " "
                    + std::to_string(r.IfmLines) + " " + AnsiText(r.IfmText1) + AnsiText(r.IfmText2)
                    + ";";
            }
        }))
        << messages.join(u'|').toStdString();
    EXPECT_EQ(seen, "A,B 0 2 |!;A,B 1 3 -=;");
    EXPECT_FALSE(run(kFamilies, "-IFMORELINES A HORSEP x a b", [](TRF &) {}));
}

} // namespace spankeystest
