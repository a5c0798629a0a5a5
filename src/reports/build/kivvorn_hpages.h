#pragma once

// Horizontal pages: a part's shown columns distributed over pages that each keep their own
// lines, column grid and row templates (body, text, and per grouping level the column heads,
// numbers and totals). The layout snaps widths to the mask grid, splits the columns under the
// width and count limits (PAGE THROUGH columns on every page, PAGE TOGETHER ranges kept whole),
// spreads ADDWIDTH and builds every page's grid and templates. At the end the pages are joined
// one below the other into the first page's lines.

#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_groups.h"
#include "reports/build/kivvorn_layout.h"
#include "reports/build/kivvorn_virrow.h"
#include "reports/output/kivvornrepclasses.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kiv {

class TRF;
class THVornPages;
class TRepStyles;
class TRepColors;
class TTextSizes;

struct TRepLine
{
    AnsiString Text;
    bool LineEnd = true; // false: the next line goes on on the same line of the file
};

// The lines of one page. Head lines go in at HeadPos (a document head built after its body
// still stands before it); body lines beyond a memory budget move to a private spool file, so
// a page of a long report keeps a bounded tail in memory. Every operation works the same over
// the spool.
class TRepLines
{
public:
    TRepLines();
    ~TRepLines();
    TRepLines(const TRepLines &) = delete;
    TRepLines &operator=(const TRepLines &) = delete;

    int HeadPos = 0;

    std::int64_t Count() const;
    void AddLine(const AnsiString &text, bool lineEnd);
    void InsertHeadLine(const AnsiString &text);
    void ClearLastLineEnd();
    void Clear();
    // The last line, none when empty.
    const TRepLine *LastLine() const;
    // Every line in order.
    void ForEach(const std::function<void(const TRepLine &line)> &visit) const;
    // The other page's lines appended in order (the other keeps them).
    void AppendFrom(const TRepLines &other);
    // The stored text: each line, then lineEnd after it when its LineEnd is set.
    AnsiString SavedText(std::string_view lineEnd) const;
    std::vector<TRepLine> ToVector() const;

    // Bytes of body lines kept in memory before older ones are spooled.
    static void SetMemoryBudget(std::size_t bytes);
    static std::size_t MemoryBudget();
    // Bytes of body text now held in memory, and whether a spool file is in use.
    std::size_t MemoryBytes() const { return m_tailBytes; }
    bool Spooled() const { return m_spoolCount > 0; }

private:
    void spoolOlderLines();
    void openSpool();

    std::vector<TRepLine> m_head; // lines before HeadPos
    std::vector<TRepLine> m_tail; // body lines in memory, after the spooled ones
    std::size_t m_tailBytes = 0;
    int m_spoolFd = -1;
    std::int64_t m_spoolCount = 0;
    std::int64_t m_spoolSize = 0;
};

// A grouping level's row templates on one page.
struct TGrpRow
{
    std::unique_ptr<TVirRow> HeadRow, NumRow, TotalRow;
    // Texts and captions the templates' cells point at (stable while the templates live).
    std::vector<std::unique_ptr<AnsiString>> Texts;
    AnsiString LegendText;
};

class TGrpRows
{
public:
    std::vector<std::unique_ptr<TGrpRow>> Items;
    int Count() const { return int(Items.size()); }
    TGrpRow *GetItem(int index) const { return Items.at(std::size_t(index)).get(); }
    TGrpRow *AddItem()
    {
        Items.push_back(std::make_unique<TGrpRow>());
        return Items.back().get();
    }
};

// A part's entry for one horizontal page.
struct TPartPage
{
    int Width = 0; // the page's columns, through columns included
    TMaskSubCols MaskCols;
    std::unique_ptr<TVirRow> BodyRow, TextRow;
    AnsiString TextRowText; // what the text row's cell writes
    TGrpRows GroupRows;
};

// Page settings of PAGE and CONSTRAINT.
struct TPaperListProp
{
    std::int32_t PaperWidth = -1, PaperHeight = -1; // twips; <= 0 not set
    AnsiString HeaderText, FooterText;
    std::int32_t HeaderSpace = -1, FooterSpace = -1; // negative: not set
    TMargs Margins;
    std::int32_t PaperSizeIndex = -1; // negative: not set
    bool Landscape = false;
    bool operator==(const TPaperListProp &) const = default;
};

// What the layout reads of a part besides its columns and levels.
struct TPageLayoutPart
{
    std::vector<std::unique_ptr<TPartPage>> PageInfo;
    bool ColumnLayout = true; // text output: false after NOCOL
    std::vector<int> MaskWidths; // MASKWIDTHES by grid position; < 0 not given
    const TValOnDiaps *MaskLevels = nullptr;
    const TValOnDiaps *MaskColsVisible = nullptr;
    bool AddWidth = false;
    AnsiString UnderlinePattern;
    TCellProp TextStyle; // the part's text style (text blocks inside a table)
    TRowProp BodyRowProp;
    bool HasRowSpans = false;
    // FREEZECOLS: a number, or a column reference; THROUGHCOLS: "$A:$D", or two references.
    int FreezeColsNumber = -1;
    AnsiString FreezeColsRef;
    AnsiString ThroughColsText, ThroughColsFirst, ThroughColsLast;
    bool FirstLayout = true; // the part is just starting
    // Multi-row heads: the part's cell descriptors (COLORDER over several rows), or a cross
    // table whose cases may take more than one row.
    TCellDescs *CellDescs = nullptr;
    bool MultiRowCross = false;
    // The part's cross tables, whose cases the multi-row layout places.
    std::vector<THors *> Crosses;
};

