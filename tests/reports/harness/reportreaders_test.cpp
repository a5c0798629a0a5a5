#include "reportharness.h"
#include "reports/readers/readerrun.h"
#include "startedsystem.h"
#include "support/testenv.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <utility>

namespace kiv::reporttest {
namespace {

using namespace Qt::StringLiterals;

class ReaderCorpus : public testing::Test
{
protected:
    // Runs the corpus text NAME.key with the folder as the working folder.
    void RunText(const QTemporaryDir &folder, const char *name)
    {
        const QString keyFile = kivtest::besideExecutable(KIV_REPORT_CORPUS) + u"/run/"_s
            + QLatin1StringView(name) + u".key"_s;
        reportharness::ReportOutcome outcome;
        {
            const reportharness::FolderKept kept(folder.path());
            outcome = reportharness::RunReport({keyFile});
        }
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    }

    // Runs the corpus text and reads the Excel-HTML file it wrote (and the sheet files a
    // workbook lists) as a spreadsheet program does.
    void ReadExcelFile(
        const QTemporaryDir &folder, const char *name, const char *file, QStringList &lines)
    {
        ASSERT_NO_FATAL_FAILURE(RunText(folder, name));
        const kivtest::ReaderResult read = kivtest::RunReader(KIV_REPORT_READERS, "excel_book.py",
            folder.filePath(QLatin1StringView(file)), {QStringLiteral("cp1251")});
        ASSERT_EQ(read.exitCode, 0) << read.output.toStdString();
        lines = QString::fromUtf8(read.output).split(u'\n', Qt::SkipEmptyParts);
    }

    // Runs the corpus text and reads the HTML file it wrote with python's parser: its table rows,
    // the style rules' line left out.
    void ReadHtmlTable(
        const QTemporaryDir &folder, const char *name, const char *file, QStringList &rows)
    {
        ASSERT_NO_FATAL_FAILURE(RunText(folder, name));
        const kivtest::ReaderResult read = kivtest::RunReader(KIV_REPORT_READERS, "html_table.py",
            folder.filePath(QLatin1StringView(file)), {QStringLiteral("cp1251")});
        ASSERT_EQ(read.exitCode, 0) << read.output.toStdString();
        rows = QString::fromUtf8(read.output).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(rows.isEmpty());
        rows.removeLast();
    }

    // Runs the corpus text and reads the file it wrote with an office-suite reader script, which
    // gets a profile and an output folder of its own in `folder`.
    void ReadWithOffice(const QTemporaryDir &folder, const char *name, const char *script,
        const char *file, QStringList &lines)
    {
        if (QStandardPaths::findExecutable(u"soffice"_s).isEmpty())
            GTEST_FAIL() << "soffice is not installed (scripts/setup-deps.sh installs it)";
        ASSERT_NO_FATAL_FAILURE(RunText(folder, name));
        const kivtest::ReaderResult read
            = kivtest::RunReader(KIV_REPORT_READERS, script, folder.filePath(u"profile"_s),
                {folder.filePath(u"out"_s), folder.filePath(QLatin1StringView(file))});
        ASSERT_EQ(read.exitCode, 0) << read.output.toStdString();
        lines = QString::fromUtf8(read.output).split(u'\n', Qt::SkipEmptyParts);
    }

    // Reads the file of a corpus text with an office-suite reader script and compares its lines.
    void ExpectOfficeLines(
        const char *name, const char *script, const char *file, const QStringList &expected)
    {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QStringList lines;
        ASSERT_NO_FATAL_FAILURE(ReadWithOffice(folder, name, script, file, lines));
        EXPECT_EQ(lines.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    }

private:
    StartedSystem m_started;
};

QStringList readLines(const kivtest::ReaderResult &read)
{
    return QString::fromUtf8(read.output).split(u'\n', Qt::SkipEmptyParts);
}

// The HTML file the corpus text format_html writes, read by python3's html.parser: every cell's
// text as a reader sees it (entities decoded) and the inline tags around it, each span closed
// where it was opened.
TEST_F(ReaderCorpus, TheHtmlRunsFileReadsAsWritten)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString keyFile
        = kivtest::besideExecutable(KIV_REPORT_CORPUS) + u"/run/format_html.key"_s;
    reportharness::ReportOutcome outcome;
    {
        const reportharness::FolderKept kept(folder.path());
        outcome = reportharness::RunReport({keyFile});
    }
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();

    const kivtest::ReaderResult read = kivtest::RunReader(
        KIV_REPORT_READERS, "html_cells.py", folder.filePath(u"cells.htm"_s), {u"cp1251"_s});
    EXPECT_EQ(read.exitCode, 0) << read.output.toStdString();
    // Key arguments are expanded without escaping: the author's own markup passes, and only
    // the literal text of F is escaped (once).
    const char *const cells[] = {
        "'a&b       \\n'", "'a&b       \\n'",
        "span(color:#FF0000;font-family:Arial;font-size:10pt;)/b/i:'x<y & z' '\\n'",
        "span/u:'    ' span/u:'<' '\\n'", "'a' span/b:'b' 'c\\n'",
        "span(font-size:8pt;):'&amp;' '\\n'", "'centre\\n'", "'left\\n'", "'right\\n'",
        "'a&a&a&a\\n'",
        "span/b:'two\\nlines & <more>' '\\n'", // the line end kept, not dropped
    };
    QByteArray expected;
    int number = 0;
    for (const char *cell : cells)
        expected += "cell " + QByteArray::number(++number) + ": " + cell + "\n";
    EXPECT_EQ(read.output.toStdString(), expected.toStdString());
}

// An HTML report from key text to file reads as one table: every cell's class is defined in the
// head's style section, the data with & < " { } \\ and Cyrillic read back as they were, and the
// grand total closes the table. A file break gives each file a head and a tail of its own.
TEST_F(ReaderCorpus, HtmlReportsReadAsTables)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_NO_FATAL_FAILURE(RunText(folder, "html_sales"));
    ASSERT_NO_FATAL_FAILURE(RunText(folder, "html_breakfile"));
    ASSERT_NO_FATAL_FAILURE(RunText(folder, "html_escaped"));
    ASSERT_NO_FATAL_FAILURE(RunText(folder, "html_frame"));
    ASSERT_NO_FATAL_FAILURE(RunText(folder, "html_cross"));

