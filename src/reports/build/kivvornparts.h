#pragma once

#include "platform/core/codepage.h"
#include "reports/build/kivvorn_groups.h"
#include "reports/build/kivvornoptionkeys.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornreports.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornoutput.h"
#include "reports/output/kivvornrepclasses.h"
#include "reports/output/kivvornstyles.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kiv {

// The parts of a composite report and the run's report files. A run builds one or more parts
// into one document; each part has its own lists (columns, groups, marks, cross tables, data
// sets, ...), options and one entry per horizontal page. The lists' classes belong to the units
// of the columns, grouping, marks, data sets and pages: each such unit registers how its list is
// made (SetPartListMaker, SetPageSlotMaker) and reaches it through PartList/PageSlot.

class TReportPart;
class TRulesReadData;
struct TLayoutKeyState;
struct TColumnKeyState;
struct TSpanKeyState;
struct TFrameMasks;
struct TDataKeyContext;
struct TPartLink;
class TVornDatas;

// An owned list of a part or a page entry, freed through its own destructor.
class TPartOwned
{
public:
    virtual ~TPartOwned() = default;
    // At the start of each report: the list emptied by its owner's rule (groups keep level 0,
    // cross tables their first one, ...).
    virtual void ResetForReport() { }
};

// A value of any class kept as an owned list.
template<class T> class TPartHeld : public TPartOwned
{
public:
    template<class... Args>
    explicit TPartHeld(Args &&...args)
        : Value(std::forward<Args>(args)...)
    { }
    T Value;
};

// The lists of a part, in the order the part frees them.
enum class TPartList : int {
    BuildRef, // the build's current reference
    Cols, // TCols
    Groups, // TGroupBys
    Marks, // TMarks
    Crosses, // the cross tables (THors), one at creation
    UnionCols, // TUnionCols
    MaskCols, // made by MASKCOLS
    MaskLevels, // made by MASKLEVELS
    IfMoreLines, // TIfMoreLines
    BuildObject1, // the three objects of the build
    BuildObject2,
    BuildObject3,
    PackVars, // TSavePackVars
    SavedTotals, // TSaveTtls
    SavedHeads, // TSaveHeads
    Datas, // TVornDatas: the part's data sets, "A", "B", ... in order
};
inline constexpr int kPartListCount = int(TPartList::Datas) + 1;

// The lists made when a part is created (the others come with their keys or the build).
bool MadeAtCreation(TPartList list);
// The lists emptied at the start of each report; the mask lists are dropped instead.
bool EmptiedForReport(TPartList list);

// What a page entry holds, in the order the entry frees them.
enum class TPageSlot : int {
    Rows0, // TVirRow
    Rows1, // TVirRow
    GrpRows, // TGrpRows, one group row per level
    MaskSubCols, // TMaskSubCols: the page's column entries
};
inline constexpr int kPageSlotCount = int(TPageSlot::MaskSubCols) + 1;

// Makes a list for a new part, or a slot of a new page entry; none leaves the slot empty. The
// run's first part is made while its build state is being made: BuildRun(run) is not yet there.
using TPartListMaker = std::function<std::unique_ptr<TPartOwned>(TRF &run, TReportPart &part)>;
using TPageSlotMaker = std::function<std::unique_ptr<TPartOwned>(TRF &run, TReportPart &part)>;
// An empty function empties the maker.
void SetPartListMaker(TPartList list, TPartListMaker maker);
void SetPageSlotMaker(TPageSlot slot, TPageSlotMaker maker);

// One horizontal page of a part.
struct TPageEntry
{
    std::array<std::unique_ptr<TPartOwned>, kPageSlotCount> Slots;
    void *BuildRef = nullptr; // kept for the build, not owned
    ~TPageEntry();
};

// The letter case of text output; the text writer shares it.
enum class TLetterCase : std::int32_t { Lower = -1, Stored = 0, Upper = 1 };

// The text-or-frame record shown instead of a report (TEXT, REPLACEREP, SAMPLE).
struct TReplacement
{
    AnsiString FrameName;
    std::unique_ptr<TFormatCommands> Text;
    void Clear()
    {
        FrameName.clear();
        Text.reset();
    }
};

class TReportPart
{
public:
    TReportPart(TRF &run);
    ~TReportPart();
    TReportPart(const TReportPart &) = delete;
    TReportPart &operator=(const TReportPart &) = delete;

    TRF &Run;
    std::array<std::unique_ptr<TPartOwned>, kPartListCount> Lists;
    std::vector<std::unique_ptr<TPageEntry>> Pages;
    std::vector<int> MaskWidths;
    int CharWidth = 89;

