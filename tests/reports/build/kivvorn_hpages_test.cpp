#include "pagesfixture.h"
#include "reports/build/kivvorn_hpages.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornmain.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace kiv;
using kivtest::PagesFixture;

namespace vornhpagestest {

struct ColSpec
{
    int Full;
    bool Through = false;
    int Together = 0;
    bool Hidden = false; // not shown
};

TEST(VornHPages, SplitOverLimits)
{
    struct Case
    {
        const char *Name;
        std::vector<ColSpec> Cols;
        int MaxWidth, MaxCols, MaxMaskCols;
        std::vector<int> Pages; // -2 through, -1 not shown
        int PageCount;
    };
    const std::vector<Case> cases {
        {"three of 40 under 100", {{40}, {40}, {40}}, 100, -1, -1, {0, 0, 1}, 2},
        {"a through column, 100 exactly is accepted", {{20, true}, {40}, {40}, {40}}, 100, -1, -1,
            {-2, 0, 0, 1}, 2},
        {"a TOGETHER range moves whole", {{40}, {30, false, 1}, {40, false, 2}}, 100, -1, -1,
            {0, 1, 1}, 2},
        {"a TOGETHER range that fits stays", {{40}, {30, false, 1}, {30, false, 2}}, 100, -1, -1,
            {0, 0, 0}, 1},
        {"TOGETHER counts hidden columns inside", {{40}, {30, false, 1}, {40, false, 2, true}}, 100,
            -1, -1, {0, 1, -1}, 2},
        {"MAXCOLS 3 with a through column", {{1, true}, {1}, {1}, {1}, {1}, {1}}, -1, 3, -1,
            {-2, 0, 0, 1, 1, 2}, 3},
        {"MAXMASKCOLS 2", {{5}, {5}, {5}}, -1, -1, 2, {0, 0, 1}, 2},
        {"no limits", {{400}, {400}, {400}}, 0, -1, -1, {0, 0, 0}, 1},
        {"too wide in the middle", {{40}, {150}, {40}}, 100, -1, -1, {0, 1, 2}, 3},
        {"the first too wide: the first page keeps the through columns", {{20, true}, {150}, {40}},
            100, -1, -1, {-2, 1, 2}, 3},
        {"hidden columns take no room", {{60}, {60, false, 0, true}, {40}}, 100, -1, -1, {0, -1, 0},
            1},
        {"zero and negative widths end", {{0}, {-5}, {0}, {200}}, 100, 2, -1, {0, 0, 1, 2}, 3},
    };
    for (const Case &c : cases) {
        PagesFixture f;
        for (const ColSpec &spec : c.Cols) {
            TCol *col = f.AddBare("C", spec.Full);
            col->OnEveryPage = spec.Through;
            col->TogetherPos = spec.Together;
            col->Shown = !spec.Hidden;
        }
        f.Pages.MaxWidth = c.MaxWidth;
        f.Pages.MaxCols = c.MaxCols;
        f.Pages.MaxMaskCols = c.MaxMaskCols;
        SplitIntoPages(f.Page);
        EXPECT_EQ(f.PagesOfColumns(), c.Pages) << c.Name;
        EXPECT_EQ(f.Pages.Count(), c.PageCount) << c.Name;
        EXPECT_EQ(int(f.Layout.PageInfo.size()), f.Pages.Count()) << c.Name;
    }
}

TEST(VornHPages, SplitNumbersVisibleColumnsAndSumsPageWidths)
{
    PagesFixture f;
    f.AddBare("T", 20)->OnEveryPage = true;
    f.AddBare("A", 40);
    f.AddBare("H", 40)->Shown = false;
    f.AddBare("B", 40);
    f.AddBare("C", 40);
    f.Pages.MaxWidth = 100;
    SplitIntoPages(f.Page);
    std::vector<int> numbers;
    for (int i = 0; i < f.Cols.Count(); ++i)
        numbers.push_back(f.Cols.GetItem(i)->VisibleNo);
    EXPECT_EQ(numbers, (std::vector<int> {1, 2, 0, 3, 4}));
    EXPECT_EQ(f.PartPage(0).Width, 100);
    EXPECT_EQ(f.PartPage(1).Width, 60);
}

TEST(VornHPages, SplitSumsInSixtyFourBits)
{
    // Two columns near the largest integer: a 32-bit sum would wrap and fit them together.
    PagesFixture f;
    f.AddBare("A", 2000000000);
    f.AddBare("B", 2000000000);
    f.Pages.MaxWidth = 2147483647;
    SplitIntoPages(f.Page);
    EXPECT_EQ(f.PagesOfColumns(), (std::vector<int> {0, 1}));
}

TEST(VornHPages, AddWidthTakesTheLargestStepThatKeepsThePages)
{
    struct Case
    {
        const char *Name;
        std::vector<std::pair<int, int>> Cols; // full width, ADDWIDTH
        int MaxWidth;
        std::vector<int> Widths;
    };
    const std::vector<Case> cases {
        {"43 + 42 + 15 = 100", {{40, 5}, {40, 2}, {15, 0}}, 100, {43, 42, 15}},
        {"no room: nothing changes", {{50, 5}, {50, 5}}, 100, {50, 50}},
        {"no limit: the whole allowance", {{10, 3}, {10, 7}}, -1, {13, 17}},
        {"an allowance of two thousand million ends", {{40, 2000000000}, {40, 0}}, 100, {60, 40}},
        {"the smaller allowance stops, the larger goes on", {{30, 2}, {30, 50}}, 100, {32, 68}},
    };
    for (const Case &c : cases) {
        PagesFixture f;
        for (const auto &[full, add] : c.Cols)
            f.AddBare("C", full)->AddWidth = add;
        f.Pages.MaxWidth = c.MaxWidth;
        f.Layout.AddWidth = true;
        SplitIntoPages(f.Page);
        const int pages = f.Pages.Count();
        ApplyAddWidths(f.Page);
        std::vector<int> widths;
        for (int i = 0; i < f.Cols.Count(); ++i)
            widths.push_back(f.Cols.GetItem(i)->Width);
        EXPECT_EQ(widths, c.Widths) << c.Name;
        EXPECT_EQ(f.Pages.Count(), pages) << c.Name;
    }
    // MAXWIDTH of a column caps its growth; the switch off changes nothing.
    PagesFixture capped;
    TCol *col = capped.AddBare("A", 10);
    col->AddWidth = 9;
    col->MaxWidth = 12;
    capped.Layout.AddWidth = true;
    SplitIntoPages(capped.Page);
    ApplyAddWidths(capped.Page);
    EXPECT_EQ(col->Width, 12);
    EXPECT_EQ(capped.PartPage(0).Width, 12);
    capped.Layout.AddWidth = false;
    ApplyAddWidths(capped.Page);
    EXPECT_EQ(col->Width, 12);
}

TEST(VornHPages, MaskSubWidthsShareTheFullWidth)
{
    struct Case
    {
        const char *Name;
        std::vector<int> MaskWidths;
        int First, Count, Total;
        int Remainder, Even;
    };
    const std::vector<Case> cases {
        {"100 over 3", {}, 0, 3, 100, 34, 33},
        {"MASKWIDTHES 10 first", {10}, 0, 3, 100, 45, 45},
        {"one sub-column takes all", {}, 0, 1, 7, 7, 0},
        {"all given", {5, 5}, 0, 2, 100, 10, 10},
        {"nothing to share", {}, 0, 3, 0, 10, 0},
        {"given widths beyond the range are not taken", {-1, -1, -1, 20}, 0, 3, 30, 10, 10},
    };
    for (const Case &c : cases) {
        int remainder = -99, even = -99;
        MaskSubWidths(c.MaskWidths, c.First, c.Count, c.Total, remainder, even);
        EXPECT_EQ(remainder, c.Remainder) << c.Name;
        EXPECT_EQ(even, c.Even) << c.Name;
    }
    // In the grid: the given width at its position, the rest shared.
    PagesFixture f(1, rtHExcel);
    f.AddBare("A", 100)->MaskSpan = 3;
    f.Layout.MaskWidths = {10};
    LayOut(f.Page);
    std::vector<int> widths;
    for (const TMaskSubCol &col : f.PartPage(0).MaskCols.Items)
        widths.push_back(col.Width);
    EXPECT_EQ(widths, (std::vector<int> {10, 45, 45}));
}

TEST(VornHPages, ChangeMaskSpanSnapsToTheGridUnit)
{
    PagesFixture f;
    TCol *snapped = f.AddCol("A", 66, "|", "|"); // full width 68
    snapped->ChangeMaskSpan = true;
    TCol *kept = f.AddCol("B", 10, "|", "|");
    f.Layout.MaskWidths = {30};
    SnapToMaskGrid(f.Page);
    EXPECT_EQ(snapped->MaskSpan, 3);
    EXPECT_EQ(snapped->Width, 88); // full width 90
    EXPECT_EQ(kept->MaskSpan, 1);
    EXPECT_EQ(kept->Width, 10);
    // The run's explicit list comes first; a unit of 0 changes nothing.
    f.RunOut.ExplicitMaskCols.AddCol(0, true, 0);
    snapped->Width = 5;
    SnapToMaskGrid(f.Page);
    EXPECT_EQ(snapped->Width, 5);
}

TEST(VornHPages, NumbersContinueAcrossPages)
{
    PagesFixture f;
    for (const char *name : {"A", "B", "C", "D"})
        f.AddCol(name, 9, "|"); // full width 10
    f.Cols.GetItem(1)->Shown = false;
    f.Groups.GetItem(0)->ShowNumCols = true;
    f.Pages.MaxWidth = 20;
    LayOut(f.Page);
    ASSERT_EQ(f.Pages.Count(), 2);
    TVirRow &first = *f.PartPage(0).GroupRows.GetItem(0)->NumRow;
    TVirRow &second = *f.PartPage(1).GroupRows.GetItem(0)->NumRow;
    // Numbers are centred; the hidden column takes no number.
    EXPECT_EQ(first.GetRow(), "|    1    |    2    ");
    EXPECT_EQ(second.GetRow(), "|    3    ");
}

TEST(VornHPages, LegendEndsAtTheLastColumnShownOnThePage)
{
    PagesFixture f;
    for (const char *name : {"A", "B", "C", "D"})
        f.AddCol(name, 9, "|");
    TGroupBy &level = *f.Groups.GetItem(0);
    level.ShowTail = true;
    level.HasLegend = true;
    level.LegendFrom = 1;
    level.LegendTo = 3;
    f.Pages.MaxWidth = 20;
    f.OutPart.TotalTexts.resize(4);
    for (int i = 0; i < f.Cols.Count(); ++i) {
        // Appended, not "t" + ...: GCC 12 -O3 misreads the literal's length there.
        f.OutPart.TotalTexts[std::size_t(i)].assign(1, 't').append(std::to_string(i));
        f.Cols.GetItem(i)->OutText = &f.OutPart.TotalTexts[std::size_t(i)];
    }
    LayOut(f.Page);
    ASSERT_EQ(f.Pages.Count(), 2);
    TGrpRow &first = *f.PartPage(0).GroupRows.GetItem(0);
    TGrpRow &second = *f.PartPage(1).GroupRows.GetItem(0);
    first.LegendText = "Total";
    second.LegendText = "L";
    // Page 0: A and B under the legend; page 1: C under the legend, then D's total.
    ASSERT_EQ(first.TotalRow->Count(), 1);
    EXPECT_EQ(first.TotalRow->GetItem(0).FirstCol, 0);
    EXPECT_EQ(first.TotalRow->GetItem(0).LastCol, 1);
    EXPECT_EQ(first.TotalRow->GetRow(), "|Total" + AnsiString(14, ' '));
    ASSERT_EQ(second.TotalRow->Count(), 2);
    EXPECT_EQ(second.TotalRow->GetRow(), "|L        |t3       ");
}

TEST(VornHPages, HeadRowWithColumnUnions)
{
    PagesFixture f;
    for (const char *name : {"A", "B", "C"})
        f.AddCol(name, 4, "|");
    TGroupBy &level = *f.Groups.GetItem(0);
    level.ShowHead = true;
    TUnionColData &u = f.Unions.Add();
    u.FromCol = f.Cols.GetItem(0);
    u.ToCol = f.Cols.GetItem(1);
    u.Valid = true;
    u.SubRows = 1;
    u.Sep = "";
    u.CaptionFormat = CompileFormatString("Both", nullptr, false);
    std::vector<AnsiString> heads {"a", "b", "c"};
    for (int i = 0; i < 3; ++i)
        f.Cols.GetItem(i)->OutText = &heads[std::size_t(i)];
    LayOut(f.Page);
    TVirRow &row = *f.PartPage(0).GroupRows.GetItem(0)->HeadRow;
    EXPECT_EQ(row.MaxLevel, 1);
    // The union over A and B on sub-row 0, their own heads below; C's head covers both.
    EXPECT_EQ(row.GetRow(), "|Both     |c   \r\n|a   |b   |    ");
}

TEST(VornHPages, ReversedColumnUnionIsError15)
{
    PagesFixture f;
    for (const char *name : {"A", "B"})
        f.AddCol(name, 4, "|");
    f.Groups.GetItem(0)->ShowHead = true;
    TUnionColData &u = f.Unions.Add();
    u.FromCol = f.Cols.GetItem(1);
    u.ToCol = f.Cols.GetItem(0);
    u.FromRef = "A.B";
    u.ToRef = "A.A";
    u.Valid = true;
    TRF run;
    std::vector<AnsiString> errors;
    run.OnError = [&](const TVornErr *error) { errors.push_back(error->Text); };
    f.Page.Run = &run;
    EXPECT_THROW(LayOut(f.Page), EAbort);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], toAnsi(u"Неправильно задан ключ -ColSpan A.B,A.A"));
}