    const struct
    {
        const char *file;
        QStringList rows;
    } cases[] = {
        {"sales.htm",
            {u"row: Север[1,1,r3] | A & B <c>[1,1,r4] | 6[1,1,r5]"_s,
                u"row: Север[1,1,r3] | {Итог} \"q\"[1,1,r4] | 4[1,1,r5]"_s,
                u"row: Юг[1,1,r3] | ёлка \\ сосна[1,1,r4] | 2[1,1,r5]"_s,
                u"row: [1,1,r1] | [1,1,r6] | 12[1,1,r7]"_s}},
        {"rep1.htm", {u"row: N[1,1,r3] | 1[1,1,r4]"_s, u"row: N[1,1,r3] | 2[1,1,r4]"_s}},
        // The styles of the second file are named anew, and its head names them.
        {"rep2.htm", {u"row: S[1,1,r0] | 4[1,1,r1]"_s}},
        // A head text escaped at compile time and the data escaped when written: each once.
        {"escaped.htm", {u"row: a&b[1,1,r2]"_s, u"row: NAME[1,1,r0]"_s, u"row: a&b <c>[1,1,r3]"_s}},
        // An inserted fragment's classes renamed after the styles it brought, defined in the head.
        {"frame.htm",
            {u"row: red bold[1,1,r4]"_s, u"row: NAME[1,1,r2]"_s, u"row: x[1,1,r5]"_s,
                u"inner: b.f0"_s, u"inner: i.f1"_s}},
        // A cross table: a union spans each month's two columns, the region's head cell both
        // head rows; each region's values stand under their month, the totals under every one.
        {"cross.htm",
            {u"row: REGION[1,2,r0] | month 1[2,1,r3] | month 2[2,1,r3] | month 3[2,1,r3]"_s,
                u"row: qty[1,1,r4] | sum[1,1,r4] | qty[1,1,r4] | sum[1,1,r4] | qty[1,1,r4] | "
                u"sum[1,1,r4]"_s,
                u"row: North[1,1,r5] | 2[1,1,r6] | 20[1,1,r6] | 4[1,1,r6] | 40[1,1,r6] | [1,1,r6] "
                u"| "
                u"[1,1,r6]"_s,
                u"row: South[1,1,r5] | [1,1,r6] | [1,1,r6] | [1,1,r6] | [1,1,r6] | 4[1,1,r6] | "
                u"40[1,1,r6]"_s,
                u"row: [1,1,r1] | 2[1,1,r7] | 20[1,1,r7] | 4[1,1,r7] | 40[1,1,r7] | 4[1,1,r7] | "
                u"40[1,1,r7]"_s}},
        // ROWSPAN Span: the region's cell spans the rows of its repeated value.
        {"rows.htm",
            {u"row: REGION[1,1,r0] | CITY[1,1,r3] | AMOUNT[1,1,r3]"_s,
                u"row: North[1,3,r4] | Tver[1,1,r5] | 10[1,1,r6]"_s,
                u"row: Pskov[1,1,r5] | 5[1,1,r6]"_s, u"row: Orel[1,1,r5] | 3[1,1,r6]"_s,
                u"row: South[1,1,r4] | Sochi[1,1,r5] | 7[1,1,r6]"_s}},
    };
    for (const auto &c : cases) {
        const kivtest::ReaderResult read = kivtest::RunReader(KIV_REPORT_READERS, "html_table.py",
            folder.filePath(QLatin1StringView(c.file)), {u"cp1251"_s});
        EXPECT_EQ(read.exitCode, 0) << c.file << ": " << read.output.toStdString();
        QStringList rows = readLines(read);
        ASSERT_FALSE(rows.isEmpty()) << c.file;
        EXPECT_TRUE(rows.takeLast().endsWith(u" table .style0"_s)) << c.file;
        EXPECT_EQ(rows.join(u'\n').toStdString(), c.rows.join(u'\n').toStdString()) << c.file;
    }
    // The title of the head, escaped once.
    QFile sales(folder.filePath(u"sales.htm"_s));
    ASSERT_TRUE(sales.open(QIODevice::ReadOnly));
    const QByteArray head = sales.read(200);
    EXPECT_TRUE(head.startsWith("<HTML>\n<HEAD><TITLE>")) << head.toStdString();
    EXPECT_TRUE(head.contains(" &amp; ")) << head.toStdString();
}

// A level's head text naming the data's "A & B <c>" reads as that value, as its cell does: in
// HTML nothing of it is taken for a tag, and the flat ODS file stays well-formed XML. A head frame
// of flat ODS rows with Cyrillic text and a field reads as written: the file is UTF-8 throughout.
TEST_F(ReaderCorpus, LevelTextsShowTheDataAsWritten)
{
    const struct
    {
        const char *name;
        const char *reader;
        const char *file;
        QStringList extra;
        QStringList rows;
    } cases[] = {
        {"html_level_text_field", "html_table.py", "level.htm", {u"cp1251"_s},
            {u"row: Region: A & B <c>[2,1,r3]"_s, u"row: REGION[1,1,r0] | AMOUNT[1,1,r4]"_s,
                u"row: A & B <c>[1,1,r5] | 1[1,1,r6]"_s, u"row: Region: North[2,1,r3]"_s,
                u"row: REGION[1,1,r0] | AMOUNT[1,1,r4]"_s, u"row: North[1,1,r5] | 2[1,1,r6]"_s}},
        {"ods_level_text_field", "ods_table.py", "level.fods", {},
            {u"row: Region: A & B <c>[1,1,-]"_s, u"row: REGION[1,1,-] | AMOUNT[1,1,-]"_s,
                u"row: A & B <c>[1,1,-] | 1[1,1,float]"_s, u"row: Region: North[1,1,-]"_s,
                u"row: REGION[1,1,-] | AMOUNT[1,1,-]"_s, u"row: North[1,1,-] | 2[1,1,float]"_s}},
        {"ods_frame", "ods_table.py", "frame.fods", {},
            {u"row: Реестр: Ёлка[1,1,-]"_s, u"row: NAME[1,1,-] | AMOUNT[1,1,-]"_s,
                u"row: Ёлка[1,1,-] | 1[1,1,float]"_s, u"row: North[1,1,-] | 2[1,1,float]"_s}},
    };
    for (const auto &c : cases) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        ASSERT_NO_FATAL_FAILURE(RunText(folder, c.name));
        const kivtest::ReaderResult read = kivtest::RunReader(
            KIV_REPORT_READERS, c.reader, folder.filePath(QLatin1StringView(c.file)), c.extra);
        EXPECT_EQ(read.exitCode, 0) << c.name << ": " << read.output.toStdString();
        QStringList rows = readLines(read);
        if (!rows.isEmpty() && rows.last().startsWith(u"rules: "_s))
            rows.removeLast();
        EXPECT_EQ(rows.join(u'\n').toStdString(), c.rows.join(u'\n').toStdString()) << c.name;
    }
}

// An RTF report from key text to file read by an office suite: one table with every row, the
// rows after the page break between the regions included, the escaped data read back as they
// were and the Cyrillic decoded.
TEST_F(ReaderCorpus, RtfReportReadByAnOfficeSuite)
{
    const QStringList expected {u"file sales.rtf"_s, u"row: Север | A & B <c> | 6"_s,
        u"row: Север | {Итог} \"q\" | 4"_s, u"row: Юг | ёлка \\ сосна | 2"_s, u"row:  |  | 12"_s};
    ExpectOfficeLines("rtf_sales", "office_tables.py", "sales.rtf", expected);
}

// An RTF report over two horizontal pages read by an office suite: each page is a table with a
// grid of its own columns (the region and two more, then the region and one), so no page's rows
// are laid out in the other page's columns.
TEST_F(ReaderCorpus, RtfHorizontalPagesAreTablesOfTheirOwn)
{
    const QStringList expected {u"table: 3 columns"_s, u"row: REGION | NAME | QTY"_s,
        u"row: North | tea | 1"_s, u"row: South | jam | 2"_s, u"table: 2 columns"_s,
        u"row: REGION | AMOUNT"_s, u"row: North | 10"_s, u"row: South | 20"_s};
    ExpectOfficeLines("rtf_hpages", "office_table_grids.py", "hpages.rtf", expected);
}

// Two RTF parts in one file read by an office suite: with the same page set-up the second part's
// row stands in the same section as the first part's; with another set-up it starts a section
// of its own and opens its table again. Either way no row is lost.
TEST_F(ReaderCorpus, RtfPartsKeepEveryRow)
{
    const QStringList expected {
        u"file parts.rtf"_s, u"row: N | 1"_s, u"row: S | 2"_s, u"row: x | 10"_s};
    for (const char *name : {"rtf_parts", "rtf_parts_landscape"})
        ExpectOfficeLines(name, "office_tables.py", "parts.rtf", expected);
}

// The texts of an RTF report read by an office suite: the report's and each region's head and
// tail texts are paragraphs of their own between the table's rows, none glued to the next text
// or into the first cell of the row after it.
TEST_F(ReaderCorpus, RtfTextsAreParagraphsOfTheirOwn)
{
    const QStringList expected {u"par: Продажи"_s, u"row: REGION | AMOUNT"_s, u"par: по регионам"_s,
        u"par: Регион Север {С}"_s, u"row: REGION | AMOUNT"_s, u"row: Север {С} | 1"_s,
        u"row:  | 1"_s, u"par: Итог региона"_s, u"par: Регион Юг"_s, u"row: REGION | AMOUNT"_s,
        u"row: Юг | 2"_s, u"row:  | 2"_s, u"par: Итог региона"_s, u"par: Всего"_s, u"row:  | 3"_s,
        u"par: конец"_s};
    ExpectOfficeLines("rtf_level_texts", "office_text.py", "texts.rtf", expected);
}

