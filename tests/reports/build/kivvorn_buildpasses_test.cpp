#include "env/trootenv.h"
#include "platform/core/codepage.h"
#include "reports/build/kivvorn_buildpasses.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_dataread.h"
#include "reports/build/kivvorn_fieldrefs.h"
#include "reports/build/kivvorn_frames.h"
#include "reports/build/kivvorn_groups.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvorn_mainsaves.h"
#include "reports/build/kivvorn_progressinfo.h"
#include "reports/build/kivvorn_virrow.h"
#include "reports/build/kivvorncolkeys.h"
#include "reports/build/kivvorncrosskeys.h"
#include "reports/build/kivvorngroupkeys.h"
#include "reports/build/kivvornheadkeys.h"
#include "reports/build/kivvornoutkeys.h"
#include "reports/build/kivvornpagekeys.h"
#include "reports/build/kivvornparquery.h"
#include "reports/build/kivvornparts.h"
#include "reports/build/kivvornspankeys.h"
#include "reports/build/kivvornstylekeys.h"
#include "reports/build/kivvorntotalkeys.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornfilekeys.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornmain.h"
#include "reports/output/kivvornformatstring.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/trootcls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace kiv;

namespace buildpassestest {

// Key texts run through every key family with the build installed, in a folder of their own
// ("@" in a text is the folder).
class VornBuildPasses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        const TKeyProcRegistration families[] = {RegisterRunControlKeys, RegisterVariableKeys,
            RegisterFlowKeys, RegisterFileKeys, RegisterOutputKeys, RegisterDataKeys,
            RegisterTotalKeys, RegisterGroupKeys, RegisterStyleKeys, RegisterHeadKeys,
            RegisterPageKeys, RegisterCrossKeys, RegisterSpanKeys, RegisterColumnKeys};
        m_procs = BuildKeyProcs(families);
        m_hooks = PrepareHooks();
        InstallFormatExpander();
        InstallBuildRun();
        InstallBuildPasses();
        InstallFrameHooks();
    }
    void TearDown() override
    {
        SetPrepareHooks(m_hooks);
        SetBuildServices({});
        SetFormatExpander(nullptr);
        SetRunExtensionFactory(nullptr);
    }

    // The run's result; reads counts the records the passes read.
    bool run(const std::string &keyText, std::int64_t *reads = nullptr,
        const std::function<void(TRF &)> &inspect = {})
    {
        messages.clear();
        QString text = QString::fromStdString(keyText);
        text.replace(u'@', m_folder.path());
        std::unique_ptr<TReports> reports;
        return RunReportByKey(
            toAnsi(text), reports,
            [this](
                const AnsiString &message) { messages += fromAnsi(message).toStdString() + "|"; },
            &m_procs,
            [reads, &inspect](TRF &rf) {
                if (reads)
                    *reads = RunBuildOf(rf).ReadRecordCount;
                if (inspect)
                    inspect(rf);
            });
    }

    std::string file(const char *name) const
    {
        QFile in(m_folder.filePath(QString::fromUtf8(name)));
        if (!in.open(QIODevice::ReadOnly))
            return "<none>";
        return in.readAll().toStdString();
    }
    QString path(const char *name) const { return m_folder.filePath(QString::fromUtf8(name)); }

    std::string messages;
    QTemporaryDir m_folder;
    TKeyProcArray m_procs {};
    TPrepareHooks m_hooks;
};

const std::string kThree
    = "-REPQ \"\" FIELDS \"ID i, NAME s, SUM i\" VALS \"1, one, 5\" VALS \"2, two, 7\" "
      "VALS \"3, six, 11\" ";