TEST(VornHPages, PartWithoutVisibleColumnsGetsOneEmptyPage)
{
    PagesFixture f;
    f.AddBare("A", 10)->Shown = false;
    f.Groups.GetItem(0)->ShowHead = true;
    f.Groups.GetItem(0)->ShowTail = true;
    LayOut(f.Page);
    ASSERT_EQ(f.Pages.Count(), 1);
    EXPECT_EQ(f.PartPage(0).MaskCols.Count(), 0);
    EXPECT_EQ(f.PartPage(0).BodyRow->Count(), 0);
    EXPECT_EQ(f.PartPage(0).TextRow->Count(), 0);
    EXPECT_EQ(f.PartPage(0).BodyRow->GetRow(), "");
}

TEST(VornHPages, PageGridTakesMaskLevelsAndVisibility)
{
    PagesFixture f(1, rtHExcel);
    TCol *a = f.AddBare("A", 40);
    a->OutlineLevel = 1;
    a->Hidden = true;
    f.AddBare("B", 30);
    TValOnDiaps levels, visible;
    levels.Add(1, 1, 2); // position 1 (the second entry) at level 2
    visible.Add(3, 3, 0); // the grid grows to four entries, the last hidden
    f.Layout.MaskLevels = &levels;
    f.Layout.MaskColsVisible = &visible;
    LayOut(f.Page);
    const TMaskSubCols &grid = f.PartPage(0).MaskCols;
    ASSERT_EQ(grid.Count(), 4);
    EXPECT_EQ(grid.GetItem(0).Level, 1);
    EXPECT_FALSE(grid.GetItem(0).Visible);
    EXPECT_EQ(grid.GetItem(1).Level, 2);
    EXPECT_TRUE(grid.GetItem(1).Visible);
    EXPECT_EQ(grid.GetItem(1).Width, 30);
    EXPECT_EQ(grid.GetItem(3).Width, -1);
    EXPECT_EQ(a->PagePosition(0, true), 1);
    EXPECT_EQ(f.Cols.GetItem(1)->PagePosition(0, true), 2);
}

