#include "reports/build/kivvorn_documents.h"

#include "platform/core/codepage.h"
#include "reports/build/kivvorn_docheads.h"
#include "reports/build/kivvorn_stylesections.h"
#include "reports/build/kivvorngroupkeys.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornmain.h"
#include "reports/output/kivvornoutput.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv {

namespace {

// A page break right after a table row, with no paragraph between, is dropped by an office
// suite: an empty paragraph ends the table first.
constexpr const char *kRtfPageBreak = "\\pard\\par\\page";

THVornPage &firstPage(TDocumentEnv &env)
{
    return env.Out.Page.Pages.GetPage(0);
}

void clearFirstPage(TDocumentEnv &env)
{
    THVornPage &page = firstPage(env);
    page.Lines.Clear();
    page.Lines.HeadPos = 0;
    page.LineCount = 0;
}

// The markup document's head and tail put around the first page's lines, and the file saved.
void saveWithHeadAndTail(TDocumentEnv &env)
{
    if (env.Doc.WriteDocumentHead)
        env.Doc.WriteDocumentHead();
    if (env.Doc.WriteDocumentTail)
        env.Doc.WriteDocumentTail();
    SaveDocument(env);
    clearFirstPage(env);
}

[[noreturn]] void openError(TDocumentEnv &env, int error, const AnsiString &fileName)
{
    VornError(&env.Run, recNoOpenFile, {std::to_string(error), fileName});
    throw std::logic_error("error 14 returned"); // VornError raises; never reached
}

// Writes every byte or gives the error number.
int writeAll(int fd, const AnsiString &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += std::size_t(n);
    }
    return 0;
}

// A text document ends its lines with CR LF, as its rows join their own lines and as the
// engine's texts break; one document never mixes two kinds of line end. Markup ends with LF.
std::string_view lineEndOf(int reportType)
{
    return reportType == rtText ? std::string_view("\r\n") : std::string_view("\n");
}

// The pattern of a temporary file in the file's folder: the name and a suffix, or a short name
// where the suffix would make a name longer than the folder takes.
std::string temporaryNameBeside(const std::string &name)
{
    constexpr std::string_view suffix = ".XXXXXX";
    const std::size_t slash = name.rfind('/');
    const std::size_t baseLength
        = slash == std::string::npos ? name.size() : name.size() - slash - 1;
    if (baseLength + suffix.size() <= NAME_MAX)
        return name + std::string(suffix);
    return name.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".vorn"
        + std::string(suffix);
}

int writeLines(int fd, const TRepLines &lines, std::string_view lineEnd)
{
    int error = 0;
    AnsiString chunk;
    lines.ForEach([&](const TRepLine &line) {
        if (error)
            return;
        chunk += line.Text;
        if (line.LineEnd)
            chunk += lineEnd;
        if (chunk.size() >= 65536) {
            error = writeAll(fd, chunk);
            chunk.clear();
        }
    });
    return error ? error : writeAll(fd, chunk);
}

void breakStylesAfterFile(TDocumentEnv &env, bool lastInPart)
{
    if (TRepStyles *styles = env.Out.Page.RunOut.Styles) {
        if (lastInPart)
            styles->Clear();
        else
            styles->DropNonFrame();
    }
}

TDocHeadSettings headSettings(TDocumentEnv &env)
{
    TRF &run = env.Run;
    const TBuildRun &build = BuildRun(run);
    const TReportPart &part = CurPart(run);
    TDocHeadSettings settings;
    settings.Ascii = part.AsciiOutput;
    settings.Title = build.TitleTag;
    settings.HeadTag = part.HeadTag;
    settings.BodyTag = part.BodyTag;
    settings.Zoom = build.DocOptions.Zoom;
    settings.ViewMode = build.DocOptions.ViewMode;
    settings.BlackAndWhite = build.DocOptions.BlackAndWhite;
    settings.Mirror = LayoutKeys(run).MirrorMargins;
    settings.DefaultFontSize = run.FontSize;
    settings.DefaultFontName = run.FontName;
    return settings;
}

