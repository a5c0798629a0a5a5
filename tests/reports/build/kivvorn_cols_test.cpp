/*
 * Checks how report columns get their widths, level totals, visibility and printed text, how they
 * are found by reference and copied, and how a mask grid of several rows is laid out. A test adds
 * columns to a TCols of its own, sets fields on them directly and calls the one step it is about,
 * so no report is run. The number given to TCols sets the size of the per-level arrays of its
 * columns. Where output format matters, a TRF with RepFormat set is passed in. Tests keep column
 * pointers across later Add calls, so a column must not move when the list grows.
 */
#include "platform/core/floattext.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/language/kivvornkeyargs.h"
#include "reports/language/kivvornmain.h"
#include "reports/output/kivvornformatstring.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace vorncolstest {

// Engine texts are single-byte; the literals here are UTF-8.
AnsiString ansi(const char *utf8)
{
    // The result has one byte per character, so the lengths expected further down are character
    // counts; in UTF-8 a Cyrillic letter would count twice.
    return toAnsi(QString::fromUtf8(utf8));
}

TEST(VornColWidths, ClampTakesTheMinimumFirstThenMaximumThenDefault)
{
    // The first two rows fix the order of the steps when the minimum exceeds the maximum. Width 5
    // is below 10 and becomes 10, which is not cut to 8 afterwards; width 12 passes the minimum
    // and is then cut to 8.
    const struct
    {
        // Here -1 means not set. An unset width takes a minimum if there is one (3 in the fifth
        // row), but a maximum alone does not fill it, so the fourth row ends at the default 7.
        int min, max, width, expected;
    } cases[] = {
        {10, 8, 5, 10},
        {10, 8, 12, 8},
        {-1, -1, -1, 7},
        {-1, 8, -1, 7},
        {3, -1, -1, 3},
        {-1, -1, 4, 4},
        {2, 20, 9, 9},
    };
    TCols cols(nullptr, 1);
    for (const auto &c : cases) {
        TCol *col = cols.Add();
        col->MinWidth = c.min;
        col->MaxWidth = c.max;
        col->Width = c.width;
        col->DefaultWidth = 7;
        col->ClampWidth();
        EXPECT_EQ(col->Width, c.expected) << c.min << " " << c.max << " " << c.width;
    }
    // ClampWidths(false) leaves automatic-width columns alone.
    TCol *automatic = cols.Add();
    automatic->AutoFit = true;
    // Only AutoFit and Width are set on this column, so the 10 expected after ClampWidths(true)
    // follows from what a new column starts with.
    automatic->Width = -1;
    cols.ClampWidths(false);
    EXPECT_EQ(automatic->Width, -1);
    cols.ClampWidths(true);
    EXPECT_EQ(automatic->Width, 10);
}

TEST(VornColWidths, AutoWidthIsTheSmallestWidthThePercentageFitsIn)
{
    // The ten samples are six of width 10, three of 12 and one of 30, so the widths cover 60, 90
    // and 100 percent. Exactly 60 still fits in 10, while 61 needs 12 and 95 needs 30.
    const struct
    {
        double percent;
        int expected;
    } cases[] = {{90.0, 12}, {95.0, 30}, {60.0, 10}, {50.0, 10}, {61.0, 12}, {100.0, 30}};
    for (const auto &c : cases) {
        TCols cols(nullptr, 1);
        TCol *col = cols.Add();
        col->AutoFitPercent = c.percent;
        EXPECT_EQ(col->AutoWidth(), 0) << "nothing sampled";
        // Out of order on purpose: the samples keep ascending widths.
        for (int w : {30, 12, 10, 10, 12, 10, 10, 12, 10, 10})
            col->AddWidthSample(w);
        EXPECT_EQ(col->AutoWidth(), c.expected) << c.percent;
        if (c.percent != 100.0) {
            ASSERT_TRUE(col->WidthSamples);
            // Equal widths share one entry with a hit count, so ten samples leave three entries,
            // while SampleCount still counts each sample.
            ASSERT_EQ(col->WidthSamples->Count(), 3);
            EXPECT_EQ(col->WidthSamples->GetItem(0).SampleWidth, 10);
            EXPECT_EQ(col->WidthSamples->GetItem(0).SampleHits, 6);
            EXPECT_EQ(col->WidthSamples->GetItem(2).SampleWidth, 30);
            EXPECT_EQ(col->SampleCount, 10);
        } else {
            EXPECT_FALSE(col->WidthSamples) << "at 100 % only the largest width is kept";
        }
    }
}

