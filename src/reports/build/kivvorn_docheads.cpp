/*
 * Builds the opening and closing text of report documents in plain HTML, Excel-flavoured HTML, RTF
 * and flat OpenDocument spreadsheets. The two HTML heads share one helper, which leaves the HEAD
 * element open so that each caller can add its own part and close it. For OpenDocument, the table
 * settings of every sheet have to be collected in the shared lists before the document head is
 * written, because the head copies them out. The RTF and OpenDocument heads, and the HTML heads
 * that open a BODY, leave their outer elements open, and DocumentTail supplies the matching end
 * for the report type.
 */
#include "reports/build/kivvorn_docheads.h"

#include "platform/core/floattext.h"
#include "reports/build/kivvorn_pageoutput.h"
#include "reports/build/kivvorn_stylesections.h"
#include "reports/language/kivvorncore.h"
#include "reports/output/kivvorncells.h"
#include "reports/output/kivvornrepclasses.h"

#include <array>
#include <utility>

namespace kiv {

namespace {

// Sizes in twips after the landscape exchange. The writers below leave a size out when it is zero
// or negative, so such a value means that the paper is not known.
struct TPaperSides
{
    int Width = 0;
    int Height = 0;
};

// The paper as printed: a landscape page whose sizes are still portrait (LANDSCAPE before the
// paper was known, or no paper given) has them exchanged, since office suites print the sizes
// and not the flag.
TPaperSides paperSides(const TPaperListProp &setup)
{
    // The comparison keeps a page from being turned twice: a landscape setup of 11906 by 16838
    // becomes 16838 by 11906, while one already stored as 16838 by 11906 passes through unchanged.
    // An unknown width is not exchanged either.
    if (setup.Landscape && setup.PaperWidth > 0 && setup.PaperWidth < setup.PaperHeight)
        return {setup.PaperHeight, setup.PaperWidth};
    return {setup.PaperWidth, setup.PaperHeight};
}

// Writes everything from the HTML tag up to, but not including, the end of HEAD; the caller must
// push the closing tag. With workbook set it writes the head of the frameset page, which links to
// the sheet files instead of carrying styles.
void htmlHeadStart(std::vector<AnsiString> &lines, const TDocHeadSettings &settings,
    TRepStyles &styles, const TPaperListProp &setup, int reportType, bool workbook = false,
    std::string_view filesFolder = {})
{
    // EscapeHtml works in place, so the title is copied first and the settings stay untouched.
    // HeadTag, in contrast, goes into the page exactly as given and must already be valid markup.
    AnsiString title = settings.Title;
    EscapeHtml(title, "", false);
    lines.push_back(reportType == rtHExcel
            ? "<HTML xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
              "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
            : "<HTML>");
    lines.push_back("<HEAD>" + settings.HeadTag
        + (title.empty() ? AnsiString() : "<TITLE>" + title + "</TITLE>"));
    if (workbook)
        lines.push_back("<meta name=\"Excel Workbook Frameset\">");
    // The charset must agree with the bytes of the report text: cp866 when Ascii is set, otherwise
    // windows-1251. RtfDocumentHead makes the same choice for its code page, so the two should
    // change together.
    lines.push_back(AnsiString("<META http-equiv=Content-Type CONTENT=\"text/html; charset=")
        + (settings.Ascii ? "cp866" : "windows-1251") + "\">"
        + (workbook
                ? "<link rel=File-List href=\"" + EscapeXmlName(AnsiString(filesFolder)) + "/\">"
                : AnsiString()));
    // The frameset page holds no cells of its own, so it gets neither page setup nor a style
    // section.
    if (workbook)
        return;
    // The page setup is handed the styles before the section is written from the same object; keep
    // this order.
    HtmlPageSetup(styles, setup, settings.DefaultFontSize, settings.DefaultFontName);
    AnsiString section;
    WriteStyleSection(styles, section, reportType, {});
    lines.push_back(section);
}

// The option is a bit number, not a mask: an option with value 3 tests bit 3, that is 8. Values
// must stay below 32, the width of the protect word.
bool has(std::uint32_t protect, TProtectRepOption option)
{
    return (protect >> option) & 1u;
}

// For example, Zoom with 80 gives <x:Zoom>80</x:Zoom>. The tag comes without its prefix, which is
// added here on both ends.
AnsiString tagged(std::string_view tag, int value)
{
    return "<x:" + AnsiString(tag) + ">" + std::to_string(value) + "</x:" + AnsiString(tag) + ">";
}

} // namespace

// BodyTag holds the attributes of the BODY element and is inserted unescaped. BODY stays open for
// the report's content and is closed by DocumentTail.
void HtmlDocumentHead(std::vector<AnsiString> &lines, const TDocHeadSettings &settings,
    TRepStyles &styles, const TPaperListProp &setup)
{
    htmlHeadStart(lines, settings, styles, setup, rtHTML);
    lines.push_back("</HEAD>");
    lines.push_back("<BODY " + settings.BodyTag + ">");
}

// Returns the inner part of a WorksheetOptions element; ExcelDocumentHead adds the element itself.
// For the numeric print and zoom settings a negative value means not given, so zero is still
// written, unlike in the RTF and OpenDocument writers, which need a zoom above zero.
AnsiString ExcelSheetOptions(const TExcelHeadSettings &excel, const TDocHeadSettings &settings)
{
    AnsiString o;
    // Either dimension alone turns on fitting to pages. The flag stands before the Print element,
    // while the page counts themselves go inside it.
    if (excel.FitWidth >= 0 || excel.FitHeight >= 0)
        o += "<x:FitToPage/>";
    o += "<x:Print><x:ValidPrinterInfo/>";
    if (excel.BlackAndWhite)
        o += "<x:BlackAndWhite/>";
    if (excel.PrintScale >= 0)
        o += tagged("Scale", excel.PrintScale);
    if (excel.PaperSizeIndex >= 0)
        o += tagged("PaperSizeIndex", excel.PaperSizeIndex);
    if (excel.FitWidth >= 0)
        o += tagged("FitWidth", excel.FitWidth);
    if (excel.FitHeight >= 0)
        o += tagged("FitHeight", excel.FitHeight);
    o += "</x:Print>";
    // View mode 1 is the page break view, which has a zoom element of its own, so one Zoom setting
    // ends up in a different element depending on the mode.
    if (settings.ViewMode == 1) {
        o += "<x:ShowPageBreakZoom/>";
        if (settings.Zoom >= 0)
            o += tagged("PageBreakZoom", settings.Zoom);
    } else if (settings.Zoom >= 0) {
        o += tagged("Zoom", settings.Zoom);
    }
    // These elements carry no value: their presence is the setting. Each is therefore written only
    // when the feature is switched off or the summary is moved, and its absence leaves Excel's
    // default.
    if (!excel.ShowGrid)
        o += "<x:DoNotDisplayGridlines/>";
    if (!excel.ShowHeadings)
        o += "<x:DoNotDisplayHeadings/>";
    if (!excel.ShowOutline)
        o += "<x:DoNotDisplayOutline/>";
    if (excel.SummaryRowsAbove)
        o += "<x:NoSummaryRowsBelowDetail/>";
    if (!excel.SummaryColsRight)
        o += "<x:NoSummaryColumnsRightDetail/>";
    const int r = excel.FreezeRows;
    const int c = excel.FreezeCols;
    // Rows and columns freeze independently. The split position equals the number of frozen lines,
    // and since the first visible line is counted from zero, the same number names the first
    // unfrozen one: with 2 frozen rows the lower pane starts at index 2, the third row.
    if (r > 0 || c > 0) {
        o += "<x:FreezePanes/>";
        if (r > 0)
            o += tagged("SplitHorizontal", r) + tagged("TopRowBottomPane", r);
        if (c > 0)
            o += tagged("SplitVertical", c) + tagged("LeftColumnRightPane", c);
        // The active pane is the one that scrolls: 0 when both rows and columns are frozen, 1 for
        // columns only, 2 for rows only. So FreezeRows 2 with FreezeCols 0 gives pane 2.
        const int pane = r > 0 && c > 0 ? 0 : r < 1 ? 1 : 2;
        o += tagged("ActivePane", pane) + "<x:Panes>\r\n<x:Pane>" + tagged("Number", pane)
            + "<x:ActiveRow>0</x:ActiveRow><x:ActiveCol>0</x:ActiveCol></x:Pane></x:Panes>";
    }
    return o;
}

AnsiString ExcelWorkbookOptions(const TExcelHeadSettings &excel, bool multiSheet)
{
    AnsiString w;
    // An explicit tabs setting wins; without one the tabs are shown only when the report has
    // several sheets.
    if (!(excel.TabsSet ? excel.ShowTabs : multiSheet))
        w += "<x:HideWorkbookTabs/>";
    if (!excel.ShowHorScroll)
        w += "<x:HideHorizontalScrollBar/>";
    if (!excel.ShowVerScroll)
        w += "<x:HideVerticalScrollBar/>";
    return w;
}

// The three leading elements are written in every case with True or False, whereas the permissions
// after them count by presence alone and are left out when not granted.
AnsiString ExcelProtectSheet(std::uint32_t protect)
{
    const auto b = [protect](TProtectRepOption option) {
        return has(protect, option) ? AnsiString("True") : AnsiString("False");
    };
    AnsiString text = "<x:ProtectContents>" + b(proContents) + "</x:ProtectContents>"
        + "<x:ProtectObjects>" + b(proAllowObjects) + "</x:ProtectObjects>" + "<x:ProtectScenarios>"
        + b(proAllowScenarios) + "</x:ProtectScenarios>";
    // The element holds a single value, so when both selection options are set, the ban on any
    // selection takes precedence over selecting unlocked cells.
    if (has(protect, proNoSelection) || has(protect, proSelectUnlock))
        text += AnsiString("<x:EnableSelection>")
            + (has(protect, proNoSelection) ? "NoSelection" : "UnlockedCells")
            + "</x:EnableSelection>";
    // The array size must match the number of rows. A larger size would leave entries with a null
    // tag, which the loop below could then append to the text.
    const std::array<std::pair<TProtectRepOption, const char *>, 11> allowed {{
        {proAllowFormatCells, "<x:AllowFormatCells/>"},
        {proAllowSizeCols, "<x:AllowSizeCols/>"},
        {proAllowSizeRows, "<x:AllowSizeRows/>"},
        {proAllowInsertCols, "<x:AllowInsertCols/>"},
        {proAllowInsertRows, "<x:AllowInsertRows/>"},
        {proAllowInsertHyperlinks, "<x:AllowInsertHyperlinks/>"},
        {proAllowDeleteCols, "<x:AllowDeleteCols/>"},
        {proAllowDeleteRows, "<x:AllowDeleteRows/>"},
        {proAllowSort, "<x:AllowSort/>"},
        {proAllowFilter, "<x:AllowFilter/>"},
        {proAllowUsePivotTables, "<x:AllowUsePivotTables/>"},
    }};
    for (const auto &[option, tag] : allowed)
        if (has(protect, option))
            text += tag;
    return text;
}

AnsiString ExcelProtectWorkbook(std::uint32_t protect)
{
    return AnsiString("<x:ProtectStructure>") + (has(protect, proStructure) ? "True" : "False")
        + "</x:ProtectStructure><x:ProtectWindows>" + (has(protect, proWindows) ? "True" : "False")
        + "</x:ProtectWindows>";
}

// Appends to names, so calls for several sheets can gather their entries in one string. With sheet
// Data, columns $A:$B and rows $1:$2 the formula becomes ='Data'!$A:$B,'Data'!$1:$2. An empty
// sheet name leaves only the exclamation mark before each range. Without title rows or columns
// nothing is added.
void AddPrintTitles(
    AnsiString &names, const TExcelHeadSettings &excel, std::string_view sheetName, int sheetIndex)
{
    if (excel.TitleColumns.empty() && excel.PrintTitleRows.empty())
        return;
    const AnsiString q
        = sheetName.empty() ? AnsiString() : "'" + EscapeXmlName(AnsiString(sheetName)) + "'";
    AnsiString formula;
    if (!excel.TitleColumns.empty())
        formula = q + "!" + excel.TitleColumns;
    if (!excel.TitleColumns.empty() && !excel.PrintTitleRows.empty())
        formula += ",";
    if (!excel.PrintTitleRows.empty())
        formula += q + "!" + excel.PrintTitleRows;
    names += "<x:ExcelName><x:Name>Print_Titles</x:Name><x:SheetIndex>" + std::to_string(sheetIndex)
        + "</x:SheetIndex><x:Formula>=" + formula + "</x:Formula></x:ExcelName>";
}

// The mode decides the nesting. Workbook lists the sheet files and has no sheet options; SheetFile
// writes the sheet options without any workbook around them; the remaining mode puts one worksheet
// with its options inside a workbook. The XML sits in a conditional comment, so browsers skip it.
void ExcelDocumentHead(std::vector<AnsiString> &lines, const TDocHeadSettings &settings,
    const TExcelHeadSettings &excel, TRepStyles &styles, const TPaperListProp &setup,
    TExcelHeadMode mode, const std::vector<AnsiString> &sheetNames, std::string_view filesFolder)
{
    const bool workbook = mode == TExcelHeadMode::Workbook;
    const bool sheetFile = mode == TExcelHeadMode::SheetFile;
    htmlHeadStart(lines, settings, styles, setup, rtHExcel, workbook, filesFolder);
    lines.push_back("<!--[if gte mso 9]><xml>");
    if (workbook) {
        AnsiString list = "<x:ExcelWorkbook><x:ExcelWorksheets>";
        // Sheet files are numbered from 1 while the names are indexed from 0: the first name
        // points to f1.htm in the files folder. The order of sheetNames must therefore follow the
        // numbering of the files.
        for (std::size_t i = 0; i < sheetNames.size(); ++i)
            list += "<x:ExcelWorksheet><x:Name>" + EscapeXmlName(sheetNames[i])
                + "</x:Name><x:WorksheetSource HRef=\""
                + EscapeXmlName(SheetFileName(filesFolder, int(i) + 1)) + "\"/></x:ExcelWorksheet>";
        lines.push_back(list);
    } else {
        // The worksheet opened here stays open around the options and page breaks below, and is
        // closed together with the workbook further down.
        if (!sheetFile)
            lines.push_back("<x:ExcelWorkbook><x:ExcelWorksheets><x:ExcelWorksheet><x:Name>"
                + toAnsi(u"Лист") + "</x:Name>");
        lines.push_back("<x:WorksheetOptions>");
        lines.push_back(ExcelSheetOptions(excel, settings) + "<x:Panes><x:Pane>");
        lines.push_back(
            "<x:Number>3</x:Number><x:ActiveRow>0</x:ActiveRow><x:ActiveCol>0</x:ActiveCol>");
        lines.push_back("</x:Pane></x:Panes>");
        lines.push_back(ExcelProtectSheet(excel.Protect));
        lines.push_back("</x:WorksheetOptions>");
        // RowBreaks is inserted as ready-made XML, so it must already consist of complete break
        // elements.
        if (!excel.RowBreaks.empty())
            lines.push_back(
                "<x:PageBreaks><x:RowBreaks>" + excel.RowBreaks + "</x:RowBreaks></x:PageBreaks>");
    }
    if (!sheetFile) {
        // Works on a copy, since the settings are const. Print titles are added only when no names
        // were supplied and the file texts are not grouped, so entries prepared by the caller are
        // not doubled.
        AnsiString names = excel.ExcelNames;
        if (!excel.GroupFileTexts && names.empty())
            AddPrintTitles(names, excel, "", 1);
        // In workbook mode each worksheet was already closed in the loop above, so only the
        // single-sheet form needs the closing tag here.
        lines.push_back(AnsiString(workbook ? "" : "</x:ExcelWorksheet>") + "</x:ExcelWorksheets>"
            + ExcelWorkbookOptions(excel, workbook) + ExcelProtectWorkbook(excel.Protect)
            + "</x:ExcelWorkbook>" + names);
    }
    lines.push_back("</xml><![endif]-->");
    lines.push_back("</HEAD>");
    // The frameset page is complete at this point and closes HTML itself, so the HTML tail from
    // DocumentTail must not follow it. The other modes leave BODY open for the cells.
    lines.push_back(workbook ? AnsiString("</HTML>") : "<BODY " + settings.BodyTag + ">");
}

// Replaces whatever text held before, so it must run before anything else is put there. The
// opening brace begins the RTF group that DocumentTail ends.
void RtfDocumentHead(AnsiString &text, const TRepColors &colors, const TTextSizes &fonts,
    const TDocHeadSettings &settings)
{
    text = AnsiString("{\\rtf1\\ansi\\ansicpg") + (settings.Ascii ? "866" : "1251") + " ";
    text += colors.ColorTableRTF();
    AnsiString table;
    fonts.RtfFontTable(table);
    text += table;
    if (!settings.Title.empty()) {
        AnsiString title = settings.Title;
        EscapeRtf(title);
        text += "{\\windowcaption " + title + "}";
    }
}

// Appends to the text, unlike RtfDocumentHead. Control words need no space between them because
// each begins with a backslash, as in \paperw11906\paperh16838. The landscape flag is written in
// addition to the exchanged sizes.
void RtfSectionProps(
    AnsiString &text, const TPaperListProp &setup, const TDocHeadSettings &settings)
{
    const TPaperSides paper = paperSides(setup);
    if (paper.Width > 0)
        text += "\\paperw" + std::to_string(paper.Width);
    if (paper.Height > 0)
        text += "\\paperh" + std::to_string(paper.Height);
    if (settings.Zoom > 0)
        text += "\\viewscale" + std::to_string(settings.Zoom);
    if (settings.ViewMode > 0)
        text += "\\viewkind" + std::to_string(settings.ViewMode);
    if (settings.BlackAndWhite)
        text += "\\prcolbl";
    if (settings.Mirror)
        text += "\\margmirror";
    if (setup.Landscape)
        text += "\\lndscpsxn";
    RtfHeaderFooter(text, "header", setup.HeaderSpace, setup.HeaderText);
    RtfHeaderFooter(text, "footer", setup.FooterSpace, setup.FooterText);
    RtfSectionMargin(text, 'l', setup.Margins.Left);
    RtfSectionMargin(text, 't', setup.Margins.Top);
    RtfSectionMargin(text, 'r', setup.Margins.Right);
    RtfSectionMargin(text, 'b', setup.Margins.Bottom);
}

namespace {

constexpr std::string_view kHeadCrLf = "\r\n";

// Takes twips, the unit of the paper sizes, margins and header spaces. The unit suffix is part of
// the result, so callers add only the quotes.
AnsiString headMillimetres(int twips)
{
    return toAnsi(FloatToStrPoint(ConvertLength(twips, muTwip, muMM, 0))) + "mm";
}

// The value is inserted without escaping, which suits the numbers and booleans passed here; free
// text would have to be escaped first.
AnsiString configItem(std::string_view name, std::string_view type, std::string_view value)
{
    return "<config:config-item config:name=\"" + AnsiString(name) + "\" config:type=\""
        + AnsiString(type) + "\">" + AnsiString(value) + "</config:config-item>";
}

AnsiString boolItem(std::string_view name, bool value)
{
    return configItem(name, "boolean", value ? "true" : "false");
}

// Puts a line break between items but none after the last one, so callers add the final break
// themselves where they need it.
void joinItem(AnsiString &list, const AnsiString &item)
{
    if (!list.empty())
        list += kHeadCrLf;
    list += item;
}

// The text only decides whether the style is empty; its content is not written here. The side is
// the edge facing the sheet's body, bottom for a header and top for a footer, so the space
// separates the two. A negative space counts as not given and becomes 0mm.
AnsiString headerFooterStyle(
    std::string_view name, std::string_view side, const AnsiString &text, int space)
{
    if (text.empty())
        return "<style:" + AnsiString(name) + "-style/>";
    return "<style:" + AnsiString(name)
        + "-style><style:header-footer-properties fo:min-height=\"4.99mm\" "
          "fo:margin-left=\"0mm\" fo:margin-right=\"0mm\" fo:margin-"
        + AnsiString(side) + "=\"" + (space < 0 ? AnsiString("0mm") : headMillimetres(space))
        + "\"/></style:" + AnsiString(name) + "-style>";
}

// OpenDocument 1.2 and its office-suite extensions, in the order of the root element.
constexpr std::array<std::pair<std::string_view, std::string_view>, 36> kOdsNamespaces {{
    {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {"draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
    {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {"xlink", "http://www.w3.org/1999/xlink"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
    {"number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"},
    {"presentation", "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"},
    {"svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
    {"chart", "urn:oasis:names:tc:opendocument:xmlns:chart:1.0"},
    {"dr3d", "urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0"},
    {"math", "http://www.w3.org/1998/Math/MathML"},
    {"form", "urn:oasis:names:tc:opendocument:xmlns:form:1.0"},
    {"script", "urn:oasis:names:tc:opendocument:xmlns:script:1.0"},
    {"config", "urn:oasis:names:tc:opendocument:xmlns:config:1.0"},
    {"ooo", "http://openoffice.org/2004/office"},
    {"ooow", "http://openoffice.org/2004/writer"},
    {"oooc", "http://openoffice.org/2004/calc"},
    {"dom", "http://www.w3.org/2001/xml-events"},
    {"xforms", "http://www.w3.org/2002/xforms"},
    {"xsd", "http://www.w3.org/2001/XMLSchema"},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance"},
    {"rpt", "http://openoffice.org/2005/report"},
    {"of", "urn:oasis:names:tc:opendocument:xmlns:of:1.2"},
    {"xhtml", "http://www.w3.org/1999/xhtml"},
    {"grddl", "http://www.w3.org/2003/g/data-view#"},
    {"tableooo", "http://openoffice.org/2009/table"},
    {"drawooo", "http://openoffice.org/2010/draw"},
    {"calcext", "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"},
    {"loext", "urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0"},
    {"field", "urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0"},
    {"formx", "urn:openoffice:names:experimental:ooxml-odf-interop:xmlns:form:1.0"},
    {"css3t", "http://www.w3.org/TR/css3-text/"},
}};

} // namespace

// Call once for each sheet, before OdsDocumentHead. Every call appends exactly one entry to each
// of the four lists, which keeps them parallel: the same index belongs to the same sheet in all of
// them.
void WriteOdsTableSettings(
    TOdsDocLists &lists, const TOdsTableView &view, const TPaperListProp &setup)
{
    AnsiString items;
    joinItem(items, boolItem("ShowGrid", view.ShowGrid));
    if (view.Zoom > 0)
        joinItem(items, configItem("ZoomValue", "int", std::to_string(view.Zoom)));
    // The position counts the frozen columns, and the right pane starts at that same zero-based
    // index: with 2 frozen columns it begins at the third. Rows follow the same pattern below.
    if (view.FreezeCols > 0) {
        joinItem(items, configItem("HorizontalSplitMode", "short", "2"));
        joinItem(
            items, configItem("HorizontalSplitPosition", "int", std::to_string(view.FreezeCols)));
        joinItem(items, configItem("PositionRight", "int", std::to_string(view.FreezeCols)));
    }
    if (view.FreezeRows > 0) {
        joinItem(items, configItem("VerticalSplitMode", "short", "2"));
        joinItem(
            items, configItem("VerticalSplitPosition", "int", std::to_string(view.FreezeRows)));
        joinItem(items, configItem("PositionBottom", "int", std::to_string(view.FreezeRows)));
    }
    lists.TableSettings.push_back("<config:config-item-map-entry config:name=\""
        + EscapeXmlName(view.TableName) + "\">" + AnsiString(kHeadCrLf) + items
        + AnsiString(kHeadCrLf) + "</config:config-item-map-entry>" + AnsiString(kHeadCrLf));

    AnsiString props;
    const auto add = [&props](const AnsiString &attr) {
        if (!props.empty())
            props += ' ';
        props += attr;
    };
    // A fixed scale and fitting to pages exclude each other here: with a scale of 80 only
    // style:scale-to="80%" is written and the fit settings are ignored.
    if (view.PrintScale > 0) {
        add("style:scale-to=\"" + std::to_string(view.PrintScale) + "%\"");
    } else {
        if (view.FitWidth > 0)
            add("loext:scale-to-X=\"" + std::to_string(view.FitWidth) + "\"");
        if (view.FitHeight > 0)
            add("loext:scale-to-Y=\"" + std::to_string(view.FitHeight) + "\"");
    }
    const std::array<std::pair<const char *, int>, 4> margins {
        {{"top", setup.Margins.Top}, {"bottom", setup.Margins.Bottom}, {"left", setup.Margins.Left},
            {"right", setup.Margins.Right}}};
    // Zero is a real margin and is written; only a negative value means not given. Paper sizes
    // differ, as zero there means unknown.
    for (const auto &[side, value] : margins)
        if (value >= 0)
            add("fo:margin-" + AnsiString(side) + "=\"" + headMillimetres(value) + "\"");
    const TPaperSides paper = paperSides(setup);
    if (setup.Landscape)
        add("style:print-orientation=\"landscape\"");
    if (paper.Width > 0)
        add("fo:page-width=\"" + headMillimetres(paper.Width) + "\"");
    if (paper.Height > 0)
        add("fo:page-height=\"" + headMillimetres(paper.Height) + "\"");
    // The table names its style and the master page its layout whether or not there is
    // anything to print with: both are defined always, the properties only when given.
    const AnsiString n = std::to_string(view.SheetNumber);
    // The sheet number ties the names together: sheet 2 gets style ta2, master page mp2 and page
    // layout pm2. Numbers must be unique within the document, and whatever refers to these names
    // has to use the same number.
    AnsiString layout = "<style:style style:name=\"ta" + n
        + "\" style:family=\"table\" style:master-page-name=\"mp" + n
        + "\"></style:style><style:page-layout style:name=\"pm" + n + "\">" + AnsiString(kHeadCrLf);
    if (!props.empty())
        layout += "<style:page-layout-properties " + props + "/>" + AnsiString(kHeadCrLf);
    layout += headerFooterStyle("header", "bottom", setup.HeaderText, setup.HeaderSpace)
        + headerFooterStyle("footer", "top", setup.FooterText, setup.FooterSpace)
        + "</style:page-layout>" + AnsiString(kHeadCrLf);
    lists.PageLayouts.push_back(layout);
    // Header and footer texts arrive in the ANSI code page and are stored as UTF-8, the encoding
    // declared by the XML prolog. They are pushed even when empty, so that the lists stay
    // parallel.
    lists.Headers.push_back(fromAnsi(setup.HeaderText).toUtf8().toStdString());
    lists.Footers.push_back(fromAnsi(setup.FooterText).toUtf8().toStdString());
}

// Only the table settings are taken from the lists; the style section arrives as finished text.
// The body and spreadsheet elements stay open for the tables and are closed by DocumentTail.
void OdsDocumentHead(std::vector<AnsiString> &lines, const TOdsHeadSettings &settings,
    const TOdsDocLists &lists, const AnsiString &styleSection)
{
    lines.push_back("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    AnsiString root = "<office:document";
    // Every prefix used in the document must be in this table, or the XML is not well-formed in
    // its namespaces. The table's size must equal its number of rows, as a spare entry would
    // produce a declaration without a prefix.
    for (const auto &[prefix, name] : kOdsNamespaces)
        root += " xmlns:" + AnsiString(prefix) + "=\"" + AnsiString(name) + "\"";
    root += " office:version=\"1.2\" "
            "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">";
    lines.push_back(root);
    lines.push_back("<office:settings><config:config-item-set config:name=\"ooo:view-settings\">"
                    "<config:config-item-map-indexed config:name=\"Views\">"
                    "<config:config-item-map-entry>"
                    "<config:config-item-map-named config:name=\"Tables\">");
    for (const AnsiString &entry : lists.TableSettings)
        lines.push_back(entry);
    lines.push_back("</config:config-item-map-named>");
    AnsiString items;
    // These settings belong to the view as a whole and therefore follow the closed table map.
    // Without an explicit tabs setting, a document with one sheet hides its tabs and one with two
    // shows them.
    joinItem(items,
        boolItem("HasSheetTabs", settings.TabsSet ? settings.ShowTabs : settings.SheetCount > 1));
    joinItem(items, boolItem("HasColumnRowHeaders", settings.ShowHeadings));
    joinItem(items, boolItem("ShowPageBreakPreview", settings.ViewMode == 1));
    lines.push_back(items);
    lines.push_back("</config:config-item-map-entry></config:config-item-map-indexed>"
                    "</config:config-item-set></office:settings>");
    lines.push_back(styleSection);
    lines.push_back("<office:body><office:spreadsheet>");
}

// Each end closes its elements in the reverse of the order in which the head opened them, so a
// change to a head's nesting needs the same change here. Unknown report types yield an empty
// string.
AnsiString DocumentTail(int reportType)
{
    switch (reportType) {
    case rtHTML:
    case rtHExcel:
        return "</BODY></HTML>";
    case rtRTF:
        return "}";
    case rtFlatODS:
        return "</office:spreadsheet></office:body></office:document>";
    default:
        return {};
    }
}

// Folder rep.files and number 1 give rep.files/f1.htm; an empty folder gives just f1.htm. A slash
// already at the end is not doubled. The workbook head uses this for its sheet links, so the
// sheets must be stored under the same names.
AnsiString SheetFileName(std::string_view folder, int n)
{
    AnsiString name(folder);
    // Joined with "/": a backslash names a file beside the folder on Linux.
    if (!name.empty() && name.back() != '/')
        name += '/';
    return name + "f" + std::to_string(n) + ".htm";
}

} // namespace kiv
