/*
 * Checks how a report's build pass stores the totals of its groups and how they are read back
 * later, along with the lists of saved heads and row spans. The grouped tests feed rows through
 * GroupRun, whose pass appends entries to SavedTotals. TLevelTotalsScope then sums the entries
 * from Part.BreakCount onward and lets a column's ValueRef show the result until the scope ends.
 * Other tests fill SavedTotals by hand, so that the walk over the entries can be checked without a
 * pass. Level 0 is the whole table, and larger numbers are inner groups.
 */
#include "reports/build/kivvorn_mainsaves.h"
#include "reports/language/kivvornvalues.h"
#include "support/recordingpageoutput.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kiv;
using kivtest::GroupRun;

namespace vornsavestest {

using Records = std::vector<std::vector<Variant>>;

// Compares a value by its text, so a check does not depend on the numeric type a total is held in.
std::string text(const Variant &value)
{
    return fromAnsi(VariantToText(value)).toStdString();
}

// Regions on level 1 with USETOTAL heads, cities on level 2: N has 3 rows in 2 cities, S 2 rows
// in 1 city.
class SavedTotalsRun : public GroupRun
{
public:
    SavedTotalsRun()
        : GroupRun({{"REGION", ttNone}, {"CITY", ttNone}, {"AMOUNT", ttSum}, {"QTY", ttCount}}, 3)
    {
        // Item 0 belongs to the whole table, so the grouping fields start at item 1; the 3 given
        // to GroupRun covers levels 0 to 2.
        Groups.GetItem(1)->FieldsText = "REGION";
        Groups.GetItem(2)->FieldsText = "CITY";
        Groups.GetItem(1)->ShowHead = true;
        Groups.GetItem(1)->UseTotal = true;
        // Set wherever a pass is expected to fill SavedTotals; tests that add entries by hand or
        // call SaveLevelTotals themselves leave it alone.
        Part.HasSavedRowSpans = true;
    }
};

TEST(VornSavedTotals, HeadsOfLevelOneGroupsShowTheSumOfTheirSavedEntries)
{
    SavedTotalsRun run;
    // AMOUNT adds up to 1 + 2 + 4 = 7 for N and 10 + 20 = 30 for S, QTY counts 3 and 2 rows, and
    // the tail of level 0 ends with 7 + 30 = 37.
    run.Run({{"N", "a", 1, 1}, {"N", "a", 2, 1}, {"N", "b", 4, 1}, {"S", "c", 10, 1},
        {"S", "c", 20, 1}});
    std::vector<std::string> heads;
    for (const std::string &line : run.Out.Log)
        if (line.rfind("HEAD", 0) == 0)
            heads.push_back(line);
    ASSERT_EQ(heads.size(), 2u);
    // Values first, then the same columns with the saved totals, then the group's rows.
    EXPECT_EQ(heads[0], "HEAD 1 N,a,1,1 | N,a,7,3 rows 3");
    EXPECT_EQ(heads[1], "HEAD 1 S,c,10,1 | S,c,30,2 rows 2");
    // The totals the build pass accumulated are back after each head.
    EXPECT_EQ(run.Out.Log.back(), "TAIL 0 S,c,20,1 =37");
}

TEST(VornSavedTotals, EntriesHoldOnlyNonEmptyTotalsInColumnOrder)
{
    // C has values in every row but no total type, so it must not appear in the entries.
    GroupRun run({{"K", ttNone}, {"A", ttSum}, {"B", ttSum}, {"C", ttNone}}, 2);
    run.Groups.GetItem(1)->FieldsText = "K";
    run.Part.HasSavedRowSpans = true;
    PrepareLevels(run.Env);
    // B is 0 throughout the first group: its total is empty there.
    run.Pass({{"x", 1, 0, 5}, {"x", 2, 0, 5}, {"y", 3, 4, 5}}, false);
    // One entry per closed group: x with two rows, y with one.
    ASSERT_EQ(run.SavedTotals.Count(), 2);
    const TSaveTtl &first = run.SavedTotals.GetItem(0);
    ASSERT_EQ(first.ColTotals.size(), 2u); // A, and B whose counts are not 0
    EXPECT_EQ(first.ColTotals[0].Col, run.Cols.GetItem(1));
    EXPECT_EQ(first.ColTotals[0].Total.Sum, 3.0);
    EXPECT_EQ(first.ColTotals[1].Col, run.Cols.GetItem(2));
    // B is kept because its two zeros still count as existing values: ExistCount is 2 although
    // NotZeroCount is 0.
    EXPECT_EQ(first.ColTotals[1].Total.NotZeroCount, 0);
    EXPECT_EQ(first.ColTotals[1].Total.ExistCount, 2);

    // A total with nothing counted is left out.
    GroupRun empty({{"A", ttSum}}, 2);
    // Without a pass the level has to be set by hand; SaveLevelTotals puts it into the entry as
    // TtlLevel and adds the entry even when no column has a total.
    empty.Part.ChangedLevel = 1;
    SaveLevelTotals(empty.Env);
    ASSERT_EQ(empty.SavedTotals.Count(), 1);
    EXPECT_TRUE(empty.SavedTotals.GetItem(0).ColTotals.empty());
    EXPECT_EQ(empty.SavedTotals.GetItem(0).TtlLevel, 1);
}

TEST(VornSavedTotals, TheWalkStopsAtTheEntryThatClosesTheLevel)
{
    // Entries (level, amount): two level-1 groups of 3 and 2 innermost groups.
    const std::vector<std::pair<int, double>> entries = {{2, 1}, {2, 2}, {1, 4}, {2, 10}, {1, 20}};
    // The sum starts at entry breakCount and includes the first entry whose level is not greater
    // than the one asked for. From 0 at level 1 that is 1 + 2 + 4 = 7 over 3 entries; from 2 at
    // level 2 the level-1 entry closes at once, giving 4.
    const struct
    {
        int breakCount, level;
        double expected;
        int rows;
    } cases[] = {
        {0, 1, 7, 3}, {3, 1, 30, 2}, {0, 2, 1, 1}, {1, 2, 2, 1}, {2, 2, 4, 1},
        {0, 0, 37, 5}, // level 0: every entry to the last
        {4, 1, 20, 1}, {5, 1, 0, 0}, // beyond the entries
    };
    for (const auto &c : cases) {
        GroupRun run({{"K", ttNone}, {"A", ttSum}}, 3);
        for (const auto &[level, sum] : entries) {
            // Each entry counts as one row, so the expected row count is also the number of
            // entries the walk took in.
            TSaveTtl &entry = run.SavedTotals.Add(level, 1, 1, 1, 1);
            entry.ColTotals.push_back({run.Cols.GetItem(1), TTtlSum {sum, 1, 1, 1}});
        }
        // A recognisable value already in place: it must neither leak into the sum nor be lost
        // when the scope ends.
        run.Cols.GetItem(1)->LevelTotals[std::size_t(c.level)] = {99, 9, 9, 9};
        run.Part.BreakCount = c.breakCount;
        {
            // The inner block ends the scope before the checks of the restored state below.
            TLevelTotalsScope totals(run.Env, c.level);
            EXPECT_EQ(run.Cols.GetItem(1)->ValueRef->toDouble(), c.expected)
                << c.breakCount << " " << c.level;
            EXPECT_EQ(run.Part.TotalsAllRows, c.rows) << c.breakCount << " " << c.level;
            // K has no total, so it keeps showing its own row value even inside the scope.
            EXPECT_EQ(run.Cols.GetItem(0)->ValueRef, &run.Cols.GetItem(0)->Value);
        }
        EXPECT_EQ(run.Cols.GetItem(1)->LevelTotals[std::size_t(c.level)].Sum, 99);
        EXPECT_EQ(run.Cols.GetItem(1)->ValueRef, &run.Cols.GetItem(1)->Value);
    }
}

TEST(VornSavedTotals, RestoreRunsWhenTheUseOfTheTotalsThrows)
{
    GroupRun run({{"A", ttSum}}, 2);
    run.SavedTotals.Add(1, 1, 1, 1, 1)
        .ColTotals.push_back({run.Cols.GetItem(0), TTtlSum {5, 1, 1, 1}});
    // 3 is the running total and 5 the saved one; finding 3 afterwards shows that unwinding the
    // stack ran the scope's destructor.
    run.Cols.GetItem(0)->LevelTotals[1] = {3, 1, 1, 1};
    EXPECT_THROW(
        {
            TLevelTotalsScope totals(run.Env, 1);
            throw std::runtime_error("formula failed");
        },
        std::runtime_error);
    EXPECT_EQ(run.Cols.GetItem(0)->LevelTotals[1].Sum, 3);
    EXPECT_EQ(run.Cols.GetItem(0)->ValueRef, &run.Cols.GetItem(0)->Value);
}

TEST(VornSavedTotals, APartWithoutGroupingHasOneEntryWithTheWholeTable)
{
    // The single level is level 0, so no row closes a group and the entry is written for the whole
    // table: 1 + 2 + 4 = 7 over 3 rows.
    GroupRun run({{"K", ttNone}, {"A", ttSum}}, 1);
    run.Part.HasSavedRowSpans = true;
    PrepareLevels(run.Env);
    run.Pass({{"x", 1}, {"y", 2}, {"z", 4}}, false);
    ASSERT_EQ(run.SavedTotals.Count(), 1);
    EXPECT_EQ(run.SavedTotals.GetItem(0).TtlLevel, 1);
    EXPECT_EQ(run.SavedTotals.GetItem(0).TtlAllRows, 3);
    // Starts the walk at the first entry, whatever position the pass left behind.
    run.Part.BreakCount = 0;
    TLevelTotalsScope totals(run.Env, 0);
    EXPECT_EQ(text(*run.Cols.GetItem(1)->ValueRef), "7");
    EXPECT_EQ(run.Part.TotalsExistRows, 3);
}

TEST(VornSavedTotals, FlatOdsTotalsRowsShowOnlyTotalAndCaptionColumns)
{
    // In flat ODS the plain columns K and D are blank, while the caption and the total stay; HTML
    // shows all four. In both, the saved 5 replaces the row's own 1.
    const struct
    {
        int reportType;
        const char *expected;
    } cases[] = {{rtFlatODS, ",c,5,"}, {rtHTML, "k,c,5,d"}};
    for (const auto &c : cases) {
        GroupRun run({{"K", ttNone}, {"CAP", ttNone}, {"A", ttSum}, {"D", ttNone}}, 2);
        run.RunState.ReportType = c.reportType;
        run.Groups.GetItem(1)->CaptionCol = run.Cols.GetItem(1);
        const char *values[] = {"k", "c", "1", "d"};
        for (int i = 0; i < 4; ++i)
            run.Cols.GetItem(i)->Value = Variant(values[i]);
        run.SavedTotals.Add(1, 1, 1, 1, 1)
            .ColTotals.push_back({run.Cols.GetItem(2), TTtlSum {5, 1, 1, 1}});
        TLevelTotalsScope totals(run.Env, 1);
        EXPECT_EQ(run.Out.Values(), c.expected) << c.reportType;
    }
}

TEST(VornSavedHeads, ATableListsItsMeasuredColumnsAndHidesAutomaticCrossColumns)
{
    GroupRun run({{"PLAIN", ttNone}, {"FIT", ttNone}, {"HIDDENFIT", ttNone}, {"BODY", ttNone},
                     {"AUTO", ttNone}, {"FIXED", ttNone}},
        1);
    // FIT is listed for its automatic width, and BODY for its fixed case although it has no
    // AutoFit. HIDDENFIT is left out because it is not shown. AUTO, a cross body column outside a
    // fixed case, is hidden and left out.
    THors cross;
    THor *entry = cross.Add();
    cross.AutoDetect = true;
    TCol *fit = run.Cols.GetItem(1);
    fit->AutoFit = true;
    fit->SampleCount = 4;
    fit->WidthSamples = std::make_unique<TAutoWidths>();
    fit->WidthSamples->Add(3);
    run.Cols.GetItem(2)->AutoFit = true;
    run.Cols.GetItem(2)->Shown = false;
    run.Cols.GetItem(3)->CrossRole = htHorBody;
    run.Cols.GetItem(3)->InFixedCase = true;
    run.Cols.GetItem(3)->CrossCase = entry;
    run.Cols.GetItem(4)->CrossRole = htHorBody;
    run.Cols.GetItem(4)->CrossCase = entry;
    run.Cols.GetItem(5)->CrossRole = htHorHead;
    run.Cols.GetItem(5)->InFixedCase = true;
    run.Cols.GetItem(5)->AutoFit = true;
    run.Cols.GetItem(5)->CrossCase = entry;

    OpenSavedHead(run.Env);
    // A second call adds another head and moves CurSavedHead to it, here index 1.
    OpenSavedHead(run.Env);
    ASSERT_EQ(run.SavedHeads.Count(), 2);
    EXPECT_EQ(run.Part.CurSavedHead, 1);
    const TOneSaveHeads &listed = run.SavedHeads.GetItem(1)->HeadCols;
    std::vector<TCol *> columns;
    for (const TOneSaveHead &head : listed.Items)
        columns.push_back(head.SavedCol);
    EXPECT_EQ(columns, std::vector<TCol *>({fit, run.Cols.GetItem(3), run.Cols.GetItem(5)}));
    // Opening a head drops the width samples gathered before, so a new table measures from
    // nothing.
    EXPECT_EQ(fit->SampleCount, 0);
    EXPECT_EQ(fit->WidthSamples->Count(), 0);
    EXPECT_FALSE(run.Cols.GetItem(4)->Shown);
    EXPECT_TRUE(run.Cols.GetItem(3)->Shown);
}

TEST(VornSavedHeads, CaptionColumnAndRowSpanLists)
{
    GroupRun run({{"K", ttNone}, {"L", ttNone}}, 2);
    run.Groups.GetItem(1)->CaptionCol = run.Cols.GetItem(1);
    // The caption belongs to one pair of level and column; a negative level or a column past the
    // end gives false and no error.
    const struct
    {
        int level, column;
        bool expected;
    } cases[] = {
        {1, 1, true}, {1, 0, false}, {0, 1, false}, {2, 1, false}, {1, 5, false}, {-1, 1, false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsGroupCaptionColumn(run.Env, c.level, c.column), c.expected)
            << c.level << " " << c.column;

    TSaveRowSpans spans;
    // -1 means no span yet; each Add makes the new span current, and a span starts with a row
    // count of 1.
    EXPECT_EQ(spans.CurrentSpan, -1);
    spans.Add(3, true);
    spans.Add(1, false);
    EXPECT_EQ(spans.CurrentSpan, 1);
    EXPECT_EQ(spans.GetItem(0).SpanLines, 3);
    EXPECT_EQ(spans.GetItem(0).SpanRowCount, 1);
    EXPECT_TRUE(spans.GetItem(0).SpanStartForced);
    EXPECT_FALSE(spans.GetItem(1).SpanStartForced);
}

} // namespace vornsavestest