TEST(VornColWidths, HeadTextWidthIsTheLongestTrimmedLineInText)
{
    TRF run;
    run.RepFormat = rtText;
    TCols cols(&run, 1);
    TCol *col = cols.Add();
    // Both line endings split the caption, and blanks are cut at each end of a line but kept
    // inside it. The lines measure 5, 9 and 1, and the longest wins.
    col->Caption = ansi("  Сумма  \r\nпо месяцу   \nx");
    EXPECT_EQ(col->HeadTextWidth(), 9);
    // With MeasureHead off the caption adds no sample, so the automatic width stays 0; switching
    // it on and sampling again brings in the 9.
    col->MeasureHead = false;
    col->SampleCellWidth();
    EXPECT_EQ(col->AutoWidth(), 0);
    col->MeasureHead = true;
    col->SampleCellWidth();
    EXPECT_EQ(col->AutoWidth(), 9);
}

// A font whose every character is the given width in twips.
TTextSize evenFont(int width, int height)
{
    TTextSize font;
    // Equal widths make the expected sums independent of the letters: four characters at 100 twips
    // are 400, whatever the text.
    font.CharWidths.fill(width);
    font.Height = height;
    return font;
}

// The markup formats measure head and total texts with the level-0 cell properties: their
// margins, their font (else the report's) and their rotation; text formats count characters.
TEST(VornColWidths, MarkupWidthsUseTheLevelZeroCellProperties)
{
    // The list and the cell properties hold pointers to these two fonts, so the fonts are declared
    // outside the loop and outlive every case.
    const TTextSize report = evenFont(100, 200);
    TTextSize cellFont = evenFont(150, 300);
    const struct
    {
        const char *name;
        int format;
        bool total;
        // A margin that is not set adds nothing: in the rtf case the left one is -1, and the width
        // is 150 * 4 + 10 = 610.
        int left, right; // -1: not set
        bool ownFont;
        // Turned text takes up its line height across the cell, so the number of characters no
        // longer matters: height 200 times 20, plus both margins of 5, gives 4010.
        int rotation; // kRotationNotSet: not set
        int width;
    } cases[] = {
        {"html, nothing set", rtHTML, false, -1, -1, false, kRotationNotSet, 400},
        {"html, margins", rtHTML, false, 30, 45, false, kRotationNotSet, 475},
        {"rtf, the cell's font", rtRTF, false, -1, 10, true, kRotationNotSet, 610},
        {"html, turned: one line is the height x 20", rtHTML, false, 5, 5, false, 90,
            5 + 200 * 20 + 5},
        {"flat ods, total cell", rtFlatODS, true, 20, -1, true, kRotationNotSet, 20 + 150 * 4},
        {"text counts characters", rtText, false, 30, 45, true, 90, 4},
    };
    for (const auto &c : cases) {
        TRF run;
        run.RepFormat = c.format;
        TCols cols(&run, 2);
        cols.Metrics = &report;
        cols.RowsOfLevel = [](int) { return 1; };
        TCol *col = cols.Add();
        ASSERT_EQ(col->HeadCellProps.size(), 2u);
        ASSERT_EQ(col->TotalCellProps.size(), 2u);
        // The caption and the total 1234 are both four characters long, so head and total cases
        // share the same arithmetic.
        col->Caption = "abcd";
        col->DataType = ftInteger;
        col->TotalType = ttSum;
        col->LevelTotals[1].Sum = 1234;
        TCellProp &props = c.total ? col->TotalCellProps[0] : col->HeadCellProps[0];
        props.Margins.Left = std::int16_t(c.left);
        props.Margins.Right = std::int16_t(c.right);
        props.TextSize = c.ownFont ? &cellFont : nullptr;
        props.Rotation = std::int16_t(c.rotation);
        // The other cell kind and level 1 never count.
        (c.total ? col->HeadCellProps[0] : col->TotalCellProps[0]).Margins.Left = 999;
        col->HeadCellProps[1].Margins.Left = 999;
        col->TotalCellProps[1].Margins.Left = 999;
        // The total belongs to level 1 but is measured with the properties of level 0. If level 1
        // were read, its margin of 999 would show in the width.
        EXPECT_EQ(c.total ? col->TotalTextWidth(1) : col->HeadTextWidth(), c.width) << c.name;
    }
}

