#include "reportharness.h"
#include "reports/readers/readerrun.h"
#include "startedsystem.h"
#include "support/testenv.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv::reporttest {
namespace {

using namespace Qt::StringLiterals;

class ReaderCorpus : public testing::Test
{
    StartedSystem m_started;
};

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

} // namespace
} // namespace kiv::reporttest
