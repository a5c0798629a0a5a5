/*
 * Checks how group heads, body rows, texts and totals become lines stored on report pages in text,
 * RTF, HTML and flat ODS form. A typical test sets up columns and the page width, calls LayOut,
 * runs the write functions and compares the stored lines or the counters left behind.
 * TwoLevelReport is the larger model: the same twelve rows reach it from a recorded log or through
 * live group breaks, and both paths must match one golden file. Row writers belong to a format and
 * not to a fixture, so a test that sets one clears it again.
 */
#include "pagesfixture.h"
#include "reports/build/kivvorn_pageoutput.h"
#include "reports/language/kivvornvalues.h"
#include "reports/output/kivvornformatstring.h"
#include "support/recordingpageoutput.h"
#include "support/testenv.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace kiv;
using kivtest::PagesFixture;

namespace vornpageoutputtest {

using Records = std::vector<std::vector<Variant>>;

// The suffix marks lines stored with a line end, so one comparison covers both text and breaks. A
// text row "|x  " appears as "|x  |END", where the last bar belongs to the suffix and is no column
// separator.
std::vector<std::string> storedLines(const THVornPage &page)
{
    std::vector<std::string> lines;
    for (const TRepLine &line : page.Lines.ToVector())
        lines.push_back(line.Text + (line.LineEnd ? "|END" : ""));
    return lines;
}

// Regions, cities and amounts of the grouping tests.
const Records kTwelve = {{"N", "a", 1}, {"N", "a", 2}, {"N", "b", 3}, {"N", "b", 4}, {"N", "b", 5},
    {"S", "c", 6}, {"S", "c", 7}, {"S", "d", 8}, {"S", "d", 9}, {"S", "e", 10}, {"W", "f", 11},
    {"W", "f", 12}};

// A region through column, the city and the amount on two pages of a text report; regions on
// level 1 (a head text, column heads between lines, totals with a legend), cities on level 2
// (totals), the grand total with its legend on level 0.
struct TwoLevelReport : PagesFixture
{
    TwoLevelReport()
        : PagesFixture(3, rtText)
    {
        TCol *region = AddCol("REGION", 6, "|");
        region->OnEveryPage = true;
        AddCol("CITY", 6, "|");
        TCol *amount = AddCol("AMOUNT", 7, "|", "|");
        amount->TotalType = ttSum;
        amount->DataType = ftInteger;
        // With their bars the columns take 7, 7 and 9. REGION and CITY make 14, and AMOUNT would
        // bring that to 23, over 16, so it moves to a second page. There the repeated REGION and
        // AMOUNT fill exactly 7 + 9 = 16.
        Pages.MaxWidth = 16;
        TGroupBy &all = *Groups.GetItem(0);
        all.ShowTail = true;
        all.HasLegend = true;
        // Legend columns count from 1, so 1 to 2 covers REGION and CITY and leaves AMOUNT free for
        // the sum.
        all.LegendFrom = 1;
        all.LegendTo = 2;
        // The member and the level share ownership of the compiled text, so it lives as long as
        // either of them.
        Legend0 = CompileFormatString(toAnsi(u"Итого:"), nullptr, false);
        all.LegendFormat = Legend0;
        all.TailSepTop = "--";
        TGroupBy &regions = *Groups.GetItem(1);
        regions.ShowHead = true;
        regions.HeadSepTop = "--";
        regions.HeadSepBottom = "|=";
        regions.ShowTail = true;
        regions.HasLegend = true;
        regions.LegendFrom = 1;
        regions.LegendTo = 2;
        regions.LegendFormat = CompileFormatString("Region:", nullptr, false);
        // The two head texts differ in wording, so mixing up slots 0 and 2 would change the golden
        // file.
        regions.TextSlots[std::size_t(TextSlotIndex(false, false, 0))].Format
            = CompileFormatString("Regions, first page", nullptr, false);
        regions.TextSlots[std::size_t(TextSlotIndex(false, false, 2))].Format
            = CompileFormatString("Regions, last page", nullptr, false);
        Groups.GetItem(2)->ShowTail = true;
        // Comes last because the split into pages depends on the columns and the maximum width set
        // above.
        LayOut(Page);
    }

    // The values of a row: the cell texts as the build would make them, the totals summed.
    void SetRow(const std::vector<Variant> &values, bool addToTotals)
    {
        // Values are read by column index with no length check, so a row needs at least one entry
        // per column.
        for (int i = 0; i < Cols.Count(); ++i) {
            TCol &col = *Cols.GetItem(i);
            col.Value = values[std::size_t(i)];
            col.ValueRef = &col.Value;
            col.CellText = VariantToText(col.Value);
            if (addToTotals && col.TotalType != ttNone) {
                // The amount goes into the sums of the three levels at once: after rows 1 and 2
                // each holds 3. A tail can then clear its own level and leave the outer sums
                // running.
                for (TTtlSum &total : col.LevelTotals)
                    total.Sum += col.Value.toDouble();
            }
        }
        // Row counters move together with the sums. A head is preceded by a call with false, which
        // shows it the group's first values without counting that row twice when its body follows.
        if (addToTotals) {
            for (auto &level : Groups.Items)
                level->RowNoAll++;
        }
    }

    // Prints first and clears afterwards, because the tail needs the sums. After city a with 1 + 2
    // = 3, level 2 starts from 0 again while levels 1 and 0 keep their 3.
    void Tail(int level)
    {
        WriteGroupTail(Output, level, true);
        for (int i = 0; i < Cols.Count(); ++i)
            Cols.GetItem(i)->ClearLevelTotal(level);
        Groups.GetItem(level)->RowNoAll = 0;
    }

    // Replays a log of the recording page output: heads, bodies with their values, tails.
    void Replay(const std::vector<std::string> &log)
    {
        // An entry is a kind, a level unless the kind is BODY, and values split by commas: "HEAD 1
        // N,a,1" gives level 1 and the row N, a, 1. Reading stops at the next blank, so the "=78"
        // of a tail is ignored and the tail prints the sums built up by SetRow.
        for (const std::string &entry : log) {
            std::istringstream in(entry);
            std::string kind, values;
            in >> kind;
            int level = -1;
            if (kind != "BODY")
                in >> level;
            in >> values;
            std::vector<Variant> row;
            std::stringstream items(values);
            for (std::string item; std::getline(items, item, ',');) {
                // The first character decides the type: "12" becomes a number and "a" stays text.
                // The cast is needed because isdigit is undefined for negative char values.
                const bool number
                    = !item.empty() && std::isdigit(static_cast<unsigned char>(item[0]));
                row.push_back(number ? Variant(std::atoi(item.c_str()))
                                     : Variant(QString::fromStdString(item)));
            }
            if (kind == "HEAD") {
                SetRow(row, false);
                WriteGroupHead(Output, level, false, true);
            } else if (kind == "BODY") {
                SetRow(row, true);
                WriteBodyRow(Output);
            } else if (kind == "TAIL") {
                Tail(level);
            }
        }
    }

