/*
 * Holds the cells of one report row, works out their heights and positions and, for the text
 * report type, draws them as lines of fixed-width pieces. A row is filled with AddCell, then
 * Prepare settles what depends on all its cells, then GetRow calls the writer chosen in the
 * constructor. For column text that writer measures the cells, lays them out, renders them and
 * moves row-spanning cells on to their next row. Other report types use writers installed through
 * SetRowWriter before the row is constructed. Column widths come from TMaskSubCols, which must be
 * filled before text cells are added.
 */
#include "reports/build/kivvorn_virrow.h"

#include "reports/language/kivvornlib.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace kiv {

namespace {

// Get returns a reference, so its empty result has to be an object that outlives the call.
const AnsiString kNoCellText;
constexpr std::string_view kRowLineBreak = "\r\n";

// A local static is built on first use, so a writer may be installed during start-up from another
// source file whatever the order of initialisation.
std::array<TOnGetRow, 8> &installedRowWriters()
{
    static std::array<TOnGetRow, 8> writers;
    return writers;
}

int cellLineCount(const TVirCell &cell)
{
    return int(cell.Lines.size());
}

} // namespace

// TMaskSubCols

TMaskSubCol &TMaskSubCols::AddCol(int width, bool visible, int level)
{
    TMaskSubCol &col = Items.emplace_back();
    col.Width = width;
    col.Visible = visible;
    col.Level = level;
    return col;
}

std::int64_t TMaskSubCols::TotalWidth() const
{
    // Summed in 64 bits because several large int widths could overflow an int; BuildRowLine
    // clamps the result. Hidden columns count too.
    std::int64_t total = 0;
    for (const TMaskSubCol &col : Items)
        total += col.Width;
    return total;
}

// With 3 columns here and 5 in source, the first 3 change only if takeSetWidths is true, and only
// where source has an explicit width; the last 2 are appended in either case.
void TMaskSubCols::MergeFrom(const TMaskSubCols &source, bool takeSetWidths)
{
    const int n = std::min(Count(), source.Count());
    if (takeSetWidths) {
        for (int i = 0; i < n; ++i) {
            const TMaskSubCol &from = source.GetItem(i);
            if (from.WidthSet && from.Width >= 0) {
                Items[std::size_t(i)].Width = from.Width;
                Items[std::size_t(i)].WidthSet = true;
            }
        }
    }
    for (int i = n; i < source.Count(); ++i) {
        // Only the width and its flag are copied; the appended column keeps the default visibility
        // and level.
        TMaskSubCol &col = Items.emplace_back();
        col.Width = source.GetItem(i).Width;
        col.WidthSet = source.GetItem(i).WidthSet;
    }
}

// TTextRef

const AnsiString &TTextRef::Get() const
{
    if (Direct)
        return *Direct;
    // Indirect points at a pointer, so a text chosen after the cell was added is still picked up
    // on the next call. Both levels are tested because the inner pointer may still be null.
    if (Indirect && *Indirect)
        return **Indirect;
    return kNoCellText;
}

// TVirCell

const TCellProp &TVirCell::Prop() const
{
    // The cell's own copy wins over the shared properties, which are read through their pointer at
    // each call and so may be switched later.
    if (OwnPropPointer)
        return *OwnPropPointer;
    if (CellPropRef && *CellPropRef)
        return **CellPropRef;
    return EmptyCellProp;
}

// Starts the private copy from the properties in force, so callers change just what differs. From
// then on the cell no longer follows CellPropRef. A second call copies OwnProp onto itself and
// keeps earlier changes. The pointer leads into this same cell, so a plain copy of the cell would
// still refer to the original.
TCellProp &TVirCell::MakeOwnProp()
{
    OwnProp = Prop();
    OwnPropPointer = &OwnProp;
    return OwnProp;
}

// With width 5 and "!" on both sides, "|-" gives "!-----!", keeping the separators, while "-"
// gives seven dashes running over them. Both forms have the same length, so the line matches the
// text lines of the cell.
AnsiString TVirCell::BuildCellLine(const AnsiString &pattern) const
{
    const AnsiString &left = CurLeftSep();
    const AnsiString &right = CurRightSep();
    if (!pattern.empty() && pattern[0] == '|') {
        // "|" alone leaves nothing to repeat: blanks.
        const std::string_view fill
            = pattern.size() > 1 ? std::string_view(pattern).substr(1) : std::string_view(" ");
        return left + RepeatToLength(fill, std::max(Width, 0)) + right;
    }
    return RepeatToLength(pattern, std::max(Width, 0) + int(left.size()) + int(right.size()));
}

