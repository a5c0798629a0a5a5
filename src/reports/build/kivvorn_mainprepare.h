#pragma once

// The prepare stage: what turns the recorded keys of a report part into the model the passes
// work on. The look-ups of the column keys (the latest key of the part that names a column
// decides its setting; an exclusion "-X" in a later key hides the earlier ones), the columns made
// from the data sets and the calculated fields with their settings, captions and marks, the part
// flags that decide what the preview pass keeps and whether it runs, and PrepareReport itself.

#include "platform/core/codepage.h"
#include "reports/build/kivvorn_groups.h"
#include "reports/language/kivvornerrors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace kiv {

class TRF;
class TReportPart;
class TMarks;
class TVornData;
class TVornDatas;
class TprepArgsKeys;
struct TprepArgsKey;

// A flag mask that tests nothing.
inline constexpr std::int32_t kNoFlagTest = 2147483647;

// The column keys of the current part: the key occurrences from the part's first one (where
// the run state was last reset) up to the one before the key now running, latest first; and the
// prepared key arguments, last first.
class TColumnKeyLookup
{
public:
    explicit TColumnKeyLookup(TRF &run, TprepArgsKeys *prepArgs = nullptr)
        : m_run(run)
        , m_prepArgs(prepArgs)
    { }

    // The occurrence index of the key that decides for the column (data letter, field), or -1
    // (none, or an exclusion decided); skip passes over that many keys naming the column.
    int FindKeyForField(std::string_view letter, std::string_view field, int key, int skip = 0,
        std::int32_t allOf = kNoFlagTest, std::int32_t anyOf = kNoFlagTest);
    bool HasKeyForField(std::string_view letter, std::string_view field, int key, int skip = 0,
        std::int32_t allOf = kNoFlagTest, std::int32_t anyOf = kNoFlagTest)
    {
        return FindKeyForField(letter, field, key, skip, allOf, anyOf) >= 0;
    }
    // The key's second argument; false (arg empty) when no key decides.
    bool KeyArgForField(std::string_view letter, std::string_view field, int key, AnsiString &arg,
        int skip = 0, std::int32_t allOf = kNoFlagTest, std::int32_t anyOf = kNoFlagTest);
    // The second and third arguments.
    bool KeyArgsForField(std::string_view letter, std::string_view field, int key, AnsiString &arg2,
        AnsiString &arg3, int skip = 0, std::int32_t allOf = kNoFlagTest,
        std::int32_t anyOf = kNoFlagTest);

    // The same over the prepared key arguments (first text the field list).
    bool FindPrepKeyForField(std::string_view letter, std::string_view field, int key, int skip = 0,
        std::int32_t allOf = kNoFlagTest, std::int32_t anyOf = kNoFlagTest);
    bool PrepKeyArgForField(std::string_view letter, std::string_view field, int key,
        AnsiString &arg, int skip = 0, std::int32_t allOf = kNoFlagTest,
        std::int32_t anyOf = kNoFlagTest);
    bool PrepKeyArgsForField(std::string_view letter, std::string_view field, int key,
        AnsiString &arg2, AnsiString &arg3, int skip = 0, std::int32_t allOf = kNoFlagTest,
        std::int32_t anyOf = kNoFlagTest);

    // The flag word of the key that decided last (side, centring and type bits).
    std::int32_t LastKeyFlags = 0;
    const TprepArgsKey *LastPrepKey = nullptr;

private:
    TRF &m_run;
    TprepArgsKeys *m_prepArgs;
};

// Output in tables: Excel, HTML, RTF, Excel-HTML, flat ODS.
bool IsMarkupOutput(int reportType);

// What else than the grouping levels decides the preview pass.
struct TPreviewNeeds
{
    bool ColsIf = false;
    bool AutoWidth = false;
    bool Cross = false;
    bool PackVars = false;
    bool RowSpans = false;
};
// HasSavedRowSpans and NeedsPreview of the part.
void DecideGroupOutput(TGroupEnv &env, const TPreviewNeeds &needs);
// HasCalcAfterGroup, HasCalcBeforeGroup and HasCalcInternal cleared when no column has that
// source.
void ClearUnusedCalcSourceFlags(TGroupEnv &env, bool &hasCalcInternal);

