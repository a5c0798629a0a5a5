#include "reports/build/kivvorn_docheads.h"
#include "reports/build/kivvorn_virrow.h"
#include "reports/output/kivvorncells.h"
#include "reports/output/kivvornrepclasses.h"
#include "reports/readers/readerrun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace vorndocheadstest {

// One two-level virtual row of a three-column page: a to-the-end cell on the left, a head over
// two columns, and two cells below it. Texts hold what must be escaped, and Cyrillic.
struct SalesRow
{
    explicit SalesRow(int reportType)
        : Styles(reportType)
    {
        InstallMarkupRowWriters();
        for (int w : {1800, 1800, 1800})
            Mask.AddCol(w, true, 0);
        Row = std::make_unique<TVirRow>(reportType, &Styles, &Mask, "", "", true, &Colors, &Fonts);
        Fonts.FindOrAddName("Arial");
        Props[0].Borders.Widths = {20, 20, 20, 20};
        Props[0].Borders.Colors = {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF};
        Props[1].StyleSet = true;
        Props[1].FontStyle = 1;
        Props[1].BgColor = 0xCCFFCC;
        const std::vector<QString> raw {
            u"Продажи & <опт>"_qs, u"{Итог} \"q\" \\ ё"_qs, u"1 234,50"_qs, u"Ёлка"_qs};
        for (std::size_t i = 0; i < raw.size(); ++i) {
            Texts[i] = toAnsi(raw[i]);
            if (reportType == rtRTF)
                EscapeRtf(Texts[i]);
            else
                EscapeHtml(Texts[i], "<br/>", false);
        }
        add(0, 0, 0, 0, chtToEnd, 0);
        add(1, 2, 0, 0, chtFix, 1);
        add(1, 1, 1, 1, chtFix, 2);
        add(2, 2, 1, 1, chtFix, 3);
    }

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
    TTextSizes Fonts {&Measurer};
    std::unique_ptr<TVirRow> Row;
    std::array<AnsiString, 4> Texts;
    std::array<TCellProp, 4> Props;
    std::array<TCellProp *, 4> Pointers {};
};

bool writeFile(const QString &name, const AnsiString &bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly)
        && file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

} // namespace vorndocheadstest

using namespace vorndocheadstest;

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
    setup.PaperHeight = 16838;
    setup.Landscape = true;
    setup.HeaderSpace = 300;
    setup.FooterText = "F";
    setup.Margins = {1000, 0, -1, 500};
    TDocHeadSettings settings;
    settings.Zoom = 80;
    settings.ViewMode = 1;
    settings.Mirror = true;
    AnsiString section;
    RtfSectionProps(section, setup, settings);
    EXPECT_EQ(section,
        "\\paperw11906\\paperh16838\\viewscale80\\viewkind1\\margmirror\\lndscpsxn\\headery300"
        "{\\footer F\\par}\\margl1000\\margt0\\margb500");

    const std::vector<std::pair<int, const char *>> tails {{rtHTML, "</BODY></HTML>"},
        {rtHExcel, "</BODY></HTML>"}, {rtRTF, "}"},
        {rtFlatODS, "</office:spreadsheet></office:body></office:document>"}, {rtText, ""}};
    for (const auto &[type, tail] : tails)
        EXPECT_EQ(DocumentTail(type), tail) << type;
}

TEST(DocHeads, SheetFilesJoinWithASlash)
{
    const std::vector<std::pair<const char *, const char *>> cases {
        {"/tmp/rep.files", "/tmp/rep.files/f3.htm"}, {"rep.files/", "rep.files/f3.htm"},
        {"", "f3.htm"}};
    for (const auto &[folder, name] : cases)
        EXPECT_EQ(SheetFileName(folder, 3), name);
}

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
        EXPECT_EQ(lines[3].rfind("<style><!--table{", 0), 0u) << lines[3];
        EXPECT_NE(lines[3].find("}\r\n.style0{"), std::string::npos);
        EXPECT_EQ(lines[4], "</HEAD>");
        EXPECT_EQ(lines[5], c.body);
    }
}

TEST(ReaderMarkupDocuments, HtmlTableShapeStylesAndEscapedTexts)
{
    SalesRow sales(rtHTML);
    AnsiString rows = sales.Row->GetRow();
    std::vector<AnsiString> lines;
    TDocHeadSettings settings;
    settings.Title = toAnsi(u"Продажи & итоги"_qs);
    HtmlDocumentHead(lines, settings, sales.Styles, {});
    AnsiString document;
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
    const QStringList expected {u"row: Продажи & <опт>[1,2,r0] | {Итог} \"q\" \\ ё[2,1,r1]"_qs,
        u"row: 1 234,50[1,1,r2] | Ёлка[1,1,r2]"_qs, u"rules: .r0 .r1 .r2 table .style0"_qs};
    EXPECT_EQ(read, expected) << result.output.toStdString();
}

TEST(ReaderMarkupDocuments, RtfTableReadByAnOfficeSuite)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_FAIL() << "soffice is not installed (scripts/setup-deps.sh installs it)";
    SalesRow sales(rtRTF);
    const AnsiString rows = sales.Row->GetRow();
    TDocHeadSettings settings;
    settings.Title = "Sales";
    AnsiString head;
    RtfDocumentHead(head, sales.Colors, sales.Fonts, settings);
    AnsiString section = "\\sectd";
    TPaperListProp setup;
    setup.Margins = {720, 720, 720, 720};
    RtfSectionProps(section, setup, settings);
    const AnsiString document = head + "\r\n" + section + "\r\n\\intbl\r\n" + rows
        + "\r\n\\pard\r\n" + DocumentTail(rtRTF);

    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("sales.rtf"));
    ASSERT_TRUE(writeFile(name, document));
    const auto result = kivtest::RunReader(KIV_REPORT_READERS, "office_tables.py",
        folder.filePath(QStringLiteral("profile")), {folder.path(), name});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    const QStringList read = QString::fromUtf8(result.output).split(u'\n', Qt::SkipEmptyParts);
    // The merged cell below the left one reads empty; every text as written.
    const QStringList expected {u"file sales.rtf"_qs,
        u"row: Продажи & <опт> | {Итог} \"q\" \\ ё"_qs, u"row: 1 234,50 | Ёлка"_qs};
    EXPECT_EQ(read, expected) << result.output.toStdString();
}