    // Options; ResetOptions sets them back at the start of each report.
    bool ColumnFormatting = true;
    bool AsciiOutput = false;
    bool StickParts = true;
    bool StickTail = false;
    bool AddWidth = false;
    TLetterCase LetterCase = TLetterCase::Stored;
    std::int32_t UnderlineEvery = 0;
    AnsiString UnderlineMask = "-";
    bool AddCols = true;
    bool Cross = false;
    bool Horizontal = false;
    bool Marking = false;
    bool ColSpan = false;
    bool MaxRowsOn = false;
    bool MinRowsOn = false;
    int MaxMinLevel = -1;
    bool ColsIf = false;
    bool RowsIf = false;
    bool HasSubRowLimits = false; // a MIN or MAX counts sub-rows
    // TEXTSPLIT: the longest text and how it is split (TCellSplitType; 1 none).
    std::int32_t TextSplitLimit = 2147483647;
    int TextSplitMode = 1;
    bool EmptyRule = false;
    bool Average = false;
    AnsiString PackVar;
    bool ForEachRec = false;
    bool ForAllRow = false;
    bool AfterAll = false;
    // COPY: off by default; the level none (the largest) and the count 2.
    bool CopyOn = false;
    std::int32_t CopyLevel = 2147483647;
    std::int32_t CopyDown = 2;
    std::unique_ptr<TFormatCommands> CopyTextFirst;
    std::unique_ptr<TFormatCommands> CopyTextBetween;
    std::unique_ptr<TFormatCommands> CopyTextLast;
    int FreezeCols = -1; // none
    int ThroughCols = -1; // none
    AnsiString TableTag;
    AnsiString HeadTag;
    AnsiString BodyTag;
    AnsiString LineBreakText;
    // The style cells start from; the prepare stage fills it, each new report empties it.
    TCellProp DefaultCellProp;
    bool IsLastPart = true;
    TReplacement Replacement;
    // The main queries announced by REPQ and LINK (0 until one ran), and LINK's key fields.
    int MainQueryCount = 0;
    std::vector<TPartLink> Links;

    // Settled by the prepare stage for the passes.
    TPartGroupState Grouping;
    TVornData *MainData = nullptr;
    int RecordCount = 0;
    bool EmptyMain = false, WritesTable = true, Grouped = false, TotalsOn = false;
    bool PackMode = false, AtEnd = false;
    bool HasCalcLast = false, HasCalcInternal = false, HasCalcConst = false;
    bool AutoWidth = false, AutoMaskSpan = false, HasSkipNull = false, HasTotalFormat = false;
    bool PartDatasEachRow = false, ReportDatasEachRow = false;
    std::vector<bool> RefreshPartLevels, RefreshReportLevels; // per grouping level
    int DataLevel = 0, PrevDataLevel = 0;
    std::unique_ptr<TCalcCols> CalcCols; // made on first need
    std::unique_ptr<std::vector<AnsiString>> CopyStore; // COPY's captured lines
    // The "~" references of the column-list and style keys, for every layout.
    TSpecFields HotRefs;
    // The PP and GP columns COLORDER put in front: a "~" COLORDER item goes after them.
    int LeadingNumberCols = 0;
    // The PACKVAR descriptions; the build writes each packed text into its variable.
    std::vector<TPackField> PackVars;
    // OPTIONS FREEZECOLS and THROUGHCOLS; kept when the report continues.
    TPartDocOptions DocOptions;
    // COLSPAN bounds given by number; ROWHEIGHT rules naming single rows.
    bool HasNumberedUnions = false, HasRowHeightRows = false;

    // continued: the report goes on in the same file (FREEZECOLS and THROUGHCOLS stay).
    void ResetOptions(bool continued);
    // Its lists emptied, the mask lists and widths dropped.
    void EmptyForReport();
    // The list of that slot as T, none when absent or of another class.
    template<class T> T *List(TPartList list)
    {
        auto *held = dynamic_cast<TPartHeld<T> *>(Lists[std::size_t(list)].get());
        return held ? &held->Value : nullptr;
    }
};

// The data set letter's position: "A" 0, "B" 1, ...; -1 for any other name.
int DataLetterIndex(std::string_view name);

class TReportParts
{
public:
    explicit TReportParts(TRF &run)
        : m_run(run)
    { }
    ~TReportParts();
    TReportParts(const TReportParts &) = delete;
    TReportParts &operator=(const TReportParts &) = delete;

    // A new part with its lists and its page entries, at the end.
    TReportPart &Add();
    TReportPart *GetItem(int index);
    int Count() const { return int(m_items.size()); }
    int IndexOf(const TReportPart *part) const;
    // Deletes every other part, from the last to the first.
    void DeleteAllBut(const TReportPart *part);

private:
    TRF &m_run;
    std::vector<std::unique_ptr<TReportPart>> m_items;
};