void TVirCell::Measure()
{
    // The text is wrapped only in the first row of a span. In later rows Lines already holds what
    // AdvanceSpan left over, and wrapping again would bring back lines already printed.
    if (RowSpanDone < 1) {
        const bool words = Prop().Wrap == wWrap;
        WrapTextToLines(
            Lines, Text(), Width, MaxLines, words ? WrapMode::WordWrap : WrapMode::HardCut);
    } else {
        TextOffset = CarryOffset;
    }
    // A spanning cell does not push its row taller by its text; it uses the height the other cells
    // give, and LayoutText makes room for the remainder in the last row.
    Height = RowSpan > 0 ? 0 : cellLineCount(*this);
    Height += HasTopLine ? 1 : 0;
    Height += HasBottomLine ? 1 : 0;
}

// Removes the lines this row has printed. With height 3, offset 0 and 5 lines, 3 are erased and 2
// remain for the next row. If the text would start below the row, as with height 3 and offset 4,
// nothing is erased and the missing 1 is carried over as the next offset.
void TVirCell::AdvanceSpan()
{
    int p = Height - TextOffset;
    if (p < 0) {
        CarryOffset = -p;
        p = 0;
    } else {
        CarryOffset = 0;
    }
    p = std::min(p, cellLineCount(*this));
    Lines.erase(Lines.begin(), Lines.begin() + p);
    ++RowSpanDone;
}

// k counts from the cell's top. The top line is written only before the span has moved on, and the
// bottom line is replaced by blanks while RowSpanDone is below RowSpan, so the frame is not closed
// between rows.
void TVirCell::BlankLine(AnsiString &out, int k) const
{
    if (k == 0 && !TopLine.empty() && RowSpanDone < 1) {
        out += TopLine;
    } else if (k < Height - 1 || BottomLine.empty()
        || (RowSpanDone >= 0 && RowSpanDone < RowSpan)) {
        out += CurLeftSep();
        out.append(std::size_t(std::max(Width, 0)), ' ');
        out += CurRightSep();
    } else {
        out += BottomLine;
    }
}

// TVirRow

void SetRowWriter(int reportType, TOnGetRow writer)
{
    // A type outside the table is ignored without an error. Rows copy their writer when
    // constructed, so a later call does not affect existing rows.
    if (reportType >= 0 && reportType < int(installedRowWriters().size()))
        installedRowWriters()[std::size_t(reportType)] = std::move(writer);
}

TVirRow::TVirRow(int reportType, TRepStyles *styles, TMaskSubCols *maskCols,
    const AnsiString &topLine, const AnsiString &bottomLine, bool columnLayout,
    TRepColors *rtfColors, TTextSizes *rtfFonts)
    : ColumnLayout(columnLayout)
    , RtfColors(rtfColors)
    , RtfFonts(rtfFonts)
    , MaskCols(maskCols)
    , Styles(styles)
    , ReportType(reportType)
{
    if (reportType == rtText) {
        OnGetRow = [](TVirRow &row) { return row.TextRow(); };
        TopLine = topLine;
        BottomLine = bottomLine;
        m_topPattern = topLine;
        m_bottomPattern = bottomLine;
    } else if (reportType >= rtHTML && reportType <= rtFlatODS) {
        // The slot may still be empty; construction succeeds all the same, and GetRow throws when
        // the row is asked for.
        OnGetRow = installedRowWriters()[std::size_t(reportType)];
    }
    // Exists just for these two types and starts with one entry for level 0; elsewhere the null
    // pointer means there is nothing to keep in step.
    if (reportType == rtHExcel || reportType == rtFlatODS)
        SubRowMasks = std::make_unique<std::vector<int>>(1, 0);
}

TVirRow::~TVirRow() = default;

// Destroys the cells, so pointers obtained from AddCell end here. The patterns and the writer
// stay, which lets the same row object be filled again.
void TVirRow::Clear()
{
    m_cells.clear();
    MaxLevel = 0;
    if (SubRowMasks)
        SubRowMasks->assign(1, 0);
}