// An RTF page header and footer in Cyrillic read by an office suite in the document's code page,
// as the cells are.
TEST_F(ReaderCorpus, RtfPageHeaderAndFooterKeepTheirCyrillic)
{
    const QStringList expected {
        u"header: Продажи по регионам"_s, u"row: Север | 1"_s, u"footer: Подвал страницы"_s};
    ExpectOfficeLines("rtf_page_header", "office_text.py", "header.rtf", expected);
}

// A page break right after a table row in RTF, read by an office suite: the region after it, or
// the part's next region, starts a new page.
TEST_F(ReaderCorpus, RtfPageBreaksStartNewPages)
{
    ExpectOfficeLines("rtf_sales", "office_text.py", "sales.rtf",
        {u"row: Север | A & B <c> | 6"_s, u"row: Север | {Итог} \"q\" | 4"_s, u"page break"_s,
            u"row: Юг | ёлка \\ сосна | 2"_s, u"row:  |  | 12"_s});
    ExpectOfficeLines("rtf_parts", "office_text.py", "parts.rtf",
        {u"row: N | 1"_s, u"page break"_s, u"row: S | 2"_s, u"row: x | 10"_s});
}

// MIN and MAX SubRows in an Excel-HTML report read by python's parser: the sheet rows of the
// body are counted, so a region of two rows gets no empty row, one of a single row gets one, and
// a third row starts a group of its own with its own total.
TEST_F(ReaderCorpus, SubRowLimitsCountTheSheetRows)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList rows;
    ASSERT_NO_FATAL_FAILURE(ReadHtmlTable(folder, "excel_subrows", "subrows.htm", rows));
    const QStringList expected {u"row: N[1,1,r3] | a[1,1,r3] | 1[1,1,r2]"_s,
        u"row: N[1,1,r3] | b[1,1,r3] | 2[1,1,r2]"_s, u"row: [1,1,r1] | [1,1,r1] | 3[1,1,r2]"_s,
        u"row: S[1,1,r3] | c[1,1,r3] | 4[1,1,r2]"_s, u"row: [1,1,r3] | [1,1,r3] | [1,1,r2]"_s,
        u"row: [1,1,r1] | [1,1,r1] | 4[1,1,r2]"_s, u"row: W[1,1,r3] | d[1,1,r3] | 5[1,1,r2]"_s,
        u"row: W[1,1,r3] | e[1,1,r3] | 6[1,1,r2]"_s, u"row: [1,1,r1] | [1,1,r1] | 11[1,1,r2]"_s,
        u"row: W[1,1,r3] | f[1,1,r3] | 7[1,1,r2]"_s, u"row: [1,1,r3] | [1,1,r3] | [1,1,r2]"_s,
        u"row: [1,1,r1] | [1,1,r1] | 7[1,1,r2]"_s};
    EXPECT_EQ(rows.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// Marks in HTML and Excel-HTML reports read by python's parser: the marked amount's class is
// blue in the style section (a negative amount stays red), the zero-quantity row is gone from
// the HTML report and hidden in the Excel-HTML one.
TEST_F(ReaderCorpus, MarkedRowsAndCellsInMarkupReports)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_NO_FATAL_FAILURE(RunText(folder, "html_marks"));
    const kivtest::ReaderResult marked = kivtest::RunReader(
        KIV_REPORT_READERS, "html_table.py", folder.filePath(u"marked.htm"_s), {u"cp1251"_s});
    ASSERT_EQ(marked.exitCode, 0) << marked.output.toStdString();
    QStringList rows = readLines(marked);
    ASSERT_EQ(rows.size(), 3) << marked.output.toStdString();
    rows.removeLast();
    const QRegularExpression cell(uR"(\| (-?\d+)\[1,1,(r\d+)\]$)"_s);
    QFile file(folder.filePath(u"marked.htm"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString head = QString::fromLatin1(file.readAll());
    const struct
    {
        const char *name;
        const char *amount;
        const char *colour;
    } cases[] = {{"tea", "5", "#0000FF"}, {"jam", "-7", "#FF0000"}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const QString &row = rows[qsizetype(i)];
        EXPECT_TRUE(row.startsWith(u"row: "_s + QLatin1StringView(cases[i].name)))
            << row.toStdString();
        const QRegularExpressionMatch match = cell.match(row);
        ASSERT_TRUE(match.hasMatch()) << row.toStdString();
        EXPECT_EQ(match.captured(1), QLatin1StringView(cases[i].amount));
        const QRegularExpression rule(
            u"\\n\\."_s + match.captured(2) + u"\\{[^}]*;color:([^;]*);"_s);
        EXPECT_EQ(rule.match(head).captured(1), QLatin1StringView(cases[i].colour))
            << row.toStdString();
    }
    const kivtest::ReaderResult hidden = kivtest::RunReader(
        KIV_REPORT_READERS, "html_table.py", folder.filePath(u"hidden.htm"_s), {u"cp1251"_s});
    ASSERT_EQ(hidden.exitCode, 0) << hidden.output.toStdString();
    const QStringList sheet = readLines(hidden);
    ASSERT_EQ(sheet.size(), 4) << hidden.output.toStdString();
    EXPECT_TRUE(sheet[0].startsWith(u"row: tea"_s));
    EXPECT_TRUE(sheet[1].startsWith(u"hidden row: nut"_s));
    EXPECT_TRUE(sheet[2].startsWith(u"row: jam"_s));
}

// An Excel-HTML report from key text to file read by python's parser: every cell's class is
// defined in the head with its number format (CELLFORMAT escaped, the type's default otherwise)
// and wrap (CELLWRAP), and the CELLFORMULA formula stands on its cells.
TEST_F(ReaderCorpus, ExcelHtmlReportCarriesFormatsAndFormulas)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_NO_FATAL_FAILURE(RunText(folder, "excel_formats"));
    const kivtest::ReaderResult read = kivtest::RunReader(
        KIV_REPORT_READERS, "excel_cells.py", folder.filePath(u"sheet.htm"_s), {u"cp1251"_s});
    ASSERT_EQ(read.exitCode, 0) << read.output.toStdString();
    const QString money = uR"(format="\#\,\#\#0\.00" wrap=nowrap fmla=- rows=1)"_s;
    const QStringList expected {u"cell Tea & <Co>: format=\"\\@\" wrap=nowrap fmla=- rows=1"_s,
        u"cell 1000: format=\"0\" wrap=nowrap fmla==2*2 rows=1"_s, u"cell 2,5: "_s + money,
        u"cell Nut: format=\"\\@\" wrap=nowrap fmla=- rows=1"_s,
        u"cell 2: format=\"0\" wrap=nowrap fmla==2*2 rows=1"_s, u"cell 3,25: "_s + money};
    EXPECT_EQ(readLines(read).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// A flat ODS report from key text to file read by an office suite: dates and numbers shown in
// their data styles (the text before a number holding "<" and "&" too), and the typed cells
// still naming their data styles once the suite has saved the document again (each a text style
// that shows a text as it is and maps the numbers to its sections).
TEST_F(ReaderCorpus, FlatOdsReportShowsItsDataStyles)
{
    const QStringList typed {u"typed date: date-style maps=0"_s,
        u"typed float: text-style maps=3"_s, u"typed float: text-style maps=2"_s};
    const QStringList expected = QStringList {u"row: Tea & <Co> | 05.03.2024 | 1,000 | <&2.50"_s,
                                     u"row: Nut | 31.12.2023 | -2 | <&3.25"_s}
        + typed + typed;
    ExpectOfficeLines("ods_formats", "ods_shown.py", "sheet.fods", expected);
}

// Dates and formatted numbers in columns narrower than their text in the sheet's font, printed
// by an office suite: each value reads whole in the width the report gave, none as "###".
TEST_F(ReaderCorpus, FlatOdsNarrowColumnsShowTheirDatesAndNumbers)
{
    const struct
    {
        const char *name;
        const char *file;
        QStringList values;
    } cases[] = {
        // Ten characters of the default width for a date, six for a number.
        {"ods_narrow", "narrow.fods", {u"05.03.2024"_s, u"31.12.2023"_s, u"1,000"_s, u"250,000"_s}},
        // Columns as wide as the data's field lengths.
        {"ods_formats", "sheet.fods",
            {u"05.03.2024"_s, u"31.12.2023"_s, u"1,000"_s, u"<&2.50"_s, u"<&3.25"_s}},
    };
    for (const auto &c : cases) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QStringList lines;
        ASSERT_NO_FATAL_FAILURE(ReadWithOffice(folder, c.name, "office_printed.py", c.file, lines));
        const QString printed = lines.join(u'\n');
        QStringList words;
        for (const QString &line : lines)
            words += line.mid(line.indexOf(u' ') + 1).split(u' ');
        for (const QString &value : c.values)
            EXPECT_TRUE(words.contains(value)) << c.name << ": " << value.toStdString() << " in\n"
                                               << printed.toStdString();
        EXPECT_FALSE(printed.contains(u"###"_s)) << c.name << ":\n" << printed.toStdString();
    }
}

// LANDSCAPE without a paper (its sizes completed as portrait A4) prints a table too wide for a
// portrait page across one landscape page, whole, in RTF and in flat ODS.
TEST_F(ReaderCorpus, LandscapeReportsPrintAcrossTheirPage)
{
    const QStringList printed {
        u"pages: 1"_s, u"page: 842 x 595"_s, u"line: first second third fourth fifth"_s};
    const struct
    {
        const char *name;
        const char *file;
    } cases[] = {{"rtf_landscape", "wide.rtf"}, {"ods_landscape", "wide.fods"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectOfficeLines(c.name, "office_printed.py", c.file, printed);
    }
}

// RTF fragments inserted into cells bring their own colour tables: an office suite shows each
// text in its fragment's colour after the colours were renumbered into the report's table.
TEST_F(ReaderCorpus, RtfFragmentColoursReadByAnOfficeSuite)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList lines;
    ASSERT_NO_FATAL_FAILURE(
        ReadWithOffice(folder, "rtf_frame", "office_colours.py", "frame.rtf", lines));
    EXPECT_EQ(lines, (QStringList {u"red: #ff0000"_s, u"green: #00ff00"_s}))
        << lines.join(u'\n').toStdString();
}

// An RTF cross report read by an office suite: the month unions stand over the head row of
// quantities, the region's cell is merged over its two rows (the second row has no cell of its
// own), and each city's quantity stands under its month.
TEST_F(ReaderCorpus, RtfCrossReportKeepsItsMergedCells)
{
    const QStringList expected {u"file cross.rtf"_s, u"row: REGION | CITY | month 1 | month 2"_s,
        u"row: qty | qty"_s, u"row: North | Tver | 2 | "_s, u"row: Pskov |  | 3"_s,
        u"row: South | Sochi | 4 | "_s};
    ExpectOfficeLines("rtf_cross", "office_tables.py", "cross.rtf", expected);
}

// The colour of a cell's class in the file's style section ("" when the class has no colour).
QString classColour(const QString &fileName, const QString &className)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return u"<no file>"_s;
    const QString text = QString::fromLatin1(file.readAll());
    const QRegularExpression rule(u"[\\n-]\\."_s + className + u"\\{[^}]*;color:([^;]*);"_s);
    return rule.match(text).captured(1);
}

// The named properties of a cell's class in the file's style section, "name:value;" each ("-"
// for a value the class lacks).
QString classProperties(const QString &fileName, const QString &className, const QStringList &names)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return u"<no file>"_s;
    const QString text = QString::fromLatin1(file.readAll());
    const QString rules = QRegularExpression(u"[\\n-]\\."_s + className + u"\\{([^}]*)\\}"_s)
                              .match(text)
                              .captured(1);
    QString found;
    for (const QString &name : names) {
        const QString value
            = QRegularExpression(u"(?:^|;)"_s + name + u":([^;]*);"_s).match(rules).captured(1);
        found += name + u':' + (value.isEmpty() ? u"-"_s : value) + u';';
    }
    return found;
}