TEST(VornColTotals, EveryKindWithZeroDivisorsGivingTheSum)
{
    TCols cols(nullptr, 2);
    TCol *col = cols.Add();
    ASSERT_EQ(col->LevelTotals.size(), 2u);
    // The fields are the sum, then the counts of existing, non-null and non-zero values. The
    // averages below divide 30 by 3, 2 and 1 in turn; the plain average divides by the 6 rows
    // passed to LevelTotal and gives 5.
    col->LevelTotals[1] = {30.0, 3, 2, 1};
    // Level 0 holds a sum with no counts: every average falls back to the sum.
    col->LevelTotals[0] = {12.0, 0, 0, 0};
    const struct
    {
        // The rows must stand in the same order as kTotalKinds.Entries, because the loop pairs the
        // two by index and compares the captions.
        const char *word;
        double level1; // with 6 rows
        double level0; // with 0 rows
    } cases[] = {
        {"БезИтогов", 0, 0},
        {"Сумма", 30, 12},
        {"СуммаСуществующих", 30, 12},
        {"СуммаВидимых", 30, 12},
        {"Среднее", 5, 12},
        {"СреднееПоСуществующим", 10, 12},
        {"СреднееНеПустое", 15, 12},
        {"СреднееНеНулевое", 30, 12},
        {"Количество", 6, 0},
        {"КоличествоСуществующих", 3, 0},
        {"КоличествоНеПустых", 2, 0},
        {"КоличествоНеНулевых", 1, 0},
        {"ПодсчитыватьНеПечатать", 0, 0},
    };
    const auto &entries = kTotalKinds.Entries;
    // This has to stop the test on a mismatch, since the loop below would otherwise read past the
    // end of the shorter list.
    ASSERT_EQ(entries.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        const std::u16string caption(entries[i].Caption);
        EXPECT_EQ(QString::fromStdU16String(caption), QString::fromUtf8(c.word));
        col->TotalType = TTtlType(entries[i].Value);
        EXPECT_DOUBLE_EQ(col->LevelTotal(1, 6), c.level1) << c.word;
        EXPECT_DOUBLE_EQ(col->LevelTotal(0, 0), c.level0) << c.word;
    }
    // Clearing works on one level only: the outer level keeps its sum of 12 while the counts of
    // level 1 go back to 0.
    col->ClearLevelTotals(1);
    EXPECT_EQ(col->LevelTotals[1].ExistCount, 0);
    EXPECT_EQ(col->LevelTotals[0].Sum, 12.0);
}

// Amounts read from decimal data add up to a decimal: returns that cancel the sales make 0, not
// the 2.8E-17 the doubles of 0.1, 0.2 and -0.3 leave, and a total merged from saved group totals
// rounds as the group totals did. Amounts of more places than a total keeps are added as they are.
TEST(VornColTotals, DecimalAmountsAddUpToADecimal)
{
    const struct
    {
        std::vector<double> amounts;
        double total;
    } cases[] = {
        {{0.1, 0.2, -0.3}, 0.0},
        {{1.1, 2.2, -3.3}, 0.0},
        {{100.10, -100.1}, 0.0},
        {{0.005, 0.005, 1000000000000.01}, 1000000000000.02},
        {{2.675, -2.675, 0.125}, 0.125},
        {{0.1, 0.2}, 0.3},
        {{-0.1, -0.2}, -0.3},
        {{1.0 / 3.0, -0.1}, 1.0 / 3.0 - 0.1},
        {{1e300, -1e300, 0.1}, 0.1},
        {{}, 0.0},
    };
    // Beyond fifteen digits the sum stays as added: its fifteen digits are the half-up decimal.
    TTtlSum large;
    // The exact sum is 1000000000014.195, which needs sixteen digits. Rounded half up to fifteen
    // it is 1000000000014.20, printed without the last zero.
    for (const double amount : {5.0, 9.175, 1000000000000.02})
        large.Add(amount);
    EXPECT_EQ(FloatToStrPoint(large.Value()), QStringLiteral("1000000000014.2"));
    for (const auto &c : cases) {
        TTtlSum one;
        TTtlSum first, second; // the same amounts in two groups, merged
        // Amounts go in turn to the two groups, so 0.1 and -0.3 land in one and 0.2 in the other.
        // The merged total must still be exactly 0, although neither group cancels by itself.
        for (std::size_t i = 0; i < c.amounts.size(); ++i) {
            one.Add(c.amounts[i]);
            (i % 2 == 0 ? first : second).Add(c.amounts[i]);
        }
        first.Merge(second);
        // The comparison is exact, with no tolerance, so even a residue in the last bit of the sum
        // fails.
        EXPECT_EQ(one.Value(), c.total) << c.amounts.size() << " amounts";
        EXPECT_EQ(first.Value(), c.total) << c.amounts.size() << " amounts, merged";
        // Negative zero compares equal to 0.0, so the checks above cannot see it and the sign bit
        // is tested separately.
        EXPECT_FALSE(std::signbit(one.Value()) && c.total == 0.0) << "no negative zero";
    }
}