// The passes read the data once for a plain report and twice when the part needs its preview
// (totals shown in a head are known only after the group was read).
TEST_F(VornBuildPasses, DataIsReadTwiceOnlyWhenThePreviewIsNeeded)
{
    const struct
    {
        const char *keys;
        std::int64_t reads;
        const char *report;
    } cases[] = {
        {"", 3, " 1 one    5\r\n 2 two    7\r\n 3 six   11\r\n"},
        // Lines inside a row end in CR LF, a row in LF.
        {"-TOTAL SUM Sum -TAIL SHOWING On ", 3,
            " 1 one    5\r\n 2 two    7\r\n 3 six   11\r\n-----------\r\n 6       "
            "23\r\n-----------\r\n"},
        {"-TOTAL SUM Sum -HEAD SHOWING On SHOWINGTOTAL On ", 6,
            "-----------\r\nID NAME SUM\r\n-----------\r\n 6       23\r\n 1 one    5\r\n 2 two    "
            "7\r\n"
            " 3 six   11\r\n"},
        {"-AUTOWIDTH NAME 100 ", 6, nullptr},
    };
    for (const auto &c : cases) {
        std::int64_t reads = -1;
        ASSERT_TRUE(run("-FILE @/r.txt " + kThree + c.keys + "-REPBUILD", &reads))
            << c.keys << messages;
        EXPECT_EQ(reads, c.reads) << c.keys;
        if (c.report) {
            EXPECT_EQ(file("r.txt"), c.report) << c.keys;
        }
    }
}

// After each main record its linked records follow as rows of their own; a linked data set that
// is not ordered like the main one stops yielding rows, and the log says so once.
TEST_F(VornBuildPasses, LinkedRecordsFollowTheirMainRecord)
{
    const std::string main = "-REPQ \"\" FIELDS \"ID i, NAME s\" VALS \"1, a\" VALS \"2, b\" "
                             "VALS \"3, c\" ";
    const std::string nulls = "-NULL ID \"\" -NULL NAME \"\" -NULL B.K \"\" -NULL B.V \"\" ";
    const struct
    {
        const char *linked;
        const char *report;
        bool warned;
    } cases[] = {
        {"VALS \"1, x\" VALS \"1, y\" VALS \"3, z\"",
            " 1 a       \r\n        1 x\r\n        1 y\r\n 2 b       \r\n 3 c       \r\n        3 "
            "z\r\n",
            false},
        {"", " 1 a       \r\n 2 b       \r\n 3 c       \r\n", false},
        // Out of order: the 3 before the 1 holds the linked set for the rest of the pass.
        {"VALS \"3, z\" VALS \"1, x\"",
            " 1 a       \r\n 2 b       \r\n 3 c       \r\n        3 z\r\n", true},
        {"VALS \"2, x\" VALS \"1, y\"",
            " 1 a       \r\n 2 b       \r\n        2 x\r\n 3 c       \r\n", true},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(run("-FILE @/l.txt " + main + "-REPQ \"\" FIELDS \"K i, V s\" " + c.linked
            + " -LINK \"ID\" \"K\" " + nulls + "-REPBUILD"))
            << c.linked << messages;
        EXPECT_EQ(file("l.txt"), c.report) << c.linked;
        EXPECT_EQ(messages.find("LINK") != std::string::npos, c.warned)
            << c.linked << ": " << messages;
    }
}

