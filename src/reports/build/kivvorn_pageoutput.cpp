/*
 * Turns the prepared heads, texts, totals and body rows of a report into output lines, separately
 * for each horizontal page, and opens or closes the table around them as the report type needs.
 * Rows are rendered by rowText and level texts by WriteTextBlock, and both end in WritePageLine,
 * which applies the letter case, the line ends and the capture for repeated copies. What must
 * survive from one line to the next lives in env.Run: the current section, open ODS groups and
 * header rows, and marks for frozen and title rows that are used up as they are passed.
 * StartSheetSections therefore has to fill those marks before WriteGroupHeads writes the heads;
 * body rows and WriteGroupTail follow. JoinPages finally appends the further pages to the first
 * one and settles the table action each of them had put off.
 */
#include "reports/build/kivvorn_pageoutput.h"

#include "platform/core/codepage.h"
#include "platform/core/floattext.h"
#include "reports/build/kivvorn_mainsaves.h"
#include "reports/build/kivvorn_stylesections.h"
#include "reports/build/kivvorn_virrow.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornvalues.h"
#include "reports/output/kivvornformatstring.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

namespace kiv {

namespace {

// The test relies on the markup types standing side by side in the enumeration, with rtHTML first
// and rtFlatODS last; a type inserted between them counts as markup.
bool isMarkupType(int reportType)
{
    return reportType >= rtHTML && reportType <= rtFlatODS;
}

TPartPage &outPartPage(TOutputEnv &env, int page)
{
    return *env.Page.Layout.PageInfo.at(std::size_t(page));
}

// The print-title (header) rows of the run as a flat ODS row writes them: the section being
// written (level 0 outside the levels) and what is still to begin or end.
void takeHeaderRows(TOutputEnv &env, TOdsRowState &state)
{
    const TPageOutRun &run = env.Run;
    state.CurrentLayer = run.CurrentLayer;
    state.CurrentLevel = std::max(env.Group.RunState.CurrentLevel, 0);
    state.ThroughFirstLayer = run.ThroughFirstLayer;
    state.ThroughFirstLevel = run.ThroughFirstLevel;
    state.ThroughLastLayer = run.ThroughLastLayer;
    state.ThroughLastLevel = run.ThroughLastLevel;
    state.ThroughFirstRow = run.ThroughFirstRow;
    state.ThroughLastRow = run.ThroughLastRow;
}

// A fragment that began or ended the header rows. An end that nothing began (the first
// section or row never came) is dropped: the file would not be well-formed.
void noteHeaderRows(TPageOutRun &run, AnsiString &text)
{
    static const AnsiString begin = "<table:table-header-rows>", end = "</table:table-header-rows>";
    const std::size_t began = text.find(begin), ended = text.find(end);
    if (!run.OdsHeaderRowsOpen && ended != AnsiString::npos
        && (began == AnsiString::npos || began > ended))
        text.erase(ended, end.size());
    // Open or not as the last of the two tags leaves them.
    const std::size_t lastBegin = text.rfind(begin), lastEnd = text.rfind(end);
    // A text with neither tag leaves the flag alone, so a row in the middle of the header rows
    // keeps them open. The search runs after the erase above, so a dropped end tag has no say:
    // with an end at 0 and a begin at 40, the flag becomes true whether or not it was set before.
    if (lastBegin != AnsiString::npos || lastEnd != AnsiString::npos)
        run.OdsHeaderRowsOpen
            = lastEnd == AnsiString::npos || (lastBegin != AnsiString::npos && lastBegin > lastEnd);
}

// Hands back just the layer and row marks; the levels and the current section stay as the run has
// them. The text then goes through noteHeaderRows, so the open flag follows the tags really
// present in it.
void giveHeaderRows(TOutputEnv &env, const TOdsRowState &state, AnsiString &text)
{
    TPageOutRun &run = env.Run;
    run.ThroughFirstLayer = TGroupLayer(state.ThroughFirstLayer);
    run.ThroughLastLayer = TGroupLayer(state.ThroughLastLayer);
    run.ThroughFirstRow = state.ThroughFirstRow;
    run.ThroughLastRow = state.ThroughLastRow;
    noteHeaderRows(run, text);
}

// A row's text; flat ODS rows carry the run's row groups, a pending page break and the first
// page's sheet row count from row to row, on every horizontal page (EndPageTable closes the
// groups left open). A page after the first writes a row after the first page's row of the
// same level, so the groups open and close on the first page and its rows sit inside them.
AnsiString rowText(TOutputEnv &env, TVirRow &row)
{
    if (env.Page.RunOut.ReportType != rtFlatODS)
        return row.GetRow();
    TPageOutRun &run = env.Run;
    TOdsRowState state;
    state.GroupLevel = run.OdsGroupLevel;
    state.PageBreakPending = run.OdsPageBreakPending;
    state.LineCount = env.Page.Pages.GetPage(0).LineCount;
    takeHeaderRows(env, state);
    if (!run.RowHeights.empty())
        state.RowHeight = [&env](int sheetRow) {
            // The row's place in its section: the first page's rows since the section began.
            const std::int64_t inSection = sheetRow - env.Run.SectionStartRow;
            double height = -1;
            return FindRowHeight(env, env.Run.CurrentLayer, sheetRow, inSection, height) ? height
                                                                                         : -1.0;
        };
    const TOutputRun *output = env.Group.Run ? OutputOf(*env.Group.Run) : nullptr;
    state.WritingHeadRow = output && output->WritingHeadRow;
    // The state lives on this call's stack, so the row's former pointer has to come back on both
    // ways out, the throwing one included; otherwise the row would keep a pointer to a dead
    // object.
    TOdsRowState *const before = row.OdsState;
    row.OdsState = &state;
    AnsiString text;
    try {
        text = row.GetRow();
    } catch (...) {
        row.OdsState = before;
        throw;
    }
    row.OdsState = before;
    // The run takes over the group level and the pending page break after GetRow has succeeded; a
    // row that throws leaves both as they were.
    run.OdsGroupLevel = state.GroupLevel;
    run.OdsPageBreakPending = state.PageBreakPending;
    giveHeaderRows(env, state, text);
    return text;
}

AnsiString changeSingleByteCase(std::string_view text, TLetterCase mode)
{
    return mode == TLetterCase::Upper ? cp1251UpperCase(text, Cp1251Case::Cyrillic)
                                      : cp1251LowerCase(text, Cp1251Case::Cyrillic);
}

// Case mapping in Unicode can change the number of bytes (a German sharp s becomes SS), so the
// result is a new text and not an edit in place.
AnsiString changeUtf8Case(std::string_view text, TLetterCase mode)
{
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const QByteArray changed = (mode == TLetterCase::Upper ? s.toUpper() : s.toLower()).toUtf8();
    return AnsiString(changed.constData(), std::size_t(changed.size()));
}

// Length of the markup item starting at i that keeps its case: a tag, an entity, an RTF
// control word or symbol; 0 for content.
std::size_t markupItemLength(std::string_view text, std::size_t i, int reportType)
{
    // Reads text[i] without a check, so i must lie inside the text.
    const char c = text[i];
    if (reportType == rtRTF) {
        if (c != '\\' || i + 1 >= text.size())
            return 0;
        const unsigned char next = static_cast<unsigned char>(text[i + 1]);
        // A character given in hex, such as \'e0, takes four characters: backslash, apostrophe and
        // two digits. The minimum keeps the length inside a text that is cut off in the middle of
        // it.
        if (next == '\'')
            return std::min<std::size_t>(4, text.size() - i);
        if (!std::isalpha(next))
            return 2;
        // A control word takes its letters, an optional minus, its digits and one closing space,
        // since RTF counts that space as part of the word. For "\fs24 Text" j moves from 1 to 3, 5
        // and 6, so 6 characters are kept and "Text" is content.
        std::size_t j = i + 1;
        while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j])))
            ++j;
        if (j < text.size() && text[j] == '-')
            ++j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
            ++j;
        if (j < text.size() && text[j] == ' ')
            ++j;
        return j - i;
    }
    if (c == '<') {
        // A tag that is never closed takes the rest of the text, so none of it changes case.
        const std::size_t end = text.find('>', i);
        return end == std::string_view::npos ? text.size() - i : end - i + 1;
    }
    if (c == '&') {
        // A lone ampersand is content: in "a & b" no semicolon follows directly and the result is
        // 0. For "&#171;" j stops at the semicolon in position 5 and the length is 6.
        std::size_t j = i + 1;
        if (j < text.size() && text[j] == '#')
            ++j;
        while (j < text.size() && std::isalnum(static_cast<unsigned char>(text[j])))
            ++j;
        if (j < text.size() && text[j] == ';' && j > i + 1)
            return j - i + 1;
    }
    return 0;
}