TEST(VornColTotals, SampledTotalsAreMeasuredThenCleared)
{
    TRF run;
    run.RepFormat = rtText;
    TCols cols(&run, 2);
    cols.RowsOfLevel = [](int) { return 4; };
    TCol *col = cols.Add();
    col->AutoFit = true;
    col->DataType = ftFloat;
    col->FloatFormat = "0.00";
    col->TotalType = ttSum;
    col->LevelTotals[1].Sum = 12345.678;
    // Sampling a total also resets it, so a caller that still needs the sum must read it before
    // this call. The format rounds 12345.678 to two places, which makes eight characters with
    // either decimal separator.
    col->SampleTotalWidth(1);
    EXPECT_EQ(col->AutoWidth(), 8) << "12345.68 or 12345,68";
    EXPECT_EQ(col->LevelTotals[1].Sum, 0.0);
    // A string column has no sum to print, so its total has width 0 even though TotalType is still
    // ttSum.
    col->DataType = ftString;
    EXPECT_EQ(col->TotalTextWidth(1), 0);
}

TEST(VornColsIf, AColumnDeletedInOneTableComesBackWhenItsGroupHasValues)
{
    TCols cols(nullptr, 1);
    TCol *col = cols.Add();
    col->ColsIfCondition = hicAllNullVal;
    col->ColsIfMode = rhtDel;
    TCol *plain = cols.Add();
    // Without a condition the mode has no effect: this column stays shown although its mode is to
    // delete.
    plain->ColsIfCondition = hicNone;
    plain->ColsIfMode = rhtDel;

    col->LevelTotals[0] = {0.0, 3, 0, 0}; // three rows, every value null
    cols.ApplyColsIf(0);
    EXPECT_FALSE(col->Shown);
    EXPECT_TRUE(plain->Shown);
    col->LevelTotals[0] = {5.0, 2, 1, 1};
    // The condition is worked out afresh from the current totals at each call, so one table's
    // result must not stick to the column for the next.
    cols.ApplyColsIf(0);
    EXPECT_TRUE(col->Shown) << "the next table has a value";

    const struct
    {
        // When the condition holds, the mode acts and the outline level becomes ColsIfLevel:
        // rhtHide sets Hidden, rhtShow clears it and rhtNone leaves both flags as they were. When
        // it fails, both flags return to their initial values and the outline level is -1.
        THideIfColCond cond;
        TRowHideType mode;
        TTtlSum totals;
        bool shown, hidden;
        int outline;
    } cases[] = {
        {hicAllNotExistVal, rhtHide, {0, 0, 0, 0}, true, true, 2},
        {hicAllNotExistVal, rhtHide, {0, 1, 0, 0}, true, false, -1},
        {hicAllZeroVal, rhtShow, {0, 2, 2, 0}, true, false, 2},
        {hicAllZeroVal, rhtDel, {1, 2, 2, 1}, true, false, -1},
        {hicAllNullVal, rhtNone, {0, 1, 0, 0}, false, true, 2},
    };
    for (const auto &c : cases) {
        TCol *one = cols.Add();
        one->ShownInit = true;
        one->HiddenInit = false;
        // Shown and Hidden start as the opposite of their initial values, so a restored flag can
        // be told from one that was not touched.
        one->Shown = false;
        one->Hidden = true;
        one->ColsIfCondition = c.cond;
        one->ColsIfMode = c.mode;
        one->ColsIfLevel = 2;
        one->LevelTotals[0] = c.totals;
        one->ColsIfApply(0);
        EXPECT_EQ(one->Shown, c.shown) << int(c.cond) << " " << int(c.mode);
        EXPECT_EQ(one->Hidden, c.hidden) << int(c.cond) << " " << int(c.mode);
        EXPECT_EQ(one->OutlineLevel, c.outline) << int(c.cond) << " " << int(c.mode);
    }
    // The enum values are used as indexes here, so the order of the entries must follow the enums.
    const auto &conditions = kColsIfConditions.Entries;
    const auto &actions = kColsIfActions.Entries;
    EXPECT_EQ(QString::fromStdU16String(std::u16string(conditions[hicAllNullVal].Caption)),
        QStringLiteral("ВсеПустые"));
    EXPECT_EQ(QString::fromStdU16String(std::u16string(actions[rhtDel].Caption)),
        QStringLiteral("Удалить"));
}

