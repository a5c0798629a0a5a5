#include "platform/core/codepage.h"
#include "reportharness.h"
#include "reports/readers/readerrun.h"
#include "startedsystem.h"
#include "support/demodatabase.h"
#include "support/pgsession.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace kiv::reporttest {
namespace {

using namespace Qt::StringLiterals;
using kivtest::PgResult;

class DbReportHarness : public testing::Test
{
    StartedSystem m_started;
};

// -c connects first: a run goes on over the demo database; a connection that fails runs
// nothing.
TEST_F(DbReportHarness, TheConnectionComesBeforeTheRun)
{
    struct Case
    {
        QString connection;
        int exitCode;
        QByteArray errorsStart;
    };
    const QString demo = QString::fromStdString(kivtest::demoConnectionText());
    QString refused = demo;
    refused.replace(QRegularExpression(u"Port=\\d+"_s), u"Port=1"_s);
    const Case cases[] = {
        {demo, 0, "\nconnected\n"},
        {refused, 1, "kivreport: "},
    };
    for (const Case &c : cases) {
        const reportharness::ReportOutcome outcome
            = reportharness::RunReport({u"-c"_s, c.connection, u"-e"_s, u"-MES connected"_s});
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors.toStdString();
        EXPECT_TRUE(outcome.errors.startsWith(c.errorsStart)) << outcome.errors.toStdString();
        EXPECT_TRUE(outcome.output.isEmpty());
    }
}

// The demo's "Документы контрагента" asks for the counterparty's name and binds it as :Contr:
// a hostile name finds its own counterparty's document and nothing else, and no statement of it
// runs. Each name has a document of its own; the decoys are what a spliced value would find.
TEST_F(DbReportHarness, ADialogValueReachesTheReportQueryAsAValue)
{
    kivtest::DemoDatabase copy;
    ASSERT_TRUE(copy.isReady());
    kivtest::PgSession db {copy.pgConnectionText()};
    const std::string names[] = {
        "x' or '1'='1",
        "'; drop table documents; --",
        "C:\\temp\\ab\\",
        "Ёлкина ёж «Д'Арк»",
        ":Contr",
        "ООО «Д'Артаньян»",
    };
    db.query("INSERT INTO counterparties (id, name, town) SELECT 100 + n, 'decoy ' || n, 'Тверь' "
             "FROM generate_series(1, 2) n");
    db.query("INSERT INTO documents (id, docdate, docno, contrid, amount) VALUES "
             "(100, date '2026-01-01', 'DECOY-1', 101, 1), (101, date '2026-01-01', 'DECOY-2', "
             "102, 1)");
    int id = 200;
    for (const std::string &name : names) {
        if (name != "ООО «Д'Артаньян»")
            db.query("INSERT INTO counterparties (id, name, town) VALUES ($1, $2, 'Тверь')",
                {std::to_string(id), name});
        db.query("INSERT INTO documents (id, docdate, docno, contrid, amount) VALUES ($1, "
                 "date '2026-02-01', $2, (SELECT id FROM counterparties WHERE name = $3), 5)",
            {std::to_string(id), "DOC-" + std::to_string(id), name});
        ++id;
    }
    const PgResult counts = db.query("SELECT (SELECT count(*) FROM documents) AS docs");
    const std::string keyText
        = db.query("SELECT keytext FROM reports WHERE name = 'Документы контрагента'")
              .text(0, "keytext");
    QString text = QString::fromStdString(keyText);
    text.remove(u"-REPOPEN"_s);
    id = 200;
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        const reportharness::ReportOutcome outcome
            = reportharness::RunReport({u"-c"_s, QString::fromStdString(copy.connectionText()),
                u"-p"_s, u"--answer"_s, u"Contr="_s + QString::fromStdString(name), u"-e"_s, text});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        const std::string output = outcome.output.toStdString();
        EXPECT_NE(output.find("DOC-" + std::to_string(id)), std::string::npos) << output;
        for (int other = 200; other < 200 + int(std::size(names)); ++other) {
            if (other != id) {
                EXPECT_EQ(output.find("DOC-" + std::to_string(other)), std::string::npos) << output;
            }
        }
        EXPECT_EQ(output.find("DECOY"), std::string::npos) << output;
        EXPECT_EQ(output.find("ДП-17"), std::string::npos) << output;
        ++id;
    }
    EXPECT_EQ(
        db.query("SELECT count(*) AS docs FROM documents").text(0, "docs"), counts.text(0, "docs"));
}

