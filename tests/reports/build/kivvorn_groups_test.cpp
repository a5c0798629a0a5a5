/*
 * Checks how report rows are split into nested groups and which head, body and tail sections each
 * group writes. Most break tests feed sorted rows to a GroupRun, whose recording output turns each
 * written section into a log line, so an expected log pins both content and order. PrepareLevels
 * has to resolve the key fields before a pass is started or a break is detected by hand. A pass
 * with false previews the rows and saves totals and heads; a pass with true writes. The visibility
 * and preparation tests skip the rows and look at the state that one call leaves in the groups and
 * the part.
 */
#include "reports/build/kivvorn_groups.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornmain.h"
#include "reports/output/kivvornformatstring.h"
#include "support/recordingpageoutput.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace kiv;
using kivtest::GroupRun;

namespace vorngroupstest {

using Records = std::vector<std::vector<Variant>>;
using Log = std::vector<std::string>;

// Region, city, amount: three regions of two, three and one cities.
const Records kTwelve = {{"N", "a", 1}, {"N", "a", 2}, {"N", "b", 3}, {"N", "b", 4}, {"N", "b", 5},
    {"S", "c", 6}, {"S", "c", 7}, {"S", "d", 8}, {"S", "d", 9}, {"S", "e", 10}, {"W", "f", 11},
    {"W", "f", 12}};

// Regions on level 1, cities on level 2, both with heads.
class TwoLevels : public GroupRun
{
public:
    // The 3 counts level 0, the whole report, as well as the region and city levels. AMOUNT is the
    // one summed column, so it supplies the figure after "=" in the tail lines.
    TwoLevels()
        : GroupRun({{"REGION", ttNone}, {"CITY", ttNone}, {"AMOUNT", ttSum}}, 3)
    {
        setUp(*this);
    }

private:
    static void setUp(GroupRun &run);
};

void TwoLevels::setUp(GroupRun &run)
{
    // Level 1 must be the outer key: a change on a level also closes the deeper ones, so swapping
    // the two fields would end regions at each new city.
    run.Groups.GetItem(1)->FieldsText = "REGION";
    run.Groups.GetItem(2)->FieldsText = "CITY";
    run.Groups.GetItem(1)->ShowHead = true;
    run.Groups.GetItem(2)->ShowHead = true;
}

TEST(VornGroupBreaks, TwoLevelsWriteHeadsBodiesAndTailsInBreakOrder)
{
    TwoLevels run;
    // Brings the REFRESH lines into the log after the tails of a break. The tests that leave this
    // unset expect none.
    run.Part.PartDatasByLevel = true;
    // Two region changes give two BREAK lines; city changes and the end of the data give none.
    run.Groups.GetItem(1)->BreakKind = btPage;
    run.Run(kTwelve);
    const Log expected = {"HEAD 1 N,a,1", "HEAD 2 N,a,1", "BODY N,a,1", "BODY N,a,2",
        // A city change closes the city only; the tail shows the group's last row.
        "TAIL 2 N,a,2 =3", "REFRESH 2 1", "HEAD 2 N,b,3", "BODY N,b,3", "BODY N,b,4", "BODY N,b,5",
        // A region change closes the city first, then the region; the page break comes
        // between the closing tails and the opening heads.
        "TAIL 2 N,b,5 =12", "TAIL 1 N,b,5 =15", "REFRESH 1 1", "BREAK 7 1", "HEAD 1 S,c,6",
        "HEAD 2 S,c,6", "BODY S,c,6", "BODY S,c,7", "TAIL 2 S,c,7 =13", "REFRESH 2 1",
        "HEAD 2 S,d,8", "BODY S,d,8", "BODY S,d,9", "TAIL 2 S,d,9 =17", "REFRESH 2 1",
        "HEAD 2 S,e,10", "BODY S,e,10", "TAIL 2 S,e,10 =10", "TAIL 1 S,e,10 =40", "REFRESH 1 1",
        "BREAK 7 1", "HEAD 1 W,f,11", "HEAD 2 W,f,11", "BODY W,f,11", "BODY W,f,12",
        "TAIL 2 W,f,12 =23", "TAIL 1 W,f,12 =23", "TAIL 0 W,f,12 =78"};
    EXPECT_EQ(run.Out.Log, expected);
    // Counts changes between rows, not groups: a-b, b-c, c-d, d-e and e-f make 5 for six cities,
    // since the end of the data is no break.
    EXPECT_EQ(run.Part.BreakCount, 5);
    // Regions N, S and W were numbered 1 to 3.
    EXPECT_EQ(run.Groups.GetItem(1)->GroupNoAll, 3);
    EXPECT_EQ(run.Groups.GetItem(2)->GroupNoAll, 1); // restarted by the region change
}

TEST(VornGroupBreaks, ThePreviewPassWritesNothingAndSavesOneEntryPerBreak)
{
    TwoLevels run;
    // Saved totals let a later writing pass know a group's size and sums before it has read the
    // group's rows.
    run.Part.HasSavedRowSpans = true;
    run.Groups.GetItem(1)->BreakKind = btPage;
    // Run is not used here, because the state between the two passes is what is being checked; so
    // the keys are prepared by hand.
    PrepareLevels(run.Env);
    run.Pass(kTwelve, false);
    EXPECT_TRUE(run.Out.Log.empty()) << run.Out.Log.front();
    EXPECT_EQ(run.Part.BreakCount, 5);
    // Level, rows and amount of each innermost group; the last one saved at the pass's end.
    const struct
    {
        // The level is that of the break which ended the group: N,a ends at a city change and has
        // 2, while N,b ends at a region change and has 1. The last group, W,f, is closed by the
        // end of the data and also has 1.
        int level, rows;
        double sum;
    } expected[] = {{2, 2, 3}, {1, 3, 12}, {2, 2, 13}, {2, 2, 17}, {1, 1, 10}, {1, 2, 23}};
    // Five breaks plus the entry saved at the end. This is an ASSERT because the loop below
    // indexes six entries.
    ASSERT_EQ(run.SavedTotals.Count(), 6);
    for (int i = 0; i < 6; ++i) {
        const TSaveTtl &entry = run.SavedTotals.GetItem(i);
        EXPECT_EQ(entry.TtlLevel, expected[i].level) << i;
        EXPECT_EQ(entry.TtlAllRows, expected[i].rows) << i;
        EXPECT_EQ(entry.TtlExistRows, expected[i].rows) << i;
        // One total per entry, as REGION and CITY are ttNone and have no sum.
        ASSERT_EQ(entry.ColTotals.size(), 1u) << i;
        EXPECT_EQ(entry.ColTotals[0].Total.Sum, expected[i].sum) << i;
    }
}

TEST(VornGroupBreaks, EveryRegionIsItsOwnTableWithNewHeadBy)
{
    TwoLevels run;
    // Names level 1, so a table ends where the region changes.
    run.Part.NewHeadBy = "1";
    run.Part.NeedsPreview = true;
    // With one AutoFit column, each saved head holds exactly one column entry, which must point
    // back to CITY.
    run.Cols.GetItem(1)->AutoFit = true;
    PrepareLevels(run.Env);
    run.Pass(kTwelve, false);
    // Each region change closes a table: its widths are measured and a new head opened.
    EXPECT_EQ(run.Out.Log, Log({"AUTOWIDTHS", "AUTOWIDTHS"}));
    // One more than the two region changes, because the first table has a head of its own.
    ASSERT_EQ(run.SavedHeads.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(run.SavedHeads.GetItem(i)->HeadCols.Count(), 1) << i;
        EXPECT_EQ(run.SavedHeads.GetItem(i)->HeadCols.GetItem(0).SavedCol, run.Cols.GetItem(1));
    }
    // Drops the two AUTOWIDTHS lines so that the indexes into the log below count from the start
    // of the writing pass.
    run.Out.Log.clear();
    run.Pass(kTwelve, true);
    int joins = 0;
    for (const std::string &line : run.Out.Log)
        joins += line == "JOIN";
    EXPECT_EQ(joins, 2);
    // The index of the saved head in use: it starts at the first table and moves on at each region
    // change, ending on the last of the three.
    EXPECT_EQ(run.Part.CurSavedHead, 2);
    // A city change starts no table.
    EXPECT_EQ(run.Out.Log[4], "TAIL 2 N,a,2 =3");
    EXPECT_EQ(run.Out.Log[5], "HEAD 2 N,b,3");
}

// Each case changes one setting of a single level keyed on K and compares the whole log. In the
// MinCount case, group a has 1 row of the required 4, so EMPTY 3 comes before its tail, while b
// already has 4 rows and gets no filler.
TEST(VornGroupBreaks, LevelRulesDecideWhereGroupsEndAndWhatRowsShow)
{
    const auto kv = [](const char *k, int v) { return std::vector<Variant> {k, v}; };
    const struct
    {
        const char *name;
        std::function<void(GroupRun &)> setup;
        Records records;
        Log expected;
    } cases[] = {
        {"each row",
            [](GroupRun &r) {
                // Both the level number and the EACHROW text are set. The two rows with key a then
                // fall into separate groups, which an ordinary key would keep together.
                r.Groups.EachRowLevel = 1;
                r.Groups.GetItem(1)->FieldsText = "EACHROW";
            },
            {kv("a", 1), kv("a", 2), kv("b", 3)},
            {"HEAD 1 a,1", "BODY a,1", "TAIL 1 a,1 =1", "HEAD 1 a,2", "BODY a,2", "TAIL 1 a,2 =2",
                "HEAD 1 b,3", "BODY b,3", "TAIL 1 b,3 =3", "TAIL 0 b,3 =6"}},
        {"max 3 new group without a key",
            [](GroupRun &r) {
                // With no key, the row count is the one thing that ends a group: 7 rows split into
                // 3, 3 and 1, with sums 6, 15 and 7.
                r.Groups.GetItem(1)->FieldsText = "";
                r.Groups.GetItem(1)->MaxCount = 3;
            },
            {kv("a", 1), kv("a", 2), kv("a", 3), kv("a", 4), kv("a", 5), kv("a", 6), kv("a", 7)},
            {"HEAD 1 a,1", "BODY a,1", "BODY a,2", "BODY a,3", "TAIL 1 a,3 =6", "HEAD 1 a,4",
                "BODY a,4", "BODY a,5", "BODY a,6", "TAIL 1 a,6 =15", "HEAD 1 a,7", "BODY a,7",
                "TAIL 1 a,7 =7", "TAIL 0 a,7 =28"}},
        {"max 3 hide",
            [](GroupRun &r) {
                r.Groups.GetItem(1)->MaxCount = 3;
                // Unlike the case above, rows past the limit stay in the same group and are
                // written hidden. They still count in the total: 1+2+3+4+5 = 15.
                r.Groups.GetItem(1)->MaxMode = rgaHide;
            },
            {kv("a", 1), kv("a", 2), kv("a", 3), kv("a", 4), kv("a", 5), kv("b", 6)},
            {"HEAD 1 a,1", "BODY a,1", "BODY a,2", "BODY a,3", "BODY hidden a,4", "BODY hidden a,5",
                "TAIL 1 a,5 =15", "HEAD 1 b,6", "BODY b,6", "TAIL 1 b,6 =6", "TAIL 0 b,6 =21"}},
        {"min 4 adds empty rows before the tail",
            [](GroupRun &r) { r.Groups.GetItem(1)->MinCount = 4; },
            {kv("a", 1), kv("b", 2), kv("b", 3), kv("b", 4), kv("b", 5)},
            {"HEAD 1 a,1", "BODY a,1", "EMPTY 3", "TAIL 1 a,1 =1", "HEAD 1 b,2", "BODY b,2",
                "BODY b,3", "BODY b,4", "BODY b,5", "TAIL 1 b,5 =14", "TAIL 0 b,5 =15"}},
        {"rowsless deletes the head of a one-row group",
            [](GroupRun &r) {
                r.Part.HasSavedRowSpans = true;
                // Applies to groups with fewer than 2 rows: a has one row and loses its head, b
                // has two and keeps it. Body and tail of a are still written.
                r.Groups.GetItem(1)->HeadLessRules[0] = {rhtDel, 2, kHeadPartsAll};
            },
            {kv("a", 1), kv("b", 2), kv("b", 3)},
            {"BODY a,1", "TAIL 1 a,1 =1", "HEAD 1 b,2", "BODY b,2", "BODY b,3", "TAIL 1 b,3 =5",
                "TAIL 0 b,3 =6"}},
        {"rowsif deletes the body of one group only",
            [](GroupRun &r) {
                r.Part.HasSavedRowSpans = true;
                TRowsIfRule rule;
                rule.Formula = std::make_shared<TCompileCode>();
                // The rule carries a bare compiled formula; what it answers is decided by the
                // RowsIf hook below.
                rule.Changes = {{rhtDel, -1}};
                r.Groups.GetItem(1)->RowsIfRules.push_back(std::move(rule));
                // The formula sees the group's saved total in the column.
                r.Out.RowsIf = [](TGroupEnv &env, int level) {
                    // The saved sums are 3 for a, 7 for b and 1 for c, so the test holds for b
                    // alone. Its deleted rows also leave the totals: b's tail shows 0 and the
                    // report's total is 3+1 = 4.
                    return level == 1 && env.Cols.GetItem(1)->ValueRef->toDouble() > 4;
                };
            },
            {kv("a", 1), kv("a", 2), kv("b", 3), kv("b", 4), kv("c", 1)},
            {"HEAD 1 a,1", "BODY a,1", "BODY a,2", "TAIL 1 a,2 =3", "HEAD 1 b,3", "BODY del b,3",
                "BODY del b,4", "TAIL 1 b,4 =0", "HEAD 1 c,1", "BODY c,1", "TAIL 1 c,1 =1",
                "TAIL 0 c,1 =4"}},
    };
    for (const auto &c : cases) {
        // A new run per case, so settings and counters of one case can't reach the next.
        GroupRun run({{"K", ttNone}, {"V", ttSum}}, 2);
        run.Groups.GetItem(1)->FieldsText = AnsiString("K");
        run.Groups.GetItem(1)->ShowHead = true;
        // Must come after the defaults above, because some cases replace the key field.
        c.setup(run);
        try {
            run.Run(c.records);
        } catch (const EAbort &) {
            // An aborted case is reported by name and the loop goes on; the log written up to then
            // is still compared.
            ADD_FAILURE() << c.name << ": the run was ended";
        }
        EXPECT_EQ(run.Out.Log, c.expected) << c.name;
    }
}

TEST(VornGroupBreaks, OnlyTheSecondOfTwoKeysChangingBreaksTheLevel)
{
    GroupRun run({{"K", ttNone}, {"L", ttNone}, {"V", ttSum}}, 2);
    // Rows 1 and 2 differ in L alone, rows 3 and 4 in K alone. Either change must close the level,
    // while rows 2 and 3 agree in both and stay together with the sum 5.
    run.Groups.GetItem(1)->FieldsText = "K,L";
    run.Groups.GetItem(1)->ShowHead = true;
    run.Run({{"a", "x", 1}, {"a", "y", 2}, {"a", "y", 3}, {"b", "y", 4}});
    const Log expected = {"HEAD 1 a,x,1", "BODY a,x,1", "TAIL 1 a,x,1 =1", "HEAD 1 a,y,2",
        "BODY a,y,2", "BODY a,y,3", "TAIL 1 a,y,3 =5", "HEAD 1 b,y,4", "BODY b,y,4",
        "TAIL 1 b,y,4 =4", "TAIL 0 b,y,4 =10"};
    EXPECT_EQ(run.Out.Log, expected);
}

TEST(VornGroupBreaks, ValuesThatCannotBeComparedBreakTheGroup)
{
    GroupRun run({{"K", ttNone}}, 2);
    run.Groups.GetItem(1)->FieldsText = "K";
    PrepareLevels(run.Env);
    // Text against a number has no order or equality to rely on. Treating the pair as different
    // starts a new group instead of merging unrelated rows or failing.
    run.Cols.GetItem(0)->PrevValue = Variant("abc");
    run.Cols.GetItem(0)->Value = Variant(1);
    EXPECT_TRUE(DetectBreak(run.Env));
    EXPECT_EQ(run.Part.ChangedLevel, 1);
}

TEST(VornGroupBreaks, ContinueNextPartSuspendsInTheTailsAndResumesThere)
{
    TwoLevels run;
    run.Groups.GetItem(2)->ContinueNextPart = true;
    PrepareLevels(run.Env);
    run.Part.BuildMode = true;
    // Rows N,b,5 and S,c,6: both region and city change, so two tails are due and the break can
    // stop between them.
    const std::vector<Variant> first = kTwelve[4], second = kTwelve[5];
    for (int i = 0; i < 3; ++i) {
        run.Cols.GetItem(i)->Value = first[std::size_t(i)];
    }
    for (int i = 0; i < 3; ++i) {
        // The rows are moved on by hand: the old value goes to PrevValue before the new one
        // replaces it, since the break compares the two and the tails show the old row.
        run.Cols.GetItem(i)->PrevValue = run.Cols.GetItem(i)->Value;
        run.Cols.GetItem(i)->Value = second[std::size_t(i)];
    }
    BreakGroups(run.Env, true);
    // The tail shows N,b,5 although the columns already hold S,c,6. Its sum is 0 because rows set
    // by hand were never added to the totals.
    EXPECT_EQ(run.Out.Log, Log({"TAIL 2 N,b,5 =0"}));
    EXPECT_TRUE(run.Part.Suspended);
    EXPECT_TRUE(run.RunState.StopPart);
    // The next level whose tail is still to be written. City is done, so the region comes next.
    EXPECT_EQ(run.Part.ResumeLevel, 1);
    EXPECT_EQ(run.Part.ChangedLevel, 1);
    // Resumed: the tail of the region, then the rest of the break.
    run.Groups.GetItem(1)->GroupNoAll = 1;
    // The second call must not repeat the city's tail; the log grows by the region's tail only.
    BreakGroups(run.Env, false);
    EXPECT_EQ(run.Out.Log, Log({"TAIL 2 N,b,5 =0", "TAIL 1 N,b,5 =0"}));
    EXPECT_FALSE(run.Part.Suspended);
    // During the tails the columns read the previous row. Once the break is finished they must
    // read the current one again, or the next body would show old values.
    EXPECT_EQ(run.Cols.GetItem(0)->ValueRef, &run.Cols.GetItem(0)->Value);
    EXPECT_EQ(run.Groups.GetItem(1)->GroupNoAll, 2);
}

TEST(VornGroupVisibility, HideModesResolvePerFormat)
{
    // rhtDelIfCantHide turns into hiding for the spreadsheet types and into deletion for the
    // others listed. Plain hide and show pass through unchanged, even for HTML.
    const struct
    {
        int type;
        TRowHideType mode, expected;
    } cases[] = {
        {rtExcel, rhtDelIfCantHide, rhtHide},
        {rtHExcel, rhtDelIfCantHide, rhtHide},
        {rtFlatODS, rhtDelIfCantHide, rhtHide},
        {rtHTML, rhtDelIfCantHide, rhtDel},
        {rtText, rhtDelIfCantHide, rhtDel},
        {rtRTF, rhtDelIfCantHide, rhtDel},
        {rtHTML, rhtHide, rhtHide},
        {rtExcel, rhtShow, rhtShow},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResolveHideMode(c.type, c.mode), c.expected) << c.type << " " << c.mode;
}

TEST(VornGroupVisibility, RowsModesPassInwardWithinTheirLayers)
{
    // Inner levels lie inside the outer level's body, so hiding level 1 from its body on also
    // hides level 2's head but not level 1's own first head text. In the fourth case the inner
    // deletion wins for the body, which is then not shown rather than hidden, while level 2's head
    // keeps the outer hide.
    const struct
    {
        TRowHideType rows1;
        TGroupLayer from1;
        TRowHideType rows2;
        // Level 1 head text 1, level 1 tail text 2, level 2 head head, body shown, body hidden.
        TRowHideType l1HText1, l1TText2, l2HHead;
        bool showBody, bodyHidden;
    } cases[] = {
        {rhtNone, glBody, rhtNone, rhtNone, rhtNone, rhtNone, true, false},
        {rhtHide, glBody, rhtNone, rhtNone, rhtHide, rhtHide, true, true},
        {rhtHide, glHText1, rhtNone, rhtHide, rhtHide, rhtHide, true, true},
        {rhtHide, glBody, rhtDel, rhtNone, rhtHide, rhtHide, false, false},
        {rhtNone, glBody, rhtDel, rhtNone, rhtNone, rhtNone, false, false},
    };
    for (const auto &c : cases) {
        GroupRun run({{"K", ttNone}}, 3);
        run.Groups.GetItem(1)->RowsMode = c.rows1;
        run.Groups.GetItem(1)->FromLayer = c.from1;
        run.Groups.GetItem(2)->RowsMode = c.rows2;
        // Target level 0 with rhtNone applies no extra change, so the result comes from the
        // levels' own RowsMode and FromLayer.
        SetLayerVisibility(run.Env, 0, rhtNone);
        const auto &l1 = run.Groups.GetItem(1)->LayerVisibility;
        const auto &l2 = run.Groups.GetItem(2)->LayerVisibility;
        EXPECT_EQ(l1[std::size_t(LayerSlot(glHText1))], c.l1HText1) << c.rows1 << c.rows2;
        EXPECT_EQ(l1[std::size_t(LayerSlot(glTText2))], c.l1TText2) << c.rows1 << c.rows2;
        EXPECT_EQ(l2[std::size_t(LayerSlot(glHHead))], c.l2HHead) << c.rows1 << c.rows2;
        EXPECT_EQ(run.Part.ShowBody, c.showBody) << c.rows1 << c.rows2;
        EXPECT_EQ(run.Part.BodyHidden, c.bodyHidden) << c.rows1 << c.rows2;
    }
    // A level target: its layers within FROM..TO and every deeper layer; the body follows.
    GroupRun run({{"K", ttNone}}, 3);
    SetLayerVisibility(run.Env, 1, rhtHide);
    EXPECT_EQ(run.Groups.GetItem(1)->LayerVisibility[std::size_t(LayerSlot(glHText1))], rhtNone);
    EXPECT_EQ(run.Groups.GetItem(1)->LayerVisibility[std::size_t(LayerSlot(glTHead))], rhtHide);
    EXPECT_EQ(run.Groups.GetItem(2)->LayerVisibility[std::size_t(LayerSlot(glHText1))], rhtHide);
    EXPECT_TRUE(run.Part.BodyHidden);
    // Set to false first, to prove that the next call resets it: a target of 5 with levels 0 to 2
    // matches nothing, so its deletion must not reach the body.
    run.Part.ShowBody = false;
    SetLayerVisibility(run.Env, 5, rhtDel); // beyond the last level
    EXPECT_TRUE(run.Part.ShowBody);
}

TEST(VornGroupVisibility, OutlineLevelsCountTheLevelsWithLevel)
{
    GroupRun run({{"K", ttNone}}, 3);
    run.Groups.GetItem(1)->InOutline = true;
    run.Groups.GetItem(2)->InOutline = true;
    run.Groups.GetItem(2)->FromLayer = glHText1;
    run.Groups.GetItem(2)->ToLayer = glBody;
    run.Groups.GetItem(2)->FromBodyRows = 2;
    run.Groups.GetItem(2)->MaxMode = rgaDelIfCantHide;
    // Needed before PrepareLayers, which resolves MaxMode by the report type; for HTML,
    // rhtDelIfCantHide's counterpart for MaxMode ends up as rgaDel.
    run.RunState.ReportType = rtHTML;
    PrepareLayers(run.Env);
    const auto &l1 = run.Groups.GetItem(1)->LayerOutline;
    const auto &l2 = run.Groups.GetItem(2)->LayerOutline;
    EXPECT_EQ(l1[std::size_t(LayerSlot(glHText1))], 0); // before FROM Body: the outer level
    EXPECT_EQ(l1[std::size_t(LayerSlot(glTTotal))], 1);
    EXPECT_EQ(l2[std::size_t(LayerSlot(glHHead))], 2);
    EXPECT_EQ(l2[std::size_t(LayerSlot(glTText1))], 1); // after TO Body: the outer level
    EXPECT_EQ(run.Part.BodyOutline, 2);
    // Taken from FromBodyRows of level 2, together with the outline level for those first rows.
    EXPECT_EQ(run.Part.FirstRowsCount, 2);
    EXPECT_EQ(run.Part.FirstRowsOutline, 2);
    EXPECT_EQ(run.Groups.GetItem(2)->MaxMode, rgaDel);
    // Without LEVEL no outline for the body.
    GroupRun flat({{"K", ttNone}}, 2);
    PrepareLayers(flat.Env);
    EXPECT_EQ(flat.Part.BodyOutline, -1);
}

TEST(VornGroupVisibility, RowsLessHeadAndTailRules)
{
    const struct
    {
        // A head rule applies below its limit, a tail rule up to and including it: with limit 2, a
        // count of 2 keeps the head but deletes the tail. Keep turns false when the mode is rhtDel
        // and the rule covers all parts; hiding, or deleting some parts, leaves it true. If the
        // first rule doesn't apply, the second is tried: 3 rows miss the limit 2 but fall below 4.
        bool tail;
        TRowsLessRule first, second;
        bool visibleRules;
        int exist, visible;
        bool keep;
        TRowHideType mode;
    } cases[] = {
        {false, {rhtDel, 2, kHeadPartsAll}, {}, false, 1, 1, false, rhtDel},
        {false, {rhtDel, 2, kHeadPartsAll}, {}, false, 2, 2, true, rhtNone},
        {false, {rhtDel, 2, 2}, {}, false, 1, 1, true, rhtDel}, // not every head layer
        {false, {rhtHide, 2, kHeadPartsAll}, {}, false, 1, 1, true, rhtHide},
        {false, {rhtHide, 2, 1}, {rhtDel, 4, kHeadPartsAll}, false, 3, 3, false, rhtDel},
        {false, {rhtDel, 2, kHeadPartsAll}, {}, true, 5, 1, false, rhtDel},
        {false, {rhtDel, 2, kHeadPartsAll}, {}, true, 1, 5, true, rhtNone},
        {true, {rhtDel, 2, kTailPartsAll}, {}, false, 2, 2, false, rhtDel},
        {true, {rhtDel, 2, kTailPartsAll}, {}, false, 3, 3, true, rhtNone},
        {true, {rhtHide, 1, 64}, {rhtDel, 3, kTailPartsAll}, false, 2, 2, false, rhtDel},
        {true, {}, {}, false, 0, 0, true, rhtNone},
    };
    for (const auto &c : cases) {
        GroupRun run({{"K", ttNone}}, 2);
        auto &rules
            = c.tail ? run.Groups.GetItem(1)->TailLessRules : run.Groups.GetItem(1)->HeadLessRules;
        // Slots 0 and 1 are checked against the existing rows, slots 2 and 3 against the visible
        // ones. That is why 5 existing rows with 1 visible still trigger a visible rule with limit
        // 2.
        rules[c.visibleRules ? 2 : 0] = c.first;
        rules[c.visibleRules ? 3 : 1] = c.second;
        // BreakCount is still 0, so this first entry is the group being judged.
        run.SavedTotals.Add(1, c.exist, c.exist, c.visible, 0);
        const TRowsLessResult result = c.tail ? TailRowsLess(run.Env, 1) : HeadRowsLess(run.Env, 1);
        EXPECT_EQ(result.Keep, c.keep) << c.tail << " " << c.exist << " " << c.visible;
        EXPECT_EQ(result.Mode, c.mode) << c.tail << " " << c.exist << " " << c.visible;
    }
}

TEST(VornGroupVisibility, RowsLessOfAnOuterLevelCountsAllItsInnerGroups)
{
    GroupRun run({{"K", ttNone}}, 3);
    run.Groups.GetItem(1)->HeadLessRules[0] = {rhtDel, 3, kHeadPartsAll};
    run.Groups.GetItem(2)->HeadLessRules[0] = {rhtDel, 3, kHeadPartsAll};
    // One level-1 group of two level-2 groups with 2 and 2 rows, then one of 1 row.
    run.SavedTotals.Add(2, 2, 2, 2, 0);
    run.SavedTotals.Add(1, 2, 2, 2, 0);
    run.SavedTotals.Add(1, 1, 1, 1, 0);
    EXPECT_TRUE(HeadRowsLess(run.Env, 1).Keep);
    EXPECT_FALSE(HeadRowsLess(run.Env, 2).Keep);
    // Moves on to the third entry, a level-1 group with a single row, which is below the limit.
    run.Part.BreakCount = 2;
    EXPECT_FALSE(HeadRowsLess(run.Env, 1).Keep);
}

class VornGroupPrepare : public ::testing::Test
{
protected:
    void SetUp() override
    {
        run.OnError = [this](const TVornErr *error) { errors.push_back(error->Text); };
        group.Env.Run = &run;
    }
    // VornStopped is not part of the fixture and would outlive it, so a stop in one test could end
    // the next.
    void TearDown() override { VornStopped = false; }

