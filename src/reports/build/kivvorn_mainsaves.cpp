/*
 * Saves group totals and row counts at each break so that they can be shown before the group's
 * rows are written. SaveLevelTotals appends one entry per call; SetLevelTotalValues walks the
 * entries from BreakCount, merges them into one level's totals and points the columns at the
 * results, and RestoreLevelTotalValues puts the columns back. The walk relies on the entries lying
 * in break order. OpenSavedHead lists the columns to measure for a table.
 */
#include "reports/build/kivvorn_mainsaves.h"

#include "reports/build/kivvorn_groups.h"

namespace kiv {

// The reference holds only until the next Add, which may move the entries. A negative n reserves
// nothing.
TSaveTtl &TSaveTtls::Add(int level, int allRows, int existRows, int visibleRows, int n)
{
    TSaveTtl &entry = Items.emplace_back();
    entry.TtlLevel = level;
    entry.TtlAllRows = allRows;
    entry.TtlExistRows = existRows;
    entry.TtlVisibleRows = visibleRows;
    entry.ColTotals.reserve(std::size_t(std::max(0, n)));
    return entry;
}

TOneSaveHead &TOneSaveHeads::Add(TCol *column)
{
    column->SampleCount = 0;
    if (column->WidthSamples)
        column->WidthSamples->Items.clear();
    return Items.emplace_back(TOneSaveHead {column, 0});
}

TSaveRowSpan &TSaveRowSpans::Add(int lines, bool forced)
{
    Items.push_back(TSaveRowSpan {lines, 1, forced});
    CurrentSpan = Count() - 1;
    return Items.back();
}

// The counts matter as well as the sum: a Sum of 0 with a NotNullCount of 2 is not empty, so
// SaveLevelTotals keeps it.
bool TotalIsEmpty(const TTtlSum &total)
{
    return total.Sum == 0.0 && total.Compensation == 0.0 && total.ExistCount == 0
        && total.NotNullCount == 0 && total.NotZeroCount == 0;
}

namespace {

// Null for a level the column holds no total for, including the -1 that SaveLevelTotals passes
// when there are no groups.
TTtlSum *totalAt(TCol &column, int level)
{
    if (level < 0 || std::size_t(level) >= column.LevelTotals.size())
        return nullptr;
    return &column.LevelTotals[std::size_t(level)];
}

} // namespace

void SaveLevelTotals(TGroupEnv &env)
{
    const int inner = env.Groups.Count() - 1;
    std::vector<TSaveColTotal> totals;
    for (int i = 0; i < env.Cols.Count(); ++i) {
        TCol *column = env.Cols.GetItem(i);
        if (column->TotalType == ttNone)
            continue;
        const TTtlSum *total = totalAt(*column, inner);
        if (total && !TotalIsEmpty(*total))
            totals.push_back({column, *total});
    }
    const TGroupBy *level = inner >= 0 ? env.Groups.GetItem(inner) : nullptr;
    // Added even with no totals to keep, since SetLevelTotalValues uses BreakCount as an index
    // into the entries and needs their levels and row counts.
    TSaveTtl &entry = env.SavedTotals.Add(env.Part.ChangedLevel, level ? level->RowNoAll : 0,
        level ? level->RowNoExist : 0, level ? level->RowNoVisible : 0, int(totals.size()));
    entry.ColTotals = std::move(totals);
}

void SetLevelTotalValues(TGroupEnv &env, int level)
{
    for (int i = 0; i < env.Cols.Count(); ++i) {
        TCol *column = env.Cols.GetItem(i);
        // Saved before the type test because the flat ODS branch below also redirects columns
        // without totals.
        column->SavedValueRef = column->ValueRef;
        if (column->TotalType == ttNone)
            continue;
        if (TTtlSum *total = totalAt(*column, level)) {
            column->SavedTotal = *total;
            *total = TTtlSum {};
        }
    }
    TPartGroupState &part = env.Part;
    part.TotalsAllRows = part.TotalsExistRows = part.TotalsVisibleRows = 0;
    // With level 0, BreakCount 2 and entries 2, 3 and 4 of TtlLevel 1, 1 and 0, all three are
    // merged; TtlAllRows of 3, 2 and 4 give TotalsAllRows 9.
    for (int e = std::max(0, part.BreakCount); e < env.SavedTotals.Count(); ++e) {
        const TSaveTtl &entry = env.SavedTotals.GetItem(e);
        for (const TSaveColTotal &saved : entry.ColTotals) {
            if (TTtlSum *total = totalAt(*saved.Col, level))
                total->Merge(saved.Total);
        }
        part.TotalsAllRows += entry.TtlAllRows;
        part.TotalsExistRows += entry.TtlExistRows;
        part.TotalsVisibleRows += entry.TtlVisibleRows;
        // Tested after the merge, because the entry that closes the group also holds its last
        // rows.
        if (entry.TtlLevel <= level)
            break;
    }
    const bool flatOds = env.RunState.ReportType == rtFlatODS;
    for (int i = 0; i < env.Cols.Count(); ++i) {
        TCol *column = env.Cols.GetItem(i);
        if (column->TotalType != ttNone && column->TotalType != ttCalcNotShow) {
            column->TotalValue = Variant(column->LevelTotal(level, part.TotalsAllRows));
            column->ValueRef = &column->TotalValue;
        } else if (flatOds && !IsGroupCaptionColumn(env, level, i)) {
            // Its cell stays empty in the totals row.
            column->TotalValue = Variant();
            column->ValueRef = &column->TotalValue;
        }
    }
}

// SavedTotal and SavedValueRef hold one value per column, so a second Set before this call would
// overwrite what the first one kept.
void RestoreLevelTotalValues(TGroupEnv &env, int level)
{
    for (int i = 0; i < env.Cols.Count(); ++i) {
        TCol *column = env.Cols.GetItem(i);
        if (column->TotalType != ttNone) {
            if (TTtlSum *total = totalAt(*column, level))
                *total = column->SavedTotal;
        }
        if (column->SavedValueRef)
            column->ValueRef = column->SavedValueRef;
    }
}

bool IsGroupCaptionColumn(const TGroupEnv &env, int level, int columnIndex)
{
    if (level < 0 || level >= env.Groups.Count() || columnIndex < 0
        || columnIndex >= env.Cols.Count())
        return false;
    const TCol *caption = env.Groups.GetItem(level)->CaptionCol;
    return caption && caption == env.Cols.GetItem(columnIndex);
}

void OpenSavedHead(TGroupEnv &env)
{
    TSaveHead *head = env.SavedHeads.Add();
    env.Part.CurSavedHead = env.SavedHeads.Count() - 1;
    for (int i = 0; i < env.Cols.Count(); ++i) {
        TCol *column = env.Cols.GetItem(i);
        const bool fromData = column->CrossRole != htSimpleField && !column->InFixedCase
            && column->CrossCase && column->CrossCase->Owner
            && column->CrossCase->Owner->AutoDetect;
        // Such a column is hidden as well as left out of the head.
        if (fromData) {
            column->Shown = false;
            continue;
        }
        if (column->Shown && (column->AutoFit || column->CrossRole == htHorBody))
            head->HeadCols.Add(column);
    }
}

} // namespace kiv