// LEGEND's style keys in an HTML report read by python's parser: each region's legend cell over
// two columns is green on yellow, bold and centred; the grand total's legend, without LEG keys,
// keeps the right alignment TAIL gives it over the first column's totals style.
TEST_F(ReaderCorpus, LegendCellsTakeTheirLevelsStyleKeys)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList rows;
    ASSERT_NO_FATAL_FAILURE(ReadHtmlTable(folder, "html_legend_style", "legend.htm", rows));
    const QStringList names {u"text-align"_s, u"color"_s, u"background"_s, u"font-weight"_s};
    const QRegularExpression legend(uR"(^row: ([^|\[]+)\[2,1,(r\d+)\] \| (\d+)\[)"_s);
    const struct
    {
        const char *text, *total, *style;
    } expected[] = {
        {"Region sum", "15", "text-align:center;color:#008000;background:#FFFF00;font-weight:700;"},
        {"Region sum", "7", "text-align:center;color:#008000;background:#FFFF00;font-weight:700;"},
        {"All regions", "22",
            "text-align:right;color:windowtext;background:window;font-weight:400;"},
    };
    QStringList seen;
    for (const QString &row : rows) {
        const QRegularExpressionMatch match = legend.match(row);
        if (match.hasMatch())
            seen << match.captured(1) + u" "_s + match.captured(3) + u" "_s
                    + classProperties(folder.filePath(u"legend.htm"_s), match.captured(2), names);
    }
    QStringList wanted;
    for (const auto &e : expected)
        wanted << QLatin1StringView(e.text) + u" "_s + QLatin1StringView(e.total) + u" "_s
                + QLatin1StringView(e.style);
    EXPECT_EQ(seen.join(u'\n').toStdString(), wanted.join(u'\n').toStdString());
}

// A level mark in HTML and Excel-HTML reports read by python's parser: each region's totals row
// takes the colour its own region chose (the northern green, the southern red), the grand total
// none of them, and the body rows stay plain.
TEST_F(ReaderCorpus, LevelMarkColoursTheTotalsOfItsGroup)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_NO_FATAL_FAILURE(RunText(folder, "html_levelmarks"));
    const QRegularExpression lastCell(uR"(\| (\d+)\[1,1,(r\d+)\]$)"_s);
    for (const char *name : {"levels.htm", "levels-sheet.htm"}) {
        const QString file = folder.filePath(QLatin1StringView(name));
        const kivtest::ReaderResult read
            = kivtest::RunReader(KIV_REPORT_READERS, "html_table.py", file, {u"cp1251"_s});
        ASSERT_EQ(read.exitCode, 0) << name << ": " << read.output.toStdString();
        QStringList rows = readLines(read);
        ASSERT_EQ(rows.size(), 7) << name << ": " << read.output.toStdString();
        rows.removeLast();
        const struct
        {
            const char *quantity;
            const char *colour;
        } expected[] = {{"2", "windowtext"}, {"3", "windowtext"}, {"5", "#008000"},
            {"4", "windowtext"}, {"4", "#FF0000"}, {"9", "windowtext"}};
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QRegularExpressionMatch match = lastCell.match(rows[i]);
            ASSERT_TRUE(match.hasMatch()) << name << ": " << rows[i].toStdString();
            EXPECT_EQ(match.captured(1), QLatin1StringView(expected[i].quantity)) << name;
            EXPECT_EQ(classColour(file, match.captured(2)), QLatin1StringView(expected[i].colour))
                << name << ": " << rows[i].toStdString();
        }
    }
}

