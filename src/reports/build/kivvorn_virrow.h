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

    // The plain-text writer and its two stages.
    AnsiString TextRow();
    int LayoutText();
    AnsiString RenderText(int lineCount);

private:
    std::vector<std::unique_ptr<TVirCell>> m_cells;
    AnsiString m_topPattern, m_bottomPattern;
};

} // namespace kiv
