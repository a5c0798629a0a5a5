#pragma once

// Column unions: a merged head cell over a range of columns (COLSPAN). Their bounds are
// classified once the cross tables exist, bound to columns by name at the prepare stage, and a
// union over two body fields of a cross table is copied for every head entry made from the
// data, over that entry's own columns.

#include "reports/build/kivvorn_layout.h"
#include "reports/build/kivvorn_mainsaves.h"

#include <string_view>
#include <vector>

namespace kiv {

class TCols;
class TCrossTables;
class TReportPart;
class TGroupBys;
struct TRowSpanKey;

// The part's union list, made with the part and emptied with each report.
void RegisterUnionList();
// Kind, CrossIndex and Valid from the bounds; no union is bound yet.
void ClassifyUnions(TUnionCols &unions, const TCrossTables *crosses);
// Unions of named bounds bound to their columns: a cross table's head field names the table's
// body columns (the first bound the first, the second the last); other names the column of that
// alias and field; a bound naming no column leaves the union over the first column.
void ResolveUnionCols(TUnionCols &unions, TCols &cols, const TCrossTables *crosses);
// Unions of "NUM:" bounds: the n-th visible column of the first page (columns on every page
// counted); a bound that is no number binds nothing and the union is not written.
void ResolveUnionColsByNum(TUnionCols &unions, TCols &cols);
// A new entry of table k: each union waiting for the table's entries gets one bound to the
// entry's body columns (the bound union keeps its place, a copy follows it).
void AddCrossUnionCols(TRF *run, TUnionCols &unions, int k, THor &entry);
// The style each valid union is written with (from the last union to the first): its own
// properties over the head properties of its first visible column at the level, the right side
// from its last visible column where its own leave it unset. HTML only: no left border after a
// visible column, and its bottom border moved down as the least top border of the next union
// under each of its columns, or of the column's head cell.
void CalcUnionColStyles(int reportType, TUnionCols &unions, TCols &cols, int level);
// The prepare stage's PrepareUnions.
void PrepareUnionCols(TRF &run, TReportPart &part);

// Row spans (ROWSPAN): cells of a column joined over consecutive rows whose values repeat,
// measured in the preview pass and replayed in the build pass.

// The definitions applied to the columns, the last naming a column deciding (one of kind None
// passed over): the kind, texts and style, the equal level (the lowest grouping level keying
// the column, or EQUAL's when smaller), the terminate level (kept within the innermost level
// and at least the NEWHEADBY level; none: the equal level or the innermost) and the forced end
// level (the largest level above it that writes a head, tail or text). Columns named by none
// get rstNone. Whether any column spans.
bool ApplyRowSpans(TRF *run, const std::vector<TRowSpanKey> &defs, TCols &cols,
    const TGroupBys &levels, int newTableLevel);

// One spanning column and its spans.
struct TRowSpanColumn
{
    TCol *Column = nullptr;
    TSaveRowSpans Saved;
};
class TRowSpans
{
public:
    std::vector<TRowSpanColumn> Items;
    // The columns with a kind other than none.
    void Bind(TCols &cols);
    // Preview pass, per row: whether a span starts in each column (changedLevel -1: no group
    // change at this record).
    void DetectStarts(int changedLevel);
    // Preview pass, per row: the row's height in lines added to each column's spans.
    void Count(int height);
    // After the preview pass: each column at its first span.
    void InitReplay();
    // Build pass, after each row.
    void Advance();
    // Per row before the marks: a continued row or a forced start takes the span's own style
    // (ROWSPAN's style sub-keys) over the column's current properties, into its mark properties.
    void ApplyStyles(TRF *run);
    bool HasStyles() const;
    // Build pass, before a row is written: a span's first row gives its cells on every page the
    // span's rows so that the writers join them; repeated rows show the hidden text. The markup
    // writers count a span in sub-rows: a row of a multi-row layout takes the sub-rows beyond its
    // first that the page's body row has (by page; none given: one-row layouts).
    void PrepareCells(TRF &run, const std::vector<int> &extraSubRows = {});
};

// Excel-HTML and flat ODS: a row takes a sheet row per piece of its split cells.
bool IsSheetOutput(int reportType);
// The row's height in sheet rows as the sheet writers split its cells (one level rows; 1 in the
// other formats), spanning columns left out.
int RowSpanSheetLines(int reportType, TCols &cols);

// The part's row spans: the run's definitions applied to its columns (and emptied), its span
// columns bound; whether any column spans.
bool PreparePartRowSpans(TRF &run, TReportPart &part);
TRowSpans *PartRowSpans(TReportPart &part);

} // namespace kiv