TEST(VornColsFind, ReferencesNamesAndPagePositions)
{
    TCols cols(nullptr, 1);
    auto add = [&cols](const char *alias, const char *field, int span, bool shown, int page) {
        TCol *col = cols.Add();
        col->Alias = alias;
        col->FieldName = field;
        col->MaskSpan = span;
        col->Shown = shown;
        col->PageIndex = page;
        return col;
    };
    TCol *aName = add("A", "NAME", 1, true, 0);
    TCol *bName = add("B", "NAME", 2, true, 0);
    TCol *hidden = add("A", "ID", 1, false, 0);
    TCol *other = add("A", "QTY", 3, true, 1);
    TCol *through = add("@", "TOTAL", 1, true, 1);
    through->OnEveryPage = true;

    EXPECT_EQ(cols.FindByRef("NAME"), aName);
    EXPECT_EQ(cols.FindByRef("b.name"), bName);
    // The text before the colon and the part from the question mark on do not take part in the
    // search; B.NAME between them names the column.
    EXPECT_EQ(cols.FindByRef("X~0.00:B.NAME?ID=5"), bName);
    EXPECT_EQ(cols.FindByRef("C.NAME"), nullptr);
    // A name without a data letter means data set A, so B.NAME at index 1 does not match even
    // though its field name is the same.
    EXPECT_EQ(cols.IndexOfRef("NAME", 1), -1) << "A.NAME only at 0";
    // A search by reference also finds hidden columns; Shown matters only for the page positions
    // below.
    EXPECT_EQ(cols.IndexOfRef("A.ID", 1), 2);
    EXPECT_EQ(cols.FindByAliasField(nullptr, "b", "name"), bName);
    EXPECT_TRUE(aName->MatchesName("name"));
    EXPECT_TRUE(bName->MatchesName("b.Name"));
    EXPECT_FALSE(bName->MatchesName("a.name"));

    EXPECT_EQ(cols.NthShownOnPage(0, 0), aName);
    // The number counts mask columns from 0, not list entries. B.NAME spans two and covers 1 and
    // 2, the hidden column takes none, and the column for every page follows at 3.
    EXPECT_EQ(cols.NthShownOnPage(2, 0), bName);
    EXPECT_EQ(cols.NthShownOnPage(3, 0), through);
    EXPECT_EQ(cols.NthShownOnPage(4, 0), nullptr);
    EXPECT_EQ(cols.NthShownOnPage(1, 1), other);
    (void)hidden;
    // Page 0: spans 1, 2, 1.
    EXPECT_EQ(cols.PagePosition(2, 0, true), 2);
    // Here shown columns are numbered from 1. The second one covers positions 2 to 3, so true
    // gives its start and false its end. A number past the last column gives the last position, 4.
    EXPECT_EQ(cols.PagePosition(2, 0, false), 3);
    EXPECT_EQ(cols.PagePosition(3, 0, false), 4);
    EXPECT_EQ(cols.PagePosition(9, 0, true), 4);
}

TEST(VornColsCross, BodyColumnsAreFoundInTheirHeadEntry)
{
    TCols cols(nullptr, 1);
    THors table;
    table.BodyCount = 2;
    THor entry;
    entry.Owner = &table;
    TCol *sum = cols.Add();
    sum->FieldName = "SUM";
    sum->Alias = "A";
    TCol *qty = cols.Add();
    qty->FieldName = "QTY";
    qty->Alias = "B";
    qty->DataIndex = 1;
    for (TCol *body : {sum, qty}) {
        // The link has to be made both ways: the column points to its head entry, and the entry
        // lists its body columns, which is where FindInCross looks.
        body->CrossRole = htHorBody;
        body->CrossCase = &entry;
        entry.BodyCols.push_back(body);
    }
    EXPECT_EQ(sum->FindInCross("sum"), sum);
    EXPECT_EQ(sum->FindInCross("B.qty"), qty);
    EXPECT_EQ(sum->FindInCross("A.qty"), nullptr);
    EXPECT_EQ(qty->CrossBodyIndex(), 1);
    TCol *plain = cols.Add();
    EXPECT_EQ(plain->CrossBodyIndex(), -1);
    // The list does hold a column SUM, but this one belongs to no head entry, so there is nothing
    // for it to search.
    EXPECT_EQ(plain->FindInCross("SUM"), nullptr);
    EXPECT_EQ(cols.FindByAliasField(qty, "a", "sum"), sum);
}

