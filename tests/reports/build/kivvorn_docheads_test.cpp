/*
 * Checks what surrounds the rows of a report document, its head, page settings and tail, for RTF,
 * HTML, Excel's HTML and flat ODS. Most tests compare the writers' output with exact text. The
 * ReaderMarkupDocuments tests instead join head, rows and tail into a file and let an external
 * script read it back, which shows whether the pieces fit together. There the rows are produced
 * first, because the head or style section lists the styles, colours and fonts gathered while the
 * rows were built.
 */
#include "reports/build/kivvorn_docheads.h"
#include "reports/build/kivvorn_stylesections.h"
#include "reports/build/kivvorn_virrow.h"
#include "reports/output/kivvorncells.h"
#include "reports/output/kivvornrepclasses.h"
#include "reports/readers/readerrun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace vorndocheadstest {

// One two-level virtual row of a three-column page: a to-the-end cell on the left, a head over
// two columns, and two cells below it. Texts hold what must be escaped, and Cyrillic.
struct SalesRow
{
    // Builds the whole row for one report type; the styles and the escaping of the texts must be
    // for the same type.
    explicit SalesRow(int reportType)
        : Styles(reportType)
    {
        // Must come before the row is rendered, as it installs the writers for the markup formats.
        InstallMarkupRowWriters();
        for (int w : {1800, 1800, 1800})
            Mask.AddCol(w, true, 0);
        // The row is given the addresses of this object's members, and add passes more of them, so
        // they have to stay in place until GetRow has run.
        Row = std::make_unique<TVirRow>(reportType, &Styles, &Mask, "", "", true, &Colors, &Fonts);
        Fonts.FindOrAddName("Arial");
        Props[0].Borders.Widths = {20, 20, 20, 20};
        // Colours hold red in the lowest byte, so 0x0000FF is red: the RTF colour table below
        // writes it as red255 and the office suite reads an ODS border of that value as #ff0000.
        Props[0].Borders.Colors = {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF};
        Props[1].StyleSet = true;
        Props[1].FontStyle = 1;
        Props[1].BgColor = 0xCCFFCC;
        const std::vector<QString> raw {
            u"Продажи & <опт>"_qs, u"{Итог} \"q\" \\ ё"_qs, u"1 234,50"_qs, u"Ёлка"_qs};
        // The row takes its texts already escaped, and the rules differ: RTF has to protect braces
        // and the backslash, HTML the ampersand and angle brackets. The four texts contain all of
        // these between them.
        for (std::size_t i = 0; i < raw.size(); ++i) {
            Texts[i] = toAnsi(raw[i]);
            if (reportType == rtRTF)
                EscapeRtf(Texts[i]);
            else
                EscapeHtml(Texts[i], "<br/>", false);
        }
        // Columns and levels count from zero, with both ends included. The left cell is declared
        // on level 0 but runs to the end, so it covers both levels; the head covers columns 1 and
        // 2 of level 0, and the last two cells lie below it on level 1.
        add(0, 0, 0, 0, chtToEnd, 0);
        add(1, 2, 0, 0, chtFix, 1);
        add(1, 1, 1, 1, chtFix, 2);
        add(2, 2, 1, 1, chtFix, 3);
    }

    // The index i selects the text, the properties and the pointer slot together. The row receives
    // the address of the slot in Pointers, which outlasts this call, as a local variable would
    // not.
    void add(int firstCol, int lastCol, int firstLevel, int lastLevel, TCellHeightType kind,
        std::size_t i)
    {
        Pointers[i] = &Props[i];
        Row->AddCell(firstCol, lastCol, firstLevel, lastLevel, -1, 0, kind, nullptr, &Pointers[i],
            false, TTextRef {&Texts[i], nullptr}, 0, 0, "", "", "", "", -1, -1, "", "", -1, "", "");
    }

    TMaskSubCols Mask;
    TRepStyles Styles;
    TRepColors Colors;
    TFixedTextMeasurer Measurer;
    // Takes the address of Measurer, which is declared just above so that it is constructed first
    // and destroyed later.
    TTextSizes Fonts {&Measurer};
    std::unique_ptr<TVirRow> Row;
    std::array<AnsiString, 4> Texts;
    std::array<TCellProp, 4> Props;
    std::array<TCellProp *, 4> Pointers {};
};

// Returns false when the file does not open or takes fewer bytes than given. The file is closed on
// return, so a reader started afterwards finds it complete.
bool writeFile(const QString &name, const AnsiString &bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly)
        && file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

} // namespace vorndocheadstest

using namespace vorndocheadstest;