    AnsiString Joined()
    {
        // After the join the second page's lines stand on page 0, so that page alone gives the
        // whole report. Passing false keeps the document from being finished.
        JoinPages(Output, false);
        return Pages.GetPage(0).Lines.SavedText("\n");
    }

    std::shared_ptr<TFormatCommands> Legend0;
};

// The recording double's log of the twelve rows (heads of both levels, bodies, tails).
std::vector<std::string> recordedLog()
{
    kivtest::GroupRun run({{"REGION", ttNone}, {"CITY", ttNone}, {"AMOUNT", ttSum}}, 3);
    run.Groups.GetItem(1)->FieldsText = "REGION";
    run.Groups.GetItem(2)->FieldsText = "CITY";
    run.Groups.GetItem(1)->ShowHead = true;
    // Level 2 logs its heads too, so Replay calls WriteGroupHead for cities although
    // TwoLevelReport sets up no head for them.
    run.Groups.GetItem(2)->ShowHead = true;
    run.Run(kTwelve);
    return run.Out.Log;
}

// Compares raw bytes, so line breaks and Cyrillic letters must match exactly. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void expectGolden(const AnsiString &text, const char *name)
{
    const QString path = kivtest::besideExecutable(KIV_BUILD_GOLDEN) + "/" + name;
    // With KIV_UPDATE_GOLDEN set, the file is rewritten from the current output before it is
    // compared. Such a run passes whatever the text is and says nothing about its being right.
    if (std::getenv("KIV_UPDATE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.data(), qint64(text.size()));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray expected = file.readAll();
    EXPECT_EQ(text, AnsiString(expected.constData(), std::size_t(expected.size()))) << name;
}

TEST(VornPageOutput, GoldenTwoLevelReportOnTwoPages)
{
    const std::vector<std::string> log = recordedLog();
    // Pins the entry format that Replay parses. The total 78 is the sum of the amounts 1 to 12.
    ASSERT_EQ(log.front(), "HEAD 1 N,a,1");
    ASSERT_EQ(log.back(), "TAIL 0 W,f,12 =78");
    TwoLevelReport report;
    ASSERT_EQ(report.Pages.Count(), 2);
    report.Replay(log);
    expectGolden(report.Joined(), "pages_two_level.txt");
}

TEST(VornPageOutput, BreaksOfTheGroupingLevelsWriteTheSameReport)
{
    // The grouping levels find the breaks themselves and hand their tails to the page output.
    TwoLevelReport report;
    report.Groups.GetItem(1)->FieldsText = "REGION";
    report.Groups.GetItem(2)->FieldsText = "CITY";
    PrepareLevels(report.Group);
    report.Part.BuildMode = true;
    for (auto &level : report.Groups.Items)
        level->GroupNoAll = 1;
    for (std::size_t r = 0; r < kTwelve.size(); ++r) {
        // Value still holds the row before, so it has to be saved before SetRow overwrites it.
        for (int i = 0; i < report.Cols.Count(); ++i)
            report.Cols.GetItem(i)->PrevValue = report.Cols.GetItem(i)->Value;
        // Sets the new values without summing them, because BreakGroups may still print tails of
        // the old groups. At the third row the city turns from a to b, and the tail of a must show
        // 1 + 2 = 3, not 6.
        report.SetRow(kTwelve[r], false);
        report.Part.RowVisibility = rhtNone;
        int from = 0;
        // The first row has nothing to be compared with, so it skips the break and opens heads
        // from level 0. Later the outermost changed level decides, and a negative one means that
        // no head is due.
        if (r > 0) {
            BreakGroups(report.Group, true);
            from = report.Part.ChangedLevel;
        }
        if (from >= 0)
            WriteGroupHeads(report.Output, from);
        // The old tails are out by now and the row belongs to its new groups, so its amount and
        // row count can be added.
        report.SetRow(kTwelve[r], true);
        WriteBodyRow(report.Output);
    }
    // No further row comes to cause a break, so the open groups are closed here, innermost first:
    // city f, region W, then the grand total.
    for (int l = report.Groups.Count() - 1; l >= 0; --l)
        report.Tail(l);
    // The replay test uses the same golden file, so a failure of only one of the two tests points
    // at the breaks or at the log, not at the line writing they share.
    expectGolden(report.Joined(), "pages_two_level.txt");
}

TEST(VornPageOutput, GoldenStickTailUpperAndUnderline)
{
    TwoLevelReport report;
    // Together with StickTail this is the "STICK Tail" case of LineEndsByStick, here on a whole
    // report.
    report.OutPart.LineFeeds = false;
    report.OutPart.StickTail = true;
    report.OutPart.CaseMode = TLetterCase::Upper;
    report.OutPart.UnderlineEvery = 2;
    report.Layout.UnderlinePattern = "-.";
    // The constructor laid the page out before the underline pattern was set, so the layout is
    // made again.
    LayOut(report.Page);
    report.Replay(recordedLog());
    expectGolden(report.Joined(), "pages_stick_upper.txt");
}

TEST(VornPageOutput, LineEndsByStick)
{
    struct Case
    {
        const char *Name;
        bool LineFeeds, StickTail;
        std::vector<std::string> Lines;
    };
    const std::vector<Case> cases {
        {"default", true, false, {"row1|END", "row2|END", "tail1|END", "tail2|END"}},
        // The tail's first line continues the table's last one.
        {"STICK Tail", false, true, {"row1|END", "row2", "tail1|END", "tail2|END"}},
        {"STICK All", false, false, {"row1", "row2", "tail1", "tail2"}},
    };
    for (const Case &c : cases) {
        PagesFixture f;
        f.AddCol("A", 4);
        LayOut(f.Page);
        f.OutPart.LineFeeds = c.LineFeeds;
        f.OutPart.StickTail = c.StickTail;
        WritePageLine(f.Output, 0, "row1", pltTable);
        WritePageLine(f.Output, 0, "row2", pltTable);
        // row1 and row2 are written under the same settings, so the missing end of row2 in the
        // "STICK Tail" case is settled only when the tail's first line arrives. The flag must
        // therefore change exactly between the rows and the tail.
        f.OutRun.WritingTail = true;
        WritePageLine(f.Output, 0, "tail1", pltTable);
        WritePageLine(f.Output, 0, "tail2", pltTable);
        EXPECT_EQ(storedLines(f.Pages.GetPage(0)), c.Lines) << c.Name;
    }
}

TEST(VornPageOutput, RtfParagraphAfterABreakOnTheFirstPageOnly)
{
    PagesFixture f(1, rtRTF);
    f.AddBare("A", 400);
    f.AddBare("B", 400);
    // Two columns of 400 cannot share a width of 500, which gives the second page this test needs.
    f.Pages.MaxWidth = 500;
    LayOut(f.Page);
    ASSERT_EQ(f.Pages.Count(), 2);
    // Pretends that a break was written last. The later page is written to first, while the break
    // layer is still there to be left untouched.
    f.OutRun.LastLayer = pltBreak;
    WritePageLine(f.Output, 1, "\\row", pltTable); // a later page: no paragraph, layer kept
    EXPECT_EQ(f.OutRun.LastLayer, pltBreak);
    // The first row on page 0 after the break brings the paragraph and the table entry with it and
    // sets the layer to pltTable. That is why the next row adds only itself.
    WritePageLine(f.Output, 0, "\\row", pltTable);
    WritePageLine(f.Output, 0, "\\row", pltTable); // the same layer: nothing more
    // The paragraph, then the table entered again: the break's \pard left it.
    EXPECT_EQ(storedLines(f.Pages.GetPage(0)),
        (std::vector<std::string> {"\\par|END", "\\intbl|END", "\\row|END", "\\row|END"}));
    EXPECT_EQ(storedLines(f.Pages.GetPage(1)), (std::vector<std::string> {"\\row|END"}));
    EXPECT_EQ(f.OutRun.LastLayer, pltTable);
    f.OutRun.LastLayer = pltBreak;
    WritePageLine(f.Output, 0, "text", pltText); // a text line after a break: none
    EXPECT_EQ(f.Pages.GetPage(0).Lines.LastLine()->Text, "text");
    // Four lines from the two rows plus the text itself make 5, so no paragraph slipped in before
    // the text.
    EXPECT_EQ(f.Pages.GetPage(0).Lines.Count(), 5);
}

TEST(VornPageOutput, LetterCaseKeepsMarkupAsWritten)
{
    struct Case
    {
        const char *Name;
        int Type;
        TLetterCase Mode;
        AnsiString Text, Expected;
    };
    // The text and HTML cases hold Cyrillic in ANSI form and the flat ODS case holds it in UTF-8,
    // so ChangeLineCase has to treat the bytes according to the report type.
    const AnsiString cyrLower = toAnsi(u"дом");
    const AnsiString cyrUpper = toAnsi(u"ДОМ");
    const QByteArray utf8Lower = QStringLiteral("дом").toUtf8();
    const QByteArray utf8Upper = QStringLiteral("ДОМ").toUtf8();
    const std::vector<Case> cases {
        {"text: the whole line", rtText, TLetterCase::Upper, "a <b> &amp; " + cyrLower,
            "A <B> &AMP; " + cyrUpper},
        {"text lower", rtText, TLetterCase::Lower, "AbC " + cyrUpper, "abc " + cyrLower},
        {"HTML: tags, entities and style names stay", rtHTML, TLetterCase::Upper,
            "<td class='r1a'>x &nbsp;&#160; " + cyrLower + "</td>",
            "<td class='r1a'>X &nbsp;&#160; " + cyrUpper + "</td>"},
        {"HTML: a lone ampersand is content", rtHExcel, TLetterCase::Upper, "a & b", "A & B"},
        {"RTF: control words stay", rtRTF, TLetterCase::Upper, "{\\f0\\fs20 text\\par \\'e4ok\\}}",
            "{\\f0\\fs20 TEXT\\par \\'e4OK\\}}"},
        {"flat ODS: UTF-8 contents", rtFlatODS, TLetterCase::Upper,
            "<text:p text:style-name=\"t1\">" + AnsiString(utf8Lower.constData()) + "</text:p>",
            "<text:p text:style-name=\"t1\">" + AnsiString(utf8Upper.constData()) + "</text:p>"},
        {"as stored", rtHTML, TLetterCase::Stored, "<B>x</B>", "<B>x</B>"},
    };
    // In the RTF case the escape \'e4 takes exactly two hex digits, so the letters "ok" after it
    // are content and change. Plain text knows no markup, so there even the entity is raised to
    // capitals.
    for (const Case &c : cases)
        EXPECT_EQ(ChangeLineCase(c.Text, c.Mode, c.Type), c.Expected) << c.Name;
}

TEST(VornPageOutput, TablesOfLaterPagesAreReplayedWhenJoined)
{
    struct Case
    {
        const char *Name;
        bool SecondBegins; // the later page's first table action
        bool FirstOpen; // the first page's table when joining
        std::vector<std::string> Lines;
    };
    const std::vector<Case> cases {
        {"begin into an open table", true, true,
            {"<table x>|END", "p0|END", "p1|END", "</table>|END"}},
        {"begin opens the closed table first", true, false,
            {"<table x>|END", "p0|END", "</table>|END", "<table x>|END", "p1|END", "</table>|END"}},
        {"end closes the table before the lines", false, true,
            {"<table x>|END", "p0|END", "</table>|END", "p1|END"}},
    };
    for (const Case &c : cases) {
        PagesFixture f(1, rtHTML);
        f.AddBare("A", 400);
        f.AddBare("B", 400);
        f.Pages.MaxWidth = 500;
        f.OutPart.TableAttrs.assign(1, 'x'); // a literal: GCC 12 -O3 misreads its length
        LayOut(f.Page);
        BeginPageTable(f.Output, 0, -1);
        WritePageLine(f.Output, 0, "p0", pltTable);
        if (!c.FirstOpen)
            EndPageTable(f.Output, 0);
        // Deferred: nothing written, the page counts as inside (or outside) its table, so the
        // next row opens no second table.
        if (c.SecondBegins) {
            BeginPageTable(f.Output, 1, -1);
            BeginPageTable(f.Output, 1, -1);
        } else {
            EndPageTable(f.Output, 1);
        }
        EXPECT_EQ(f.Pages.GetPage(1).TableOpen, c.SecondBegins) << c.Name;
        WritePageLine(f.Output, 1, "p1", pltTable);
        // The single line is p1 itself. The begin or end asked for on this page waits for
        // JoinPages.
        EXPECT_EQ(f.Pages.GetPage(1).Lines.Count(), 1) << c.Name;
        // Joining replays the waiting table action ahead of p1. CloseAllPageTables then ends only
        // a table that is still open: in the third case the replayed end has closed it already, so
        // p1 stays the last line.
        JoinPages(f.Output, false);
        CloseAllPageTables(f.Output);
        // The joined page is gone, and its layout entry must go with it so that the two counts
        // keep agreeing.
        EXPECT_EQ(f.Pages.Count(), 1) << c.Name;
        EXPECT_EQ(f.Layout.PageInfo.size(), 1u) << c.Name;
        EXPECT_EQ(storedLines(f.Pages.GetPage(0)), c.Lines) << c.Name;
    }
}

TEST(VornPageOutput, JoinFinishesTheDocumentOnlyWhenAsked)
{
    PagesFixture f;
    f.AddCol("A", 4);
    LayOut(f.Page);
    int finished = 0;
    // Counting the calls shows both that false leaves the callback alone and that true calls it
    // once, even on a second join with nothing left to merge.
    f.Pages.FinishDocument = [&] { ++finished; };
    JoinPages(f.Output, false);
    EXPECT_EQ(finished, 0);
    JoinPages(f.Output, true);
    EXPECT_EQ(finished, 1);
}

TEST(VornPageOutput, ExcelColumnList)
{
    PagesFixture f(1, rtHExcel);
    TCol *hidden = f.AddBare("A", 40);
    hidden->Hidden = true;
    hidden->OutlineLevel = 1;
    f.AddBare("B", 20);
    // Only the width 40 is entered with WidthSet, so the first column carries the width styles
    // while B, 20 wide, gives a bare column tag.
    f.RunOut.ExplicitMaskCols.AddCol(40, true, 0).WidthSet = true;
    LayOut(f.Page);
    EXPECT_EQ(WriteExcelColList(f.Output, 0),
        "<col style='display:none;mso-outline-level:1;mso-width-source:userset;"
        "mso-width-alt:97.50348;'><col>");
    f.OutRun.NoColumnDefs = true;
    EXPECT_EQ(WriteExcelColList(f.Output, 0), "");
    // Switched back because BeginPageTable below has to write the same list after the table start.
    f.OutRun.NoColumnDefs = false;
    BeginPageTable(f.Output, 0, -1);
    // TableAttrs is empty here, which leaves the blank inside the table tag. The column list
    // follows as one line of its own.
    EXPECT_EQ(storedLines(f.Pages.GetPage(0)),
        (std::vector<std::string> {"<table >|END",
            "<col style='display:none;mso-outline-level:1;mso-width-source:userset;"
            "mso-width-alt:97.50348;'><col>|END"}));
}

TEST(VornPageOutput, OdsTablesGetUniqueEscapedNames)
{
    PagesFixture f(2, rtFlatODS);
    f.AddBare("A", 40);
    LayOut(f.Page);
    BeginPageTable(f.Output, 0, -1);
    EXPECT_EQ(f.OutRun.OdsTableName, "Sheet 1");
    // Pretends that two row groups are open. The table end must close both before the table
    // itself, as lines[3] shows.
    f.OutRun.OdsGroupLevel = 2;
    EndPageTable(f.Output, 0);
    // Passing level 1 below, instead of -1, takes the table name from this format. The text mixes
    // markup characters with Cyrillic, so escaping and the change to UTF-8 are tested together.
    f.Groups.GetItem(1)->SheetNameFormat
        = CompileFormatString(toAnsi(u"R&D \"Юг\" <1>"), nullptr, false);
    BeginPageTable(f.Output, 0, 1);
    EndPageTable(f.Output, 0);
    // The same level and format would give the same name a second time. This third table stays
    // open.
    BeginPageTable(f.Output, 0, 1);
    // A finished table takes four lines: one ahead of it, its start, its column and its end. Two
    // finished tables and the third without its end make 4 + 4 + 3 = 11, so lines[5] starts the
    // second table and lines[9] the third.
    const std::vector<TRepLine> lines = f.Pages.GetPage(0).Lines.ToVector();
    // Each table names its columns' styles after its start.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(
        lines[0].Text, "<table:calculation-settings table:automatic-find-labels=\"false\" />");
    EXPECT_EQ(lines[1].Text, "<table:table table:name=\"Sheet 1\" table:style-name=\"ta1\">");
    EXPECT_EQ(lines[2].Text, "<table:table-column table:style-name=\"rco0\"/>");
    EXPECT_EQ(lines[3].Text, "</table:table-row-group></table:table-row-group></table:table>");
    // The ampersand, the quotes and the opening bracket are escaped; the closing bracket may stand
    // as it is in an XML attribute.
    const std::string name = QStringLiteral("R&amp;D &quot;Юг&quot; &lt;1>").toUtf8().toStdString();
    EXPECT_EQ(lines[5].Text, "<table:table table:name=\"" + name + "\" table:style-name=\"ta2\">");
    EXPECT_EQ(lines[6].Text, lines[2].Text);
    EXPECT_EQ(f.OutRun.SheetNames.Count(), 3);
    const AnsiString second = lines[lines.size() - 2].Text;
    EXPECT_NE(second.find("(2)"), AnsiString::npos) << second; // made unique
    EXPECT_EQ(f.OutRun.OdsGroupLevel, 0);
}

// Every table end hands its number and name to the document once; a closed table is not
// ended again, so its settings are taken only when it really ended.
TEST(VornPageOutput, OdsTableEndTellsWhichTableEnded)
{
    PagesFixture f(1, rtFlatODS);
    f.AddBare("A", 40);
    LayOut(f.Page);
    std::vector<std::pair<int, std::string>> ended;
    // Number and name are read from OutRun during the call, so both must still describe the table
    // that has just ended.
    f.OutRun.OdsTableEnded = [&] {
        ended.emplace_back(f.OutRun.OdsTableNumber, std::string(f.OutRun.OdsTableName));
        // The table's end line is written before the document looks at it.
        const std::vector<TRepLine> lines = f.Pages.GetPage(0).Lines.ToVector();
        EXPECT_EQ(lines.back().Text, "</table:table>");
    };
    BeginPageTable(f.Output, 0, -1);
    EndPageTable(f.Output, 0);
    EndPageTable(f.Output, 0);
    BeginPageTable(f.Output, 0, -1);
    EndPageTable(f.Output, 0);
    // Three end calls leave two entries, because the second call found the table closed already.
    // Numbers and default names rise together.
    EXPECT_EQ(ended, (std::vector<std::pair<int, std::string>> {{1, "Sheet 1"}, {2, "Sheet 2"}}));
}

// Rows of a later horizontal page go on from the run's row groups and pending page break, as
// the first page's rows do: the first page's row opens a group, the later page's row of the same
// level opens none, and the break is taken once.
TEST(VornPageOutput, OdsRowsOfLaterPagesCarryTheRunsRowState)
{
    // Registered for the format as a whole, so it is cleared at the end of the test; otherwise
    // later flat ODS rows would be rendered through it.
    SetRowWriter(rtFlatODS, [](TVirRow &row) { return row.OdsRow(); });
    PagesFixture f(1, rtFlatODS);
    f.AddBare("A", 400);
    f.AddBare("B", 400);
    f.Pages.MaxWidth = 500;
    LayOut(f.Page);
    ASSERT_EQ(f.Pages.Count(), 2);
    BeginPageTable(f.Output, 0, -1);
    BeginPageTable(f.Output, 1, -1);
    f.OutRun.OdsPageBreakPending = true;
    const auto written
        = [&](int page) { return std::string(f.Pages.GetPage(page).Lines.ToVector().back().Text); };
    struct Step
    {
        int Page, Level;
        bool OpensGroup, ClosesGroup, Break;
    };
    // The run's level goes 1, 1, 0, 0, and a group tag is written only when it changes: page 0
    // opens the group and later closes it, while page 1 finds the level already reached. The
    // pending break goes with the first row.
    const std::vector<Step> steps {
        {0, 1, true, false, true},
        {1, 1, false, false, false},
        {0, 0, false, true, false},
        {1, 0, false, false, false},
    };
    for (const Step &s : steps) {
        WriteTextBlock(f.Output, s.Page, "t", 1, s.Level, false, false);
        const std::string line = written(s.Page);
        const std::string at
            = "page " + std::to_string(s.Page) + " level " + std::to_string(s.Level) + ": " + line;
        EXPECT_EQ(line.find("<table:table-row-group>") != std::string::npos, s.OpensGroup) << at;
        EXPECT_EQ(line.find("</table:table-row-group>") != std::string::npos, s.ClosesGroup) << at;
        EXPECT_EQ(line.find("rowPageBreak") != std::string::npos, s.Break) << at;
        EXPECT_EQ(f.OutRun.OdsGroupLevel, s.Level) << at;
    }
    SetRowWriter(rtFlatODS, {});
}

TEST(VornPageOutput, TextBlocksBySlotPlacement)
{
    PagesFixture f(1, rtHTML);
    SetRowWriter(rtHTML, [](TVirRow &row) {
        AnsiString out = "<tr>";
        for (int i = 0; i < row.Count(); ++i)
            out += "<td>" + row.GetItem(i).Text() + "</td>";
        return out + "</tr>";
    });
    f.AddBare("A", 40);
    LayOut(f.Page);
    BeginPageTable(f.Output, 0, -1);
    // Placement 1 makes the text a row inside the open table. The 2 is the outline level, which
    // ends up in the row's properties.
    WriteTextBlock(f.Output, 0, "inside", 1, 2, false, false);
    EXPECT_EQ(f.PartPage(0).TextRow->RowProp.OutlineLevel, 2);
    // Placement 0 puts the text outside a table as it stands, so the open table is closed first.
    // The first true hides the block by adding a display style to its row tag.
    WriteTextBlock(f.Output, 0, "<tr><td>before</td></tr>", 0, 0, true, false);
    // An empty text still stores an empty line with its end.
    WriteTextBlock(f.Output, 0, "", 0, 0, false, false);
    SetRowWriter(rtHTML, {});
    EXPECT_EQ(storedLines(f.Pages.GetPage(0)),
        (std::vector<std::string> {"<table >|END", "<tr><td>inside</td></tr>|END", "</table>|END",
            "<tr style='display:none;'><td>before</td></tr>|END", "|END"}));
}

TEST(VornPageOutput, SectionDisplayRules)
{
    struct Case
    {
        TRowHideType Mode, Rule;
        int ForParts;
        bool Shown, Hidden;
    };
    // ForParts is a set of section bits that limits the rule; 0 leaves the rule unrestricted.
    const int hText1 = LayerPartBit(glHText1);
    const std::vector<Case> cases {
        {rhtNone, rhtNone, 0, true, false}, {rhtHide, rhtNone, 0, true, true},
        {rhtDel, rhtNone, 0, false, false}, {rhtNone, rhtHide, 0, true, true},
        {rhtDel, rhtHide, 0, false, false}, {rhtNone, rhtDel, 0, false, false},
        {rhtDel, rhtShow, 0, true, false},
        {rhtNone, rhtDel, hText1, false, false}, // the rule covers the section
        {rhtNone, rhtDel, LayerPartBit(glHText2), true, false}, // it does not
    };
    for (const Case &c : cases) {
        // Taken together, Del from either side drops the section, except that a Show rule lifts
        // the section's own Del. Hide keeps the section but marks it hidden. A rule whose bits
        // leave the section out counts as no rule.
        const TSectionShow show = SectionDisplay(c.Mode, c.Rule, c.ForParts, glHText1);
        EXPECT_EQ(show.Shown, c.Shown) << c.Mode << " " << c.Rule << " " << c.ForParts;
        EXPECT_EQ(show.Hidden, c.Hidden) << c.Mode << " " << c.Rule << " " << c.ForParts;
    }
}

TEST(VornPageOutput, HeadText2WithItsOwnDelIsNeverWritten)
{
    PagesFixture f;
    f.AddCol("A", 4);
    TGroupBy &level = *f.Groups.GetItem(0);
    level.TextSlots[std::size_t(TextSlotIndex(false, false, 0))].Format
        = CompileFormatString("one", nullptr, false);
    // The second argument of TextSlotIndex tells the second head text from the first.
    level.TextSlots[std::size_t(TextSlotIndex(false, true, 0))].Format
        = CompileFormatString("two", nullptr, false);
    level.LayerVisibility[std::size_t(LayerSlot(glHText1))] = rhtDel;
    level.LayerVisibility[std::size_t(LayerSlot(glHText2))] = rhtDel;
    LayOut(f.Page);
    // The Show passed as an argument lifts neither Del here.
    WriteGroupHead(f.Output, 0, false, false, 0, rhtShow); // a ROWSLESS Show
    EXPECT_EQ(storedLines(f.Pages.GetPage(0)), (std::vector<std::string> {}));
    // In a head the ROWSLESS rule comes from the level: none, so both follow their own Del.
    level.HeadLessRules[0] = {rhtShow, 5, 0};
    // With Show in the level's own HeadLessRules the first text appears despite its Del, while the
    // second stays out under the same rule.
    WriteGroupHead(f.Output, 0, false, true);
    EXPECT_EQ(storedLines(f.Pages.GetPage(0)), (std::vector<std::string> {"one|END"}));
}

TEST(VornPageOutput, CopyDownThreeWritesTheLevelThreeTimes)
{
    PagesFixture f(2);
    f.AddCol("A", 3);
    LayOut(f.Page);
    f.Part.CopyLevel = 1;
    f.OutPart.CopyCount = 3;
    auto first = CompileFormatString("first", nullptr, false);
    auto between = CompileFormatString("between", nullptr, false);
    auto last = CompileFormatString("last", nullptr, false);
    // OutPart keeps bare pointers, so the three compiled texts must outlive the tail that writes
    // the last of them.
    f.OutPart.CopyTextFirst = first.get();
    f.OutPart.CopyTextBetween = between.get();
    f.OutPart.CopyTextLast = last.get();
    TCol &col = *f.Cols.GetItem(0);
    WriteGroupHead(f.Output, 1, false, true);
    // The two rows are written only once; the tail adds the other two copies from the captured
    // lines. Three copies of two rows and four texts make the 10 lines expected below.
    for (const char *value : {"x", "y"}) {
        col.CellText = value;
        WriteBodyRow(f.Output);
    }
    WriteGroupTail(f.Output, 1, true);
    EXPECT_EQ(storedLines(f.Pages.GetPage(0)),
        (std::vector<std::string> {"first|END", "|x  |END", "|y  |END", "between|END", "|x  |END",
            "|y  |END", "between|END", "|x  |END", "|y  |END", "last|END"}));
    // Nothing of the finished group may stay captured, or the next group would repeat its lines as
    // well.
    EXPECT_TRUE(f.OutPart.CopyLines.empty());
    EXPECT_FALSE(f.Part.CopyCapture);
}

TEST(VornPageOutput, PageEmptySkipsARowOnThatPageOnly)
{
    PagesFixture f;
    TCol *name = f.AddCol("NAME", 4);
    name->OnEveryPage = true;
    TCol *a = f.AddCol("A", 4);
    TCol *b = f.AddCol("B", 4);
    // With its bar a column takes 5, so NAME and A fill page 0 with exactly 10, and B goes to page
    // 1 after the repeated NAME.
    f.Pages.MaxWidth = 10;
    LayOut(f.Page);
    ASSERT_EQ(f.Pages.Count(), 2);
    // Zero counts as empty for A and B. NAME has no empty values, yet its text does not save a
    // row: r has a name and appears on neither page.
    a->EmptyValues = {Variant(0)};
    b->EmptyValues = {Variant(0)};
    f.OutPart.EmptyOn = true;
    const auto row = [&](const char *n, int va, int vb) {
        name->Value = Variant(n);
        a->Value = Variant(va);
        b->Value = Variant(vb);
        for (TCol *col : {name, a, b})
            col->CellText = VariantToText(col->Value);
        WriteBodyRow(f.Output);
    };
    row("p", 0, 5); // A empty: not on page 0; page 1 still gets it
    row("q", 1, 0);
    row("r", 0, 0);
    EXPECT_EQ(storedLines(f.Pages.GetPage(0)), (std::vector<std::string> {"|q   |1   |END"}));
    EXPECT_EQ(storedLines(f.Pages.GetPage(1)), (std::vector<std::string> {"|p   |5   |END"}));
}

TEST(VornPageOutput, NegativesAreRedWhileTheRowRenders)
{
    PagesFixture f(1, rtHTML);
    // Prints the colour in force while the row renders. It could not be checked later, because the
    // column's own colour is put back after the row.
    SetRowWriter(rtHTML, [](TVirRow &row) {
        AnsiString out;
        for (int i = 0; i < row.Count(); ++i)
            out += "[" + row.GetItem(i).Text() + " "
                + std::to_string(row.GetItem(i).Prop().FontColor) + "]";
        return out;
    });
    TCol *plain = f.AddBare("A", 10);
    TCol *red = f.AddBare("B", 10);
    TCol *nored = f.AddBare("C", 10);
    red->RedNegatives = true;
    plain->RedNegatives = true;
    red->BodyCellProp.FontColor = 7;
    LayOut(f.Page);
    plain->Value = Variant(3);
    red->Value = Variant(-2);
    nored->Value = Variant(-1);
    for (TCol *col : {plain, red, nored})
        col->CellText = VariantToText(col->Value);
    WriteBodyRow(f.Output);
    SetRowWriter(rtHTML, {});
    // Each pair is text and colour. 3 is not negative, so its flag does nothing; -2 turns colour 7
    // into 255; the last column lacks the flag, so its -1 keeps the default colour, which is also
    // -1.
    EXPECT_EQ(f.Pages.GetPage(0).Lines.LastLine()->Text, "[3 -1][-2 255][-1 -1]");
    EXPECT_EQ(red->BodyCellProp.FontColor, 7); // restored after the row
}

TEST(VornPageOutput, HeadsPutTheColumnsCellPropertiesBack)
{
    PagesFixture f(2);
    TCol *col = f.AddCol("A", 4);
    f.Groups.GetItem(1)->ShowHead = true;
    LayOut(f.Page);
    col->HeadCellProps[1].HAlign = haRight;
    // Remembers which properties are current, since the head switches to its own set and must
    // restore this very pointer.
    TCellProp *body = col->CurCellProp;
    WriteGroupHeads(f.Output, 0);
    EXPECT_EQ(f.Pages.GetPage(0).Lines.LastLine()->Text, "|   A"); // the head's own style
    EXPECT_EQ(col->CurCellProp, body);
    col->CellText = "x";
    // The body cell is left-aligned again. Had the head's properties stayed current, x would stand
    // at the right as A does.
    WriteBodyRow(f.Output);
    EXPECT_EQ(f.Pages.GetPage(0).Lines.LastLine()->Text, "|x   ");
}

TEST(VornPageOutput, SkipNullTakesTheCellOffForOneRow)
{
    PagesFixture f;
    f.AddCol("A", 3);
    TCol *b = f.AddCol("B", 3);
    b->SkipNull = true;
    LayOut(f.Page);
    f.Cols.GetItem(0)->CellText = "x";
    // With a null value the whole cell goes, bar included, so the first line is only 4 characters
    // long. The next row, with the value 1, has the cell back.
    b->Value = Variant();
    WriteBodyRow(f.Output);
    b->Value = Variant(1);
    b->CellText = "1";
    WriteBodyRow(f.Output);
    EXPECT_EQ(
        storedLines(f.Pages.GetPage(0)), (std::vector<std::string> {"|x  |END", "|x  |1  |END"}));
}

TEST(VornPageOutput, TotalTexts)
{
    struct Case
    {
        const char *Name;
        TFieldType Type;
        AnsiString FloatFormat;
        bool ValueText;
        AnsiString Expected;
    };
    const std::vector<Case> cases {
        {"integer", ftInteger, "", false, "13"},
        {"word", ftWord, "", false, "13"},
        {"float, general", ftFloat, "", false, "12.5"},
        {"float, its format", ftFloat, "0.00", false, "12.50"},
        {"a value-to-text pair", ftInteger, "", true, "many"},
        {"text", ftString, "", false, ""},
    };
    for (const Case &c : cases) {
        PagesFixture f;
        TCol *col = f.AddCol("A", 8);
        col->TotalType = ttSum;
        col->DataType = c.Type;
        col->FloatFormat = c.FloatFormat;
        // The text column gets the sum 13 too, and still its total text is expected to be empty.
        col->LevelTotals[0].Sum = c.Type == ftFloat ? 12.5 : 13;
        // The pair is matched against the total and not against a cell, so the sum 13 prints as
        // "many".
        if (c.ValueText)
            col->ValueTexts.push_back({Variant(13), "many"});
        AnsiString text = TotalText(f.Output, *col, 0);
        // The decimal separator is the locale's in the general text.
        if (c.Type == ftFloat)
            std::replace(text.begin(), text.end(), ',', '.');
        EXPECT_EQ(text, c.Expected) << c.Name;
    }
}

TEST(VornPageOutput, RowCountsForFreezeAndTitles)
{
    PagesFixture f(2, rtHExcel);
    f.AddBare("A", 10);
    f.Part.CountLines = true;
    LayOut(f.Page);
    f.OutRun.FreezeLayer = glHHead;
    f.OutRun.FreezeLevel = 1;
    f.OutRun.ThroughFirstLayer = glHHead;
    f.OutRun.ThroughFirstLevel = 1;
    f.OutRun.ThroughLastLayer = glHNumCols;
    f.OutRun.ThroughLastLevel = 1;
    AddRowCounts(f.Output, 0, 0, 2, glHText1); // a higher level: every counter
    AddRowCounts(f.Output, 0, 1, 1, glHText1); // before the titles
    AddRowCounts(f.Output, 0, 1, 3, glHHead); // the first title section
    AddRowCounts(f.Output, 0, 1, 4, glHNumCols); // the last title section, not frozen
    AddRowCounts(f.Output, 0, 1, 5, glBody); // after everything
    // Frozen rows run up to and including the head section of level 1: 2 + 1 + 3 = 6.
    EXPECT_EQ(f.OutRun.FreezeRows, 6);
    EXPECT_EQ(f.OutRun.TitleRowsBefore, 3);
    // The last title section is included: 3 rows before the titles, then 3 and 4 title rows, make
    // 10. The 5 body rows reach only the page's own count of 15.
    EXPECT_EQ(f.OutRun.TitleRowsUpTo, 10);
    EXPECT_EQ(f.Pages.GetPage(0).LineCount, 15);
}

TEST(VornPageOutput, OdsHeaderRowsInsideAFragment)
{
    PagesFixture f(1, rtFlatODS);
    f.AddBare("A", 10);
    LayOut(f.Page);
    f.Pages.GetPage(0).LineCount = 4; // the fragment starts at row 5
    f.OutRun.ThroughFirstRow = 6;
    f.OutRun.ThroughLastRow = 6;
    AnsiString fragment = "<table:table-row a/><table:table-row b>x</table:table-row>"
                          "<table:table-row c/>";
    // The fragment holds rows 5, 6 and 7, so only b, row 6, is wrapped. Both row numbers are
    // cleared afterwards, which keeps a later fragment from opening the header rows again.
    InsertOdsHeaderRows(f.Output, fragment);
    EXPECT_EQ(fragment,
        "<table:table-row a/><table:table-header-rows><table:table-row b>x</table:table-row>"
        "</table:table-header-rows><table:table-row c/>");
    EXPECT_EQ(f.OutRun.ThroughFirstRow, 0);
    EXPECT_EQ(f.OutRun.ThroughLastRow, 0);
    // Repeated rows count with their repeat numbers.
    f.OutRun.ThroughFirstRow = 8;
    AnsiString repeated = "<table:table-row table:number-rows-repeated=\"3\"/><table:table-row d/>";
    InsertOdsHeaderRows(f.Output, repeated);
    EXPECT_EQ(repeated,
        "<table:table-row table:number-rows-repeated=\"3\"/><table:table-header-rows>"
        "<table:table-row d/>");
}

} // namespace vornpageoutputtest

namespace vornpageoutputtest {

TEST(VornPageOutput, TotalsInTheHeadComeFromTheSavedTotals)
{
    // SHOWINGTOTAL: the head shows the group's totals before its rows, from the preview pass.
    PagesFixture f(2);
    TCol *name = f.AddCol("NAME", 6);
    TCol *amount = f.AddCol("AMOUNT", 5);
    amount->TotalType = ttSum;
    amount->DataType = ftInteger;
    TGroupBy &level = *f.Groups.GetItem(1);
    level.ShowTotalInHead = true;
    level.HasLegend = true;
    level.LegendFrom = 1;
    level.LegendTo = 1;
    auto legend = CompileFormatString("Sum:", nullptr, false);
    level.LegendFormat = std::shared_ptr<TFormatCommands>(std::move(legend));
    LayOut(f.Page);
    // Two groups saved: 30 over 2 rows, then 12.
    TSaveTtl &first = f.SavedTotals.Add(1, 2, 2, 2, 1);
    // Filled before the next Add, so the test does not depend on references staying valid while
    // the list grows.
    first.ColTotals.push_back({amount, TTtlSum {30, 2, 2, 2}});
    TSaveTtl &second = f.SavedTotals.Add(1, 1, 1, 1, 1);
    second.ColTotals.push_back({amount, TTtlSum {12, 1, 1, 1}});
    amount->LevelTotals[1].Sum = 4; // what the build pass has summed so far
    name->CellText = "n";
    // BreakCount picks the saved entry: 0 gives the first group's 30 and 1 the second group's 12.
    // The running sum of 4 must not show in either head.
    f.Part.BreakCount = 0;
    WriteGroupHead(f.Output, 1, false, true);
    f.Part.BreakCount = 1;
    WriteGroupHead(f.Output, 1, false, true);
    EXPECT_EQ(storedLines(f.Pages.GetPage(0)),
        (std::vector<std::string> {"|Sum:  |30   |END", "|Sum:  |12   |END"}));
    EXPECT_EQ(amount->LevelTotals[1].Sum, 4); // put back after each head
    EXPECT_EQ(f.RunState.CurrentLevel, -1);
}

} // namespace vornpageoutputtest

namespace vornpageoutputtest {

TEST(VornPageOutput, RowHeightsByTheLastRuleThatApplies)
{
    PagesFixture f;
    f.AddCol("A", 4);
    LayOut(f.Page);
    std::vector<Variant> results;
    // Hands out the prepared results one at a time. Calling front() on an empty list is undefined,
    // so the cases without results rely on the formula rule not being reached.
    f.OutRun.EvalRowHeight = [&](const TCompileCode &) {
        const Variant value = results.front();
        results.erase(results.begin());
        return value;
    };
    const auto formula = std::make_shared<TCompileCode>();
    // A condition is a section, a row and a negation flag, and row 0 fits any row. With a section
    // the row counts within it, with glNone over the whole sheet. The search runs from the last
    // rule back: a first body row at sheet row 9 fits three rules and takes 50.
    f.OutRun.RowHeights = {
        {{{glBody, 0, false}}, 100, nullptr}, // every body row
        {{{glBody, 2, false}}, 300, formula}, // the second body row, times the formula
        {{{glHHead, 0, true}, {-1, 0, false}}, 7, nullptr}, // anything but a head row
        {{{glNone, 9, false}}, 50, nullptr}, // the ninth row of the output
    };
    struct Case
    {
        const char *Name;
        int Section;
        int SheetRow, RowInSection;
        std::vector<Variant> Results;
        bool Found;
        double Height;
    };
    const std::vector<Case> cases {
        {"the absolute row", glBody, 9, 1, {}, true, 50},
        {"not a head row: any", glBody, 3, 1, {}, true, 7},
        {"a head row is negated, no earlier rule", glHHead, 3, 1, {}, false, 0},
        {"another section: the catch-all", glTTotal, 4, 2, {}, true, 7},
    };
    for (const Case &c : cases) {
        results = c.Results;
        double height = -1;
        // Starts from -1 and must stay there when no rule fits, so a caller's default survives a
        // false result.
        EXPECT_EQ(FindRowHeight(f.Output, c.Section, c.SheetRow, c.RowInSection, height), c.Found)
            << c.Name;
        EXPECT_EQ(height, c.Found ? c.Height : -1) << c.Name;
    }
    // Without the catch-all rule the formula decides: 1.5 gives 450, false goes on to the body
    // rule, true gives the number.
    f.OutRun.RowHeights.erase(f.OutRun.RowHeights.begin() + 2);
    // Sheet row 4 misses the ninth-row rule, and row 2 of the body reaches the formula rule, where
    // 1.5 times 300 gives 450. A result of false passes the search on to the plain body rule with
    // 100.
    const std::vector<std::pair<Variant, double>> formulaCases {
        {Variant(1.5), 450}, {Variant(false), 100}, {Variant(true), 300}};
    for (const auto &[result, expected] : formulaCases) {
        results = {result};
        double height = -1;
        EXPECT_TRUE(FindRowHeight(f.Output, glBody, 4, 2, height));
        EXPECT_EQ(height, expected);
    }
    // A section remembers where it starts on the first page.
    f.Pages.GetPage(0).LineCount = 12;
    // The start row is taken from the page's line count when the section changes. Setting the same
    // section again at 15 lines must leave the 12 in place.
    SetCurSection(f.Output, glTTotal);
    EXPECT_EQ(f.OutRun.SectionStartRow, 12);
    f.Pages.GetPage(0).LineCount = 15;
    SetCurSection(f.Output, glTTotal); // the same section: kept
    EXPECT_EQ(f.OutRun.SectionStartRow, 12);
}

} // namespace vornpageoutputtest

namespace vornpageoutputtest {

TEST(VornPageOutput, TextRowsCountForTitlesInExcelHtmlOnly)
{
    struct Case
    {
        int Type;
        AnsiString Fragment;
        int Lines, Frozen, Before;
    };
    // Both fragments hold two rows and both count as frozen, since the text stands before the head
    // section. Only the Excel HTML rows count for the titles, hence the 0 for flat ODS.
    const std::vector<Case> cases {
        {rtHExcel, "<tr><td>a</td></tr><tr><td>b</td></tr>", 2, 2, 2},
        {rtFlatODS, "<table:table-row a/><table:table-row b/>", 2, 2, 0},
    };
    for (const Case &c : cases) {
        PagesFixture f(1, c.Type);
        f.AddBare("A", 10);
        f.Part.CountLines = true;
        LayOut(f.Page);
        f.OutRun.FreezeLayer = glHHead;
        f.OutRun.ThroughFirstLayer = glHHead;
        f.OutRun.ThroughLastLayer = glHHead;
        WriteTextBlock(f.Output, 0, c.Fragment, 0, 0, false, false);
        // Receives no text of its own and counts the rows of the block just written, so it has to
        // follow WriteTextBlock.
        CountTextRows(f.Output, 0, 0, glHText1);
        EXPECT_EQ(f.Pages.GetPage(0).LineCount, c.Lines) << c.Type;
        EXPECT_EQ(f.OutRun.FreezeRows, c.Frozen) << c.Type;
        EXPECT_EQ(f.OutRun.TitleRowsBefore, c.Before) << c.Type;
        // Equal to the count before the titles, because the text section lies ahead of the first
        // title section and its rows go into both numbers.
        EXPECT_EQ(f.OutRun.TitleRowsUpTo, c.Before) << c.Type;
    }
}

} // namespace vornpageoutputtest
