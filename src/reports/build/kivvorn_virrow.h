#pragma once

// Virtual rows: every row a report writes (a column head, a body row, a total, a text line in a
// table) is a list of cells over a run of page columns and sub-row levels. The cells read their
// text and cell properties through references at the moment of writing, so one row object
// renders every record. The row renders itself through the writer installed for the report type
// when it was made: the plain-text writer lives here; the markup writers install themselves with
// SetRowWriter.

#include "platform/core/codepage.h"
#include "reports/language/kivvornreports.h"
#include "reports/output/kivvornstyles.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kiv {

class TRepColors;
class TTextSizes;
class TRepStyles;
class TVirRow;

enum TCellHeightType : int {
    chtByVal, // the cell's own lines
    chtOneLevel, // the height of its sub-row level
    chtFix, // the summed heights of its levels
    chtToEnd // from its top to the row's last line
};

// One column of a horizontal page's grid.
struct TMaskSubCol
{
    int Width = 0;
    bool WidthSet = false;
    bool Visible = true;
    int Level = 0;
};

class TMaskSubCols
{
public:
    std::vector<TMaskSubCol> Items;
    int Count() const { return int(Items.size()); }
    TMaskSubCol &GetItem(int index) { return Items.at(std::size_t(index)); }
    const TMaskSubCol &GetItem(int index) const { return Items.at(std::size_t(index)); }
    TMaskSubCol &AddCol(int width, bool visible, int level);
    void Clear() { Items.clear(); }
    // Every entry, visible or not.
    std::int64_t TotalWidth() const;
    // takeSetWidths: the common entries take the source's set widths (0 or more); the source's
    // further entries are appended with their widths.
    void MergeFrom(const TMaskSubCols &source, bool takeSetWidths);
};

// Set by the page output before a row is written.
struct TRowProp
{
    std::int8_t OutlineLevel = 0;
    bool Hidden = false;
    int Number = -1; // read by no writer
};

// Where a cell's text lives: a string, or a string pointer that the owner re-points (a
// column's OutText).
struct TTextRef
{
    const AnsiString *Direct = nullptr;
    AnsiString *const *Indirect = nullptr;
    const AnsiString &Get() const;
};

class TVirCell
{
public:
    bool UseAltSeps = false;
    AnsiString LeftSep, RightSep;
    AnsiString AltLeftSep, AltRightSep;
    int LeftInset = 0, RightInset = 0;
    int FirstSheetRow = 0, LastSheetRow = 0;
    std::vector<AnsiString> Lines; // used by the text and spreadsheet writers
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int TextOffset = 0;
    int SpanLag = 0;
    bool IsSplit = false;
    int CarryOffset = 0;
    int MaxLines = -1;
    AnsiString TopSep, BottomSep;
    bool HasTopLine = false, HasBottomLine = false;
    AnsiString TopLine, BottomLine;
    int HorSepLines = -1;
    int VerSepLines = -1;
    AnsiString VerSepTop, VerSepBottom;
    AnsiString VerSepTopPattern, VerSepBottomPattern; // as given; Prepare makes the lines
    int FirstLevel = 0, LastLevel = 0;
    int FirstCol = 0, LastCol = 0;
    int RowSpanDone = -1;
    int RowSpan = 0;
    TCellHeightType HeightKind = chtToEnd;
    bool MaySplit = false;
    bool Visible = true;
    TCellProp *const *CellPropRef = nullptr;
    TTextRef TextRef;
    TCellProp OwnProp;
    TCellProp *OwnPropPointer = nullptr;
    const void *Owner = nullptr;

    const AnsiString &Text() const { return TextRef.Get(); }
    // The current properties; EmptyCellProp without a reference.
    const TCellProp &Prop() const;
    // The cell's properties from now on are its own copy of the current ones.
    TCellProp &MakeOwnProp();
    const AnsiString &CurLeftSep() const { return UseAltSeps ? AltLeftSep : LeftSep; }
    const AnsiString &CurRightSep() const { return UseAltSeps ? AltRightSep : RightSep; }