// Colours and fonts are written in the order they were added, which is what gives Arial the number
// f0 and Courier New f1.
TEST(DocHeads, RtfHeadSectionAndTails)
{
    TRepColors colors;
    colors.FindOrAdd(0x0000FF);
    TFixedTextMeasurer measurer;
    TTextSizes fonts(&measurer);
    fonts.FindOrAddName("Arial");
    fonts.FindOrAddName("Courier New");
    struct Case
    {
        bool ascii;
        const char *title;
        const char *head;
    };
    // The Ascii flag changes the code page from 1251 to 866. An empty title leaves the caption
    // group out; otherwise its braces and backslash are escaped so that they cannot close or open
    // a group.
    const std::vector<Case> cases {
        {false, "",
            "{\\rtf1\\ansi\\ansicpg1251 {\\colortbl\\red255\\green0\\blue0;}"
            "{\\fonttbl\\f0 Arial;\\f1 Courier New;}"},
        {true, "a{b}\\c",
            "{\\rtf1\\ansi\\ansicpg866 {\\colortbl\\red255\\green0\\blue0;}"
            "{\\fonttbl\\f0 Arial;\\f1 Courier New;}"
            "{\\windowcaption a\\{b\\}\\\\c}"},
    };
    for (const Case &c : cases) {
        TDocHeadSettings settings;
        settings.Ascii = c.ascii;
        settings.Title = c.title;
        AnsiString head;
        RtfDocumentHead(head, colors, fonts, settings);
        EXPECT_EQ(head, c.head);
    }

    TPaperListProp setup;
    setup.PaperWidth = 11906;
    // Larger than the width although the page is landscape, so the two sizes are expected
    // exchanged in the output.
    setup.PaperHeight = 16838;
    setup.Landscape = true;
    setup.HeaderSpace = 300;
    setup.FooterText = "F";
    // The order is left, top, right, bottom. A margin of -1 is not set and is left out, while 0 is
    // a real margin and is written: \margt0 appears and no \margr does.
    setup.Margins = {1000, 0, -1, 500};
    TDocHeadSettings settings;
    settings.Zoom = 80;
    settings.ViewMode = 1;
    settings.Mirror = true;
    AnsiString section;
    RtfSectionProps(section, setup, settings);
    EXPECT_EQ(section,
        "\\paperw16838\\paperh11906\\viewscale80\\viewkind1\\margmirror\\lndscpsxn\\headery300"
        "{\\footer \\f0 F\\par}\\margl1000\\margt0\\margb500");

    // The tail closes exactly what the head left open: body and html, the outer RTF group, or the
    // three ODS elements. Plain text has nothing to close.
    const std::vector<std::pair<int, const char *>> tails {{rtHTML, "</BODY></HTML>"},
        {rtHExcel, "</BODY></HTML>"}, {rtRTF, "}"},
        {rtFlatODS, "</office:spreadsheet></office:body></office:document>"}, {rtText, ""}};
    for (const auto &[type, tail] : tails)
        EXPECT_EQ(DocumentTail(type), tail) << type;
}

// The paper as an office suite prints it: a landscape page whose sizes are still portrait goes
// out with them exchanged, in RTF and in flat ODS alike; other sizes go out as they are.
TEST(DocHeads, LandscapePaperGoesOutWithItsLongSideAcross)
{
    // Sizes are in twips, 1/1440 inch: 11906 / 1440 * 25.4 gives 210.0086 mm. The second case is
    // already wide and must not be turned back. In the last the height is unknown, so nothing is
    // exchanged and no height is written, but the landscape mark stays.
    const struct
    {
        int width, height;
        bool landscape;
        const char *rtf, *ods;
    } cases[] = {
        {11906, 16838, true, "\\paperw16838\\paperh11906\\lndscpsxn",
            "style:print-orientation=\"landscape\" fo:page-width=\"297.003611111111mm\" "
            "fo:page-height=\"210.008611111111mm\""},
        {16838, 11906, true, "\\paperw16838\\paperh11906\\lndscpsxn",
            "style:print-orientation=\"landscape\" fo:page-width=\"297.003611111111mm\" "
            "fo:page-height=\"210.008611111111mm\""},
        {11906, 16838, false, "\\paperw11906\\paperh16838",
            "fo:page-width=\"210.008611111111mm\" fo:page-height=\"297.003611111111mm\""},
        {11906, -1, true, "\\paperw11906\\lndscpsxn",
            "style:print-orientation=\"landscape\" fo:page-width=\"210.008611111111mm\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TPaperListProp setup;
        setup.PaperWidth = c.width;
        setup.PaperHeight = c.height;
        setup.Landscape = c.landscape;
        AnsiString section;
        RtfSectionProps(section, setup, TDocHeadSettings {});
        EXPECT_EQ(section, c.rtf);
        // New lists for each case, so the layout looked at below is the first and only one.
        TOdsDocLists lists;
        TOdsTableView view;
        view.SheetNumber = 1;
        WriteOdsTableSettings(lists, view, setup);
        ASSERT_EQ(lists.PageLayouts.size(), 1u);
        // The text searched for runs from the opening of the element to its "/>", so one property
        // too many fails the test just as a missing one does.
        EXPECT_NE(
            lists.PageLayouts[0].find("<style:page-layout-properties " + AnsiString(c.ods) + "/>"),
            AnsiString::npos)
            << lists.PageLayouts[0];
    }
}

// The slash is added when the folder does not already end in one. An empty folder gives the bare
// name, without a leading slash that would point to the root.
TEST(DocHeads, SheetFilesJoinWithASlash)
{
    const std::vector<std::pair<const char *, const char *>> cases {
        {"/tmp/rep.files", "/tmp/rep.files/f3.htm"}, {"rep.files/", "rep.files/f3.htm"},
        {"", "f3.htm"}};
    for (const auto &[folder, name] : cases)
        EXPECT_EQ(SheetFileName(folder, 3), name);
}

// The head is a list of lines in fixed places, which the test addresses by index; hence the ASSERT
// on the count before them.
TEST(DocHeads, HtmlHeadLines)
{
    struct Case
    {
        bool ascii;
        const char *title;
        const char *bodyTag;
        const char *head;
        const char *charset;
        const char *body;
    };
    // An empty title leaves out the TITLE element, and a given one is escaped. The body attributes
    // follow a space that is written even when there are none, which explains "<BODY >".
    const std::vector<Case> cases {
        {false, "", "", "<HEAD>", "windows-1251", "<BODY >"},
        {true, "A&<B", "bgcolor=white", "<HEAD><TITLE>A&amp;&lt;B</TITLE>", "cp866",
            "<BODY bgcolor=white>"},
    };
    for (const Case &c : cases) {
        TDocHeadSettings settings;
        settings.Ascii = c.ascii;
        settings.Title = c.title;
        settings.BodyTag = c.bodyTag;
        TRepStyles styles(rtHTML);
        std::vector<AnsiString> lines;
        HtmlDocumentHead(lines, settings, styles, {});
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[0], "<HTML>");
        EXPECT_EQ(lines[1], c.head);
        EXPECT_EQ(lines[2],
            std::string("<META http-equiv=Content-Type CONTENT=\"text/html; charset=") + c.charset
                + "\">");
        // Just the start of the style block and the place of .style0 right after the table rule
        // are checked, so other properties in it may change freely.
        EXPECT_EQ(lines[3].rfind("<style><!--table{", 0), 0u) << lines[3];
        EXPECT_NE(lines[3].find("}\r\n.style0{"), std::string::npos);
        EXPECT_EQ(lines[4], "</HEAD>");
        EXPECT_EQ(lines[5], c.body);
    }
}