// The saved colours of the columns made red, by column.
struct TRedColumns
{
    std::vector<std::pair<TCellProp *, std::int32_t>> Saved;
    // A null style is ignored, so callers can pass a column's CurCellProp unchecked. The styles
    // saved here have to outlive this object, because its destructor writes to them.
    void MakeRed(TCellProp *prop)
    {
        if (!prop)
            return;
        Saved.emplace_back(prop, prop->FontColor);
        prop->FontColor = 255;
    }
    ~TRedColumns()
    {
        // Undone from the back because columns may share a style: the second save of a shared
        // style already holds 255, and the first one, restored last, brings back the true colour.
        for (auto it = Saved.rbegin(); it != Saved.rend(); ++it)
            it->first->FontColor = it->second;
    }
};

bool valueIsNegative(const Variant &value)
{
    // The numeric test comes first, so a text such as "-5" does not count as negative; zero does
    // not either.
    return VarIsNumeric(value) && value.toDouble() < 0;
}

void computeFormulaText(TOutputEnv &env, TCol &col, int page)
{
    // The formula is taken from CurCellProp and its text is stored in that same style, so the
    // caller has to choose the head, total or body style before calling this.
    TCellProp *prop = col.CurCellProp;
    if (!prop || !prop->FormulaCommands)
        return;
    prop->FormulaCommands->Apply(prop->FormulaText, env.Page.Pages.PageWidth,
        outPartPage(env, page).Width, col.Width, true, -1);
}

// Picks the text variant for a page: 0 for the first, 2 for the last, 1 for those between. Four
// pages give 0, 1, 1, 2, two pages give 0, 2, and a single page gives 0 because the first test
// wins.
int sequelIndex(int page, int count)
{
    if (page == 0)
        return 0;
    return page == count - 1 ? 2 : 1;
}

int placementSlot(TGroupLayer layer)
{
    switch (layer) {
    case glHText1:
        return 0;
    case glHText2:
        return 1;
    case glTText1:
        return 2;
    default:
        return 3;
    }
}

TSectionShow levelSection(const TGroupBy &g, TGroupLayer layer, int forParts, TRowHideType rule)
{
    // A negative slot means the layer has no visibility setting of its own; it then counts as
    // rhtNone and the rule alone decides in SectionDisplay.
    const int slot = LayerSlot(layer);
    const TRowHideType own = slot < 0 ? rhtNone : g.LayerVisibility[std::size_t(slot)];
    return SectionDisplay(own, rule, forParts, layer);
}

int layerOutline(const TGroupBy &g, TGroupLayer layer)
{
    const int slot = LayerSlot(layer);
    return slot < 0 ? 0 : g.LayerOutline[std::size_t(slot)];
}

// A level text (HTEXT1, HTEXT2, TTEXT1, TTEXT2) on a page, when the level has one for the
// page's sequel.
bool writeLevelText(TOutputEnv &env, int page, const TGroupBy &g, TGroupLayer layer, int level,
    int totalsLevel, bool hidden, bool checkHeaderRows)
{
    const bool tail = layer == glTText1 || layer == glTText2;
    const bool after = layer == glHText2 || layer == glTText2;
    const TGroupTextSlot &slot = g.TextSlots[std::size_t(
        TextSlotIndex(tail, after, sequelIndex(page, env.Page.Pages.Count())))];
    // The false result matters to the callers: they count rows from the page's last line, and with
    // nothing written that line would be counted a second time.
    if (!slot.Format)
        return false;
    (void)level;
    AnsiString text;
    const int width = outPartPage(env, page).Width;
    slot.Format->Apply(text, env.Page.Pages.PageWidth, width, width, false, totalsLevel);
    // An RTF text is a paragraph of its own: unended, it runs into the next one or into the
    // first cell of the table row that follows.
    if (env.Page.RunOut.ReportType == rtRTF)
        text += "\\par";
    WriteTextBlock(env, page, text, g.TextPlacement[std::size_t(placementSlot(layer))],
        layerOutline(g, layer), hidden, checkHeaderRows);
    return true;
}

void startCopy(TOutputEnv &env, int level)
{
    TPageOutPart &part = env.Part;
    // Capture stays off while the opening text is written, so that text is not repeated with every
    // copy; it is switched on as the last step.
    env.Group.Part.CopyCapture = false;
    if (part.CopyTextFirst)
        WritePageText(env, 0, part.CopyTextFirst, 0, 0, level, false, false);
    part.CopyBetween.clear();
    // The text between copies is rendered now, with the values the group has at its head, and
    // kept, because writeCopies needs it only after the group's tail.
    if (part.CopyTextBetween)
        part.CopyTextBetween->Apply(part.CopyBetween, env.Page.Pages.PageWidth,
            outPartPage(env, 0).Width, outPartPage(env, 0).Width, false, level);
    part.CopyLines.clear();
    part.CopyActive = true;
    env.Group.Part.CopyCapture = true;
}

void writeCopies(TOutputEnv &env, int level)
{
    TPageOutPart &part = env.Part;
    // Capture has to end before the first copy is written, or WritePageLine would add the copies'
    // own lines to CopyLines.
    env.Group.Part.CopyCapture = false;
    THVornPage &first = env.Page.Pages.GetPage(0);
    // The captured lines hold their own table tags, and writing them back does not move TableOpen,
    // while the text between copies may close the table. Each copy therefore ends by setting the
    // flag to what it was after the original.
    const bool open = first.TableOpen;
    const std::vector<AnsiString> captured = std::move(part.CopyLines);
    part.CopyLines.clear();
    // The original lines already stand in the output as the first copy, so a CopyCount of 3 runs
    // the loop for 2 and 3, and a count of 1 adds none.
    for (int copy = 2; copy <= part.CopyCount; ++copy) {
        if (!part.CopyBetween.empty())
            WriteTextBlock(env, 0, part.CopyBetween, 0, 0, false, false);
        for (const AnsiString &line : captured)
            WritePageLine(env, 0, line, pltTable);
        first.TableOpen = open;
    }
    if (part.CopyTextLast)
        WritePageText(env, 0, part.CopyTextLast, 0, 0, level, false, false);
    part.CopyActive = false;
}

// The row count that LevelTotal is given: TotalsAllRows for a total shown in a head, the level's
// own RowNoAll otherwise, and 0 for a level outside the groups.
int rowCountOf(TOutputEnv &env, int level)
{
    if (env.Group.RunState.InHead)
        return env.Group.Part.TotalsAllRows;
    if (level >= 0 && level < env.Group.Groups.Count())
        return env.Group.Groups.GetItem(level)->RowNoAll;
    return 0;
}

} // namespace

// Lines

AnsiString ChangeLineCase(const AnsiString &text, TLetterCase mode, int reportType)
{
    if (mode == TLetterCase::Stored)
        return text;
    if (!isMarkupType(reportType))
        return changeSingleByteCase(text, mode);
    const std::string_view view(text);
    AnsiString out;
    out.reserve(text.size());
    // Start of the content not yet written out. For "\b ab\par" in upper case, the item at 0 has
    // length 3 and moves this to 3; the item at 5 makes flush turn positions 3 and 4 into "AB" and
    // is then copied unchanged.
    std::size_t contentStart = 0;
    // Content is converted in whole stretches, not byte by byte. In UTF-8 the characters that
    // begin a tag or an entity never occur inside a longer character, so a stretch cannot cut one
    // in two.
    const auto flush = [&](std::size_t end) {
        if (end <= contentStart)
            return;
        const std::string_view content = view.substr(contentStart, end - contentStart);
        out += reportType == rtFlatODS ? changeUtf8Case(content, mode)
                                       : changeSingleByteCase(content, mode);
    };
    std::size_t i = 0;
    while (i < view.size()) {
        const std::size_t item = markupItemLength(view, i, reportType);
        if (item == 0) {
            ++i;
            continue;
        }
        flush(i);
        out.append(view.substr(i, item));
        i += item;
        contentStart = i;
    }
    // Writes the content after the last item, or the whole text when it holds no markup; without
    // this step it would be lost.
    flush(view.size());
    return out;
}

