#include "platform/core/environment.h"
#include "reportharness.h"
#include "startedsystem.h"
#include "support/demodatabase.h"
#include "support/testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace kiv::reporttest {
namespace {

using namespace Qt::StringLiterals;

// Each key text NAME.key of the corpus has its expected "kivreport --tokens" output in
// NAME.tokens, closed by an "exit N" line. KIV_UPDATE_REPORT_CORPUS=1 rewrites the expected files
// from what the harness prints (review the diff before committing it).

QString corpusFolder()
{
    return kivtest::besideExecutable(KIV_REPORT_CORPUS);
}

std::vector<std::string> corpusTexts()
{
    std::vector<std::string> names;
    for (const QString &name :
        QDir(corpusFolder()).entryList({u"*.key"_s}, QDir::Files, QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares what the harness printed with the expected file (rewritten first with
// KIV_UPDATE_REPORT_CORPUS=1).
void compareWithExpected(const QString &expectedFile, const QByteArray &printed)
{
    if (const char *update = std::getenv("KIV_UPDATE_REPORT_CORPUS"); update && *update == '1') {
        QFile file(expectedFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(printed);
    }
    const QByteArray expected = readAll(expectedFile);
    ASSERT_FALSE(expected.isEmpty()) << "no expected output: " << expectedFile.toStdString();
    EXPECT_EQ(printed.toStdString(), expected.toStdString());
}

std::string textName(const testing::TestParamInfo<std::string> &text)
{
    // gtest names take letters, digits and "_" only ("db-..." becomes "db_...")
    std::string name = text.param.substr(0, text.param.find('.'));
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

class ReportCorpus : public testing::TestWithParam<std::string>
{
    StartedSystem m_started;
};

TEST_P(ReportCorpus, TokensAsExpected)
{
    const QString keyFile = corpusFolder() + u'/' + QString::fromStdString(GetParam());
    const scriptharness::Outcome outcome = reportharness::Run({u"--tokens"_s, keyFile});
    compareWithExpected(keyFile.chopped(4) + u".tokens"_s,
        outcome.output + "exit " + QByteArray::number(outcome.exitCode) + '\n');
}

INSTANTIATE_TEST_SUITE_P(KeyTexts, ReportCorpus, testing::ValuesIn(corpusTexts()), textName);

// Each key text run/NAME.key has what "kivreport -p NAME.key", run in an empty folder of its own,
// prints in run/NAME.expected: "exit N", then "stderr:" and the run's messages, then "stdout:" and
// the report list with each file's content. The time of a key in
// the debugging trace is written as "N". Texts named "db-..." need the demo database and run in
// the db test; texts named "vars_..." run with "--vars" (the variables after "stdout:"), texts
// named "layout_..." with "--dump-layout" (the layout the keys recorded after "stdout:"); the
// sample files of run/NAME.in are in the folder during the run.

QString runFolder()
{
    return corpusFolder() + u"/run"_s;
}

std::vector<std::string> runTexts(bool database)
{
    std::vector<std::string> names;
    for (const QString &name : QDir(runFolder()).entryList({u"*.key"_s}, QDir::Files, QDir::Name))
        if (name.startsWith(u"db-"_s) == database)
            names.push_back(name.toStdString());
    return names;
}

// The files under a folder by their relative names, sorted.
QStringList filesUnder(const QString &folder)
{
    QStringList names;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        names.append(QDir(folder).relativeFilePath(files.next()));
    names.sort();
    return names;
}

// Runs the text with -p in the folder given, over the connection when one is given.
QByteArray runPrinted(const QString &keyFile, const QString &folder, const QString &connection = {})
{
    const QString name = QFileInfo(keyFile).fileName();
    const reportharness::FolderKept kept(folder);
    QStringList arguments {u"-p"_s};
    if (name.startsWith(u"vars_"_s))
        arguments.append(u"--vars"_s);
    if (name.startsWith(u"layout_"_s))
        arguments.append(u"--dump-layout"_s);
    arguments.append(keyFile);
    if (!connection.isEmpty())
        arguments = QStringList {u"-c"_s, connection} + arguments;
    const reportharness::ReportOutcome outcome = reportharness::RunReport(arguments);
    QString errors = QString::fromUtf8(outcome.errors);
    errors.replace(
        QRegularExpression(u"^\\. \\d+мс"_s, QRegularExpression::MultilineOption), u". Nмс"_s);
    return "exit " + QByteArray::number(outcome.exitCode) + "\nstderr:\n" + errors.toUtf8()
        + "stdout:\n" + outcome.output;
}

class ReportRunCorpus : public ReportCorpus
{ };

// The sample files of run/NAME.in are copied into the run's folder before the run and removed
// after it, so that only what the text wrote is compared.
class InputFiles
{
public:
    InputFiles(const QString &keyFile, const QString &folder)
        : m_folder(folder)
    {
        const QString inputs = keyFile.chopped(4) + u".in"_s;
        if (!QFileInfo(inputs).isDir())
            return;
        for (const QString &name : filesUnder(inputs)) {
            m_names.append(name);
            QDir().mkpath(QFileInfo(folder + u'/' + name).absolutePath());
            m_copied = QFile::copy(inputs + u'/' + name, folder + u'/' + name) && m_copied;
        }
    }
    // False when a sample file could not be copied.
    bool copied() const { return m_copied; }
    // Removes the samples (a text may have changed them: they go all the same).
    void remove() const
    {
        for (const QString &name : m_names)
            QFile::remove(m_folder + u'/' + name);
    }

private:
    QString m_folder;
    QStringList m_names;
    bool m_copied = true;
};

// The files a text leaves in its folder are compared byte for byte with those of run/NAME.files
// (none when there is no such folder).
void compareProducedFiles(const QString &expectedFolder, const QString &folder)
{
    const QStringList produced = filesUnder(folder);
    if (const char *update = std::getenv("KIV_UPDATE_REPORT_CORPUS"); update && *update == '1') {
        QDir(expectedFolder).removeRecursively();
        for (const QString &name : produced) {
            const QString target = expectedFolder + u'/' + name;
            QDir().mkpath(QFileInfo(target).absolutePath());
            ASSERT_TRUE(QFile::copy(folder + u'/' + name, target)) << target.toStdString();
        }
    }
    const QStringList expected
        = QFileInfo(expectedFolder).isDir() ? filesUnder(expectedFolder) : QStringList();
    EXPECT_EQ(produced.join(u' ').toStdString(), expected.join(u' ').toStdString());
    for (const QString &name : expected) {
        if (!produced.contains(name))
            continue;
        EXPECT_EQ(readAll(folder + u'/' + name).toStdString(),
            readAll(expectedFolder + u'/' + name).toStdString())
            << name.toStdString();
    }
}

TEST_P(ReportRunCorpus, RunsAsExpected)
{
    const QString keyFile = runFolder() + u'/' + QString::fromStdString(GetParam());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const InputFiles inputs(keyFile, folder.path());
    ASSERT_TRUE(inputs.copied());
    const QByteArray printed = runPrinted(keyFile, folder.path());
    inputs.remove();
    compareWithExpected(keyFile.chopped(4) + u".expected"_s, printed);
    compareProducedFiles(keyFile.chopped(4) + u".files"_s, folder.path());
}

INSTANTIATE_TEST_SUITE_P(KeyTexts, ReportRunCorpus, testing::ValuesIn(runTexts(false)), textName);

// The texts named "db-..." over the demo database (-c); each leaves it as it found it.
class DbReportRunCorpus : public ReportCorpus
{ };

TEST_P(DbReportRunCorpus, RunsAsExpected)
{
    const QString keyFile = runFolder() + u'/' + QString::fromStdString(GetParam());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const InputFiles inputs(keyFile, folder.path());
    ASSERT_TRUE(inputs.copied());
    const QByteArray printed
        = runPrinted(keyFile, folder.path(), QString::fromStdString(kivtest::demoConnectionText()));
    inputs.remove();
    compareWithExpected(keyFile.chopped(4) + u".expected"_s, printed);
    compareProducedFiles(keyFile.chopped(4) + u".files"_s, folder.path());
}

INSTANTIATE_TEST_SUITE_P(KeyTexts, DbReportRunCorpus, testing::ValuesIn(runTexts(true)), textName);

TEST(ReportCorpusFiles, TheCorpusIsThere)
{
    EXPECT_GE(corpusTexts().size(), 5u);
    EXPECT_GE(runTexts(false).size(), 8u);
}

class ReportHarness : public ReportCorpus
{ };

TEST_F(ReportHarness, SourcesAndUsage)
{
    struct Row
    {
        QStringList arguments;
        QByteArray input;
        int exitCode;
        QByteArray output;
    };
    const Row rows[] = {
        {{u"--tokens"_s, u"-e"_s, u"-MES \"a b\" x"_s}, {}, reportharness::ExitParsed,
            "0 0 MES -MES\n1 -1 MES a b\n2 -2 - x\n"},
        {{u"--tokens"_s, u"-"_s}, "-DBQ \"\x01\\\"", reportharness::ExitParsed,
            "0 0 DBQ -DBQ\n1 -1 DBQ \\x01\\\\\n"},
        {{u"--tokens"_s, u"-"_s}, "-PARAMFILE \"/nonexistent/x\"", reportharness::ExitParseFailed,
            "error 27 at 0: \xd0\x9d\xd0\xb5 \xd0\xbd\xd0\xb0\xd0\xb9\xd0\xb4\xd0\xb5\xd0\xbd "
            "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb: /nonexistent/x\n"},
        {{}, {}, reportharness::ExitUsage, {}},
        {{u"--run"_s, u"x"_s}, {}, reportharness::ExitUsage, {}},
        {{u"--tokens"_s, u"-e"_s}, {}, reportharness::ExitUsage, {}},
        {{u"--tokens"_s, u"/nonexistent/x.key"_s}, {}, reportharness::ExitUsage, {}},
    };
    for (const Row &row : rows) {
        const scriptharness::Outcome outcome = reportharness::Run(row.arguments, row.input);
        EXPECT_EQ(outcome.exitCode, row.exitCode) << row.arguments.join(u' ').toStdString();
        if (!row.output.isEmpty())
            EXPECT_EQ(outcome.output.toStdString(), row.output.toStdString());
        else
            EXPECT_TRUE(
                outcome.output.startsWith("usage:") || outcome.output.startsWith("kivreport:"));
    }
}

// The report file a value names stays in the folder FILE wrote; the author's own ".." stands.
// A refused name ends the run before anything is written.
TEST_F(ReportHarness, AReportFileNamedByAValueStaysInItsFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"in"_s));
    struct Case
    {
        QString name;
        QString file; // the report file made, relative to the folder; "" when refused
    };
    const Case cases[] = {
        {u"plain"_s, u"in/plain.txt"_s},
        {u"Д'Арк ёж"_s, u"in/Д'Арк ёж.txt"_s},
        {u"../escape"_s, {}},
        {u"a/../../escape"_s, {}},
        {dir.filePath(u"escape"_s), {}},
        {u"tab\tname"_s, {}},
    };
    for (const QString &reference : {u"%Name"_s, u"[=Name]"_s}) {
        for (const Case &c : cases) {
            SCOPED_TRACE((reference + u' ' + c.name).toStdString());
            const QString text = u"-DIALOG EDIT CAP \"N\" VAR Name SHOW -REPFORMAT TEXT -FILE \""_s
                + dir.path() + u"/in/"_s + reference
                + u".txt\" -REPQ \"\" FIELDS \"A s\" VALS \"row\" -REPBUILD"_s;
            const reportharness::ReportOutcome outcome
                = reportharness::RunReport({u"--answer"_s, u"Name="_s + c.name, u"-e"_s, text});
            if (c.file.isEmpty()) {
                EXPECT_EQ(outcome.exitCode, reportharness::ExitRunFailed);
                EXPECT_TRUE(QString::fromUtf8(outcome.errors).contains(u"отклонено: значение"_s))
                    << outcome.errors.toStdString();
            } else {
                EXPECT_EQ(outcome.exitCode, reportharness::ExitParsed)
                    << outcome.errors.toStdString();
                EXPECT_TRUE(QFileInfo::exists(dir.filePath(c.file)));
                QFile::remove(dir.filePath(c.file));
            }
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {});
            EXPECT_EQ(QDir(dir.filePath(u"in"_s)).entryList(QDir::Files), QStringList {});
        }
    }
    const reportharness::ReportOutcome outcome = reportharness::RunReport({u"-e"_s,
        u"-REPFORMAT TEXT -FILE \""_s + dir.path()
            + u"/in/../lit.txt\" -REPQ \"\" FIELDS \"A s\" VALS \"row\" -REPBUILD"_s});
    EXPECT_EQ(outcome.exitCode, reportharness::ExitParsed) << outcome.errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(u"lit.txt"_s)));
}

} // namespace
} // namespace kiv::reporttest
