// "Vorn" as scripts reach it through the started system (the script harness, kivscript).
#include "data/pgconnection.h"
#include "platform/core/codepage.h"
#include "platform/core/environment.h"
#include "platform/sql/tzconnection.h"
#include "reportdatasets.h"
#include "reports/language/kivvornmain.h"
#include "scriptharness.h"
#include "support/demodatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace kiv;
using namespace Qt::StringLiterals;

namespace vornharnesstest {

// Each test gets a freshly started system, built in SetUp and destroyed in TearDown. It is held by
// pointer so a derived fixture can do its own work before the start and after the end.
class VornScriptHarness : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the system is constructed, so code that reads the program arguments during
        // the start finds this one name instead of the test binary's command line.
        setProgramArguments({u"kivscript"_s});
        system = std::make_unique<scriptharness::System>();
    }
    void TearDown() override { system.reset(); }

    std::unique_ptr<scriptharness::System> system;
};

TEST_F(VornScriptHarness, TheStartedSystemRunsReportsFromScripts)
{
    // The expected output is what the script run prints: the function's result as text plus a line
    // feed. A failed report therefore shows up as "False\n" and not as a script error.
    const struct
    {
        QString script;
        QByteArray output;
    } cases[] = {
        {u"Vorn('-MES \"clean\"')"_s, "True\n"}, {u"Vorn('-NOSUCHKEY')"_s, "False\n"},
        {u"Vorn(42)"_s, "False\n"}, // "42" is no key text
    };
    for (const auto &c : cases) {
        const scriptharness::Outcome outcome = scriptharness::Run({u"-e"_s, c.script});
        EXPECT_EQ(outcome.output, c.output) << c.script.toStdString();
        // Checked after the failing cases as well: a run that ends in an error must still give up
        // its place as the running report, or the next call could not start one.
        EXPECT_EQ(RunningReport, nullptr) << c.script.toStdString();
        // The stop flag is global, so it is lowered here to keep a stop left by one case out of
        // the next.
        VornStopped = false;
    }
}

// "Vorn" from a script over the demo sales: a grouped text report in a new file of the temporary
// folder's "KIVVorn" by default; FILE with "?" takes the next number after the files there.
class DbVornScriptHarness : public VornScriptHarness
{
protected:
    // The order matters: the temporary folder is redirected before the base SetUp starts the
    // system, and the data sets are installed only once the connection is open.
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        // qgetenv gives a null array for an unset variable, and TearDown relies on that to tell
        // "unset" from "set but empty".
        for (const char *name : {"TEMP", "TMP", "TMPDIR"})
            m_saved.push_back(qgetenv(name));
        // With TEMP and TMP gone, TMPDIR is the only one of the three left to name the temporary
        // folder.
        qunsetenv("TEMP");
        qunsetenv("TMP");
        qputenv("TMPDIR", m_temp.path().toLocal8Bit());
        VornScriptHarness::SetUp();
        ASSERT_TRUE(kiv::datatest::connectToServer(conn.get(), kivtest::demoPgConnectionText()));
        kiv::reportharness::InstallReportDataSets(conn.get());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the data sets let go of the connection first, then the system
        // ends, and only then does the environment change back.
        kiv::reportharness::InstallReportDataSets(nullptr);
        VornScriptHarness::TearDown();
        // Must list the names in the same order as SetUp, because the saved values are matched by
        // index.
        const char *names[] = {"TEMP", "TMP", "TMPDIR"};
        for (std::size_t i = 0; i < 3; ++i) {
            if (m_saved[i].isNull())
                qunsetenv(names[i]);
            else
                qputenv(names[i], m_saved[i]);
        }
    }
    // The report's bytes, "<none>" when there is no such file.
    static std::string bytes(const QString &name)
    {
        // An existing empty file gives an empty string, so it can't be mistaken for a missing one.
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<none>";
    }

    QTemporaryDir m_temp;
    std::vector<QByteArray> m_saved;
    OwnedPtr<TZConnection> conn {TZConnection::Create(nullptr)};
};