void WritePageLine(TOutputEnv &env, int page, const AnsiString &text, TPrintLayerType layer)
{
    THVornPage &p = env.Page.Pages.GetPage(page);
    TPageOutRun &run = env.Run;
    const int type = env.Page.RunOut.ReportType;
    const auto store = [&](const AnsiString &line) {
        if (env.Part.LineFeeds) {
            p.Lines.AddLine(line, true);
        } else if (env.Part.StickTail) {
            // The first line of a tail removes the end of the line before it and so continues that
            // line. The flag is cleared at once, so the tail's further lines do not stick as well.
            if (run.WritingTail) {
                p.Lines.ClearLastLineEnd();
                run.WritingTail = false;
            }
            p.Lines.AddLine(line, true);
        } else {
            p.Lines.AddLine(line, false);
        }
        // The line is captured after its case change and together with the RTF lines added below,
        // so a copy repeats what was really written.
        if (env.Group.Part.CopyCapture)
            env.Part.CopyLines.push_back(line);
    };
    // Only the first page's lines move LastLayer, and technical lines such as column definitions
    // or a table's end leave it alone, so a page break is still seen as the last layer when the
    // next row comes.
    if (layer != pltTechnical && page == 0 && layer != run.LastLayer) {
        // The page break's "\\pard" left the table: its rows go on only inside it again (a
        // reader drops the rows after the break otherwise).
        if (type == rtRTF && run.LastLayer == pltBreak && layer == pltTable) {
            store("\\par");
            store("\\intbl");
        }
        run.LastLayer = layer;
    }
    store(ChangeLineCase(text, env.Part.CaseMode, type));
}

// Tables

