/*
 * Writes reports and has separate scripts read them back. A run expands format strings, htmlReport
 * or odsReport writes them as table cells, and readWith saves the document and starts a Python
 * reader, whose printed cells are compared with the expected lines. Two further tests feed the
 * readers broken markup and expect exit code 1 with a message. The builders install the run
 * factory before making a run and clear it once the run is gone.
 */
#include "platform/core/codepage.h"
#include "reports/language/kivvornmain.h"
#include "reports/output/kivvorncells.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornoutput.h"
#include "reports/readers/readerrun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace {

using kivtest::ReaderResult;

// A file as one of the readers of tests/reports/readers reads it.
ReaderResult readWith(const char *script, const QByteArray &document, const QStringList &extra)
{
    // The folder and its file are deleted when this object goes out of scope, which is after
    // RunReader has returned.
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("report"));
    QFile file(fileName);
    // If the file can't be opened or takes fewer bytes than given, the script is not started and a
    // default result comes back.
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
        return {};
    // Closing flushes the buffered bytes, so the other process finds the whole document.
    file.close();
    return kivtest::RunReader(KIV_REPORT_READERS, script, fileName, extra);
}

ReaderResult readHtmlCells(const QByteArray &document)
{
    // The encoding named here has to match the windows-1251 charset that htmlReport declares.
    return readWith("html_cells.py", document, {QStringLiteral("cp1251")});
}

ReaderResult readOdsCells(const QByteArray &document)
{
    return readWith("ods_cells.py", document, {});
}

// An HTML run writes each expanded format string into a cell of its own.
QByteArray htmlReport(const std::vector<AnsiString> &texts)
{
    InstallOutputRun();
    AnsiString document = "<html><head><meta charset=windows-1251></head><body><table>\r\n";
    {
        TRF run;
        // Set before any string is expanded, because the run escapes text by the rules of the
        // format it has.
        run.RepFormat = rtHTML;
        TOutputRun &output = *OutputOf(run);
        for (const AnsiString &text : texts) {
            AnsiString expanded;
            ExpandFormatString(expanded, text, &run, false, -1, 10, -1, true, false);
            document += "<tr>";
            HtmlCell(document, expanded, "", EmptyCellProp, output.Styles);
            document += "</tr>\r\n";
        }
    }
    SetRunExtensionFactory(nullptr);
    document += "</table></body></html>\r\n";
    // The explicit length copies the whole text, and the copy stays valid after the local string
    // is gone.
    return QByteArray(document.data(), qsizetype(document.size()));
}

TEST(ReaderHtml, ExpandedFormatStringsReadAsWritten)
{
    // Padding counts the characters of the text, not of its markup: L10 adds seven no-break spaces
    // to the three characters of a&b, and R6 puts three before <b>. A colour holds red in its low
    // byte, so $0000FF reads back as #FF0000.
    const struct
    {
        const char *text;
        const char *read; // the cell as the reader prints it
    } cases[] = {
        {"[L10;a&b]", "'a&b\\xa0\\xa0\\xa0\\xa0\\xa0\\xa0\\xa0'"},
        {"[R6;<b>]", "'\\xa0\\xa0\\xa0<b>'"},
        {"[F 'Arial' 10 BI $0000FF;x<y & z]",
            "span(color:#FF0000;font-family:Arial;font-size:10pt;)/b/i:'x<y\\xa0&\\xa0z'"},
        {"[F U;[R5;<]]", "span/u:'\\xa0\\xa0\\xa0\\xa0<'"},
        {"[F 8 BIU;&amp;]", "span(font-size:8pt;)/b/i/u:'&amp;'"},
        {"a[F B;b]c", "'a' span/b:'b' 'c'"},
        {"line1\r\nline2\rline3", "'line1' '\\n' 'line2' '\\n' 'line3'"},
        {"[M4;[+a&]]", "'A&'"}, // "A&am" cut by the width, made whole again
        {"[M7;a&]", "'a&a&a&a'"},
        {"", "'\\n'"},
        {"[F B;\xcf\xf0\xe8\xe2\xe5\xf2]",
            "span/b:'\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82'"},
    };
    std::vector<AnsiString> texts;
    QByteArray expected;
    int number = 0;
    for (const auto &c : cases) {
        texts.emplace_back(c.text);
        expected += "cell " + QByteArray::number(++number) + ": " + c.read + "\n";
    }
    const ReaderResult result = readHtmlCells(htmlReport(texts));
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_EQ(result.output.toStdString(), expected.toStdString());
}

