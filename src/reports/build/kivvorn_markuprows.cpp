/*
 * Turns one built report row, a list of cells with levels, column ranges and styles, into HTML,
 * RTF, Excel HTML or flat ODS markup. HTML and RTF pass over the cells once and start a table row
 * when the level rises. The two sheet formats share SpreadsheetRow, which first places the cells
 * on sheet rows, splitting long texts, and then writes one sheet row after another. Each writer
 * advances RowSpanDone of spanning cells, so a row must be written once and in report order. The
 * ODS state carries open groups, a pending page break and the header rows from row to row.
 */
#include "platform/core/floattext.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_virrow.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/output/kivvorncells.h"
#include "reports/output/kivvornrepclasses.h"

#include <algorithm>

namespace kiv {

namespace {

// Two different values mean that no colour is set; for both, RtfCellDef leaves the colour word
// out.
bool rtfColorSet(std::int32_t color)
{
    return color != -1 && color != kCellNoColor;
}

} // namespace

// Opens the style attribute at the first property that needs it and closes its quote only then. A
// hidden row of outline level 2 gives "<tr style='display:none;mso-outline-level:2;'>", a plain
// row "<tr>".
void HtmlRowStart(AnsiString &text, const TRowProp &prop)
{
    bool open = false;
    if (prop.Hidden) {
        text += "<tr style='display:none;";
        open = true;
    } else {
        text += "<tr";
    }
    if (prop.OutlineLevel > 0) {
        if (!open)
            text += " style='";
        open = true;
        text += "mso-outline-level:" + std::to_string(prop.OutlineLevel) + ";";
    }
    if (open)
        text += "'";
    text += ">";
}

// How many rows a cell covers. An explicit RowSpan goes before the height kind; a fixed height
// counts both end levels, so levels 1 to 3 give 3, and a cell to the end runs through MaxLevel.
int TVirRow::SpanLevels(const TVirCell &cell) const
{
    if (cell.RowSpan > 0)
        return cell.RowSpan;
    if (cell.HeightKind == chtFix)
        return cell.LastLevel - cell.FirstLevel + 1;
    if (cell.HeightKind == chtToEnd)
        return MaxLevel - cell.FirstLevel + 1;
    return 1;
}

// Needs the cells in rising order of FirstLevel, because a row once begun is never returned to.
// The row and cell ends are left to the HTML parser, which closes them at the next start.
AnsiString TVirRow::HtmlRow()
{
    AnsiString out;
    out.reserve(m_cells.size() * 48 + 32);
    TRepStyles fallback(rtHTML);
    TRepStyles &styles = Styles ? *Styles : fallback;
    int level = -1;
    for (auto &owned : m_cells) {
        TVirCell &cell = *owned;
        if (!cell.Visible)
            continue;
        // Starts a row for each level passed, also for those where no cell begins, since the
        // RowSpan counts of the cells above include them.
        for (; level < cell.FirstLevel; ++level)
            HtmlRowStart(out, RowProp);
        // A cell of a span is written only in the first row of the span; its RowSpan attribute
        // covers the later ones, where a second cell would push the rest to the right.
        if (cell.RowSpanDone < 1) {
            AnsiString attrs;
            if (cell.LastCol > cell.FirstCol)
                attrs = "ColSpan=" + std::to_string(cell.LastCol - cell.FirstCol + 1);
            const int levels = SpanLevels(cell);
            if (levels > 1) {
                if (!attrs.empty())
                    attrs += ' ';
                attrs += "RowSpan=" + std::to_string(levels);
            }
            HtmlCell(out, cell.Text(), attrs, cell.Prop(), styles);
        }
        if (cell.RowSpan > 0)
            cell.RowSpanDone += MaxLevel + 1;
    }
    return out;
}

// Writes a cell into two texts at once: its content into texts, its definition into defs. RTF
// pairs the two by order, so both must grow together, cell by cell.
void RtfCellDef(AnsiString &texts, AnsiString &defs, int position, const AnsiString &text,
    const TCellProp &p, TRepColors *colors, const TTextSizes *fonts)
{
    texts += "{";
    texts += p.HAlign == haLeft ? "\\ql" : p.HAlign == haRight ? "\\qr" : "\\qc";
    if (p.Rotation == 90)
        defs += "\\cltxbtlr";
    else if (p.Rotation == -90)
        defs += "\\cltxtbrl";
    defs += p.VAlign == vaTop  ? "\\clvertalt"
        : p.VAlign == vaBottom ? "\\clvertalb"
                               : "\\clvertalc";
    if (p.StyleSet)
        RtfStyleWords(texts, p.FontStyle);
    if (colors && rtfColorSet(p.FontColor))
        colors->AddColorRef(texts, p.FontColor);
    // An unknown or unnamed font takes the default font, number 0: "\f" alone is no word.
    AnsiString number;
    if (fonts && !p.FontName.empty())
        fonts->RtfFontNo(number, p.FontName);
    texts += "\\f" + (number.empty() ? AnsiString("0") : number);
    if (p.FontSize > 0)
        texts += "\\fs" + std::to_string(p.FontSize);
    texts += " " + text + "\\cell}";
    if (colors && rtfColorSet(p.BgColor))
        defs += "\\clcbpat" + colors->IndexStr(p.BgColor);
    if (colors)
        colors->CellBordersRTF(defs, p.Borders);
    // The cellx word ends a cell's definition, so alignment, shading and borders have to stand
    // before it.
    if (position > 0)
        defs += "\\cellx" + std::to_string(position) + " ";
}

// RTF gives the right edge of a cell, not its width, hence the sum from column 0. Widths 1000 and
// 1500 with an inset of 30 give 2500 - 15 = 2485 for column 1.
int TVirRow::RtfCellRight(int lastCol, int rightInset) const
{
    std::int64_t right = 0;
    if (MaskCols)
        for (int i = 0; i <= lastCol && i < MaskCols->Count(); ++i)
            right += MaskCols->GetItem(i).Width;
    return int(right - rightInset / 2);
}

// Fills the columns strictly between a and b with empty, vertically merged cells for earlier cells
// that reach down into this row. RTF, unlike HTML, needs a cell there too, or the next ones would
// move left. The index bounds the search to the cells before it.
void TVirRow::rtfFillMerged(AnsiString &texts, AnsiString &defs, int a, int b, int index) const
{
    if (b - a <= 1)
        return;
    const AnsiString empty;
    if (b - a == 2) {
        // The one missing column belongs to a cell of an earlier level. Without one the
        // merge mark would fall on the next cell, so nothing is written.
        for (int j = index - 1; j >= 0; --j) {
            const TVirCell &above = *m_cells[std::size_t(j)];
            if (above.Visible && above.FirstCol > a && above.LastCol < b) {
                defs += "\\clvmrg";
                RtfCellDef(texts, defs, RtfCellRight(b - 1, above.RightInset), empty, above.Prop(),
                    RtfColors, RtfFonts);
                return;
            }
        }
        return;
    }
    if (index < 1)
        return;
    const int level = m_cells[std::size_t(index - 1)]->FirstLevel;
    int c = a + 1;
    // Goes from cell to cell, not column by column. With a = 0 and b = 4, a cell over columns 1 to
    // 2 and one in column 3 give two marks. At the first column that no earlier cell fills the
    // walk ends, and the rest of the gap stays open.
    while (c < b) {
        const TVirCell *found = nullptr;
        for (int j = 0; j < index && !found; ++j) {
            const TVirCell &cell = *m_cells[std::size_t(j)];
            if (!cell.Visible || cell.FirstCol != c)
                continue;
            const bool reaches = cell.HeightKind == chtToEnd
                || (cell.HeightKind == chtFix
                    && (cell.RowSpan > 0
                            ? level <= cell.FirstLevel + cell.RowSpan - cell.RowSpanDone
                            : cell.FirstLevel <= level && level <= cell.LastLevel));
            if (reaches)
                found = &cell;
        }
        if (!found)
            return;
        defs += "\\clvmrg";
        RtfCellDef(texts, defs, RtfCellRight(found->LastCol, found->RightInset), empty,
            found->Prop(), RtfColors, RtfFonts);
        c = found->LastCol + 1;
    }
}

// Collects texts and defs for one level and puts them out together when a cell of a higher level
// comes, the texts before the row definition. It relies on cells sorted by level and, within a
// level, by column.
AnsiString TVirRow::RtfRow()
{
    AnsiString out;
    AnsiString texts;
    AnsiString defs;
    int level = -1;
    int lastCol = -1;
    const int pageCols = MaskCols ? MaskCols->Count() : 0;
    for (int i = 0; i < Count(); ++i) {
        TVirCell &cell = *m_cells[std::size_t(i)];
        if (!cell.Visible)
            continue;
        if (cell.FirstLevel > level) {
            if (level >= 0) {
                // The gap at the right end is known only when the level ends, so it is filled up
                // to the page's column count just before the row is put out.
                rtfFillMerged(texts, defs, lastCol, pageCols, i);
                out += texts + "{\\trowd " + defs + "\\row}\r\n";
            }
            texts.clear();
            defs.clear();
            level = cell.FirstLevel;
            lastCol = -1;
        }
        rtfFillMerged(texts, defs, lastCol, cell.FirstCol, i);
        // The first row of a span opens the vertical merge and the later ones continue it.
        // Continued cells are therefore written here, where HtmlRow leaves them out.
        if (SpanLevels(cell) > 1)
            defs += cell.RowSpanDone < 1 ? "\\clvmgf" : "\\clvmrg";
        RtfCellDef(texts, defs, RtfCellRight(cell.LastCol, cell.RightInset), cell.Text(),
            cell.Prop(), RtfColors, RtfFonts);
        lastCol = cell.LastCol;
        if (cell.RowSpan > 0)
            cell.RowSpanDone += MaxLevel + 1;
    }
    if (level >= 0) {
        rtfFillMerged(texts, defs, lastCol, pageCols, Count());
        out += texts + "{\\trowd " + defs + "\\row}";
    }
    return out;
}

AnsiString CloseOdsRowGroups(int count)
{
    AnsiString text;
    for (int i = 0; i < count; ++i)
        text += "</table:table-row-group>\r\n";
    return text;
}

AnsiString OdsRowHeightStyle(const AnsiString &base, double heightMm)
{
    AnsiString height = toAnsi(FloatToStrPoint(heightMm));
    for (char &c : height)
        if (c == '.')
            c = '_';
    return base + "_h" + height;
}

// Opens or closes row groups until their depth equals the row's outline level. From depth 1, a row
// of level 3 opens two groups, and a following row of level 0 closes three. The groups stay open
// between calls, with state.GroupLevel as their count.
void OdsRowStart(
    AnsiString &line, const TRowProp &prop, TOdsRowState &state, int r, TRepStyles *styles)
{
    const int level = prop.OutlineLevel < 0 ? 0 : prop.OutlineLevel;
    if (level >= 1 && level > state.GroupLevel)
        for (int i = state.GroupLevel; i < level; ++i)
            line += "<table:table-row-group>\r\n";
    else if (level < state.GroupLevel)
        line += CloseOdsRowGroups(state.GroupLevel - level);
    state.GroupLevel = level;

    // The pending break is taken by the first sheet row written and cleared at once, so further
    // sheet rows of the same report row don't break again.
    const bool pageBreak = state.PageBreakPending;
    state.PageBreakPending = false;
    AnsiString name = pageBreak ? "rowPageBreak" : "RD";
    if (state.RowHeight) {
        // RowHeight is asked by the sheet row number counted from 1; a negative answer keeps the
        // common style. A style for a height is added just once, under the name that also tells
        // whether the page breaks.
        const double height = state.RowHeight(state.LineCount + 1 + r);
        if (height >= 0) {
            name = OdsRowHeightStyle(name, height);
            if (styles && styles->IndexOfName(name) < 0) {
                AnsiString style;
                OdsRowStyle(style, name, pageBreak, height);
                styles->AddText(name, style, false);
            }
        }
    }
    line += prop.Hidden ? "<table:table-row table:visibility=\"collapse\"" : "<table:table-row";
    line += " table:style-name=\"" + name + "\">";
}

// Works on one finished sheet row, so that the opening tag can be put in front of it and the
// closing tag behind it. When the first and the last header row are the same, the line gets both.
void CheckOdsHeaderRows(AnsiString &line, TOdsRowState &state, int r)
{
    const int sheetRow = state.LineCount + r + 1;
    // The header begins either at a set sheet row number or at a level and layer. Whichever comes
    // first clears both conditions, so the tag is opened once.
    if ((state.ThroughFirstRow >= 1 && sheetRow == state.ThroughFirstRow)
        || (state.ThroughFirstLayer != TOdsRowState::kThroughDone
            && state.CurrentLevel == state.ThroughFirstLevel
            && state.CurrentLayer == state.ThroughFirstLayer)) {
        line.insert(0, "<table:table-header-rows>");
        state.ThroughFirstLayer = TOdsRowState::kThroughDone;
        state.ThroughFirstRow = 0;
    }
    if (state.ThroughLastRow > 0 && sheetRow == state.ThroughLastRow) {
        line += "</table:table-header-rows>";
        state.ThroughLastLayer = TOdsRowState::kThroughDone;
        state.ThroughLastRow = 0;
    }
}

// Closes a header whose end is given by level and layer. This has to wait until all sheet rows of
// the report row are written, as the closing layer may take several.
void EndOdsHeaderRows(AnsiString &text, TOdsRowState &state)
{
    if (state.ThroughLastLayer != TOdsRowState::kThroughDone
        && state.CurrentLevel == state.ThroughLastLevel
        && state.CurrentLayer == state.ThroughLastLayer) {
        text += "</table:table-header-rows>";
        state.ThroughLastLayer = TOdsRowState::kThroughDone;
        state.ThroughLastRow = 0;
    }
}

namespace {

enum TSheetPart { spNone, spFirst, spMiddle, spLast, spSingle };

// Tells which part of a cell falls on sheet row r. Height is the number of text pieces less one,
// and a negative one means nothing to write. With first row 0, offset 1 and height 2, row 0 is the
// first part, which also covers row 1, row 2 is the middle and row 3 the last.
TSheetPart sheetPart(const TVirCell &cell, int r)
{
    const bool continued = cell.RowSpan > 0 && cell.RowSpanDone > 0;
    if (cell.Height < 0)
        return spNone;
    // In a continued span with an offset left, the cell begun in an earlier report row still
    // covers this sheet row, so no part may start here.
    if (cell.FirstSheetRow == r && (!continued || cell.TextOffset < 1))
        return cell.Height == 0 ? spSingle : spFirst;
    const int lo = cell.FirstSheetRow + cell.TextOffset - (continued ? 1 : 0);
    const int hi = cell.FirstSheetRow + cell.TextOffset + cell.Height;
    if (lo < r && r < hi)
        return spMiddle;
    if (r == hi && (cell.Height > 0 || (continued && cell.TextOffset > 0)))
        return spLast;
    return spNone;
}

// Some attributes already end in a space, so one is added only where it is needed.
void addAttribute(AnsiString &attrs, const AnsiString &attribute)
{
    if (!attrs.empty() && attrs.back() != ' ')
        attrs += ' ';
    attrs += attribute;
}

// The cells opened in the text from the position on.
int countCells(const AnsiString &text, std::size_t from)
{
    int cells = 0;
    for (std::size_t at = text.find("<td", from); at != AnsiString::npos;
         at = text.find("<td", at + 3))
        ++cells;
    return cells;
}

// Sides count 0 left, 1 top, 2 right, 3 bottom. Width and line style are both cleared, so that
// neither is left to draw a line.
void clearSide(TCellProp &p, int side)
{
    p.Borders.Widths.Side(side) = 0;
    p.Borders.LineStyles[std::size_t(side)] = lsNone;
}

} // namespace

// Makes room for more sheet rows after row at: cells below it move down, cells that touch it grow,
// and cells that end before it stay. With at 0 and by 2, a cell on row 0 becomes 0 to 2 and one on
// row 1 moves to row 3.
void TVirRow::ShiftSheetRows(int at, int by)
{
    for (auto &owned : m_cells) {
        TVirCell &cell = *owned;
        if (!cell.Visible)
            continue;
        if (cell.FirstSheetRow > at) {
            cell.FirstSheetRow += by;
            cell.LastSheetRow += by;
        } else if (cell.LastSheetRow >= at) {
            cell.LastSheetRow += by;
        }
    }
}

// The offset is the number of free rows above the text. A span of 6 with two pieces has 6 - 1 - 1
// = 4 free rows: 0 for top, 2 for middle, 4 for bottom. It is computed in the span's first report
// row only; later rows use up what is left. Text taller than its space gives 0.
void TVirRow::ComputeSheetOffset(TVirCell &cell) const
{
    const auto byAlignment = [&cell](int free) {
        const TVAlign align = cell.Prop().VAlign;
        return align == vaTop ? 0 : align == vaMiddle ? free / 2 : free;
    };
    if (cell.RowSpan > 0) {
        if (cell.RowSpanDone == 0)
            cell.TextOffset = byAlignment(cell.RowSpan - cell.Height - 1);
    } else {
        cell.TextOffset = byAlignment((cell.LastSheetRow - cell.FirstSheetRow) - cell.Height);
    }
    cell.TextOffset = std::max(0, cell.TextOffset);
}

// Writes the next cell of sheet row r and returns false when none is left. The caller starts each
// sheet row with cursor 0 and passes it back unchanged between calls.
bool TVirRow::WriteNextSheetCell(AnsiString &out, int r, int &cursor, bool ods, TOdsRowState *state)
{
    TVirCell *chosen = nullptr;
    int coveredBefore = 0;
    // With a single level the cursor is an index into the cell list; otherwise it is a column
    // number, and the leftmost cell from there on is searched, because cells of different levels
    // are not in column order.
    if (SingleLevel) {
        if (cursor >= Count())
            return false;
        const int startCol = GetItem(cursor).FirstCol;
        for (; cursor < Count(); ++cursor) {
            if (sheetPart(GetItem(cursor), r) != spNone) {
                chosen = &GetItem(cursor++);
                break;
            }
        }
        if (!chosen)
            return false;
        coveredBefore = std::max(0, chosen->FirstCol - startCol);
    } else {
        for (auto &owned : m_cells) {
            TVirCell &cell = *owned;
            if (!cell.Visible || cell.FirstCol < cursor || sheetPart(cell, r) == spNone)
                continue;
            if (!chosen || cell.FirstCol < chosen->FirstCol)
                chosen = &cell;
        }
        if (!chosen)
            return false;
        coveredBefore = chosen->FirstCol - cursor;
        cursor = chosen->LastCol + 1;
    }
    TVirCell &cell = *chosen;
    const TSheetPart original = sheetPart(cell, r);
    TSheetPart part = original;
    const bool spanning = cell.RowSpan > 0;
    const bool continued = spanning && cell.RowSpanDone > 0;
    const int pieces = std::max(1, int(cell.Lines.size()));
    const bool lastOfSpan = cell.RowSpanDone + LastSheetRow + 1 >= cell.RowSpan;
    // sheetPart sees only this report row, while the text of a span may go on in the next ones.
    // The part is therefore corrected by the pieces still unwritten: a single row with more pieces
    // to come is the first or a middle part, not the whole cell.
    if (spanning) {
        if (part == spFirst && continued)
            part = pieces >= 2 ? spMiddle : spLast;
        else if (part == spLast && cell.Height + 1 < pieces)
            part = spMiddle;
        else if (part == spSingle && !continued)
            part = cell.Height + 1 < pieces ? spFirst : spSingle;
        else if (part == spSingle)
            part = cell.Height + 1 < pieces ? spMiddle : spLast;
    }

    AnsiString attrs;
    int coveredAfter = 0;
    const bool overColumns = cell.LastCol > cell.FirstCol;
    if (overColumns && !NoColSpan) {
        const int n = cell.LastCol - cell.FirstCol + 1;
        attrs = ods ? "table:number-columns-spanned=\"" + std::to_string(n) + "\""
                    : "ColSpan=" + std::to_string(n);
        coveredAfter = n - 1;
    }
    // The first piece also covers the free rows above the text, and the last piece the rows left
    // below it. With a span of 6 and 3 rows done, a last piece on row 0 covers 6 - 3 - 0 = 3.
    int m = 1;
    switch (part) {
    case spFirst:
        m = cell.TextOffset + 1;
        break;
    case spSingle:
        m = spanning ? cell.RowSpan : cell.LastSheetRow - cell.FirstSheetRow + 1;
        break;
    case spLast:
        m = spanning ? cell.RowSpan - cell.RowSpanDone - r : cell.LastSheetRow - r + 1;
        break;
    default:
        break;
    }
    if (m > 1) {
        addAttribute(attrs,
            ods ? "table:number-rows-spanned=\"" + std::to_string(m) + "\""
                : "RowSpan=" + std::to_string(m));
    }
    const TCellProp &prop = cell.Prop();
    bool spill = false;
    // For a cell one row high, Excel is told not to merge the columns, and the text runs over its
    // neighbours instead. Right-aligned text gets real empty cells in front of it, without a
    // column span, but only in text format, as Excel does not let numbers run over.
    if (!ods && overColumns && m < 2 && (prop.Rotation == kRotationNotSet || prop.Rotation == 0)) {
        if (prop.HAlign <= haLeft && prop.Wrap != wWrap) {
            attrs += " style=\"mso-ignore:colspan;white-space:nowrap\" ";
        } else if (prop.HAlign == haCenter) {
            attrs += " style=\"mso-ignore:colspan;text-align:center-across\" ";
        } else if (prop.HAlign >= haRight && prop.Wrap != wWrap && prop.NumberFormat == "\\@") {
            attrs.clear();
            spill = true;
        }
    }
    if (!ods && !prop.FormulaText.empty()) {
        // A double quote of the formula would end the attribute.
        AnsiString formula;
        for (const char c : prop.FormulaText)
            formula += c == '"' ? AnsiString("&quot;") : AnsiString(1, c);
        addAttribute(attrs, "x:fmla=\"" + formula + "\"");
    }

    TRepStyles fallback(ods ? rtFlatODS : rtHExcel);
    TRepStyles &styles = Styles ? *Styles : fallback;
    // The properties come by value because SetOdsValue changes them for this one cell.
    const auto writeCell = [&](const AnsiString &text, const AnsiString &attributes, TCellProp p) {
        if (!ods) {
            ExcelHtmlCell(out, text, attributes, p, styles);
            return;
        }
        // The cast is unchecked: in ODS output the owner of a cell must be a TCol or null.
        const TCol *column = static_cast<const TCol *>(cell.Owner);
        if (column && column->ValueRef)
            SetOdsValue(p, *column->ValueRef, column->DataType);
        const bool showsText = !column || column->ShowText;
        OdsCell(out, text, attributes, coveredAfter, p, styles, coveredBefore, showsText,
            state && state->WritingHeadRow);
    };
    if (cell.Lines.empty()) {
        if (!spill) {
            writeCell(cell.Text(), attrs, prop);
            return true;
        }
        // The text right-aligned in the last column, empty cells before it.
        const int k = cell.LastCol - cell.FirstCol;
        // Inner sides are cleared so that the separate cells look like one frame. Over columns 2
        // to 4, two empty cells come first: one loses its right side, the other both, and the text
        // cell its left.
        for (int i = 0; i < k; ++i) {
            TCellProp empty = prop;
            clearSide(empty, 2);
            if (i > 0)
                clearSide(empty, 0);
            writeCell({}, attrs, empty);
        }
        TCellProp last = prop;
        if (k > 0)
            clearSide(last, 0);
        writeCell(cell.Text(), attrs, last);
        return true;
    }
    TCellProp own = prop;
    // Pieces of one text must look like one cell, so borders stay only at its outer top and
    // bottom. A span that continues below this report row also has no bottom line yet.
    if (part == spFirst || part == spMiddle
        || (spanning && !lastOfSpan && r + m - 1 <= LastSheetRow))
        clearSide(own, 3);
    if (part == spMiddle || part == spLast || continued)
        clearSide(own, 1);
    // The index follows the uncorrected part, because pieces written in earlier report rows are
    // already gone from Lines; the first one left is always number 0.
    int index = 0;
    if (original == spMiddle)
        index = r - cell.FirstSheetRow - cell.TextOffset;
    else if (original == spLast)
        index = cell.Height;
    // A centred text cut into pieces is drawn together: the first piece sinks to the bottom of its
    // rows and the last rises to the top, so no gap opens between them and the middle ones.
    if (own.VAlign == vaMiddle && part == spFirst)
        own.VAlign = vaBottom;
    else if (own.VAlign == vaMiddle && part == spLast)
        own.VAlign = vaTop;
    if (index < 0)
        return true;
    writeCell(
        index < int(cell.Lines.size()) ? cell.Lines[std::size_t(index)] : AnsiString(), attrs, own);
    return true;
}

// Works in fixed steps: sheet rows from levels, splitting, growing, offsets and heights, writing,
// and last the bookkeeping of spans. The offsets need the grown rows, and the writing needs
// LastSheetRow.
AnsiString TVirRow::SpreadsheetRow(bool ods, TOdsRowState *state)
{
    TOdsRowState fresh;
    if (ods && !state)
        state = &fresh;
    bool grows = false;
    for (auto &owned : m_cells) {
        TVirCell &cell = *owned;
        if (!cell.Visible)
            continue;
        cell.FirstSheetRow = cell.FirstLevel;
        // A span counts here only with its share in this report row, up to MaxLevel; its remaining
        // rows come with later report rows.
        cell.LastSheetRow = cell.RowSpan > 0 ? MaxLevel : cell.FirstLevel + SpanLevels(cell) - 1;
        const TCellProp &p = cell.Prop();
        const bool maySplit = cell.MaySplit || p.SplitType == cstBreak || p.SplitType == cstWrap;
        // A continued span is not split again, since its Lines hold the pieces that are still to
        // be written.
        if (maySplit && !(cell.RowSpan > 0 && cell.RowSpanDone != 0)) {
            cell.Lines.clear();
            const int pieces = SplitText(&cell.Lines, cell.Text(), "<BR>", p.SplitType,
                p.SplitLength == kSplitLengthNotSet ? 0 : p.SplitLength);
            cell.IsSplit = pieces > 1;
            cell.Height = pieces - 1;
            grows = grows || cell.Height > 0;
        } else {
            cell.Height = 0;
        }
    }
    // A text with more pieces than its cell has rows lengthens the sheet rows at the cell's end.
    // Three pieces in a one-row cell add two rows, and neighbours on that row grow along.
    if (grows) {
        for (auto &owned : m_cells) {
            TVirCell &cell = *owned;
            const int extra = cell.Height - (cell.LastSheetRow - cell.FirstSheetRow);
            if (cell.Visible && extra > 0)
                ShiftSheetRows(cell.LastSheetRow, extra);
        }
    }
    LastSheetRow = 0;
    bool anyVisible = false;
    for (auto &owned : m_cells) {
        TVirCell &cell = *owned;
        if (!cell.Visible)
            continue;
        anyVisible = true;
        ComputeSheetOffset(cell);
        if (cell.RowSpan > 0) {
            // Only the rows below the offset can take text in this report row, and no more than
            // the pieces left.
            cell.Height = (cell.LastSheetRow - cell.FirstSheetRow) - cell.TextOffset;
            cell.SpanLag = 0;
            if (cell.IsSplit) {
                cell.Height = std::min(cell.Height, int(cell.Lines.size()) - 1);
                // The offset reaches past this report row, yet the cell must open here. Its first
                // piece is written now, and SpanLag notes that one row more than the offset is
                // covered.
                if (cell.RowSpanDone <= 0 && cell.Height < 0) {
                    cell.Height = 0;
                    cell.SpanLag = 1;
                }
            } else if (cell.RowSpanDone > 0) {
                cell.Height = -1;
            } else {
                // An unsplit text is one piece, written once over the whole span.
                cell.SpanLag = cell.Height < 0 ? 1 : 0;
                cell.Height = 0;
            }
        } else {
            LastSheetRow = std::int16_t(std::max<int>(LastSheetRow, cell.LastSheetRow));
        }
    }
    AnsiString result;
    // Without a visible cell no sheet row is written, but a header that ends at this level and
    // layer must still be closed.
    if (!anyVisible) {
        LastSheetRow = -1;
        if (ods)
            EndOdsHeaderRows(result, *state);
        return result;
    }
    for (int r = 0; r <= LastSheetRow; ++r) {
        int cursor = 0;
        if (!ods) {
            const std::size_t start = result.size();
            HtmlRowStart(result, RowProp);
            while (WriteNextSheetCell(result, r, cursor, false, nullptr)) { }
            // A row of one cell left open (a group's head text) ran into the next row when an
            // office suite read the sheet.
            if (countCells(result, start) == 1)
                result += "</td>";
            continue;
        }
        AnsiString line;
        OdsRowStart(line, RowProp, *state, r, Styles);
        while (WriteNextSheetCell(line, r, cursor, true, state)) { }
        line += "</table:table-row>";
        CheckOdsHeaderRows(line, *state, r);
        result += line;
    }
    if (ods)
        EndOdsHeaderRows(result, *state);
    for (auto &owned : m_cells) {
        TVirCell &cell = *owned;
        if (!cell.Visible || cell.RowSpan <= 0)
            continue;
        if (cell.Height >= 0 && cell.IsSplit) {
            const auto written
                = std::min<std::size_t>(std::size_t(cell.Height) + 1, cell.Lines.size());
            cell.Lines.erase(cell.Lines.begin(), cell.Lines.begin() + std::ptrdiff_t(written));
        }
        cell.RowSpanDone += LastSheetRow + 1;
        // The opened cell covers the offset plus its own row, which SpanLag accounts for. For two
        // centred pieces in a span of 6 the offset is 2; after a first report row of 2 sheet rows,
        // 2 - (2 - 1) = 1 row is still covered, and the second piece follows after that.
        if (cell.TextOffset > 0)
            cell.TextOffset = std::max(0, cell.TextOffset - (LastSheetRow + 1 - cell.SpanLag));
    }
    return result;
}

AnsiString TVirRow::ExcelRow()
{
    return SpreadsheetRow(false, nullptr);
}

// A state passed in goes before the row's own; with neither, SpreadsheetRow uses a temporary one,
// and groups and header marks are not carried to the next row.
AnsiString TVirRow::OdsRow(TOdsRowState *state)
{
    return SpreadsheetRow(true, state ? state : OdsState);
}

void InstallMarkupRowWriters()
{
    SetRowWriter(rtHTML, [](TVirRow &row) { return row.HtmlRow(); });
    SetRowWriter(rtRTF, [](TVirRow &row) { return row.RtfRow(); });
    SetRowWriter(rtHExcel, [](TVirRow &row) { return row.ExcelRow(); });
    SetRowWriter(rtFlatODS, [](TVirRow &row) { return row.OdsRow(); });
}

} // namespace kiv
