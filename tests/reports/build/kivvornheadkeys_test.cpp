/*
 * Runs short report texts through the -HEAD and -TAIL keys and checks the group level those keys
 * leave behind. A test passes a text and a probe to the fixture's run; the probe reads the
 * TGroupBy of the run and copies what it needs into locals, which the expectations compare
 * afterwards. Small helpers flatten a whole level into one string, so a table row pins down
 * defaults and side effects together with the value under test. The collected messages explain a
 * failed run, and two tests also read them to see whether the run went on or stopped.
 */
#include "layoutkeysfixture.h"
#include "platform/core/codepage.h"
#include "reports/build/kivvorn_groups.h"
#include "reports/build/kivvorngroupkeys.h"
#include "reports/build/kivvornheadkeys.h"
#include "reports/build/kivvornparts.h"
#include "reports/build/kivvornstylekeys.h"
#include "reports/language/kivvornkeys.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornstyles.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;
using namespace kiv::reporttest;

namespace headkeystest {

std::string applied(const std::shared_ptr<TFormatCommands> &format)
{
    if (!format)
        return "<none>";
    AnsiString text;
    format->Apply(text, 80, 80, 80, false, 0);
    return fromAnsi(text).toStdString();
}

// Insertion is tested first, so a frame slot shows its Text behind "frame:" and its Format is not
// looked at. A slot with neither prints "-".
std::string slotText(const TGroupTextSlot &slot)
{
    if (slot.Insertion)
        return "frame:" + fromAnsi(slot.Text).toStdString();
    return slot.Format ? applied(slot.Format) : "-";
}

// The slots of one section and side for the first, continued and last part.
std::string slotTexts(const TGroupBy &g, bool tail, bool after)
{
    std::string text;
    for (int variant = 0; variant < 3; ++variant) {
        if (variant)
            text += '/';
        text += slotText(g.TextSlots[std::size_t(TextSlotIndex(tail, after, variant))]);
    }
    return text;
}

// Puts the level's fields into one line, so a key that changes a field it should leave alone also
// fails the comparison. In the last four parts the first letter is h for head or t for tail, the
// second b for before or a for after. A field added here has to be added to all the expected texts
// too.
std::string describe(const TGroupBy &g)
{
    return "head=" + std::to_string(g.ShowHead) + " total=" + std::to_string(g.ShowTotalInHead)
        + " seps=" + fromAnsi(g.HeadSepTop + "/" + g.HeadSepBottom).toStdString()
        + " group=" + std::to_string(g.ShowGroupText) + " use=" + std::to_string(g.UseTotal)
        + " num=" + std::to_string(g.ShowNumCols) + " tail=" + std::to_string(g.ShowTail)
        + " thead=" + std::to_string(g.TailShowsHead)
        + " tseps=" + fromAnsi(g.TailSepTop + "/" + g.TailSepBottom).toStdString()
        + " legend=" + std::to_string(g.HasLegend) + ":" + applied(g.LegendFormat) + ":"
        + std::to_string(g.LegendFrom) + "-" + std::to_string(g.LegendTo)
        + " hb=" + slotTexts(g, false, false) + " ha=" + slotTexts(g, false, true)
        + " tb=" + slotTexts(g, true, false) + " ta=" + slotTexts(g, true, true);
}

// Head keys alone are not enough: the texts below also use GROUPBY and a top-level COLOR, which
// need their families registered.
const std::vector<TKeyProcRegistration> kFamilies {
    RegisterGroupKeys, RegisterStyleKeys, RegisterHeadKeys};

TEST(HeadKeyFamily, EveryRowHasItsMarkedProcedures)
{
    const TKeyProcRegistration family[] = {RegisterHeadKeys};
    EXPECT_EQ(KeyProcFaults(BuildKeyProcs(family), HeadKeyRows()), std::vector<std::string>());
}

class HeadKeys : public LayoutKeysTest
{ };

TEST_F(HeadKeys, KeyTextsSetTheHeadAndTailOfTheirLevel)
{
    // A level no key has touched. The GROUPBY case uses it to show that level 0 was left as it
    // was.
    const std::string fresh = "head=0 total=0 seps=/ group=0 use=0 num=0 tail=0 thead=0 tseps=/ "
                              "legend=0:<none>:0-0 hb=-/-/- ha=-/-/- tb=-/-/- ta=-/-/-";
    // Reading the expected texts: "seps===/" is the top separator "==" followed by an empty bottom
    // one. "legend=0:Итого::0-0" has two colons because the default text ends in one. A word such
    // as "maybe" leaves a flag at its default, so SHOWING gives 1 but SHOWINGTOTAL gives 0.
    // HSEQUEL fills the middle variant alone, hence "hb=-/2/-", where "[?1+1]" has been calculated
    // to 2.
    const struct
    {
        const char *text;
        int level;
        const char *expected;
    } cases[] = {
        {"-HEAD", 0,
            "head=1 total=0 seps=--/-- group=1 use=0 num=0 tail=0 thead=0 tseps=/ "
            "legend=0:<none>:0-0 hb=-/-/- ha=-/-/- tb=-/-/- ta=-/-/-"},
        // The head rows hidden, the text before them kept.
        {"-HEAD SHOWING Off TEXTS \"До\" \"\"", 0,
            "head=0 total=0 seps=--/-- group=0 use=0 num=0 tail=0 thead=0 tseps=/ "
            "legend=0:<none>:0-0 hb=До/До/До ha=-/-/- tb=-/-/- ta=-/-/-"},
        {"-HEAD SHOWING maybe HIDEGROUP SHOWINGTOTAL maybe USETOTAL yes SEPS == \"\"", 0,
            "head=1 total=0 seps===/ group=0 use=1 num=0 tail=0 thead=0 tseps=/ "
            "legend=0:<none>:0-0 hb=-/-/- ha=-/-/- tb=-/-/- ta=-/-/-"},
        {"-HEAD SHOWTOTAL HIDE SHOWINGGROUP maybe NUMCOLS", 0,
            "head=0 total=1 seps=--/-- group=1 use=0 num=1 tail=0 thead=0 tseps=/ "
            "legend=0:Итого::0-0 hb=-/-/- ha=-/-/- tb=-/-/- ta=-/-/-"},
        {"-TAIL", 0,
            "head=0 total=0 seps=/ group=0 use=0 num=0 tail=1 thead=0 tseps=--/-- "
            "legend=0:Итого::0-0 hb=-/-/- ha=-/-/- tb=-/-/- ta=-/-/-"},
        // An empty legend is a legend: no default.
        {"-TAIL LEGEND \"\" FROM 2 TO 3 SHOWINGHEAD maybe", 0,
            "head=0 total=0 seps=/ group=0 use=0 num=0 tail=1 thead=0 tseps=--/-- "
            "legend=1:<none>:2-3 hb=-/-/- ha=-/-/- tb=-/-/- ta=-/-/-"},
        {"-TAIL LEGEND \"Всего\" SHOWHEAD SHOWING Off TEXTS \"\" \"После\" HLAST", 0,
            "head=0 total=0 seps=/ group=0 use=0 num=0 tail=0 thead=1 tseps=--/-- "
            "legend=1:Всего:0-0 hb=-/-/- ha=-/-/- tb=-/-/- ta=-/-/После"},
        {"-TAIL FRAMES Top \"\" HFIRST HSEQUEL", 0,
            "head=0 total=0 seps=/ group=0 use=0 num=0 tail=1 thead=0 tseps=--/-- "
            "legend=0:Итого::0-0 hb=-/-/- ha=-/-/- tb=frame:Top/frame:Top/- ta=-/-/-"},
        // Under GROUPBY the new level is configured, not level 0.
        {"-GROUPBY NAME HEAD TEXTS \"[?1+1]\" \"b\" HSEQUEL TAIL SEPS \"\" \"\"", 1,
            "head=1 total=0 seps=--/-- group=0 use=0 num=0 tail=1 thead=0 tseps=/ "
            "legend=0:Итого::0-0 hb=-/2/- ha=-/b/- tb=-/-/- ta=-/-/-"},
    };
    for (const auto &c : cases) {
        std::string seen, level0;
        ASSERT_TRUE(run(kFamilies, c.text,
            [&](TRF &rf) {
                TGroupBys &groups = GroupsOf(rf);
                seen = describe(*groups.GetItem(c.level));
                level0 = describe(*groups.GetItem(0));
            }))
            << c.text << messages.join(u'|').toStdString();
        EXPECT_EQ(seen, c.expected) << c.text;
        // In the other cases level 0 is itself the configured level and would not match fresh.
        if (c.level != 0) {
            EXPECT_EQ(level0, fresh) << c.text;
        }
    }
}

// The first HEAD fills all three variants with "a"; the second has HLAST and replaces the third
// one alone, which gives "a/a/b".
TEST_F(HeadKeys, TextsShareOneCompiledTextAndAReplacedSlotLeavesTheOthersTheirs)
{
    std::string before, after;
    bool shared = false;
    bool tailTexts = false;
    ASSERT_TRUE(
        run(kFamilies, "-HEAD TEXTS \"a\" \"\" -HEAD TEXTS \"b\" \"\" HLAST -TAIL TEXTS \"\" \"c\"",
            [&](TRF &rf) {
                const TGroupBy &g = *GroupsOf(rf).GetItem(0);
                before = slotTexts(g, false, false);
                after = slotTexts(g, true, true);
                // Compares pointers, not texts: slots 0 and 1 must hold the same compiled object
                // and slot 2 another one. The raw indexes have to stay the ones TextSlotIndex
                // gives for the text before the head.
                shared = g.TextSlots[0].Format && g.TextSlots[0].Format == g.TextSlots[1].Format
                    && g.TextSlots[0].Format != g.TextSlots[2].Format;
                tailTexts = LayoutKeys(rf).TailHasTexts;
            }))
        << messages.join(u'|').toStdString();
    EXPECT_EQ(before, "a/a/b");
    EXPECT_EQ(after, "c/c/c");
    EXPECT_TRUE(shared);
    EXPECT_TRUE(tailTexts);

    // The variable is still true from the run above, so false can come from nowhere but this run:
    // two empty texts do not count as tail texts.
    ASSERT_TRUE(run(kFamilies, "-TAIL TEXTS \"\" \"\"",
        [&](TRF &rf) { tailTexts = LayoutKeys(rf).TailHasTexts; }));
    EXPECT_FALSE(tailTexts);
}

// A rule prints as mode:count:parts. In the first case Hide takes the first visible slot (1:2:0),
// Del the second (3:3:0), and Show finds both in use and overwrites the second (4:4:0). FORROWS
// Exist or All moves a rule to the first pair of slots. FORPARTS adds up bits, so HTEXT1 and HHEAD
// give 1 + 2 = 3 and the unknown name adds nothing.
TEST_F(HeadKeys, RowsLessTakesTheFirstFreeSlotOfItsKindThenReplacesTheSecond)
{
    const struct
    {
        const char *text;
        bool tail;
        const char *expected; // the four slots: exist, exist, visible, visible
    } cases[] = {
        {"-HEAD ROWSLESS 2 Hide ROWSLESS 3 Del ROWSLESS 4 Show", false, "0:0:0 0:0:0 1:2:0 4:4:0"},
        {"-HEAD ROWSLESS 2 Hide FORROWS Exist FORPARTS \"HTEXT1,HHEAD,nothing\" "
         "ROWSLESS 5 Del FORROWS All",
            false, "1:2:3 3:5:0 0:0:0 0:0:0"},
        {"-TAIL ROWSLESS 1 Del FORPARTS TTEXT2 ROWSLESS 7 Show FORROWS Visible", true,
            "0:0:0 0:0:0 3:1:1024 4:7:0"},
        // Text output cannot hide: DelIfCantHide deletes.
        {"-TAIL ROWSLESS 1 DelIfCantHide FORROWS Exist", true, "3:1:0 0:0:0 0:0:0 0:0:0"},
    };
    for (const auto &c : cases) {
        std::string seen;
        ASSERT_TRUE(run(kFamilies, c.text,
            [&](TRF &rf) {
                const TGroupBy &g = *GroupsOf(rf).GetItem(0);
                for (const TRowsLessRule &rule : c.tail ? g.TailLessRules : g.HeadLessRules) {
                    if (!seen.empty())
                        seen += ' ';
                    // The mode is printed as its number, so reordering the values of that
                    // enumeration changes the expected texts.
                    seen += std::to_string(int(rule.Mode)) + ":" + std::to_string(rule.Count) + ":"
                        + std::to_string(rule.Parts);
                }
            }))
            << c.text << messages.join(u'|').toStdString();
        EXPECT_EQ(seen, c.expected) << c.text;
    }
}

// Sides is a bit set: LEFT is 1, and TOP with BOTTOM is 2 + 8 = 10. A border colour without sides
// gets all four, 15, while a plain colour gets 0. The final -COLOR is a key of its own and must
// not add a tail rule.
TEST_F(HeadKeys, StyleKeysBecomeRulesWithTheirArgumentsAndSides)
{
    std::vector<std::string> head, tail;
    std::string args;
    ASSERT_TRUE(run(kFamilies,
        "-HEAD BORDER \"A,B\" 10 LEFT COLOR A Red MARG B 2 TOP BOTTOM "
        "-TAIL BORDERCOLOR A Blue -COLOR X Red",
        [&](TRF &rf) {
            const TGroupBy &g = *GroupsOf(rf).GetItem(0);
            for (const TGroupStyleRule &r : g.HeadStyleRules)
                head.push_back(
                    fromAnsi(DisplayName(r.Key)).toStdString() + ":" + std::to_string(r.Sides));
            for (const TGroupStyleRule &r : g.TailStyleRules)
                tail.push_back(
                    fromAnsi(DisplayName(r.Key)).toStdString() + ":" + std::to_string(r.Sides));
            // ArgPos is the position of the rule's first argument and the others follow it, so
            // ArgPos + 1 reads the width "10".
            if (!g.HeadStyleRules.empty())
                args = fromAnsi(rf.ArgText(g.HeadStyleRules[0].ArgPos) + "|"
                    + rf.ArgText(g.HeadStyleRules[0].ArgPos + 1))
                           .toStdString();
        }))
        << messages.join(u'|').toStdString();
    const std::vector<std::string> expectedHead {DisplayName(parHeadBorder) + ":1",
        DisplayName(parHeadColor) + ":0", DisplayName(parHeadMarg) + ":10"};
    const std::vector<std::string> expectedTail {DisplayName(parTailBorderColor) + ":15"};
    EXPECT_EQ(head, expectedHead);
    EXPECT_EQ(tail, expectedTail);
    EXPECT_EQ(args, "A,B|10");
}

// Five rules more than the limit are given; the surplus is dropped without ending the run, which
// the -MES after them proves.
TEST_F(HeadKeys, StyleRulesStopAtTheLimitAndTheRunGoesOn)
{
    std::string text = "-HEAD";
    for (int i = 0; i < TGroupBy::kMaxStyleRules + 5; ++i)
        text += " BORDER F" + std::to_string(i) + " 1 LEFT";
    text += " -MES done";
    std::size_t count = 0;
    // Starts at -1 so that an empty rule list cannot pass for the LEFT rule, whose value is 1.
    int lastSides = -1;
    ASSERT_TRUE(run(kFamilies, text, [&](TRF &rf) {
        const TGroupBy &g = *GroupsOf(rf).GetItem(0);
        count = g.HeadStyleRules.size();
        lastSides = g.HeadStyleRules.empty() ? -1 : g.HeadStyleRules.back().Sides;
    }));
    EXPECT_EQ(count, std::size_t(TGroupBy::kMaxStyleRules));
    EXPECT_EQ(lastSides, 1);
    EXPECT_TRUE(messages.contains(u"done"_qs)) << messages.join(u'|').toStdString();
}

// Sizes are stored in small units: 10.5 points are 21 half points, a border of 1 is 20 twips, a
// margin of 2 is 40. With a unit, 1mm is 56.69 twips and is cut to 56. Sides that were not named
// keep -1, and the rotation "x" becomes 0.
TEST_F(HeadKeys, NumberingAndLegendStylesTakeTheirFieldsAndBorders)
{
    TCellProp num, legend;
    ASSERT_TRUE(run(kFamilies,
        "-HEAD NUMCOLS NCSEPS \"\" \"==\" NCCOLOR Red NCSIZE 10.5 NCFONT Arial NCSTYLE BU "
        "NCROTATE x NCBORDER 1mm LEFT NCMARG 2 "
        "-TAIL LEGEND \"Всего\" LEGALIGN Middle LEGWRAP Wrap LEGROTATE 90 LEGBORDER 1 BOTTOM "
        "LEGBORDERSTYLE Double",
        [&](TRF &rf) {
            const TGroupBy &g = *GroupsOf(rf).GetItem(0);
            // The cell properties are optional pointers. If a key did not create them, the local
            // default stays and the checks below fail instead of reading through null.
            if (g.NumColsCellProp)
                num = *g.NumColsCellProp;
            if (g.LegendCellProp)
                legend = *g.LegendCellProp;
        }))
        << messages.join(u'|').toStdString();
    EXPECT_EQ(num.FontColor, 0x0000FF);
    EXPECT_EQ(num.FontSize, 21);
    EXPECT_EQ(fromAnsi(num.FontName), u"Arial"_qs);
    EXPECT_EQ(num.FontStyle, 1 | 8);
    EXPECT_EQ(num.Rotation, 0);
    EXPECT_EQ(num.Borders.Widths.Left, 56);
    EXPECT_EQ(num.Borders.Widths.Top, -1);
    EXPECT_EQ(num.Margins, (TMargs {40, 40, 40, 40}));
    EXPECT_EQ(legend.HAlign, haRight); // TAIL's default stays
    EXPECT_EQ(legend.VAlign, vaMiddle);
    EXPECT_EQ(legend.Wrap, wWrap);
    EXPECT_EQ(legend.Rotation, 90);
    EXPECT_EQ(legend.Borders.Widths.Bottom, 20);
    EXPECT_EQ(legend.Borders.Widths.Left, -1);
    EXPECT_EQ(legend.Borders.LineStyles[0], lsDouble);
}

TEST_F(HeadKeys, AWrongNumberEndsTheKeyWithTheConversionError)
{
    for (const char *text : {"-HEAD ROWSLESS many Hide -MES \"not reached\"",
             "-TAIL LEGEND x FROM first -MES \"not reached\""}) {
        // The result is not checked here; the messages show both the conversion error and that the
        // following -MES was not run.
        run(kFamilies, text, {});
        const QString all = messages.join(u'|');
        EXPECT_TRUE(all.contains(u"не является целым числом"_qs)) << all.toStdString();
        EXPECT_FALSE(all.contains(u"not reached"_qs)) << all.toStdString();
    }
}

} // namespace headkeystest