// The part's data sets checked before anything reads them: none is error 4; fewer than the part
// declared, or a declared one not open, error 13. Every data set is moved to its first record;
// emptyMain tells that the main one has none. The main data set.
TVornData *CheckPartData(TRF *run, TVornDatas *datas, int declared, bool &emptyMain);

// REFRESHBY of the part's and the run's data sets: a level below 0 requeries for each row, a
// level of the part marks it (error 3 beyond the last level).
struct TRefreshBinding
{
    bool PartDatasEachRow = false, PartDatasByLevel = false;
    bool ReportDatasEachRow = false, ReportDatasByLevel = false;
    std::vector<bool> PartLevels, ReportLevels; // per grouping level
};
TRefreshBinding BindRefreshBy(TGroupEnv &env, TVornDatas *partDatas, TVornDatas *reportDatas);

// The part's lists that grouping and the prepare stage own: the columns (emptied with each
// report), the grouping levels (level 0 made with the list and kept), the saved totals and heads.
void RegisterPrepareLists();
// The grouping environment over the part's lists and the page output given.
TGroupEnv PartGroupEnv(TRF &run, TReportPart &part, TGroupOutput &out);

// The steps of the prepare stage that other units carry out; an empty one does nothing, which is
// right for a part without their keys.
struct TPrepareHooks
{
    using TPartStep = std::function<void(TRF &run, TReportPart &part)>;
    // The horizontal pages' table width (MAXWIDTH -2 becomes the page width; ADDWIDTH is
    // cleared without a positive limit).
    TPartStep LimitTableWidth;
    TPartStep ResolveFrames; // text frames
    TPartStep PrepareCross; // each cross table's columns
    TPartStep ApplyColumnOrder; // COLORDER and the mask cells
    TPartStep FinishCrossHeads; // cross captions, heads and packed numeric cells
    TPartStep PrepareUnions; // column unions
    TPartStep MergeFrameMaskCols; // Excel-HTML and flat ODS
    TPartStep PrepareColumnsAfterKeys; // the finishing steps of the columns
    TPartStep BindFormatFields; // the field references of the run's compiled strings
    TPartStep BindThroughAndEmpty; // columns on every page and empty-value columns
    TPartStep ResolvePrintLayers; // freeze and print-repeat layers to levels
    TPartStep InitLinkedMatches;
    // Cell options of a column's layer: 0 head, 1 body, 2 total.
    std::function<void(TRF &run, TCol &column, int layer)> ReadCellOptions;
    std::function<void(TRF &run, TCol &column)> InitColumnPack;
    // The page output the levels take their break routines from; none: no routines.
    std::function<TGroupOutput *(TRF &run, TReportPart &part)> Output;
    // The preview and build passes of a prepared part; without them REPBUILD ends with error 20
    // naming them.
    TPartStep BuildPart;
};
void SetPrepareHooks(TPrepareHooks hooks);
TPrepareHooks &PrepareHooks();

// Column set-up from the keys. The columns of the data set at the index (-1: the calculated
// fields, data letter "@") appended to the part's columns and set up; totalsGiven is set when a
// column receives a total kind.
void CreateColumnsOfData(
    TRF &run, TReportPart &part, int dataIndex, TVornData *data, bool &totalsGiven);
// The caption: the latest CAP, else COLTITLE, else the number column's caption, else the field
// references of a cross body column's head, else the field name.
AnsiString ColumnCaptionText(TRF &run, const TCol &column);
// Every column's caption stored and compiled.
void CompileColumnCaptions(TRF &run, TReportPart &part);
// CURCOL as a whole item of an upper-cased field list.
bool NamesCurCol(std::string_view fields);
// The marks whose FOR list names the column, and the cases that apply to it.
void BindColumnMarks(TMarks &marks, TCol &column);