// Reads a complete page with a script to see that spans, classes and escaped texts survive, which
// comparing strings would not show.
TEST(ReaderMarkupDocuments, HtmlTableShapeStylesAndEscapedTexts)
{
    SalesRow sales(rtHTML);
    // Rendered before the head is written: the head prints the style rules, and the classes used
    // by the cells have to be among them.
    AnsiString rows = sales.Row->GetRow();
    std::vector<AnsiString> lines;
    TDocHeadSettings settings;
    settings.Title = toAnsi(u"Продажи & итоги"_qs);
    HtmlDocumentHead(lines, settings, sales.Styles, {});
    AnsiString document;
    // The lines come without line ends, so the caller adds them.
    for (const AnsiString &line : lines)
        document += line + "\r\n";
    document += "<table>\r\n" + rows + "\r\n</table>\r\n" + DocumentTail(rtHTML);

    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("sales.htm"));
    ASSERT_TRUE(writeFile(name, document));
    const auto result
        = kivtest::RunReader(KIV_REPORT_READERS, "html_table.py", name, {QStringLiteral("cp1251")});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    const QStringList read = QString::fromUtf8(result.output).split(u'\n', Qt::SkipEmptyParts);
    // Each cell reads as text[columns,rows,class]. The left cell spans two rows and the head two
    // columns. The last two cells have equal properties and therefore share r2, so four cells need
    // three rules. The texts must come back unescaped, exactly as SalesRow was given them.
    const QStringList expected {u"row: Продажи & <опт>[1,2,r0] | {Итог} \"q\" \\ ё[2,1,r1]"_qs,
        u"row: 1 234,50[1,1,r2] | Ёлка[1,1,r2]"_qs, u"rules: .r0 .r1 .r2 table .style0"_qs};
    EXPECT_EQ(read, expected) << result.output.toStdString();
}

