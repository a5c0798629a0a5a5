#pragma once

// Heads and tails of the markup documents: built after the body, when the document is finished,
// because they carry what only the finished body knows (its styles).

#include "reports/build/kivvorn_hpages.h"
#include "reports/output/kivvornstyles.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kiv {

class TRepColors;

// What a document head reads of the run and the part.
struct TDocHeadSettings
{
    bool Ascii = false; // the DOS code page
    AnsiString Title; // as the report gives it; escaped for the format here
    AnsiString HeadTag, BodyTag; // expanded TAG texts, written as they are
    int Zoom = -1, ViewMode = -1;
    bool BlackAndWhite = false, Mirror = false;
    int DefaultFontSize = 20; // half points
    AnsiString DefaultFontName = "Arial";
};

// The head lines of an ordinary HTML document: HTML, HEAD with the TAG text and the title, the
// code page, the style section (the page set-up's fixed styles added to styles first), BODY.
void HtmlDocumentHead(std::vector<AnsiString> &lines, const TDocHeadSettings &settings,
    TRepStyles &styles, const TPaperListProp &setup);
// The spreadsheet settings of an Excel-HTML sheet and workbook.
struct TExcelHeadSettings
{
    int FitWidth = -1, FitHeight = -1, PrintScale = -1, PaperSizeIndex = -1;
    bool BlackAndWhite = false;
    bool ShowGrid = true, ShowHeadings = true, ShowOutline = true;
    bool SummaryRowsAbove = false, SummaryColsRight = true;
    bool TabsSet = false, ShowTabs = true, ShowHorScroll = true, ShowVerScroll = true;
    int FreezeCols = 0, FreezeRows = 0;
    std::uint32_t Protect = 0; // bit 1 << TProtectRepOption
    AnsiString TitleColumns, PrintTitleRows; // "$A:$C", "$1:$2"
    AnsiString RowBreaks;
    // The print-title names the sheets of a workbook recorded; GroupFileTexts: the run writes
    // sheets of their own, which name their print titles themselves.
    AnsiString ExcelNames;
    bool GroupFileTexts = false;
};
// The worksheet options: printing, zoom, the hidden grid, headings and outline, frozen panes.
AnsiString ExcelSheetOptions(const TExcelHeadSettings &excel, const TDocHeadSettings &settings);
AnsiString ExcelWorkbookOptions(const TExcelHeadSettings &excel, bool multiSheet);
AnsiString ExcelProtectSheet(std::uint32_t protect);
AnsiString ExcelProtectWorkbook(std::uint32_t protect);
// Appends a "Print_Titles" name of the print-title columns and rows (none without them); the
// sheet name, when given, is quoted before each range and XML-escaped.
void AddPrintTitles(
    AnsiString &names, const TExcelHeadSettings &excel, std::string_view sheetName, int sheetIndex);
// An Excel-HTML file: an ordinary document, a sheet file of a workbook, or the workbook file
// that lists the sheet files of its companion folder.
enum class TExcelHeadMode { Document, SheetFile, Workbook };
// The head lines of an Excel-HTML file: the HTML head with its XML island. The workbook lists
// sheetNames with their files in the folder named filesFolder (a name beside the workbook).
void ExcelDocumentHead(std::vector<AnsiString> &lines, const TDocHeadSettings &settings,
    const TExcelHeadSettings &excel, TRepStyles &styles, const TPaperListProp &setup,
    TExcelHeadMode mode = TExcelHeadMode::Document, const std::vector<AnsiString> &sheetNames = {},
    std::string_view filesFolder = {});

// "{\rtf1\ansi\ansicpg1251 " (866 with ASCII), the colour and font tables, the window caption
// when there is a title.
void RtfDocumentHead(AnsiString &text, const TRepColors &colors, const TTextSizes &fonts,
    const TDocHeadSettings &settings);
// The RTF section: paper, view, mirror, landscape, header and footer, margins l, t, r, b.
void RtfSectionProps(
    AnsiString &text, const TPaperListProp &setup, const TDocHeadSettings &settings);
// The flat ODS lists a document head reads, grown by every table of the document.
struct TOdsDocLists
{
    std::vector<AnsiString> TableSettings, PageLayouts, Headers, Footers;
};

// What one flat ODS table records at its end.
struct TOdsTableView
{
    AnsiString TableName; // UTF-8; escaped here
    int SheetNumber = 1; // sheet names so far: the table's "ta", "mp" and "pm" number
    bool ShowGrid = true;
    int Zoom = -1, PrintScale = -1, FitWidth = -1, FitHeight = -1;
    int FreezeCols = 0, FreezeRows = 0;
};
// The table's view items and page layout (with header and footer styles) into the lists.
void WriteOdsTableSettings(
    TOdsDocLists &lists, const TOdsTableView &view, const TPaperListProp &setup);

// What the flat ODS head reads besides the lists.
struct TOdsHeadSettings
{
    bool TabsSet = false, ShowTabs = true;
    bool ShowHeadings = true;
    int ViewMode = -1;
    int SheetCount = 1;
};
// The head lines: the XML declaration, the root with its namespaces, the settings block (always),
// the style section as one line, and the start of the spreadsheet body.
void OdsDocumentHead(std::vector<AnsiString> &lines, const TOdsHeadSettings &settings,
    const TOdsDocLists &lists, const AnsiString &styleSection);

// "</BODY></HTML>", "}", the flat ODS ends; nothing for the other types.
AnsiString DocumentTail(int reportType);
// The file of sheet n of a workbook in the folder: folder + "/f" + n + ".htm" (no "/" after an
// empty folder or one ending in "/").
AnsiString SheetFileName(std::string_view folder, int n);

} // namespace kiv