// Returns a pointer that stays valid until Clear, as each cell is allocated separately and does
// not move when the list grows. The row owns it. Separators, line limits and thresholds are stored
// only for the text type. A negative first column adds nothing and returns null.
TVirCell *TVirRow::AddCell(int firstCol, int lastCol, int firstLevel, int lastLevel,
    int rowSpanDone, int rowSpan, TCellHeightType heightKind, const void *owner,
    TCellProp *const *cellPropRef, bool maySplit, TTextRef textRef, int leftInset, int rightInset,
    const AnsiString &leftSep, const AnsiString &rightSep, const AnsiString &topSep,
    const AnsiString &bottomSep, int maxLines, int horSepLines, const AnsiString &altLeftSep,
    const AnsiString &altRightSep, int verSepLines, const AnsiString &verSepTop,
    const AnsiString &verSepBottom)
{
    if (firstCol < 0)
        return nullptr;
    auto cell = std::make_unique<TVirCell>();
    cell->FirstCol = firstCol;
    cell->LastCol = lastCol;
    cell->FirstLevel = firstLevel;
    cell->LastLevel = lastLevel;
    cell->HeightKind = heightKind;
    // Only a chtFix cell claims all its levels: over levels 1 to 3 it raises MaxLevel to 3, while
    // another kind with the same levels raises it to 1.
    const int reached = firstLevel < lastLevel && heightKind == chtFix ? lastLevel : firstLevel;
    if (reached > MaxLevel) {
        // Keeps one mask per level, that is MaxLevel + 1 entries.
        if (SubRowMasks)
            SubRowMasks->resize(std::size_t(reached) + 1, 0);
        MaxLevel = std::int16_t(reached);
    }
    cell->RowSpanDone = rowSpanDone;
    cell->RowSpan = rowSpan;
    cell->CellPropRef = cellPropRef;
    cell->Owner = owner;
    cell->TextRef = textRef;
    cell->MaySplit = maySplit;
    cell->LeftInset = leftInset;
    cell->RightInset = rightInset;
    if (ReportType == rtText) {
        cell->TopSep = topSep;
        cell->BottomSep = bottomSep;
        cell->MaxLines = maxLines;
        std::int64_t width = 0;
        if (MaskCols) {
            // Columns past the end of the list add no width. Two columns of 10 and 12 with insets
            // of 1 on each side leave 20 for the text; insets wider than the columns leave 0
            // instead of a negative width.
            for (int c = std::max(firstCol, 0); c <= lastCol && c < MaskCols->Count(); ++c)
                width += MaskCols->GetItem(c).Width;
        }
        width -= leftInset + rightInset;
        cell->Width = int(std::clamp<std::int64_t>(width, 0, 0x7FFFFFFF));
        cell->LeftSep = leftSep;
        cell->RightSep = rightSep;
        cell->HorSepLines = horSepLines;
        cell->AltLeftSep = altLeftSep;
        cell->AltRightSep = altRightSep;
        cell->VerSepLines = verSepLines;
        cell->VerSepTop = verSepTop;
        cell->VerSepBottom = verSepBottom;
        // Prepare overwrites VerSepTop and VerSepBottom with finished lines, so the patterns are
        // kept apart to build from again on a later call.
        cell->VerSepTopPattern = verSepTop;
        cell->VerSepBottomPattern = verSepBottom;
        // BuildCellLine reads the width and the separators, so this has to come after they are
        // set.
        if (!topSep.empty())
            cell->TopLine = cell->BuildCellLine(topSep);
        if (!bottomSep.empty())
            cell->BottomLine = cell->BuildCellLine(bottomSep);
        cell->HasTopLine = !cell->TopLine.empty();
        cell->HasBottomLine = !cell->BottomLine.empty();
    }
    m_cells.push_back(std::move(cell));
    return m_cells.back().get();
}

// Must follow the last AddCell and precede GetRow: row lines may be built from the separators and
// widths of all cells, and the flags set here decide which paths LayoutText and RenderText take.
void TVirRow::Prepare()
{
    if (ReportType == rtText) {
        TopLine = BuildRowLine(m_topPattern);
        BottomLine = BuildRowLine(m_bottomPattern);
        LevelHeights.assign(std::size_t(MaxLevel) + 1, 0);
        HasSepThresholds = false;
        SingleLevel = true;
        HasLevelCells = false;
        for (auto &cell : m_cells) {
            if (cell->HeightKind == chtOneLevel || cell->HeightKind == chtFix)
                HasLevelCells = true;
            // One cell below level 0 is enough to make RenderText look cells up by column instead
            // of simply following the list.
            if (cell->FirstLevel > 0)
                SingleLevel = false;
            if (cell->HorSepLines > 0)
                HasSepThresholds = true;
            if (cell->VerSepLines > 0) {
                HasSepThresholds = true;
                cell->VerSepTop = BuildRowLine(cell->VerSepTopPattern);
                cell->VerSepBottom = BuildRowLine(cell->VerSepBottomPattern);
            }
        }
    } else if (ReportType == rtHExcel || ReportType == rtFlatODS) {
        SingleLevel = std::none_of(
            m_cells.begin(), m_cells.end(), [](const auto &cell) { return cell->FirstLevel > 0; });
    }
}