// The RTF counterpart of the HTML test, with the same row but a full office suite as the reader.
TEST(ReaderMarkupDocuments, RtfTableReadByAnOfficeSuite)
{
    // A missing office suite fails the test instead of skipping it, so the check cannot drop out
    // unnoticed.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_FAIL() << "soffice is not installed (scripts/setup-deps.sh installs it)";
    SalesRow sales(rtRTF);
    // Taken before the head for the same reason as in the HTML test: colours and fonts go into the
    // head's tables, which the row refers to by number.
    const AnsiString rows = sales.Row->GetRow();
    TDocHeadSettings settings;
    settings.Title = "Sales";
    AnsiString head;
    RtfDocumentHead(head, sales.Colors, sales.Fonts, settings);
    // In RTF \sectd resets the section to its defaults, so it has to stand ahead of the properties
    // added to it.
    AnsiString section = "\\sectd";
    TPaperListProp setup;
    setup.Margins = {720, 720, 720, 720};
    RtfSectionProps(section, setup, settings);
    // \intbl marks the paragraphs as belonging to a table, and \pard after the rows resets that,
    // so what follows lies outside the table. The tail then closes the group opened by the head.
    const AnsiString document = head + "\r\n" + section + "\r\n\\intbl\r\n" + rows
        + "\r\n\\pard\r\n" + DocumentTail(rtRTF);

    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("sales.rtf"));
    ASSERT_TRUE(writeFile(name, document));
    // The profile path lies inside the temporary folder, so whatever the reader leaves there is
    // removed with it.
    const auto result = kivtest::RunReader(KIV_REPORT_READERS, "office_tables.py",
        folder.filePath(QStringLiteral("profile")), {folder.path(), name});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    const QStringList read = QString::fromUtf8(result.output).split(u'\n', Qt::SkipEmptyParts);
    // The merged cell below the left one reads empty; every text as written.
    const QStringList expected {u"file sales.rtf"_qs,
        u"row: Продажи & <опт> | {Итог} \"q\" \\ ё"_qs, u"row: 1 234,50 | Ёлка"_qs};
    EXPECT_EQ(read, expected) << result.output.toStdString();
}

// WriteOdsTableSettings adds to its lists on each call, one entry per sheet; the second half of
// the test relies on that and looks at index 1.
TEST(DocHeads, OdsTableSettingsAndHead)
{
    TOdsDocLists lists;
    TOdsTableView view;
    view.TableName = "A&B";
    // Sheet number 2 shows up in all the linked names: table style ta2, master page mp2 and page
    // layout pm2.
    view.SheetNumber = 2;
    view.ShowGrid = false;
    view.Zoom = 90;
    // One frozen column and two frozen rows. Each direction is written as split mode 2 with the
    // count as the split position, and again as the first position of the pane beyond it.
    view.FreezeCols = 1;
    view.FreezeRows = 2;
    view.PrintScale = 75;
    TPaperListProp setup;
    // Left, top, right, bottom in twips: 567 / 1440 * 25.4 = 10.00125 mm. The top is not set and
    // is missing from the output, while the right margin of 0 is written as 0mm.
    setup.Margins = {567, -1, 0, 1134};
    setup.Landscape = true;
    setup.HeaderText = "H";
    // Space for a footer without a footer text is not enough: the footer style is expected to stay
    // empty, while the header, which has a text, gets its properties.
    setup.FooterSpace = 567;
    WriteOdsTableSettings(lists, view, setup);
    ASSERT_EQ(lists.TableSettings.size(), 1u);
    EXPECT_EQ(lists.TableSettings[0],
        "<config:config-item-map-entry config:name=\"A&amp;B\">\r\n"
        "<config:config-item config:name=\"ShowGrid\" config:type=\"boolean\">false"
        "</config:config-item>\r\n"
        "<config:config-item config:name=\"ZoomValue\" config:type=\"int\">90</config:config-item>"
        "\r\n<config:config-item config:name=\"HorizontalSplitMode\" config:type=\"short\">2"
        "</config:config-item>\r\n"
        "<config:config-item config:name=\"HorizontalSplitPosition\" config:type=\"int\">1"
        "</config:config-item>\r\n"
        "<config:config-item config:name=\"PositionRight\" config:type=\"int\">1"
        "</config:config-item>\r\n"
        "<config:config-item config:name=\"VerticalSplitMode\" config:type=\"short\">2"
        "</config:config-item>\r\n"
        "<config:config-item config:name=\"VerticalSplitPosition\" config:type=\"int\">2"
        "</config:config-item>\r\n"
        "<config:config-item config:name=\"PositionBottom\" config:type=\"int\">2"
        "</config:config-item>\r\n</config:config-item-map-entry>\r\n");
    ASSERT_EQ(lists.PageLayouts.size(), 1u);
    EXPECT_EQ(lists.PageLayouts[0],
        "<style:style style:name=\"ta2\" style:family=\"table\" style:master-page-name=\"mp2\">"
        "</style:style><style:page-layout style:name=\"pm2\">\r\n"
        "<style:page-layout-properties style:scale-to=\"75%\" fo:margin-bottom=\"20.0025mm\" "
        "fo:margin-left=\"10.00125mm\" fo:margin-right=\"0mm\" "
        "style:print-orientation=\"landscape\"/>\r\n"
        "<style:header-style><style:header-footer-properties fo:min-height=\"4.99mm\" "
        "fo:margin-left=\"0mm\" fo:margin-right=\"0mm\" fo:margin-bottom=\"0mm\"/>"
        "</style:header-style><style:footer-style/></style:page-layout>\r\n");
    // Both lists get an entry for the sheet, an empty one where there is no text, so the same
    // index means the same sheet in either.
    EXPECT_EQ(lists.Headers, (std::vector<AnsiString> {"H"}));
    EXPECT_EQ(lists.Footers, (std::vector<AnsiString> {""}));

    // Nothing to lay out: the table style its table names and the page layout its master page
    // names are still defined, without page properties; still a settings entry.
    WriteOdsTableSettings(lists, TOdsTableView {}, TPaperListProp {});
    ASSERT_EQ(lists.PageLayouts.size(), 2u);
    EXPECT_EQ(lists.PageLayouts[1],
        "<style:style style:name=\"ta1\" style:family=\"table\" style:master-page-name=\"mp1\">"
        "</style:style><style:page-layout style:name=\"pm1\">\r\n"
        "<style:header-style/><style:footer-style/></style:page-layout>\r\n");
    EXPECT_EQ(lists.TableSettings.size(), 2u);

    std::vector<AnsiString> lines;
    TOdsHeadSettings settings;
    settings.SheetCount = 2;
    // The lists are empty here, which leaves the fixed frame of the head. The style section
    // arrives as finished text and is placed unchanged just before the body opens.
    OdsDocumentHead(lines, settings, TOdsDocLists {}, "<office:automatic-styles/>");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(lines[1].rfind("<office:document xmlns:office=", 0), 0u);
    EXPECT_NE(lines[1].find("office:version=\"1.2\""), std::string::npos);
    EXPECT_EQ(lines[4],
        "<config:config-item config:name=\"HasSheetTabs\" config:type=\"boolean\">true"
        "</config:config-item>\r\n"
        "<config:config-item config:name=\"HasColumnRowHeaders\" config:type=\"boolean\">true"
        "</config:config-item>\r\n"
        "<config:config-item config:name=\"ShowPageBreakPreview\" config:type=\"boolean\">"
        "false</config:config-item>");
    EXPECT_EQ(lines[3], "</config:config-item-map-named>");
    EXPECT_EQ(lines[6], "<office:automatic-styles/>");
    EXPECT_EQ(lines[7], "<office:body><office:spreadsheet>");
}

