#include "reports/build/kivvorn_documents.h"

#include "platform/core/codepage.h"
#include "reports/build/kivvorn_docheads.h"
#include "reports/build/kivvorn_stylesections.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornmain.h"
#include "reports/output/kivvornoutput.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv {

namespace {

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
    settings.DefaultFontSize = run.FontSize;
    settings.DefaultFontName = run.FontName;
    return settings;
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
    // By TBreakProcId. Sheet files need the markup document's head: until it is there an
    // Excel-HTML sheet break keeps the rows in one sheet, with a row break where it would end.
    static constexpr Routine kRoutines[] = {nullptr, PageBreakText, PageBreakRtf, PageBreakExcelRow,
        PageBreakExcelRow, PageBreakOdsRow, PageBreakOdsTable, FileBreakText, FileBreakMarkup};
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
        WritePageLine(env.Out, 0, "\\pard\\page", pltBreak);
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

void PageBreakOdsRow(TDocumentEnv &env, int, bool)
{
    if (NothingPrinted(env))
        return;
    if (env.Doc.InPartEnd) {
        WritePageLine(env.Out, 0,
            "<table:table-row table:style-name=\"rowPageBreak\"></table:table-row>", pltBreak);
    } else {
        env.Doc.OdsPageBreakPending = true;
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

void FileBreakMarkup(TDocumentEnv &env, int, bool lastInPart)
{
    if (NothingPrinted(env))
        return;
    EndPageTable(env.Out, 0);
    if (env.Doc.WriteDocumentHead)
        env.Doc.WriteDocumentHead();
    if (env.Doc.WriteDocumentTail)
        env.Doc.WriteDocumentTail();
    SaveDocument(env);
    clearFirstPage(env);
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

void StartNextSheet(TDocumentEnv &env)
{
    TPageOutRun &out = env.Out.Run;
    TPageRun &pages = env.Out.Page.RunOut;
    if (pages.ReportType == rtHExcel || pages.ReportType == rtFlatODS) {
        out.FreezeRows = 0;
        out.TitleRowsBefore = out.TitleRowsUpTo = 0;
        out.ThroughFirstRow = out.ThroughLastRow = 0;
        pages.FreezeCols = pages.NextFreezeCols;
        pages.TitleColumns = pages.NextTitleColumns;
        pages.NextTitleColumns.clear();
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
        if (now == before) {
            if (env.Doc.PendingRtfPage)
                WritePageLine(env.Out, 0, "\\pard\\page", pltBreak);
        } else {
            WritePageLine(env.Out, 0, "\\pard\\sect\\sectd\r\n" + props, pltRTFSectionOrNewFile);
        }
    } else if (!props.empty()) {
        WritePageLine(env.Out, 0, props, pltTechnical);
    }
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
            head, settings, TExcelHeadSettings {}, *styles, env.Out.Page.Pages.PageSetup);
    } else if (type == rtFlatODS) {
        // The automatic styles name the cells' data styles, fonts and spans.
        TRepStyles *styles = env.Out.Page.RunOut.Styles;
        TOutputRun *output = OutputOf(env.Run);
        if (!styles || !output)
            return;
        // Each table of the document: its view items, table style and page layout.
        TOdsDocLists lists;
        TStyleSectionEnv sections;
        for (int n = 0; n < output->SheetNames.Count(); ++n) {
            TOdsTableView view;
            const QByteArray utf8 = fromAnsi(output->SheetNames[n]).toUtf8();
            view.TableName = AnsiString(utf8.constData(), std::size_t(utf8.size()));
            view.SheetNumber = n + 1;
            WriteOdsTableSettings(lists, view, env.Out.Page.Pages.PageSetup);
            sections.SheetNames.push_back(view.TableName);
        }
        sections.FontNames = &output->FontNames;
        sections.SpanStyles = &output->SpanStyles;
        sections.DataStyles = &output->TextStyles;
        sections.PageLayouts = lists.PageLayouts;
        sections.Headers = lists.Headers;
        sections.Footers = lists.Footers;
        AnsiString section;
        WriteStyleSection(*styles, section, rtFlatODS, sections);
        OdsDocumentHead(head, TOdsHeadSettings {}, lists, section);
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
    TRepLines &lines = firstPage(env).Lines;
    const int bodyHead = lines.HeadPos;
    lines.HeadPos = 0;
    for (const AnsiString &line : head)
        lines.InsertHeadLine(line);
    lines.HeadPos = bodyHead + int(head.size());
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
    if (!lastPart)
        return;
    if (env.Doc.WriteDocumentHead)
        env.Doc.WriteDocumentHead();
    if (env.Doc.WriteDocumentTail)
        env.Doc.WriteDocumentTail();
    SaveDocument(env);
    clearFirstPage(env);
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
    const std::string name(fileName);
    struct stat st
    { };
    const bool exists = ::lstat(name.c_str(), &st) == 0;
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
    std::string temporary = name + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        openError(env, errno, fileName);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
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