    // Text rows: the cell's own top or bottom line of a pattern.
    AnsiString BuildCellLine(const AnsiString &pattern) const;
    void Measure();
    // After a row of a span: the lines written are dropped, the rest carried to the next row.
    void AdvanceSpan();
    // The cell's piece of a row line without text.
    void BlankLine(AnsiString &out, int k) const;
};

// The writer of a row: the whole row, no line end after its last line.
using TOnGetRow = std::function<AnsiString(TVirRow &row)>;
// The writer that rows of the report type get from now on (none: no writer).
void SetRowWriter(int reportType, TOnGetRow writer);

struct TOdsRowState;

class TVirRow
{
public:
    TVirRow(int reportType, TRepStyles *styles, TMaskSubCols *maskCols, const AnsiString &topLine,
        const AnsiString &bottomLine, bool columnLayout, TRepColors *rtfColors,
        TTextSizes *rtfFonts);
    ~TVirRow();
    TVirRow(const TVirRow &) = delete;
    TVirRow &operator=(const TVirRow &) = delete;

    bool SingleLevel = true;
    bool ColumnLayout = true;
    TRepColors *RtfColors = nullptr;
    TTextSizes *RtfFonts = nullptr;
    std::vector<int> LevelHeights;
    bool HasLevelCells = false;
    std::int16_t MaxLevel = 0;
    std::int16_t LastSheetRow = 0;
    TRowProp RowProp;
    TOnGetRow OnGetRow;
    // Excel-HTML and flat ODS: one entry per sub-row level (no writer reads them).
    std::unique_ptr<std::vector<int>> SubRowMasks;
    TMaskSubCols *MaskCols = nullptr;
    TRepStyles *Styles = nullptr;
    int ReportType = 0;
    bool HasSepThresholds = false;
    bool PrintTopLine = false, PrintBottomLine = false;
    AnsiString TopLine, BottomLine;
    bool NoColSpan = false;

    int Count() const { return int(m_cells.size()); }
    TVirCell &GetItem(int index) { return *m_cells.at(std::size_t(index)); }
    const TVirCell &GetItem(int index) const { return *m_cells.at(std::size_t(index)); }
    void Clear();

    // None (nothing added) for a negative firstCol. Callers pass -1 and 0 for the span; the
    // arguments from leftSep on matter for text rows only.
    TVirCell *AddCell(int firstCol, int lastCol, int firstLevel, int lastLevel, int rowSpanDone,
        int rowSpan, TCellHeightType heightKind, const void *owner, TCellProp *const *cellPropRef,
        bool maySplit, TTextRef textRef, int leftInset, int rightInset, const AnsiString &leftSep,
        const AnsiString &rightSep, const AnsiString &topSep, const AnsiString &bottomSep,
        int maxLines, int horSepLines, const AnsiString &altLeftSep, const AnsiString &altRightSep,
        int verSepLines, const AnsiString &verSepTop, const AnsiString &verSepBottom);
    // After the cells are added, before the writer runs; the lines are made from the patterns
    // given, so a second call changes nothing.
    void Prepare();
    // Text rows: a new pattern for the row's own bottom or top line, made into its line.
    void SetBottomPattern(const AnsiString &pattern);
    void SetTopPattern(const AnsiString &pattern);
    TVirCell *FindCellByOwner(const void *owner);
    void ShowAllCells();
    // The full-width line of a row pattern: the first character is the mode ("|" follows the
    // cells' separators), the rest the fill.
    AnsiString BuildRowLine(const AnsiString &pattern) const;
    // The row through its writer; std::logic_error when the report type has none.
    AnsiString GetRow();