// Cross reports in the sheet formats: the Excel-HTML report read by python's parser has a union
// over each month's two columns, the region joined over its cities' rows and each city's values
// under its month; the amounts whose block quantity the mark reads (BodyColVal) above 2 are red.
// The flat ODS report has the same shape in its XML (spans with their covered cells, typed
// numbers, untyped captions), and LibreOffice reads one row per city with the months in order.
TEST_F(ReaderCorpus, SheetCrossReportsKeepTheirShape)
{
    if (QStandardPaths::findExecutable(u"soffice"_s).isEmpty())
        GTEST_FAIL() << "soffice is not installed (scripts/setup-deps.sh installs it)";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_NO_FATAL_FAILURE(RunText(folder, "sheet_cross"));

    const QString sheet = folder.filePath(u"cross-sheet.htm"_s);
    const kivtest::ReaderResult excel
        = kivtest::RunReader(KIV_REPORT_READERS, "html_table.py", sheet, {u"cp1251"_s});
    ASSERT_EQ(excel.exitCode, 0) << excel.output.toStdString();
    QStringList rows = readLines(excel);
    ASSERT_FALSE(rows.isEmpty());
    rows.removeLast();
    // Cells as "text[colspan,rowspan]", the class checked apart.
    QStringList shapes;
    QStringList red;
    const QRegularExpression cell(uR"(^(.*)\[(\d+),(\d+),(r\d+)\]$)"_s);
    for (const QString &row : std::as_const(rows)) {
        QStringList cells;
        for (const QString &text : row.mid(5).split(u" | "_s)) {
            const QRegularExpressionMatch match = cell.match(text);
            ASSERT_TRUE(match.hasMatch()) << text.toStdString();
            cells << match.captured(1) + u'[' + match.captured(2) + u',' + match.captured(3) + u']';
            if (classColour(sheet, match.captured(4)) == u"#FF0000"_s)
                red << match.captured(1);
        }
        shapes << cells.join(u" | "_s);
    }
    const QStringList expected {
        u"REGION[1,2] | CITY[1,2] | month 1[2,1] | month 2[2,1] | month 3[2,1]"_s,
        u"qty[1,1] | sum[1,1] | qty[1,1] | sum[1,1] | qty[1,1] | sum[1,1]"_s,
        u"North[1,2] | Tver[1,1] | 2[1,1] | 20[1,1] | [1,1] | [1,1] | [1,1] | [1,1]"_s,
        u"Pskov[1,1] | [1,1] | [1,1] | 3[1,1] | 30[1,1] | [1,1] | [1,1]"_s,
        u"South[1,1] | Sochi[1,1] | [1,1] | [1,1] | [1,1] | [1,1] | 4[1,1] | 40[1,1]"_s,
        u"[1,1] | [1,1] | 2[1,1] | 20[1,1] | 3[1,1] | 30[1,1] | 4[1,1] | 40[1,1]"_s};
    EXPECT_EQ(shapes.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    EXPECT_EQ(red, (QStringList {u"30"_s, u"40"_s}));

    const QString ods = folder.filePath(u"cross.fods"_s);
    const kivtest::ReaderResult xml = kivtest::RunReader(KIV_REPORT_READERS, "ods_table.py", ods);
    ASSERT_EQ(xml.exitCode, 0) << xml.output.toStdString();
    const QStringList odsRows {
        u"row: REGION[1,2,-] | CITY[1,2,-] | month 1[2,1,-] | month 2[2,1,-] | month 3[2,1,-] "
        u"covered: 3"_s,
        u"row: qty[1,1,-] | sum[1,1,-] | qty[1,1,-] | sum[1,1,-] | qty[1,1,-] | sum[1,1,-] "
        u"covered: 2"_s,
        u"row: North[1,2,-] | Tver[1,1,-] | 2[1,1,float] | 20[1,1,float] | [1,1,-] | [1,1,-] | "
        u"[1,1,-] | [1,1,-]"_s,
        u"row: Pskov[1,1,-] | [1,1,-] | [1,1,-] | 3[1,1,float] | 30[1,1,float] | [1,1,-] | "
        u"[1,1,-] covered: 1"_s,
        u"row: South[1,1,-] | Sochi[1,1,-] | [1,1,-] | [1,1,-] | [1,1,-] | [1,1,-] | "
        u"4[1,1,float] | 40[1,1,float]"_s,
        u"row: [1,1,-] | [1,1,-] | 2[1,1,float] | 20[1,1,float] | 3[1,1,float] | 30[1,1,float] | "
        u"4[1,1,float] | 40[1,1,float]"_s};
    EXPECT_EQ(readLines(xml).join(u'\n').toStdString(), odsRows.join(u'\n').toStdString());

    const kivtest::ReaderResult office = kivtest::RunReader(KIV_REPORT_READERS, "ods_office.py",
        folder.filePath(u"profile"_s), {folder.filePath(u"out"_s), ods});
    ASSERT_EQ(office.exitCode, 0) << office.output.toStdString();
    const QStringList csv {u"sheet Sheet 1"_s,
        u"row: REGION | CITY | month 1 |  | month 2 |  | month 3 | "_s,
        u"row:  |  | qty | sum | qty | sum | qty | sum"_s,
        u"row: North | Tver | 2 | 20 |  |  |  | "_s, u"row:  | Pskov |  |  | 3 | 30 |  | "_s,
        u"row: South | Sochi |  |  |  |  | 4 | 40"_s, u"row:  |  | 2 | 20 | 3 | 30 | 4 | 40"_s};
    EXPECT_EQ(readLines(office).mid(0, csv.size()).join(u'\n').toStdString(),
        csv.join(u'\n').toStdString());
}

// Multi-row cross blocks of two months per block row in every markup format: each region's row
// takes two rows, the third month under the first with an empty entry beside it, the region's
// cell over both; the head shows each month's captions (and its union) where its values stand,
// and the totals follow the same rows. HTML and Excel-HTML are read by python's parser, flat ODS
// in its XML and as LibreOffice shows it.
TEST_F(ReaderCorpus, MultiRowCrossBlocksKeepTheirShape)
{
    if (QStandardPaths::findExecutable(u"soffice"_s).isEmpty())
        GTEST_FAIL() << "soffice is not installed (scripts/setup-deps.sh installs it)";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_NO_FATAL_FAILURE(RunText(folder, "html_cross_block"));
    ASSERT_NO_FATAL_FAILURE(RunText(folder, "sheet_cross_block"));
    const struct
    {
        const char *file;
        QStringList rows;
    } parsed[] = {
        {"block.htm",
            {u"row: REGION[1,4,r0] | month 1[2,1,r3] | month 2[2,1,r3]"_s,
                u"row: qty[1,1,r4] | sum[1,1,r4] | qty[1,1,r4] | sum[1,1,r4]"_s,
                u"row: month 3[2,1,r3] | [1,2,r4] | [1,2,r4]"_s,
                u"row: qty[1,1,r4] | sum[1,1,r4]"_s,
                u"row: North[1,2,r5] | 1[1,1,r6] | 10[1,1,r6] | 2[1,1,r6] | 20[1,1,r6]"_s,
                u"row: [1,1,r6] | [1,1,r6] | [1,1,r6] | [1,1,r6]"_s,
                u"row: South[1,2,r5] | 4[1,1,r6] | 40[1,1,r6] | [1,1,r6] | [1,1,r6]"_s,
                u"row: 3[1,1,r6] | 30[1,1,r6] | [1,1,r6] | [1,1,r6]"_s,
                u"row: [1,2,r1] | 5[1,1,r7] | 50[1,1,r7] | 2[1,1,r7] | 20[1,1,r7]"_s,
                u"row: 3[1,1,r7] | 30[1,1,r7] | [1,1,r7] | [1,1,r7]"_s}},
        {"block-sheet.htm",
            {u"row: REGION[1,2,r0] | q1[1,1,r0] | s1[1,1,r0] | q2[1,1,r0] | s2[1,1,r0]"_s,
                u"row: q3[1,1,r0] | s3[1,1,r0] | [1,1,r0] | [1,1,r0]"_s,
                u"row: North[1,2,r3] | 1[1,1,r2] | 10[1,1,r2] | 2[1,1,r2] | 20[1,1,r2]"_s,
                u"row: [1,1,r2] | [1,1,r2] | [1,1,r2] | [1,1,r2]"_s,
                u"row: South[1,2,r3] | 4[1,1,r2] | 40[1,1,r2] | [1,1,r2] | [1,1,r2]"_s,
                u"row: 3[1,1,r2] | 30[1,1,r2] | [1,1,r2] | [1,1,r2]"_s,
                u"row: [1,2,r1] | 5[1,1,r2] | 50[1,1,r2] | 2[1,1,r2] | 20[1,1,r2]"_s,
                u"row: 3[1,1,r2] | 30[1,1,r2] | [1,1,r2] | [1,1,r2]"_s}},
        // ROWSPAN Span counts the sub-rows of its rows: North over its two cities' four rows
        // (it spanned two, and Pskov's row slid under the region).
        {"spans.htm",
            {u"row: REGION[1,2,r0] | CITY[1,2,r3] | m1[1,1,r3] | m2[1,1,r3]"_s,
                u"row: m3[1,1,r3] | [1,1,r3]"_s,
                u"row: North[1,4,r4] | Tver[1,2,r5] | 1[1,1,r6] | [1,1,r6]"_s,
                u"row: [1,1,r6] | [1,1,r6]"_s, u"row: Pskov[1,2,r5] | [1,1,r6] | [1,1,r6]"_s,
                u"row: 3[1,1,r6] | [1,1,r6]"_s,
                u"row: South[1,2,r4] | Sochi[1,2,r5] | [1,1,r6] | 2[1,1,r6]"_s,
                u"row: [1,1,r6] | [1,1,r6]"_s}},
        {"spans-sheet.htm",
            {u"row: REGION[1,2,r0] | CITY[1,2,r0] | m1[1,1,r0] | m2[1,1,r0]"_s,
                u"row: m3[1,1,r0] | [1,1,r0]"_s,
                u"row: North[1,4,r3] | Tver[1,2,r3] | 1[1,1,r2] | [1,1,r2]"_s,
                u"row: [1,1,r2] | [1,1,r2]"_s, u"row: Pskov[1,2,r3] | [1,1,r2] | [1,1,r2]"_s,
                u"row: 3[1,1,r2] | [1,1,r2]"_s,
                u"row: South[1,2,r3] | Sochi[1,2,r3] | [1,1,r2] | 2[1,1,r2]"_s,
                u"row: [1,1,r2] | [1,1,r2]"_s}},
    };
    for (const auto &c : parsed) {
        const kivtest::ReaderResult read = kivtest::RunReader(KIV_REPORT_READERS, "html_table.py",
            folder.filePath(QLatin1StringView(c.file)), {u"cp1251"_s});
        ASSERT_EQ(read.exitCode, 0) << c.file << ": " << read.output.toStdString();
        QStringList rows = readLines(read);
        ASSERT_FALSE(rows.isEmpty()) << c.file;
        rows.removeLast();
        EXPECT_EQ(rows.join(u'\n').toStdString(), c.rows.join(u'\n').toStdString()) << c.file;
    }

    const QString ods = folder.filePath(u"block.fods"_s);
    const kivtest::ReaderResult xml = kivtest::RunReader(KIV_REPORT_READERS, "ods_table.py", ods);
    ASSERT_EQ(xml.exitCode, 0) << xml.output.toStdString();
    const QStringList odsRows {
        u"row: REGION[1,2,-] | q1[1,1,-] | s1[1,1,-] | q2[1,1,-] | s2[1,1,-]"_s,
        u"row: q3[1,1,-] | s3[1,1,-] | [1,1,-] | [1,1,-] covered: 1"_s,
        u"row: North[1,2,-] | 1[1,1,float] | 10[1,1,float] | 2[1,1,float] | 20[1,1,float]"_s,
        u"row: [1,1,-] | [1,1,-] | [1,1,-] | [1,1,-] covered: 1"_s,
        u"row: South[1,2,-] | 4[1,1,float] | 40[1,1,float] | [1,1,-] | [1,1,-]"_s,
        u"row: 3[1,1,float] | 30[1,1,float] | [1,1,-] | [1,1,-] covered: 1"_s,
        u"row: [1,2,-] | 5[1,1,float] | 50[1,1,float] | 2[1,1,float] | 20[1,1,float]"_s,
        u"row: 3[1,1,float] | 30[1,1,float] | [1,1,-] | [1,1,-] covered: 1"_s};
    EXPECT_EQ(readLines(xml).join(u'\n').toStdString(), odsRows.join(u'\n').toStdString());
    // The cells as LibreOffice shows them: the captions over number columns too (their number
    // style's text part showed no text).
    const kivtest::ReaderResult office = kivtest::RunReader(KIV_REPORT_READERS, "ods_shown.py",
        folder.filePath(u"profile"_s), {folder.filePath(u"out"_s), ods});
    ASSERT_EQ(office.exitCode, 0) << office.output.toStdString();
    const QStringList csv {u"row: REGION | q1 | s1 | q2 | s2"_s, u"row:  | q3 | s3 |  | "_s,
        u"row: North | 1 | 10 | 2 | 20"_s, u"row:  |  |  |  | "_s, u"row: South | 4 | 40 |  | "_s,
        u"row:  | 3 | 30 |  | "_s, u"row:  | 5 | 50 | 2 | 20"_s, u"row:  | 3 | 30 |  | "_s};
    EXPECT_EQ(readLines(office).mid(0, csv.size()).join(u'\n').toStdString(),
        csv.join(u'\n').toStdString());
}

// The RTF cross block read by an office suite: the month unions and captions in the rows of
// their months, the region's cell merged over its two rows (the lower rows have no cell of
// their own there), the third month's values under the first month's.
TEST_F(ReaderCorpus, RtfCrossBlockKeepsItsRowsOfMonths)
{
    const QStringList expected {u"file block.rtf"_s, u"row: REGION | month 1 | month 2"_s,
        u"row: qty | sum | qty | sum"_s, u"row: month 3 |  | "_s, u"row: qty | sum"_s,
        u"row: North | 1 | 10 | 2 | 20"_s, u"row:  |  |  | "_s, u"row: South | 4 | 40 |  | "_s,
        u"row: 3 | 30 |  | "_s, u"row:  | 5 | 50 | 2 | 20"_s, u"row: 3 | 30 |  | "_s};
    ExpectOfficeLines("rtf_cross_block", "office_tables.py", "block.rtf", expected);
}

// ROWSPAN HideText with a colour in an HTML report read by python's parser: the rows that
// repeat a kind show "-" in blue, the first row of each run (a new region starts one) the kind
// in the column's own colour.
TEST_F(ReaderCorpus, RowSpanStyleColoursTheRepeatedRows)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList rows;
    ASSERT_NO_FATAL_FAILURE(ReadHtmlTable(folder, "html_rowspan_style", "spans.htm", rows));
    const QString file = folder.filePath(u"spans.htm"_s);
    const QRegularExpression kind(uR"(^row: \w+\[1,1,r\d+\] \| ([-\w]+)\[1,1,(r\d+)\])"_s);
    QStringList shown;
    for (const QString &row : std::as_const(rows)) {
        const QRegularExpressionMatch match = kind.match(row);
        ASSERT_TRUE(match.hasMatch()) << row.toStdString();
        shown << match.captured(1) + u':' + classColour(file, match.captured(2));
    }
    EXPECT_EQ(shown.join(u' ').toStdString(),
        "big:windowtext -:#0000FF small:windowtext small:windowtext -:#0000FF");
}