// Page entries over every part of the run.
void AddPageToParts(TRF &run);
void DeletePageFromParts(TRF &run, int index);
void DeletePageEntry(TReportPart &part, int index);
void FreeAllPageEntries(TReportPart &part);
void InitPageEntries(TReportPart &part, TRF &run);

// The build library's share of the run object: the parts, the compiled file name of FILE, the
// frames, the HTML title and the options that live above the language library, over the output
// library's share (styles, fonts, the registry of compiled strings).
class TBuildRun final : public TOutputRun
{
public:
    explicit TBuildRun(TRF &run);
    ~TBuildRun() override;

    void ResetStep(TRF &run, int step, bool continued) override;
    void Destroying(TRF &run) override;
    void JoinPages(TRF &run) override;
    bool FindData(TRF &run, std::string_view name, TVornData *&data) override;
    TDataSet *FindPartDataSet(TRF &run, std::string_view alias) override;
    void ExpansionWidths(int pageIndex, int &pageWidth, int &tableWidth) const override;

    TReportParts Parts;
    TReportPart *CurPart = nullptr;
    // The current part's columns, groups, marks and column unions (none without a part), as
    // SetCurPart copied them; read as a class with ListOf.
    TPartOwned *Cols = nullptr;
    TPartOwned *Groups = nullptr;
    TPartOwned *Marks = nullptr;
    TPartOwned *UnionCols = nullptr;
    // Makes the part current (none for no part) and copies its four lists.
    void SetCurPart(TReportPart *part);
    template<class T> static T *ListOf(TPartOwned *list)
    {
        auto *held = dynamic_cast<TPartHeld<T> *>(list);
        return held ? &held->Value : nullptr;
    }
    int PageCount = 1; // the run's horizontal pages

    std::unique_ptr<TFormatCommands> FileNameFormat;
    AnsiString FileNameWritten; // FILE's name as the key text wrote it, for the value check
    TReportFrames Frames;
    std::unique_ptr<TInputParams> Params;
    AnsiString TitleTag;
    bool ReplaceEmptyReport = false;
    bool SampleAsFrame = false;
    // The data keys' context and the run's named tables (OPEN), made on first use.
    std::unique_ptr<TDataKeyContext> DataKeys;
    std::unique_ptr<TVornDatas> Datas;

    // The calculated fields (CALCFIELD) and the number columns (PP, GP) of the key text.
    std::vector<TCalcFieldDef> CalcFields;
    std::vector<TNumberColumn> NumberColumns;
    // The PACK descriptions, and the PACK or PACKVAR description its sub-keys are filling.
    std::vector<TPackField> Packs;
    TPackField *CurPack = nullptr;
    // The OPTIONS settings of the document; renewed when a report does not continue.
    TDocOptions DocOptions;
    // The grouping state the run shares between its parts.
    TGroupRunState GroupRun;
    std::int64_t StartTick = 0; // of the report (ProgressTickNow), for the progress frame
    std::int64_t PrepareTime = 0; // milliseconds spent preparing parts
    std::int64_t RecordTotal = 0; // the main data sets' records over the parts

    // READFILE: the reading rules its sub-keys are filling (the table is the data keys'
    // current one).
    std::shared_ptr<TRulesReadData> ReadRules;
    // The build passes' share of the run (pages, page output, documents), made on first use.
    std::unique_ptr<TPartOwned> Passes;
    // The layout keys' state (the level being configured, the page settings), made on first use.
    std::shared_ptr<TLayoutKeyState> LayoutKeys;
    // The column keys' state (PP columns, COLORDER, NEWHEADBY), made on first use.
    std::shared_ptr<TColumnKeyState> ColumnKeys;
    // The span keys' state (row spans, row heights, line rules), made on first use.
    std::shared_ptr<TSpanKeyState> SpanKeys;
    // The text frames' mask columns of the sheet outputs, made on first use.
    std::shared_ptr<TFrameMasks> FrameMasks;

private:
    TRF &m_run;
};

// Installs TBuildRun as the extension of every run object.
void InstallBuildRun();
// The run's build state; std::logic_error when the run has none.
TBuildRun &BuildRun(TRF &run);
TReportPart &CurPart(TRF &run);

// The table attributes of a format after a reset or REPFORMAT.
AnsiString DefaultTableTag(int repFormat);

// Report files of the run object.
// The FILE name applied, else a new empty "vorn<hex>.<ext>" in the temporary folder's "KIVVorn".
AnsiString GetDefaultRepFile(TRF &run);
// Fills the "?" marks of RepFile with the first usable number; errors 10, 11, 12.
void ChooseRepFile(TRF &run);
// A report file chosen and registered in the run's report list, once per report.
void EnsureRepFile(TRF &run);
// The companion folder beside the report file: ".files", ".files2", ...; error 10.
void MakeFilesFolder(TRF &run);

} // namespace kiv