TEST(VornHPages, FreezeAndPrintTitleColumns)
{
    PagesFixture f(1, rtHExcel);
    f.AddBare("A", 10)->MaskSpan = 2;
    f.AddBare("B", 10);
    f.AddBare("C", 10);
    f.Layout.FreezeColsNumber = 2;
    f.Layout.ThroughColsFirst = "A.B";
    f.Layout.ThroughColsLast = "A.C";
    LayOut(f.Page);
    EXPECT_EQ(f.RunOut.FreezeCols, 3);
    EXPECT_EQ(f.RunOut.NextFreezeCols, 3);
    EXPECT_EQ(f.RunOut.TitleColumns, "$C:$D");
    // A second sheet: the current values stay, the next ones change.
    f.Layout.FreezeColsNumber = 1;
    f.Layout.ThroughColsText = "$A:$A";
    LayOut(f.Page);
    EXPECT_EQ(f.RunOut.FreezeCols, 3);
    EXPECT_EQ(f.RunOut.NextFreezeCols, 2);
    EXPECT_EQ(f.RunOut.TitleColumns, "$C:$D");
    EXPECT_EQ(f.RunOut.NextTitleColumns, "$A:$A");
}

TEST(VornHPages, ThroughNamesAndEmptyValuesBindToColumns)
{
    PagesFixture f;
    TCol *name = f.AddBare("NAME", 10);
    TCol *sum = f.AddBare("SUM", 10);
    sum->DataType = ftInteger;
    TCol *other = f.AddBare("NOTE", 10);
    other->Alias = "B";
    f.Pages.SetThroughNames("A.NAME, B.NOTE");
    f.Pages.EmptyFields = {"A.SUM", "*"};
    f.Pages.EmptyValues = {"0,5", ""};
    BindThroughAndEmpty(f.Page);
    EXPECT_TRUE(name->OnEveryPage);
    EXPECT_FALSE(sum->OnEveryPage);
    EXPECT_TRUE(other->OnEveryPage);
    ASSERT_EQ(sum->EmptyValues.size(), 3u); // "*" first (the last key), then 0 and 5
    EXPECT_TRUE(sum->EmptyValues[0].isNull());
    EXPECT_EQ(sum->EmptyValues[1].toInt(), 0);
    EXPECT_EQ(sum->EmptyValues[2].toInt(), 5);
    sum->Value = Variant(0);
    EXPECT_TRUE(MatchColValues(*sum));
    sum->Value = Variant(7);
    EXPECT_FALSE(MatchColValues(*sum));
    ASSERT_EQ(name->EmptyValues.size(), 1u);
    // An exclusion names the column but gives it no values.
    f.Pages.EmptyFields = {"-A.NAME,*"};
    f.Pages.EmptyValues = {"x"};
    BindThroughAndEmpty(f.Page);
    EXPECT_TRUE(name->EmptyValues.empty());
    ASSERT_EQ(other->EmptyValues.size(), 1u);
    EXPECT_EQ(other->EmptyValues[0].toString(), QStringLiteral("x"));
    // "x" is no integer: the integer column gets no value it could never hold.
    EXPECT_TRUE(sum->EmptyValues.empty());
    EXPECT_TRUE(MatchColValues(*sum)); // no values: any value matches

    THVornPages many;
    AnsiString names;
    for (int i = 0; i < 60; ++i)
        names.append(1, 'F').append(std::to_string(i)).append(1, ',');
    many.SetThroughNames(names);
    EXPECT_EQ(int(many.ThroughNames.size()), THVornPages::kMaxThroughNames);
}