AnsiString EscapeXmlName(const AnsiString &name)
{
    // Made for a value between double quotes: ampersand, less-than and the double quote are
    // replaced, while greater-than and the apostrophe may stand there in XML and pass as they are.
    AnsiString out;
    for (const char c : name) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

AnsiString WriteExcelColList(TOutputEnv &env, int page)
{
    if (env.Run.NoColumnDefs)
        return {};
    AnsiString line;
    const TMaskSubCols &grid = outPartPage(env, page).MaskCols;
    for (const TMaskSubCol &col : grid.Items) {
        AnsiString style;
        if (!col.Visible)
            style += "display:none;";
        if (col.Level > 0)
            style += "mso-outline-level:" + std::to_string(col.Level) + ";";
        // A width that is not set or is negative writes neither property. Otherwise the number is
        // the width times 2.437587, so a Width of 100 gives 243.7587.
        if (col.WidthSet && col.Width >= 0)
            style += "mso-width-source:userset;mso-width-alt:"
                + toAnsi(FloatToStrPoint(col.Width * 2.437587)) + ";";
        // A column without any style still gets its element, because the elements belong to the
        // columns by position; leaving one out would shift the widths of those after it.
        line += style.empty() ? AnsiString("<col>") : "<col style='" + style + "'>";
    }
    return line;
}

void BeginOdsTable(TOutputEnv &env, int page, int level)
{
    TGroupBys &groups = env.Group.Groups;
    // A negative level stands for the innermost group. From there the search below goes inwards:
    // with three levels of which just level 2 names tables, level 0 ends at 2. If no level has a
    // name format it stops at the last one and the numbered name is used.
    int l = level >= 0 ? level : groups.Count() - 1;
    // A table an outer level opens (the report's head before the first row) holds the rows of
    // the first group of the level inside it that names its tables.
    while (l >= 0 && l + 1 < groups.Count() && !groups.GetItem(l)->SheetNameFormat)
        ++l;
    AnsiString name;
    if (l >= 0 && l < groups.Count() && groups.GetItem(l)->SheetNameFormat) {
        // Named by the rows it holds: the data set may stand on the next group's record already.
        const TGroupRowScope rowScope(env.Page.Cols);
        groups.GetItem(l)->SheetNameFormat->Apply(name, env.Page.Pages.PageWidth,
            outPartPage(env, page).Width, outPartPage(env, page).Width, false, l);
    }
    // Also catches a name format that yields an empty text. With two sheets already in the list
    // the name becomes "Sheet 3".
    if (name.empty())
        name = "Sheet " + std::to_string(env.Run.SheetNames.Count() + 1);
    // From here on the name as AddUnique returned it is used, for the output's own list as well as
    // for the table, so both agree when a group's name occurs twice.
    const AnsiString unique = env.Run.SheetNames.AddUnique(name);
    // [?SheetNum] counts the run's sheets.
    if (TOutputRun *output = env.Group.Run ? OutputOf(*env.Group.Run) : nullptr)
        output->SheetNames.AddUnique(unique);
    const QByteArray utf8 = fromAnsi(unique).toUtf8();
    env.Run.OdsTableName = AnsiString(utf8.constData(), std::size_t(utf8.size()));
    // Read after the name was added, so the first table is number 1 and uses the style ta1.
    env.Run.OdsTableNumber = env.Run.SheetNames.Count();
    WritePageLine(env, page,
        "<table:table table:name=\"" + EscapeXmlName(env.Run.OdsTableName)
            + "\" table:style-name=\"ta" + std::to_string(env.Run.OdsTableNumber) + "\">",
        pltTable);
    // The columns come from the run's callback when there is one, even with NoColumnDefs set;
    // otherwise from the page's grid, unless NoColumnDefs forbids it. An empty result writes no
    // line.
    AnsiString columns;
    if (env.Run.OdsTableColumns)
        columns = env.Run.OdsTableColumns(page);
    else if (!env.Run.NoColumnDefs)
        OdsTableColumns(columns, &outPartPage(env, page).MaskCols, env.Page.RunOut.TitleColumns);
    if (!columns.empty())
        WritePageLine(env, page, columns, pltTechnical);
    env.Page.Pages.GetPage(page).TableOpen = true;
}

void BeginPageTable(TOutputEnv &env, int page, int level)
{
    if (!env.Group.Part.MarkupOutput)
        return;
    THVornPage &p = env.Page.Pages.GetPage(page);
    // The first table action of such a page is noted and not written, because whether a tag is
    // needed depends on where the first page's table stands when JoinPages gets there.
    if (p.DeferTableAction) {
        // Replayed on the first page when the pages are joined; from now on this page is
        // inside its table, so the next row opens none.
        p.StartsInTable = true;
        p.DeferTableAction = false;
        p.TableOpen = true;
        return;
    }
    // Makes repeated calls harmless, so each writer can simply ask for an open table before its
    // row.
    if (p.TableOpen)
        return;
    switch (env.Page.RunOut.ReportType) {
    case rtHTML:
    case rtHExcel:
        WritePageLine(env, page, "<table " + env.Part.TableAttrs + ">", pltTable);
        if (env.Page.RunOut.ReportType == rtHExcel) {
            const AnsiString columns = WriteExcelColList(env, page);
            if (!columns.empty())
                WritePageLine(env, page, columns, pltTechnical);
        }
        break;
    case rtRTF:
        WritePageLine(env, page, "\\intbl", pltTable);
        break;
    case rtFlatODS:
        WritePageLine(env, page,
            "<table:calculation-settings table:automatic-find-labels=\"false\" "
                + env.Part.TableAttrs + "/>",
            pltTable);
        BeginOdsTable(env, page, level);
        break;
    default:
        break;
    }
    p.TableOpen = true;
}

void EndPageTable(TOutputEnv &env, int page)
{
    if (!env.Group.Part.MarkupOutput)
        return;
    THVornPage &p = env.Page.Pages.GetPage(page);
    // The counterpart of the deferral in BeginPageTable: a page whose first action is a table end
    // is marked as starting outside a table, and JoinPages closes the first page's table before
    // appending it.
    if (p.DeferTableAction) {
        p.StartsInTable = false;
        p.DeferTableAction = false;
        p.TableOpen = false;
        return;
    }
    if (!p.TableOpen)
        return;
    switch (env.Page.RunOut.ReportType) {
    case rtHTML:
    case rtHExcel:
        WritePageLine(env, page, "</table>", pltTechnical);
        break;
    case rtRTF:
        WritePageLine(env, page, "\\pard", pltTechnical);
        break;
    case rtFlatODS: {
        // The end line is built from the inside out, because the elements must nest: open header
        // rows first, then one end tag for each open row group, then the table. An OdsGroupLevel
        // of 2 adds two group ends and is left at 0 for the next sheet.
        AnsiString line;
        TPageOutRun &run = env.Run;
        // Header rows still open end with the table (their last section or row never came),
        // and none end that did not begin.
        if (run.OdsHeaderRowsOpen) {
            line += "</table:table-header-rows>";
            run.ThroughLastLayer = glNone;
            run.ThroughLastRow = 0;
            run.OdsHeaderRowsOpen = false;
        }
        for (; run.OdsGroupLevel > 0; --run.OdsGroupLevel)
            line += "</table:table-row-group>";
        line += "</table:table>";
        WritePageLine(env, page, line, pltTechnical);
        if (run.OdsTableEnded)
            run.OdsTableEnded();
        break;
    }
    default:
        break;
    }
    p.TableOpen = false;
}

void CloseAllPageTables(TOutputEnv &env)
{
    // Pages without an open table write nothing. A page whose first table action is still put off
    // has it settled here as starting outside a table.
    for (int k = 0; k < env.Page.Pages.Count(); ++k)
        EndPageTable(env, k);
}

// Text blocks

void InsertOdsHeaderRows(TOutputEnv &env, AnsiString &fragment)
{
    TPageOutRun &run = env.Run;
    const int level = std::max(env.Group.RunState.CurrentLevel, 0);
    // With title rows given as sections, the start tag goes before the first fragment of the first
    // section and the end tag after a fragment of the last one. Each mark is cleared as its tag is
    // written, so the same section of a later group adds no second tag.
    if (run.ThroughFirstLayer != glNone && run.ThroughFirstLayer == run.CurrentLayer
        && run.ThroughFirstLevel == level) {
        run.ThroughFirstLayer = glNone;
        run.ThroughFirstRow = 0;
        fragment = "<table:table-header-rows>" + fragment;
        return;
    }
    if (run.ThroughLastLayer != glNone && run.ThroughLastLayer == run.CurrentLayer
        && run.ThroughLastLevel == level) {
        run.ThroughLastLayer = glNone;
        run.ThroughLastRow = 0;
        fragment += "</table:table-header-rows>";
        return;
    }
    if (run.ThroughFirstRow <= 0 && run.ThroughLastRow <= 0)
        return;
    // The number of the fragment's first row. It depends on the callers adding the fragment's rows
    // to LineCount after writing it: with 4 rows counted so far, this one starts at row 5.
    const std::int64_t n = env.Page.Pages.GetPage(0).LineCount + 1;
    // The space at the end keeps the tags of row groups, which begin with the same letters, from
    // being taken for rows.
    static const AnsiString rowTag = "<table:table-row ";
    // Each row tag with the row number it starts at and the rows it stands for.
    struct RowAt
    {
        std::size_t Pos;
        std::int64_t First, Repeat;
    };
    std::vector<RowAt> rows;
    std::int64_t number = n;
    for (std::size_t at = fragment.find(rowTag); at != AnsiString::npos;
         at = fragment.find(rowTag, at + rowTag.size())) {
        std::int64_t repeat = 1;
        const std::size_t close = fragment.find('>', at);
        const std::size_t attr = fragment.find("table:number-rows-repeated=\"", at);
        // The attribute counts only if it stands before the end of this row's tag; further on it
        // belongs to another row. A number that cannot be read gives 0 and is raised to 1. If row
        // 5 is repeated 3 times it stands for rows 5 to 7, and the next tag starts at 8.
        if (attr != AnsiString::npos && (close == AnsiString::npos || attr < close))
            repeat = std::max<std::int64_t>(1,
                std::atoll(fragment.c_str() + attr + std::strlen("table:number-rows-repeated=\"")));
        rows.push_back({at, number, repeat});
        number += repeat;
    }
    // Gives null when the wanted row is not in this fragment; the mark then keeps its number and
    // waits for a later fragment.
    const auto holding = [&](std::int64_t row) -> const RowAt * {
        for (const RowAt &r : rows) {
            if (row >= r.First && row < r.First + r.Repeat)
                return &r;
        }
        return nullptr;
    };
    // The end first, so that the start's position stays valid.
    std::optional<std::size_t> endAt;
    if (run.ThroughLastRow >= n) {
        if (const RowAt *r = holding(run.ThroughLastRow)) {
            const std::size_t close = fragment.find('>', r->Pos);
            // A row tag that closes itself ends at its own bracket. Any other row ends after its
            // end tag, or with the fragment when that tag is not in it.
            if (close != AnsiString::npos && close > 0 && fragment[close - 1] == '/') {
                endAt = close + 1;
            } else {
                const std::size_t end = fragment.find("</table:table-row>", r->Pos);
                endAt = end == AnsiString::npos ? fragment.size()
                                                : end + std::strlen("</table:table-row>");
            }
            run.ThroughLastRow = 0;
        }
    }
    std::optional<std::size_t> startAt;
    if (run.ThroughFirstRow >= n) {
        if (const RowAt *r = holding(run.ThroughFirstRow)) {
            startAt = r->Pos;
            run.ThroughFirstRow = 0;
        }
    }
    if (endAt)
        fragment.insert(*endAt, "</table:table-header-rows>");
    if (startAt)
        fragment.insert(*startAt, "<table:table-header-rows>");
}

void WriteTextBlock(TOutputEnv &env, int page, const AnsiString &text, int placement,
    int outlineLevel, bool hidden, bool checkHeaderRows)
{
    // Placement 0 puts the text outside the table, any other value inside it, so a text can close
    // a table that the next row has to open again.
    if (placement != 0)
        BeginPageTable(env, page, -1);
    else
        EndPageTable(env, page);
    const int type = env.Page.RunOut.ReportType;
    TPartPage &pp = outPartPage(env, page);
    AnsiString out;
    // Placement 1 wraps the text in the page's text row if there is one; without it, and for other
    // placements, the text is written as it stands and hiding has to be put into its own markup.
    if (placement == 1 && pp.TextRow && pp.TextRow->Count() > 0) {
        pp.TextRowText = text;
        if (outlineLevel >= 0)
            pp.TextRow->RowProp.OutlineLevel = std::int8_t(outlineLevel);
        pp.TextRow->RowProp.Hidden = hidden;
        pp.TextRow->NoColSpan = type == rtFlatODS;
        out = rowText(env, *pp.TextRow);
        pp.TextRow->NoColSpan = false;
    } else {
        out = text;
        if (hidden && (type == rtHTML || type == rtHExcel || type == rtFlatODS))
            SetHtmlRowsStyle(out, -1, true);
    }
    // InsertOdsHeaderRows adds tags without touching the open flag, so the finished fragment is
    // read right after it to set the flag.
    if (type == rtFlatODS && checkHeaderRows) {
        InsertOdsHeaderRows(env, out);
        noteHeaderRows(env.Run, out);
    }
    WritePageLine(env, page, out, pltText);
}

void WritePageText(TOutputEnv &env, int page, TFormatCommands *format, int placement,
    int outlineLevel, int level, bool hidden, bool checkHeaderRows)
{
    // Without a format an empty text is still written, and the table still opens or closes for it.
    AnsiString text;
    if (format) {
        const int width = outPartPage(env, page).Width;
        format->Apply(text, env.Page.Pages.PageWidth, width, width, false, level);
    }
    WriteTextBlock(env, page, text, placement, outlineLevel, hidden, checkHeaderRows);
}

// Sections and counts

TSectionShow SectionDisplay(TRowHideType mode, TRowHideType rule, int forParts, TGroupLayer section)
{
    // A forParts other than 0 limits the rule to the sections whose bits it holds; the others fall
    // back to their own mode. With 0 the rule covers every section.
    if (forParts != 0 && (forParts & LayerPartBit(section)) == 0)
        rule = rhtNone;
    TSectionShow show;
    // With rhtNone the section's own mode decides; with rhtHide it is written but hidden, unless
    // its own mode drops it; rhtDel leaves the defaults of TSectionShow. Any other rule shows the
    // section openly, even one whose own mode is rhtDel.
    switch (rule) {
    case rhtNone:
        show.Shown = mode != rhtDel;
        show.Hidden = show.Shown && mode == rhtHide;
        break;
    case rhtHide:
        show.Shown = mode != rhtDel;
        show.Hidden = show.Shown;
        break;
    case rhtDel:
        break;
    default:
        show.Shown = true;
        break;
    }
    return show;
}

void SetCurSection(TOutputEnv &env, TGroupLayer section)
{
    // The early return keeps SectionStartRow at the place where the section began; the writers
    // call this for every page and row, and resetting it each time would make each row the first
    // of its section.
    if (section == env.Run.CurrentLayer)
        return;
    env.Run.CurrentLayer = section;
    if (!env.Run.RowHeights.empty() && env.Page.Pages.Count() > 0)
        env.Run.SectionStartRow = env.Page.Pages.GetPage(0).LineCount;
}

bool FindRowHeight(
    TOutputEnv &env, int section, std::int64_t sheetRow, std::int64_t rowInSection, double &height)
{
    const std::vector<TRowHeightRule> &rules = env.Run.RowHeights;
    // Goes from the last rule to the first, so a later rule wins over an earlier one for the same
    // row.
    for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule) {
        // The first condition that applies decides; a negated one keeps the rule out.
        bool applies = false;
        // A condition with section glNone compares sheet rows, one with -1 fits any row, and the
        // others need the same section and either row 0 or the same row in it. With "not body row
        // 3" followed by "body row 0", row 3 is kept out by the first and row 4 let in by the
        // second; a rule with no fitting condition does not apply.
        for (const TRowHeightCond &cond : rule->Conds) {
            bool decides = false;
            if (cond.Section == glNone)
                decides = cond.Row == sheetRow;
            else if (cond.Section == -1)
                decides = true;
            else
                decides = cond.Section == section && (cond.Row == 0 || cond.Row == rowInSection);
            if (decides) {
                applies = !cond.Negated;
                break;
            }
        }
        if (!applies)
            continue;
        if (!rule->Formula) {
            height = rule->Number;
            return true;
        }
        const Variant value = env.Run.EvalRowHeight ? env.Run.EvalRowHeight(*rule->Formula)
                                                    : rule->Formula->Execute();
        // A logical result only switches the rule: true gives Number as it is, false passes on to
        // the rule before it. A numeric result is a factor, so Number 15 with a formula value of 2
        // gives 30.
        if (value.type() == varBoolean) {
            if (!value.toBool())
                continue;
            height = rule->Number;
            return true;
        }
        height = rule->Number * value.toDouble();
        return true;
    }
    return false;
}