// Builds a flat ODS document by hand from the same pieces a report uses, then has an office suite
// read it: cell texts, a number, a border, a frozen row and a row group.
TEST(ReaderMarkupDocuments, FlatOdsReadAndKeptByAnOfficeSuite)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_FAIL() << "soffice is not installed (scripts/setup-deps.sh installs it)";
    TRepStyles styles(rtFlatODS);
    TMaskSubCols mask;
    mask.AddCol(2880, true, 0);
    mask.AddCol(1440, true, 0);
    TCellProp head;
    head.FontColor = kCellNoColor;
    head.BgColor = 0xCCFFCC;
    head.StyleSet = true;
    head.FontStyle = 1;
    head.FontName = "Arial";
    head.Borders.Widths = {20, 20, 20, 20};
    head.Borders.Colors = {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF};
    TCellProp body;
    // Both colours are set to "no colour" explicitly, so the plain cells bring no colour of their
    // own into the styles.
    body.FontColor = kCellNoColor;
    body.BgColor = kCellNoColor;
    TCellProp number = body;
    // A number cell carries its value apart from the shown text, in ValueText with a decimal
    // point; the type tells the writer to use it.
    number.ValueType = ftFloat;
    number.ValueText = "1234.5";

    // In UTF-8, the encoding the document declares. The cell texts, by contrast, are handed to the
    // row writers through toAnsi.
    const AnsiString sheet = u"Продажи & <итоги>"_qs.toUtf8().toStdString();
    // This tag is written by the test itself, so the name is escaped by hand here. The view and
    // the style section below get it unescaped. The style ta1 is the one WriteOdsTableSettings
    // defines for the first sheet.
    AnsiString table = "<table:table table:name=\"" + AnsiString("Продажи &amp; &lt;итоги>")
        + "\" table:style-name=\"ta1\">";
    AnsiString columns;
    OdsTableColumns(columns, &mask, "");
    table += columns + "\r\n";
    // Carries the open group level from row to row, so one state has to serve all rows of the
    // table.
    TOdsRowState state;
    TRowProp prop;
    // Captures prop by reference, so an OutlineLevel changed between two calls applies to the next
    // row.
    const auto row = [&](const std::vector<std::pair<QString, const TCellProp *>> &cells) {
        AnsiString line;
        OdsRowStart(line, prop, state, 0, &styles);
        for (const auto &[text, p] : cells) {
            AnsiString escaped = toAnsi(text);
            EscapeHtml(escaped, "", false);
            OdsCell(line, escaped, "", 0, *p, styles, 0, true, false);
        }
        table += line + "</table:table-row>\r\n";
    };
    row({{u"Товар & <Co>"_qs, &head}, {u"Сумма"_qs, &head}});
    // Going from level 0 to 1 opens a row group before this row, and going back to 0 closes it
    // before the next.
    prop.OutlineLevel = 1;
    row({{u"Ёлка {1}"_qs, &body}, {u"1234.5"_qs, &number}});
    prop.OutlineLevel = 0;
    row({{u"Итого"_qs, &body}, {u"x"_qs, &body}});
    // Closes whatever groups are still open after the last row, which must happen before the table
    // element ends.
    table += CloseOdsRowGroups(state.GroupLevel) + "</table:table>";

    TOdsDocLists lists;
    TOdsTableView view;
    view.TableName = sheet;
    view.FreezeRows = 1;
    TPaperListProp setup;
    setup.Margins = {567, 567, 567, 567};
    WriteOdsTableSettings(lists, view, setup);
    // The style section comes after the rows, since the styles object is filled while they are
    // written. Page layouts, headers and footers travel through this environment, while the view
    // settings in the same lists go to the document head.
    TStyleSectionEnv env;
    env.MaskCols = &mask;
    env.PageLayouts = lists.PageLayouts;
    env.SheetNames = {sheet};
    env.Headers = lists.Headers;
    env.Footers = lists.Footers;
    AnsiString section;
    WriteStyleSection(styles, section, rtFlatODS, env);
    std::vector<AnsiString> lines;
    OdsDocumentHead(lines, TOdsHeadSettings {}, lists, section);
    AnsiString document;
    for (const AnsiString &line : lines)
        document += line + "\r\n";
    document += table + "\r\n" + DocumentTail(rtFlatODS);

    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("sales.fods"));
    ASSERT_TRUE(writeFile(name, document));
    const auto result = kivtest::RunReader(KIV_REPORT_READERS, "ods_office.py",
        folder.filePath(QStringLiteral("profile")), {folder.path(), name});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    const QStringList read = QString::fromUtf8(result.output).split(u'\n', Qt::SkipEmptyParts);
    // The sheet name must be the same in the table and in its view settings, or the frozen row
    // would not be found for it. The border colour 0x0000FF comes back as #ff0000, with red in the
    // low byte.
    const QStringList expected {u"sheet Продажи & <итоги>"_qs, u"row: Товар & <Co> | Сумма"_qs,
        u"row: Ёлка {1} | 1234.5"_qs, u"row: Итого | x"_qs, u"border: #ff0000"_qs,
        u"frozen Продажи & <итоги>: 1"_qs};
    EXPECT_EQ(read, expected) << result.output.toStdString();
}