// The sheet's options as the keys left them and the finished body counted them.
TExcelHeadSettings excelSettings(TDocumentEnv &env)
{
    const TDocOptions &o = BuildRun(env.Run).DocOptions;
    const TPageOutRun &out = env.Out.Run;
    const TPageRun &pages = env.Out.Page.RunOut;
    TExcelHeadSettings e;
    e.FitWidth = o.FitWide;
    e.FitHeight = o.FitTall;
    e.PrintScale = o.PrintScale;
    e.PaperSizeIndex = env.Out.Page.Pages.PageSetup.PaperSizeIndex;
    e.BlackAndWhite = o.BlackAndWhite;
    e.ShowGrid = o.ShowGrid;
    e.ShowHeadings = o.ShowHeadings;
    e.ShowOutline = o.ShowOutline;
    e.SummaryRowsAbove = o.OutlineAbove;
    e.SummaryColsRight = o.OutlineRight;
    e.TabsSet = o.TabsGiven;
    e.ShowTabs = o.ShowTabs;
    e.ShowHorScroll = o.ShowHScroll;
    e.ShowVerScroll = o.ShowVScroll;
    e.FreezeRows = o.FreezeRowsAt.Section != glNone ? out.FreezeRows : o.FreezeRows;
    e.FreezeCols = std::max(0, pages.FreezeCols);
    e.Protect = o.ProtectFlags;
    e.TitleColumns = pages.TitleColumns;
    if (!o.PrintTitleRowsText.empty())
        e.PrintTitleRows = o.PrintTitleRowsText;
    else if (o.PrintTitleRowsFrom.Section != glNone && out.TitleRowsUpTo > out.TitleRowsBefore)
        e.PrintTitleRows = "$" + std::to_string(out.TitleRowsBefore + 1) + ":$"
            + std::to_string(out.TitleRowsUpTo);
    e.RowBreaks = env.Doc.RowBreaks;
    return e;
}

// Excel-HTML with sheet breaks: a workbook of sheet files.
bool writesWorkbook(const TDocumentEnv &env)
{
    return env.Run.ReportType == rtHExcel && env.Out.Group.RunState.GroupFileTexts;
}

// The run's sheet names ([?SheetNum] counts them); the document's own list without an output run.
TSheetNames &excelSheets(TDocumentEnv &env)
{
    TOutputRun *output = OutputOf(env.Run);
    return output ? output->SheetNames : env.Doc.ExcelSheets;
}

// Head lines put before the first page's lines, before the body's own head lines.
void insertHead(TDocumentEnv &env, const std::vector<AnsiString> &head)
{
    TRepLines &lines = firstPage(env).Lines;
    const int bodyHead = lines.HeadPos;
    lines.HeadPos = 0;
    for (const AnsiString &line : head)
        lines.InsertHeadLine(line);
    lines.HeadPos = bodyHead + int(head.size());
}

// The folder's own name: the workbook links its sheets relative to itself.
AnsiString folderName(const AnsiString &folder)
{
    AnsiString name = folder;
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    const std::size_t slash = name.rfind('/');
    return slash == AnsiString::npos ? name : name.substr(slash + 1);
}

AnsiString utf8Name(const AnsiString &name)
{
    const QByteArray utf8 = fromAnsi(name).toUtf8();
    return AnsiString(utf8.constData(), std::size_t(utf8.size()));
}

// A flat ODS table's settings as the keys and the body left them now.
TOdsTableRecord odsTableRecord(TDocumentEnv &env, const AnsiString &name, int number)
{
    const TDocOptions &o = BuildRun(env.Run).DocOptions;
    const TExcelHeadSettings sheet = excelSettings(env);
    TOdsTableRecord table;
    TOdsTableView &view = table.View;
    view.TableName = name;
    view.SheetNumber = number;
    view.ShowGrid = o.ShowGrid;
    view.Zoom = o.Zoom;
    view.PrintScale = o.PrintScale;
    view.FitWidth = o.FitWide;
    view.FitHeight = o.FitTall;
    view.FreezeCols = sheet.FreezeCols;
    view.FreezeRows = sheet.FreezeRows;
    table.Setup = env.Out.Page.Pages.PageSetup;
    return table;
}

