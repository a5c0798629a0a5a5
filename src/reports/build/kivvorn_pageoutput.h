#pragma once

// Page output: the build's events (a level's head, a body row, a level's tail, a text block)
// written as stored lines on every horizontal page. WritePageLine is the only way a line
// reaches a page: it applies the letter case, the STICK line ends and the COPY capture. The
// tables of the markup formats are opened and closed per page; joining the pages replays the
// first table action of each later page on the first one.

#include "reports/build/kivvorn_groups.h"
#include "reports/build/kivvorn_hpages.h"
#include "reports/build/kivvornparts.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kiv {

class TFormatCommands;

// The part's output settings and COPY state (the rest is in the grouping state).
struct TPageOutPart
{
    bool LineFeeds = true; // STICK default: a line end after every line
    bool StickTail = false; // STICK Tail: no line end between a table and its tail
    TLetterCase CaseMode = TLetterCase::Stored;
    AnsiString TableAttrs;
    // COPY
    bool CopyActive = false;
    int CopyCount = 2;
    TFormatCommands *CopyTextFirst = nullptr;
    TFormatCommands *CopyTextBetween = nullptr;
    TFormatCommands *CopyTextLast = nullptr;
    AnsiString CopyBetween;
    std::vector<AnsiString> CopyLines;
    // Rows
    bool EmptyOn = false; // PAGE EMPTY keys exist
    int RowOutline = 0;
    bool RowVisible = true;
    bool ShowAllCellsEachRow = false;
    bool HasCellFormulas = false;
    bool CountSubRows = false;
    int UnderlineEvery = 0;
    int BodyRowCount = 0; // body rows written so far
    bool ValuesInTotals = false; // column values are wanted in totals rows
    // The texts the head and total cells point at, one per column.
    std::vector<AnsiString> HeadTexts, TotalTexts;
    // The level marks over a head or totals row of the level (the row's section); none: the
    // part has no marks.
    std::function<void(int level, int layer)> ApplyMarks;
    // The frozen rows' and print titles' sections at their levels, as every sheet of the part
    // starts counting them (Excel-HTML and flat ODS; none for the other formats).
    TGroupLayer FreezeLayer = glNone;
    int FreezeLevel = 0;
    TGroupLayer ThroughFirstLayer = glNone, ThroughLastLayer = glNone;
    int ThroughFirstLevel = 0, ThroughLastLevel = 0;
    int ThroughFirstRow = 0, ThroughLastRow = 0; // flat ODS "$n:$m"
};

// A ROWHEIGHT rule: conditions {section (11 an absolute row of the output, -1 any), row (0
// any), negated}, a number and an optional formula.
struct TRowHeightCond
{
    int Section = -1;
    int Row = 0;
    bool Negated = false;
};
struct TRowHeightRule
{
    std::vector<TRowHeightCond> Conds;
    double Number = 0;
    std::shared_ptr<TCompileCode> Formula;
};

// The run's output state.
struct TPageOutRun
{
    TPrintLayerType LastLayer = pltStart;
    TGroupLayer CurrentLayer = glNone;
    bool WritingTail = false;
    int FreezeRows = 0;
    TGroupLayer FreezeLayer = glNone;
    int FreezeLevel = 0;
    int TitleRowsBefore = 0, TitleRowsUpTo = 0;
    TGroupLayer ThroughFirstLayer = glNone, ThroughLastLayer = glNone;
    int ThroughFirstLevel = 0, ThroughLastLevel = 0;
    int ThroughFirstRow = 0, ThroughLastRow = 0;
    int OdsGroupLevel = 0;
    bool OdsPageBreakPending = false; // the next flat ODS row takes the page-break style
    bool OdsHeaderRowsOpen = false; // the table's header rows began and have not ended
    bool NoColumnDefs = false;
    TSheetNames SheetNames;
    AnsiString OdsTableName; // UTF-8
    int OdsTableNumber = 0; // sheet names when the table began: its "ta", "mp" and "pm" number
    // A flat ODS table has ended: its view settings and page layout are taken for the head.
    std::function<void()> OdsTableEnded;
    // The table-column elements of a page's grid for flat ODS (none: no line).
    std::function<AnsiString(int page)> OdsTableColumns;
    // ROWHEIGHT: the rules, the first page's rows before the current section began, and how a
    // rule's formula is run (by default the script engine).
    std::vector<TRowHeightRule> RowHeights;
    std::int64_t SectionStartRow = 0;
    std::function<Variant(const TCompileCode &formula)> EvalRowHeight;
};