// The options are pure functions of the settings, so whole texts are compared. A setting left at
// its default writes nothing, as the pane cases show: none of them contains the DoNotDisplay
// elements.
TEST(ExcelHead, SheetOptionsFreezePanesAndProtection)
{
    TDocHeadSettings settings;
    TExcelHeadSettings plain;
    plain.ShowGrid = plain.ShowHeadings = plain.ShowOutline = false;
    EXPECT_EQ(ExcelSheetOptions(plain, settings),
        "<x:Print><x:ValidPrinterInfo/></x:Print><x:DoNotDisplayGridlines/>"
        "<x:DoNotDisplayHeadings/><x:DoNotDisplayOutline/>");

    struct Case
    {
        int rows, cols;
        const char *panes;
    };
    // Excel numbers the panes 3 top left, 1 top right, 2 bottom left and 0 bottom right. The
    // active one is the pane that scrolls: 2 with frozen rows, 1 with frozen columns, 0 with both.
    // The split position and the first visible row or column are both the frozen count.
    const std::vector<Case> cases {
        {2, 0,
            "<x:FreezePanes/><x:SplitHorizontal>2</x:SplitHorizontal>"
            "<x:TopRowBottomPane>2</x:TopRowBottomPane><x:ActivePane>2</x:ActivePane>"
            "<x:Panes>\r\n<x:Pane><x:Number>2</x:Number>"},
        {0, 3,
            "<x:FreezePanes/><x:SplitVertical>3</x:SplitVertical>"
            "<x:LeftColumnRightPane>3</x:LeftColumnRightPane><x:ActivePane>1</x:ActivePane>"
            "<x:Panes>\r\n<x:Pane><x:Number>1</x:Number>"},
        {1, 1,
            "<x:FreezePanes/><x:SplitHorizontal>1</x:SplitHorizontal>"
            "<x:TopRowBottomPane>1</x:TopRowBottomPane><x:SplitVertical>1</x:SplitVertical>"
            "<x:LeftColumnRightPane>1</x:LeftColumnRightPane><x:ActivePane>0</x:ActivePane>"
            "<x:Panes>\r\n<x:Pane><x:Number>0</x:Number>"},
    };
    for (const Case &c : cases) {
        TExcelHeadSettings excel;
        excel.FreezeRows = c.rows;
        excel.FreezeCols = c.cols;
        EXPECT_EQ(ExcelSheetOptions(excel, settings),
            std::string("<x:Print><x:ValidPrinterInfo/></x:Print>") + c.panes
                + "<x:ActiveRow>0</x:ActiveRow><x:ActiveCol>0</x:ActiveCol></x:Pane></x:Panes>");
    }

    // FitToPage stands ahead of the Print element while the scale and the page count lie inside
    // it. With ViewMode 1 the zoom of 75 goes out as the page-break zoom.
    TExcelHeadSettings printed;
    printed.FitWidth = 1;
    printed.PrintScale = 80;
    settings.ViewMode = 1;
    settings.Zoom = 75;
    EXPECT_EQ(ExcelSheetOptions(printed, settings),
        "<x:FitToPage/><x:Print><x:ValidPrinterInfo/><x:Scale>80</x:Scale>"
        "<x:FitWidth>1</x:FitWidth></x:Print><x:ShowPageBreakZoom/>"
        "<x:PageBreakZoom>75</x:PageBreakZoom>");

    // Each protection option is one bit, at the position of its enum value. The three Protect
    // elements are written as True or False in any case, while a permission such as AllowSort
    // appears just when its bit is set.
    EXPECT_EQ(ExcelProtectSheet(1u << proAllowObjects | 1u << proNoSelection | 1u << proAllowSort),
        "<x:ProtectContents>False</x:ProtectContents><x:ProtectObjects>True</x:ProtectObjects>"
        "<x:ProtectScenarios>False</x:ProtectScenarios>"
        "<x:EnableSelection>NoSelection</x:EnableSelection><x:AllowSort/>");
    EXPECT_EQ(ExcelProtectWorkbook(1u << proWindows),
        "<x:ProtectStructure>False</x:ProtectStructure><x:ProtectWindows>True</x:ProtectWindows>");
    TExcelHeadSettings tabs;
    // The second argument tells whether the tabs are shown; hiding them takes an element, and
    // showing them takes none.
    EXPECT_EQ(ExcelWorkbookOptions(tabs, false), "<x:HideWorkbookTabs/>");
    EXPECT_EQ(ExcelWorkbookOptions(tabs, true), "");
}