bool headedFormat(int reportType)
{
    return reportType == rtHTML || reportType == rtRTF || reportType == rtHExcel
        || reportType == rtFlatODS;
}

} // namespace

TBreakProcInfo GetPageBreakProc(int reportType, TBreakType kind, bool bySheet)
{
    if (kind == btNone)
        return {};
    if (kind == btFile) {
        if (reportType == rtText)
            return {bpFileText, false, false};
        if (reportType >= rtHTML && reportType <= rtFlatODS)
            return {bpFileMarkup, false, false};
        return {};
    }
    switch (reportType) {
    case rtText:
        return {bpPageText, false, false};
    case rtRTF:
        return {bpPageRtf, false, false};
    case rtHExcel:
        return bySheet ? TBreakProcInfo {bpPageExcelSheet, true, false}
                       : TBreakProcInfo {bpPageExcelRow, false, true};
    case rtFlatODS:
        return bySheet ? TBreakProcInfo {bpPageOdsTable, true, false}
                       : TBreakProcInfo {bpPageOdsRow, false, true};
    default:
        return {};
    }
}

bool NothingPrinted(const TDocumentEnv &env)
{
    const TPrintLayerType last = env.Out.Run.LastLayer;
    return last == pltStart || last == pltBreak || last == pltRTFSectionOrNewFile;
}

void RunPageBreak(TDocumentEnv &env, int proc, int level, bool lastInPart)
{
    using Routine = void (*)(TDocumentEnv &, int, bool);
    // By TBreakProcId.
    static constexpr Routine kRoutines[] = {nullptr, PageBreakText, PageBreakRtf, PageBreakExcelRow,
        PageBreakExcelSheet, PageBreakOdsRow, PageBreakOdsTable, FileBreakText, FileBreakMarkup};
    if (proc > 0 && proc < int(std::size(kRoutines)))
        kRoutines[proc](env, level, lastInPart);
}

void PageBreakText(TDocumentEnv &env, int, bool)
{
    if (NothingPrinted(env))
        return;
    WritePageLine(env.Out, 0, AnsiString(1, '\f'), pltBreak);
}

void PageBreakRtf(TDocumentEnv &env, int, bool lastInPart)
{
    if (NothingPrinted(env))
        return;
    if (lastInPart)
        env.Doc.PendingRtfPage = true;
    else
        WritePageLine(env.Out, 0, kRtfPageBreak, pltBreak);
}

void PageBreakExcelRow(TDocumentEnv &env, int level, bool)
{
    if (NothingPrinted(env))
        return;
    const int offset = level >= 0 && level < env.Out.Page.Groups.Count()
        ? env.Out.Page.Groups.GetItem(level)->BreakOffset
        : 0;
    env.Doc.RowBreaks += "<x:RowBreak><x:Row>" + std::to_string(firstPage(env).LineCount + offset)
        + "</x:Row></x:RowBreak>";
    env.Out.Run.LastLayer = pltBreak;
}

void PageBreakExcelSheet(TDocumentEnv &env, int level, bool lastInPart)
{
    if (NothingPrinted(env))
        return;
    WriteExcelSheetFile(env, level);
    breakStylesAfterFile(env, lastInPart);
    StartNextSheet(env);
}

void PageBreakOdsRow(TDocumentEnv &env, int, bool)
{
    if (NothingPrinted(env))
        return;
    if (env.Doc.InPartEnd) {
        WritePageLine(env.Out, 0,
            "<table:table-row table:style-name=\"rowPageBreak\"></table:table-row>", pltBreak);
    } else {
        env.Doc.OdsPageBreakPending = true;
        env.Out.Run.OdsPageBreakPending = true;
        env.Out.Run.LastLayer = pltBreak;
    }
}

void PageBreakOdsTable(TDocumentEnv &env, int, bool)
{
    if (NothingPrinted(env))
        return;
    EndPageTable(env.Out, 0);
    env.Out.Run.OdsGroupLevel = 0;
    firstPage(env).TableOpen = false;
    StartNextSheet(env);
}