// Stores the pattern as well as the line, so that a later Prepare rebuilds the same line once the
// cells have changed.
void TVirRow::SetBottomPattern(const AnsiString &pattern)
{
    m_bottomPattern = pattern;
    BottomLine = BuildRowLine(pattern);
}

void TVirRow::SetTopPattern(const AnsiString &pattern)
{
    m_topPattern = pattern;
    TopLine = BuildRowLine(pattern);
}

// Compares addresses and returns the first match in the order of adding. A null owner finds a cell
// that was added without one.
TVirCell *TVirRow::FindCellByOwner(const void *owner)
{
    for (auto &cell : m_cells) {
        if (cell->Owner == owner)
            return cell.get();
    }
    return nullptr;
}

void TVirRow::ShowAllCells()
{
    for (auto &cell : m_cells)
        cell->Visible = true;
}

AnsiString TVirRow::BuildRowLine(const AnsiString &pattern) const
{
    if (pattern.empty())
        return {};
    const std::string_view fill
        = pattern.size() > 1 ? std::string_view(pattern).substr(1) : std::string_view(" ");
    const std::int64_t total = MaskCols ? MaskCols->TotalWidth() : 0;
    const int w = int(std::clamp<std::int64_t>(total, 0, 0x7FFFFFFF));
    if (pattern[0] != '|')
        return RepeatToLength(fill, w);
    // A "|" pattern keeps the cell separators in the line. With "|-", two cells 3 and 2 wide and
    // "!" on the left of each give "!---!--"; if the columns total 8, one more dash is added, and
    // a line that is too long is cut, so it always matches the column width.
    AnsiString line;
    for (const auto &cell : m_cells) {
        line += cell->LeftSep;
        if (cell->Width > 0)
            line += RepeatToLength(fill, cell->Width);
        line += cell->RightSep;
    }
    if (int(line.size()) < w)
        line += RepeatToLength(fill, w - int(line.size()));
    else if (int(line.size()) > w)
        line.resize(std::size_t(w));
    return line;
}

AnsiString TVirRow::GetRow()
{
    if (!OnGetRow)
        throw std::logic_error("row writer: none for this report type");
    return OnGetRow(*this);
}

// Each call on a row with visible spanning cells uses up part of their text, so a second call
// prints the continuation and not the same row again.
AnsiString TVirRow::TextRow()
{
    // Without a column layout there is no height to work out, and RenderText does not use the line
    // count.
    if (!ColumnLayout)
        return RenderText(0);
    bool spans = false;
    for (auto &cell : m_cells) {
        cell->Measure();
        spans = spans || (cell->Visible && cell->RowSpan > 0);
    }
    const int n = LayoutText();
    AnsiString result = RenderText(n);
    if (spans) {
        // Has to wait until the row is rendered, since AdvanceSpan erases the lines that
        // RenderText draws.
        for (auto &cell : m_cells) {
            if (cell->Visible && cell->RowSpan > 0)
                cell->AdvanceSpan();
        }
    }
    return result;
}

