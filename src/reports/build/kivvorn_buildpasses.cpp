/*
 * Drives a report from its data sets to its written pages, part by part. BuildReportFile leads to
 * BuildAllParts, which prepares and previews the parts and then repeats BuildPass, switching parts
 * when one suspends. The preview and the build take the same row steps: read, break the groups,
 * calculate, count, format, add to the totals. The preview gathers widths, spans and totals, then
 * puts the data back for the build. The steps share the run's current part and each column's
 * ValueRef, which says where the row's value lives at the moment. A part must be bound before its
 * environments are used.
 */
#include "reports/build/kivvorn_buildpasses.h"

#include "foundation/kivdbintf.h"
#include "platform/core/codepage.h"
#include "platform/core/variant.h"
#include "reports/build/kivvorn_cross.h"
#include "reports/build/kivvorn_data.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvorn_mainsaves.h"
#include "reports/build/kivvorn_marks.h"
#include "reports/build/kivvorn_packs.h"
#include "reports/build/kivvorn_span.h"
#include "reports/build/kivvorngroupkeys.h"
#include "reports/build/kivvornoutkeys.h"
#include "reports/build/kivvornparquery.h"
#include "reports/build/kivvornspankeys.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornmain.h"
#include "reports/output/kivvornformatstring.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <climits>
#include <typeinfo>
#include <vector>