TEST(VornHPages, RepLinesInsertHeadsAndClearLineEnds)
{
    TRepLines lines;
    lines.AddLine("body1", true);
    lines.AddLine("body2", true);
    lines.InsertHeadLine("head1");
    lines.InsertHeadLine("head2");
    lines.ClearLastLineEnd();
    EXPECT_EQ(lines.SavedText("\n"), "head1\nhead2\nbody1\nbody2");
    EXPECT_EQ(lines.HeadPos, 2);
    lines.Clear();
    EXPECT_EQ(lines.Count(), 0);
    EXPECT_EQ(lines.HeadPos, 0);
    EXPECT_EQ(lines.LastLine(), nullptr);
    lines.ClearLastLineEnd(); // nothing when empty
    lines.AddLine("x", false);
    lines.AddLine("y", true);
    EXPECT_EQ(lines.SavedText("\r\n"), "xy\r\n");
}

TEST(VornHPages, RepLinesSpoolKeepsMemoryBoundedAndTheSameBytes)
{
    const std::size_t budget = TRepLines::MemoryBudget();
    TRepLines::SetMemoryBudget(64 * 1024);
    TRepLines spooled;
    std::size_t peak = 0;
    for (int i = 0; i < 200000; ++i) {
        spooled.AddLine(
            "line " + std::to_string(i) + (i % 3 ? " with some more text" : ""), i % 7 != 0);
        peak = std::max(peak, spooled.MemoryBytes());
    }
    spooled.ClearLastLineEnd();
    spooled.InsertHeadLine("the head");
    EXPECT_TRUE(spooled.Spooled());
    EXPECT_LE(peak, 64u * 1024 + 256);
    EXPECT_EQ(spooled.Count(), 200001);

    TRepLines::SetMemoryBudget(std::size_t(1) << 40);
    TRepLines kept;
    for (int i = 0; i < 200000; ++i)
        kept.AddLine(
            "line " + std::to_string(i) + (i % 3 ? " with some more text" : ""), i % 7 != 0);
    kept.ClearLastLineEnd();
    kept.InsertHeadLine("the head");
    EXPECT_FALSE(kept.Spooled());
    EXPECT_EQ(spooled.SavedText("\n"), kept.SavedText("\n"));

    // Joined into another page across the spool, and cleared.
    TRepLines::SetMemoryBudget(64 * 1024);
    TRepLines joined;
    joined.AddLine("first page", true);
    joined.AppendFrom(spooled);
    EXPECT_EQ(joined.SavedText("\n"), "first page\n" + kept.SavedText("\n"));
    spooled.Clear();
    EXPECT_EQ(spooled.Count(), 0);
    EXPECT_FALSE(spooled.Spooled());
    spooled.AddLine("again", true);
    EXPECT_EQ(spooled.SavedText("\n"), "again\n");
    TRepLines::SetMemoryBudget(budget);
}