TEST(VornColsAssign, SettingsAndValuesAreCopiedAndTheFormulaShared)
{
    TCols cols(nullptr, 2);
    TCol *source = cols.Add();
    source->Alias = "A";
    source->FieldName = "X";
    source->Value = 5;
    source->Width = 12;
    source->MaskSpan = 3;
    source->LevelTotals[1].Sum = 9.0;
    source->AutoFitPercent = 90.0;
    source->AddWidthSample(4);
    source->SavedValue = 1;
    source->Placed = true;
    source->CalcProps.Formula = std::make_shared<TCompileCode>();
    TCol *copy = cols.Add();
    copy->Assign(*source);
    EXPECT_EQ(copy->FieldName, "X");
    EXPECT_EQ(copy->Value.toInt(), 5);
    EXPECT_EQ(copy->Width, 12);
    // The span of the source becomes the base span of the copy.
    EXPECT_EQ(copy->BaseMaskSpan, 3);
    // The copy refers to the value inside the source column, so the source must stay alive as long
    // as this pointer is used.
    EXPECT_EQ(copy->ValueRef, &source->Value);
    // What was gathered while running is left behind: totals, width samples, the saved value and
    // the placed mark start empty in the copy.
    EXPECT_EQ(copy->LevelTotals[1].Sum, 0.0);
    EXPECT_FALSE(copy->WidthSamples);
    EXPECT_TRUE(copy->SavedValue.isEmpty());
    EXPECT_FALSE(copy->Placed);
    EXPECT_EQ(copy->CalcProps.Formula, source->CalcProps.Formula);
    // The two owners are the source and the copy; the compiled formula itself is not duplicated.
    EXPECT_EQ(source->CalcProps.Formula.use_count(), 2);
}

// The cell properties are copied per level into the copy's own arrays, and the next cell's
// properties point at the copy's own property of the same kind, never into the source.
TEST(VornColsAssign, CellPropertiesAreTheCopysOwn)
{
    TCols cols(nullptr, 2);
    TCols fewer(nullptr, 1);
    TCol *source = cols.Add();
    source->HeadCellProps[1].FontName = "Head1";
    source->TotalCellProps[0].FontSize = 24;
    source->BodyCellProp.BgColor = 7;
    source->MarkCellProp.FontColor = 8;
    source->LevelMarkCellProp.FontColor = 9;
    TCellProp TCol::*const kinds[]
        = {&TCol::BodyCellProp, &TCol::MarkCellProp, &TCol::LevelMarkCellProp};
    for (TCellProp TCol::*kind : kinds) {
        // CurCellProp points into its own column. Copied as a plain address it would still lead
        // into the source, so Assign has to find the matching member of the copy.
        source->CurCellProp = &(source->*kind);
        TCol *copy = cols.Add();
        copy->Assign(*source);
        EXPECT_EQ(copy->CurCellProp, &(copy->*kind));
        EXPECT_EQ(copy->HeadCellProps[1].FontName, "Head1");
        EXPECT_EQ(copy->TotalCellProps[0].FontSize, 24);
        EXPECT_EQ(copy->BodyCellProp.BgColor, 7);
        EXPECT_EQ(copy->MarkCellProp.FontColor, 8);
        EXPECT_EQ(copy->LevelMarkCellProp.FontColor, 9);
        // Writing to the copy must leave the source alone; the next pass of the loop also relies
        // on it, as it copies the same source again.
        copy->HeadCellProps[1].FontName = "changed";
        EXPECT_EQ(source->HeadCellProps[1].FontName, "Head1");
    }
    // A column of a list with fewer levels keeps its own level count.
    TCol *single = fewer.Add();
    single->Assign(*source);
    EXPECT_EQ(single->HeadCellProps.size(), 1u);
    EXPECT_EQ(single->TotalCellProps[0].FontSize, 24);
}