    // Declared before group, whose Env points to it, so it is destroyed after group.
    TRF run;
    GroupRun group {{{"K", ttNone}, {"L", ttNone}, {"V", ttSum}}, 3};
    std::vector<AnsiString> errors;
};

TEST_F(VornGroupPrepare, UnknownKeyFieldIsErrorTwoAndCalculatedKeysMoveBeforeTheBreak)
{
    group.Cols.GetItem(1)->CalcProps.Source = tsCalcForAllRow_AfterGroup;
    group.Cols.GetItem(2)->CalcProps.Source = tsCalcForAllRow_AfterGroup;
    // The alias, the lower case and the blank after the comma must not matter: the names resolve
    // to K and L.
    group.Groups.GetItem(1)->FieldsText = "a.k, L";
    PrepareLevels(group.Env);
    ASSERT_EQ(group.Groups.GetItem(1)->KeyCols.size(), 2u);
    // L is a key, so its value has to be calculated before the break is looked for. Left after the
    // group, the comparison would use a value that isn't there yet.
    EXPECT_EQ(group.Cols.GetItem(1)->CalcProps.Source, tsCalcForAllRow_BeforeGroup);
    EXPECT_TRUE(group.Part.HasCalcBeforeGroup);
    EXPECT_TRUE(group.Part.HasCalcAfterGroup); // V is still calculated after the break
    EXPECT_TRUE(errors.empty());

    // Level 1 stays valid, so the single error must come from level 2.
    group.Groups.GetItem(2)->FieldsText = "NOSUCH";
    EXPECT_THROW(PrepareLevels(group.Env), EAbort);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(
        fromAnsi(errors[0]), QString::fromUtf8("В -GroupBy задано неизвестное имя поля: NOSUCH"));
}

TEST_F(VornGroupPrepare, EachRowLevelHasNoKeysAndNewHeadByNamesALevel)
{
    const struct
    {
        AnsiString newHeadBy;
        // The text may be a level number or a key field, in either case of letters: "l" finds L on
        // level 2. A.K is a known column but no level has it as a key, and 9 is beyond the last
        // level; both give 0 without an error.
        int newTableNo;
    } cases[] = {{"", 0}, {"2", 2}, {"0", 0}, {"l", 2}, {"A.K", 0}, {"9", 0}};
    for (const auto &c : cases) {
        GroupRun g({{"K", ttNone}, {"L", ttNone}}, 3);
        g.Env.Run = &run;
        g.Groups.EachRowLevel = 1;
        g.Groups.GetItem(1)->FieldsText = "EACHROW";
        g.Groups.GetItem(2)->FieldsText = AnsiString("L");
        g.Part.NewHeadBy = c.newHeadBy;
        PrepareLevels(g.Env);
        EXPECT_TRUE(g.Groups.GetItem(1)->KeyCols.empty()) << c.newHeadBy;
        EXPECT_EQ(g.Part.NewTableNo, c.newTableNo) << c.newHeadBy;
        EXPECT_EQ(g.Part.HasNewTables, c.newTableNo > 0) << c.newHeadBy;
        EXPECT_FALSE(g.Groups.GetItem(0)->NewTable) << c.newHeadBy;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(VornGroupPrepare, PackVarsAttachByTheirClearByLevel)
{
    // Sized once, up front: the levels keep pointers to these elements, so growing the vector
    // after PrepareLevels would leave them dangling.
    std::vector<TPackField> packs(5);
    const char *clearBy[] = {"", "1", "2", "0", "x"};
    for (int i = 0; i < 5; ++i) {
        packs[std::size_t(i)].Fields = clearBy[i];
        // A marker: attaching a variable clears its text, so "old" remains on one that was not
        // attached.
        packs[std::size_t(i)].ElemText = "old";
        packs[std::size_t(i)].ColName = AnsiString("K");
    }
    group.Env.PackVars = &packs;
    PrepareLevels(group.Env);
    const auto &levels = group.Groups.Items;
    EXPECT_EQ(levels[0]->LevelPackVars, std::vector<TPackField *>({&packs[0]}));
    EXPECT_EQ(levels[1]->LevelPackVars, std::vector<TPackField *>({&packs[1]}));
    EXPECT_EQ(levels[2]->LevelPackVars, std::vector<TPackField *>({&packs[2]}));
    // The counts include the deeper levels: one variable on each of the levels 0, 1 and 2 gives 3,
    // 2 and 1.
    EXPECT_EQ(levels[0]->PackVarCount, 3);
    EXPECT_EQ(levels[1]->PackVarCount, 2);
    EXPECT_EQ(levels[2]->PackVarCount, 1);
    EXPECT_EQ(group.Part.MaxPackVarLevel, 2);
    EXPECT_TRUE(packs[1].ElemText.empty());
    EXPECT_EQ(packs[1].Col, group.Cols.GetItem(0));
    EXPECT_EQ(packs[3].ElemText, "old"); // "0" attaches nowhere
    EXPECT_EQ(packs[4].Col, nullptr);
}

TEST_F(VornGroupPrepare, DefaultGroupTextShowsEachKeysCaptionAndValue)
{
    group.Groups.GetItem(1)->FieldsText = "K,L";
    group.Groups.GetItem(1)->ShowGroupText = true;
    group.Groups.GetItem(2)->FieldsText = "L";
    group.Groups.GetItem(2)->TextSlots[std::size_t(TextSlotIndex(false, false, 1))].Text = "own";
    // Text and compiled format are set together, as for a slot filled by the user. PrepareLevels
    // must leave this variant alone and still fill the level's other ones.
    group.Groups.GetItem(2)->TextSlots[std::size_t(TextSlotIndex(false, false, 1))].Format
        = CompileFormatString("own", &run, false);
    group.Groups.GetItem(2)->ShowGroupText = true;
    PrepareLevels(group.Env);
    for (int variant = 0; variant < 3; ++variant) {
        const auto &slot
            = group.Groups.GetItem(1)->TextSlots[std::size_t(TextSlotIndex(false, false, variant))];
        // One caption and value pair per key, in the order of FieldsText, joined by a semicolon.
        EXPECT_EQ(slot.Text, "[CapA.K]: [*A.K]; [CapA.L]: [*A.L]");
        EXPECT_NE(slot.Format, nullptr);
    }
    EXPECT_EQ(group.Groups.GetItem(2)->TextSlots[std::size_t(TextSlotIndex(false, false, 1))].Text,
        "own");
    EXPECT_EQ(group.Groups.GetItem(2)->TextSlots[std::size_t(TextSlotIndex(false, false, 0))].Text,
        "[CapA.L]: [*A.L]");
    EXPECT_TRUE(group.Groups.GetItem(1)
                    ->TextSlots[std::size_t(TextSlotIndex(true, false, 0))]
                    .Text.empty());
}

TEST(VornGroupLevels, LevelZeroAlwaysExistsAndDeleteFromFreesTheRest)
{
    TGroupBys groups(nullptr);
    InitGroupBys(groups);
    ASSERT_EQ(groups.Count(), 1);
    groups.Add();
    groups.Add();
    groups.EachRowLevel = 2;
    // Removes levels 1 and 2. EachRowLevel pointed at 2, so it has to go back to -1 rather than
    // name a level that no longer exists.
    DeleteGroupsFrom(groups, 1);
    EXPECT_EQ(groups.Count(), 1);
    EXPECT_EQ(groups.EachRowLevel, -1);
    // A repeated call must not add a second level 0.
    InitGroupBys(groups);
    EXPECT_EQ(groups.Count(), 1);
}

// A frozen or print-title section without a level counts at the first level that writes it; a
// level with only an earlier head section stands in when none writes it; the tail sections
// count at the innermost level, a given level stays.
TEST(VornGroupLevels, SectionsWithoutALevelGoToTheFirstLevelWritingThem)
{
    TGroupBys groups(nullptr);
    InitGroupBys(groups);
    groups.Add()->ShowNumCols = true;
    // Third in the list but level 2, because level 0 comes first. The reference is used again
    // after another Add, which works because the list holds its levels by pointer.
    TGroupBy &third = *groups.Add();
    third.TextSlots[std::size_t(TextSlotIndex(false, false, 0))].Text = "before";
    third.ShowHead = true;
    groups.Add()->TextSlots[std::size_t(TextSlotIndex(false, true, 0))].Text = "after";
    struct Case
    {
        TGroupLayer Layer;
        int Level, Expected;
    };
    // No level writes glHTotal, so level 1 stands in with its earlier column-number section.
    // glTTotal goes to level 3, the innermost. An explicit 0 is kept, and glNone has no level to
    // go to.
    const Case cases[] = {{glHHead, -1, 2}, {glHText1, -1, 2}, {glHNumCols, -1, 1},
        {glHText2, -1, 3}, {glHTotal, -1, 1}, {glTTotal, -1, 3}, {glHHead, 0, 0}, {glNone, -1, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(ResolveSectionLevel(groups, c.Layer, c.Level), c.Expected)
            << "layer " << int(c.Layer) << " level " << c.Level;
    // Level 0 writes no head section: nothing up to its heads counts.
    TGroupBys bare(nullptr);
    InitGroupBys(bare);
    EXPECT_EQ(ResolveSectionLevel(bare, glHText2, -1), -1);
    // With false, an earlier head section such as this level's first text or head is enough; with
    // true, the level must write the asked section itself.
    EXPECT_TRUE(HasHeadLayer(third, glHText2, false));
    EXPECT_FALSE(HasHeadLayer(third, glHText2, true));
}

} // namespace vorngroupstest