// Regions joined over rows of which one wraps its note into two sheet rows (the run's second row
// in the first region, its first in the second): read back, each region's cell covers all three
// sheet rows of its run and is written once (Excel-HTML by python's parser, flat ODS from its
// XML with the covered cells standing in for it).
TEST_F(ReaderCorpus, RowSpanCoversTheSheetRowsOfSplitCells)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList rows;
    ASSERT_NO_FATAL_FAILURE(ReadHtmlTable(folder, "sheet_rowspan_split", "split.htm", rows));
    const QRegularExpression classes(uR"(,r\d+\])"_s);
    for (QString &row : rows)
        row.replace(classes, u"]"_s);
    const QStringList excelRows {u"row: North[1,3] | Tver[1,1] | short[1,1]"_s,
        u"row: Pskov[1,2] | a long[1,1]"_s, u"row: note[1,1]"_s,
        u"row: South[1,3] | Sochi[1,2] | two[1,1]"_s, u"row: words[1,1]"_s,
        u"row: Omsk[1,1] | fine[1,1]"_s};
    EXPECT_EQ(rows.join(u'\n').toStdString(), excelRows.join(u'\n').toStdString());

    const kivtest::ReaderResult xml
        = kivtest::RunReader(KIV_REPORT_READERS, "ods_table.py", folder.filePath(u"split.fods"_s));
    ASSERT_EQ(xml.exitCode, 0) << xml.output.toStdString();
    const QStringList odsRows {u"row: North[1,3,-] | Tver[1,1,-] | short[1,1,-]"_s,
        u"row: Pskov[1,2,-] | a long[1,1,-] covered: 1"_s, u"row: note[1,1,-] covered: 2"_s,
        u"row: South[1,3,-] | Sochi[1,2,-] | two[1,1,-]"_s, u"row: words[1,1,-] covered: 2"_s,
        u"row: Omsk[1,1,-] | fine[1,1,-] covered: 1"_s};
    EXPECT_EQ(readLines(xml).join(u'\n').toStdString(), odsRows.join(u'\n').toStdString());
}

