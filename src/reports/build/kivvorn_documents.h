#pragma once

// Breaks, sheets and saving: what a level's BREAK does in each output format (a form feed, a
// page command, a row break, a new sheet or table, a document saved to a file of its own), the
// section that starts a report part, the finishing of a document and the writing of the first
// page's lines to the report file.

#include "reports/build/kivvorn_docheads.h"
#include "reports/build/kivvorn_pageoutput.h"

#include <cstdint>
#include <functional>
#include <map>

namespace kiv {

class TRF;

// The break routines; a level keeps the number of its routine (0: none).
enum TBreakProcId : int {
    bpNone,
    bpPageText,
    bpPageRtf,
    bpPageExcelRow,
    bpPageExcelSheet,
    bpPageOdsRow,
    bpPageOdsTable,
    bpFileText,
    bpFileMarkup,
};

// A flat ODS table's settings as they were when it ended.
struct TOdsTableRecord
{
    TOdsTableView View;
    TPaperListProp Setup;
};

// The run's document state between parts, files and sheets.
struct TDocumentState
{
    int PartsInFile = 0; // report parts written into the current file
    bool PendingRtfPage = false; // an RTF page break waiting for the next part
    bool OdsPageBreakPending = false; // a flat ODS page break waiting for the next row
    bool InPartEnd = false; // the run writes the end of a part
    std::int64_t SaveTime = 0; // milliseconds the last save took
    AnsiString RowBreaks; // the Excel-HTML row breaks of the current sheet
    // An Excel-HTML workbook: the sheet files written so far (when the run has no output state
    // whose sheet names count them) and their print-title names.
    TSheetNames ExcelSheets;
    AnsiString ExcelNames;
    // The flat ODS tables ended so far, by their number among the sheet names.
    std::map<int, TOdsTableRecord> OdsTables;
    // The head and tail of a markup document (none for text: nothing is written).
    std::function<void()> WriteDocumentHead, WriteDocumentTail;
    // The RTF section properties of the current part.
    std::function<AnsiString()> RtfSectionProps;
};

struct TDocumentEnv
{
    TRF &Run; // the report file, APPEND, errors and the report list
    TOutputEnv &Out;
    TDocumentState &Doc;
};

// The routine of a level by the format and the break kind; bySheet: the level names its sheets.
// SheetFiles is set for the routines that make sheet files or tables of their own.
TBreakProcInfo GetPageBreakProc(int reportType, TBreakType kind, bool bySheet);
// The routine of that number for the level; lastInPart: the break comes with the part's end.
void RunPageBreak(TDocumentEnv &env, int proc, int level, bool lastInPart);

void PageBreakText(TDocumentEnv &env, int level, bool lastInPart);
void PageBreakRtf(TDocumentEnv &env, int level, bool lastInPart);
// The level's AfterAll offset names the row after the group's last.
void PageBreakExcelRow(TDocumentEnv &env, int level, bool lastInPart);
// The sheet written as a file of the workbook, the next sheet started.
void PageBreakExcelSheet(TDocumentEnv &env, int level, bool lastInPart);
void PageBreakOdsRow(TDocumentEnv &env, int level, bool lastInPart);
void PageBreakOdsTable(TDocumentEnv &env, int level, bool lastInPart);
void FileBreakText(TDocumentEnv &env, int level, bool lastInPart);
void FileBreakMarkup(TDocumentEnv &env, int level, bool lastInPart);
// Nothing printed since the start or the last break: a break does nothing.
bool NothingPrinted(const TDocumentEnv &env);

// The flat ODS table that has just ended: its view (grid, zoom, frozen rows and columns), print
// scale and page set-up as they stand now, kept for the document head.
void RecordOdsTableSettings(TDocumentEnv &env);

// The per-sheet settings from their next-sheet copies; the first page starts again.
void StartNextSheet(TDocumentEnv &env);
// The RTF section of a part: a new section only when the page set-up differs from the previous
// part's, a pending page break otherwise.
void WriteRtfSectionStart(TDocumentEnv &env);
void WriteOdsSectionStart(TDocumentEnv &env);

// The first page's lines as the next sheet file of the workbook in the companion folder (made
// when missing): the sheet named by the level's format or "Лист" n, made unique, its print
// titles recorded, the file added to the run's last report.
void WriteExcelSheetFile(TDocumentEnv &env, int level);
// The report file as the workbook that lists the sheet files; the folder and names forgotten.
void WriteExcelWorkbookFile(TDocumentEnv &env);

// After the last join of a part: lastPart tells that no other part continues the document.
void FinishDocument(TDocumentEnv &env, bool lastPart);
// The report file made sure of and the first page's lines written to it.
void SaveDocument(TDocumentEnv &env);
// Each line's bytes unchanged, a line feed after a line whose LineEnd is set. A new content
// replaces the file only once it is written whole (a link planted at the name is replaced, never
// followed); with APPEND an existing file gets it at its end. Error 14 when the file cannot be
// written.
void SaveLinesToFile(TDocumentEnv &env, const AnsiString &fileName, const TRepLines &lines);

// The markup document's head put before its first line (HTML: the head with its style section;
// RTF: the code page, colour and font tables), its tail after the last, and the RTF section
// properties of the current part. They read what the finished body used (styles, colours,
// fonts). Excel-HTML and flat ODS get neither: their cells are not written yet.
void WriteMarkupDocumentHead(TDocumentEnv &env);
void WriteMarkupDocumentTail(TDocumentEnv &env);
AnsiString MarkupRtfSectionProps(TDocumentEnv &env);

} // namespace kiv
