#pragma once

// The build passes of a report: REPBUILD's driver over the parts (preview of all parts, then the
// parts built in turn until every one is finished), the preview pass that measures and gathers,
// the build pass that writes heads, rows and tails through the page output, and the row steps
// both passes share: reading a row from the main and the linked data sets, the REFRESHBY
// requeries, counting, totals, the calculated columns and empty rows.

#include "reports/build/kivvorn_documents.h"
#include "reports/build/kivvorn_groups.h"
#include "reports/build/kivvorn_hpages.h"
#include "reports/build/kivvorn_packs.h"
#include "reports/build/kivvorn_pageoutput.h"
#include "reports/build/kivvorn_progressinfo.h"
#include "reports/build/kivvornparts.h"

#include <cstdint>
#include <memory>

namespace kiv {

class TVornData;
class TVornDatas;

class TPartBuild;

// The run's share of the build: the horizontal pages, the page output's and the documents'
// state, and what the row steps count over the parts.
class TRunBuild final : public TPartOwned
{
public:
    THVornPages *Pages = nullptr; // the run's pages with the PAGE and CONSTRAINT settings
    TPageRun PageRun;
    TPageOutRun OutRun;
    TDocumentState Doc;
    Variant EmptyValue; // what every column shows while empty rows are written
    std::int64_t ReadRecordCount = 0;
    std::int64_t ProgressTotal = 0;
    std::int64_t PreviewTime = 0;
    // The wait window's figures; made by the run's first build.
    std::unique_ptr<TVornProgress> Progress;
    bool FirstRowPending = false;
    bool Built = false; // a build happened in this run
    // The page layouts of the run's parts made current for the pages.
    void AttachParts(TRF &run);
};

// The page output as the grouping levels of a part reach it in the build.
class TBuildOutput : public TPageGroupOutput
{
public:
    TRF *Run = nullptr;
    TReportPart *Part = nullptr;
    void AddEmptyRows(int count) override;
    void PreviewEmptyRows(int count) override;
    void RunBreakProc(int proc, int level, bool end) override;
    void RefreshPartDatasets(int level, int mode) override;
    void RefreshDatasetsByLevel(int level, int mode) override;
    void ComputeAutoWidths() override;
    void FillCrossTables() override;
    void RestoreColLayout() override;
    void EnsureRepFile() override;
    TBreakProcInfo PageBreakProc(TBreakType kind, bool sheetNamed) override;
    // The level's sheet-name format expanded over the first page (the name of the next sheet).
    AnsiString SheetName(TFormatCommands &format) override;
    void SavePackVarsForGroup(int level) override;
    void LoadSavedPackVars(int level) override;
};

// One part's build state: its page layout and page output settings, the environments of the
// grouping, the layout and the page output over its lists, and where its build stands.
class TPartBuild final : public TPartOwned
{
public:
    TPartBuild(TRF &run, TReportPart &part);
    ~TPartBuild() override;

    TPageLayoutPart Layout;
    TPageOutPart OutPart;
    TBuildOutput Out;
    std::unique_ptr<TGroupEnv> Group;
    std::unique_ptr<TPageEnv> Page;
    std::unique_ptr<TOutputEnv> Output;
    std::unique_ptr<TDocumentEnv> Document;

    TRepPartFinishState FinishState = fsInBuild;
    bool CloseTablesAtEnd = true;
    bool RowExists = false, RowVisible = false;
    bool Measured = false;
    bool PackRecordPending = false;
    bool SavedAtEnd = false; // AtEnd kept over the preview pass
    int PackRecordCount = 0;
    bool ResumeWithoutRead = false; // a stopped part goes on with the row it had read
    bool StoppedInTails = false; // it stopped inside its closing tails
    bool EverSuspended = false;
    std::unique_ptr<TCellDescs> CellDescs; // COLORDER over several rows
    // The PACKVAR texts the preview pass saved per group change, and the build pass's place.
    TSavePackVars SavedPackVars;
    int SavedPackCursor = 0;

    // The environments made anew over the part's current lists.
    void Bind(TRF &run, TReportPart &part);
};

// The run's and the part's build states, made on first use.
TRunBuild &RunBuildOf(TRF &run);
TPartBuild &PartBuildOf(TRF &run, TReportPart &part);

// REPBUILD: the ONPREPARE line, then every part built.
void BuildReportFile(TRF &run);
void BuildAllParts(TRF &run);
void PrepareAllParts(TRF &run);
void SelectPart(TRF &run, TReportPart *part);
// The next part after the current one, cyclically and never the current one, whose state is
// below the one given; none when there is none.
TReportPart *NextUnfinishedPart(TRF &run, TRepPartFinishState below);
bool SwitchToNextUnfinishedPart(TRF &run);

// The passes of the current part.
void PreviewReportPart(TRF &run);
void PreviewPass(TRF &run);
void BuildPass(TRF &run, bool firstCall);
void StartOfData(TRF &run);
void WriteNewGroupHeads(TRF &run);
void EndOfData(TRF &run);

// The row steps.
void ReadReportRow(TRF &run);
void BeginReportRow(TRF &run);
void NextReportRecord(TRF &run);
bool LinkMatches(TRF &run, int dataIndex);
bool PackKeyChanged(TRF &run);
void InitLinkedMatches(TRF &run, TReportPart &part);
// A linked data set not ordered like the main one stops yielding rows: one line in the run's log
// for each linked data set with records left at the end of the build pass.
void WarnUnreadLinkedRecords(TRF &run);
void ProcessGroups(TRF &run, bool newRecord);
void CountBodyRow(TRF &run);
void AddRowToTotals(TRF &run);
void CalcColumnsOfSource(TRF &run, TTypeSource source);
void CalcInternalColumns(TRF &run);
void SetConstColumns(TRF &run);
void ShowAllCellTexts(TRF &run);
// The plain cell texts of the row: each column's text of its value.
void FormatRowTexts(TRF &run);
void BlankColValues(TRF &run);
void RestoreColValues(TRF &run);
void AddEmptyRows(TRF &run, int count);
void PreviewEmptyRows(TRF &run, int count);
void PreviewMinRows(TRF &run);
void SampleRowWidths(TRF &run);
// Text: the longest line in characters (CR, LF and their runs one break); markup: the margins
// and the text in twips of the run's character width.
int CellTextWidth(TRF &run, const TCol &column);
void ResetGroupCounters(TRF &run);
// The row counter of a level; in a head the counts of the group whose saved totals are in use.
int RowNumber(TRF &run, bool inHead, int level, int kind);

// REFRESHBY.
void RequeryDataset(TRF &run, TVornData &data, int parameter);
void RefreshLinkedDatasets(TRF &run);
void RefreshPartDatasets(TRF &run, int level, int parameter);
void RefreshDatasetsByLevel(TRF &run, int level, int parameter);
void SaveDataPositions(TRF &run);
void RestoreDataPositions(TRF &run);

// The build's steps in the prepare stage and REPBUILD's and REPNEW's services.
void InstallBuildPasses();

} // namespace kiv