// The level cell settings: a level whose properties in force are its own copy points at the
// copy's own copy; one that uses shared properties keeps them.
TEST(VornColsAssign, LevelCellPropsPointAtTheCopysOwnOrTheSharedOnes)
{
    TCols cols(nullptr, 3);
    TCol *source = cols.Add();
    ASSERT_EQ(source->LevelCellProps.size(), 3u);
    EXPECT_EQ(source->LevelCellProps[2].Ref, nullptr);
    const TCellProp shared = [] {
        TCellProp prop;
        prop.BgColor = 5;
        return prop;
    }();
    source->LevelCellProps[0].Prop.FontColor = 3;
    // Level 0 uses its own properties, level 1 shared ones from outside the column and level 2
    // none, which are the three cases Assign must tell apart.
    source->LevelCellProps[0].Ref = &source->LevelCellProps[0].Prop;
    source->LevelCellProps[1].Ref = &shared;
    TCol *copy = cols.Add();
    copy->Assign(*source);
    EXPECT_EQ(copy->LevelCellProps[0].Ref, &copy->LevelCellProps[0].Prop);
    EXPECT_EQ(copy->LevelCellProps[0].Ref->FontColor, 3);
    EXPECT_EQ(copy->LevelCellProps[1].Ref, &shared);
    EXPECT_EQ(copy->LevelCellProps[2].Ref, nullptr);
    TCols fewer(nullptr, 1);
    TCol *single = fewer.Add();
    single->Assign(*source);
    ASSERT_EQ(single->LevelCellProps.size(), 1u);
    EXPECT_EQ(single->LevelCellProps[0].Ref, &single->LevelCellProps[0].Prop);
}

TEST(VornCalcCols, InsertSortedIsStable)
{
    TCols cols(nullptr, 1);
    TCalcCols calc;
    std::vector<TCol *> made;
    // Columns with equal CalcIndex keep the order in which they were inserted: the two with index
    // 1 come out as made[1], made[4], and the two with index 2 as made[0], made[2].
    for (int index : {2, 1, 2, 0, 1}) {
        TCol *col = cols.Add();
        col->CalcProps.CalcIndex = index;
        made.push_back(col);
        calc.InsertSorted(col);
    }
    const std::vector<TCol *> expected {made[3], made[1], made[4], made[0], made[2]};
    EXPECT_EQ(calc.Items, expected);
    calc.Remove(made[1]);
    // Removing a column that is no longer in the list does nothing, so the count drops by one
    // only.
    calc.Remove(made[1]);
    EXPECT_EQ(calc.Count(), 4);
}

