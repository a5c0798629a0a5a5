#include "platform/core/codepage.h"
#include "reportharness.h"
#include "reports/readers/readerrun.h"
#include "startedsystem.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv::reporttest {
namespace {

using namespace Qt::StringLiterals;

// Key texts of grouped reports run from the command line of the report harness in a folder of
// their own.
class GroupedReports : public testing::Test
{
protected:
    void run(const QString &keyText)
    {
        reportharness::ReportOutcome outcome;
        {
            const reportharness::FolderKept kept(m_folder.path());
            outcome = reportharness::RunReport({u"-e"_s, keyText});
        }
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    }

    // Runs the text and gives the lines of the text file it wrote ("" when it wrote none).
    QStringList linesOf(const QString &keyText, const QString &fileName)
    {
        run(keyText);
        QFile file(m_folder.filePath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return fromAnsi(file.readAll().toStdString()).split(u"\r\n"_s, Qt::SkipEmptyParts);
    }

    QTemporaryDir m_folder;

private:
    StartedSystem m_started;
};

// The group number GP of a level counts its groups from 1, whether or not the part reads its
// data twice (totals shown in a head need the preview pass): a register's sheets are numbered
// 1, 2, 3, and the first inner group of every outer group is 1 again.
TEST_F(GroupedReports, EveryLevelCountsItsGroupsFromOne)
{
    ASSERT_TRUE(m_folder.isValid());
    const QString data = u"-FILE g.txt -NOCOL -SEPSTR \";\" -REPQ \"\" FIELDS \"G s, V f\" "
                         "VALS \"a, 1\" VALS \"a, 2\" VALS \"a, 3\" VALS \"b, 4\" VALS \"c, 5\" "_s;
    const QString outer = u"-GROUPBY G HEAD SHOWING On TEXTS \"head [*G] [?GP(1)]\" \"\" "_s;
    const QString inner = u"-GROUPBY \"\" MAX Rows 2 NewGroup HEAD SHOWING On "
                          "TEXTS \"sheet [?GP(1)].[?GP(2)]\" \"\" "_s;
    const struct
    {
        QString keys;
        QStringList heads;
    } cases[] = {
        {outer, {u"head a 1"_s, u"head b 2"_s, u"head c 3"_s}},
        // the same with the totals in the heads: the part is read twice
        {outer + u"SHOWINGTOTAL On -TOTAL V Sum "_s, {u"head a 1"_s, u"head b 2"_s, u"head c 3"_s}},
        {outer + inner,
            {u"head a 1"_s, u"sheet 1.1"_s, u"sheet 1.2"_s, u"head b 2"_s, u"sheet 2.1"_s,
                u"head c 3"_s, u"sheet 3.1"_s}},
        {outer + inner + u"SHOWINGTOTAL On -TOTAL V Sum "_s,
            {u"head a 1"_s, u"sheet 1.1"_s, u"sheet 1.2"_s, u"head b 2"_s, u"sheet 2.1"_s,
                u"head c 3"_s, u"sheet 3.1"_s}},
    };
    static const QRegularExpression head(u"^(head|sheet) "_s);
    for (const auto &c : cases) {
        const QStringList lines = linesOf(data + c.keys + u"-REPBUILD"_s, u"g.txt"_s);
        EXPECT_EQ(lines.filter(head).join(u'|').toStdString(), c.heads.join(u'|').toStdString())
            << c.keys.toStdString() << "\n"
            << lines.join(u'\n').toStdString();
    }
}

// A spreadsheet program opening a grouped Excel-HTML report reads each group's head text as a row
// of its own: a row of one cell left open ran into the column titles after it, which the office
// suite then read into the head's row, five columns to the right.
TEST_F(GroupedReports, GroupHeadsAreRowsOfTheirOwnInASpreadsheet)
{
    ASSERT_TRUE(m_folder.isValid());
    if (QStandardPaths::findExecutable(u"soffice"_s).isEmpty())
        GTEST_FAIL() << "soffice is not installed (scripts/setup-deps.sh installs it)";
    run(u"-REPFORMAT HExcel -FILE heads.htm -REPQ \"\" FIELDS \"MONTH s, NAME s, SUM i\" "
        "VALS \"март, Вектор, 5\" VALS \"март, Берёзка, 7\" VALS \"апрель, Вектор, -2\" "
        "-GROUPBY MONTH HEAD SHOWING On TEXTS \"Месяц: [*MONTH]\" \"\" TAIL SHOWING On "
        "-TOTAL SUM Sum -TAIL SHOWING On -REPBUILD"_s);
    const kivtest::ReaderResult read = kivtest::RunReader(KIV_REPORT_READERS,
        "office_sheet_rows.py", m_folder.filePath(u"profile"_s),
        {m_folder.filePath(u"out"_s), m_folder.filePath(u"heads.htm"_s)});
    ASSERT_EQ(read.exitCode, 0) << read.output.toStdString();
    const QStringList expected {u"row: Месяц: март"_s, u"row: MONTH | NAME | SUM"_s,
        u"row: март | Вектор | 5"_s, u"row: март | Берёзка | 7"_s, u"row:  |  | 12"_s,
        u"row: Месяц: апрель"_s, u"row: MONTH | NAME | SUM"_s, u"row: апрель | Вектор | -2"_s,
        u"row:  |  | -2"_s, u"row:  |  | 10"_s};
    EXPECT_EQ(
        QString::fromUtf8(read.output).trimmed().toStdString(), expected.join(u'\n').toStdString());
}

} // namespace
} // namespace kiv::reporttest