// The spool is read back in blocks: a line longer than a block, and lines that straddle the
// block ends, come back whole and in order.
TEST(VornHPages, RepLinesSpoolReadsBackLinesLongerThanItsBlocks)
{
    const std::size_t budget = TRepLines::MemoryBudget();
    TRepLines::SetMemoryBudget(1024);
    TRepLines lines;
    AnsiString expected;
    const auto add = [&](const AnsiString &text, bool lineEnd) {
        lines.AddLine(text, lineEnd);
        expected += text;
        if (lineEnd)
            expected += '\n';
    };
    for (int i = 0; i < 5000; ++i)
        add(AnsiString(std::size_t(100 + i % 411), char('a' + i % 26)), i % 5 != 0);
    add(AnsiString(std::size_t(3) << 20, 'L'), true); // three blocks long
    for (int i = 0; i < 20; ++i)
        add("tail " + std::to_string(i), true);
    TRepLines::SetMemoryBudget(budget);
    ASSERT_TRUE(lines.Spooled());
    EXPECT_TRUE(lines.SavedText("\n") == expected);
}

// A spool the temporary folder cannot take ends the report with a Russian message that names
// the folder and the reason, which the run shows to the user.
TEST(VornHPages, RepLinesSpoolThatCannotBeWrittenSaysWhyInRussian)
{
    const std::size_t budget = TRepLines::MemoryBudget();
    const QByteArray temp = qgetenv("TEMP");
    qputenv("TEMP", "/nonexistent-kiv-folder");
    TRepLines::SetMemoryBudget(1024);
    std::string message;
    try {
        TRepLines lines;
        for (int i = 0; i < 100; ++i)
            lines.AddLine(AnsiString(100, 'x'), true);
    } catch (const std::runtime_error &e) {
        message = e.what();
    }
    TRepLines::SetMemoryBudget(budget);
    if (temp.isNull())
        qunsetenv("TEMP");
    else
        qputenv("TEMP", temp);
    EXPECT_EQ(message,
        "не удалось записать временный файл строк отчета в каталог /nonexistent-kiv-folder/: "
        "каталог не найден");
}

} // namespace vornhpagestest