void AddRowCounts(TOutputEnv &env, int page, int level, int rows, TGroupLayer layer)
{
    if (env.Group.Part.CountLines)
        env.Page.Pages.GetPage(page).LineCount += rows;
    // The counters below measure rows of the sheet from its top, and the first page alone feeds
    // them; counting the other pages too would add their rows a second time.
    if (page != 0)
        return;
    TPageOutRun &run = env.Run;
    if (run.FreezeLayer != glNone
        && (level < run.FreezeLevel || (level == run.FreezeLevel && layer <= run.FreezeLayer)))
        run.FreezeRows += rows;
    // Rows before the first title section are counted with a strict comparison, rows up to the
    // last one including it. Counts of 3 and 5 thus mean that the titles are rows 4 and 5. This
    // needs the layers to be numbered in the order in which a level writes them.
    if (run.ThroughFirstLayer != glNone
        && (level < run.ThroughFirstLevel
            || (level == run.ThroughFirstLevel && layer < run.ThroughFirstLayer)))
        run.TitleRowsBefore += rows;
    if (run.ThroughLastLayer != glNone
        && (level < run.ThroughLastLevel
            || (level == run.ThroughLastLevel && layer <= run.ThroughLastLayer)))
        run.TitleRowsUpTo += rows;
}

void CountTextRows(TOutputEnv &env, int page, int level, TGroupLayer layer)
{
    TPageOutRun &run = env.Run;
    const bool needed = env.Group.Part.CountLines
        || (page == 0
            && (run.FreezeLayer != glNone || run.ThroughFirstLayer != glNone
                || run.ThroughLastLayer != glNone));
    if (!needed)
        return;
    // Takes the page's last line, so this has to be called directly after the text was written,
    // with no other line between.
    const TRepLine *last = env.Page.Pages.GetPage(page).Lines.LastLine();
    const int rows
        = last ? CountFragmentRows(env.Page.RunOut.ReportType == rtFlatODS, last->Text) : 0;
    if (env.Page.RunOut.ReportType == rtHExcel) {
        AddRowCounts(env, page, level, rows, layer);
        return;
    }
    // The print-title counters count Excel-HTML rows only.
    const TGroupLayer first = run.ThroughFirstLayer, lastLayer = run.ThroughLastLayer;
    // AddRowCounts passes over a counter whose layer is glNone, so blanking both for this one call
    // leaves the line count and the frozen rows to be counted; the marks are then put back.
    run.ThroughFirstLayer = run.ThroughLastLayer = glNone;
    AddRowCounts(env, page, level, rows, layer);
    run.ThroughFirstLayer = first;
    run.ThroughLastLayer = lastLayer;
}

// Values

void PrepareHeadValues(TOutputEnv &env, int page, int level)
{
    TCols &cols = env.Page.Cols;
    MarkPageCols(cols, page);
    // OutText will point at the elements of HeadTexts, so the size has to be fixed before the loop
    // takes the first pointer.
    env.Part.HeadTexts.resize(std::size_t(cols.Count()));
    for (int i = 0; i < cols.Count(); ++i) {
        TCol &col = *cols.GetItem(i);
        if (!col.ShownOnPage)
            continue;
        AnsiString &text = env.Part.HeadTexts[std::size_t(i)];
        text = col.Caption;
        if (col.CaptionFormat)
            col.CaptionFormat->Apply(
                text, env.Page.Pages.PageWidth, outPartPage(env, 0).Width, col.Width, true, level);
        col.OutText = &text;
        // A column with no head style for this level keeps the style it has. The change is not
        // undone here; WriteGroupHeads saves the styles before and restores them after.
        if (level >= 0 && std::size_t(level) < col.HeadCellProps.size())
            col.CurCellProp = &col.HeadCellProps[std::size_t(level)];
        if (env.Part.HasCellFormulas)
            computeFormulaText(env, col, page);
    }
    // Runs after the loop, when the shown columns already have their texts and styles for this
    // page.
    if (env.Part.ApplyMarks)
        env.Part.ApplyMarks(level, env.Group.RunState.InHead ? glHHead : glTHead);
}

void PrepareTotalValues(TOutputEnv &env, int level)
{
    const bool ods = env.Page.RunOut.ReportType == rtFlatODS;
    // Flat ODS needs the values even when totals are plain texts elsewhere, since its cells can
    // carry a typed value beside the text.
    if (!env.Part.ValuesInTotals && !ods)
        return;
    const int rows = rowCountOf(env, level);
    TCols &cols = env.Page.Cols;
    for (int i = 0; i < cols.Count(); ++i) {
        TCol &col = *cols.GetItem(i);
        if (col.TotalType != ttNone) {
            col.TotalValue = Variant(col.LevelTotal(level, rows));
            col.ValueRef = &col.TotalValue;
        } else if (ods && !IsGroupCaptionColumn(env.Group, level, i)) {
            // A column without a total would still point at a body row's value, and its cell in
            // the totals row would carry it. An empty value takes its place, except in the columns
            // that hold the group's caption.
            col.TotalValue = Variant();
            col.ValueRef = &col.TotalValue;
        }
    }
}