TEST(VornCellDescs, ARectangleOverTwoRowsPushesTheSecondRowsRectanglesAfterIt)
{
    TCols cols(nullptr, 1);
    TCol *tall = cols.Add();
    TCol *top = cols.Add();
    TCol *low1 = cols.Add();
    TCol *low2 = cols.Add();
    TCellDescs descs;
    // The numbers after the column are its mask row, then its width in mask columns and its height
    // in mask rows.
    descs.Add(tall, 0, 1, 2, -1, -1);
    descs.Add(top, 0, 2, 1, -1, -1);
    descs.Add(low1, 1, 1, 1, -1, -1);
    descs.Add(low2, 1, 1, 1, -1, -1);
    descs.CalcMaskCols();
    const struct
    {
        // Mask columns count from 0 and the last one is included. The tall rectangle holds column
        // 0 in both rows, so the second row can start only at 1, below the two columns of the top
        // rectangle.
        int first, last;
    } expected[] = {{0, 0}, {1, 2}, {1, 1}, {2, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(descs.GetItem(i).FirstCol, expected[i].first) << i;
        EXPECT_EQ(descs.GetItem(i).LastCol, expected[i].last) << i;
    }
    EXPECT_EQ(descs.MaskColCount, 3);
    EXPECT_EQ(descs.MaskRowCount, 2);
    descs.CalcWidths();
    EXPECT_EQ(descs.SheetRowCount, 2);
    // The tall rectangle covers both sheet rows, while those of the second mask row start one
    // sheet row down.
    EXPECT_EQ(descs.GetItem(0).SheetRowHeight, 2);
    EXPECT_EQ(descs.GetItem(2).SheetRowOffset, 1);
    descs.CalcColCounts();
    EXPECT_EQ(descs.GetItem(1).ColCount, 2);
}

TEST(VornCellDescs, CrossSlotsWidenTheirMaskColumnsAndRows)
{
    TCols cols(nullptr, 1);
    TCellDescs descs;
    // The real size of a cross table comes from these callbacks, so they are set before the Calc
    // steps that need them.
    descs.CrossRows = [](int) { return 3; };
    descs.CrossCols = [](int) { return 4; };
    descs.Add(cols.Add(), 0, 1, 1, -1, -1);
    descs.Add(nullptr, 0, 1, 1, 0, -1); // the slot of cross table 1
    descs.Add(cols.Add(), 1, 2, 1, -1, -1);
    descs.CalcMaskCols();
    descs.CalcWidths();
    EXPECT_EQ(descs.SheetRowCount, 4) << "the slot's row is 3 sheet rows high";
    EXPECT_EQ(descs.GetItem(2).SheetRowOffset, 3);
    descs.CalcColCounts();
    EXPECT_EQ(descs.GetItem(0).ColCount, 1);
    EXPECT_EQ(descs.GetItem(1).ColCount, 4);
    // The rectangle lies under a plain column of 1 and the slot of 4, so it covers 1 + 4 = 5 sheet
    // columns.
    EXPECT_EQ(descs.GetItem(2).ColCount, 5) << "under both mask columns";
}

TEST(VornCellText, ValuesPrintByKindListAndNullText)
{
    TRF run;
    run.RepFormat = rtHTML;
    TCols cols(&run, 2);
    TCol *col = cols.Add();
    col->NullText = "-";
    col->TrueText = ansi("Да");
    col->FalseText = ansi("Нет");
    col->ValueTexts.push_back({Variant(7), ansi("семь")});
    const struct
    {
        TFieldType type;
        Variant value;
        const char *format;
        bool escape;
        // Null marks the case whose decimal separator may be a point or a comma; it is checked
        // apart below.
        const char *expected;
    } cases[] = {
        {ftInteger, Variant(42), "", false, "42"},
        {ftInteger, Variant(7), "", false, "семь"},
        {ftInteger, Null(), "", false, "-"},
        {ftBoolean, Variant(true), "", false, "Да"},
        {ftBoolean, Variant(false), "", false, "Нет"},
        {ftBoolean, Variant("maybe"), "", false, "Нет"},
        {ftFloat, Variant(2.5), "0.00", false, nullptr},
        {ftString, Variant("a & <b>"), "", true, "a &amp; &lt;b>"},
        {ftString, Variant("a & <b>"), "", false, "a & <b>"},
        {ftInteger, Variant("x&y"), "", true, "x&amp;y"},
    };
    for (const auto &c : cases) {
        col->DataType = c.type;
        // The old content shows that the text is replaced, not added to.
        AnsiString text = "stale";
        // The -1 asks for a body cell; a level number there, as in the calls further down, asks
        // for the total of that level, and the value passed in is then ignored.
        ValueToCellText(text, run, *col, 0, c.value, -1, 10, c.escape, c.format);
        if (c.expected) {
            EXPECT_EQ(fromAnsi(text), QString::fromUtf8(c.expected));
        } else {
            EXPECT_TRUE(text == "2.50" || text == "2,50") << text;
        }
    }
    // A total row prints the level total.
    col->DataType = ftInteger;
    col->ValueTexts.clear();
    col->TotalType = ttCountNotNull;
    col->LevelTotals[1].NotNullCount = 3;
    AnsiString text;
    ValueToCellText(text, run, *col, 0, Variant(99), 1, 10, false);
    EXPECT_EQ(text, "3");
    // A packed row's text stands in the body as it was made.
    col->Packed = true;
    // The text made for the packed row wins over the value 99, but only in the body.
    col->PackTextMade = true;
    col->CellText = "1, 2, 3";
    ValueToCellText(text, run, *col, 0, Variant(99), -1, 10, true);
    EXPECT_EQ(text, "1, 2, 3");
    ValueToCellText(text, run, *col, 0, Variant(99), 1, 10, true);
    EXPECT_EQ(text, "3") << "a total row still prints the total";
    col->Packed = false;
    // A fixed text stands in the body only.
    col->HasFixedText = true;
    // The fixed text also replaces the value, and it is still escaped: the opening bracket becomes
    // an entity and the closing one stays.
    col->FixedText = "<b>";
    ValueToCellText(text, run, *col, 0, Variant(99), -1, 10, true);
    EXPECT_EQ(text, "&lt;b>");
}

} // namespace vorncolstest