// What the layout and the page output read and write of the run.
struct TPageRun
{
    int ReportType = 3;
    TRepStyles *Styles = nullptr;
    TRepColors *RtfColors = nullptr;
    TTextSizes *RtfFonts = nullptr;
    TMaskSubCols ExplicitMaskCols; // the run's explicit mask list
    // Freeze and print-title columns of the current and the next sheet.
    int FreezeCols = -1, NextFreezeCols = -1;
    AnsiString TitleColumns, NextTitleColumns;
};

// Everything the layout works on.
struct TPageEnv
{
    TRF *Run = nullptr; // errors; none: an error only ends the operation
    THVornPages &Pages;
    TCols &Cols;
    TGroupBys &Groups;
    TUnionCols *Unions = nullptr;
    TPageLayoutPart &Layout;
    TPageRun &RunOut;
};

class THVornPage
{
public:
    explicit THVornPage(int index);

    TRepLines Lines;
    bool TableOpen = false;
    bool StartsInTable = false;
    bool DeferTableAction = false;
    std::int64_t LineCount = 0;
    int Index = 0;
};

class THVornPages
{
public:
    THVornPages() = default;
    THVornPages(const THVornPages &) = delete;
    THVornPages &operator=(const THVornPages &) = delete;

    TPaperListProp PageSetup, PrevPageSetup;
    int PageWidth = 2147483647;
    int MaxWidth = -1;
    int MaxCols = -1;
    int MaxMaskCols = -1;
    static constexpr int kMaxThroughNames = 50;
    std::vector<AnsiString> ThroughNames;
    std::vector<AnsiString> EmptyFields, EmptyValues;
    // The parts that keep one entry per page (every part of the run).
    std::vector<TPageLayoutPart *> Parts;
    // Finishes and saves the document after the last join (none: nothing).
    std::function<void()> FinishDocument;

    int Count() const { return int(m_pages.size()); }
    THVornPage &GetPage(int index) const { return *m_pages.at(std::size_t(index)); }
    // A page with its entry in every part.
    THVornPage &AddPage();
    // Removes the last page and its entries.
    void DeleteLastPage();

    // PAGE THROUGH: the names split at ",", at most 50.
    void SetThroughNames(const AnsiString &text);

private:
    std::vector<std::unique_ptr<THVornPage>> m_pages;
};

// The layout of the current part: snapping, split, ADDWIDTH, page cells, grids and templates,
// freeze and print-title columns.
void LayOut(TPageEnv &env);
// Widths of the ChangeMaskSpan columns snapped to the grid unit.
void SnapToMaskGrid(TPageEnv &env);
void SplitIntoPages(TPageEnv &env);
void ApplyAddWidths(TPageEnv &env);
// The widths of count sub-columns from grid position first sharing total: the first takes the
// remainder, the others the even share; MASKWIDTHES positions given are taken out first.
void MaskSubWidths(
    const std::vector<int> &maskWidths, int first, int count, int total, int &remainder, int &even);
void BuildPageRows(TPageEnv &env, int page);
// Each column's head sub-rows (HeadRowFrom, HeadRowTo, HeadKind) from the cell descriptors;
// without them every column takes all sub-rows. The shown cases of a cross table are placed
// in its block: its block rows one below the other, C cases to a row.
void CalcHeadRowRanges(TPageEnv &env);
void BuildGroupRows(TPageEnv &env, int page);
void BuildHeadRowCells(TPageEnv &env, int page, int level, TVirRow &row, TGrpRow &grp);
void BuildNumRowCells(TPageEnv &env, int page, int level, TVirRow &row, TGrpRow &grp);
void BuildTotalRowCells(TPageEnv &env, int page, int level, TVirRow &row, TGrpRow &grp);
// The page's group rows: one entry per level, templates freed.
void SyncGroupRows(TPageEnv &env, int page);
void ResolveFreezeAndTitleCols(TPageEnv &env);
// PAGE THROUGH and PAGE EMPTY onto the columns.
void BindThroughAndEmpty(TPageEnv &env);

// A level with a head or tail text: its first text column (the n-th visible, n <= 0 the first)
// and its last (the m-th visible; m <= 0 the last visible column before the first visible
// column with a total, or the last visible one when none has a total).
void FindGroupTextCols(TPageEnv &env, int level);

// A cell style merged over a parent, centred, with unset top and bottom borders of width 10
// (the top 0 when asked): the column-number cells.
void MergeTitleStyle(TTextSizes *fonts, int reportType, TCellProp &target, const TCellProp &style,
    const TCellProp &parent, bool topZero);
// Each column's ShownOnPage: shown and on every page or on this one.
void MarkPageCols(TCols &cols, int page);
// The column's value is one of its PAGE EMPTY values (none given: false).
bool MatchColValues(TCol &column);

} // namespace kiv