// Each link's fields found in the main and the linked data set.
void ResolveLinkFields(TReportPart &part);
// The data sets whose columns are packed or crossed; PackMode when any is.
void MarkPackData(TReportPart &part);

// COLORDER: the columns reordered, the cross tables placed, the unlisted columns hidden unless
// ADDCOLS or a "*" keeps them, and, for a text of several rows (";"), the mask grid's cell
// descriptors. Errors 29, 30 and 31 end the run; without a run they are raised as
// EVornOrderError.
struct TColListItem;
class THors;
struct TColumnOrder
{
    TRF *Run = nullptr;
    TCols &Cols;
    std::vector<THors *> Crosses; // the cross tables in order
    AnsiString Text; // the COLORDER text; the number columns are put in front of it
    bool AddUnlistedCols = true;
    std::vector<AnsiString> NumberRefs; // PP and GP columns
    int LeadingNumberCols = 0;
    bool HasMaskLayout = false;
    std::vector<int> CrossState; // 0 not placed, 1 by its head column, 2 by a "Cross:" item
    std::unique_ptr<TCellDescs> CellDescs;
};
class EVornOrderError : public std::runtime_error
{
public:
    EVornOrderError(TVornErrCode code, const AnsiString &message);
    TVornErrCode Code;
};
void ApplyColumnOrder(TColumnOrder &order);
void PutNumberColumnsFirst(TColumnOrder &order);
void PlaceOrderItem(TColumnOrder &order, const TColListItem &item, int &target);
void PlaceUnplacedCrosses(TColumnOrder &order);
void BuildCellDescs(TColumnOrder &order);
void AddCrossSlot(TColumnOrder &order, TCol &headColumn, int maskRow, int maskCols, int maskRows);
// The part's columns, cross tables, number columns and its latest COLORDER with ADDCOLS.
TColumnOrder ColumnOrderOfPart(TRF &run, TReportPart &part);

// The finishing steps of the columns, in their order: line-break texts and the placement of
// the level texts, pack keys (KEYFIELDS, NOKEYFIELDS), the PAGE TOGETHER runs, the levels' head
// and total styles from level 0, the separators (text: SEPLEFT, SEPRIGHT, else SEPSTR, none
// after the last visible column; markup: border widths, HTML neighbours merged), the part's
// default style and the margins of turned RTF cells.
void PrepareColumnsAfterKeys(TRF &run, TReportPart &part, TCellProp &defaultCellProp);
void PrepareLineBreakTexts(TRF &run, TReportPart &part, TGroupBys &levels);
void ReadKeyFields(TRF &run, TReportPart &part, TCols &cols);
// Every run of columns from one matching the first reference of a PAGE TOGETHER pair to the next
// matching its last: 1 on the first column, 2 on the others; runs repeat along the columns.
void MarkTogetherRanges(TCols &cols, const std::vector<std::pair<AnsiString, AnsiString>> &ranges);
// Every level's head and total properties from level 0's; for markup output the level's HEAD
// and TAIL style keys over them, the latest of each kind deciding.
void CopyLevelStyles(TCols &cols, int levelCount);
void ApplyLevelStyles(TRF &run, TReportPart &part, TCols &cols, TGroupBys &levels);
void ReadTextSeparators(TRF &run, TCols &cols);
TCellProp PartDefaultStyle(TRF &run);
void RotateMarginsForRtf(TRF &run, TCols &cols);

// The current part prepared, once; errors end the run (VornError).
void PrepareReport(TRF &run);
// REPBUILD's build: each part passed to its passes, the last one prepared first; part 0 current
// afterwards.
void BuildReportParts(TRF &run);
// The build services of REPBUILD and REPNEW: the build above, the preparation of a part and the
// release of its data sets.
void InstallPrepareServices();

} // namespace kiv
