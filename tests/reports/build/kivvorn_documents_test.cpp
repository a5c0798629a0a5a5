#include "pagesfixture.h"
#include "reports/build/kivvorn_documents.h"
#include "reports/language/kivvornmain.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace documentstest {

TEST(VornBreaks, RoutineByFormatAndKind)
{
    const struct
    {
        int type;
        TBreakType kind;
        bool bySheet;
        int proc;
        bool sheetFiles;
    } cases[] = {
        {rtText, btPage, false, bpPageText, false},
        {rtText, btSheet, true, bpPageText, false},
        {rtText, btFile, false, bpFileText, false},
        {rtHTML, btPage, false, bpNone, false},
        {rtHTML, btFile, false, bpFileMarkup, false},
        {rtRTF, btSheet, false, bpPageRtf, false},
        {rtHExcel, btPage, false, bpPageExcelRow, false},
        {rtHExcel, btSheet, true, bpPageExcelSheet, true},
        {rtFlatODS, btSheet, false, bpPageOdsRow, false},
        {rtFlatODS, btSheet, true, bpPageOdsTable, true},
        {rtFlatODS, btFile, false, bpFileMarkup, false},
        {rtNone, btFile, false, bpNone, false},
        {rtVorn, btPage, false, bpNone, false},
        {rtText, btNone, false, bpNone, false},
    };
    for (const auto &c : cases) {
        const TBreakProcInfo info = GetPageBreakProc(c.type, c.kind, c.bySheet);
        EXPECT_EQ(info.Proc, c.proc) << c.type << " " << int(c.kind);
        EXPECT_EQ(info.SheetFiles, c.sheetFiles) << c.type << " " << int(c.kind);
    }
}

// A part with one column and the documents' state over the first page's lines.
struct Document : kivtest::PagesFixture
{
    explicit Document(int type)
        : PagesFixture(2, type)
        , Env {Run, Output, Doc}
    {
        AddBare("X", 3);
        Run.RepFormat = type;
        LayOut(Page);
    }
    void Line(const char *text) { WritePageLine(Output, 0, text, pltTable); }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const TRepLine &line : Pages.GetPage(0).Lines.ToVector())
            lines.push_back(line.Text + (line.LineEnd ? "" : "~"));
        return lines;
    }
    TRF Run;
    TDocumentState Doc;
    TDocumentEnv Env;
};

using Lines = std::vector<std::string>;

// A break writes nothing at the start, nor right after another break; otherwise its format's
// mark.
TEST(VornBreaks, NothingPrintedNoBreak)
{
    const struct
    {
        int type;
        int proc;
        Lines lines;
    } cases[] = {
        {rtText, bpPageText, {"a", "\f", "b"}},
        // A table row after an RTF break gets its paragraph from the page output, back in the
        // table.
        {rtRTF, bpPageRtf, {"a", "\\pard\\par\\page", "\\par", "\\intbl", "b"}},
        {rtFlatODS, bpPageOdsRow, {"a", "b"}}, // inside the part: the next row is marked
    };
    for (const auto &c : cases) {
        Document d(c.type);
        RunPageBreak(d.Env, c.proc, 1, false);
        d.Line("a");
        RunPageBreak(d.Env, c.proc, 1, false);
        RunPageBreak(d.Env, c.proc, 1, false);
        d.Line("b");
        EXPECT_EQ(d.Lines(), c.lines) << c.type;
    }
}

TEST(VornBreaks, RtfAndOdsBreaksAtThePartEnd)
{
    Document rtf(rtRTF);
    rtf.Line("a");
    PageBreakRtf(rtf.Env, 1, true);
    EXPECT_EQ(rtf.Lines(), Lines({"a"}));
    EXPECT_TRUE(rtf.Doc.PendingRtfPage);

    Document ods(rtFlatODS);
    ods.Line("a");
    PageBreakOdsRow(ods.Env, 1, false);
    EXPECT_TRUE(ods.Doc.OdsPageBreakPending);
    ods.Doc.OdsPageBreakPending = false;
    ods.Line("b");
    ods.Doc.InPartEnd = true;
    PageBreakOdsRow(ods.Env, 1, true);
    EXPECT_EQ(ods.Lines(),
        Lines({"a", "b", "<table:table-row table:style-name=\"rowPageBreak\"></table:table-row>"}));
}

// The Excel-HTML row break names the row after the group's last, moved by AfterAll's offset.
TEST(VornBreaks, ExcelRowBreakNamesTheRowWithTheOffset)
{
    const struct
    {
        int offset;
        const char *breaks;
    } cases[] = {
        {0, "<x:RowBreak><x:Row>4</x:Row></x:RowBreak>"},
        {2, "<x:RowBreak><x:Row>6</x:Row></x:RowBreak>"},
        {-1, "<x:RowBreak><x:Row>3</x:Row></x:RowBreak>"},
    };
    for (const auto &c : cases) {
        Document d(rtHExcel);
        d.Line("r");
        d.Pages.GetPage(0).LineCount = 4;
        d.Groups.GetItem(1)->BreakOffset = c.offset;
        PageBreakExcelRow(d.Env, 1, false);
        EXPECT_EQ(d.Doc.RowBreaks, c.breaks) << c.offset;
        EXPECT_EQ(d.OutRun.LastLayer, pltBreak);
        PageBreakExcelRow(d.Env, 1, false); // nothing printed since
        EXPECT_EQ(d.Doc.RowBreaks, c.breaks) << c.offset;
    }
}

// A new sheet starts its lines at 0, without row breaks, as after a break; the part's
// print-title columns hold for every later sheet of the part, not only for the second.
TEST(VornBreaks, NextSheetStartsAfresh)
{
    Document d(rtHExcel);
    d.Line("r");
    d.Pages.GetPage(0).LineCount = 7;
    d.Doc.RowBreaks = "x";
    d.RunOut.NextTitleColumns = "$A:$B";
    StartNextSheet(d.Env);
    EXPECT_EQ(d.Pages.GetPage(0).LineCount, 0);
    EXPECT_EQ(d.Doc.RowBreaks, "");
    EXPECT_EQ(d.RunOut.TitleColumns, "$A:$B");
    EXPECT_EQ(d.OutRun.LastLayer, pltRTFSectionOrNewFile);
    d.RunOut.TitleColumns.clear();
    StartNextSheet(d.Env);
    EXPECT_EQ(d.RunOut.TitleColumns, "$A:$B") << "the third sheet";
}

// An RTF part after the first starts a section only when its page set-up differs; a page break
// left by the previous part is written when it keeps the set-up.
TEST(VornBreaks, RtfSectionOfALaterPart)
{
    const struct
    {
        bool sameSetup, pending;
        Lines lines;
    } cases[] = {
        {true, false, {}},
        {true, true, {"\\pard\\par\\page"}},
        {false, true, {"\\pard\\sect\\sectd\r\n"}},
    };
    for (const auto &c : cases) {
        Document d(rtRTF);
        d.Doc.PartsInFile = 2;
        d.Doc.PendingRtfPage = c.pending;
        d.Pages.PrevPageSetup.PaperSizeIndex = 9; // never compared
        if (!c.sameSetup)
            d.Pages.PageSetup.Landscape = true;
        WriteRtfSectionStart(d.Env);
        EXPECT_EQ(d.Lines(), c.lines) << c.sameSetup << c.pending;
        EXPECT_FALSE(d.Doc.PendingRtfPage);
    }
}

} // namespace documentstest
