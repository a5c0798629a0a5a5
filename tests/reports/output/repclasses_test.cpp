/*
 * Pins the lookup rules of the small lists used while a report is written: colours, frames, number
 * ranges, sheet names, prepared keys and column rules. They differ in which entry wins: the first
 * range that covers a number, the latest rule that fits a column, and for frames the newest
 * definition of a name.
 */
#include "reports/output/kivvornrepclasses.h"

#include <gtest/gtest.h>
#include <string>

using namespace kiv;

namespace {

TEST(RepColors, NumbersInOrderOfFirstUseWithoutTheNoColour)
{
    TRepColors colors;
    EXPECT_EQ(colors.FindOrAdd(kNoColor), -1);
    EXPECT_EQ(colors.Count(), 0);
    // Asking for the index also adds an unknown colour, so the numbers follow first use: red gets
    // 0, white 1, and red is found again as 0.
    EXPECT_EQ(colors.IndexStr(0x0000FF), "0");
    EXPECT_EQ(colors.IndexStr(0xFFFFFF), "1");
    EXPECT_EQ(colors.IndexStr(0x0000FF), "0");
    AnsiString text = "x";
    colors.AddColorRef(text, 0x00FF00);
    EXPECT_EQ(text, "x\\cf2");
    EXPECT_EQ(colors.ColorTableRTF(),
        "{\\colortbl\\red255\\green0\\blue0;\\red255\\green255\\blue255;"
        "\\red0\\green255\\blue0;}");
    EXPECT_EQ(TRepColors().ColorTableRTF(), "{\\colortbl}");
}

TEST(ReportFrames, NamesInUpperCaseAndRedefined)
{
    TReportFrames frames;
    frames.Define("head", "s1", "t1", false, false);
    frames.Define("\xf8\xe0\xef", "s", "t", true, true); // Cyrillic, lower case
    frames.Define("HEAD", "s2", "t2", true, false);
    // "HEAD" redefined "head" in place, so three definitions leave two frames.
    ASSERT_EQ(frames.Count(), 2);
    const TReportFrame *head = frames.FindByName("Head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->FrameName, "HEAD");
    EXPECT_EQ(head->FrameStyle, "s2");
    EXPECT_EQ(head->FrameText, "t2");
    EXPECT_TRUE(head->Legacy);
    // The same Cyrillic name in upper case: letters outside ASCII are folded by their windows-1251
    // codes, where \xf8 and \xd8 are one letter.
    EXPECT_NE(frames.FindByName("\xd8\xc0\xcf"), nullptr);
    EXPECT_EQ(frames.FindByName("none"), nullptr);
}

TEST(ValOnDiaps, FirstRangeWinsElseTheDefault)
{
    TValOnDiaps ranges;
    EXPECT_EQ(ranges.LastTo(), 0);
    ranges.Add(1, 5, 10);
    ranges.Add(3, 8, 20);
    // Inserted at the front, this range is tried first, so 7 gives 30 although 3 to 8 covers it
    // too. The number 5 lies in both other ranges and gives 10, from the earlier one.
    ranges.Insert(0, 7, 7, 30);
    const struct
    {
        int number;
        int value;
    } cases[] = {{0, -1}, {1, 10}, {5, 10}, {6, 20}, {7, 30}, {8, 20}, {9, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(ranges.ValueAt(c.number, -1), c.value) << c.number;
    EXPECT_EQ(ranges.LastTo(), 8);
}

TEST(SheetNames, UniqueNamesIgnoringCase)
{
    TSheetNames names;
    EXPECT_EQ(names.NextNumber(), 1);
    EXPECT_EQ(names.AddUnique("Data"), "Data");
    EXPECT_EQ(names.AddUnique("DATA"), "DATA(2)");
    // The suffix counts up from 2 until the name is free: "data(2)" is taken by "DATA(2)" when
    // case is ignored, so 3 is used. It does not depend on how many names there are, as the
    // Cyrillic pair below shows with (2) for the fifth name.
    EXPECT_EQ(names.AddUnique("data"), "data(3)");
    EXPECT_EQ(names.AddUnique("\xeb\xe8\xf1\xf2"), "\xeb\xe8\xf1\xf2");
    EXPECT_EQ(names.AddUnique("\xcb\xc8\xd1\xd2"), "\xcb\xc8\xd1\xd2(2)");
    EXPECT_FALSE(names.IsFree("data(2)"));
    EXPECT_TRUE(names.IsFree("Data(4)"));
    EXPECT_EQ(names.NextNumber(), 6);
}

TEST(PrepArgsKeys, EntriesInKeyOrderWithTheirTexts)
{
    TprepArgsKeys keys;
    keys.AddKey1(1, "a").PrepFlag = 5;
    keys.AddKey2(2, "b", "c");
    keys.AddKey3(3, "d", "e", "f");
    ASSERT_EQ(keys.Count(), 3);
    EXPECT_EQ(keys.GetItem(0).PrepFlag, 5);
    EXPECT_EQ(keys.GetItem(1).PrepText2, "c");
    EXPECT_EQ(keys.GetItem(1).PrepText3, "");
    EXPECT_EQ(keys.GetItem(2).PrepText3, "f");
    EXPECT_EQ(keys.GetItem(2).PrepKeyNo, 3);
    EXPECT_EQ(keys.GetItem(2).PrepFlag, 0);
}

TEST(DBLinks, NoLinkIsEverOpened)
{
    TDBLinks links;
    EXPECT_EQ(links.OpenLink("db", "user", "secret", true, false), nullptr);
    EXPECT_EQ(links.Current(), nullptr);
}

TEST(IfMoreLines, TheLatestRuleOfTheKindNamingTheColumn)
{
    TIfMoreLines rules;
    rules.Add("A.NAME,A.SUM", ifmHorSep, 2, "|", "|");
    rules.Add("A.SUM", ifmVerSep, 3, "-", "=");
    rules.Add("*", ifmHorSep, 4, "[", "]");
    rules.Add("-A.CODE", ifmHorSep, 5, "<", ">");
    const struct
    {
        TIfmKind kind;
        const char *field;
        int lines; // of the rule found, 0 for none
    } cases[] = {
        {ifmHorSep, "NAME", 4}, // the later "*" rule wins
        {ifmVerSep, "SUM", 3}, {ifmVerSep, "NAME", 0},
        {ifmHorSep, "CODE", 4}, // the exclusion rule does not take it; the "*" one does
    };
    for (const auto &c : cases) {
        const TIfMoreLine *rule = rules.FindForField(c.kind, 0, -1, "A", c.field);
        EXPECT_EQ(rule ? rule->IfmLines : 0, c.lines) << c.field << " " << c.kind;
    }
    TIfMoreLines none;
    EXPECT_EQ(none.FindForField(ifmHorSep, 0, -1, "A", "NAME"), nullptr);
}

TEST(ReportFrames, FramesStayWhereTheyAreAsTheListGrows)
{
    TReportFrames frames;
    TReportFrame *first = &frames.Define("a", "", "1", false, false);
    // Each name is new, so the list grows a hundred times. Callers may keep the reference that
    // Define returned, which would break if growing moved the frames.
    for (int i = 0; i < 100; ++i)
        frames.Define(std::to_string(i) + "f", "", "x", false, false);
    EXPECT_EQ(frames.FindByName("A"), first);
    EXPECT_EQ(first->FrameText, "1");
}

} // namespace