// The document options of an Excel-HTML sheet reach its XML island as a spreadsheet program reads
// them (parsed as XML): zoom, the hidden grid, frozen rows and columns with both panes split,
// protection with its allowances, hidden tabs, print titles of columns and rows; LEVELS Down
// and Right leave out the two summary placements. Frozen and print-title rows given by section
// count the rows written up to it (the captions' row).
TEST_F(ReaderCorpus, ExcelHtmlSheetCarriesItsDocumentOptions)
{
    const struct
    {
        const char *text, *file;
        QStringList lines;
    } cases[] = {
        {"excel_options", "options.htm",
            {u"options: Zoom=85 DoNotDisplayGridlines FreezePanes SplitHorizontal=1 "
             u"TopRowBottomPane=1 SplitVertical=1 LeftColumnRightPane=1 ActivePane=0 Number=0 "
             u"ActiveRow=0 ActiveCol=0 ProtectContents=True ProtectObjects=True "
             u"ProtectScenarios=False EnableSelection=NoSelection AllowSort"_s,
                u"workbook: HideWorkbookTabs ProtectStructure=False ProtectWindows=False"_s,
                u"names: 1==!$A:$B,!$1:$1"_s, u"row: N | a | 1"_s, u"row: N | b | 2"_s,
                u"row: S | c | 4"_s}},
        {"excel_freeze_head", "freeze.htm",
            {u"options: NoSummaryRowsBelowDetail NoSummaryColumnsRightDetail FreezePanes "
             u"SplitHorizontal=1 TopRowBottomPane=1 ActivePane=2 Number=2 ActiveRow=0 "
             u"ActiveCol=0 ProtectContents=False ProtectObjects=False ProtectScenarios=False"_s,
                u"workbook: HideWorkbookTabs ProtectStructure=False ProtectWindows=False"_s,
                u"names: 1==!$1:$1"_s, u"row: REGION | NAME | AMOUNT"_s, u"row: N | a | 1"_s,
                u"row: N | b | 2"_s, u"row: S | c | 4"_s}},
    };
    for (const auto &c : cases) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QStringList lines;
        ASSERT_NO_FATAL_FAILURE(ReadExcelFile(folder, c.text, c.file, lines));
        EXPECT_EQ(lines.join(u'\n').toStdString(), c.lines.join(u'\n').toStdString()) << c.text;
    }
}