namespace vornhpagestest {

TEST(VornHPages, MultiRowHeadsFromCellDescriptors)
{
    // A spans both head rows, B spans two grid columns on the upper row, C and D stand below B.
    PagesFixture f;
    TCol *a = f.AddCol("A", 3, "|");
    TCol *b = f.AddCol("B", 9, "|");
    TCol *c = f.AddCol("C", 4, "|");
    TCol *d = f.AddCol("D", 4, "|");
    TCellDescs descs;
    descs.Add(a, 0, 1, 2, -1, -1);
    descs.Add(b, 0, 2, 1, -1, -1);
    descs.Add(c, 1, 1, 1, -1, -1);
    descs.Add(d, 1, 1, 1, -1, -1);
    descs.MaskRowCount = 2;
    f.Layout.CellDescs = &descs;
    LayOut(f.Page);
    EXPECT_EQ(b->MaskSpan, 2);
    EXPECT_EQ(b->HeadKind, chtOneLevel);
    EXPECT_EQ(a->HeadKind, chtToEnd);
    EXPECT_EQ(c->HeadRowFrom, 1);
    std::vector<int> widths;
    for (const TMaskSubCol &col : f.PartPage(0).MaskCols.Items)
        widths.push_back(col.Width);
    EXPECT_EQ(widths, (std::vector<int> {4, 5, 5}));
    EXPECT_EQ(a->PagePosition(0, true), 1);
    EXPECT_EQ(b->PagePosition(0, true), 2);
    EXPECT_EQ(c->PagePosition(0, true), 2);
    EXPECT_EQ(d->PagePosition(0, true), 3);
    std::vector<AnsiString> texts {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i)
        f.Cols.GetItem(i)->OutText = &texts[std::size_t(i)];
    EXPECT_EQ(f.PartPage(0).BodyRow->GetRow(), "|a  |b        \r\n|   |c   |d   ");
    // The text row spans the whole grid.
    EXPECT_EQ(f.PartPage(0).TextRow->GetItem(0).LastCol, 2);
}

// A cross table of one body column over columns made by the fixture: a region column R, then
// one column per entry (q1, q2, ...); the entries named in `hidden` are not in the head.
struct CrossBlockFixture
{
    explicit CrossBlockFixture(int entries, const std::string &hidden = {})
    {
        texts.reserve(std::size_t(entries) + 1);
        TCol *region = f.AddCol("R", 2, "|");
        texts.emplace_back("r");
        region->OutText = &texts.back();
        for (int e = 1; e <= entries; ++e) {
            std::string name = "q";
            name += std::to_string(e);
            TCol *column = f.AddCol(name, 3, "|");
            column->CrossRole = htHorBody;
            column->Shown = hidden.find(std::to_string(e)) == std::string::npos;
            texts.emplace_back(name);
            column->OutText = &texts.back();
            THor &entry = *table.Add();
            entry.BodyCols.push_back(column);
            column->CrossCase = &entry;
        }
        f.Layout.Crosses = {&table};
        f.Layout.MultiRowCross = true;
        f.Groups.GetItem(0)->ShowHead = true;
    }
    std::string Body() { return f.PartPage(0).BodyRow->GetRow(); }
    // The head row with the columns' captions as their texts.
    std::string Head()
    {
        for (int i = 0; i < f.Cols.Count(); ++i)
            *f.Cols.GetItem(i)->OutText = f.Cols.GetItem(i)->Caption;
        return f.PartPage(0).GroupRows.GetItem(0)->HeadRow->GetRow();
    }
    PagesFixture f;
    THors table;
    std::vector<AnsiString> texts;
};

// The cases of a multi-row cross block stand in block rows one below the other, C to a row, in
// the body and in the head alike: filled across (or down first), entries not in the head
// skipped, the region's cell over every row.
TEST(VornHPages, MultiRowCrossBlockPlacesItsCasesInRows)
{
    const struct
    {
        int entries;
        int minCols, maxCols, minRows, maxRows;
        TCrossDirection direction;
        const char *hidden;
        int blockCols, blockRows;
        const char *body;
    } cases[] = {
        // Three to a row: the fourth and fifth under the first and second, the gap left blank.
        {5, 3, 3, -1, -1, cdRightDown, "", 3, 2, "|r |q1 |q2 |q3 \r\n|  |q4 |q5 "},
        // Two rows filled down first: 1 and 2 in the first block column, 3 in the second.
        {3, -1, -1, 2, 2, cdDownRight, "", 2, 2, "|r |q1 |q3 \r\n|  |q2 "},
        // Entry 2 is not in the head: the shown 1, 3 and 4 fill a block of two.
        {4, 2, 2, -1, -1, cdRightDown, "2", 2, 2, "|r |q1 |q3 \r\n|  |q4 "},
        // Five columns at most hold the three entries in one line.
        {3, -1, 5, -1, -1, cdRightDown, "", 3, 1, "|r |q1 |q2 |q3 "},
    };
    for (const auto &c : cases) {
        CrossBlockFixture x(c.entries, c.hidden);
        x.table.MinCols = c.minCols;
        x.table.MaxCols = c.maxCols;
        x.table.MinRows = c.minRows;
        x.table.MaxRows = c.maxRows;
        x.table.Direction = c.direction;
        LayOut(x.f.Page);
        EXPECT_EQ(x.table.UsedHeadCount, c.entries - int(std::string_view(c.hidden).size()));
        EXPECT_EQ(std::make_pair(x.table.BlockCols, x.table.BlockRows),
            std::make_pair(c.blockCols, c.blockRows));
        EXPECT_EQ(x.Body(), c.body);
        // Each caption stands where its values do.
        std::string head = c.body;
        std::replace(head.begin(), head.end(), 'r', 'R');
        EXPECT_EQ(x.Head(), head);
    }
}

// A union over each case stands above the case's caption in the case's own block row.
TEST(VornHPages, MultiRowCrossHeadPutsUnionsInTheBlockRowOfTheirCase)
{
    CrossBlockFixture x(3);
    x.table.MinCols = x.table.MaxCols = 2;
    for (int e = 1; e <= 3; ++e) {
        TUnionColData &u = x.f.Unions.Add();
        u.FromCol = u.ToCol = x.f.Cols.GetItem(e);
        u.Valid = true;
        u.SubRows = 1;
        u.Sep = "";
        u.CaptionFormat = CompileFormatString(AnsiString("m") + std::to_string(e), nullptr, false);
    }
    LayOut(x.f.Page);
    EXPECT_EQ(x.Body(), "|r |q1 |q2 \r\n|  |q3 ");
    EXPECT_EQ(x.Head(), "|R |m1 |m2 \r\n|  |q1 |q2 \r\n|  |m3 \r\n|  |q3 ");
}

// A column list over two rows with a slot for the whole cross table: the slot's block takes its
// rows and its width in grid columns, the region's cell stands over all of them, and the cases
// fill the block as without the list.
TEST(VornHPages, CrossSlotOfACellDescriptorListTakesTheBlock)
{
    CrossBlockFixture x(3);
    x.table.MinCols = x.table.MaxCols = 2;
    TCellDescs descs;
    descs.Add(x.f.Cols.GetItem(0), 0, 1, 1000000, -1, -1);
    descs.Add(nullptr, 0, 1, 1, 0, -1);
    descs.MaskRowCount = 1;
    x.f.Layout.CellDescs = &descs;
    x.f.Layout.MultiRowCross = false;
    LayOut(x.f.Page);
    EXPECT_EQ(descs.SheetRowCount, 2);
    EXPECT_EQ(descs.GetItem(1).ColCount, 2);
    EXPECT_EQ(x.Body(), "|r |q1 |q2 \r\n|  |q3 ");
    EXPECT_EQ(x.Head(), "|R |q1 |q2 \r\n|  |q3 ");
}

TEST(VornHPages, RelayoutTakesTheCurrentColumnSwitch)
{
    PagesFixture f;
    TCol *a = f.AddCol("A", 4, "", ";");
    a->MaxLines = 1;
    TCol *b = f.AddCol("B", 4, "", "");
    AnsiString va = "a long value", vb = "b";
    a->OutText = &va;
    b->OutText = &vb;
    LayOut(f.Page);
    EXPECT_EQ(f.PartPage(0).BodyRow->GetRow(), "a lo;b   ");
    f.Layout.ColumnLayout = false; // NOCOL
    LayOut(f.Page);
    EXPECT_EQ(f.PartPage(0).BodyRow->GetRow(), "a long value;b");
}

} // namespace vornhpagestest

