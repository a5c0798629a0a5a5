#include "platform/core/floattext.h"
#include "reports/build/kivvorn_virrow.h"
#include "reports/output/kivvorncells.h"
#include "reports/output/kivvornrepclasses.h"

namespace kiv {

namespace {

bool rtfColorSet(std::int32_t color)
{
    return color != -1 && color != kCellNoColor;
}

} // namespace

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

AnsiString TVirRow::HtmlRow()
{
    AnsiString out;
    TRepStyles fallback(rtHTML);
    TRepStyles &styles = Styles ? *Styles : fallback;
    int level = -1;
    for (auto &owned : m_cells) {
        TVirCell &cell = *owned;
        if (!cell.Visible)
            continue;
        for (; level < cell.FirstLevel; ++level)
            HtmlRowStart(out, RowProp);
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
    if (position > 0)
        defs += "\\cellx" + std::to_string(position) + " ";
}

int TVirRow::RtfCellRight(int lastCol, int rightInset) const
{
    std::int64_t right = 0;
    if (MaskCols)
        for (int i = 0; i <= lastCol && i < MaskCols->Count(); ++i)
            right += MaskCols->GetItem(i).Width;
    return int(right - rightInset / 2);
}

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
                rtfFillMerged(texts, defs, lastCol, pageCols, i);
                out += texts + "{\\trowd " + defs + "\\row}\r\n";
            }
            texts.clear();
            defs.clear();
            level = cell.FirstLevel;
            lastCol = -1;
        }
        rtfFillMerged(texts, defs, lastCol, cell.FirstCol, i);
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

    const bool pageBreak = state.PageBreakPending;
    state.PageBreakPending = false;
    AnsiString name = pageBreak ? "rowPageBreak" : "RD";
    if (state.RowHeight) {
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

void CheckOdsHeaderRows(AnsiString &line, TOdsRowState &state, int r)
{
    const int sheetRow = state.LineCount + r + 1;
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

void InstallMarkupRowWriters()
{
    SetRowWriter(rtHTML, [](TVirRow &row) { return row.HtmlRow(); });
    SetRowWriter(rtRTF, [](TVirRow &row) { return row.RtfRow(); });
}

} // namespace kiv