// Without title rows or columns no name is added at all. With them, each range gets the sheet name
// in front, quoted and escaped; an empty sheet name leaves a bare "!".
TEST(ExcelHead, PrintTitlesAndAWellFormedIsland)
{
    TExcelHeadSettings excel;
    AnsiString names;
    AddPrintTitles(names, excel, "", 1);
    EXPECT_EQ(names, "");
    excel.TitleColumns = "$A:$C";
    AddPrintTitles(names, excel, "", 1);
    EXPECT_EQ(names,
        "<x:ExcelName><x:Name>Print_Titles</x:Name><x:SheetIndex>1</x:SheetIndex>"
        "<x:Formula>=!$A:$C</x:Formula></x:ExcelName>");
    // AddPrintTitles appends to its text, so the earlier entry is removed first.
    names.clear();
    excel.PrintTitleRows = "$1:$2";
    AddPrintTitles(names, excel, "S&1", 2);
    EXPECT_NE(
        names.find("<x:Formula>='S&amp;1'!$A:$C,'S&amp;1'!$1:$2</x:Formula>"), std::string::npos);

    excel.FreezeRows = 1;
    excel.Protect = 1u << proContents;
    excel.RowBreaks = "<x:RowBreak><x:Row>5</x:Row></x:RowBreak>";
    TRepStyles styles(rtHExcel);
    std::vector<AnsiString> lines;
    ExcelDocumentHead(lines, TDocHeadSettings {}, excel, styles, {});
    AnsiString head;
    for (const AnsiString &line : lines)
        head += line + "\r\n";
    // The island is wrapped in a conditional comment, which an XML reader would skip. The 24 used
    // below is the length of this opening mark, so the two have to change together.
    const auto from = head.find("<!--[if gte mso 9]><xml>");
    const auto to = head.find("</xml><![endif]-->");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const QString island = fromAnsi(head.substr(from + 24, to - from - 24));
    // The island has several top elements and uses the x prefix without declaring it, so it needs
    // a root element that binds the prefix before it can be parsed alone.
    QXmlStreamReader reader(
        u"<r xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"_qs + island + u"</r>"_qs);
    QStringList names2;
    // atEnd also becomes true after an error, so malformed text ends the loop, and hasError below
    // then reports it. The names are collected without their prefix.
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement)
            names2 << reader.name().toString();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_TRUE(names2.contains(u"FreezePanes"_qs));
    EXPECT_TRUE(names2.contains(u"RowBreaks"_qs));
    // No sheet names were given, so the single sheet gets the default name and the print titles
    // refer to it by a bare "!".
    EXPECT_TRUE(island.contains(u"<x:Name>Лист</x:Name>"_qs));
    EXPECT_TRUE(island.contains(u"<x:Formula>=!$A:$C,!$1:$2</x:Formula>"_qs));
    EXPECT_EQ(lines.back(), "<BODY >");
    EXPECT_EQ(lines.front().rfind("<HTML xmlns:o=", 0), 0u);
}

