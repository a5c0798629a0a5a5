#pragma once

// Packed fields: in pack mode one body row gathers several records, and a packed column glues
// their values into one text (start, separators, final text, inverse order, hidden repeats and
// empties, ranges of neighbouring values) or adds them up; a PACKVAR builds the same text over a
// whole group in the preview pass and hands it to the build pass, so that the group's head can
// show it. The build decides which records share a row and calls these steps.

#include "platform/core/codepage.h"
#include "platform/core/variant.h"
#include "reports/build/kivvorn_layout.h"

#include <vector>

namespace kiv {

class TRF;
class TCol;
class TCols;

// The defaults of a column's pack: the counters and the texts of a new row.
void ResetPackCounters(TPackField &pack);

// A BETWEEN entry; a fourth is left out with a message in the run's log (the record has three
// places). False when it was left out.
bool AddPackBetween(TRF *run, TPackField &pack, int every, const AnsiString &text);

// The separator before the value packed after `count` others: the last entry whose count
// divides it; entries with a count of 0 or less never apply.
AnsiString BetweenTextFor(const TPackField &pack, int count);

// Whether the value continues the range that last ended (texts of equal length by their
// characters or as numbers, other values as numbers; a negative maximum forms descending
// ranges).
bool IsInPackRange(const Variant &last, const Variant &value, double rangeMax);

// ftFirst: the first value; ftSum and ftAverage: the numbers added (Null and values that are no
// numbers are left out).
void AccumulatePackValue(TPackField &pack, Variant &acc, const Variant &value);

// One more value of the pack (the column gives its cell text; none: the FORMAT alone); width is
// the cell-text width limit.
void PackOneValue(TRF &run, TPackField &pack, TCol *col, const Variant &value, int width);
void AddPackElement(TRF &run, TPackField &pack, TCol *col, const Variant &value, int width);
// With a range open (two or more values), the glued text gets the separator and the last one.
void ClosePackRange(TPackField &pack);

// The packed column's cell text into its CellText (PackTextMade set): START + glued + FINAL, or
// the cell text of its value when nothing was glued.
void FormatPackedCell(TRF &run, TCol &col, int width);

// The prepare stage: the last PACK definition naming the column packs it; cross body columns of
// the 32-bit integer or float type not packed yet add up (SUM). True when the column is packed.
bool InitColumnPack(TCol &col, const std::vector<TPackField> &defs);
bool InitCrossPacks(THors &cross);

// A further record of the row: for each column whose value the record gave (loaded), an
// unpacked column keeps its first value, a packed one packs it.
struct TPackRow
{
    TRF &Run;
    TCols &Cols;
    // Whether the column's value comes from the record just read (the build's test).
    bool (*FromRecord)(const TCol &col, void *context) = nullptr;
    void *Context = nullptr;
};
void PackRowValues(TPackRow &row);

// At the end of a row: each packed AVERAGE column's value divided by its count (not 0).
void DividePackAverages(TCols &cols);

// The row's cell texts: packed columns first, then the others, with the width limit Width when
// measured, the largest integer for AutoFit and 10 otherwise.
void FormatRowTexts(TRF &run, TCols &cols, bool measured, bool hasPacks);

// PACKVARs over the groups.
struct TSavePackVar
{
    int Level = 0;
    std::vector<std::pair<TDef *, AnsiString>> Items;
};
using TSavePackVars = std::vector<TSavePackVar>;

// Per row of the preview pass.
void PackVarRowValues(TRF &run, std::vector<TPackField> &packVars);
// The variable's text for its group (averages as floats).
void FinishPackVar(TRF &run, TPackField &pack);
// At a change of level L in the preview pass (level 0 also at the end of the data).
void SavePackVarsForGroup(
    TRF &run, TGroupBys &groups, int maxLevel, TSavePackVars &saved, int level);
// At the same change in the build pass: the saved texts of the levels from L back in their
// variables; the cursor moves on by one.
void LoadSavedPackVars(
    TGroupBys &groups, int maxLevel, const TSavePackVars &saved, int &cursor, int level);

} // namespace kiv