AnsiString TotalText(TOutputEnv &env, TCol &col, int level)
{
    AnsiString text;
    // Three sources in order: the column's total format, then a value text whose number equals the
    // total exactly, then plain formatting by data type. A total of 3 with a value text for 3
    // shows that text and not the digit; types that are not numeric give an empty text.
    if (col.TotalFormat) {
        col.TotalFormat->Apply(
            text, 2147483647, 2147483647, col.Width, col.CrossRole == htHorBody, level);
        return text;
    }
    const double total = col.LevelTotal(level, rowCountOf(env, level));
    for (const auto &[value, valueText] : col.ValueTexts) {
        if (VarIsNumeric(value) && value.toDouble() == total)
            return valueText;
    }
    switch (col.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return toAnsi(FormatFloat(QStringLiteral("0"), total));
    case ftFloat:
        return col.FloatFormat.empty() ? toAnsi(FloatToStr(total))
                                       : toAnsi(FormatFloat(fromAnsi(col.FloatFormat), total));
    default:
        return {};
    }
}

void WriteTotalsRow(TOutputEnv &env, int page, int level, bool hidden)
{
    TGroupBy &g = *env.Group.Groups.GetItem(level);
    TCols &cols = env.Page.Cols;
    TPartPage &pp = outPartPage(env, page);
    // Null when the page has no row for this level; styles and texts are still prepared then, but
    // no row is written.
    TGrpRow *grp = level < pp.GroupRows.Count() ? pp.GroupRows.GetItem(level) : nullptr;
    const bool inHead = env.Group.RunState.InHead;
    int from = -1, to = -1;
    if (g.HasLegend && g.LegendFrom >= 1 && g.LegendTo >= 1) {
        // The legend's columns count from 1 and become indexes from 0: 2 to 4 gives 1 to 3.
        // Without a legend both stay at -1, so the test in the loop below fits no column.
        from = g.LegendFrom - 1;
        to = g.LegendTo - 1;
        if (grp) {
            grp->LegendText.clear();
            if (g.LegendFormat)
                g.LegendFormat->Apply(
                    grp->LegendText, env.Page.Pages.PageWidth, pp.Width, pp.Width, false, level);
        }
    }
    env.Part.TotalTexts.resize(std::size_t(cols.Count()));
    std::vector<TCellProp *> savedStyles(std::size_t(cols.Count()), nullptr);
    // The red colours last until this object goes at the end of the function, after the row's text
    // has been made.
    TRedColumns red;
    for (int i = 0; i < cols.Count(); ++i) {
        TCol &col = *cols.GetItem(i);
        if (!col.IsShownOnPage(page))
            continue;
        savedStyles[std::size_t(i)] = col.CurCellProp;
        if (level >= 0 && std::size_t(level) < col.TotalCellProps.size())
            col.CurCellProp = &col.TotalCellProps[std::size_t(level)];
        // Columns under the legend get their total style but no text or formula, because the
        // legend covers their cells.
        if (i >= from && i <= to)
            continue;
        AnsiString &text = env.Part.TotalTexts[std::size_t(i)];
        // The texts are kept between calls, so without this a column that has no total here would
        // show the one written before.
        text.clear();
        if ((col.TotalType != ttNone && col.TotalType != ttCalcNotShow) || col.TotalFormat)
            text = TotalText(env, col, level);
        col.OutText = &text;
        if (env.Part.HasCellFormulas)
            computeFormulaText(env, col, page);
        if (env.Group.Part.MarkupOutput && col.TotalType != ttNone && col.RedNegatives
            && col.LevelTotal(level, rowCountOf(env, level)) < 0)
            red.MakeRed(col.CurCellProp);
    }
    if (env.Part.ApplyMarks)
        env.Part.ApplyMarks(level, inHead ? glHTotal : glTTotal);
    BeginPageTable(env, page, level);
    if (grp && grp->TotalRow) {
        TVirRow &row = *grp->TotalRow;
        row.RowProp.Hidden = hidden;
        row.RowProp.OutlineLevel = std::int8_t(layerOutline(g, inHead ? glHTotal : glTTotal));
        const AnsiString text = rowText(env, row);
        if (!text.empty())
            WritePageLine(env, page, text, pltTable);
        // LastSheetRow counts from 0, so a row that fills one sheet row has 0 and adds 1. A total
        // in a head can be part of frozen or title rows and goes through AddRowCounts; a total in
        // a tail adds to the line count alone.
        if (inHead)
            AddRowCounts(env, page, level, row.LastSheetRow + 1, glHTotal);
        else if (env.Group.Part.CountLines)
            env.Page.Pages.GetPage(page).LineCount += row.LastSheetRow + 1;
    }
    for (int i = 0; i < cols.Count(); ++i) {
        if (savedStyles[std::size_t(i)])
            cols.GetItem(i)->CurCellProp = savedStyles[std::size_t(i)];
    }
}

// Heads, tails and rows

TGroupRowScope::TGroupRowScope(TCols &cols)
{
    TVornBuildState &state = VornBuildState();
    // The outermost scope owns the snapshot. A nested one, as when a tail writes a head or a head
    // its totals, leaves m_cols unset and its destructor does nothing.
    if (state.GroupRowCols)
        return;
    m_cols = &cols;
    state.GroupRowCols = &cols;
    // Keeps each column's value pointer from before PrepareTotalValues may turn ValueRef to the
    // total, so the group row's own value stays reachable.
    for (int i = 0; i < cols.Count(); ++i)
        cols.GetItem(i)->GroupRowValue = cols.GetItem(i)->ValueRef;
}

TGroupRowScope::~TGroupRowScope()
{
    if (!m_cols)
        return;
    for (int i = 0; i < m_cols->Count(); ++i)
        m_cols->GetItem(i)->GroupRowValue = nullptr;
    VornBuildState().GroupRowCols = nullptr;
}