    // The markup writers: HTML rows (one row start per sub-row level, a row-spanning cell only
    // in the first row of its span) and RTF rows (one table row per sub-row level).
    AnsiString HtmlRow();
    AnsiString RtfRow();
    // The spreadsheet writers: one sheet row per sub-row level and per piece of a split text
    // ("<BR>", the cell's split type and length), cells spanning the rows of their pieces;
    // flat ODS rows run through the state given (a fresh one when none).
    AnsiString ExcelRow();
    AnsiString OdsRow(TOdsRowState *state = nullptr);
    AnsiString SpreadsheetRow(bool ods, TOdsRowState *state);
    // Cells after sheet row at move down by, cells over it grow by it.
    void ShiftSheetRows(int at, int by);
    // The cell's TextOffset: free sheet rows above its text by its vertical alignment.
    void ComputeSheetOffset(TVirCell &cell) const;
    // Writes the next cell with a part in sheet row r after the cursor; false when none is left.
    bool WriteNextSheetCell(AnsiString &out, int r, int &cursor, bool ods, TOdsRowState *state);
    // The row's flat ODS state (the page output's), read by the installed writer.
    TOdsRowState *OdsState = nullptr;
    // The number of sub-row levels the cell covers in this row.
    int SpanLevels(const TVirCell &cell) const;
    // The "\cellx" position of a cell ending at the page column: the grid widths up to it, less
    // half the right inset.
    int RtfCellRight(int lastCol, int rightInset) const;

    // The plain-text writer and its two stages.
    AnsiString TextRow();
    int LayoutText();
    AnsiString RenderText(int lineCount);

private:
    void rtfFillMerged(AnsiString &texts, AnsiString &defs, int a, int b, int index) const;

    std::vector<std::unique_ptr<TVirCell>> m_cells;
    AnsiString m_topPattern, m_bottomPattern;
};

// HTML and Excel-HTML: "<tr>", a hidden row "<tr style='display:none;'>", the outline level
// in the same style attribute. No row ends.
void HtmlRowStart(AnsiString &text, const TRowProp &prop);
// RTF: the cell's text group on texts and its definition on defs, ending at position (none
// when not positive). The text goes in as it is (escaped before).
void RtfCellDef(AnsiString &texts, AnsiString &defs, int position, const AnsiString &text,
    const TCellProp &p, TRepColors *colors, const TTextSizes *fonts);

// What the flat ODS row starts keep between rows of a table.
struct TOdsRowState
{
    int GroupLevel = 0; // row groups open
    bool PageBreakPending = false;
    int LineCount = 0; // sheet rows written before the virtual row
    // The ROWHEIGHT rule's height in millimetres for a sheet row (from 1); negative: none.
    std::function<double(int sheetRow)> RowHeight;
    // The section being written, and the print-title rows (THROUGHROWS): by sheet row (0: none
    // or done) or by the first and last section (layer kThroughDone: none or done).
    static constexpr int kThroughDone = 11;
    int CurrentLayer = 0, CurrentLevel = 0;
    int ThroughFirstLayer = kThroughDone, ThroughFirstLevel = 0;
    int ThroughLastLayer = kThroughDone, ThroughLastLevel = 0;
    int ThroughFirstRow = 0, ThroughLastRow = 0;
    bool WritingHeadRow = false; // a level's head row: cells get no typed value
};
// The line of spreadsheet row r: "<table:table-header-rows>" before it where the print-title
// rows start, "</table:table-header-rows>" after it at their last sheet row.
void CheckOdsHeaderRows(AnsiString &line, TOdsRowState &state, int r);
// After a virtual row: the header rows end when their last section is the current one.
void EndOdsHeaderRows(AnsiString &text, TOdsRowState &state);
// count times "</table:table-row-group>" + CR LF.
AnsiString CloseOdsRowGroups(int count);
// The row start of spreadsheet row r of a virtual row: row groups opened or closed to its
// outline level, the page-break and height styles (added to styles once), hidden rows
// collapsed.
void OdsRowStart(
    AnsiString &line, const TRowProp &prop, TOdsRowState &state, int r, TRepStyles *styles);
// "RD" + "_h" + the height with "_" for ".".
AnsiString OdsRowHeightStyle(const AnsiString &base, double heightMm);

// Installs the HTML, RTF, Excel-HTML and flat ODS writers for rows made from now on.
void InstallMarkupRowWriters();

} // namespace kiv