void FileBreakText(TDocumentEnv &env, int, bool)
{
    if (NothingPrinted(env))
        return;
    EndPageTable(env.Out, 0);
    SaveDocument(env);
    clearFirstPage(env);
    env.Run.RepFile.clear();
    env.Doc.PartsInFile = 0;
    StartNextSheet(env);
}

void FileBreakMarkup(TDocumentEnv &env, int level, bool lastInPart)
{
    if (NothingPrinted(env))
        return;
    if (writesWorkbook(env)) {
        WriteExcelSheetFile(env, level);
        WriteExcelWorkbookFile(env);
    } else {
        EndPageTable(env.Out, 0);
        saveWithHeadAndTail(env);
    }
    breakStylesAfterFile(env, lastInPart);
    env.Run.RepFile.clear();
    env.Doc.PartsInFile = 0;
    if (!lastInPart) {
        if (env.Run.ReportType == rtRTF)
            WriteRtfSectionStart(env);
        else if (env.Run.ReportType == rtFlatODS)
            WriteOdsSectionStart(env);
    }
    StartNextSheet(env);
}

void RecordOdsTableSettings(TDocumentEnv &env)
{
    const TPageOutRun &out = env.Out.Run;
    if (out.OdsTableNumber > 0)
        env.Doc.OdsTables[out.OdsTableNumber]
            = odsTableRecord(env, out.OdsTableName, out.OdsTableNumber);
}

void StartNextSheet(TDocumentEnv &env)
{
    TPageOutRun &out = env.Out.Run;
    TPageRun &pages = env.Out.Page.RunOut;
    if (pages.ReportType == rtHExcel || pages.ReportType == rtFlatODS) {
        out.FreezeRows = 0;
        out.TitleRowsBefore = out.TitleRowsUpTo = 0;
        out.ThroughFirstRow = out.ThroughLastRow = 0;
        StartSheetSections(env.Out);
        pages.FreezeCols = pages.NextFreezeCols;
        // Kept for the part's later sheets: the next part's layout records its own.
        pages.TitleColumns = pages.NextTitleColumns;
    }
    firstPage(env).LineCount = 0;
    env.Doc.RowBreaks.clear();
    out.LastLayer = pltRTFSectionOrNewFile;
}

void WriteRtfSectionStart(TDocumentEnv &env)
{
    THVornPages &pages = env.Out.Page.Pages;
    const AnsiString props = env.Doc.RtfSectionProps ? env.Doc.RtfSectionProps() : AnsiString();
    if (env.Doc.PartsInFile > 1) {
        TPaperListProp now = pages.PageSetup, before = pages.PrevPageSetup;
        now.PaperSizeIndex = before.PaperSizeIndex = -1;
        // Either line ends the paragraph of the table left open by the part before: the
        // part's first row opens the table again.
        if (now == before) {
            if (env.Doc.PendingRtfPage) {
                WritePageLine(env.Out, 0, kRtfPageBreak, pltBreak);
                firstPage(env).TableOpen = false;
            }
        } else {
            WritePageLine(env.Out, 0, "\\pard\\sect\\sectd\r\n" + props, pltRTFSectionOrNewFile);
            firstPage(env).TableOpen = false;
        }
    } else if (!props.empty()) {
        WritePageLine(env.Out, 0, props, pltTechnical);
    }
    // The next part of the file compares its set-up with this one's.
    pages.PrevPageSetup = pages.PageSetup;
    env.Doc.PendingRtfPage = false;
}

void WriteOdsSectionStart(TDocumentEnv &) { }