// Settles the height of each level, then the cells' tops, then the row height, and last the text
// offsets; each step needs the results of the one before. Returns the number of lines, 0 if no
// cell is visible.
int TVirRow::LayoutText()
{
    if (HasLevelCells) {
        LevelHeights.assign(std::size_t(MaxLevel) + 1, 0);
        for (const auto &cell : m_cells) {
            if (cell->Visible && cell->HeightKind == chtOneLevel && cell->FirstLevel >= 0
                && cell->FirstLevel <= MaxLevel) {
                int &h = LevelHeights[std::size_t(cell->FirstLevel)];
                h = std::max(h, cell->Height);
            }
        }
        // A level takes at least one line, even if no visible one-level cell stands on it.
        for (int &h : LevelHeights)
            h = std::max(h, 1);
        const auto levelSum = [this](const TVirCell &cell) {
            int sum = 0;
            for (int l = std::max(cell.FirstLevel, 0); l <= cell.LastLevel && l <= MaxLevel; ++l)
                sum += LevelHeights[std::size_t(l)];
            return sum;
        };
        if (MaxLevel > 0) {
            for (const auto &cell : m_cells) {
                if (!cell->Visible || cell->HeightKind != chtFix || cell->FirstLevel < 0
                    || cell->LastLevel > MaxLevel || cell->LastLevel < cell->FirstLevel)
                    continue;
                // What a cell over several levels lacks is shared evenly, with the rest on its
                // last level. Height 8 over three levels of 1 leaves 5: the share is 1, the first
                // two grow by 1 and the last by 3, which makes 8. Cells are handled in list order,
                // so a later one sees the levels already raised and adds just what it still needs.
                const int surplus = cell->Height - levelSum(*cell);
                if (surplus <= 0)
                    continue;
                const int levels = cell->LastLevel - cell->FirstLevel + 1;
                const int share = surplus / levels;
                if (share > 0) {
                    for (int l = cell->FirstLevel; l < cell->LastLevel; ++l)
                        LevelHeights[std::size_t(l)] += share;
                }
                LevelHeights[std::size_t(cell->LastLevel)]
                    += surplus - share * (cell->LastLevel - cell->FirstLevel);
            }
        }
        // Runs after all levels are final, because a cell handled early may stand on a level that
        // a later one raised.
        for (auto &cell : m_cells) {
            if (!cell->Visible)
                continue;
            if (cell->HeightKind == chtOneLevel && cell->FirstLevel >= 0
                && cell->FirstLevel <= MaxLevel)
                cell->Height = LevelHeights[std::size_t(cell->FirstLevel)];
            else if (cell->HeightKind == chtFix)
                cell->Height = levelSum(*cell);
        }
    }
    // Tops: below the lowest cell before it over the same columns.
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        TVirCell &cell = *m_cells[i];
        if (!cell.Visible)
            continue;
        cell.Top = 0;
        if (cell.FirstLevel <= 0)
            continue;
        // Looks only at cells added earlier, whose tops are already known, so an upper cell must
        // be added before the ones beneath it.
        for (std::size_t j = 0; j < i; ++j) {
            const TVirCell &before = *m_cells[j];
            if (before.Visible && before.FirstCol <= cell.LastCol
                && before.LastCol >= cell.FirstCol)
                cell.Top = std::max(cell.Top, before.Top + before.Height);
        }
    }
    int n = 0;
    bool anyVisible = false;
    for (auto &cell : m_cells) {
        if (!cell->Visible)
            continue;
        anyVisible = true;
        // In the last row of a span, where RowSpan 3 meets RowSpanDone 2, a cell with no height
        // yet gets room for all its remaining lines, since no further row will print them.
        if (cell->Height < 1 && cell->RowSpan > 0 && cell->RowSpan <= cell->RowSpanDone + 1)
            cell->Height = cellLineCount(*cell);
        n = std::max(n, cell->Top + cell->Height);
    }
    // A row whose visible cells are all empty still takes one line.
    if (anyVisible)
        n = std::max(n, 1);
    for (auto &cell : m_cells) {
        if (!cell->Visible)
            continue;
        // Possible only now that the row height is known; the cell's measured height has already
        // counted towards it.
        if (cell->HeightKind == chtToEnd)
            cell->Height = n - cell->Top;
        if (cell->RowSpan > 0) {
            if (cell->RowSpanDone < 1)
                cell->TextOffset = 0;
            // Vertical alignment is not applied to spanning cells; in later rows the offset stays
            // as Measure took it from CarryOffset.
            continue;
        }
        // Height 7 with a top and a bottom line and 2 lines of text: middle gives 1 + 3 / 2 = 2,
        // so the odd blank line falls below the text, and bottom gives 7 - 1 - 2 = 4, just above
        // the bottom line.
        const int t = cell->TopLine.empty() ? 0 : 1;
        const int b = cell->BottomLine.empty() ? 0 : 1;
        const int c = cellLineCount(*cell);
        switch (cell->Prop().VAlign) {
        case vaMiddle:
            cell->TextOffset = t + (cell->Height - t - b - c) / 2;
            break;
        case vaBottom:
            cell->TextOffset = cell->Height - b - c;
            break;
        default:
            cell->TextOffset = 0;
            break;
        }
    }
    return n;
}