TEST_F(DbVornScriptHarness, AScriptWritesAGroupedTextReportOfTheDemoSales)
{
    // The key text uses double quotes only, which lets the tests wrap it in a single-quoted script
    // string.
    const QString keys
        = u"-REPQ \"select region, id, amount from rep_sales order by region, id\" "
          "-WIDTH REGION 13 -WIDTH ID 3 -WIDTH AMOUNT 8 -NULL AMOUNT \"-\" "
          "-NOTOTAL ID -TOTAL AMOUNT Sum -TAIL SHOWING On "
          "-GROUPBY REGION HEAD TEXTS \"[*REGION]:\" \"\" TAIL TEXTS \"\" \"([*ID])\" "_s;
    // A line is 26 characters wide: the column widths 13, 3 and 8 plus one blank between
    // neighbours.
    const QString line = u"--------------------------\r\n"_s;
    const QString head = line + u"   region     id   amount \r\n"_s + line;
    // The null amount prints as "-" and adds nothing, so the second group's sum stays 1500,5. The
    // tail text shows the id of the group's last row: 5, 2 and 4. The closing total is 99,99 +
    // 1500,5 - 250 = 1350,49.
    const QString expected = u"A & B <c> \"q\":\r\n"_s + head
        + u"A & B <c> \"q\"   5    99,99\r\n"_s + line + u"                     99,99\r\n"_s + line
        + u"(5)\r\nСевер:\r\n"_s + head
        + u"Север           1   1500,5\r\nСевер           2        -\r\n"_s + line
        + u"                    1500,5\r\n"_s + line + u"(2)\r\nЮг:\r\n"_s + head
        + u"Юг              3        0\r\nЮг              4     -250\r\n"_s + line
        + u"                      -250\r\n"_s + line + u"(4)\r\n"_s + line
        + u"                   1350,49\r\n"_s + line;
    const std::string report = toAnsi(expected);

    const scriptharness::Outcome byDefault
        = scriptharness::Run({u"-e"_s, u"Vorn('"_s + keys + u"-REPBUILD')"_s});
    EXPECT_EQ(byDefault.output, "True\n");
    // The folder lies in this test's own temporary directory, so exactly one file proves that the
    // run made it and left nothing else beside it.
    const QStringList made = QDir(m_temp.filePath(u"KIVVorn"_s)).entryList(QDir::Files);
    ASSERT_EQ(made.size(), 1) << made.join(u' ').toStdString();
    EXPECT_TRUE(QRegularExpression(u"^vorn[0-9A-F]+\\.TXT$"_s).match(made[0]).hasMatch())
        << made[0].toStdString();
    EXPECT_EQ(bytes(m_temp.filePath(u"KIVVorn/"_s + made[0])), report);

    // Occupies number 1, so "rep?.txt" has to resolve to rep2.txt. The content "taken" is read
    // back at the end to show that the existing file was not overwritten.
    QFile first(m_temp.filePath(u"rep1.txt"_s));
    ASSERT_TRUE(first.open(QIODevice::WriteOnly));
    first.write("taken");
    first.close();
    const QString numbered = u"-FILE \""_s + m_temp.filePath(u"rep?.txt"_s) + u"\" "_s;
    const scriptharness::Outcome next
        = scriptharness::Run({u"-e"_s, u"Vorn('"_s + numbered + keys + u"-REPBUILD')"_s});
    EXPECT_EQ(next.output, "True\n");
    EXPECT_EQ(bytes(m_temp.filePath(u"rep2.txt"_s)), report);
    EXPECT_EQ(bytes(m_temp.filePath(u"rep1.txt"_s)), "taken");
    EXPECT_EQ(RunningReport, nullptr);
}

} // namespace vornharnesstest