void WriteMarkupDocumentHead(TDocumentEnv &env)
{
    const int type = env.Run.ReportType;
    if (!headedFormat(type))
        return;
    const TDocHeadSettings settings = headSettings(env);
    std::vector<AnsiString> head;
    if (type == rtHTML) {
        TRepStyles *styles = env.Out.Page.RunOut.Styles;
        if (!styles)
            return;
        HtmlDocumentHead(head, settings, *styles, env.Out.Page.Pages.PageSetup);
    } else if (type == rtHExcel) {
        // An ordinary spreadsheet document: its style section carries the cells' formats.
        TRepStyles *styles = env.Out.Page.RunOut.Styles;
        if (!styles)
            return;
        ExcelDocumentHead(
            head, settings, excelSettings(env), *styles, env.Out.Page.Pages.PageSetup);
    } else if (type == rtFlatODS) {
        // The automatic styles name the cells' data styles, fonts and spans.
        TRepStyles *styles = env.Out.Page.RunOut.Styles;
        TOutputRun *output = OutputOf(env.Run);
        if (!styles || !output)
            return;
        // Each table of the document: its view items, table style and page layout as they
        // were when it ended; a table still open takes the present ones.
        TOdsDocLists lists;
        TStyleSectionEnv sections;
        const TDocOptions &o = BuildRun(env.Run).DocOptions;
        // The tables the page output opened, in their order.
        const TSheetNames &tables = env.Out.Run.SheetNames;
        for (int n = 0; n < tables.Count(); ++n) {
            const auto ended = env.Doc.OdsTables.find(n + 1);
            const TOdsTableRecord table = ended != env.Doc.OdsTables.end()
                ? ended->second
                : odsTableRecord(env, utf8Name(tables[n]), n + 1);
            WriteOdsTableSettings(lists, table.View, table.Setup);
            sections.SheetNames.push_back(table.View.TableName);
        }
        // The column styles of the first page's grid, which its table columns name.
        if (!env.Out.Page.Layout.PageInfo.empty())
            sections.MaskCols = &env.Out.Page.Layout.PageInfo.front()->MaskCols;
        sections.FontNames = &output->FontNames;
        sections.SpanStyles = &output->SpanStyles;
        sections.DataStyles = &output->TextStyles;
        sections.PageLayouts = lists.PageLayouts;
        sections.Headers = lists.Headers;
        sections.Footers = lists.Footers;
        AnsiString section;
        WriteStyleSection(*styles, section, rtFlatODS, sections);
        TOdsHeadSettings odsHead;
        odsHead.TabsSet = o.TabsGiven;
        odsHead.ShowTabs = o.ShowTabs;
        odsHead.ShowHeadings = o.ShowHeadings;
        odsHead.ViewMode = o.ViewMode;
        odsHead.SheetCount = tables.Count();
        OdsDocumentHead(head, odsHead, lists, section);
    } else {
        TOutputRun *output = OutputOf(env.Run);
        if (!output)
            return;
        // The default font is font 0 whether or not a cell used it.
        output->DefaultFont(env.Run);
        AnsiString text;
        RtfDocumentHead(text, output->RtfColors, output->RtfFonts, settings);
        head.push_back(text);
    }
    // Before everything the body wrote, its own head lines included.
    insertHead(env, head);
}

void WriteExcelSheetFile(TDocumentEnv &env, int)
{
    TGroupRunState &state = env.Out.Group.RunState;
    TSheetNames &sheets = excelSheets(env);
    const AnsiString name = state.GroupFileText.empty()
        ? toAnsi(u"Лист") + std::to_string(sheets.Count() + 1)
        : state.GroupFileText;
    state.GroupFileText.clear();
    const AnsiString unique = sheets.AddUnique(name);
    TExcelHeadSettings excel = excelSettings(env);
    AddPrintTitles(env.Doc.ExcelNames, excel, unique, sheets.Count());
    if (env.Run.FilesFolder.empty())
        MakeFilesFolder(env.Run);
    const AnsiString file = SheetFileName(env.Run.FilesFolder, sheets.Count());
    if (env.Run.Reports)
        env.Run.Reports->AddToLast(file);
    EndPageTable(env.Out, 0);
    TRepStyles *styles = env.Out.Page.RunOut.Styles;
    TRepStyles none(rtHExcel);
    std::vector<AnsiString> head;
    ExcelDocumentHead(head, headSettings(env), excel, styles ? *styles : none,
        env.Out.Page.Pages.PageSetup, TExcelHeadMode::SheetFile);
    insertHead(env, head);
    firstPage(env).Lines.AddLine(DocumentTail(rtHExcel), true);
    SaveLinesToFile(env, file, firstPage(env).Lines);
    clearFirstPage(env);
}