namespace kiv {

namespace {

TBuildRun &state(TRF &run)
{
    return BuildRun(run);
}

TReportPart &part(TRF &run)
{
    return CurPart(run);
}

// The current part is looked up on each call, so a reference kept across SelectPart still belongs
// to the part that was current before.
TPartBuild &pb(TRF &run)
{
    return PartBuildOf(run, part(run));
}

// Needs a bound part: Group is null until Bind has made it.
TCols &cols(TRF &run)
{
    return pb(run).Group->Cols;
}

TVornDatas *datasOf(TReportPart &p)
{
    return p.List<TVornDatas>(TPartList::Datas);
}

int dataCount(TReportPart &p)
{
    TVornDatas *datas = datasOf(p);
    return datas ? datas->Count() : 0;
}

// Gives null for a missing list as well as for an index out of range, so callers test the result
// and not the index.
TVornData *dataAt(TReportPart &p, int index)
{
    TVornDatas *datas = datasOf(p);
    return datas && index >= 0 && index < datas->Count() ? datas->GetItem(index) : nullptr;
}

// A part without a main data set counts as being at its end, so its row loop runs once and stops.
bool atEof(TVornData *data)
{
    return !data || data->Eof();
}

// A linked data set's record holds the main record's key (LINK fields, up to ten pairs).
bool linkMatchesPart(TReportPart &p, int index)
{
    TVornData *main = dataAt(p, 0);
    TVornData *linked = dataAt(p, index);
    if (!main || !linked)
        return false;
    // Links is counted from the first linked data set, so data set 1 uses Links[0]. A data set
    // without an entry there matches every main record.
    const std::size_t link = std::size_t(index - 1);
    if (link >= p.Links.size())
        return true;
    const TPartLink &pair = p.Links[link];
    // The shortest of the three lengths counts: a FieldCount of 3 with only two link indexes
    // compares two fields. With no pair at all the record matches.
    const int count
        = std::min({pair.FieldCount, int(pair.MainIndex.size()), int(pair.LinkIndex.size())});
    for (int k = 0; k < count; ++k) {
        const int m = pair.MainIndex[std::size_t(k)];
        const int l = pair.LinkIndex[std::size_t(k)];
        // A pair that points outside the fields of either data set makes the match fail; it is not
        // skipped.
        if (m < 0 || l < 0 || m >= main->Fields.Count() || l >= linked->Fields.Count())
            return false;
        const Variant a = main->Fields.GetItem(m)->AsVariant();
        const Variant b = linked->Fields.GetItem(l)->AsVariant();
        // Two Nulls match each other and a Null does not match a value. VarSameValue is asked only
        // when both sides hold one.
        if (a.isNull() != b.isNull())
            return false;
        if (!a.isNull() && !VarSameValue(a, b))
            return false;
    }
    return true;
}

void setLinkedValid(TReportPart &p, int index)
{
    // Eof is asked first, so the link fields of a data set past its end are not read.
    if (TVornData *data = dataAt(p, index))
        data->RowValid = !data->Eof() && linkMatchesPart(p, index);
}

void runFormula(TRF &run, TCol &column)
{
    // The column is current for its formula only: the state outlives the run's columns.
    TVornBuildState &state = VornBuildState();
    // The former column is put back rather than cleared, so a formula that is run from inside
    // another one leaves the outer column current.
    TCol *const saved = state.CurrentColumn;
    state.CurrentColumn = &column;
    try {
        if (column.CalcProps.Formula)
            *column.ValueRef = column.CalcProps.Formula->Execute();
    } catch (...) {
        state.CurrentColumn = saved;
        throw;
    }
    state.CurrentColumn = saved;
    (void)run;
}

bool existKind(TTtlType type)
{
    return type == ttSumExist || type == ttAverageExist || type == ttCountExist;
}

// The text-block placement of the replacement text.
void writeReplacement(TRF &run)
{
    TReportPart &p = part(run);
    if (!p.Replacement.Text)
        return;
    WritePageText(*pb(run).Output, 0, p.Replacement.Text.get(), 0, 0, -1, false, false);
}

void writeRunLine(TRF &run, const AnsiString &text)
{
    run.AddMessage(text, false, true);
}

// The marking rules of the row: its cells' styles and, when a case asks, its visibility, which
// the count that follows reads.
void markRow(TRF &run)
{
    TReportPart &p = part(run);
    TRowSpans *spans = pb(run).Layout.HasRowSpans ? PartRowSpans(p) : nullptr;
    const bool spanStyles = spans && spans->HasStyles();
    // Row spans that carry styles need the mark run even when the part has no marking rules of its
    // own.
    if (!p.Marking && !spanStyles)
        return;
    TMarks &marks = PartMarks(run);
    TMarkEnv env {&run, marks, cols(run), marks.Flags};
    env.ChangedLevel = p.Grouping.ChangedLevel;
    if (spanStyles)
        env.RowSpanStyles = [spans, &run] { spans->ApplyStyles(&run); };
    RunMarkFormulas(env);
    // Only a decision is taken over. The callers reset RowVisibility to rhtNone before each row,
    // and that stays when no case asked for anything.
    if (env.RowVisibility != rhtNone)
        p.Grouping.RowVisibility = env.RowVisibility;
}

// The level marks chosen for the groups being written style the level's head or totals row.
void applyLevelMarks(TRF &run, int level, int layer)
{
    if (!part(run).Marking)
        return;
    TMarks &marks = PartMarks(run);
    if (!marks.Flags.HasLevelMarks)
        return;
    TMarkEnv env {&run, marks, cols(run), marks.Flags};
    ApplyMarkStyles(env, level, layer);
}

// The record just read joins the row's packs: only the columns its data level filled.
void packRecord(TRF &run, TReportPart &p)
{
    // PrevDataLevel is the level the record came from, because NextReportRecord has already moved
    // DataLevel on to the record that follows.
    const auto fromRecord = [](const TCol &col, void *context) {
        const TReportPart &owner = *static_cast<const TReportPart *>(context);
        return col.DataIndex == owner.PrevDataLevel || col.CalcProps.Source == tsCalcInternal;
    };
    // A column nothing packs shows the row's first record.
    if (pb(run).PackRecordCount == 1) {
        TCols &c = cols(run);
        for (int i = 0; i < c.Count(); ++i) {
            TCol &column = *c.GetItem(i);
            // Later records of the row leave Value alone: with 5, 7 and 9 read from one data
            // level, an unpacked column shows 5.
            if (!column.Pack && column.Loaded && fromRecord(column, &p))
                column.Value = column.PackValue;
        }
    }
    TPackRow row {run, cols(run), fromRecord, &p};
    PackRowValues(row);
}

// The row steps both passes take after the groups: the per-row requeries, the calculated
// columns around the count, and the cell texts.
void countAndTextRow(TRF &run)
{
    TReportPart &p = part(run);
    if (p.ReportDatasEachRow)
        RefreshDatasetsByLevel(run, -1, 1);
    // These formulas run once the groups of the row are settled, and before the marks, so a
    // marking rule meets their new values.
    if (p.Grouping.HasCalcAfterGroup)
        CalcColumnsOfSource(run, tsCalcForAllRow_AfterGroup);
    markRow(run);
    CountBodyRow(run);
    // These formulas run after CountBodyRow, so RowNumber already includes the current row for
    // them, and before the texts, so that their results are formatted with the row.
    if (p.HasCalcLast)
        CalcColumnsOfSource(run, tsCalcLast);
    FormatRowTexts(run);
}

// The wait window follows the stage and the records read (it shows after the PROGRESS delay).
void setProgressStage(TRF &run, int state)
{
    TRunBuild &r = RunBuildOf(run);
    // The progress object is made by the first real stage; clearing the stage before that has
    // nothing to clear and must not create one.
    if (!r.Progress) {
        if (state == kProgressNone)
            return;
        r.Progress = std::make_unique<TVornProgress>(run);
        r.Progress->Start();
    }
    r.Progress->SetProgressState(state);
}

// Follows the steps of the main data set: NextReportRecord returns before this call when it finds
// a further linked record. The run's own count goes on without a progress window.
void recordRead(TRunBuild &r, const TReportPart &p)
{
    ++r.ReadRecordCount;
    if (!r.Progress)
        return;
    TVornProgress &progress = *r.Progress;
    progress.ReadRecordCount = int(r.ReadRecordCount);
    progress.ProgressTotal = int(r.ProgressTotal);
    progress.EstimateRecords = int(r.ProgressTotal);
    progress.PartRecordCount = int(p.RecordCount);
    progress.UpdateProgress();
}

} // namespace

// --- build states

void TRunBuild::AttachParts(TRF &run)
{
    TBuildRun &s = state(run);
    Pages = &LayoutPages(run);
    // The list holds plain pointers to the parts' layouts. It is emptied first, or a second call
    // would enter each layout twice.
    Pages->Parts.clear();
    for (int i = 0; i < s.Parts.Count(); ++i) {
        TPartBuild &b = PartBuildOf(run, *s.Parts.GetItem(i));
        Pages->Parts.push_back(&b.Layout);
        // Each part needs an entry for every page of the run, at the page's own index. Missing
        // ones are appended and existing ones are kept.
        while (int(b.Layout.PageInfo.size()) < Pages->Count())
            b.Layout.PageInfo.push_back(std::make_unique<TPartPage>());
    }
}

TPartBuild::TPartBuild(TRF &run, TReportPart &part)
{
    // Out keeps plain pointers, so the run and the part must outlive this object. For the part
    // that follows from PartBuildOf, which stores the object in the part itself.
    Out.Run = &run;
    Out.Part = &part;
}

TPartBuild::~TPartBuild() = default;

namespace {

// COPY: the level whose output is repeated, how often, and the texts around the copies.
void handOverCopy(TReportPart &part, TPageOutPart &out)
{
    // INT_MAX switches copying off: EndOfData tests l >= CopyLevel, which no grouping level then
    // meets.
    part.Grouping.CopyLevel = part.CopyOn ? part.CopyLevel : INT_MAX;
    out.CopyCount = part.CopyDown;
    // Only the addresses are handed over; the part goes on owning the three texts.
    out.CopyTextFirst = part.CopyTextFirst.get();
    out.CopyTextBetween = part.CopyTextBetween.get();
    out.CopyTextLast = part.CopyTextLast.get();
}

// MASKWIDTHES, MASKLEVELS and MASKCOLS: the sheet grid's widths, outline levels and hidden
// columns by grid position.
void handOverMaskGrid(TReportPart &part, TPageLayoutPart &layout)
{
    layout.MaskWidths = part.MaskWidths;
    layout.MaskLevels = part.List<TValOnDiaps>(TPartList::MaskLevels);
    layout.MaskColsVisible = part.List<TValOnDiaps>(TPartList::MaskCols);
}

} // namespace

// Builds the part's environments anew and points the run's shared page, output and document state
// at this part. SelectPart and several preparation hooks call it, so it must bear being repeated;
// pointers to the former Group, Page, Output or Document are dead afterwards.
void TPartBuild::Bind(TRF &run, TReportPart &part)
{
    TRunBuild &r = RunBuildOf(run);
    // The old environments go before Group is replaced, since they were built over its columns and
    // groups.
    Output.reset();
    Document.reset();
    Page.reset();
    Group = std::make_unique<TGroupEnv>(PartGroupEnv(run, part, Out));
    r.Pages = &LayoutPages(run);
    Page = std::make_unique<TPageEnv>(TPageEnv {&run, *r.Pages, Group->Cols, Group->Groups,
        part.List<TUnionCols>(TPartList::UnionCols), Layout, r.PageRun});
    Output = std::make_unique<TOutputEnv>(TOutputEnv {*Page, *Group, OutPart, r.OutRun});
    Document = std::make_unique<TDocumentEnv>(TDocumentEnv {run, *Output, r.Doc});
    // Out is told of the new output environment, because the one it knew was destroyed above.
    Out.Env = Output.get();
    r.PageRun.ReportType = run.ReportType;
    r.PageRun.Styles = &state(run).Styles;
    // RTF rows name their colours (borders, backgrounds) and fonts in the run's tables.
    r.PageRun.RtfColors = &state(run).RtfColors;
    r.PageRun.RtfFonts = &state(run).RtfFonts;
    // The document's head and tail go through the part being built when the document ends.
    TRF *const owner = &run;
    // The callbacks keep the run's address and look up the part's Document when they are called,
    // so they stay usable after a later Bind has replaced the Document of today.
    r.Doc.WriteDocumentHead = [owner] { WriteMarkupDocumentHead(*pb(*owner).Document); };
    r.Doc.WriteDocumentTail = [owner] { WriteMarkupDocumentTail(*pb(*owner).Document); };
    r.Doc.RtfSectionProps = [owner] { return MarkupRtfSectionProps(*pb(*owner).Document); };
    r.OutRun.OdsTableEnded = [owner] { RecordOdsTableSettings(*pb(*owner).Document); };
    OutPart.ApplyMarks = [owner](int level, int layer) { applyLevelMarks(*owner, level, layer); };
    // The frozen rows and print-title rows counted up to the sections the part resolved.
    StartSheetSections(*Output);
    // ROWHEIGHT's rules for the flat ODS rows.
    r.OutRun.RowHeights = SpanKeys(run).RowHeightRules;
    // The part's frozen and print-title columns, resolved when its pages are laid out.
    const TPartDocOptions &cols = part.DocOptions;
    // A positive FreezeCols is a plain count, a negative one means that the columns are given as
    // text, and zero means neither. So 2 gives 2 and no text, -1 gives -1 and the text, 0 gives -1
    // and no text.
    Layout.FreezeColsNumber = cols.FreezeCols > 0 ? cols.FreezeCols : -1;
    Layout.FreezeColsRef = cols.FreezeCols < 0 ? cols.FreezeColsText : AnsiString();
    Layout.ThroughColsText = cols.PrintTitleColsOn ? cols.PrintTitleColsRef : AnsiString();
    Layout.ThroughColsFirst = cols.PrintTitleColsOn ? cols.PrintTitleColsFirst : AnsiString();
    Layout.ThroughColsLast = cols.PrintTitleColsOn ? cols.PrintTitleColsLast : AnsiString();
    Layout.ColumnLayout = part.ColumnFormatting;
    Layout.AddWidth = part.AddWidth;
    handOverMaskGrid(part, Layout);
    OutPart.LineFeeds = part.StickParts;
    OutPart.StickTail = part.StickTail;
    OutPart.CaseMode = part.LetterCase;
    OutPart.UnderlineEvery = part.UnderlineEvery;
    handOverCopy(part, OutPart);
    OutPart.EmptyOn = part.EmptyRule;
    OutPart.TableAttrs = part.TableTag;
    // MIN/MAX SubRows: body rows count their sheet rows, a break at the limit's level restarts.
    OutPart.CountSubRows = part.HasSubRowLimits;
    part.Grouping.SubRowLevel = part.MaxMinLevel;
    Layout.UnderlinePattern = part.UnderlineMask;
    Layout.Crosses = PartCrossTables(part);
    const TCrossTables *crosses = PartCrosses(part);
    // Both are needed, the flag and at least one cross table of the part. extraBodySubRows relies
    // on this to decide whether body rows have sub-rows.
    Layout.MultiRowCross = crosses && crosses->HasMultiRowCross && !Layout.Crosses.empty();
}

TRunBuild &RunBuildOf(TRF &run)
{
    TBuildRun &s = state(run);
    // Final classes: a type comparison, not a cast searching the hierarchy, on every row step.
    const TPartOwned *held = s.Passes.get();
    // Passes holds a base class pointer. An empty slot or an object of another type is replaced
    // here, which is what makes the static_cast below valid.
    if (!held || typeid(*held) != typeid(TRunBuild))
        s.Passes = std::make_unique<TRunBuild>();
    return static_cast<TRunBuild &>(*s.Passes);
}

TPartBuild &PartBuildOf(TRF &run, TReportPart &p)
{
    // The build object lives in a list slot of its part, so it keeps the state of a suspended part
    // while other parts are current. A newly made one is not bound yet.
    auto &slot = p.Lists[std::size_t(TPartList::BuildObject1)];
    const TPartOwned *held = slot.get();
    if (!held || typeid(*held) != typeid(TPartBuild))
        slot = std::make_unique<TPartBuild>(run, p);
    return static_cast<TPartBuild &>(*slot);
}

// --- the driver

void BuildReportFile(TRF &run)
{
    if (!run.PrepareText.empty() && run.ShowAll) {
        AnsiString file = run.FileText;
        // The name announced is FileText if given, otherwise what the file name format yields,
        // otherwise RepFile.
        if (file.empty()) {
            if (TFormatCommands *format = state(run).FileNameFormat.get())
                format->Apply(file, 0, 0, 0, false, -1);
            else
                file = run.RepFile;
        }
        writeRunLine(run, run.PrepareText + file + run.PrepareTail);
    }
    BuildAllParts(run);
    // Set after all parts are through, so an exception from BuildAllParts leaves the flag as it
    // was.
    RunBuildOf(run).Built = true;
}

void BuildAllParts(TRF &run)
{
    TRunBuild &r = RunBuildOf(run);
    // Comes before the preparation, so that every part has its build object and page entries when
    // the first one is laid out.
    r.AttachParts(run);
    // Read now from the starting part, because the loop below rewrites the flag on each part it
    // builds.
    const bool closingWish = pb(run).CloseTablesAtEnd;
    PrepareAllParts(run);
    run.ProgressState = rpsBuild;
    setProgressStage(run, kProgressBuild);
    bool first = true;
    // SwitchToNextUnfinishedPart also selects the part it finds. The second half of the condition
    // is therefore reached only when no other part is unfinished, and it asks about the part that
    // has just run.
    do {
        TPartBuild &b = pb(run);
        // Only the last unfinished part may close the tables. With three parts of which two are
        // finished, the search finds nothing beside the current one, and that one closes them.
        if (closingWish)
            b.CloseTablesAtEnd = NextUnfinishedPart(run, fsCompletelyFinish) == nullptr;
        else
            b.CloseTablesAtEnd = false;
        BuildPass(run, first);
        first = false;
        // A part that stopped while every other part is finished goes on itself.
    } while (SwitchToNextUnfinishedPart(run) || pb(run).FinishState != fsCompletelyFinish);
    run.ProgressState = rpsNone;
    setProgressStage(run, kProgressNone);
}

void PrepareAllParts(TRF &run)
{
    TBuildRun &s = state(run);
    const int count = s.Parts.Count();
    if (count <= 1) {
        PrepareReport(run);
        PreviewReportPart(run);
        return;
    }
    // With several parts the earlier ones go straight to their preview; PrepareReport is called
    // once, with the last part current.
    for (int i = 0; i < count - 1; ++i) {
        SelectPart(run, s.Parts.GetItem(i));
        PreviewReportPart(run);
    }
    SelectPart(run, s.Parts.GetItem(count - 1));
    PrepareReport(run);
    PreviewReportPart(run);
    // The preparation ended on the last part, but the build starts with the first.
    SelectPart(run, s.Parts.GetItem(0));
}

void SelectPart(TRF &run, TReportPart *p)
{
    state(run).SetCurPart(p);
    // Binding goes with every switch, because the run's page and output state must follow the
    // current part. Null leaves the run without a current part and binds nothing.
    if (p)
        PartBuildOf(run, *p).Bind(run, *p);
}

// Searches the other parts in a ring that starts after the current one, which is itself not
// returned. With three parts and the second current, the third is tried and then the first. A
// limit of fsAlreadyPrintAllTotal also passes over parts that have only tails left.
TReportPart *NextUnfinishedPart(TRF &run, TRepPartFinishState below)
{
    TBuildRun &s = state(run);
    const int count = s.Parts.Count();
    const int current = s.Parts.IndexOf(s.CurPart);
    for (int step = 1; step < count; ++step) {
        TReportPart *p = s.Parts.GetItem((current + step) % count);
        if (PartBuildOf(run, *p).FinishState < below)
            return p;
    }
    return nullptr;
}

bool SwitchToNextUnfinishedPart(TRF &run)
{
    TReportPart *next = NextUnfinishedPart(run, fsCompletelyFinish);
    if (next)
        SelectPart(run, next);
    return next != nullptr;
}

// --- the passes

namespace {

// The sub-rows beyond the first of each page's body row (multi-row layouts).
std::vector<int> extraBodySubRows(const TPageLayoutPart &layout)
{
    // An empty list means that no page has sub-rows. Otherwise there is one entry for each page, 0
    // where a page has no body row, so that an index stays a page number.
    std::vector<int> extra;
    if (!layout.CellDescs && !layout.MultiRowCross)
        return extra;
    for (const auto &page : layout.PageInfo)
        extra.push_back(page && page->BodyRow ? int(page->BodyRow->MaxLevel) : 0);
    return extra;
}

} // namespace

// Brings a part to the point where BuildPass can start. The preview pass runs only when something
// needs it; the width limits, the build mode and the reset levels are applied either way.
void PreviewReportPart(TRF &run)
{
    QElapsedTimer timer;
    timer.start();
    TReportPart &p = part(run);
    TPartBuild &b = pb(run);
    // Bind replaces the environments inside b but not b or p, so both references stay valid.
    // Anything taken from b.Group must be fetched after this line.
    b.Bind(run, p);
    TPartGroupState &g = p.Grouping;
    run.ProgressState = rpsPreview;
    setProgressStage(run, kProgressPreview);
    b.Group->RunState.CurrentLevel = -1;
    g.BreakCount = 0;
    if (g.NeedsPreview) {
        PreviewPass(run);
        // The build goes through the saved heads from the first one again; -1 says that the
        // preview saved none.
        g.CurSavedHead = b.Group->SavedHeads.Count() > 0 ? 0 : -1;
    }
    TCols &c = b.Group->Cols;
    // Comes after the preview, so that widths found there are limited as well as the given ones.
    for (int i = 0; i < c.Count(); ++i)
        c.GetItem(i)->ClampWidth();
    b.Measured = true;
    g.BuildMode = true;
    g.BreakCount = 0;
    p.DataLevel = p.PrevDataLevel = 0;
    RunBuildOf(run).PreviewTime += timer.elapsed();
}

// Reads the whole part once without writing body rows, to learn what must be known before the
// first one is written. Its row steps mirror those of BuildPass: if one loop changes its order or
// its conditions and the other does not, the saved spans, totals and texts no longer fit the rows
// that are written.
void PreviewPass(TRF &run)
{
    TReportPart &p = part(run);
    TPartBuild &b = pb(run);
    TPartGroupState &g = p.Grouping;
    RefreshLinkedDatasets(run);
    // Positions are saved after the requery, so they belong to the data this pass is about to
    // read.
    SaveDataPositions(run);
    RunBuildOf(run).ProgressTotal += p.RecordCount;
    b.Measured = !p.AutoWidth;
    g.BuildMode = false;
    OpenSavedHead(*b.Group);
    b.SavedPackVars.clear();
    StartCrossPass(p);
    bool first = true;
    // The loop goes on past the end of the data while a pack record is pending: that record was
    // read but belongs to a row not yet made.
    do {
        g.RowVisibility = rhtNone;
        ReadReportRow(run);
        // The first row has no group before it to end, so level 0 simply counts as changed and
        // ProcessGroups is left out.
        if (first)
            g.ChangedLevel = 0;
        else
            ProcessGroups(run, true);
        first = false;
        if (p.Cross && g.CurSavedHead >= 0 && g.CurSavedHead < b.Group->SavedHeads.Count())
            ShowCrossEntries(run, p, &b.Group->SavedHeads.GetItem(g.CurSavedHead)->HeadCols);
        countAndTextRow(run);
        if (b.RowExists && b.Layout.HasRowSpans) {
            // Spans are found from the changed level and the cell texts of this row, so this must
            // follow both ProcessGroups and countAndTextRow.
            PartRowSpans(p)->DetectStarts(g.ChangedLevel);
            PartRowSpans(p)->Count(RowSpanSheetLines(run.ReportType, cols(run)));
        }
        if (b.RowExists && p.AutoWidth)
            SampleRowWidths(run);
        // The row joins the totals last, after ProcessGroups has dealt with the groups that ended
        // before it.
        AddRowToTotals(run);
    } while (!p.AtEnd || b.PackRecordPending);
    // The filler rows count towards totals and widths too, so they must be in before the results
    // of the pass are saved below.
    PreviewMinRows(run);
    if (g.HasMultiRowCross)
        b.Out.FillCrossTables();
    if (b.Layout.HasRowSpans)
        PartRowSpans(p)->InitReplay();
    if (g.HasSavedRowSpans) {
        g.ChangedLevel = 1;
        SaveLevelTotals(*b.Group);
    }
    // No row follows that could break the last groups, so their PACKVAR texts are saved here.
    if (g.HasPackVars)
        b.Out.SavePackVarsForGroup(0);
    b.Out.ComputeAutoWidths();
    TCols &c = b.Group->Cols;
    // BuildPass adds the same rows a second time. Totals or row numbers left over from this pass
    // would come out doubled.
    for (int i = 0; i < c.Count(); ++i)
        c.GetItem(i)->ClearLevelTotals(0);
    ResetGroupCounters(run);
    RestoreDataPositions(run);
}

// Writes the current part until its end, or until a group break hands over to another part. A part
// that stops keeps its place in its build object: ResumeWithoutRead for a stop between two rows,
// StoppedInTails for a stop among the closing tails.
void BuildPass(TRF &run, bool firstCall)
{
    TReportPart &p = part(run);
    TPartBuild &b = pb(run);
    TPartGroupState &g = p.Grouping;
    TGroupRunState &rs = b.Group->RunState;
    TRunBuild &r = RunBuildOf(run);
    // A part that has never been suspended starts from its beginning, even when other parts were
    // built before it, so it needs the first-row treatment as well.
    if (!b.EverSuspended)
        firstCall = true;
    r.FirstRowPending = firstCall;
    if (firstCall) {
        RefreshLinkedDatasets(run);
        StartCrossPass(p);
    }
    // A part that stopped among its tails has no rows left and goes straight on to EndOfData.
    if (!b.StoppedInTails) {
        // The row at which the part stopped had been read but not written. The first turn of the
        // loop takes that row up; reading again would lose it.
        bool reads = !b.ResumeWithoutRead;
        b.ResumeWithoutRead = false;
        do {
            if (reads) {
                g.RowVisibility = rhtNone;
                ReadReportRow(run);
            }
            // Cleared before the breaks of each row, so that a stop seen below was asked for by
            // this row.
            rs.StopPart = false;
            if (r.FirstRowPending && reads) {
                StartOfData(run);
                r.FirstRowPending = false;
            } else {
                // On resuming the argument is false, which keeps the ChangedLevel found before the
                // stop, so the interrupted break can be carried on.
                ProcessGroups(run, reads);
            }
            // Leaves before the row is counted or added to the totals. It comes round again on
            // resuming and would otherwise count twice.
            if (rs.StopPart) {
                b.EverSuspended = true;
                b.ResumeWithoutRead = true;
                return;
            }
            reads = true;
            ShowAllCellTexts(run);
            countAndTextRow(run);
            // A level of -1 means that the row continues its groups, so no head is due.
            if (g.ChangedLevel >= 0)
                WriteNewGroupHeads(run);
            if (b.RowExists && b.Layout.HasRowSpans)
                PartRowSpans(p)->PrepareCells(run, extraBodySubRows(b.Layout));
            if (b.RowExists && g.ShowBody && p.WritesTable)
                WriteBodyRow(*b.Output);
            // The replay advances for every existing row, even when the body is not written,
            // because the preview counted the spans on every existing row.
            if (b.RowExists && b.Layout.HasRowSpans)
                PartRowSpans(p)->Advance();
            AddRowToTotals(run);
        } while (!p.AtEnd || b.PackRecordPending);
    }
    EndOfData(run);
    if (rs.StopPart) {
        b.EverSuspended = true;
        // The rows are all written and only outer tails remain. The lower finish state keeps the
        // part in the search for unfinished ones, so it is called again.
        b.StoppedInTails = true;
        b.FinishState = fsAlreadyPrintAllTotal;
        return;
    }
    b.FinishState = fsCompletelyFinish;
    WarnUnreadLinkedRecords(run);
    JoinPages(*b.Output, false);
    // FinishDocument is left to the part that BuildAllParts allowed to close the tables; a part
    // that ends earlier only joins its pages.
    if (b.CloseTablesAtEnd)
        FinishDocument(*b.Document, true);
}

void StartOfData(TRF &run)
{
    TReportPart &p = part(run);
    TPartBuild &b = pb(run);
    TRunBuild &r = RunBuildOf(run);
    TPartGroupState &g = p.Grouping;
    if (!run.Continued)
        r.Doc.PendingRtfPage = false;
    ++r.Doc.PartsInFile;
    g.ChangedLevel = 0;
    if (g.HasPackVars) {
        // The build takes the saved PACKVAR texts from the beginning, in step with the groups as
        // they start again.
        b.SavedPackCursor = 0;
        b.Out.LoadSavedPackVars(0);
    }
    // After a preview RestoreColLayout puts the saved widths and visible columns back and lays the
    // pages out itself. Without one, the layout is worked out here for the first time.
    if (g.NeedsPreview) {
        b.Out.RestoreColLayout();
    } else {
        ResolveLayoutRefs(run, p);
        LayOut(*b.Page);
    }
    ApplyRowsIf(*b.Group, 0);
    if (run.ReportType == rtRTF)
        WriteRtfSectionStart(*b.Document);
    else if (run.ReportType == rtFlatODS)
        WriteOdsSectionStart(*b.Document);
    // A part that writes no table puts out its replacement text, if it has one, at the place where
    // the table would start.
    if (!p.WritesTable)
        writeReplacement(run);
}

void WriteNewGroupHeads(TRF &run)
{
    if (!part(run).WritesTable)
        return;
    TPartBuild &b = pb(run);
    WriteGroupHeads(*b.Output, std::max(0, part(run).Grouping.ChangedLevel));
}

// Fills up to the minimum row count and writes the tails from the innermost level outwards. It can
// stop between two tails for another part to go on; the next call then continues at ResumeLevel.
void EndOfData(TRF &run)
{
    TReportPart &p = part(run);
    TPartBuild &b = pb(run);
    TPartGroupState &g = p.Grouping;
    TGroupEnv &env = *b.Group;
    TRunBuild &r = RunBuildOf(run);
    r.Doc.InPartEnd = true;
    env.RunState.StopPart = false;
    // Remembered before the flag is cleared below: a resumed call must not add the filler rows a
    // second time.
    const bool onlyTails = b.StoppedInTails;
    if (!onlyTails) {
        // Levels are tried from the outermost in, and the first one that falls short is filled: a
        // MinCount of 5 with 3 existing rows adds 2. Added rows count at every level, so the
        // search ends there.
        for (int l = 0; l < env.Groups.Count(); ++l) {
            TGroupBy &level = *env.Groups.GetItem(l);
            if (level.RowNoExist < level.MinCount) {
                AddEmptyRows(run, level.MinCount - level.RowNoExist);
                break;
            }
        }
    }
    const int from = onlyTails ? g.ResumeLevel : env.Groups.Count() - 1;
    b.StoppedInTails = false;
    for (int l = from; l >= 0; --l) {
        TGroupBy &level = *env.Groups.GetItem(l);
        g.CopyCapture = l >= g.CopyLevel;
        if (p.WritesTable)
            WriteGroupTail(*b.Output, l, true);
        if (env.RunState.GroupFileTexts && level.SheetNameFormat)
            env.RunState.GroupFileText = b.Out.SheetName(*level.SheetNameFormat);
        // The next part goes on before the outer tails of this one. A stop at level 2 sets
        // ResumeLevel to 1, so this part later takes up the tail of level 1. After level 0 no tail
        // is left to wait with, hence l > 0.
        if (level.ContinueNextPart && l > 0) {
            // The break event is due only if another part still has rows to write; parts that have
            // nothing but tails left do not count.
            if (g.HasBreaks && g.ChangedLevel >= 0
                && NextUnfinishedPart(run, fsAlreadyPrintAllTotal))
                FireLevelEvent(env, g.ChangedLevel, true);
            g.Suspended = true;
            g.ResumeLevel = l - 1;
            g.SuspendedInTail = true;
            // Tells BuildPass to return and mark the part as stopped in its tails. InPartEnd is
            // cleared on this way out as well as at the end.
            env.RunState.StopPart = true;
            r.Doc.InPartEnd = false;
            return;
        }
    }
    // The order differs by output: flat ODS fires the closing event while its tables are still
    // open, the other types close their tables first.
    const bool ods = run.ReportType == rtFlatODS;
    if (b.CloseTablesAtEnd && !ods)
        CloseAllPageTables(*b.Output);
    if (g.HasBreaks && !onlyTails)
        FireLevelEvent(env, 0, true);
    if (b.CloseTablesAtEnd && ods)
        CloseAllPageTables(*b.Output);
    r.Doc.InPartEnd = false;
}

// --- row steps

void ReadReportRow(TRF &run)
{
    // Makes one report row: from one record, or in pack mode from consecutive records that share
    // the pack key. With keys A, A, B the first row packs two records; B is read as well, found to
    // differ and left pending, and it opens the second row.
    TReportPart &p = part(run);
    TPartBuild &b = pb(run);
    TCols &c = cols(run);
    BeginReportRow(run);
    if (p.AtEnd) {
        // Only the record left over from the last pack remained. BeginReportRow has just put it
        // into this row, so nothing is read and nothing stays pending.
        b.PackRecordPending = false;
    } else {
        do {
            for (int i = 0; i < c.Count(); ++i) {
                TCol &column = *c.GetItem(i);
                // Only columns of the data set at DataLevel take a value from this record. Outside
                // pack mode, a row of data set 1 leaves the columns of data set 0 as
                // BeginReportRow cleared them.
                if (column.DataIndex == p.DataLevel) {
                    if (column.CalcProps.Source == tsData && column.CrossRole == htSimpleField
                        && column.ValueField) {
                        column.ValueField->GetValue(*column.ValueRef);
                        column.Loaded = true;
                    } else if (column.CalcProps.Source == tsData) {
                        *column.ValueRef = Variant();
                        column.Loaded = false;
                    }
                } else if (column.CalcProps.Source == tsCalcInCrossBodyForEachRec) {
                    *column.ValueRef = Variant();
                    column.Loaded = false;
                }
            }
            if (p.HasCalcInternal)
                CalcInternalColumns(run);
            CrossRecordSteps(run, p);
            // Moves on only after the values and the record's own formulas were taken. From here
            // the data sets stand one record ahead of the columns.
            NextReportRecord(run);
            p.AtEnd = atEof(dataAt(p, 0));
            // In pack mode the record just read counts as pending until it is packed below. If the
            // key changed, the loop ends with the flag still set and the next row starts from it.
            b.PackRecordPending = p.PackMode;
            if (!p.PackMode)
                break;
            // The first record of a row is taken without a comparison, since there is no key yet
            // to compare it with.
            if (b.PackRecordCount > 0 && PackKeyChanged(run)) {
                TakeBackCrossRecord(p);
                break;
            }
            ++b.PackRecordCount;
            packRecord(run, p);
            b.PackRecordPending = false;
        } while (!p.AtEnd);
    }
    if (p.PackMode) {
        // The row is complete, so the columns turn from PackValue to Value for all later steps.
        // PackValue still holds a pending record for the next BeginReportRow.
        for (int i = 0; i < c.Count(); ++i)
            c.GetItem(i)->ValueRef = &c.GetItem(i)->Value;
        // Averages are divided once here, when all records of the row have been added.
        DividePackAverages(c);
    }
    // Must follow the switch of ValueRef above, so that constants go to the row's value and not to
    // the pending record's.
    if (p.HasCalcConst)
        SetConstColumns(run);
    if (p.Grouping.HasCalcBeforeGroup)
        CalcColumnsOfSource(run, tsCalcForAllRow_BeforeGroup);
}

// Clears the columns for a new row and, in pack mode, moves a pending record into it. The order
// within the loop matters: the pending PackValue is used up before it is cleared at the end.
void BeginReportRow(TRF &run)
{
    TReportPart &p = part(run);
    TPartBuild &b = pb(run);
    TCols &c = cols(run);
    StartCrossRow(p, b.PackRecordPending);
    for (int i = 0; i < c.Count(); ++i) {
        TCol &column = *c.GetItem(i);
        column.PrevValue = column.Value;
        column.Value = Variant();
        column.PackTextMade = false;
        TPackField *pack = column.Pack;
        if (pack)
            ResetPackCounters(*pack);
        // The record that ended the last row's pack starts this one (a cross column only in
        // the entry that record went to).
        if (b.PackRecordPending
            && (column.DataIndex == p.PrevDataLevel || column.CalcProps.Source == tsCalcInternal)
            && (column.CrossRole == htSimpleField || column.Loaded)) {
            // A packed column adds the pending value to its freshly reset counters; any other
            // column takes the value as the row's first.
            if (column.Packed && pack) {
                column.CellText.clear();
                AccumulatePackValue(*pack, column.Value, column.PackValue);
                PackOneValue(run, *pack, &column, column.PackValue, INT_MAX);
            } else {
                column.Value = column.PackValue;
                if (pack)
                    pack->Count = 1;
            }
        }
        // In pack mode records are read into PackValue while Value gathers the row; otherwise they
        // are read straight into Value.
        column.ValueRef = p.PackMode ? &column.PackValue : &column.Value;
        *column.ValueRef = Variant();
        column.Loaded = false;
    }
    // A carried record is already the first of the row, so the next one is compared with it. Zero
    // lets ReadReportRow take its first record without a comparison.
    b.PackRecordCount = b.PackRecordPending || !p.PackMode ? 1 : 0;
}

// Steps through a main record and its linked records: the main record, then the matches in data
// set 1, then those in data set 2, then the next main record. Main keys 1, 2 and linked keys 1, 1,
// 2 give the rows main 1, linked 1, linked 1, main 2, linked 2. DataLevel names the data set to
// read next.
void NextReportRecord(TRF &run)
{
    TReportPart &p = part(run);
    TRunBuild &r = RunBuildOf(run);
    TVornData *main = dataAt(p, 0);
    const int count = dataCount(p);
    if (count < 2) {
        if (main)
            main->Next();
        if (p.PartDatasEachRow)
            RefreshPartDatasets(run, -1, 0);
        if (main)
            main->RowValid = !main->Eof();
        recordRead(r, p);
        return;
    }
    p.PrevDataLevel = p.DataLevel;
    const int start = p.DataLevel > 0 ? p.DataLevel : 1;
    for (int i = start; i < count; ++i) {
        TVornData *data = dataAt(p, i);
        if (!data)
            continue;
        // Only the data set that gave the last record moves on. The later ones already stand at
        // their first unread record.
        if (i == start && p.DataLevel > 0)
            data->Next();
        if (data->Eof()) {
            data->RowValid = false;
            continue;
        }
        // A record that does not match stays where it is for a later main record. Linked data sets
        // are not rewound, so they must be sorted by the LINK fields like the main one.
        data->RowValid = LinkMatches(run, i);
        if (data->RowValid) {
            p.DataLevel = i;
            return;
        }
    }
    p.DataLevel = 0;
    if (main) {
        main->Next();
        main->RowValid = !main->Eof();
    }
    recordRead(r, p);
    if (p.PartDatasEachRow)
        RefreshPartDatasets(run, -1, 0);
    // The main key is a new one, so each linked record is judged again.
    for (int i = 1; i < count; ++i)
        setLinkedValid(p, i);
}

bool LinkMatches(TRF &run, int dataIndex)
{
    return linkMatchesPart(part(run), dataIndex);
}

bool PackKeyChanged(TRF &run)
{
    TReportPart &p = part(run);
    // Linked records belong to the row of their main record, so only a record of the main data set
    // can end a pack.
    if (p.PrevDataLevel != 0)
        return false;
    TCols &c = cols(run);
    for (int i = 0; i < c.Count(); ++i) {
        TCol &column = *c.GetItem(i);
        // PackValue holds the record just read and Value the row gathered so far.
        if (column.PackKey && column.DataIndex <= 0 && !(column.PackValue == column.Value))
            return true;
    }
    return false;
}

void WarnUnreadLinkedRecords(TRF &run)
{
    TReportPart &p = part(run);
    // A linked data set that is not at its end after the last main record still holds records that
    // found no matching key.
    for (int i = 1; i < dataCount(p); ++i) {
        TVornData *data = dataAt(p, i);
        // A data set requeried for each row or group holds only the current record's rows.
        if (!data || data->Eof() || (data->RefreshFormat && data->RefreshLevel >= -1))
            continue;
        // The message names data sets by letter: index 1 is B, and from index 25 on they all show
        // as Z.
        const AnsiString name(1, char('A' + std::min(i, 25)));
        writeRunLine(run,
            toAnsi(u"Внимание: в связанном наборе данных ") + name
                + toAnsi(u" остались непрочитанные записи (он не упорядочен по полям LINK, "
                         u"как основной)"));
    }
}

// Judges the records the data sets stand on at present without moving any of them.
void InitLinkedMatches(TRF &, TReportPart &p)
{
    if (TVornData *main = dataAt(p, 0))
        main->RowValid = !main->Eof();
    for (int i = 1; i < dataCount(p); ++i)
        setLinkedValid(p, i);
}

void ProcessGroups(TRF &run, bool newRecord)
{
    TReportPart &p = part(run);
    // -1 says that no level changed, and in a part without groups it stays so. When an interrupted
    // break is resumed, the level found earlier must survive.
    if (newRecord)
        p.Grouping.ChangedLevel = -1;
    if (p.Grouped)
        BreakGroups(*pb(run).Group, newRecord);
}

// Decides whether the row exists and shows, and numbers it at every level. RowNoAll takes in
// deleted rows, RowNoExist leaves them out, RowNoVisible leaves out hidden ones too. A row marked
// rhtDel raises only the first, one marked rhtHide the first two.
void CountBodyRow(TRF &run)
{
    TReportPart &p = part(run);
    TPartBuild &b = pb(run);
    TPartGroupState &g = p.Grouping;
    TGroupBys &levels = b.Group->Groups;
    if (!p.EmptyMain)
        for (auto &level : levels.Items)
            level->RowNoAll++;
    b.RowExists = !p.EmptyMain && g.RowVisibility != rhtDel;
    b.RowVisible = false;
    if (!b.RowExists)
        return;
    for (auto &level : levels.Items) {
        level->RowNoExist++;
        level->HadExist = true;
    }
    // The body's own setting comes first, then that of the first rows, then the row's mark; the
    // later one wins.
    bool visible = !g.BodyHidden;
    int outline = g.BodyOutline;
    // FROM Body:N: the first rows of the innermost group keep the level's own settings.
    if (g.FirstRowsCount > 0 && levels.Count() > 0
        && levels.GetItem(levels.Count() - 1)->RowNoAll <= g.FirstRowsCount) {
        // RowNoAll already includes this row, so a FirstRowsCount of 2 covers rows 1 and 2. rhtDel
        // only hides here: the row has been counted as existing.
        visible = g.FirstRowsVisibility != rhtHide && g.FirstRowsVisibility != rhtDel;
        outline = g.FirstRowsOutline;
    }
    if (g.RowVisibility == rhtShow)
        visible = true;
    else if (g.RowVisibility == rhtHide)
        visible = false;
    b.RowVisible = visible;
    b.OutPart.RowVisible = visible;
    // The writer gets no negative outline level; such a value becomes 0.
    b.OutPart.RowOutline = std::max(0, outline);
    if (!visible)
        return;
    for (auto &level : levels.Items) {
        level->RowNoVisible++;
        level->HadVisible = true;
    }
}

void AddRowToTotals(TRF &run)
{
    TReportPart &p = part(run);
    if (!p.TotalsOn)
        return;
    TPartBuild &b = pb(run);
    TCols &c = cols(run);
    for (int i = 0; i < c.Count(); ++i) {
        TCol &column = *c.GetItem(i);
        if (column.TotalType == ttNone || column.TotalType == ttCalcNotShow)
            continue;
        // A row deleted by its mark still enters the plain totals. The Exist kinds leave it out,
        // and ttSumVisible below leaves out hidden rows as well.
        if (existKind(column.TotalType) && !b.RowExists)
            continue;
        if (column.TotalType == ttSumVisible && !b.RowVisible)
            continue;
        if (p.EmptyMain)
            continue;
        const Variant &value = *column.ValueRef;
        // Null and empty add 0 to the sum but do not raise NotNullCount.
        const bool isNull = value.isNull() || value.isEmpty();
        double number = 0.0;
        if (!isNull) {
            try {
                number = value.toDouble();
            } catch (const Exception &) {
                number = 0.0; // a text that is no number adds nothing
            }
        }
        const std::int32_t places = TTtlSum::PlacesOf(number);
        // Each level keeps its own running total and takes the row at once. Existing rows with 4,
        // Null and 0 give ExistCount 3, NotNullCount 2 and NotZeroCount 1.
        for (TTtlSum &total : column.LevelTotals) {
            total.Add(number, places);
            total.ExistCount += b.RowExists ? 1 : 0;
            total.NotNullCount += isNull ? 0 : 1;
            total.NotZeroCount += !isNull && number != 0.0 ? 1 : 0;
        }
    }
}

void CalcColumnsOfSource(TRF &run, TTypeSource source)
{
    TCalcCols *calc = part(run).CalcCols.get();
    if (!calc)
        return;
    for (int i = 0; i < calc->Count(); ++i) {
        TCol &column = *calc->GetItem(i);
        if (column.CalcProps.Source == source)
            runFormula(run, column);
    }
}

void CalcInternalColumns(TRF &run)
{
    TCalcCols *calc = part(run).CalcCols.get();
    if (!calc)
        return;
    for (int i = 0; i < calc->Count(); ++i) {
        TCol &column = *calc->GetItem(i);
        if (column.CalcProps.Source == tsCalcInternal) {
            runFormula(run, column);
            // Loaded marks the result as belonging to this record; packRecord takes over only
            // loaded columns.
            column.Loaded = true;
        }
    }
}

void SetConstColumns(TRF &run)
{
    TCols &c = cols(run);
    // Constants are set again for each row, because BeginReportRow empties the columns.
    for (int i = 0; i < c.Count(); ++i) {
        TCol &column = *c.GetItem(i);
        if (column.CalcProps.Source == tsCalcConst)
            *column.ValueRef = column.CalcProps.ConstValue;
    }
}

void ShowAllCellTexts(TRF &run)
{
    TCols &c = cols(run);
    for (int i = 0; i < c.Count(); ++i)
        c.GetItem(i)->ShowText = true;
}

void FormatRowTexts(TRF &run)
{
    TCols &c = cols(run);
    TReportPart &p = part(run);
    const bool escape = p.Grouping.MarkupOutput;
    // The preview pass reads a body row's texts only to measure widths, row spans and cross
    // entries; otherwise only a column's format commands run there (they may have effects).
    const bool allTexts
        = p.Grouping.BuildMode || p.AutoWidth || p.Cross || pb(run).Layout.HasRowSpans;
    for (int i = 0; i < c.Count(); ++i) {
        TCol &column = *c.GetItem(i);
        // The text of a pack may have been made earlier in the row. BeginReportRow clears
        // PackTextMade, so it is made at most once for each row here.
        if (column.Packed && column.Pack) {
            if (!column.PackTextMade)
                FormatPackedCell(run, column, column.Width);
            continue;
        }
        if (!allTexts && !column.BodyFormat)
            continue;
        // Columns point at the shared EmptyValue between BlankColValues and RestoreColValues,
        // which is how a filler row is recognised.
        if (column.ValueRef == &RunBuildOf(run).EmptyValue && !column.BodyFormat) {
            // An empty row holds no Null: its cells show the NULL key's text, or nothing.
            column.CellText = column.NullTextGiven ? column.NullText : AnsiString();
            continue;
        }
        ValueToCellText(
            column.CellText, run, column, i, *column.ValueRef, -1, column.Width, escape);
    }
    // The preview pass gathers the PACKVAR texts of the groups.
    if (p.Grouping.HasPackVars && !p.Grouping.BuildMode)
        PackVarRowValues(run, p.PackVars);
}

// Points every column at one shared empty value for the filler rows. There is room for a single
// saved state, so RestoreColValues must follow before this is called again.
void BlankColValues(TRF &run)
{
    TRunBuild &r = RunBuildOf(run);
    TCols &c = cols(run);
    r.EmptyValue = Variant();
    for (int i = 0; i < c.Count(); ++i) {
        TCol &column = *c.GetItem(i);
        column.SavedValue = column.Value;
        column.SavedValueRef = column.ValueRef;
        column.SavedLoaded = column.Loaded;
        column.ValueRef = &r.EmptyValue;
        column.Loaded = false;
    }
}

void RestoreColValues(TRF &run)
{
    TCols &c = cols(run);
    for (int i = 0; i < c.Count(); ++i) {
        TCol &column = *c.GetItem(i);
        column.Value = column.SavedValue;
        // Without a saved reference the column falls back to its own Value, so ValueRef does not
        // stay on the shared empty value.
        column.ValueRef = column.SavedValueRef ? column.SavedValueRef : &column.Value;
        column.SavedValueRef = nullptr;
        column.Loaded = column.SavedLoaded;
    }
}

namespace {

// The rows of an empty-row run; the part's own state kept around them.
template<class Row> void emptyRows(TRF &run, int count, Row row)
{
    TReportPart &p = part(run);
    TPartGroupState &g = p.Grouping;
    const int changed = g.ChangedLevel, newTable = g.NewTableLevel;
    const bool emptyMain = p.EmptyMain;
    // Filler rows start no group and no table, hence -1 for both levels. EmptyMain is lifted
    // because CountBodyRow and AddRowToTotals would otherwise pass over the rows.
    g.ChangedLevel = -1;
    g.NewTableLevel = -1;
    p.EmptyMain = false;
    BlankColValues(run);
    struct Restore
    {
        // The destructor puts the values back, so the part recovers its state even when writing a
        // row throws.
        TRF &run;
        TReportPart &p;
        int changed, newTable;
        bool emptyMain;
        ~Restore()
        {
            RestoreColValues(run);
            p.Grouping.ChangedLevel = changed;
            p.Grouping.NewTableLevel = newTable;
            p.EmptyMain = emptyMain;
        }
    } restore {run, p, changed, newTable, emptyMain};
    // A filler row is marked, counted, formatted and totalled like a read one, but it reads no
    // record, breaks no group and runs no calculated columns.
    for (int n = 0; n < count; ++n) {
        g.RowVisibility = rhtNone;
        markRow(run);
        CountBodyRow(run);
        FormatRowTexts(run);
        row();
        AddRowToTotals(run);
    }
}

} // namespace

void AddEmptyRows(TRF &run, int count)
{
    TPartBuild &b = pb(run);
    TReportPart &p = part(run);
    emptyRows(run, count, [&] {
        if (b.RowExists && p.Grouping.ShowBody && p.WritesTable)
            WriteBodyRow(*b.Output);
    });
}

// Counts and totals the rows just as AddEmptyRows does but writes nothing, so the saved totals
// already include the filler rows the build will write.
void PreviewEmptyRows(TRF &run, int count)
{
    TPartBuild &b = pb(run);
    TReportPart &p = part(run);
    emptyRows(run, count, [&] {
        if (b.RowExists && p.AutoWidth)
            SampleRowWidths(run);
    });
}

void PreviewMinRows(TRF &run)
{
    TGroupBys &levels = pb(run).Group->Groups;
    // Must choose the same level and the same number of rows as EndOfData, or the preview's totals
    // would not fit the rows written.
    for (int l = 0; l < levels.Count(); ++l) {
        TGroupBy &level = *levels.GetItem(l);
        if (level.RowNoExist < level.MinCount) {
            PreviewEmptyRows(run, level.MinCount - level.RowNoExist);
            return;
        }
    }
}

void SampleRowWidths(TRF &run)
{
    TCols &c = cols(run);
    for (int i = 0; i < c.Count(); ++i) {
        TCol &column = *c.GetItem(i);
        if (!column.Shown || !column.AutoFit)
            continue;
        const bool isNull = column.ValueRef->isNull() || column.ValueRef->isEmpty();
        // With AutoFitPercent below 100 only filled cells are sampled; at 100 or more the text
        // shown for a Null counts too.
        if (column.AutoFitPercent >= 100.0 || !isNull)
            column.AddWidthSample(CellTextWidth(run, column));
    }
}

namespace {

// Every character equally wide.
class TEvenCharMetrics final : public TCharMetrics
{
public:
    TEvenCharMetrics(double width, double height)
        : m_width(width)
        , m_height(height)
    { }
    double CharWidth(unsigned char) const override { return m_width; }
    double FontHeight() const override { return m_height; }

private:
    double m_width, m_height;
};

} // namespace

int CellTextWidth(TRF &run, const TCol &column)
{
    int longest = 0, current = 0;
    // Plain output is measured in characters of the longest line: "ab", a line break and "abcd"
    // give 4. The pair CR LF ends the line once and then adds an empty one, which changes nothing.
    for (const char ch : column.CellText) {
        if (ch == '\r' || ch == '\n') {
            longest = std::max(longest, current);
            current = 0;
        } else {
            ++current;
        }
    }
    longest = std::max(longest, current);
    if (!IsMarkupOutput(run.ReportType))
        return longest;
    const TCellProp *prop = column.CurCellProp;
    // Negative margins count as 0, so they cannot make the cell narrower than its text.
    const int margins
        = prop ? std::max(0, int(prop->Margins.Left)) + std::max(0, int(prop->Margins.Right)) : 0;
    // The markup's own lines (tags at a line's start skipped, "<BR>" and "\\par" breaking
    // lines, trailing blanks dropped, a turned cell by its lines) with every character CharWidth
    // wide: the font entries carry no character widths, so the entry gives the height of a
    // turned cell alone.
    const TCharMetrics *font = prop && prop->TextSize ? prop->TextSize : nullptr;
    // The cell's own font comes first, then that of the column's owner.
    if (!font && column.Owner)
        font = column.Owner->Metrics;
    const TEvenCharMetrics even(run.CharWidth, font ? font->FontHeight() : 0);
    // A turned cell is measured by its font height, so without a font the rotation is dropped and
    // the text is measured as a level one.
    const int rotation = prop && prop->Rotation != kRotationNotSet && font ? prop->Rotation : 0;
    const double width = run.ReportType == rtRTF ? RtfTextWidth(even, rotation, column.CellText)
                                                 : HtmlTextWidth(even, rotation, column.CellText);
    return margins + int(width);
}

void ResetGroupCounters(TRF &run)
{
    for (auto &level : pb(run).Group->Groups.Items) {
        // The first group is open before any break could count it, so GroupNoAll starts at 1 while
        // the other counters start at 0.
        level->GroupNoAll = 1;
        level->GroupNoExist = level->GroupNoVisible = 0;
        level->RowNoAll = level->RowNoExist = level->RowNoVisible = 0;
        level->HadExist = level->HadVisible = false;
    }
}

int RowNumber(TRF &run, bool inHead, int level, int kind)
{
    TPartGroupState &g = part(run).Grouping;
    // A head is written before the rows of its group are counted, so its numbers come from the
    // stored totals and the level is not used. Kind 0 asks for all rows, 1 for the existing ones,
    // any other value for the visible ones.
    if (inHead)
        return kind == 0 ? g.TotalsAllRows : kind == 1 ? g.TotalsExistRows : g.TotalsVisibleRows;
    TGroupBys &levels = pb(run).Group->Groups;
    if (level < 0 || level >= levels.Count())
        return 0;
    const TGroupBy &l = *levels.GetItem(level);
    return kind == 0 ? l.RowNoAll : kind == 1 ? l.RowNoExist : l.RowNoVisible;
}

// --- REFRESHBY

void RequeryDataset(TRF &run, TVornData &data, int parameter)
{
    // Builds the query text from the data set's refresh format, opens it again and goes to the
    // first record. Without a query control or a format nothing happens, and the data set keeps
    // its position.
    IQueryControl *query = data.GetQueryControl();
    auto *format = static_cast<TFormatCommands *>(data.RefreshFormat);
    if (!query || !format)
        return;
    AnsiString sql;
    format->Apply(sql, parameter, 0, 0, false, -1);
    SetReportQueryText(run, data.DataSet(), sql);
    data.Reopen();
    data.First();
}

void RefreshLinkedDatasets(TRF &run)
{
    TReportPart &p = part(run);
    TPartGroupState &g = p.Grouping;
    if (p.PartDatasEachRow || g.PartDatasByLevel) {
        // The main data set has index 0 and is requeried first, so each linked one is then matched
        // against the new main record.
        for (int i = 0; i < dataCount(p); ++i) {
            TVornData *data = dataAt(p, i);
            if (!data || !data->RefreshFormat || data->RefreshLevel < -1)
                continue;
            RequeryDataset(run, *data, 0);
            if (i == 0)
                data->RowValid = !data->Eof();
            else
                setLinkedValid(p, i);
        }
    }
    if (p.ReportDatasEachRow || g.ReportDatasByLevel) {
        if (TVornDatas *all = state(run).Datas.get())
            for (int i = 0; i < all->Count(); ++i)
                if (TVornData *data = all->GetItem(i);
                    data && data->RefreshFormat && data->RefreshLevel >= -1)
                    RequeryDataset(run, *data, 0);
    }
}

// Starts at 1: requerying the main data set in the middle of a pass would restart its rows.
// NextReportRecord passes level -1, which stands for a refresh at every main record.
void RefreshPartDatasets(TRF &run, int level, int parameter)
{
    TReportPart &p = part(run);
    for (int i = 1; i < dataCount(p); ++i) {
        TVornData *data = dataAt(p, i);
        if (!data || !data->RefreshFormat || data->RefreshLevel != level)
            continue;
        RequeryDataset(run, *data, parameter);
        setLinkedValid(p, i);
    }
}

void RefreshDatasetsByLevel(TRF &run, int level, int parameter)
{
    TVornDatas *all = state(run).Datas.get();
    if (!all)
        return;
    for (int i = 0; i < all->Count(); ++i)
        if (TVornData *data = all->GetItem(i);
            data && data->RefreshFormat && data->RefreshLevel == level)
            RequeryDataset(run, *data, parameter);
}

namespace {

// Data sets that are requeried are left out, since RefreshLinkedDatasets opens them afresh at the
// start of a pass and a saved position would mean nothing there.
bool keptPosition(TVornData &data)
{
    return !data.GetQueryControl() || data.RefreshLevel < -1;
}

} // namespace

void SaveDataPositions(TRF &run)
{
    TReportPart &p = part(run);
    for (int i = 0; i < dataCount(p); ++i)
        if (TVornData *data = dataAt(p, i); data && keptPosition(*data))
            data->SavePos();
    PartBuildOf(run, p).SavedAtEnd = p.AtEnd;
}

void RestoreDataPositions(TRF &run)
{
    TReportPart &p = part(run);
    for (int i = 0; i < dataCount(p); ++i)
        if (TVornData *data = dataAt(p, i); data && keptPosition(*data))
            data->RestorePos();
    // The end flag and the levels belong to the reading position as much as the records do. The
    // link flags come last, because they are judged from the records just restored.
    p.AtEnd = PartBuildOf(run, p).SavedAtEnd;
    p.DataLevel = p.PrevDataLevel = 0;
    InitLinkedMatches(run, p);
}

// --- the page output of the grouping levels

void TBuildOutput::AddEmptyRows(int count)
{
    // The qualifier is needed: the member of the same name hides the free function. These members
    // let the grouping code reach the passes through its own output interface.
    kiv::AddEmptyRows(*Run, count);
}

void TBuildOutput::PreviewEmptyRows(int count)
{
    kiv::PreviewEmptyRows(*Run, count);
}

void TBuildOutput::RunBreakProc(int proc, int level, bool end)
{
    RunPageBreak(*PartBuildOf(*Run, *Part).Document, proc, level, end);
}

void TBuildOutput::RefreshPartDatasets(int level, int mode)
{
    kiv::RefreshPartDatasets(*Run, level, mode);
}

void TBuildOutput::RefreshDatasetsByLevel(int level, int mode)
{
    kiv::RefreshDatasetsByLevel(*Run, level, mode);
}

void TBuildOutput::ComputeAutoWidths()
{
    // Settles the widths of the columns named by the current saved head and keeps them with that
    // head. RestoreColLayout gives them back to the columns when the build comes to it.
    TGroupEnv &env = *PartBuildOf(*Run, *Part).Group;
    if (!Part->AutoWidth || env.Part.CurSavedHead < 0
        || env.Part.CurSavedHead >= env.SavedHeads.Count())
        return;
    TOneSaveHeads &heads = env.SavedHeads.GetItem(env.Part.CurSavedHead)->HeadCols;
    for (int i = 0; i < heads.Count(); ++i) {
        TOneSaveHead &entry = heads.GetItem(i);
        TCol *column = entry.SavedCol;
        if (!column || !column->AutoFit)
            continue;
        column->SampleCellWidth();
        // The totals are sampled after the cells and before AutoWidth is read, so a wide total can
        // widen its column.
        column->SampleTotalWidth(std::max(0, env.Part.NewTableLevel));
        if (column->Shown)
            entry.KeptWidth = column->AutoWidth();
    }
}

void TBuildOutput::FillCrossTables()
{
    TGroupEnv &env = *PartBuildOf(*Run, *Part).Group;
    if (env.Part.CurSavedHead >= 0 && env.Part.CurSavedHead < env.SavedHeads.Count())
        kiv::FillCrossTables(*Run, *Part, &env.SavedHeads.GetItem(env.Part.CurSavedHead)->HeadCols);
}

void TBuildOutput::SavePackVarsForGroup(int level)
{
    TPartBuild &b = PartBuildOf(*Run, *Part);
    kiv::SavePackVarsForGroup(
        *Run, b.Group->Groups, Part->Grouping.MaxPackVarLevel, b.SavedPackVars, level);
}

void TBuildOutput::LoadSavedPackVars(int level)
{
    // The cursor lies in the build object, so it goes on from group to group and survives a
    // suspension of the part.
    TPartBuild &b = PartBuildOf(*Run, *Part);
    kiv::LoadSavedPackVars(
        b.Group->Groups, Part->Grouping.MaxPackVarLevel, b.SavedPackVars, b.SavedPackCursor, level);
}

// Sets the columns up for the group that starts: which ones show, how wide they are, what COLSIF
// decides, and then the page layout, which depends on all three.
void TBuildOutput::RestoreColLayout()
{
    TPartBuild &b = PartBuildOf(*Run, *Part);
    TGroupEnv &env = *b.Group;
    for (int i = 0; i < env.Cols.Count(); ++i) {
        TCol &column = *env.Cols.GetItem(i);
        // Cross body columns outside the fixed cases are hidden first, because the last group may
        // have shown others. Those the current saved head names get their own state back below.
        if (column.CrossRole == htHorBody && !column.InFixedCase)
            column.Shown = false;
    }
    if (env.Part.CurSavedHead >= 0 && env.Part.CurSavedHead < env.SavedHeads.Count()) {
        TOneSaveHeads &heads = env.SavedHeads.GetItem(env.Part.CurSavedHead)->HeadCols;
        for (int i = 0; i < heads.Count(); ++i) {
            TOneSaveHead &entry = heads.GetItem(i);
            if (!entry.SavedCol)
                continue;
            entry.SavedCol->Shown = entry.SavedCol->ShownInit;
            if (Part->AutoWidth && entry.SavedCol->AutoFit) {
                entry.SavedCol->Width = entry.KeptWidth;
                entry.SavedCol->ClampWidth();
            }
        }
    }
    if (Part->ColsIf) {
        // Takes the deeper of the changed level, counted as at least 0, and the new table's level:
        // -1 and 1 give 1.
        const int level = std::max(std::max(0, env.Part.ChangedLevel), env.Part.NewTableLevel);
        // COLSIF counts what the preview pass saved for the group that starts.
        const TLevelTotalsScope totals(env, level);
        env.Cols.ApplyColsIf(level);
    }
    // The preview writes no pages, so the layout is worked out only in build mode.
    if (env.Part.BuildMode) {
        ResolveLayoutRefs(*Run, *Part);
        LayOut(*b.Page);
    }
}

void TBuildOutput::EnsureRepFile()
{
    kiv::EnsureRepFile(*Run);
}

TBreakProcInfo TBuildOutput::PageBreakProc(TBreakType kind, bool sheetNamed)
{
    return GetPageBreakProc(Run->ReportType, kind, sheetNamed);
}

AnsiString TBuildOutput::SheetName(TFormatCommands &format)
{
    AnsiString name;
    TPartBuild &b = PartBuildOf(*Run, *Part);
    // Without a bound part or a first page there is no width to format with, and the name stays
    // empty.
    if (!b.Page || !b.Group || b.Layout.PageInfo.empty())
        return name;
    const int width = b.Layout.PageInfo.front()->Width;
    const TGroupRowScope groupRow(b.Group->Cols);
    // CurrentLevel is -1 before the first group, so it is raised to 0 for the format.
    format.Apply(name, b.Page->Pages.PageWidth, width, width, false,
        std::max(b.Group->RunState.CurrentLevel, 0));
    return name;
}

// --- services

namespace {

// The run's frozen-rows and print-title sections as this part counts them: only sheets count
// their rows; a section without a level at the first level that writes it (none when the part
// writes no table). Flat ODS also takes the "$n:$m" rows of THROUGHROWS.
void resolvePrintLayers(TRF &run, TReportPart &p)
{
    TPartBuild &b = PartBuildOf(run, p);
    // This can be reached before the part was bound, and the level search below needs its groups.
    if (!b.Group)
        b.Bind(run, p);
    const TDocOptions &doc = state(run).DocOptions;
    const bool sheets = run.ReportType == rtHExcel || run.ReportType == rtFlatODS;
    // Switched off, a section becomes glNone and its level is not searched, so output types other
    // than sheets get no frozen or title rows from here.
    const auto resolve = [&](const TSectionLevel &at, TGroupLayer &layer, int &level, bool on) {
        layer = on ? TGroupLayer(at.Section) : glNone;
        level = at.Level;
        if (layer != glNone && p.WritesTable)
            level = ResolveSectionLevel(b.Group->Groups, layer, level);
    };
    resolve(doc.FreezeRowsAt, b.OutPart.FreezeLayer, b.OutPart.FreezeLevel, sheets);
    resolve(
        doc.PrintTitleRowsFrom, b.OutPart.ThroughFirstLayer, b.OutPart.ThroughFirstLevel, sheets);
    resolve(doc.PrintTitleRowsTo, b.OutPart.ThroughLastLayer, b.OutPart.ThroughLastLevel, sheets);
    const bool odsRows = run.ReportType == rtFlatODS && !doc.PrintTitleRowsText.empty();
    b.OutPart.ThroughFirstRow = odsRows ? doc.PrintTitleRowsFirstRow : 0;
    b.OutPart.ThroughLastRow = odsRows ? doc.PrintTitleRowsLastRow : 0;
}

} // namespace

// Connects the passes to the preparation and to the build service. The present hooks are fetched,
// some are replaced and the set is stored again, so the fields not named here keep what they had.
void InstallBuildPasses()
{
    TPrepareHooks hooks = PrepareHooks();
    hooks.Output = [](TRF &run, TReportPart &p) -> TGroupOutput * {
        TPartBuild &b = PartBuildOf(run, p);
        b.Bind(run, p);
        // The pointer leads into the part's own build object and stays good as long as the part
        // keeps that object; a later Bind does not move it.
        return &b.Out;
    };
    hooks.InitLinkedMatches = [](TRF &run, TReportPart &p) { InitLinkedMatches(run, p); };
    hooks.PrepareCross = PrepareCrossTables;
    hooks.FinishCrossHeads = FinishCrossCaptions;
    hooks.PrepareUnions = [](TRF &run, TReportPart &p) {
        PrepareUnionCols(run, p);
        PartBuildOf(run, p).Layout.HasRowSpans = PreparePartRowSpans(run, p);
    };
    hooks.LimitTableWidth = [](TRF &run, TReportPart &p) {
        THVornPages &pages = LayoutPages(run);
        // A MaxWidth of -2 is turned into the page width. If there is still no positive, finite
        // limit, AddWidth has nothing to fill up to and is switched off.
        if (pages.MaxWidth == -2)
            pages.MaxWidth = pages.PageWidth;
        if (pages.MaxWidth <= 0 || pages.MaxWidth == INT_MAX)
            p.AddWidth = false;
    };
    hooks.BindThroughAndEmpty = [](TRF &run, TReportPart &p) {
        TPartBuild &b = PartBuildOf(run, p);
        b.Bind(run, p);
        BindThroughAndEmpty(*b.Page);
    };
    hooks.ResolvePrintLayers = resolvePrintLayers;
    hooks.ApplyColumnOrder = [](TRF &run, TReportPart &p) {
        TColumnOrder order = ColumnOrderOfPart(run, p);
        ApplyColumnOrder(order);
        p.LeadingNumberCols = order.LeadingNumberCols;
        TPartBuild &b = PartBuildOf(run, p);
        // The build object takes over the cell descriptions and the layout gets only their
        // address, so the move must come before the pointer is set.
        b.CellDescs = std::move(order.CellDescs);
        b.Layout.CellDescs = b.CellDescs.get();
    };
    hooks.PrepareColumnsAfterKeys = [](TRF &run, TReportPart &p) {
        PrepareColumnsAfterKeys(run, p, p.DefaultCellProp);
        // Text blocks inside the table (head and tail texts) are drawn in the part's default
        // style: left unset, a markup cell of them had white text on white.
        PartBuildOf(run, p).Layout.TextStyle = p.DefaultCellProp;
    };
    // Nothing is built from inside the preparation: BuildAllParts starts the passes itself once
    // every part is ready.
    hooks.BuildPart = [](TRF &, TReportPart &) {};
    SetPrepareHooks(hooks);
    InstallPrepareServices();
    TBuildServices services = BuildServices();
    services.BuildReport = [](TRF &run) {
        // When the run is to be continued, the tables stay open for what follows. BuildAllParts
        // reads this flag from the starting part before it prepares anything.
        PartBuildOf(run, CurPart(run)).CloseTablesAtEnd = !run.ContinueNext;
        BuildReportFile(run);
    };
    SetBuildServices(services);
}

} // namespace kiv
