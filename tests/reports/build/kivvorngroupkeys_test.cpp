/*
 * Checks the grouping keys by running key texts and reading the grouping levels they leave in the
 * current part. Level 0 exists from the start and each GROUPBY appends a level; sub-keys work on
 * the level of their GROUPBY, while the same words used as top-level keys work on level 0. Most
 * tests print a level as one line and compare it whole. Others read what the levels cause in the
 * run and the part, such as row limits, continued parts and rules for hiding rows.
 */
#include "env/scriptregistration.h"
#include "layoutkeysfixture.h"
#include "platform/core/codepage.h"
#include "platform/core/variant.h"
#include "reports/build/kivvorngroupkeys.h"
#include "reports/build/kivvornoutkeys.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornkeys.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;
using namespace kiv::reporttest;

namespace groupkeystest {

// The sheet number the page output gives, as a script function.
void sheetNum(Variant &result, TObject *, Variant *, int)
{
    // The fixed 3 makes the default sheet name predictable: a bare Sheet without a name is
    // expected to give Лист3.
    result = Variant(3);
}

std::string sheetName(TGroupBy &level)
{
    if (!level.SheetNameFormat)
        return "<none>";
    AnsiString text;
    level.SheetNameFormat->Apply(text, 80, 80, 80, false, 0);
    return fromAnsi(text).toStdString();
}

// The grouping fields of a level in one line.
std::string describe(TGroupBy &g)
{
    // The break kind and its offset are printed without a gap: "22" is kind 2 with offset 2, and
    // "3-1" is kind 3 with offset -1. From and to show the layer, a plus sign and the number of
    // body rows.
    return "fields=" + fromAnsi(g.FieldsText).toStdString()
        + " break=" + std::to_string(int(g.BreakKind)) + std::to_string(g.BreakOffset)
        + " sheet=" + sheetName(g) + " min=" + std::to_string(int(g.MinMeasure)) + ","
        + std::to_string(g.MinCount) + " max=" + std::to_string(int(g.MaxMeasure)) + ","
        + std::to_string(g.MaxCount) + "," + std::to_string(int(g.MaxMode))
        + " cont=" + std::to_string(g.ContinueNextPart) + " outline=" + std::to_string(g.InOutline)
        + " rows=" + std::to_string(int(g.RowsMode)) + " from=" + std::to_string(int(g.FromLayer))
        + "+" + std::to_string(g.FromBodyRows) + " to=" + std::to_string(int(g.ToLayer)) + "+"
        + std::to_string(g.ToBodyRows);
}

const std::vector<TKeyProcRegistration> kFamilies {RegisterGroupKeys};

TEST(GroupKeyFamily, EveryRowHasItsMarkedProcedures)
{
    const TKeyProcRegistration family[] = {RegisterGroupKeys};
    EXPECT_EQ(KeyProcFaults(BuildKeyProcs(family), GroupKeyRows()), std::vector<std::string>());
}

TEST(GroupKeyFamily, BreakWhenReadsTheSignedOffsetAfterAfterAll)
{
    // The number counts only behind a plus or minus sign, and blanks around the sign do no harm:
    // "AfterAll - 3" gives -3. Without a sign or without a number the offset is 0, but the word is
    // still recognised.
    const struct
    {
        const char *word;
        bool afterAll;
        int offset;
    } cases[] = {
        {"AfterAll", true, 0},
        {"afterall+2", true, 2},
        {"AfterAll - 3", true, -3},
        {"AfterAll 2", true, 0}, // no sign: factor 0
        {"AfterAll+x", true, 0},
        {"None", false, 0},
        {"Page", false, 0},
        {"", false, 0},
    };
    for (const auto &c : cases) {
        // Starts at 99 so that the expected 0 proves ParseBreakWhen writes the offset even when it
        // returns false.
        int offset = 99;
        EXPECT_EQ(ParseBreakWhen(c.word, offset), c.afterAll) << c.word;
        EXPECT_EQ(offset, c.offset) << c.word;
    }
}

class GroupKeys : public LayoutKeysTest
{
protected:
    void SetUp() override
    {
        LayoutKeysTest::SetUp();
        // Has to be registered before a key text is run, because the default sheet name takes its
        // number from this script function.
        RegisterFunc(QStringLiteral("SheetNum"), &sheetNum, {});
    }
};

TEST_F(GroupKeys, KeyTextsSetTheLevelTheyNameAndLeaveTheOthers)
{
    // The state of a level that no key has touched. Level 0 must still match it after sub-keys
    // have worked on a later level.
    const std::string untouched = "fields= break=00 sheet=<none> min=0,0 max=0,0,0 cont=0 "
                                  "outline=0 rows=0 from=5+0 to=10+0";
    // The level count includes level 0, so one GROUPBY gives 2 levels and its own is number 1. As
    // break kinds Page is 1, Sheet 2 and File 3. In the LEVEL case "TO BODY+2" gives to=5+2, layer
    // 5 and two body rows, and the level is put into the outline as well.
    const struct
    {
        const char *text;
        int levels;
        int level;
        const char *expected;
    } cases[] = {
        {"-BREAK AfterAll Page", 1, 0,
            "fields= break=10 sheet=<none> min=0,0 max=0,0,0 cont=0 outline=0 rows=0 from=5+0 "
            "to=10+0"},
        {"-GROUPBY NAME BREAK AfterAll+2 \"Sheet:Итоги\"", 2, 1,
            "fields=NAME break=22 sheet=Итоги min=0,0 max=0,0,0 cont=0 outline=0 rows=0 "
            "from=5+0 to=10+0"},
        {"-GROUPBY NAME BREAK AfterAll Sheet", 2, 1,
            "fields=NAME break=20 sheet=Лист3 min=0,0 max=0,0,0 cont=0 outline=0 rows=0 "
            "from=5+0 to=10+0"},
        // The first argument is not AfterAll: no break, and the second is skipped.
        {"-GROUPBY NAME BREAK Page Page", 2, 1,
            "fields=NAME break=00 sheet=<none> min=0,0 "
            "max=0,0,0 cont=0 outline=0 rows=0 from=5+0 to=10+0"},
        {"-GROUPBY NAME MAX SubRows 10 Hide MIN Rows 3", 2, 1,
            "fields=NAME break=00 sheet=<none> min=0,3 max=1,10,1 cont=0 outline=0 rows=0 "
            "from=5+0 to=10+0"},
        {"-GROUPBY NAME MIN Lines 3", 2, 1,
            "fields=NAME break=00 sheet=<none> min=-4,3 max=0,0,0 cont=0 outline=0 rows=0 "
            "from=5+0 to=10+0"},
        {"-GROUPBY A,B CONTINUE NextPart LEVEL ROWS Hide FROM HHEAD TO BODY+2", 2, 1,
            "fields=A,B break=00 sheet=<none> min=0,0 max=0,0,0 cont=1 outline=1 rows=1 "
            "from=1+0 to=5+2"},
        // Top-level LEVEL and MIN after a GROUPBY work on level 0.
        {"-GROUPBY NAME -LEVEL HIDE -MIN SubRows 4", 2, 0,
            "fields= break=00 sheet=<none> min=1,4 max=0,0,0 cont=0 outline=1 rows=1 from=5+0 "
            "to=10+0"},
        {"-GROUPBY NAME -GROUPBY ID BREAK AfterAll-1 File", 3, 2,
            "fields=ID break=3-1 sheet=<none> min=0,0 max=0,0,0 cont=0 outline=0 rows=0 "
            "from=5+0 to=10+0"},
    };
    for (const auto &c : cases) {
        std::string seen, others;
        int count = -1;
        ASSERT_TRUE(run(kFamilies, c.text,
            [&](TRF &rf) {
                TGroupBys &groups = GroupsOf(rf);
                count = groups.Count();
                seen = describe(*groups.GetItem(c.level));
                for (int i = 0; i < groups.Count(); ++i)
                    if (i != c.level && i != 0 && i != count - 1)
                        others += describe(*groups.GetItem(i));
                if (c.level != 0)
                    others += "|" + describe(*groups.GetItem(0));
            }))
            << c.text << messages.join(u'|').toStdString();
        EXPECT_EQ(count, c.levels) << c.text;
        EXPECT_EQ(seen, c.expected) << c.text;
        // Only the text behind the first bar is compared, which is level 0; descriptions of levels
        // in between stand before it. When level 0 is itself the level under test, it has already
        // been checked above.
        if (c.level != 0) {
            EXPECT_EQ(others.substr(others.find('|') + 1), untouched) << c.text;
        }
    }
}

TEST_F(GroupKeys, TheRunAndThePartKeepWhatTheLevelsAsk)
{
    bool continueParts = false, continueNext = false, subRows = false, rowsIf = false;
    // -7 is not a level number, so a value that is not copied out cannot pass for one.
    int limitLevel = -7, eachRow = -7;
    bool mayFollow = false;
    // The three GROUPBY keys create levels 1, 2 and 3. The MAX counted in SubRows sets the limit
    // flag of the part, CONTINUE NextPart on level 2 reaches the run, and EachRow is recognised in
    // either spelling.
    ASSERT_TRUE(run(kFamilies,
        "-BREAKPAGE maybenext -GROUPBY EachRow -GROUPBY NAME CONTINUE NextPart "
        "MAX SubRows 10 Hide -GROUPBY eachrow MIN Rows 2",
        [&](TRF &rf) {
            continueParts = rf.ContinueParts;
            continueNext = rf.ContinueNext;
            TReportPart &part = CurPart(rf);
            subRows = part.HasSubRowLimits;
            rowsIf = part.RowsIf;
            limitLevel = part.MaxMinLevel;
            eachRow = GroupsOf(rf).EachRowLevel;
            mayFollow = LayoutKeys(rf).BreakPageMayFollow;
        }))
        << messages.join(u'|').toStdString();
    EXPECT_TRUE(continueParts);
    EXPECT_TRUE(continueNext);
    EXPECT_TRUE(subRows);
    EXPECT_FALSE(rowsIf);
    EXPECT_EQ(limitLevel, 3); // the last level given a MIN or MAX
    EXPECT_EQ(eachRow, 1); // the first EACHROW level is kept
    EXPECT_TRUE(mayFollow);

    // The same variables are used again and were true after the first run, so the false values
    // expected below must come from this one. Its MIN counts Rows, not SubRows, and neither Later
    // nor SamePart is a word that switches anything on.
    ASSERT_TRUE(
        run(kFamilies, "-BREAKPAGE Later -GROUPBY NAME CONTINUE SamePart MIN Rows 2", [&](TRF &rf) {
            continueParts = rf.ContinueParts;
            subRows = CurPart(rf).HasSubRowLimits;
            mayFollow = LayoutKeys(rf).BreakPageMayFollow;
        }));
    EXPECT_FALSE(continueParts);
    EXPECT_FALSE(subRows);
    EXPECT_FALSE(mayFollow);
}

TEST_F(GroupKeys, RowsIfCollectsItsInLevelChangesAndMarksThePart)
{
    std::vector<std::pair<int, int>> changes;
    bool compiled = false, rowsIf = false;
    int rules = 0;
    // ROWSIF opens one rule, and each INLEVEL after it adds a pair of mode and target level to
    // that rule. The rule belongs to the second GROUPBY, so it is read from level 2.
    ASSERT_TRUE(run(kFamilies,
        "-GROUPBY NAME -GROUPBY ID LEVEL ROWSIF \"1 = 1\" INLEVEL CurLevel Hide "
        "INLEVEL Body Show INLEVEL 1 DelIfCantHide INLEVEL x Del",
        [&](TRF &rf) {
            TGroupBy &level = *GroupsOf(rf).GetItem(2);
            rules = int(level.RowsIfRules.size());
            // The rule is opened only if there is exactly one; otherwise the count check below
            // reports the difference.
            if (rules == 1) {
                compiled = level.RowsIfRules[0].Formula != nullptr;
                for (const auto &[mode, target] : level.RowsIfRules[0].Changes)
                    changes.emplace_back(int(mode), target);
            }
            rowsIf = CurPart(rf).RowsIf;
        }))
        << messages.join(u'|').toStdString();
    EXPECT_EQ(rules, 1);
    EXPECT_TRUE(compiled);
    EXPECT_TRUE(rowsIf);
    // Text output cannot hide rows: DelIfCantHide becomes Del.
    const std::vector<std::pair<int, int>> expected {
        {rhtHide, 2}, {rhtShow, -1}, {rhtDel, 1}, {rhtDel, -2}};
    // Order counts here. CurLevel becomes 2, the number of the level that holds the rule, Body
    // becomes -1, 1 stays as it is, and the word x, which is no level, becomes -2.
    EXPECT_EQ(changes, expected);
}

TEST_F(GroupKeys, RowsResolvesDelIfCantHideForTheOutputFormat)
{
    // DelIfCantHide is settled when the key runs, so the stored mode is already a plain one:
    // delete for text and HTML, hide for the two spreadsheet formats.
    const struct
    {
        const char *format;
        TRowHideType mode;
    } cases[] = {{"TEXT", rhtDel}, {"HTML", rhtDel}, {"EXCEL", rhtHide}, {"FLATODS", rhtHide}};
    for (const auto &c : cases) {
        // Starts with a mode that no case expects, so a level the key did not reach would show.
        TRowHideType mode = rhtNone;
        // -REPFORMAT comes from the output family and stands first, because the mode depends on
        // the format. LEVEL is a top-level key here and therefore sets level 0.
        ASSERT_TRUE(run({RegisterOutputKeys, RegisterGroupKeys},
            std::string("-REPFORMAT ") + c.format + " -LEVEL ROWS DelIfCantHide",
            [&](TRF &rf) { mode = GroupsOf(rf).GetItem(0)->RowsMode; }))
            << c.format << messages.join(u'|').toStdString();
        EXPECT_EQ(mode, c.mode) << c.format;
    }
}

TEST_F(GroupKeys, ACountThatIsNoNumberEndsTheKeyWithTheConversionError)
{
    // The same bad count is tried in a top-level MIN and in a MAX sub-key, since both have to stop
    // in the same way.
    for (const char *text : {"-MIN Rows many -MES \"not reached\"",
             "-GROUPBY NAME MAX Rows many Hide -MES \"not reached\""}) {
        run(kFamilies, text, {});
        const QString all = messages.join(u'|');
        EXPECT_TRUE(all.contains(u"\"many\" не является целым числом"_qs)) << all.toStdString();
        // The -MES key that follows must stay silent, which shows that the conversion error stops
        // the keys after it too.
        EXPECT_FALSE(all.contains(u"not reached"_qs)) << all.toStdString();
    }
}

} // namespace groupkeystest