// A dialog value goes typed as its item's TYPE: a date (whatever the server's day order: as
// text "05.12.2026" is May 12 there), a number compare with their columns; a String is text.
// The demo dates its documents from the day it is loaded: the copy gives them fixed dates.
TEST_F(DbReportHarness, ADialogValueIsBoundAsItsItemsType)
{
    kivtest::DemoDatabase copy;
    ASSERT_TRUE(copy.isReady());
    kivtest::PgSession db {copy.pgConnectionText()};
    db.query("UPDATE documents SET docdate = date '2001-01-01'");
    db.query("UPDATE documents SET docdate = date '2026-12-12' WHERE docno = 'ДП-17'");
    db.query("UPDATE documents SET docdate = date '2026-12-05' WHERE docno = 'АС-0103'");
    struct Case
    {
        QString type;
        QString answer;
        QString condition;
        QString found; // the one document number the report lists, "" for none
    };
    const Case cases[] = {
        {u"Date"_s, u"12.12.2026"_s, u"docdate = :V"_s, u"ДП-17"_s},
        {u"Date"_s, u"05.12.2026"_s, u"docdate = :V"_s, u"АС-0103"_s},
        {u"Integer"_s, u"3"_s, u"id = :V"_s, u"АС-0103"_s},
        {u"Float"_s, u"12450,5"_s, u"amount = :V"_s, u"ТН-204"_s},
        {u"Float"_s, u"12450.5"_s, u"amount = :V"_s, u"ТН-204"_s},
        {u"String"_s, u"СЧ-2401"_s, u"docno = :V"_s, u"СЧ-2401"_s},
        {u"String"_s, u"x' or '1'='1"_s, u"docno = :V"_s, u""_s},
    };
    const QString connection = QString::fromStdString(copy.connectionText());
    for (const Case &c : cases) {
        SCOPED_TRACE((c.type + u' ' + c.answer).toStdString());
        const QString text = u"-DIALOG EDIT CAP \"V\" VAR V TYPE "_s + c.type
            + u" SHOW -REPFORMAT TEXT -REPQ \"select docno from documents where "_s + c.condition
            + u" order by id\" -REPBUILD"_s;
        const reportharness::ReportOutcome outcome = reportharness::RunReport(
            {u"-c"_s, connection, u"-p"_s, u"--answer"_s, u"V="_s + c.answer, u"-e"_s, text});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        const QStringList lines
            = fromAnsi(AnsiString(outcome.output.constData(), std::size_t(outcome.output.size())))
                  .split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        QStringList found;
        for (qsizetype i = 1; i < lines.size(); ++i)
            found.append(lines[i].trimmed());
        EXPECT_EQ(found, c.found.isEmpty() ? QStringList {} : QStringList {c.found});
    }
}

// The cells of the rows a reader printed ("row: text[columns,rows,kind] | ..."), the texts only.
QList<QStringList> readerRows(const QByteArray &output)
{
    static const QRegularExpression cell(u"(?:^|\\| )(.*?)\\[\\d+,\\d+,[^\\]]*\\]"_s);
    QList<QStringList> rows;
    for (const QString &line : QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(u"row: "_s))
            continue;
        QStringList texts;
        for (auto match = cell.globalMatch(line.mid(5)); match.hasNext();)
            texts.append(match.next().captured(1));
        rows.append(texts);
    }
    return rows;
}

// A number as a report cell writes it ("1 040 325,5") or as the server does ("1040325.50").
double numberOf(QString text)
{
    text.remove(u' ').remove(QChar(0xA0)).replace(u',', u'.');
    return text.isEmpty() ? 0 : text.toDouble();
}

// A grouped report over many documents, read back by python's parsers from HTML and flat ODS:
// every document has its row, and every state's totals and the grand totals are the sums the
// server gives for the same rows (kopecks and thousandths included; an empty quantity adds
// nothing).
TEST_F(DbReportHarness, GroupTotalsAreTheServersSums)
{
    kivtest::DemoDatabase copy;
    ASSERT_TRUE(copy.isReady());
    kivtest::PgSession db {copy.pgConnectionText()};
    db.query("INSERT INTO documents (id, docdate, docno, contrid, qty, amount, statename) "
             "SELECT 1000 + n, date '2026-01-01' + n, 'G-' || n, 1 + n % 30, "
             "CASE WHEN n % 5 = 0 THEN NULL ELSE n % 7 * 0.125 END, n * 1.37, "
             "(ARRAY['Открыт', 'Закрыт', 'Отменён'])[1 + n % 3] FROM generate_series(1, 300) n");
    const PgResult sums = db.query(
        "SELECT count(*) AS docs, sum(amount) AS amount, coalesce(sum(qty), 0) AS qty "
        "FROM documents GROUP BY ROLLUP (statename) ORDER BY grouping(statename), statename");
    const struct
    {
        const char *format;
        const char *file;
        const char *reader;
        QStringList extra;
    } cases[] = {
        {"HTML", "sums.htm", "html_table.py", {u"cp1251"_s}},
        {"FlatODS", "sums.fods", "ods_table.py", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString file = folder.filePath(QLatin1StringView(c.file));
        const QString text = u"-REPFORMAT "_s + QLatin1StringView(c.format) + u" -FILE \""_s + file
            + u"\" -REPQ \"select statename, docno, amount, qty from documents order by "
              u"statename, id\" -NULL QTY \"\" -TOTAL \"AMOUNT,QTY\" Sum "
              u"-GROUPBY STATENAME TAIL SHOWING On -TAIL SHOWING On -REPBUILD"_s;
        const reportharness::ReportOutcome outcome = reportharness::RunReport(
            {u"-c"_s, QString::fromStdString(copy.connectionText()), u"-e"_s, text});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        const kivtest::ReaderResult read
            = kivtest::RunReader(KIV_REPORT_READERS, c.reader, file, c.extra);
        ASSERT_EQ(read.exitCode, 0) << read.output.toStdString();
        int documents = 0;
        QList<QStringList> totals;
        for (const QStringList &row : readerRows(read.output)) {
            ASSERT_EQ(row.size(), 4) << row.join(u" | "_s).toStdString();
            if (row[0].isEmpty())
                totals.append(row);
            else
                ++documents;
        }
        ASSERT_EQ(std::size_t(totals.size()), sums.rows.size());
        for (std::size_t i = 0; i < sums.rows.size(); ++i) {
            SCOPED_TRACE(i);
            const QStringList &total = totals[qsizetype(i)];
            EXPECT_DOUBLE_EQ(
                numberOf(total[2]), numberOf(QString::fromStdString(sums.text(i, "amount"))));
            EXPECT_DOUBLE_EQ(
                numberOf(total[3]), numberOf(QString::fromStdString(sums.text(i, "qty"))));
        }
        EXPECT_EQ(documents, std::stoi(sums.text(sums.rows.size() - 1, "docs")));
    }
}

} // namespace
} // namespace kiv::reporttest