struct TOutputEnv
{
    TPageEnv &Page;
    TGroupEnv &Group;
    TPageOutPart &Part;
    TPageOutRun &Run;
};

void WritePageLine(TOutputEnv &env, int page, const AnsiString &text, TPrintLayerType layer);
// The letter case of a stored line: the whole line for text output; for markup only the
// contents, never tags, entities, RTF control words or style names.
AnsiString ChangeLineCase(const AnsiString &text, TLetterCase mode, int reportType);

void BeginPageTable(TOutputEnv &env, int page, int level);
void EndPageTable(TOutputEnv &env, int page);
void CloseAllPageTables(TOutputEnv &env);
// The Excel-HTML column list of the page's grid, empty when the run writes no column list.
AnsiString WriteExcelColList(TOutputEnv &env, int page);
void BeginOdsTable(TOutputEnv &env, int page, int level);
// XML text escaping of a name put into markup (&, <, ").
AnsiString EscapeXmlName(const AnsiString &name);

void WriteTextBlock(TOutputEnv &env, int page, const AnsiString &text, int placement,
    int outlineLevel, bool hidden, bool checkHeaderRows);
void WritePageText(TOutputEnv &env, int page, TFormatCommands *format, int placement,
    int outlineLevel, int level, bool hidden, bool checkHeaderRows);
void InsertOdsHeaderRows(TOutputEnv &env, AnsiString &fragment);

struct TSectionShow
{
    bool Shown = false;
    bool Hidden = false;
};
TSectionShow SectionDisplay(
    TRowHideType mode, TRowHideType rule, int forParts, TGroupLayer section);
// The current section; with ROWHEIGHT rules a new section remembers where it starts.
void SetCurSection(TOutputEnv &env, TGroupLayer section);
// The height of a row: the last rule that applies (its number, or the number times its
// formula's value; a false formula goes on with the earlier rules); false when none does.
bool FindRowHeight(
    TOutputEnv &env, int section, std::int64_t sheetRow, std::int64_t rowInSection, double &height);

// The field references of a head or tail read the row its group shows, not the record the data
// sets have been read on to; held by the outermost head or tail being written (or sheet name
// being made).
class TGroupRowScope
{
public:
    explicit TGroupRowScope(TCols &cols);
    ~TGroupRowScope();
    TGroupRowScope(const TGroupRowScope &) = delete;
    TGroupRowScope &operator=(const TGroupRowScope &) = delete;

private:
    TCols *m_cols = nullptr;
};

void WriteGroupHead(TOutputEnv &env, int level, bool forced, bool inHead, int forParts = 0,
    TRowHideType rowsRule = rhtNone);
// The heads of the levels from a level to the innermost, as the build writes them at a break:
// COPY capture per level, the columns' current cell properties kept and put back.
void WriteGroupHeads(TOutputEnv &env, int fromLevel);
// The frozen rows' and print titles' sections of the part counted again (a new sheet).
void StartSheetSections(TOutputEnv &env);
void WriteGroupTail(
    TOutputEnv &env, int level, bool asTail, int forParts = 0, TRowHideType rowsRule = rhtNone);
void WriteBodyRow(TOutputEnv &env);
void PrepareHeadValues(TOutputEnv &env, int page, int level);
void PrepareTotalValues(TOutputEnv &env, int level);
void WriteTotalsRow(TOutputEnv &env, int page, int level, bool hidden);
// The text a column's total shows at a level.
AnsiString TotalText(TOutputEnv &env, TCol &col, int level);
void AddRowCounts(TOutputEnv &env, int page, int level, int rows, TGroupLayer layer);
void CountTextRows(TOutputEnv &env, int page, int level, TGroupLayer layer);

// The page output as the grouping levels reach it: a break's tails and joins go to the pages.
class TPageGroupOutput : public TGroupOutput
{
public:
    TOutputEnv *Env = nullptr;
    void WriteGroupTail(int level) override;
    void JoinPages() override;
};

// The later pages' lines appended to the first page, the pages deleted; finish: the document
// is finished and saved.
void JoinPages(TOutputEnv &env, bool finish);

} // namespace kiv