TEST(ReaderHtml, TheReaderRejectsSpansClosedOutOfOrder)
{
    // The first cell closes the span while the b inside it is still open, and the second never
    // closes its i. Both messages are expected in one output, so the reader must go on after the
    // first error.
    const ReaderResult result
        = readHtmlCells("<table><tr><td><span style=\"x\"><b>a</span></b><td><i>b</table>");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains("error: line 1: </span> closes ['span(x)', 'b']"))
        << result.output.toStdString();
    EXPECT_TRUE(result.output.contains("['i'] left open in cell 2")) << result.output.toStdString();
}

// A flat ODS run writes each expanded format string into a cell of its own.
QByteArray odsReport(const std::vector<AnsiString> &texts)
{
    InstallOutputRun();
    AnsiString document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<office:document "
                          "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                          "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                          "office:version=\"1.2\"><office:body><office:spreadsheet><table:table "
                          "table:name=\"T\">\r\n";
    {
        TRF run;
        run.RepFormat = rtFlatODS;
        TOutputRun &output = *OutputOf(run);
        for (const AnsiString &text : texts) {
            AnsiString expanded;
            ExpandFormatString(expanded, text, &run, false, -1, 10, -1, true, false);
            document += "<table:table-row>";
            OdsCell(document, expanded, "", 0, EmptyCellProp, output.Styles, 0, false, false);
            document += "</table:table-row>\r\n";
        }
    }
    SetRunExtensionFactory(nullptr);
    document += "</table:table></office:spreadsheet></office:body></office:document>\r\n";
    return QByteArray(document.data(), qsizetype(document.size()));
}

TEST(ReaderOds, SpansStayInsideTheirParagraphs)
{
    // A line break ends the paragraph, so the span has to be closed before it and opened again
    // after it: a bold "a\r\nb" reads as two paragraphs, each with a t0 span. Text styles are
    // numbered by first use over the whole document, so italic becomes t1, size 10 becomes t2, and
    // later bold strings get t0 again.
    const struct
    {
        const char *text;
        const char *read;
    } cases[] = {
        {"[F B;a\r\nb]", "p[t0:'a'] p[t0:'b']"},
        {"[F I;x & <y>]", "p[t1:'x & <y>']"},
        {"plain & <z>", "p['plain & <z>']"},
        {"[F B;[R3;q]\rr]", "p[t0:'  q'] p[t0:'r']"},
        {"1\n[F 10;2\n3]", "p['1'] p[t2:'2'] p[t2:'3']"},
        {"[F B;\xc4\xe0]", "p[t0:'\xd0\x94\xd0\xb0']"},
    };
    std::vector<AnsiString> texts;
    QByteArray expected;
    int number = 0;
    for (const auto &c : cases) {
        texts.emplace_back(c.text);
        expected += "cell " + QByteArray::number(++number) + ": " + c.read + "\n";
    }
    const ReaderResult result = readOdsCells(odsReport(texts));
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_EQ(result.output.toStdString(), expected.toStdString());
}

TEST(ReaderOds, TheReaderRejectsASpanAcrossParagraphs)
{
    // The span opens in one paragraph and closes in the next, which is not well-formed XML, so the
    // parser stops at the first </text:p>.
    const ReaderResult result = readOdsCells(
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><table:table-cell>"
        "<text:p><text:span text:style-name=\"t0\">a</text:p><text:p>b</text:span></text:p>"
        "</table:table-cell></office:document>");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.startsWith("error: mismatched tag")) << result.output.toStdString();
}

} // namespace