namespace vornhpagestest {

TEST(VornHPages, GroupTextColumns)
{
    struct Case
    {
        const char *Name;
        std::vector<bool> Totals; // per column; column 1 is hidden
        int From, To;
        bool Text;
        int First, Last;
    };
    const std::vector<Case> cases {
        {"up to the first total", {false, false, false, true, false}, 0, 0, true, 0, 2},
        {"no totals: the last visible", {false, false, false, false, false}, 0, 0, true, 0, 4},
        {"n-th and m-th visible", {false, false, false, true, false}, 2, 3, true, 2, 3},
        {"a total first: the first column", {true, false, false, false, false}, 0, 0, true, 0, 0},
        {"no text: none", {false, false, false, true, false}, 0, 0, false, -1, -1},
    };
    for (const Case &c : cases) {
        PagesFixture f;
        for (std::size_t i = 0; i < c.Totals.size(); ++i)
            f.AddBare("C", 5)->TotalType = c.Totals[i] ? ttSum : ttNone;
        f.Cols.GetItem(1)->Shown = false;
        TGroupBy &level = *f.Groups.GetItem(0);
        level.TextColFrom = c.From;
        level.TextColTo = c.To;
        if (c.Text)
            level.TextSlots[0].Text = "text";
        FindGroupTextCols(f.Page, 0);
        EXPECT_EQ(level.FirstTextCol, c.First) << c.Name;
        EXPECT_EQ(level.LastTextCol, c.Last) << c.Name;
    }
}

} // namespace vornhpagestest
