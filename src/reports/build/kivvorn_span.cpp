/*
 * Joins report cells in two directions: head cells across columns, and body cells down consecutive
 * rows. For unions, PrepareUnionCols classifies the bounds and binds them to columns,
 * AddCrossUnionCols adds bindings as cross table entries appear, and CalcUnionColStyles then works
 * out borders and margins. For row spans, PreparePartRowSpans copies the definitions into each
 * column's RowSpan and binds the spanning columns. The preview pass calls DetectStarts and then
 * Count for a row, which records span lengths; InitReplay rewinds them, and the build pass reads
 * them through PrepareCells and Advance. Both passes share the RowSpan fields, so they must see
 * the same rows in the same order.
 */
#include "reports/build/kivvorn_span.h"

#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_cross.h"
#include "reports/build/kivvorn_groups.h"
#include "reports/build/kivvorn_virrow.h"
#include "reports/build/kivvornparts.h"
#include "reports/build/kivvornspankeys.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornreports.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornstyles.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>

namespace kiv {

namespace {

// The part's unions, emptied with each report like its other lists.
class TUnionList : public TPartHeld<TUnionCols>
{
public:
    void ResetForReport() override { Value.Items.clear(); }
};

// One numbered bound is enough to keep the union out of binding by name.
bool numbered(const TUnionColData &u)
{
    return u.FromNum >= 0 || u.ToNum >= 0;
}

bool hasHotRef(const TUnionColData &u)
{
    return u.FromHotRef || u.ToHotRef;
}

// Alias and field name must both match, ignoring case; blanks around the reference are trimmed
// first.
bool sameField(const TCol &column, std::string_view ref)
{
    AnsiString table, field;
    SplitTableField(TrimText(ref), table, field);
    return SameTextNoCase(column.Alias, table) && SameTextNoCase(column.FieldName, field);
}

} // namespace

void RegisterUnionList()
{
    SetPartListMaker(
        TPartList::UnionCols, [](TRF &, TReportPart &) { return std::make_unique<TUnionList>(); });
}

// Sets every union back to unbound, then sorts the ones with named bounds. One bound on a cross
// head field is enough for ucCrossHead, while waiting for entries takes both bounds in the body of
// the same table. Without cross tables each union stays simple and valid.
void ClassifyUnions(TUnionCols &unions, const TCrossTables *crosses)
{
    for (TUnionColData &u : unions.Items) {
        u.FromCol = u.ToCol = nullptr;
        u.Kind = ucSimple;
        u.CrossIndex = -1;
        u.Valid = true;
        if (hasHotRef(u) || numbered(u) || !crosses)
            continue;
        if (IsCrossHeadField(*crosses, u.FromRef) || IsCrossHeadField(*crosses, u.ToRef)) {
            u.Kind = ucCrossHead;
            continue;
        }
        const int from = CrossIndexOfBodyField(*crosses, u.FromRef);
        // CrossIndex makes ResolveUnionCols pass the union over, and Valid stays false until
        // AddCrossUnionCols has found both columns.
        if (from >= 0 && from == CrossIndexOfBodyField(*crosses, u.ToRef)) {
            u.CrossIndex = from;
            u.Valid = false;
        }
    }
}

void ResolveUnionCols(TUnionCols &unions, TCols &cols, const TCrossTables *crosses)
{
    for (TUnionColData &u : unions.Items) {
        // A CrossIndex of 0 or more waits for table entries and -2 marks a union already bound to
        // one; neither may be bound again by name.
        if (hasHotRef(u) || numbered(u) || u.CrossIndex != -1)
            continue;
        // Finished bindings are kept, but cross head unions are worked out afresh on each call
        // from the body columns present at that time.
        if (u.FromCol && u.ToCol && u.Kind != ucCrossHead)
            continue;
        u.FromCol = u.ToCol = nullptr;
        // A head field of a cross table spans the table's body columns.
        if (crosses) {
            for (int k = 0; k < crosses->Count(); ++k) {
                THors &table = *crosses->GetItem(k);
                // The address of the bound tells the two ends apart: FromCol keeps the first
                // matching body column, while ToCol is overwritten until the last. If the table's
                // body columns stand at 2 to 5, a head field given as both bounds yields 2 and 5.
                for (const AnsiString *bound : {&u.FromRef, &u.ToRef}) {
                    if (FieldListNames(table.HeadText, *bound)) {
                        for (int i = 0; i < cols.Count(); ++i) {
                            TCol *column = cols.GetItem(i);
                            if (column->CrossRole != htHorBody || !column->CrossCase
                                || column->CrossCase->Owner != &table)
                                continue;
                            if (bound == &u.FromRef && !u.FromCol)
                                u.FromCol = column;
                            if (bound == &u.ToRef)
                                u.ToCol = column;
                        }
                    }
                }
            }
        }
        for (int i = 0; i < cols.Count(); ++i) {
            TCol *column = cols.GetItem(i);
            // Name matching fills just the ends that the cross tables left open, and the first
            // matching column wins.
            if (!u.FromCol && sameField(*column, u.FromRef))
                u.FromCol = column;
            if (!u.ToCol && sameField(*column, u.ToRef))
                u.ToCol = column;
        }
        // A single unresolved end moves both ends to the first column, dropping the end that was
        // found. The union is therefore invalid here only when there are no columns at all.
        if ((!u.FromCol || !u.ToCol) && cols.Count() > 0)
            u.FromCol = u.ToCol = cols.GetItem(0);
        u.Valid = u.FromCol != nullptr;
    }
}

// Numbers count from 1, so 0 or a negative number binds nothing. A union numbered at one end only,
// such as 2 and -1, ends up invalid because both columns are required.
void ResolveUnionColsByNum(TUnionCols &unions, TCols &cols)
{
    for (TUnionColData &u : unions.Items) {
        if (!numbered(u))
            continue;
        const auto nth = [&cols](int n) { return n >= 1 ? cols.NthShownOnPage(n, 0) : nullptr; };
        u.FromCol = nth(u.FromNum);
        u.ToCol = nth(u.ToNum);
        u.Valid = u.FromCol && u.ToCol;
    }
}

// The first entry binds the waiting union itself. For each later entry the bound union is retired
// with CrossIndex -2 and a copy placed right after it takes over both the table index and the new
// columns. After entries A and B the list holds the union for A with -2, then the union for B with
// k, ready for the next entry.
void AddCrossUnionCols(TRF *run, TUnionCols &unions, int k, THor &entry)
{
    for (std::size_t i = 0; i < unions.Items.size(); ++i) {
        if (unions.Items[i].CrossIndex != k)
            continue;
        std::size_t target = i;
        if (unions.Items[i].FromCol) {
            TUnionColData copy = unions.Items[i];
            copy.FromCol = copy.ToCol = nullptr;
            // Copying the union copies just the pointer to the caption format, so the commands are
            // duplicated to give each entry's union its own object.
            if (copy.CaptionFormat) {
                auto format = std::make_shared<TFormatCommands>(run);
                format->Assign(*copy.CaptionFormat);
                copy.CaptionFormat = std::move(format);
            }
            unions.Items[i].CrossIndex = -2;
            // The insertion may reallocate the vector, so the union is addressed by index until
            // the reference below is taken.
            unions.Items.insert(unions.Items.begin() + std::ptrdiff_t(i) + 1, std::move(copy));
            target = i + 1;
        }
        TUnionColData &u = unions.Items[target];
        for (TCol *column : entry.BodyCols) {
            if (!u.FromCol && sameField(*column, u.FromRef))
                u.FromCol = column;
            if (!u.ToCol && sameField(*column, u.ToRef))
                u.ToCol = column;
        }
        if (u.FromCol && u.ToCol) {
            // Bounds may be written in reverse column order; later loops run from FromCol to
            // ToCol, so the left one must come first.
            const TCols *cols = u.FromCol->Owner;
            if (cols && cols->IndexOf(u.FromCol) > cols->IndexOf(u.ToCol))
                std::swap(u.FromCol, u.ToCol);
            u.Valid = true;
        }
        // Steps over the copy just inserted. It carries the same CrossIndex and is already bound,
        // so visiting it would copy it again without end.
        i = target;
    }
}

namespace {

// A level outside the column's head properties falls back to its body properties. The result is a
// reference into the column, so writing to it changes the column itself.
TCellProp &headProp(TCol &column, int level)
{
    return level >= 0 && std::size_t(level) < column.HeadCellProps.size()
        ? column.HeadCellProps[std::size_t(level)]
        : column.BodyCellProp;
}

} // namespace

void CalcUnionColStyles(int reportType, TUnionCols &unions, TCols &cols, int level)
{
    const bool html = reportType == rtHTML;
    // Going from last to first means the unions that follow already have their final Style when an
    // earlier one pushes its bottom border into them. In the other direction that border would be
    // lost when their Style is replaced.
    for (int k = unions.Count() - 1; k >= 0; --k) {
        TUnionColData &u = unions.Items[std::size_t(k)];
        if (!u.Valid || !u.FromCol || !u.ToCol)
            continue;
        // Narrows the range to its first and last shown columns, which supply the left and right
        // sides. A union whose columns are all hidden keeps the Style it had.
        const int from = cols.IndexOf(u.FromCol), to = cols.IndexOf(u.ToCol);
        int first = -1, last = -1;
        for (int i = std::max(from, 0); from >= 0 && i <= to; ++i) {
            if (!cols.GetItem(i)->Shown)
                continue;
            first = first < 0 ? i : first;
            last = i;
        }
        if (first < 0)
            continue;
        // Style is overwritten with the merged result below, so the union's own properties are
        // saved once and each later call merges from them, not from an earlier result.
        if (!u.OwnCellProp)
            u.OwnCellProp = std::make_shared<TCellProp>(u.Style ? *u.Style : TCellProp());
        const TCellProp &own = *u.OwnCellProp;
        auto style = std::make_shared<TCellProp>();
        MergeCellProps(nullptr, reportType, *style, headProp(*cols.GetItem(first), level), own);
        const TCellProp &right = headProp(*cols.GetItem(last), level);
        // The merge took the first column as its base, so right side values the union does not set
        // itself must be replaced by those of the last column.
        if (own.Borders.Widths.Right < 0)
            style->Borders.Widths.Right = right.Borders.Widths.Right;
        if (own.Borders.Colors[2] == kCellNoColor)
            style->Borders.Colors[2] = right.Borders.Colors[2];
        if (own.Borders.LineStyles[2] == lsNone)
            style->Borders.LineStyles[2] = right.Borders.LineStyles[2];
        if (own.Margins.Right < 0)
            style->Margins.Right = right.Margins.Right;
        if (html) {
            for (int i = 0; i < from; ++i)
                if (cols.GetItem(i)->Shown)
                    style->Borders.Widths.Left = 0;
            // The bottom border is taken off the union and given to whatever lies beneath. For
            // each column in the range that is the nearest later valid union covering it, or else
            // the column's head cell.
            const std::int16_t bottom = style->Borders.Widths.Bottom;
            style->Borders.Widths.Bottom = 0;
            for (int i = from; bottom > 0 && i <= to; ++i) {
                TCellProp *under = nullptr;
                for (int j = k + 1; j < unions.Count() && !under; ++j) {
                    const TUnionColData &next = unions.Items[std::size_t(j)];
                    const int nf = cols.IndexOf(next.FromCol), nt = cols.IndexOf(next.ToCol);
                    if (next.Valid && next.Style && nf >= 0 && nf <= i && i <= nt)
                        under = next.Style.get();
                }
                if (!under)
                    under = &headProp(*cols.GetItem(i), level);
                // Taking the larger width keeps a wider existing border and stops repeated calls
                // from adding up: a bottom of 3 over a top of 1 gives 3, however often this runs.
                under->Borders.Widths.Top = std::max(under->Borders.Widths.Top, bottom);
            }
        }
        u.Style = std::move(style);
    }
}

void PrepareUnionCols(TRF &, TReportPart &part)
{
    TUnionCols *unions = part.List<TUnionCols>(TPartList::UnionCols);
    TCols *cols = part.List<TCols>(TPartList::Cols);
    if (!unions || !cols)
        return;
    // Classification has to come first, because binding by name relies on the Kind and CrossIndex
    // it sets. Numbered unions stay unbound here and are left to ResolveUnionColsByNum.
    const TCrossTables *crosses = part.Cross ? PartCrosses(part) : nullptr;
    ClassifyUnions(*unions, crosses);
    ResolveUnionCols(*unions, *cols, crosses);
}

bool ApplyRowSpans(TRF *run, const std::vector<TRowSpanKey> &defs, TCols &cols,
    const TGroupBys &levels, int newTableLevel)
{
    bool spans = false;
    // Definitions are read backwards and a column is claimed by the first one that reaches it,
    // since its mode is then no longer rstNoSet. That lets the last definition win.
    for (auto def = defs.rbegin(); def != defs.rend(); ++def) {
        const TRowSpanPrevProp &prop = def->Prop;
        if (prop.Mode == rstNone)
            continue;
        // Set by a definition that has a mode even if it matches no column, so the result alone
        // does not prove that a column spans.
        spans = true;
        for (int i = 0; i < cols.Count(); ++i) {
            TCol &column = *cols.GetItem(i);
            bool included = false;
            if (column.RowSpan.Mode != rstNoSet
                || FindInFieldList(0, 0, column.Alias, column.FieldName, prop.Fields, included) < 0
                || !included)
                continue;
            TRowSpanProp &span = column.RowSpan;
            span.Mode = prop.Mode;
            span.HideBorders = prop.HideBorders;
            span.ChangeText = prop.ChangeText;
            span.HiddenTextFormat.reset();
            if (prop.ChangeText && !prop.HiddenText.empty())
                span.HiddenTextFormat = CompileFormatString(prop.HiddenText, run, true);
            span.HasSpanStyle = prop.HasSpanStyle;
            span.SpanCellProp = prop.SpanCellProp;
            span.BreakLevel = def->TerminateLevel;
            span.KeyLevel = def->EqualLevel;
        }
    }
    const int innermost = levels.Count() - 1;
    if (spans) {
        for (int l = 1; l <= innermost; ++l) {
            for (TCol *key : levels.GetItem(l)->KeyCols) {
                TRowSpanProp &span = key->RowSpan;
                // Levels are visited outermost first, so the lowest level keyed by the column
                // stays. A column with KeyLevel 3 that also keys level 2 ends with 2, and a later
                // level 4 changes nothing.
                if (span.Mode != rstNone && span.Mode != rstNoSet
                    && (span.KeyLevel < 0 || span.KeyLevel > l))
                    span.KeyLevel = l;
            }
        }
    }
    for (int i = 0; i < cols.Count(); ++i) {
        TRowSpanProp &span = cols.GetItem(i)->RowSpan;
        if (span.Mode == rstNoSet) {
            span.Mode = rstNone;
            continue;
        }
        if (span.Mode == rstNone)
            continue;
        span.EndLevel = -1;
        // An unset level takes KeyLevel, or the innermost level when there is none. INT32_MIN
        // skips this default and is raised to newTableLevel below. With innermost level 3 and
        // newTableLevel 1, a BreakLevel of 7 becomes 3 and one of 0 becomes 1.
        if (span.BreakLevel < 0 && span.BreakLevel != INT32_MIN)
            span.BreakLevel = span.KeyLevel >= 0 ? span.KeyLevel : innermost;
        span.BreakLevel = std::min(span.BreakLevel, innermost);
        if (span.BreakLevel < newTableLevel)
            span.BreakLevel = newTableLevel;
    }
    // A level that writes a head, a tail or a text ends the spans that reach into it.
    for (int l = 1; l <= innermost; ++l) {
        const TGroupBy &level = *levels.GetItem(l);
        bool writes = level.ShowHead || level.ShowTail || level.ShowTotalInHead || level.ShowNumCols
            || level.NewTable;
        for (const TGroupTextSlot &slot : level.TextSlots)
            writes = writes || slot.Format || slot.Insertion;
        if (!writes)
            continue;
        for (int i = 0; i < cols.Count(); ++i) {
            TRowSpanProp &span = cols.GetItem(i)->RowSpan;
            // The ascending loop leaves the largest writing level above BreakLevel: with
            // BreakLevel 1 and levels 2 and 3 both writing, EndLevel is 3.
            if (span.Mode != rstNone && span.BreakLevel < l)
                span.EndLevel = l;
        }
    }
    return spans;
}

// Drops spans recorded earlier and takes up the columns that join or hide repeats. The items hold
// plain pointers, so the columns must stay in place while the spans are in use.
void TRowSpans::Bind(TCols &cols)
{
    Items.clear();
    for (int i = 0; i < cols.Count(); ++i) {
        TCol *column = cols.GetItem(i);
        if (column->RowSpan.Mode == rstSpan || column->RowSpan.Mode == rstHideText)
            Items.push_back({column, {}});
    }
}

// Must run before Count for the same row, because an empty Saved list is what marks a column's
// first row. Lower levels are outer ones, so a change at changedLevel also affects the deeper
// levels.
void TRowSpans::DetectStarts(int changedLevel)
{
    for (TRowSpanColumn &item : Items) {
        TCol &column = *item.Column;
        TRowSpanProp &span = column.RowSpan;
        const auto valueChanged = [&column] {
            // An empty previous value counts as a change, so rows with empty values are not
            // joined.
            return column.PrevValue.isEmpty() || !ReportValuesEqual(column.PrevValue, column.Value);
        };
        span.SpanForced = false;
        if (item.Saved.Items.empty()) {
            span.SpanStarts = true;
        } else if (changedLevel < 0) {
            // Without a group change a column tied to a key level cannot have a new value, so only
            // columns without one are compared.
            span.SpanStarts = span.KeyLevel < 0 && valueChanged();
        } else if (span.BreakLevel >= 0 && changedLevel <= span.BreakLevel) {
            span.SpanStarts = true;
        } else {
            span.SpanStarts
                = (span.KeyLevel < 0 || changedLevel <= span.KeyLevel) && valueChanged();
            // The value repeats, but a level up to EndLevel writes something between the rows, so
            // the joined cell has to be cut. With BreakLevel 1 and EndLevel 3, a change at level 2
            // forces a start here. SpanForced records that the text is still a repeat.
            if (!span.SpanStarts && span.EndLevel >= 0 && changedLevel <= span.EndLevel)
                span.SpanStarts = span.SpanForced = true;
        }
    }
}

// Keeps rows and lines apart, since a row may take several sheet lines: a second row of height 3
// adds 3 to SpanLines and 1 to SpanRowCount.
void TRowSpans::Count(int height)
{
    for (TRowSpanColumn &item : Items) {
        const TRowSpanProp &span = item.Column->RowSpan;
        if (span.SpanStarts || item.Saved.Items.empty()) {
            item.Saved.Add(height, span.SpanForced);
            continue;
        }
        TSaveRowSpan &current = item.Saved.Items.back();
        current.SpanLines += height;
        ++current.SpanRowCount;
    }
}

// A column with no recorded spans gets CurrentSpan -1 and is written as single cells. The first
// row is never a forced start, so SpanForced is cleared.
void TRowSpans::InitReplay()
{
    for (TRowSpanColumn &item : Items) {
        TRowSpanProp &span = item.Column->RowSpan;
        item.Saved.CurrentSpan = item.Saved.Items.empty() ? -1 : 0;
        span.SpanRowsLeft = item.Saved.Items.empty() ? 0 : item.Saved.Items.front().SpanRowCount;
        span.SpanStarts = true;
        span.SpanForced = false;
    }
}

// Prepares the state for the next row. In a span of 2 rows, the first call lowers SpanRowsLeft to
// 1 and the next row continues the span; the second call reaches 0 and loads the next recorded
// span. Past the last one CurrentSpan stays -1 and each row starts its own cell.
void TRowSpans::Advance()
{
    for (TRowSpanColumn &item : Items) {
        TRowSpanProp &span = item.Column->RowSpan;
        if (--span.SpanRowsLeft > 0) {
            span.SpanStarts = false;
            continue;
        }
        TSaveRowSpans &saved = item.Saved;
        saved.CurrentSpan = saved.CurrentSpan >= 0 && saved.CurrentSpan + 1 < saved.Count()
            ? saved.CurrentSpan + 1
            : -1;
        const TSaveRowSpan *next
            = saved.CurrentSpan >= 0 ? &saved.GetItem(saved.CurrentSpan) : nullptr;
        span.SpanRowsLeft = next ? next->SpanRowCount : 0;
        span.SpanForced = next && next->SpanStartForced;
        span.SpanStarts = true;
    }
}

bool TRowSpans::HasStyles() const
{
    for (const TRowSpanColumn &item : Items)
        if (item.Column->RowSpan.HasSpanStyle && item.Column->RowSpan.SpanCellProp)
            return true;
    return false;
}

// Plain span starts keep their normal look. For the others the merge goes into MarkCellProp and
// CurCellProp is pointed at it, so the properties it pointed to before are not altered.
void TRowSpans::ApplyStyles(TRF *run)
{
    for (TRowSpanColumn &item : Items) {
        TCol &column = *item.Column;
        const TRowSpanProp &span = column.RowSpan;
        if (!span.HasSpanStyle || !span.SpanCellProp || (span.SpanStarts && !span.SpanForced))
            continue;
        if (run)
            MergeCellProps(*run, column.MarkCellProp, *column.CurCellProp, *span.SpanCellProp);
        else
            MergeCellProps(
                nullptr, 0, column.MarkCellProp, *column.CurCellProp, *span.SpanCellProp);
        column.CurCellProp = &column.MarkCellProp;
    }
}

void TRowSpans::PrepareCells(TRF &run, const std::vector<int> &extraSubRows)
{
    for (TRowSpanColumn &item : Items) {
        TCol &column = *item.Column;
        const TRowSpanProp &span = column.RowSpan;
        const bool repeated = !span.SpanStarts || span.SpanForced;
        // A continued row of a joined column needs no text change, because its cell is covered by
        // the span; a forced start opens a visible cell and does. With ChangeText set and no
        // format the cell is left blank.
        if (repeated && span.ChangeText
            && (span.Mode == rstHideText || (span.Mode == rstSpan && span.SpanForced))) {
            column.CellText.clear();
            if (span.HiddenTextFormat)
                span.HiddenTextFormat->Apply(
                    column.CellText, column.Width, column.Width, column.Width, true, -1);
        }
        if (span.Mode != rstSpan || !span.SpanStarts)
            continue;
        const TSaveRowSpan *saved
            = item.Saved.CurrentSpan >= 0 ? &item.Saved.GetItem(item.Saved.CurrentSpan) : nullptr;
        const int rows = saved ? saved->SpanRowCount : 1;
        // The sheet writers count a span in sheet rows, the others in rows; the markup writers
        // step a row's every sub-row.
        const int height = saved && IsSheetOutput(run.ReportType) ? saved->SpanLines : rows;
        const bool markup = run.ReportType != rtText;
        for (std::size_t k = 0; k < column.PageCells.size(); ++k) {
            TVirCell *cell = column.PageCells[k];
            if (!cell)
                continue;
            // The entries of extraSubRows follow the page index; pages beyond its end, and plain
            // text output, add nothing.
            const int extra = markup && k < extraSubRows.size() ? extraSubRows[k] : 0;
            // The extra sub-rows repeat with each row: 3 rows with 1 extra each give 3 + 3 * 1 =
            // 6. A single row gets 0 and a RowSpanDone of -1, which marks a cell that is not
            // joined.
            cell->RowSpan = rows > 1 ? height + rows * extra : 0;
            cell->RowSpanDone = rows > 1 ? 0 : -1;
        }
    }
}

bool IsSheetOutput(int reportType)
{
    return reportType == rtHExcel || reportType == rtFlatODS;
}

int RowSpanSheetLines(int reportType, TCols &cols)
{
    if (!IsSheetOutput(reportType))
        return 1;
    int lines = 1;
    for (int i = 0; i < cols.Count(); ++i) {
        const TCol &column = *cols.GetItem(i);
        // A joined cell's own pieces run on inside its span; they make no row taller.
        if (!column.Shown || column.RowSpan.Mode == rstSpan || !column.CurCellProp)
            continue;
        // The tallest cell decides: shown cells splitting into 1, 3 and 2 pieces give 3 lines.
        // Columns that merely hide repeated text still count.
        const TCellProp &p = *column.CurCellProp;
        if (p.SplitType != cstBreak && p.SplitType != cstWrap)
            continue;
        lines = std::max(lines,
            SplitText(nullptr, column.CellText, "<BR>", p.SplitType,
                p.SplitLength == kSplitLengthNotSet ? 0 : p.SplitLength));
    }
    return lines;
}

// The row spans are stored with the part's cross tables, so a part without that object has none.
TRowSpans *PartRowSpans(TReportPart &part)
{
    TCrossTables *tables = PartCrosses(part);
    return tables ? &tables->RowSpans : nullptr;
}

bool PreparePartRowSpans(TRF &run, TReportPart &part)
{
    TCols *cols = part.List<TCols>(TPartList::Cols);
    TGroupBys *levels = part.List<TGroupBys>(TPartList::Groups);
    TRowSpans *spans = PartRowSpans(part);
    if (!cols || !levels || !spans)
        return false;
    std::vector<TRowSpanKey> &defs = SpanKeys(run).RowSpans;
    // Clamping NewTableLevel to 0 gives every spanning column a BreakLevel of at least 0, so a
    // change at level 0 always ends its spans.
    const bool any
        = ApplyRowSpans(&run, defs, *cols, *levels, std::max(0, part.Grouping.NewTableLevel));
    // The definitions belong to the run, so they are emptied once applied and do not carry over to
    // the next part. The early return above leaves them in place.
    defs.clear();
    spans->Bind(*cols);
    // Both checks are needed, since a definition may name no column of this part.
    return any && !spans->Items.empty();
}

} // namespace kiv