AnsiString TVirRow::RenderText(int lineCount)
{
    AnsiString out;
    // Plain output puts the unwrapped texts side by side with their separators, with no padding
    // and no line breaks of its own.
    if (!ColumnLayout) {
        for (const auto &cell : m_cells) {
            if (!cell->Visible)
                continue;
            out += cell->CurLeftSep();
            out += cell->Text();
            out += cell->CurRightSep();
        }
        return out;
    }
    if (PrintTopLine && !TopLine.empty()) {
        out += TopLine;
        out += kRowLineBreak;
    } else if (HasSepThresholds) {
        bool written = false;
        for (auto &cell : m_cells) {
            if (!cell->Visible)
                continue;
            const int c = int(cell->Lines.size());
            // A cell with more lines than its limit changes to its alternative separators: with a
            // limit of 3, the fourth line triggers it. Every visible cell is checked, while the
            // separator line above is written once, for the first cell over its own limit.
            cell->UseAltSeps = cell->HorSepLines >= 0 && c > cell->HorSepLines;
            if (!written && cell->VerSepLines >= 0 && c > cell->VerSepLines
                && !cell->VerSepTop.empty()) {
                out += cell->VerSepTop;
                out += kRowLineBreak;
                written = true;
            }
        }
    }
    const auto piece = [&out](const TVirCell &cell, int line) {
        const int k = line - cell.Top;
        const int c = int(cell.Lines.size());
        // Lines outside the text's window go to BlankLine, which still writes something as wide as
        // the cell, so the cells to the right stay in their columns.
        if (k >= cell.TextOffset && k < cell.TextOffset + c) {
            out += cell.CurLeftSep();
            const AnsiString &text = cell.Lines[std::size_t(k - cell.TextOffset)];
            const int width = std::max(cell.Width, 0);
            switch (cell.Prop().HAlign) {
            case haCenter:
                out += CenterText(text, width);
                break;
            case haRight:
                out += RightText(text, width);
                break;
            default:
                out += LeftText(text, width);
                break;
            }
            out += cell.CurRightSep();
        } else {
            cell.BlankLine(out, k);
        }
    };
    const int columns = MaskCols ? MaskCols->Count() : 0;
    // The visible cells by their first column, in list order: a line looks only at the cells
    // that start where it stands.
    std::vector<std::vector<const TVirCell *>> byColumn;
    if (!SingleLevel) {
        byColumn.resize(std::size_t(std::max(columns, 0)));
        for (const auto &cell : m_cells) {
            if (cell->Visible && cell->FirstCol >= 0 && cell->FirstCol < columns)
                byColumn[std::size_t(cell->FirstCol)].push_back(cell.get());
        }
    }
    for (int line = 0; line < lineCount; ++line) {
        if (!SingleLevel) {
            int c = 0;
            while (c < columns) {
                const TVirCell *found = nullptr;
                for (const TVirCell *cell : byColumn[std::size_t(c)]) {
                    // Cells starting in the same column are told apart by their vertical extent;
                    // should two overlap, the one added first is printed.
                    if (cell->Top <= line && line < cell->Top + cell->Height) {
                        found = cell;
                        break;
                    }
                }
                if (!found)
                    break;
                piece(*found, line);
                // Continues after the cell's last column. The c + 1 makes sure the loop moves on
                // even if LastCol lies before the current column.
                c = std::max(found->LastCol + 1, c + 1);
            }
        } else {
            // With a single level the list order is the print order and columns are not checked,
            // so cells must have been added from left to right.
            for (const auto &cell : m_cells) {
                if (cell->Visible && cell->Top <= line && line < cell->Top + cell->Height)
                    piece(*cell, line);
            }
        }
        // Breaks stand only between lines; a bottom line brings its own, and the row ends without
        // one.
        if (line < lineCount - 1)
            out += kRowLineBreak;
    }
    if (PrintBottomLine && !BottomLine.empty()) {
        out += kRowLineBreak;
        out += BottomLine;
    } else if (HasSepThresholds) {
        // Closing counterpart of the threshold line at the top: the first visible cell over its
        // limit that has a bottom separator supplies it, and the break ensures a single line for
        // the row.
        for (const auto &cell : m_cells) {
            if (cell->Visible && cell->VerSepLines >= 0
                && int(cell->Lines.size()) > cell->VerSepLines && !cell->VerSepBottom.empty()) {
                out += kRowLineBreak;
                out += cell->VerSepBottom;
                break;
            }
        }
    }
    return out;
}

} // namespace kiv