// Separators of text output: SEPSTR between columns and none after the last one, unless a
// SEPRIGHT key gives it; SEPLEFT in front of its column.
TEST_F(VornBuildPasses, TextSeparators)
{
    const struct
    {
        const char *keys;
        const char *firstLine;
    } cases[] = {
        {"-SEPSTR \"|\" ", " 1|one |  5\r\n"},
        {"-SEPSTR \"|\" -SEPRIGHT SUM \"!\" ", " 1|one |  5!\r\n"},
        {"-SEPSTR \"|\" -SEPLEFT ID \"[\" ", "[ 1|one |  5\r\n"},
        {"-NOCOL -SEPSTR \";\" ", "1;one;5\r\n"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(run("-FILE @/s.txt " + kThree + c.keys + "-REPBUILD")) << c.keys << messages;
        const std::string report = file("s.txt");
        EXPECT_EQ(report.substr(0, report.find('\n') + 1), c.firstLine) << c.keys;
    }
}

// MIN on the innermost level: the empty rows come at the part's end, are counted in no total,
// and show the columns' null texts.
TEST_F(VornBuildPasses, MinimumRowsAtThePartEnd)
{
    ASSERT_TRUE(run("-FILE @/m.txt " + kThree
        + "-NULL ID \"-\" -NULL NAME \"-\" -NULL SUM \"-\" -TOTAL SUM Sum -TAIL SHOWING On "
          "-MIN Rows 5 -REPBUILD"))
        << messages;
    EXPECT_EQ(file("m.txt"),
        " 1 one    5\r\n 2 two    7\r\n 3 six   11\r\n - -      -\r\n - -      -\r\n-----------\r\n"
        " 6       23\r\n-----------\r\n");
}

// The total lines of a text report with -NOCOL -SEPSTR ";" and the totals in its last column:
// the lines that begin with the separator, without it.
std::vector<std::string> totalLines(const std::string &report)
{
    std::vector<std::string> totals;
    for (std::size_t at = 0; at < report.size();) {
        const std::size_t end = std::min(report.find("\r\n", at), report.size());
        const std::string line = report.substr(at, end - at);
        at = end + 2;
        if (line.rfind(";", 0) == 0)
            totals.push_back(line.substr(1));
    }
    return totals;
}

// Many money amounts add up to what they make: a plain running sum of doubles drifts (a thousand
// 0.1 come to 99.9999999999986), in the grand total, in the group totals and in totals a head
// shows from the preview pass.
TEST_F(VornBuildPasses, TotalsOfManyAmountsDoNotDrift)
{
    std::string rows = "-REPQ \"\" FIELDS \"GRP s, V f\" ";
    for (int i = 0; i < 2000; ++i)
        rows += std::string("VALS \"") + (i < 1000 ? "a" : "b") + ", 0.1\" ";
    const struct
    {
        const char *keys;
        std::vector<std::string> totals; // the total lines, in their order
    } cases[] = {
        {"-TOTAL V Sum -TAIL SHOWING On ", {"200"}},
        {"-GROUPBY GRP TAIL SHOWING On -TOTAL V Sum -TAIL SHOWING On ", {"100", "100", "200"}},
        {"-GROUPBY GRP HEAD SHOWING On SHOWINGTOTAL On -TOTAL V Sum ", {"100", "100"}},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(run("-FILE @/sum.txt -NOCOL -SEPSTR \";\" " + rows + c.keys + "-REPBUILD"))
            << c.keys << messages;
        EXPECT_EQ(totalLines(file("sum.txt")), c.totals) << c.keys;
    }
}

// Returns that cancel the sales of a group total 0 in every total row, not "2,77555756156289E-17".
TEST_F(VornBuildPasses, CancellingAmountsTotalZero)
{
    ASSERT_TRUE(run("-FILE @/z.txt -NOCOL -SEPSTR \";\" -REPQ \"\" FIELDS \"G s, V f\" "
                    "VALS \"a, 0.1\" VALS \"a, 0.2\" VALS \"a, -0.3\" VALS \"b, 1.1\" "
                    "VALS \"b, 2.2\" VALS \"b, -3.3\" VALS \"c, 100.1\" VALS \"c, -100.1\" "
                    "-GROUPBY G HEAD SHOWING On SHOWINGTOTAL On TAIL SHOWING On "
                    "-TOTAL V Sum -TAIL SHOWING On -REPBUILD"))
        << messages;
    // each group's head and tail, then the grand total
    EXPECT_EQ(totalLines(file("z.txt")), std::vector<std::string>(7, "0")) << file("z.txt");
}

// Saving: the lines as written, a line feed only after lines that end; APPEND keeps the old
// content; a link planted at the report's name is replaced, its target left alone; a file that
// cannot be opened is error 14 with the system's error number and leaves nothing.
TEST_F(VornBuildPasses, SavingTheReportFile)
{
    ASSERT_TRUE(run("-FILE @/st.txt -STICK All " + kThree + "-REPBUILD")) << messages;
    EXPECT_EQ(file("st.txt"), " 1 one    5 2 two    7 3 six   11");

    QFile old(path("app.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old\n");
    old.close();
    ASSERT_TRUE(run("-FILE @/app.txt -APPEND " + kThree + "-REPBUILD")) << messages;
    EXPECT_EQ(file("app.txt"), "old\n 1 one    5\r\n 2 two    7\r\n 3 six   11\r\n");
    ASSERT_TRUE(run("-FILE @/app.txt " + kThree + "-REPBUILD")) << messages;
    EXPECT_EQ(file("app.txt"), " 1 one    5\r\n 2 two    7\r\n 3 six   11\r\n");

    QFile target(path("target.txt"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("keep me");
    target.close();
    ASSERT_TRUE(QFile::link(path("target.txt"), path("planted.txt")));
    ASSERT_TRUE(run("-FILE @/planted.txt " + kThree + "-REPBUILD")) << messages;
    EXPECT_EQ(file("target.txt"), "keep me");
    EXPECT_FALSE(QFileInfo(path("planted.txt")).isSymLink());
    EXPECT_EQ(file("planted.txt"), " 1 one    5\r\n 2 two    7\r\n 3 six   11\r\n");

    ASSERT_TRUE(QDir(m_folder.path()).mkdir("taken"));
    EXPECT_FALSE(run("-FILE @/taken " + kThree + "-REPBUILD"));
    EXPECT_NE(messages.find("Ошибка номер 21 открытия файла: "), std::string::npos) << messages;
    EXPECT_EQ(QDir(m_folder.path()).entryList({"taken*"}, QDir::Files).size(), 0);
}

// The wait window follows the build: with PROGRESS 0 it shows at the first record read, says
// which stage runs, ends at 100 % and is gone when the build ends; with a negative PROGRESS, or
// none on a short report, it never shows.
class RecordingProgressView : public IVornProgressView
{
public:
    struct Seen
    {
        int made = 0, freed = 0, shown = 0, percent = -1;
        QStringList states;
    };
    explicit RecordingProgressView(Seen &seen)
        : m_seen(seen)
    {
        ++m_seen.made;
    }
    ~RecordingProgressView() override { ++m_seen.freed; }
    void SetStateText(const QString &text) override
    {
        if (m_seen.states.isEmpty() || m_seen.states.back() != text)
            m_seen.states.append(text);
    }
    void SetFigures(int percent, const QString &, const QString &) override
    {
        m_seen.percent = percent;
    }
    bool IsVisible() const override { return m_seen.shown > 0; }
    void ShowAndPaint() override { ++m_seen.shown; }

private:
    Seen &m_seen;
};

TEST_F(VornBuildPasses, TheWaitWindowFollowsTheBuild)
{
    const struct
    {
        const char *keys;
        bool shown;
    } cases[] = {
        {"-PROGRESS 0 ", true},
        {"-PROGRESS 0 -TOTAL SUM Sum -HEAD SHOWING On SHOWINGTOTAL On ", true},
        {"-PROGRESS -1 ", false},
        {"", false},
    };
    for (const auto &c : cases) {
        RecordingProgressView::Seen seen;
        SetProgressViewFactory([&seen] { return std::make_unique<RecordingProgressView>(seen); });
        const bool done = run("-FILE @/p.txt " + std::string(c.keys) + kThree + "-REPBUILD");
        SetProgressViewFactory(nullptr);
        ASSERT_TRUE(done) << c.keys << messages;
        EXPECT_EQ(seen.made, c.shown ? 1 : 0) << c.keys;
        EXPECT_EQ(seen.freed, seen.made) << c.keys;
        if (c.shown) {
            EXPECT_GT(seen.shown, 0) << c.keys;
            EXPECT_EQ(seen.states.back(), "Построение отчета") << c.keys;
            EXPECT_EQ(seen.percent, 100) << c.keys;
        }
    }
}

// A file made read-only is not replaced (error 14 with EACCES, its content and mode kept, nothing
// left beside it), whoever runs the report; a name as long as the file system takes is saved,
// however little room it leaves for a temporary name beside it.
TEST_F(VornBuildPasses, ReadOnlyFilesAndLongNames)
{
    QFile locked(path("locked.txt"));
    ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
    locked.write("keep me");
    locked.close();
    ASSERT_TRUE(locked.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    for (const char *keys : {"", "-APPEND "}) {
        EXPECT_FALSE(run(std::string("-FILE @/locked.txt ") + keys + kThree + "-REPBUILD")) << keys;
        EXPECT_NE(messages.find("Ошибка номер 13 открытия файла: "), std::string::npos)
            << keys << messages;
        EXPECT_EQ(file("locked.txt"), "keep me") << keys;
        // The owner's, group's and others' bits (the user's ones answer for whoever runs).
        EXPECT_EQ(QFileInfo(path("locked.txt")).permissions() & 0x7077,
            QFileDevice::ReadOwner | QFileDevice::ReadGroup)
            << keys;
        EXPECT_EQ(QDir(m_folder.path()).entryList({"locked*"}, QDir::Files).size(), 1) << keys;
    }
    // A private file replaced stays private.
    QFile kept(path("private.txt"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    ASSERT_TRUE(kept.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(run("-FILE @/private.txt " + kThree + "-REPBUILD")) << messages;
    EXPECT_EQ(file("private.txt"), " 1 one    5\r\n 2 two    7\r\n 3 six   11\r\n");
    EXPECT_EQ(QFileInfo(path("private.txt")).permissions() & 0x0077, 0);

    const struct
    {
        int length; // of the name in bytes, its extension included
        bool saved;
    } names[] = {{249, true}, {255, true}, {256, false}};
    for (const auto &n : names) {
        const std::string name = std::string(std::size_t(n.length - 4), 'Q') + ".txt";
        EXPECT_EQ(run("-FILE @/" + name + " " + kThree + "-REPBUILD"), n.saved)
            << n.length << messages;
        if (n.saved)
            EXPECT_EQ(file(name.c_str()), " 1 one    5\r\n 2 two    7\r\n 3 six   11\r\n")
                << n.length;
        else
            EXPECT_NE(messages.find("Ошибка номер 36 открытия файла: "), std::string::npos)
                << messages;
        std::remove(path(name.c_str()).toLocal8Bit().constData());
        EXPECT_EQ(QDir(m_folder.path()).entryList({"Q*", ".*"}, QDir::Files | QDir::Hidden),
            QStringList())
            << n.length;
    }
}

// A part built again makes its columns anew: the heads a cross table's first build saved are
// dropped with the columns they showed, and the second build writes what the first did.
TEST_F(VornBuildPasses, ACrossTableBuiltTwiceWritesTheSameTable)
{
    const std::string cross = "-REPQ \"\" FIELDS \"REGION s, MONTH i, QTY i\" VALS \"North, 1, 2\" "
                              "VALS \"North, 2, 3\" VALS \"South, 1, 4\" -CROSS MONTH QTY ";
    const struct
    {
        const char *name;
        const char *extra;
    } cases[] = {{"once.txt", ""}, {"twice.txt", "-REPBUILD "}};
    std::vector<int> heads;
    for (const auto &c : cases) {
        ASSERT_TRUE(
            run(std::string("-FILE @/") + c.name + " " + cross + "-REPBUILD " + c.extra, nullptr,
                [&heads](TRF &rf) {
                    const auto *saved = CurPart(rf).List<TSaveHeads>(TPartList::SavedHeads);
                    heads.push_back(saved ? saved->Count() : -1);
                }))
            << c.name << ": " << messages;
    }
    EXPECT_NE(file("once.txt"), "<none>");
    EXPECT_EQ(file("twice.txt"), file("once.txt"));
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_GT(heads[0], 0);
    EXPECT_EQ(heads[1], heads[0]);
}

class VornBuildPassesFieldRefs : public VornBuildPasses
{
protected:
    // Field references of format strings and the script engine for formulas.
    void SetUp() override
    {
        InitRootEnv();
        InitDeclarationModel();
        SetCompilerClass(&TCodeCompiler::Create);
        VornBuildPasses::SetUp();
        InstallFieldRefResolver();
    }
    void TearDown() override
    {
        SetFormatFieldResolver(nullptr);
        SetFormatFieldBinder(nullptr);
        VornBuildPasses::TearDown();
        SetCompilerClass(nullptr);
        DoneDeclarationModel();
        DoneRootEnv();
        VornStopped = false;
    }
};

// A cross table's captions and a calculated column's formula run with their column current; the
// process-wide build state keeps none of the columns the run frees, however the run ends.
TEST_F(VornBuildPassesFieldRefs, ARunLeavesNoColumnCurrent)
{
    const std::string cross
        = "-FILE @/c.txt -REPQ \"\" FIELDS \"MONTH i, QTY i\" VALS \"1, 2\" -CROSS MONTH QTY ";
    const struct
    {
        std::string text;
        bool done;
    } cases[] = {
        {cross + "-COLSPAN QTY \"m [*A.MONTH]\" -REPBUILD", true},
        {cross + "-COLSPAN QTY \"m[*]N\" -REPBUILD", false},
        {cross + "-COLSPAN QTY \"[*A.NOSUCH]\" -REPBUILD", false},
        {"-FILE @/f.txt -REPQ \"\" FIELDS \"A i\" VALS \"1\" -CALCFIELD S Float \"1+1\" "
         "FOREACHREC -REPBUILD",
            true},
        {"-FILE @/g.txt -REPQ \"\" FIELDS \"A i\" VALS \"1\" -CALCFIELD S Float \"2*3\" "
         "FORALLROW -REPBUILD",
            true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(run(c.text), c.done) << c.text << ": " << messages;
        EXPECT_EQ(VornBuildState().Cols, nullptr) << c.text;
        EXPECT_EQ(VornBuildState().CurrentColumn, nullptr) << c.text;
    }
}

// A composite report of two parts with CONTINUE NextPart takes turns group by group and finishes
// in one file; a part that stops when every other part is finished goes on itself.
TEST_F(VornBuildPasses, PartsTakeTurnsAtTheirGroups)
{
    const std::string a
        = "-REPQ \"\" FIELDS \"G s, N i\" VALS \"a, 1\" VALS \"b, 2\" VALS \"c, 3\" "
          "-GROUPBY G CONTINUE NextPart ";
    const std::string b = "-REPQ \"\" FIELDS \"H s\" VALS \"x\" VALS \"y\" "
                          "-GROUPBY H CONTINUE NextPart ";
    ASSERT_TRUE(run("-FILE @/p.txt " + a + "-REPNEW " + b + "-REPBUILD")) << messages;
    EXPECT_EQ(file("p.txt"), "a 1\r\nx\r\nb 2\r\ny\r\nc 3\r\n");
    ASSERT_TRUE(run("-FILE @/q.txt " + b + "-REPNEW " + a + "-REPBUILD")) << messages;
    EXPECT_EQ(file("q.txt"), "x\r\na 1\r\ny\r\nb 2\r\nc 3\r\n");
}

// Breaks of text output: a form feed line between groups, none before the first group or after
// the last; a file break starts the next numbered file and lists every file.
TEST_F(VornBuildPasses, TextBreaks)
{
    const std::string data = "-REPQ \"\" FIELDS \"G s\" VALS \"a\" VALS \"a\" VALS \"b\" ";
    ASSERT_TRUE(run("-FILE @/b.txt " + data + "-GROUPBY G BREAK AfterAll Page -REPBUILD"))
        << messages;
    EXPECT_EQ(file("b.txt"), "a\r\na\r\n\f\r\nb\r\n");
    ASSERT_TRUE(run("-FILE @/f?.txt " + data + "-GROUPBY G BREAK AfterAll File -REPBUILD"))
        << messages;
    EXPECT_EQ(file("f1.txt"), "a\r\na\r\n");
    EXPECT_EQ(file("f2.txt"), "b\r\n");
    ASSERT_TRUE(run("-FILE @/f?.txt " + data + "-REPBUILD")) << messages;
    EXPECT_EQ(file("f3.txt"), "a\r\na\r\nb\r\n");
}

// The data sets are read one record ahead of the row being written: a head's texts show the
// first row of its group and a tail's the last, not the record after them; a text document
// ends all its lines alike.
TEST_F(VornBuildPasses, GroupTextsShowTheRowsOfTheirGroup)
{
    InstallFieldRefResolver();
    struct Uninstall
    {
        ~Uninstall()
        {
            SetFormatFieldResolver(nullptr);
            SetFormatFieldBinder(nullptr);
        }
    } uninstall;
    const std::string data
        = "-REPQ \"\" FIELDS \"G s, N i\" VALS \"a, 1\" VALS \"b, 2\" VALS \"b, 3\" "
          "VALS \"c, 4\" ";
    const struct
    {
        const char *keys;
        const char *report;
    } cases[] = {
        {"-GROUPBY G HEAD TEXTS \"h [*G] [*A.N]\" \"\" TAIL TEXTS \"\" \"t [*G] [*N]\" ",
            "h a 1\r\n---\r\nG N\r\n---\r\na 1\r\n---\r\n  1\r\n---\r\nt a 1\r\n"
            "h b 2\r\n---\r\nG N\r\n---\r\nb 2\r\nb 3\r\n---\r\n  5\r\n---\r\nt b 3\r\n"
            "h c 4\r\n---\r\nG N\r\n---\r\nc 4\r\n---\r\n  4\r\n---\r\nt c 4\r\n"},
        // the default head text; the tail's first text, before its totals row
        {"-GROUPBY G HEAD SHOWING Off TAIL SHOWING On TEXTS \"t [*G] [*A.N]\" \"\" ",
            "G: a\r\na 1\r\nt a 1\r\n---\r\n  1\r\n---\r\nG: b\r\nb 2\r\nb 3\r\nt b 3\r\n"
            "---\r\n  5\r\n---\r\nG: c\r\nc 4\r\nt c 4\r\n---\r\n  4\r\n---\r\n"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(run("-FILE @/g.txt " + data + c.keys + "-REPBUILD")) << messages;
        const std::string report = file("g.txt");
        EXPECT_EQ(report, c.report) << c.keys;
        std::size_t bareLineFeeds = 0;
        for (std::size_t at = report.find('\n'); at != std::string::npos;
             at = report.find('\n', at + 1))
            bareLineFeeds += at == 0 || report[at - 1] != '\r';
        EXPECT_EQ(bareLineFeeds, 0u) << c.keys;
    }
}

// A level's HEAD and TAIL style keys go to that level's head and total cells of the columns they
// name, the latest of each kind deciding; the other levels keep level 0's.
TEST_F(VornBuildPasses, LevelStyleKeysOfMarkupOutput)
{
    std::string fonts, colours;
    run("-REPFORMAT HTML -FILE @/h.htm " + kThree
            + "-GROUPBY NAME HEAD SHOWING On FONT \"NAME\" \"Arial\" FONT \"NAME,ID\" \"Courier\" "
              "FONT \"ID\" \"Verdana\" TAIL SHOWING On COLOR \"SUM\" \"255\" -REPBUILD",
        nullptr, [&](TRF &rf) {
            const TCols &cols = *CurPart(rf).List<TCols>(TPartList::Cols);
            for (int i = 0; i < cols.Count(); ++i) {
                const TCol &column = *cols.GetItem(i);
                fonts += std::string(column.FieldName) + ":" + column.HeadCellProps.at(0).FontName
                    + "/" + column.HeadCellProps.at(1).FontName + " ";
                colours += std::to_string(column.TotalCellProps.at(1).FontColor) + " ";
            }
        });
    EXPECT_EQ(fonts, "ID:Times/Verdana NAME:Times/Courier SUM:Times/Times ");
    EXPECT_EQ(colours, "536870911 536870911 255 "); // no colour but on SUM
}

// Frames in a sheet report: each brings the mask columns of its width list, merged tail frames
// first and head frames after them, so the head frame's given widths win and its ungiven one
// keeps the tail frame's; the page grid takes them. A frame without a width list is noted. A slot
// whose first place names no defined frame writes no frame row of its own.
TEST_F(VornBuildPasses, FrameWidthsMergeIntoTheSheetGrid)
{
    InstallMarkupRowWriters();
    std::vector<std::pair<int, bool>> merged, grid;
    bool withoutWidths = false;
    std::array<int, 4> placement {};
    ASSERT_TRUE(run("-REPFORMAT HExcel -FILE @/f.htm"
                    " -FRAMENO Logo \"W:100,,50\" \"<b>Logo</b>\""
                    " -FRAMENO Sign \"W:20,30,40,60\" \"<i>s</i>\""
                    " -FRAMENO Plain \".a{}\" \"<u>p</u>\" "
            + kThree
            + "-GROUPBY NAME HEAD FRAMES \"logo\" \"plain\""
              " TAIL SHOWING On FRAMES \"nobody\" \"SIGN\" -REPBUILD",
        nullptr,
        [&](TRF &rf) {
            for (const TMaskSubCol &col : FrameMasksOf(rf).FrameMaskCols.Items)
                merged.emplace_back(col.Width, col.WidthSet);
            for (const TMaskSubCol &col : RunBuildOf(rf).PageRun.ExplicitMaskCols.Items)
                grid.emplace_back(col.Width, col.WidthSet);
            withoutWidths = FrameMasksOf(rf).FramesWithoutWidths;
            const TGroupBys &levels = *CurPart(rf).List<TGroupBys>(TPartList::Groups);
            placement = levels.GetItem(1)->TextPlacement;
        }))
        << messages;
    // 100, 50 and 20, 30, 40, 60 over 2.437587, rounded.
    const std::vector<std::pair<int, bool>> expected {
        {41, true}, {12, true}, {21, true}, {25, true}};
    EXPECT_EQ(merged, expected);
    EXPECT_EQ(grid, expected);
    EXPECT_TRUE(withoutWidths);
    EXPECT_EQ(placement, (std::array<int, 4> {2, 2, 1, 2}));
}

// In an HTML report frames bring no mask columns.
TEST_F(VornBuildPasses, FramesOfOtherFormatsBringNoMaskColumns)
{
    InstallMarkupRowWriters();
    int count = -1;
    ASSERT_TRUE(run("-REPFORMAT HTML -FILE @/f.htm -FRAMENO Logo \"W:100\" \"<b>Logo</b>\" "
            + kThree + "-GROUPBY NAME HEAD FRAMES \"logo\" \"\" -REPBUILD",
        nullptr,
        [&](TRF &rf) {
            count
                = int(FrameMasksOf(rf).Frames.size() + FrameMasksOf(rf).FrameMaskCols.Items.size());
        }))
        << messages;
    EXPECT_EQ(count, 0);
}

// A body cell's width in the markup formats: the margins and the widest line of the markup,
// tags at a line's start skipped, "<BR>" (HTML) and "\\par" (RTF) breaking lines, trailing blanks
// dropped, each character the run's CharWidth; a turned cell by its lines and its font's height;
// text output counts characters.
TEST(VornCellTextWidth, MarkupLinesWithoutTheirTags)
{
    TTextSize font;
    font.Height = 10;
    const struct
    {
        const char *name;
        int format;
        const char *text;
        int rotation;
        int width;
    } cases[] = {
        {"html spans", rtHTML, "<span style='font-weight:bold'>abc<BR><b>de", kRotationNotSet,
            20 + 300},
        {"html lines", rtHTML, "ab<BR>cdef", kRotationNotSet, 20 + 400},
        {"excel-html trailing blanks", rtHExcel, "abc   ", kRotationNotSet, 20 + 300},
        {"rtf lines", rtRTF, "\\b abc\\par de", kRotationNotSet, 20 + 300},
        {"html turned", rtHTML, "ab<BR>cd", 90, 20 + 2 * 10 * 20},
        {"text counts characters", rtText, "abcd\r\nxy", kRotationNotSet, 4},
    };
    for (const auto &c : cases) {
        TRF run;
        run.RepFormat = c.format;
        run.CharWidth = 100;
        TCols cols(&run, 1);
        TCol &col = *cols.Add();
        TCellProp prop;
        prop.Margins.Left = prop.Margins.Right = 10;
        prop.TextSize = &font;
        prop.Rotation = std::int16_t(c.rotation);
        col.CurCellProp = &prop;
        col.CellText = c.text;
        EXPECT_EQ(CellTextWidth(run, col), c.width) << c.name;
    }
}

} // namespace buildpassestest