void WriteGroupHead(
    TOutputEnv &env, int level, bool forced, bool inHead, int forParts, TRowHideType rowsRule)
{
    const TGroupRowScope rowScope(env.Page.Cols);
    TGroupRunState &runState = env.Group.RunState;
    TGroupBy &g = *env.Group.Groups.GetItem(level);
    runState.InHead = inHead;
    // A real head asks the group's own rule and replaces both arguments with its answer. A head
    // repeated by a tail keeps the parts and rule that the tail passes in.
    if (inHead) {
        const TRowsLessResult rule = HeadRowsLess(env.Group, level);
        if (!rule.Keep)
            return;
        forParts = rule.Parts;
        rowsRule = rule.Mode;
    }
    runState.CurrentLevel = level;
    // The scope has to stay alive for all texts of this head, so it is released by hand at the
    // end; totalsLevel stays at -1 when the head uses no totals.
    std::optional<TLevelTotalsScope> totals;
    int totalsLevel = -1;
    if (g.UseTotal) {
        totals.emplace(env.Group, level);
        totalsLevel = level;
    }
    // Only a head starts a copy: the head a tail repeats (SHOWINGHEAD) would drop the
    // captured lines before they are written again.
    if (inHead && level == env.Group.Part.CopyLevel)
        startCopy(env, level);
    const bool capture = env.Group.Part.CopyCapture;
    const int pages = env.Page.Pages.Count();
    for (int k = 0; k < pages; ++k) {
        // Copies are written to the first page, so the lines of the other pages must not be
        // captured; the loops restore the flag when they are done.
        env.Group.Part.CopyCapture = capture && k == 0;
        PrepareHeadValues(env, k, level);
        TPartPage &pp = outPartPage(env, k);
        TGrpRow *grp = level < pp.GroupRows.Count() ? pp.GroupRows.GetItem(level) : nullptr;
        if (inHead) {
            const TSectionShow show = levelSection(g, glHText1, forParts, rowsRule);
            if (show.Shown) {
                SetCurSection(env, glHText1);
                if (writeLevelText(env, k, g, glHText1, level, totalsLevel, show.Hidden, true))
                    CountTextRows(env, k, level, glHText1);
            }
        }
        if (g.ShowHead || forced) {
            const TGroupLayer layer = inHead ? glHHead : glTHead;
            const TSectionShow show = levelSection(g, layer, forParts, rowsRule);
            if (show.Shown && grp && grp->HeadRow) {
                SetCurSection(env, layer);
                BeginPageTable(env, k, level);
                TVirRow &row = *grp->HeadRow;
                row.RowProp.OutlineLevel = std::int8_t(layerOutline(g, layer));
                row.RowProp.Hidden = show.Hidden;
                TOutputRun *output = env.Group.Run ? OutputOf(*env.Group.Run) : nullptr;
                if (output)
                    output->WritingHeadRow = true;
                // The flat ODS writer reads the flag from the row's state: a caption cell
                // typed with the column's value would show the value, not the caption.
                TOdsRowState fresh;
                TOdsRowState *const kept = row.OdsState;
                row.OdsState = kept ? kept : &fresh;
                row.OdsState->WritingHeadRow = true;
                // Called on both ways out. It clears the flag in the row's state and detaches that
                // state, which matters when it is the local one above.
                const auto done = [&] {
                    if (output)
                        output->WritingHeadRow = false;
                    row.OdsState->WritingHeadRow = false;
                    row.OdsState = kept;
                };
                AnsiString text;
                try {
                    text = rowText(env, row);
                } catch (...) {
                    done();
                    throw;
                }
                done();
                if (!text.empty())
                    WritePageLine(env, k, text, pltTable);
                AddRowCounts(env, k, level, row.LastSheetRow + 1, glHHead);
            }
        }
        if (g.ShowNumCols) {
            const TGroupLayer layer = inHead ? glHNumCols : glTNumCols;
            const TSectionShow show = levelSection(g, layer, forParts, rowsRule);
            if (show.Shown && grp && grp->NumRow) {
                SetCurSection(env, layer);
                BeginPageTable(env, k, level);
                TVirRow &row = *grp->NumRow;
                row.RowProp.Hidden = show.Hidden;
                row.RowProp.OutlineLevel = std::int8_t(layerOutline(g, layer));
                const AnsiString text = rowText(env, row);
                if (!text.empty())
                    WritePageLine(env, k, text, pltTable);
                if (inHead)
                    AddRowCounts(env, k, level, 1, glHNumCols);
                else if (env.Group.Part.CountLines)
                    env.Page.Pages.GetPage(k).LineCount += 1;
            }
        }
    }
    env.Group.Part.CopyCapture = capture;
    // Here WriteGroupTail writes just the totals row, with InHead set because asTail is false. It
    // ends by setting CurrentLevel to -1, so the level has to be put back for the text that
    // follows.
    if (inHead && g.ShowTotalInHead) {
        SetCurSection(env, glHTotal);
        WriteGroupTail(env, level, false, forParts, rowsRule);
        runState.InHead = true;
        runState.CurrentLevel = level;
    }
    if (inHead) {
        const TSectionShow show = levelSection(g, glHText2, forParts, rowsRule);
        const int own = LayerSlot(glHText2);
        // SectionDisplay can show a section against its own mode under some rules; this text stays
        // out whenever its own mode is rhtDel.
        const bool ownDel = own >= 0 && g.LayerVisibility[std::size_t(own)] == rhtDel;
        if (show.Shown && !ownDel) {
            SetCurSection(env, glHText2);
            // A second loop over the pages, and not part of the first, because the totals row has
            // to stand between the heads and this text.
            for (int k = 0; k < pages; ++k) {
                env.Group.Part.CopyCapture = capture && k == 0;
                if (writeLevelText(env, k, g, glHText2, level, totalsLevel, show.Hidden, true))
                    CountTextRows(env, k, level, glHText2);
            }
            env.Group.Part.CopyCapture = capture;
        }
    }
    totals.reset();
    runState.CurrentLevel = -1;
}

