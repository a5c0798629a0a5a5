#include "platform/core/codepage.h"
#include "reports/language/kivvornmain.h"
#include "reports/output/kivvorncells.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornoutput.h"
#include "support/testenv.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace {

struct ReaderResult
{
    int exitCode = -1;
    QByteArray output;
};

// The cells of an HTML file as python3's html.parser reads them (tests/reports/readers).
ReaderResult readHtmlCells(const QByteArray &document)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("report.html"));
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
        return {};
    file.close();
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        ADD_FAILURE() << "python3 is not installed (scripts/setup-deps.sh installs it)";
        return {};
    }
    QProcess reader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    reader.setProcessEnvironment(environment);
    reader.start(python,
        {kivtest::besideExecutable(KIV_REPORT_READERS "/html_cells.py"), fileName,
            QStringLiteral("cp1251")});
    if (!reader.waitForFinished(-1) || reader.exitStatus() != QProcess::NormalExit)
        return {};
    return {reader.exitCode(), reader.readAllStandardOutput() + reader.readAllStandardError()};
}

// An HTML run writes each expanded format string into a cell of its own.
QByteArray htmlReport(const std::vector<AnsiString> &texts)
{
    InstallOutputRun();
    AnsiString document = "<html><head><meta charset=windows-1251></head><body><table>\r\n";
    {
        TRF run;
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
    return QByteArray(document.data(), qsizetype(document.size()));
}

TEST(ReaderHtml, ExpandedFormatStringsReadAsWritten)
{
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
    const ReaderResult result
        = readHtmlCells("<table><tr><td><span style=\"x\"><b>a</span></b><td><i>b</table>");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains("error: line 1: </span> closes ['span(x)', 'b']"))
        << result.output.toStdString();
    EXPECT_TRUE(result.output.contains("['i'] left open in cell 2")) << result.output.toStdString();
}

} // namespace
