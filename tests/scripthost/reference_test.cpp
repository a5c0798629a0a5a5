// The System, SysUtils and Math routines against the reference tables: each row's expression run
// through the harness gives the reference text, or fails where the reference raised.
#include "platform/core/environment.h"
#include "platform/core/formatsettings.h"
#include "scriptharness.h"
#include "scripthost/referencetext.h"
#include "scripthost/sysutilsscriptlib.h"
#include "support/testenv.h"

#include <QFile>
#include <QList>

#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace kiv {
namespace {

using namespace Qt::StringLiterals;

struct RoutineRow
{
    QString routine, expression, result;
    // A mended fault: what the reference gave instead of the result kept.
    QString reference;
};

QString unescaped(const QByteArray &field)
{
    QByteArray text;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        const char next = field[++i];
        text += next == 't' ? '\t' : next == 'r' ? '\r' : next == 'n' ? '\n' : next;
    }
    return QString::fromUtf8(text);
}

std::vector<RoutineRow> readRoutineRows(const QString &name)
{
    QFile file(kivtest::besideExecutable(KIV_SCRIPTHOST_REFERENCE) + u'/' + name);
    std::vector<RoutineRow> rows;
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> cells = line.split('\t');
        if (cells.size() == 3 || cells.size() == 4)
            rows.push_back({QString::fromUtf8(cells[0]), unescaped(cells[1]), unescaped(cells[2]),
                cells.size() == 4 ? unescaped(cells[3]) : QString()});
    }
    return rows;
}

class ReferenceRoutines : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setProgramArguments({u"kivscript"_s});
        system = std::make_unique<scriptharness::System>();
        // The reference's thousand separator is one byte: a blank stands for the no-break space.
        TFormatSettings settings = formatSettings();
        settings.ThousandSeparator = u' ';
        blankGroups = std::make_unique<ScopedFormatSettings>(settings);
    }
    static void TearDownTestSuite()
    {
        blankGroups.reset();
        system.reset();
    }

    static std::unique_ptr<scriptharness::System> system;
    static std::unique_ptr<ScopedFormatSettings> blankGroups;
};

std::unique_ptr<scriptharness::System> ReferenceRoutines::system;
std::unique_ptr<ScopedFormatSettings> ReferenceRoutines::blankGroups;

TEST_F(ReferenceRoutines, EveryRowGivesTheReferenceText)
{
    const std::vector<RoutineRow> rows = readRoutineRows(u"routines.txt"_s);
    ASSERT_GT(rows.size(), 900u);
    std::map<QString, int> checked;
    int mended = 0;
    for (const RoutineRow &row : rows) {
        if (!row.reference.isEmpty()) {
            ++mended;
            EXPECT_NE(row.reference, row.result);
        }
        // A row for a procedure is a small program printing its argument afterwards.
        const scriptharness::Outcome outcome = row.expression.startsWith(u"var "_s)
            ? scriptharness::Run({u"-m"_s, u"-"_s}, row.expression.toUtf8())
            : scriptharness::Run({u"-e"_s, row.expression});
        ++checked[row.routine];
        if (row.result.startsWith(u'!')) {
            // Constant arguments may be evaluated while compiling: the error is then reported
            // as the compiler's.
            EXPECT_TRUE(outcome.exitCode == scriptharness::ExitRunError
                || outcome.exitCode == scriptharness::ExitCompileError)
                << row.expression.toStdString() << " gave " << outcome.output.toStdString();
            continue;
        }
        EXPECT_EQ(outcome.output.toStdString(), (row.result + u'\n').toStdString())
            << row.expression.toStdString();
    }
    EXPECT_GE(mended, 1) << "the mended rows are read";
    for (const char *routine : {"IntToHex", "IntToStr", "AnsiUpperCase", "AnsiLowerCase",
             "FloatToStr", "AnsiCompareStr", "AnsiCompareText", "Trim", "TrimLeft", "TrimRight",
             "StrToDate", "StrToDateTime", "StrToTime", "DateToStr", "EncodeDate", "FormatDateTime",
             "StrToInt", "StrToFloat", "FormatFloat", "Abs", "Ln", "Exp", "LnXP1", "Frac", "Int",
             "Ceil", "Length", "Pos", "Copy", "Insert", "Delete", "SetLength"})
        EXPECT_GT(checked[QString::fromLatin1(routine)], 0) << routine;
}

// Val's reader: the code and the value the reference reader gives for each text.
TEST(ReferenceVal, ReadsAsTheReferenceReader)
{
    QFile file(kivtest::besideExecutable(KIV_SCRIPTHOST_REFERENCE) + u"/val.txt"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int rows = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> cells = line.split('\t');
        if (cells.size() != 3)
            continue;
        ++rows;
        const QString text = unescaped(cells[0]);
        int code = -1;
        const double value = ValFloat(text, code);
        EXPECT_EQ(code, cells[1].toInt()) << cells[0].toStdString();
        EXPECT_EQ(value, cells[2].toDouble()) << cells[0].toStdString();
    }
    EXPECT_GE(rows, 20);
}

// A user's locale writes numbers with a decimal comma: the routines read and write as they do
// under the C locale (the application object takes LC_NUMERIC from the environment).
TEST(ReferenceUnderUserLocale, NumbersReadAndWrittenAsUnderTheCLocale)
{
    const kivtest::ScopedDecimalCommaLocale comma;
    struct ValCase
    {
        QString text;
        double value;
    };
    for (const ValCase &c : std::vector<ValCase> {
             {u"2.5"_s, 2.5}, {u"-0.125"_s, -0.125}, {u"1.5e3"_s, 1500.0}, {u".75"_s, 0.75}}) {
        int code = -1;
        EXPECT_EQ(ValFloat(c.text, code), c.value) << c.text.toStdString();
        EXPECT_EQ(code, 0) << c.text.toStdString();
    }
    struct FormatCase
    {
        QString pattern;
        double value;
        QString text;
    };
    for (const FormatCase &c : std::vector<FormatCase> {{u"0.00"_s, 1234.5, u"1234,50"_s},
             {u"#,##0.000"_s, 0.0625, u"0,063"_s}, {u"0"_s, 2.5, u"3"_s},
             {u"0.0"_s, 1e-3, u"0,0"_s}})
        EXPECT_EQ(ReferenceFormatFloat(c.pattern, c.value).toStdString(), c.text.toStdString())
            << c.pattern.toStdString() << " " << c.value;
}

} // namespace
} // namespace kiv