void WriteGroupHeads(TOutputEnv &env, int fromLevel)
{
    TCols &cols = env.Page.Cols;
    std::vector<TCellProp *> kept;
    // Writing a head points CurCellProp at head styles and leaves it there; the body rows that
    // follow need their own styles back, also after an exception.
    for (int i = 0; i < cols.Count(); ++i)
        kept.push_back(cols.GetItem(i)->CurCellProp);
    const auto restore = [&] {
        for (int i = 0; i < cols.Count() && i < int(kept.size()); ++i)
            cols.GetItem(i)->CurCellProp = kept[std::size_t(i)];
    };
    try {
        for (int l = std::max(fromLevel, 0); l < env.Group.Groups.Count(); ++l) {
            // Heads outside the copied level are not captured. At CopyLevel startCopy begins the
            // capture afresh, and heads further in are captured as part of the group to repeat.
            env.Group.Part.CopyCapture = l >= env.Group.Part.CopyLevel;
            WriteGroupHead(env, l, false, true);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    // Every level's head is written: the head sections of the frozen rows and print titles have
    // passed, and a later group's head adds nothing to them.
    TPageOutRun &run = env.Run;
    const auto passed = [&](TGroupLayer &layer, int level) {
        if (layer <= glHText2 && level < env.Group.Groups.Count())
            layer = glNone;
    };
    // Worked out before the marks are cleared, since the test needs ThroughLastLayer. If the last
    // title section was a head section that wrote no end tag, the header rows are ended here,
    // before the first body row.
    const bool ends = run.OdsHeaderRowsOpen && run.ThroughLastLayer <= glHText2;
    passed(run.FreezeLayer, run.FreezeLevel);
    passed(run.ThroughFirstLayer, run.ThroughFirstLevel);
    passed(run.ThroughLastLayer, run.ThroughLastLevel);
    if (ends) {
        WritePageLine(env, 0, "</table:table-header-rows>", pltTechnical);
        run.OdsHeaderRowsOpen = false;
    }
}

void StartSheetSections(TOutputEnv &env)
{
    TPageOutRun &run = env.Run;
    const TPageOutPart &part = env.Part;
    // The settings in Part stay, while the run's copies are cleared as their sections pass, so
    // each sheet needs them filled again before its heads. The row counters themselves are not
    // reset here.
    run.FreezeLayer = part.FreezeLayer;
    run.FreezeLevel = part.FreezeLevel;
    run.ThroughFirstLayer = part.ThroughFirstLayer;
    run.ThroughFirstLevel = part.ThroughFirstLevel;
    run.ThroughLastLayer = part.ThroughLastLayer;
    run.ThroughLastLevel = part.ThroughLastLevel;
    run.ThroughFirstRow = part.ThroughFirstRow;
    run.ThroughLastRow = part.ThroughLastRow;
}

void WriteGroupTail(TOutputEnv &env, int level, bool asTail, int forParts, TRowHideType rowsRule)
{
    const TGroupRowScope rowScope(env.Page.Cols);
    TGroupRunState &runState = env.Group.RunState;
    TGroupBy &g = *env.Group.Groups.GetItem(level);
    // Without asTail this is the call from WriteGroupHead that shows the totals in the head; it
    // skips the tail texts, the repeated head and the copies.
    runState.InHead = !asTail;
    if (asTail) {
        const TRowsLessResult rule = TailRowsLess(env.Group, level);
        if (!rule.Keep)
            return;
        forParts = rule.Parts;
        rowsRule = rule.Mode;
    }
    runState.CurrentLevel = level;
    // Lets WritePageLine join the first line of the tail to the line before it when StickTail is
    // set. It is cleared again at the end, in case no line used it up.
    env.Run.WritingTail = asTail;
    const int pages = env.Page.Pages.Count();
    std::optional<TLevelTotalsScope> totals;
    if (asTail) {
        PrepareTotalValues(env, level);
        const bool capture = env.Group.Part.CopyCapture;
        for (int k = 0; k < pages; ++k) {
            env.Group.Part.CopyCapture = capture && k == 0;
            const TSectionShow show = levelSection(g, glTText1, forParts, rowsRule);
            if (!show.Shown)
                continue;
            MarkPageCols(env.Page.Cols, k);
            SetCurSection(env, glTText1);
            if (writeLevelText(env, k, g, glTText1, level, level, show.Hidden, false)
                && env.Group.Part.CountLines) {
                const TRepLine *last = env.Page.Pages.GetPage(k).Lines.LastLine();
                if (last)
                    env.Page.Pages.GetPage(k).LineCount
                        += CountFragmentRows(env.Page.RunOut.ReportType == rtFlatODS, last->Text);
            }
        }
        env.Group.Part.CopyCapture = capture;
        if (g.TailShowsHead) {
            // The repeated head ends by setting CurrentLevel to -1, so the tail has to claim its
            // level again before the totals row and the closing text.
            WriteGroupHead(env, level, true, false, forParts, rowsRule);
            runState.InHead = false;
            runState.CurrentLevel = level;
        }
    } else if (!g.UseTotal) {
        // With UseTotal the calling WriteGroupHead already holds a totals scope for this level, so
        // one is made here only when it does not.
        totals.emplace(env.Group, level);
        PrepareTotalValues(env, level);
    }
    const bool capture = env.Group.Part.CopyCapture;
    for (int k = 0; k < pages; ++k) {
        env.Group.Part.CopyCapture = capture && k == 0;
        MarkPageCols(env.Page.Cols, k);
        if (g.ShowTail || !asTail) {
            const TGroupLayer layer = asTail ? glTTotal : glHTotal;
            const TSectionShow show = levelSection(g, layer, forParts, rowsRule);
            SetCurSection(env, layer);
            if (show.Shown)
                WriteTotalsRow(env, k, level, show.Hidden);
        }
        if (asTail) {
            const TSectionShow show = levelSection(g, glTText2, forParts, rowsRule);
            if (show.Shown) {
                SetCurSection(env, glTText2);
                writeLevelText(env, k, g, glTText2, level, level, show.Hidden, false);
            }
        }
    }
    env.Group.Part.CopyCapture = capture;
    // Comes after the totals and the closing text, so the captured lines reach from the group's
    // head to the end of its tail.
    if (asTail && level == env.Group.Part.CopyLevel)
        writeCopies(env, level);
    totals.reset();
    env.Run.WritingTail = false;
    runState.CurrentLevel = -1;
}

void WriteBodyRow(TOutputEnv &env)
{
    SetCurSection(env, glBody);
    TCols &cols = env.Page.Cols;
    TPageOutPart &part = env.Part;
    // Counted once for each row and not for each page, so the underlining below falls on the same
    // rows on every page.
    ++part.BodyRowCount;
    const int pages = env.Page.Pages.Count();
    for (int k = 0; k < pages; ++k) {
        BeginPageTable(env, k, -1);
        env.Group.Part.CopyCapture = part.CopyActive && k == 0;
        MarkPageCols(cols, k);
        TPartPage &pp = outPartPage(env, k);
        if (!pp.BodyRow)
            continue;
        TVirRow &row = *pp.BodyRow;
        row.RowProp.OutlineLevel = std::int8_t(part.RowOutline);
        row.RowProp.Hidden = !part.RowVisible;
        if (part.ShowAllCellsEachRow)
            row.ShowAllCells();
        std::vector<TVirCell *> skipped;
        for (int i = 0; i < cols.Count(); ++i) {
            TCol &col = *cols.GetItem(i);
            col.OutText = &col.CellText;
            // With SkipNull a null value hides the column for this row. ShownOnPage is set anew by
            // the next MarkPageCols, but the cell's Visible flag belongs to the row and has to be
            // restored on each way out of this page.
            if (col.ShownOnPage && col.SkipNull && col.ValueRef
                && (col.ValueRef->isNull() || col.ValueRef->isEmpty())) {
                col.ShownOnPage = false;
                // Only a cell that was visible goes on the list, so one hidden for another reason
                // is not switched on afterwards.
                if (TVirCell *cell = row.FindCellByOwner(&col); cell && cell->Visible) {
                    cell->Visible = false;
                    skipped.push_back(cell);
                }
            }
        }
        if (part.EmptyOn) {
            // Skipped when every shown column holds an empty value and some column has PAGE
            // EMPTY values at all (a page without them writes its rows).
            bool all = true, listed = false;
            for (int i = 0; i < cols.Count() && all; ++i) {
                TCol &col = *cols.GetItem(i);
                if (!col.ShownOnPage)
                    continue;
                col.CellIsEmpty = !col.EmptyValues.empty() && MatchColValues(col);
                listed = listed || col.CellIsEmpty;
                // A column without EmptyValues does not stand in the way, while one with such
                // values must match. If A has none and B matches, the row is skipped; if C has
                // values and does not match, the row is written.
                all = col.EmptyValues.empty() || col.CellIsEmpty;
            }
            if (all && listed) {
                for (TVirCell *cell : skipped)
                    cell->Visible = true;
                continue;
            }
        }
        TRedColumns red;
        if (env.Group.Part.MarkupOutput) {
            for (int i = 0; i < cols.Count(); ++i) {
                TCol &col = *cols.GetItem(i);
                if (!col.ShownOnPage)
                    continue;
                if (col.RedNegatives && col.ValueRef && valueIsNegative(*col.ValueRef))
                    red.MakeRed(col.CurCellProp);
                if (part.HasCellFormulas)
                    computeFormulaText(env, col, k);
            }
            BeginPageTable(env, k, -1);
        } else {
            // With UnderlineEvery 3, rows 3, 6 and 9 get the line. The first test turns the
            // feature off for 0 and keeps the remainder from dividing by it.
            row.PrintBottomLine
                = part.UnderlineEvery >= 1 && part.BodyRowCount % part.UnderlineEvery == 0;
        }
        const AnsiString text = rowText(env, row);
        if (!text.empty())
            WritePageLine(env, k, text, pltTable);
        if (env.Group.Part.CountLines)
            env.Page.Pages.GetPage(k).LineCount += row.LastSheetRow + 1;
        if (part.CountSubRows)
            env.Group.RunState.SubRowCount += row.LastSheetRow + 1;
        for (TVirCell *cell : skipped)
            cell->Visible = true;
    }
    // The loop switches capture off for the later pages, so it is set back here for the lines that
    // follow within the same copy.
    env.Group.Part.CopyCapture = part.CopyActive;
}

// Joining

void JoinPages(TOutputEnv &env, bool finish)
{
    THVornPages &pages = env.Page.Pages;
    if (pages.Count() > 0) {
        THVornPage &first = pages.GetPage(0);
        for (int k = 1; k < pages.Count(); ++k) {
            THVornPage &page = pages.GetPage(k);
            // RTF rows right after a "\pard" go on in the table before it, laid out in its
            // columns: a paragraph ends that table, so the page's own table starts anew.
            const TRepLine *last = first.Lines.LastLine();
            if (env.Page.RunOut.ReportType == rtRTF && last && last->Text == "\\pard")
                WritePageLine(env, 0, "\\par", pltTechnical);
            // Settles on the first page the table action that the page had put off, so that its
            // lines continue in the state they were written for.
            if (page.StartsInTable)
                BeginPageTable(env, 0, -1);
            else
                EndPageTable(env, 0);
            first.Lines.AppendFrom(page.Lines);
            // The state comes from the appended page, whose lines may have opened or closed tables
            // since its start; the next page is judged by it.
            first.TableOpen = page.TableOpen;
            first.LineCount += page.LineCount;
        }
        while (pages.Count() > 1)
            pages.DeleteLastPage();
    }
    if (finish && pages.FinishDocument)
        pages.FinishDocument();
}

void TPageGroupOutput::WriteGroupTail(int level)
{
    // Without an environment the call does nothing. The namespace prefix is needed, because the
    // plain name would find this method itself and not the free function.
    if (Env)
        kiv::WriteGroupTail(*Env, level, true);
}

void TPageGroupOutput::JoinPages()
{
    if (Env)
        kiv::JoinPages(*Env, false);
}

} // namespace kiv