void WriteExcelWorkbookFile(TDocumentEnv &env)
{
    if (env.Run.RepFile.empty() || env.Run.FilesFolder.empty())
        MakeFilesFolder(env.Run);
    TExcelHeadSettings excel = excelSettings(env);
    excel.ExcelNames = env.Doc.ExcelNames;
    excel.GroupFileTexts = true;
    TSheetNames &sheets = excelSheets(env);
    std::vector<AnsiString> names;
    for (int i = 0; i < sheets.Count(); ++i)
        names.push_back(sheets[i]);
    TRepStyles none(rtHExcel);
    std::vector<AnsiString> head;
    ExcelDocumentHead(head, headSettings(env), excel, none, env.Out.Page.Pages.PageSetup,
        TExcelHeadMode::Workbook, names, folderName(env.Run.FilesFolder));
    clearFirstPage(env);
    insertHead(env, head);
    SaveDocument(env);
    clearFirstPage(env);
    env.Run.FilesFolder.clear();
    sheets = {};
    env.Doc.ExcelNames.clear();
}

void WriteMarkupDocumentTail(TDocumentEnv &env)
{
    if (headedFormat(env.Run.ReportType))
        firstPage(env).Lines.AddLine(DocumentTail(env.Run.ReportType), true);
}

AnsiString MarkupRtfSectionProps(TDocumentEnv &env)
{
    AnsiString text;
    if (env.Run.ReportType == rtRTF)
        RtfSectionProps(text, env.Out.Page.Pages.PageSetup, headSettings(env));
    return text;
}

void FinishDocument(TDocumentEnv &env, bool lastPart)
{
    if (writesWorkbook(env) && firstPage(env).Lines.Count() > 0) {
        const TGroupBys &groups = env.Out.Page.Groups;
        const TGroupBy *first = groups.Count() > 0 ? groups.GetItem(0) : nullptr;
        if (lastPart || (first && first->BreakKind != btNone && first->SheetNameFormat))
            PageBreakExcelSheet(env, 0, true);
    }
    if (!lastPart)
        return;
    if (writesWorkbook(env)) {
        if (excelSheets(env).Count() > 0)
            WriteExcelWorkbookFile(env);
        return;
    }
    saveWithHeadAndTail(env);
}

void SaveDocument(TDocumentEnv &env)
{
    QElapsedTimer timer;
    timer.start();
    EnsureRepFile(env.Run);
    SaveLinesToFile(env, env.Run.RepFile, firstPage(env).Lines);
    env.Doc.SaveTime = timer.elapsed();
}

void SaveLinesToFile(TDocumentEnv &env, const AnsiString &fileName, const TRepLines &lines)
{
    // The name is the engine's code page; the file system's is another (the folders around the
    // file are made by the converted name, so a Cyrillic name must be converted here too).
    const QByteArray native = QFile::encodeName(fromAnsi(fileName));
    const std::string name(native.constData(), std::size_t(native.size()));
    struct stat st
    { };
    const bool exists = ::lstat(name.c_str(), &st) == 0;
    // A file made read-only is kept, as the owner asked, even where the folder would let it be
    // replaced or the user may write anything.
    if (exists && S_ISREG(st.st_mode)
        && ((st.st_mode & 0222) == 0 || ::access(name.c_str(), W_OK) != 0))
        openError(env, EACCES, fileName);
    if (env.Run.AppendFile && exists && S_ISREG(st.st_mode)) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            openError(env, errno, fileName);
        const int error = writeLines(fd, lines, lineEndOf(env.Run.ReportType));
        const int closed = ::close(fd) == 0 ? 0 : errno;
        if (error || closed)
            openError(env, error ? error : closed, fileName);
        return;
    }
    // Written beside the file, then put in its place: the old content stays until the new one
    // is whole, and a link at the name is replaced rather than written through.
    std::string temporary = temporaryNameBeside(name);
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        openError(env, errno, fileName);
    // A file replaced keeps its rights (one its owner kept private stays private).
    mode_t mode = exists && S_ISREG(st.st_mode) ? st.st_mode & 0777 : 0;
    if (!mode) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    int error = writeLines(fd, lines, lineEndOf(env.Run.ReportType));
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.c_str(), name.c_str()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.c_str());
        openError(env, error, fileName);
    }
}

} // namespace kiv