// BREAK Sheet in Excel-HTML writes a workbook: the report file lists one sheet file per region
// in the companion folder, each sheet named by the level's format from its own group's row (a
// name repeated in another letter case made unique), and every listed file exists and reads as
// that sheet's rows, with the print titles named per sheet in the workbook.
TEST_F(ReaderCorpus, ExcelHtmlSheetBreaksWriteAWorkbookOfSheetFiles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList lines;
    ASSERT_NO_FATAL_FAILURE(ReadExcelFile(folder, "excel_book", "book.htm", lines));
    const QString options = u"options: NoSummaryRowsBelowDetail NoSummaryColumnsRightDetail "
                            u"ProtectContents=False ProtectObjects=False ProtectScenarios=False"_s;
    const QStringList expected {u"workbook: ProtectStructure=False ProtectWindows=False"_s,
        u"names: 1=='R N'!$A:$A 2=='R S'!$A:$A 3=='R n(2)'!$A:$A"_s,
        u"sheet R N: book.files/f1.htm"_s, options, u"row: N | 1"_s, u"row: N | 2"_s,
        u"sheet R S: book.files/f2.htm"_s, options, u"row: S | 4"_s,
        u"sheet R n(2): book.files/f3.htm"_s, options, u"row: n | 5"_s};
    EXPECT_EQ(lines.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    // The workbook is the frameset alone: no table of its own.
    QFile book(folder.filePath(u"book.htm"_s));
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    const QByteArray text = book.readAll();
    EXPECT_TRUE(text.contains("<meta name=\"Excel Workbook Frameset\">"));
    EXPECT_FALSE(text.contains("<table"));
}

// A workbook named in Cyrillic is written under that name, its sheet files in the companion
// folder named after it, and reads as the workbook of its two sheets.
TEST_F(ReaderCorpus, ExcelHtmlWorkbookNamedInCyrillic)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_NO_FATAL_FAILURE(RunText(folder, "excel_book_cyrillic"));
    const kivtest::ReaderResult read = kivtest::RunReader(
        KIV_REPORT_READERS, "excel_book.py", folder.filePath(u"книга.htm"_s), {u"cp1251"_s});
    ASSERT_EQ(read.exitCode, 0) << read.output.toStdString();
    const QString options = u"options: NoSummaryRowsBelowDetail NoSummaryColumnsRightDetail "
                            u"ProtectContents=False ProtectObjects=False ProtectScenarios=False"_s;
    const QStringList expected {u"workbook: ProtectStructure=False ProtectWindows=False"_s,
        u"sheet Север: книга.files/f1.htm"_s, options, u"row: Север | 1"_s,
        u"sheet Юг: книга.files/f2.htm"_s, options, u"row: Юг | 2"_s};
    EXPECT_EQ(readLines(read).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// Flat ODS tables named by the level's format: each after the region whose rows it holds, the
// single-row region X included, though the next region's record is read before its table ends;
// also the first table, when the report's head opened it before any region's row.
TEST_F(ReaderCorpus, FlatOdsTablesTakeTheNamesOfTheirOwnRegions)
{
    const QString columns = u"columns: 9.77194444444444mm 9.77194444444444mm"_s;
    const QStringList later {u"table R Y"_s, columns, u"row 0: Y | 2"_s, u"row 0: Y | 3"_s,
        u"table R Z"_s, columns, u"row 0: Z | 4"_s};
    const QStringList laterCsv {
        u"sheet 2"_s, u"csv: Y | 2"_s, u"csv: Y | 3"_s, u"sheet 3"_s, u"csv: Z | 4"_s};
    const struct
    {
        const char *name;
        QStringList expected;
    } cases[] = {
        {"ods_sheet_names",
            QStringList {u"table R X"_s, columns, u"row 0: X | 1"_s} + later
                + QStringList {u"csv: X | 1"_s} + laterCsv},
        {"ods_sheet_names_head",
            QStringList {u"table R X"_s, columns, u"row 0: REGION | AMOUNT"_s, u"row 0: X | 1"_s}
                + later + QStringList {u"csv: REGION | AMOUNT"_s, u"csv: X | 1"_s} + laterCsv},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectOfficeLines(c.name, "ods_structure.py", "sheets.fods", c.expected);
    }
}

// A flat ODS report in the outline read as XML and by an office suite: each region's rows stand
// in a row group that closes before the grand total, the columns name column styles with the
// widths given (the first a print-title header column), the head rows are frozen, and the suite
// reads every row.
TEST_F(ReaderCorpus, FlatOdsRowGroupsAndTableColumns)
{
    const QStringList expected {u"table Sheet 1"_s,
        u"columns: [ 9.77194444444444mm ] 19.1911111111111mm 12.9116666666667mm"_s,
        u"row 1: N | a | 1"_s, u"row 1: N | b | 2"_s, u"row 1: S | c | 4"_s, u"row 0:  |  | 7"_s,
        u"frozen: 1"_s, u"csv: N | a | 1"_s, u"csv: N | b | 2"_s, u"csv: S | c | 4"_s,
        u"csv:  |  | 7"_s};
    ExpectOfficeLines("ods_outline", "ods_structure.py", "outline.fods", expected);
}

// MASKWIDTHES, MASKLEVELS and MASKCOLS in a flat ODS report read as XML and by an office suite:
// the grid's columns take the given widths, the second stands in a column group, the third is
// collapsed, and the suite still reads every cell.
TEST_F(ReaderCorpus, FlatOdsColumnsFollowTheMaskKeys)
{
    const QStringList expected {u"table Sheet 1"_s,
        u"columns: 9.98361111111111mm ( 19.9848611111111mm ) 29.9861111111111mm collapse"_s,
        u"row 0: N | a | 1"_s, u"csv: N | a | 1"_s};
    ExpectOfficeLines("ods_mask", "ods_structure.py", "mask.fods", expected);
}

// Two tables of one flat ODS document keep the view each had when it ended (frozen rows and
// zoom read from the settings by an XML parser), name table styles whose master pages have page
// layouts, and LibreOffice reads both sheets.
TEST_F(ReaderCorpus, FlatOdsTablesKeepTheViewTheyEndedWith)
{
    const QString columns = u"columns: 9.77194444444444mm 6.63222222222222mm 9.77194444444444mm"_s;
    const QStringList expected {u"table R N"_s, columns, u"row 0: N | a | 1"_s,
        u"row 0: N | b | 2"_s, u"frozen: 1"_s, u"zoom: 80"_s, u"table R S"_s, columns,
        u"row 0: S | c | 4"_s, u"row 0: S | d | 8"_s, u"row 0: S | e | 16"_s, u"frozen: 2"_s,
        u"zoom: 150"_s, u"csv: N | a | 1"_s, u"csv: N | b | 2"_s, u"sheet 2"_s, u"csv: S | c | 4"_s,
        u"csv: S | d | 8"_s, u"csv: S | e | 16"_s};
    ExpectOfficeLines("ods_tables", "ods_structure.py", "tables.fods", expected);
}

// An outline over two horizontal pages: the second page's table is well-formed (its rows go on
// from the run's row groups, which the first page's rows open and close) and LibreOffice reads
// both with the grand total.
TEST_F(ReaderCorpus, FlatOdsLaterHorizontalPagesStayWellFormed)
{
    const QString columns = u"columns: 9.77194444444444mm 19.1911111111111mm"_s;
    const QStringList expected {u"table Sheet 1"_s, columns, u"row 1: N | a"_s, u"row 1: N | b"_s,
        u"row 1: S | c"_s, u"row 0:  | "_s, u"table Sheet 2"_s, columns, u"row 0: N | 1"_s,
        u"row 0: N | 2"_s, u"row 0: S | 4"_s, u"row 0:  | 7"_s, u"csv: N | a"_s, u"csv: N | b"_s,
        u"csv: S | c"_s, u"sheet 2"_s, u"csv: N | 1"_s, u"csv: N | 2"_s, u"csv: S | 4"_s,
        u"csv:  | 7"_s};
    ExpectOfficeLines("ods_hpages", "ods_structure.py", "hpages.fods", expected);
}

// THROUGHROWS in flat ODS: the print-title rows stand as the table's header rows, given by
// section (the first region's text and the column heads, not the later regions' heads) or by
// sheet row; LibreOffice reads them as the rows it repeats on every printed page. Header rows
// whose first section is never written never begin, and the file stays readable.
TEST_F(ReaderCorpus, FlatOdsPrintTitleRowsAreHeaderRows)
{
    const QString columns = u"columns: 9.77194444444444mm 6.63222222222222mm 9.77194444444444mm"_s;
    struct Case
    {
        const char *Name;
        QStringList Expected;
    };
    const Case cases[] = {
        {"ods_title_sections",
            {u"table Sheet 1"_s, columns, u"title row 0: Region N:"_s,
                u"title row 0: REGION | NAME | AMOUNT"_s, u"row 0: N | a | 1"_s,
                u"row 0: N | b | 2"_s, u"row 0: Region S:"_s, u"row 0: REGION | NAME | AMOUNT"_s,
                u"row 0: S | c | 4"_s, u"csv: Region N: |  | "_s, u"csv: REGION | NAME | AMOUNT"_s,
                u"csv: N | a | 1"_s, u"csv: N | b | 2"_s, u"csv: Region S: |  | "_s,
                u"csv: REGION | NAME | AMOUNT"_s, u"csv: S | c | 4"_s,
                u"suite title: Region N: | "_s, u"suite title: REGION | NAME | AMOUNT"_s}},
        {"ods_title_rows",
            {u"table Sheet 1"_s, columns, u"row 0: REGION | NAME | AMOUNT"_s,
                u"title row 0: N | a | 1"_s, u"title row 0: N | b | 2"_s, u"row 0: S | c | 4"_s,
                u"row 0: S | d | 8"_s, u"csv: REGION | NAME | AMOUNT"_s, u"csv: N | a | 1"_s,
                u"csv: N | b | 2"_s, u"csv: S | c | 4"_s, u"csv: S | d | 8"_s,
                u"suite title: N | a | 1"_s, u"suite title: N | b | 2"_s}},
        {"ods_title_unbegun",
            {u"table Sheet 1"_s, columns, u"row 0: REGION | NAME | AMOUNT"_s, u"row 0: N | a | 1"_s,
                u"row 0: S | c | 4"_s, u"csv: REGION | NAME | AMOUNT"_s, u"csv: N | a | 1"_s,
                u"csv: S | c | 4"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectOfficeLines(c.Name, "ods_structure.py", "titles.fods", c.Expected);
    }
}

// ROWHEIGHT in flat ODS: the heights of the rules that match a row (by section, by row within
// its section, by sheet row; the later rule first) stand in its row style, and LibreOffice keeps
// them as fixed heights while the other rows fit their contents.
TEST_F(ReaderCorpus, FlatOdsRowHeightsHoldInAnOfficeSuite)
{
    const QStringList rows {u"REGION: N: fitted"_s, u"REGION | NAME | AMOUNT: 12.0mm"_s,
        u"N | a | 1: fitted"_s, u"N | b | 2: 5.0mm"_s, u"N | c | 3: fitted"_s,
        u"REGION: S: fitted"_s, u"REGION | NAME | AMOUNT: 9.0mm"_s, u"S | d | 4: fitted"_s,
        u"S | e | 5: 5.0mm"_s};
    QStringList expected;
    for (const QString &row : rows)
        expected << u"row: "_s + row;
    for (const QString &row : rows)
        expected << u"suite row: "_s + row;
    ExpectOfficeLines("ods_row_heights", "ods_row_heights.py", "heights.fods", expected);
}

} // namespace
} // namespace kiv::reporttest
