#pragma once

// Grouping levels at work: where a group ends, what a break does (tails of the closing groups,
// counters, refreshes, ROWSIF, new tables), which layers of a level are shown and on which
// outline level, and the set-up of the levels before a part is built. Writing the heads and
// tails, the break routines of the formats and the data refreshes belong to other units; they
// are reached through TGroupOutput.

#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_layout.h"
#include "reports/build/kivvorn_mainsaves.h"

#include <array>
#include <climits>
#include <vector>

namespace kiv {

class TRF;
class TFormatCommands;
class TCompileCode;

// The part's state that grouping reads and writes.
struct TPartGroupState
{
    int LastLevel = 0;
    int ChangedLevel = -1;
    int NewTableLevel = -1;
    int NewTableNo = 0;
    bool HasNewTables = false;
    int BreakCount = 0;
    bool HasBreaks = false, FileBreak = false;
    int SubRowLevel = -1;
    TRowHideType RowVisibility = rhtNone;
    bool ShowBody = true, BodyHidden = false;
    int BodyOutline = -1;
    int FirstRowsCount = 0, FirstRowsOutline = 0;
    TRowHideType FirstRowsVisibility = rhtNone;
    bool CountLines = false, HasRowsIf = false, MarkupOutput = false;
    int MaxPackVarLevel = -1, BodyMarkLevel = -1;
    bool HasCalcAfterGroup = false, HasCalcBeforeGroup = false;
    bool HasSavedRowSpans = false, NeedsPreview = false;
    bool BuildMode = false; // false in the preview pass
    bool HasMultiRowCross = false, HasPackVars = false;
    bool PartDatasByLevel = false, ReportDatasByLevel = false;
    bool Suspended = false, SuspendedInTail = false;
    int ResumeLevel = -1;
    bool CopyCapture = false;
    int CopyLevel = INT_MAX;
    int TotalsAllRows = 0, TotalsExistRows = 0, TotalsVisibleRows = 0;
    int CurSavedHead = -1; // index into the saved heads, -1 none
    AnsiString NewHeadBy; // the NEWHEADBY argument
};

// The run's state that grouping reads and writes.
struct TGroupRunState
{
    int ReportType = 0; // TRepType
    int SubRowCount = 0;
    bool StopPart = false;
    bool GroupFileTexts = false;
    AnsiString GroupFileText;
    int CurrentLevel = -1;
    bool InHead = false;
};

// What a break routine of the output format is, as the prepare stage needs to know it.
struct TBreakProcInfo
{
    int Proc = 0; // 0: none
    bool SheetFiles = false; // the Excel-HTML sheet break or the flat ODS table break
    bool CountsLines = false; // the Excel-HTML or flat ODS row break
};

struct TGroupEnv;

// The work a break hands over to the page output, the data sets, the formulas and the formats.
// Every default does nothing, for parts without those keys.
class TGroupOutput
{
public:
    virtual ~TGroupOutput() = default;
    virtual void WriteGroupTail(int /*level*/) { }
    virtual void AddEmptyRows(int /*count*/) { } // build pass
    virtual void PreviewEmptyRows(int /*count*/) { }
    virtual void RunBreakProc(int /*proc*/, int /*level*/, bool /*end*/) { }
    virtual void SavePackVarsForGroup(int /*level*/) { }
    virtual void LoadSavedPackVars(int /*level*/) { }
    virtual void RefreshPartDatasets(int /*level*/, int /*mode*/) { }
    virtual void RefreshDatasetsByLevel(int /*level*/, int /*mode*/) { }
    virtual void FillCrossTables() { }
    virtual void ComputeAutoWidths() { }
    virtual void RestoreColLayout() { }
    virtual void JoinPages() { }
    virtual void EnsureRepFile() { }
    virtual AnsiString SheetName(TFormatCommands & /*format*/) { return {}; }
    // A ROWSIF formula's result at the start of a group; by default the formula run by the
    // script engine.
    virtual bool EvalRowsIf(TGroupEnv &env, TCompileCode &formula);
    virtual TBreakProcInfo PageBreakProc(TBreakType /*kind*/, bool /*sheetNamed*/) { return {}; }
};

// Everything a grouping operation works on.
struct TGroupEnv
{
    TRF *Run = nullptr; // errors and compiled texts; none: errors only end the operation
    TGroupBys &Groups;
    TCols &Cols;
    TPartGroupState &Part;
    TGroupRunState &RunState;
    TSaveTtls &SavedTotals;
    TSaveHeads &SavedHeads;
    TGroupOutput &Out;
    std::vector<TPackField> *PackVars = nullptr;
};

// The layers' places in TGroupBy::LayerVisibility and LayerOutline (no place for Body: -1).
int LayerSlot(TGroupLayer layer);
// The ROWSLESS FORPARTS bit of a layer.
int LayerPartBit(TGroupLayer layer);
inline constexpr int kHeadPartsAll = 1 | 2 | 4 | 8 | 16;
inline constexpr int kTailPartsAll = 64 | 128 | 256 | 512 | 1024;

// A text slot's index: head or tail, before or after the table part, page variant 0 first,
// 1 continued, 2 last.
inline int TextSlotIndex(bool tail, bool after, int variant)
{
    return (tail ? 6 : 0) + (after ? 3 : 0) + variant;
}

// Level 0 made when missing (EachRowLevel then none).
void InitGroupBys(TGroupBys &groups);
// Frees the levels from the index to the end.
void DeleteGroupsFrom(TGroupBys &groups, int index);

// rhtDelIfCantHide: Hide where the format hides rows (Excel, Excel-HTML, flat ODS), else Del.
TRowHideType ResolveHideMode(int reportType, TRowHideType mode);

// Head layers (HText1 ... HText2): whether the level writes the layer (exact), or the layer or
// one before it; the first level that does, -1 none.
bool HasHeadLayer(const TGroupBy &level, TGroupLayer layer, bool exact);
int FirstWithHeadLayer(const TGroupBys &groups, TGroupLayer layer, bool exact);
// The level of a frozen or print-title section given without one (-1): the first level that
// writes a head section, the first that writes one before it when none does; other sections
// the innermost level. -1 when no level writes anything up to the head section.
int ResolveSectionLevel(const TGroupBys &groups, TGroupLayer layer, int level);

// Prepare stage: break routines, NEWHEADBY, PACKVARs, key columns, layers and group texts.
void PrepareLevels(TGroupEnv &env);
void AttachPackVars(TGroupEnv &env, int level);
void ResolveKeyCols(TGroupEnv &env, TGroupBy &level);
void PrepareLayers(TGroupEnv &env);
void DefaultGroupTexts(TGroupEnv &env);

// Whether a group ends at the current record: ChangedLevel and NewTableLevel set; empty rows
// up to MIN added before the break.
bool DetectBreak(TGroupEnv &env);
// The break at the current record (newRecord) or the rest of a suspended break.
void BreakGroups(TGroupEnv &env, bool newRecord);
void FireLevelEvent(TGroupEnv &env, int level, bool end);

// Layer visibility: rhtNone the levels' own settings from the target level; target -1 the body.
void SetLayerVisibility(TGroupEnv &env, int target, TRowHideType mode);
void ApplyRowsIf(TGroupEnv &env, int fromLevel);

// ROWSLESS of a level's head or tail for the group starting at BreakCount: Keep false when the
// whole head or tail disappears; Mode and Parts of the rule that holds.
struct TRowsLessResult
{
    bool Keep = true;
    TRowHideType Mode = rhtNone;
    int Parts = 0;
};
TRowsLessResult HeadRowsLess(const TGroupEnv &env, int level);
TRowsLessResult TailRowsLess(const TGroupEnv &env, int level);

} // namespace kiv