// Compares the two halves of a workbook split over files: the frame, which links to the sheets but
// has neither styles nor a body, and a sheet file, which has both.
TEST(ExcelHead, WorkbookListsItsSheetFilesAndSheetFilesHoldTheirOptions)
{
    TExcelHeadSettings excel;
    excel.TitleColumns = "$A:$B";
    TRepStyles styles(rtHExcel);
    std::vector<AnsiString> lines;
    ExcelDocumentHead(lines, TDocHeadSettings {}, excel, styles, {}, TExcelHeadMode::Workbook,
        {"A&B", toAnsi(u"Лист 2"_qs)}, "rep.files");
    // The sheets are linked as f1.htm and f2.htm in list order, the names SheetFileName gives for
    // 1 and 2, so the files must be written under those numbers. The sheet names are escaped.
    const std::vector<AnsiString> expected {
        "<HTML xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">",
        "<HEAD>", "<meta name=\"Excel Workbook Frameset\">",
        "<META http-equiv=Content-Type CONTENT=\"text/html; charset=windows-1251\">"
        "<link rel=File-List href=\"rep.files/\">",
        "<!--[if gte mso 9]><xml>",
        "<x:ExcelWorkbook><x:ExcelWorksheets><x:ExcelWorksheet><x:Name>A&amp;B</x:Name>"
        "<x:WorksheetSource HRef=\"rep.files/f1.htm\"/></x:ExcelWorksheet>"
        "<x:ExcelWorksheet><x:Name>"
            + toAnsi(u"Лист 2"_qs)
            + "</x:Name><x:WorksheetSource HRef=\"rep.files/f2.htm\"/></x:ExcelWorksheet>",
        "</x:ExcelWorksheets><x:ProtectStructure>False</x:ProtectStructure>"
        "<x:ProtectWindows>False</x:ProtectWindows></x:ExcelWorkbook>"
        "<x:ExcelName><x:Name>Print_Titles</x:Name><x:SheetIndex>1</x:SheetIndex>"
        "<x:Formula>=!$A:$B</x:Formula></x:ExcelName>",
        "</xml><![endif]-->", "</HEAD>", "</HTML>"};
    EXPECT_EQ(lines, expected);
    // The frame shows no cells, so writing it must not register a style.
    EXPECT_EQ(styles.Count(), 0);

    lines.clear();
    ExcelDocumentHead(lines, TDocHeadSettings {}, excel, styles, {}, TExcelHeadMode::SheetFile);
    AnsiString head;
    for (const AnsiString &line : lines)
        head += line + "\r\n";
    // A sheet file leaves the sheet list and the print titles to the workbook and keeps its own
    // view options and style rules.
    EXPECT_EQ(head.find("<x:ExcelWorkbook>"), std::string::npos);
    EXPECT_EQ(head.find("Print_Titles"), std::string::npos);
    EXPECT_NE(head.find("<x:WorksheetOptions>"), std::string::npos);
    EXPECT_NE(head.find(".style0{"), std::string::npos);
    EXPECT_EQ(lines.back(), "<BODY >");
}

// A workbook whose sheets were written as files of their own names the print titles its sheets
// recorded, with their sheet names, and adds no unnamed one of its own; an ordinary document
// adds its own only while none is recorded.
TEST(ExcelHead, WorkbookNamesThePrintTitlesItsSheetsRecorded)
{
    TExcelHeadSettings excel;
    excel.TitleColumns = "$A:$A";
    // Records one entry per sheet in the settings themselves, as happens when sheets are written
    // one after another.
    AddPrintTitles(excel.ExcelNames, excel, "R N", 1);
    AddPrintTitles(excel.ExcelNames, excel, "R S", 2);
    // A copy, taken before any head is written, so the comparison is with exactly what the sheets
    // recorded.
    const AnsiString recorded = excel.ExcelNames;
    // Captures the settings by reference, so the changes made between the calls take effect. The
    // lines are joined without line ends, which lets the search below run from the end of one line
    // into the next.
    const auto islandOf = [&excel](TExcelHeadMode mode) {
        TRepStyles styles(rtHExcel);
        std::vector<AnsiString> lines;
        ExcelDocumentHead(
            lines, TDocHeadSettings {}, excel, styles, {}, mode, {"R N", "R S"}, "book.files");
        AnsiString head;
        for (const AnsiString &line : lines)
            head += line;
        return head;
    };
    excel.GroupFileTexts = true;
    const AnsiString book = islandOf(TExcelHeadMode::Workbook);
    // The recorded names must follow the workbook element directly and be followed directly by the
    // end of the island, which leaves no room for an extra entry.
    EXPECT_NE(book.find("</x:ExcelWorkbook>" + recorded + "</xml>"), std::string::npos) << book;
    EXPECT_NE(book.find("<x:Formula>='R S'!$A:$A</x:Formula>"), std::string::npos);
    EXPECT_EQ(book.find("<x:Formula>=!$A:$A</x:Formula>"), std::string::npos) << book;

    // With nothing recorded an ordinary document falls back to its own entry, written with the
    // bare "!".
    excel.GroupFileTexts = false;
    excel.ExcelNames.clear();
    EXPECT_NE(islandOf(TExcelHeadMode::Document).find("<x:Formula>=!$A:$A</x:Formula>"),
        std::string::npos);
}
