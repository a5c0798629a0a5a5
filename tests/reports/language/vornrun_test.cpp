/*
 * Drives report runs from key text, and a bare TRF object by hand, and checks what comes out:
 * messages, log lines, window calls, error records and return values. The fixture installs
 * process-wide hooks before each test and takes them down afterwards, so the tests do not see each
 * other's settings. A fake window stands in for the real one and answers pauses and modal stops by
 * itself, which keeps the tests from blocking. That window dies with its run, so its counters are
 * copied to a global record that the tests read once the launcher has returned. The later tests
 * without a run check error texts, the format table, length conversion, text widths and formula
 * wrapping.
 */
#include "platform/core/exceptions.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace {

QString shown(const AnsiString &text)
{
    return fromAnsi(text);
}

// A window that records what the run does with it; visible when asked, and a pause in it ends
// after `keyAfterSteps` steps of waiting (a key the test "presses" through the handshake).
class RecordingView : public IRunView
{
public:
    explicit RecordingView(TRF &run)
        : m_run(run)
    { }
    void SetCaption(const QString &caption) override { Caption = caption; }
    void AddLine(const QString &text) override { Lines.append(text); }
    // Needs an earlier AddLine: last() has no element to return on an empty list.
    void AppendToLast(const QString &text) override { Lines.last() += text; }
    void Clear() override { Lines.clear(); }
    int LineCount() const override { return int(Lines.size()); }
    void ShowLog() override
    {
        // Counts the request even when the window stays hidden, so a test can tell "asked to show"
        // from "is visible".
        ++ShowLogCount;
        Visible = VisibleWhenShown;
    }
    void Show() override { Visible = VisibleWhenShown; }
    void Hide() override
    {
        ++HideCount;
        Visible = false;
    }
    bool IsVisible() const override { return Visible; }
    void ShowModal() override
    {
        // Closes the form at once in place of a user, so a modal stop returns instead of blocking
        // the test.
        ++ModalCount;
        m_run.FormClose();
    }
    void Close() override { ++CloseCount; }
    void ProcessEvents(int) override
    {
        // With KeyAfterSteps at 3, the first two calls only count and the third delivers the key
        // press. The wait time passed in is ignored, so a pause costs no real time.
        ++WaitSteps;
        if (WaitSteps >= KeyAfterSteps)
            m_run.FormKeyPress();
    }

    QString Caption;
    QStringList Lines;
    bool Visible = false;
    int ShowLogCount = 0;
    int HideCount = 0;
    int ModalCount = 0;
    int CloseCount = 0;
    int WaitSteps = 0;

    // Static because the factory builds the view inside the run, where a test cannot reach it
    // beforehand. SetUp puts both back to their defaults, since a value left by one test would
    // change the next.
    inline static bool VisibleWhenShown = false;
    inline static int KeyAfterSteps = 3;

private:
    // A plain reference: the run takes ownership of the view from the factory, so the view must
    // not be used after the run.
    TRF &m_run;
};

// What the last run left behind, taken before the run object goes.
struct RunRecord
{
    // The field order matters, because the record is filled by position; four neighbouring fields
    // are int, so a swap would still compile.
    QStringList lines;
    int showLogCount = 0;
    int waitSteps = 0;
    int modalCount = 0;
    int closeCount = 0;
    QString caption;
};
// Overwritten whenever a RecordedView is destroyed, so read it after one run and before the next.
RunRecord g_last;

// Saves the record in the derived destructor, which runs while the base class members are still
// alive. The tests need this because RunReportByKey creates and frees the run itself.
class RecordedView : public RecordingView
{
public:
    using RecordingView::RecordingView;
    ~RecordedView() override
    {
        g_last = {Lines, ShowLogCount, WaitSteps, ModalCount, CloseCount, Caption};
    }
};

// A test family beside the run-control keys: DEF throws, SET starts a nested run.
void throwingStart(TRF *)
{
    // An ordinary exception, not one raised through VornError, so the DEF case shows how the
    // launcher turns a foreign exception into a message and a false result.
    throw EConvertError(QStringLiteral("boom"));
}

// Starts as true, so finding false after the SET case proves both that the nested launch was tried
// and that it was refused.
bool g_nestedResult = true;
void nestedStart(TRF *run)
{
    // Two calls for the two words that follow the key in "-SET a b", which leaves the run at the
    // next key.
    run->NextArg();
    run->NextArg();
    std::unique_ptr<TReports> reports;
    // Launched while the outer run is still active. The refusal goes to the outer run's callback,
    // so "отчет уже выполняется" shows up among its messages and "inner" does not.
    g_nestedResult = RunReportByKey("-MES inner", reports, run->OnMessage);
}

// What LET sees of the run the launcher made.
struct LaunchedRun
{
    // Tells "the probe ran and saw false" from "the probe never ran".
    bool seen = false;
    bool isRF = false;
    bool hasPars = false;
    bool ownerless = false;
};
LaunchedRun g_launched;
void probeStart(TRF *run)
{
    run->NextArg();
    run->NextArg();
    // Has to be taken while the key is being executed: RF is null again once the launcher returns.
    g_launched = {true, RF == run, run->Pars != nullptr, run->DataSetOwner == nullptr};
}

// Fills three Start entries that the tests use as hooks into a running report. It is registered
// together with the real run-control family, so both kinds of key can stand in one text.
void testFamily(TKeyProcArray &procs)
{
    procs[keyDEF].Start = throwingStart;
    procs[keySET].Start = nestedStart;
    procs[keyLet].Start = probeStart;
}

// Gives each test a fresh key table and known hooks. The hooks are global, so a test that replaces
// one is covered by the next SetUp and by TearDown.
class RunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const TKeyProcRegistration families[] = {RegisterRunControlKeys, testFamily};
        m_procs = BuildKeyProcs(families);
        // Returns the text unchanged, so messages arrive exactly as written in the key text and
        // the expected strings need no expansion rules.
        SetFormatExpander([](TRF &, const AnsiString &text) { return text; });
        SetRunViewFactory([](TRF &run) { return std::make_unique<RecordedView>(run); });
        RecordingView::VisibleWhenShown = false;
        RecordingView::KeyAfterSteps = 3;
        g_last = {};
    }
    void TearDown() override
    {
        SetFormatExpander(nullptr);
        SetRunViewFactory(nullptr);
        // SetUp does not set this hook, but some tests do; without the reset their recorder would
        // be attached to the runs of later tests.
        SetRunExtensionFactory(nullptr);
    }

    // Runs the text; messages as the callback got them.
    bool run(const char16_t *text)
    {
        // Both results are cleared first, so a test that calls run several times sees only what
        // the latest text produced.
        messages.clear();
        reports.reset();
        // Hands over m_procs by address so that the run uses the test keys as well. The callback
        // may arrive many times during the call, and the messages keep their order of arrival.
        return RunReportByKey(
            toAnsi(QString::fromUtf16(text)), reports,
            [this](const AnsiString &message) { messages.append(shown(message)); }, &m_procs);
    }

    // Matches a whole message, not a part of one; tests that look for a fragment use filter()
    // instead.
    bool hasMessage(const QString &text) const { return messages.contains(text); }

    QStringList messages;
    std::unique_ptr<TReports> reports;
    TKeyProcArray m_procs;
};

} // namespace

TEST(VornErrors, FormatsAreTheEnginesOwnTexts)
{
    struct Case
    {
        TVornErrCode code;
        TVornErrArgs args;
        const char16_t *expected;
    };
    // The arguments may be texts or numbers. The recNoAlias row passes one argument for two
    // places, and the second place comes out as an empty pair of quotes instead of failing.
    const Case cases[] = {
        {recNoKnowKey, {"-FOO"}, u"Неизвестный ключ \"-FOO\""},
        {recBadFieldInHorOrderBy, {"A"},
            u"Поле A, заданное в OrderBy в ключе -Cross, не явлется Head-полем"},
        {recOccupyRepFile, {"r.xls"},
            u"Файл отчета r.xls занят и не может быть использован!\rОсвободите файл для "
            u"использования, или поменяйте имя файла отчета!"},
        {recNoOpenFile, {"32", "f"},
            u"Ошибка номер 32 открытия файла: f\r\nВозможно файл заблокирован другой программой."},
        {recBadRepFormat, {"X"}, u"Не верно задан формат отчета: X"},
        {recBadFieldType, {"X"}, u"Не верный тип поля: X"},
        {recGeneralError, {"boom"}, u"Ошибка: boom"},
        {recBadNumInCross, {7, 1, 3},
            u"Некорректный номер Cross:7 в -ColOrder. Должен быть от 1 до 3"},
        {recBadBodyColInCross, {2, "B"},
            u"В -ColOrder в Cross:2 указано не верное Body-поле \"B\""},
        {recNoAlias, {"T"},
            u"Не найдена таблица с псевдонимом \"T\" при определении свойств поля с именем \"\""},
        {recNoStartForAnd, {},
            u"В форматированной строке не найдено начало для конструкции [&...]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shown(FormatVornError(c.code, c.args)), QString::fromUtf16(c.expected))
            << int(c.code);
    // Walks the whole code range, so adding a code without a text makes this fail with the number
    // of that code.
    for (int code = 0; code < kVornErrCodeCount; ++code)
        EXPECT_FALSE(VornErrorFormat(TVornErrCode(code)).empty()) << code;
    // A value without a text gives an empty format rather than an error.
    EXPECT_TRUE(VornErrorFormat(TVornErrCode(32)).empty());
    // The lone CR of code 12 is not a CR LF.
    EXPECT_EQ(VornErrorFormat(recOccupyRepFile).find("\r\n"), AnsiString::npos);
}

TEST_F(RunTest, VornErrorHandsTheErrorToTheCallbackAndEndsTheRun)
{
    TRF rf;
    // The two objects point at each other: the error code reaches the token position and the error
    // list through rf.Pars.
    TVornPars pars(nullptr, &rf);
    rf.Pars = &pars;
    // An arbitrary position that must come back as Position in the reported error.
    pars.Pos = 4;
    std::vector<TVornErr> seen;
    // Copies the error, so the checks below do not depend on the pointer staying valid after the
    // callback.
    rf.OnError = [&seen](const TVornErr *error) { seen.push_back(*error); };
    EXPECT_THROW(VornError(&rf, recNoFile, {"x.inc"}), EAbort);
    EXPECT_TRUE(VornStopped);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Position, 4);
    EXPECT_EQ(seen[0].Code, recNoFile);
    EXPECT_EQ(shown(seen[0].Text), u"Не найден файл: x.inc");
    ASSERT_EQ(pars.Errs.Count(), 1);
    // With a callback in place the window gets no line; the next test covers the run that has no
    // callback.
    EXPECT_EQ(static_cast<RecordingView &>(rf.View()).LineCount(), 0);

    // Going on returns, records a second error, and the stop stays set.
    VornStopped = false;
    // The flag was cleared just above, so finding it set again shows that this second call sets it
    // too. The last argument is what makes the call return instead of throwing EAbort.
    VornError(&rf, recNoKnowKey, {"-FOO"}, true);
    EXPECT_TRUE(VornStopped);
    EXPECT_EQ(pars.Errs.Count(), 2);
    // pars is declared after rf and is therefore destroyed first; without this line rf would be
    // left pointing at a dead object during its own destruction.
    rf.Pars = nullptr;
}

TEST_F(RunTest, VornErrorWithoutCallbackWritesOneLogLineAndTwoMessages)
{
    TRF rf;
    TVornPars pars(nullptr, &rf);
    rf.Pars = &pars;
    QStringList got;
    rf.OnMessage = [&got](const AnsiString &text) { got.append(shown(text)); };
    // Puts one line in the log beforehand, so the check can see that the error is added as a new
    // line and not appended to the last one.
    rf.AddMessage("before", false, true);
    EXPECT_THROW(VornError(&rf, recGeneralError, {"boom"}), EAbort);
    const auto &view = static_cast<RecordingView &>(rf.View());
    EXPECT_EQ(view.Lines, (QStringList {u"before"_qs, u"Ошибка: boom"_qs}));
    // The callback gets an empty message ahead of the error text, while the window shows the error
    // as a single line.
    EXPECT_EQ(got, (QStringList {u"before"_qs, QString(), u"Ошибка: boom"_qs}));
    EXPECT_GE(view.ShowLogCount, 1);
    // No pause: the run does not pause on errors yet.
    EXPECT_EQ(view.WaitSteps, 0);
    rf.Pars = nullptr;
}

TEST_F(RunTest, PauseOnErrorWaitsOnlyWhileTheWindowIsVisible)
{
    // Set before the view is shown, because the fake window reads it at the moment of showing.
    RecordingView::VisibleWhenShown = true;
    TRF rf;
    rf.PauseOnError = true;
    auto &view = static_cast<RecordingView &>(rf.View());
    EXPECT_THROW(VornError(&rf, recGeneralError, {"x"}), EAbort);
    // The third waiting step presses the key, so exactly three steps show that the key ended the
    // wait.
    EXPECT_EQ(view.WaitSteps, RecordingView::KeyAfterSteps);
    EXPECT_TRUE(view.Lines.last().endsWith(u"ПАУЗА, НАЖМИТЕ ЛЮБУЮ КЛАВИШУ..."_qs));

    // A stop request ends the wait as a key does; a hidden window does not wait at all.
    view.WaitSteps = 0;
    rf.StopRequested = true;
    VornPause(&rf, true, false);
    EXPECT_EQ(view.WaitSteps, 0);
    // Cleared again so that the hidden window is the only reason left for the last pause to end
    // without waiting.
    rf.StopRequested = false;
    view.Hide();
    VornPause(&rf, true, false);
    EXPECT_EQ(view.WaitSteps, 0);
}

TEST_F(RunTest, FirstCloseAsksTheRunToStop)
{
    TRF rf;
    // The first close is refused and turned into a stop request; the second, with the request
    // already made, is let through.
    EXPECT_FALSE(rf.FormClose());
    EXPECT_TRUE(rf.StopRequested);
    EXPECT_TRUE(VornStopped);
    EXPECT_TRUE(rf.FormClose());

    TRF allowed;
    // CloseAllowed works once: it lets a single close pass without a stop request and is then
    // cleared.
    allowed.CloseAllowed = true;
    EXPECT_TRUE(allowed.FormClose());
    EXPECT_FALSE(allowed.StopRequested);
    EXPECT_FALSE(allowed.CloseAllowed);
}

namespace {

// Records, at each reset step, the run's own state that earlier steps set.
class StepRecorder : public IRunExtension
{
public:
    void ResetStep(TRF &run, int step, bool continued) override
    {
        // Writes the step number, then a letter for each condition that holds: c for continued, m
        // for ShowMes, t for a filled OkText, f for a filled RepFile. "5ctf" is thus step 5 of a
        // continued run with both texts present.
        Steps.push_back(std::to_string(step) + (continued ? "c" : "") + (run.ShowMes ? "m" : "")
            + (run.OkText.empty() ? "" : "t") + (run.RepFile.empty() ? "" : "f"));
    }
    void Destroying(TRF &) override { Steps.push_back("destroy"); }
    void JoinPages(TRF &) override { Steps.push_back("join"); }
    void RepFormatChanged(TRF &run) override
    {
        Steps.push_back("format " + std::to_string(run.RepFormat));
    }
    // Static so that it outlives the recorder, which the run owns and which still writes "destroy"
    // while going away. Tests have to clear it themselves.
    inline static std::vector<std::string> Steps;
};

} // namespace

TEST_F(RunTest, ResetRunStateRunsItsStepsInOrder)
{
    StepRecorder::Steps.clear();
    SetRunExtensionFactory([](TRF &) { return std::make_unique<StepRecorder>(); });
    {
        // The inner block ends the run before the last check, which needs the entry made during
        // destruction.
        TRF rf;
        // These values are there to be seen vanishing: m is recorded at step 1 and gone by step 2,
        // f lasts until step 5.
        rf.ShowMes = true;
        rf.RepFile = "a.txt";
        rf.ContinueParts = true;
        rf.ResetRunState();
        // Texts come at step 3, the file name goes at step 6; step 9 is skipped while the run
        // continues into a new part.
        EXPECT_EQ(StepRecorder::Steps,
            (std::vector<std::string> {"1mf", "2f", "3tf", "4tf", "5tf", "6t", "7t", "8t", "10t"}));
        StepRecorder::Steps.clear();
        // In a continued run the c appears from step 5 on, the file name survives step 6, and step
        // 9 takes place. The t at step 1 is the OkText left by the first reset. RepFile is set
        // again because that reset emptied it.
        rf.ContinueNext = true;
        rf.RepFile = "a.txt";
        rf.ResetRunState();
        EXPECT_EQ(StepRecorder::Steps,
            (std::vector<std::string> {
                "1tf", "2tf", "3tf", "4tf", "5ctf", "6ctf", "7ctf", "8ctf", "9ctf", "10ctf"}));
        EXPECT_EQ(rf.SectionNo, 2);
        EXPECT_FALSE(rf.ContinueNext);
        // Drops the entries of the second reset, so that after the block the list holds what
        // destruction added and nothing else.
        StepRecorder::Steps.clear();
    }
    EXPECT_EQ(StepRecorder::Steps, (std::vector<std::string> {"destroy"}));
}

TEST_F(RunTest, SetRepFormatSetsTheVariables)
{
    struct Case
    {
        int format;
        const char *repFormat;
        const char *repExt;
    };
    // Formats 1 and 6 give the same pair of variables, and format 2 has an extension but no format
    // name.
    const Case cases[] = {{0, "", ""}, {1, "HEXCEL", "XLS"}, {2, "", "VORN"}, {3, "TEXT", "TXT"},
        {4, "HTML", "HTML"}, {5, "RTF", "RTF"}, {6, "HEXCEL", "XLS"}, {7, "FlatODS", "FODS"}};
    TRF rf;
    TVornPars pars(nullptr, &rf);
    rf.Pars = &pars;
    for (const Case &c : cases) {
        // One run goes through the formats in turn, so a value left over from the previous one
        // would show: format 2 must replace the "HEXCEL" of format 1 with an empty text.
        rf.SetRepFormat(c.format);
        EXPECT_EQ(rf.RepFormat, c.format);
        EXPECT_EQ(rf.ReportType, c.format);
        EXPECT_EQ(pars.Defs.GetVar("RepFormat"), c.repFormat) << c.format;
        EXPECT_EQ(pars.Defs.GetVar("RepExt"), c.repExt) << c.format;
        rf.SetLengthUnits();
        // Formats 0 and 3 are measured in characters and the others in twips; arguments stay in
        // characters throughout.
        EXPECT_EQ(rf.WorkUnit, c.format == 0 || c.format == 3 ? muChar : muTwip);
        EXPECT_EQ(rf.ArgUnit, muChar);
    }
    rf.Pars = nullptr;
}

// The extension hears of every format the run takes, with or without key tokens; a run whose
// extension cannot escape says so instead of writing the text unescaped.
TEST_F(RunTest, SetRepFormatTellsTheExtensionAndEscapeTextNeedsIt)
{
    StepRecorder::Steps.clear();
    SetRunExtensionFactory([](TRF &) { return std::make_unique<StepRecorder>(); });
    {
        TRF rf;
        rf.SetRepFormat(5);
        rf.SetRepFormat(9); // out of the table: none
        EXPECT_EQ(rf.RepFormat, 0);
        // The recorder reads RepFormat from the run, so "format 0" shows that the field was
        // already corrected from 9 when the extension was told.
        EXPECT_EQ(StepRecorder::Steps, (std::vector<std::string> {"format 5", "format 0"}));

        std::vector<TVornErr> seen;
        rf.OnError = [&seen](const TVornErr *error) { seen.push_back(*error); };
        AnsiString text = "a<b";
        // StepRecorder does not implement escaping, so the call must raise an error. The text
        // stays as it was, and the error names the operation.
        EXPECT_THROW(rf.EscapeText(text), EAbort);
        EXPECT_EQ(text, "a<b");
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].Code, recGeneralError);
        EXPECT_NE(seen[0].Text.find("(EscapeText)"), AnsiString::npos);
    }
    SetRunExtensionFactory(nullptr);
}

TEST(VornCore, FormatTableAndVersion)
{
    EXPECT_EQ(VornVersionText(), "4.01.01");
    // RepTypeByName gives -1 for an unknown name, which the cast would turn into a huge index, so
    // this line relies on EXCEL being in the table.
    const TPropRepType &excel = kRepTypes[std::size_t(RepTypeByName("EXCEL"))];
    EXPECT_EQ(excel.WriterType, rtHExcel);
    EXPECT_EQ(excel.Ext, "XLS");
    EXPECT_EQ(kRepTypes[rtFlatODS].Alias, "FlatODS");
    EXPECT_EQ(kRepTypes[rtVorn].WriterType, rtNone);
    int canHide = 0;
    // Packs the flags into one number, bit i for format i, so a single comparison covers the
    // table: formats 1, 6 and 7 give 2 + 64 + 128 = 194.
    for (int i = 0; i < kRepTypeCount; ++i)
        canHide |= kRepTypes[std::size_t(i)].CanHide << i;
    EXPECT_EQ(canHide, (1 << 1) | (1 << 6) | (1 << 7));
    // The lookup minds the case of letters: the alias is "FlatODS".
    EXPECT_EQ(RepTypeByName("flatods"), -1);
    EXPECT_EQ(kBitSomethingCount, 90);
    EXPECT_EQ(bs81, 70);
    EXPECT_EQ(kGroupLayerCount, 12);
    EXPECT_EQ(ttCalcNotShow, 12);
}

TEST(VornCore, LengthsConvert)
{
    struct Case
    {
        const char *text;
        TMeasUnit defaultUnit;
        TMeasUnit wanted;
        double expected;
    };
    // A unit in the text overrides the default unit, and its case does not matter. The last
    // argument is the width of a character in twips, 120 here: "0.5CH" is 60 twips, which is 3
    // points, and "10" in characters is 1200 twips.
    const Case cases[] = {
        {"10mm", muChar, muTwip, 566.9291338582677},
        {"2.54cm", muChar, muInch, 1},
        {"72", muPoint, muInch, 1},
        {"1In", muChar, muPoint, 72},
        {"10", muChar, muTwip, 1200},
        {"1200tw", muChar, muChar, 10},
        {"0.5CH", muTwip, muPoint, 3},
        {"-1pt", muChar, muTwip, -20},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(LengthToUnits(c.text, c.defaultUnit, c.wanted, 120), c.expected, 1e-9)
            << c.text;
    EXPECT_DOUBLE_EQ(ConvertLength(10, muChar, muTwip, 120), 1200);
    EXPECT_DOUBLE_EQ(ConvertLength(1200, muTwip, muChar, 120), 10);
    EXPECT_DOUBLE_EQ(MeasUnitFactor(muMM, muCM), 0.1);
    // A comma is not accepted as the decimal separator, and a unit without a number is an error,
    // not zero.
    EXPECT_THROW(LengthToUnits("1,5mm", muChar, muTwip, 120), EConvertError);
    EXPECT_THROW(LengthToUnits("mm", muChar, muTwip, 120), EConvertError);
}

namespace {

// Each character is as wide as its position in "abcdefghij" plus one; others 1.
class Metrics : public TCharMetrics
{
public:
    // Unequal widths make each expected sum reveal which characters were counted: "abc" is 1 + 2 +
    // 3 = 6.
    double CharWidth(unsigned char c) const override
    {
        return c >= 'a' && c <= 'j' ? double(c - 'a' + 1) : 1;
    }
    double FontHeight() const override { return 10; }
};

} // namespace

TEST(VornCore, MarkedUpTextWidths)
{
    const Metrics m;
    struct Case
    {
        const char *text;
        int angle;
        double rtf;
        double html;
    };
    // Each text is measured by both readers, and the one for the other markup counts the tags as
    // plain characters. In "\b\i jj\par aa" the RTF reader sees lines of 20 and 2 and returns 20;
    // the HTML reader adds up the raw text, giving 41. At 90 degrees the result depends on the
    // number of lines: 3 lines times height 10 times 20. In the quoted-tag row HTML gives 25,
    // which is 20 for "jj" plus 5 for the "</b>" after it.
    const Case cases[] = {
        {"abc", 0, 6, 6},
        {"abc  ", 0, 6, 6},
        {"\\b\\i jj\\par aa", 0, 20, 41},
        {"a\\par\njjj\\par b", 0, 30, 43},
        {"a\\par b\\par c", 90, 3 * 10 * 20, 10 * 20},
        // A ">" inside quotes does not end a tag; tags inside a line count.
        {"<b class=\">x\">jj</b><BR><i>a<br>cc", 0, 69, 25},
        {"<b>a<br>b<Br>c", -90, 10 * 20, 3 * 10 * 20},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(RtfTextWidth(m, c.angle, c.text), c.rtf) << c.text;
        EXPECT_DOUBLE_EQ(HtmlTextWidth(m, c.angle, c.text), c.html) << c.text;
    }
}

TEST(VornCore, FormulasAreWrapped)
{
    EXPECT_EQ(WrapFormula("a+b"), "Result := a+b;");
    // A text that begins with "result", in any case, gets just the semicolon. The comparison
    // covers those letters alone, so "Results+1" is left unwrapped as well.
    EXPECT_EQ(WrapFormula("result := a"), "result := a;");
    EXPECT_EQ(WrapFormula("Results+1"), "Results+1;");
    // Without compiled code there is no reference, and executing gives an empty value instead of
    // an error.
    TCompileCode none;
    EXPECT_EQ(none.CodeRef(), nullptr);
    EXPECT_TRUE(none.Execute().isEmpty());
}

TEST_F(RunTest, MessagesReachTheCallbackAndTheLog)
{
    EXPECT_TRUE(run(u"-MES hello -MES world"));
    // Each MES sends an empty message and then its text to the callback, while the log holds the
    // texts alone.
    EXPECT_EQ(messages, (QStringList {QString(), u"hello"_qs, QString(), u"world"_qs}));
    EXPECT_EQ(g_last.lines, (QStringList {u"hello"_qs, u"world"_qs}));
    EXPECT_EQ(g_last.caption, u"KIV-Vorn 4.01.01"_qs);
    // MES shows the window only with SHOWING Mes.
    EXPECT_EQ(g_last.showLogCount, 0);
    EXPECT_TRUE(run(u"-SHOWING Mes -MES a"));
    EXPECT_GE(g_last.showLogCount, 1);
    EXPECT_EQ(RF, nullptr);
}

TEST_F(RunTest, RunControlKeys)
{
    struct Case
    {
        const char16_t *text;
        bool result;
        QStringList present;
        QStringList absent;
    };
    // An unknown key makes the result false but lets later keys run, while an exception or a
    // missing parameter file ends the run. LISTVARS reports TEXT and TXT although no key chose a
    // format, so these are the starting values. PAUSE and STOP do not hold up a run whose window
    // is hidden, and unusable SLEEP values are passed over. An empty ONSUCCESS text suppresses the
    // closing message.
    const Case cases[] = {
        {u"-FOO -MES after", false, {u"Неизвестный ключ \"-FOO\""_qs, u"after"_qs}, {}},
        {u"-ONEXIT LISTVARS -LET x 1", true,
            {u"СПИСОК ПЕРЕМЕННЫХ:"_qs, u"\"RepExt\" = \"TXT\""_qs, u"\"RepFormat\" = \"TEXT\""_qs},
            {}},
        {u"-ONEXIT PAUSE", true, {u"ПАУЗА, НАЖМИТЕ ЛЮБУЮ КЛАВИШУ..."_qs},
            {u"СПИСОК ПЕРЕМЕННЫХ:"_qs}},
        {u"-MES a -EXIT -MES b", true, {u"a"_qs}, {u"b"_qs}},
        {u"-SHOWING ALL -MES a", true, {u"Выполнение успешно завершено!\r\n"_qs}, {}},
        {u"-MES a", true, {}, {u"Выполнение успешно завершено!\r\n"_qs}},
        {u"-SHOWING ALL -ONSUCCESS \"\"", true, {}, {u"Выполнение успешно завершено!\r\n"_qs}},
        {u"-SHOWING ALL -ONSUCCESS Готово", true, {u"Готово"_qs}, {}},
        {u"-WHATVER", true, {u"4.01.01"_qs}, {}},
        {u"-PAUSE -STOP -SLEEP -5 -SLEEP abc -SLEEP 99999999999 -MES end", true, {u"end"_qs}, {}},
        {u"-DEF x,1 -MES after", false, {u"Ошибка: boom\r\nПараметр: -1 "_qs}, {u"after"_qs}},
        {u"-SET a b -MES outer", true, {u"Ошибка: отчет уже выполняется"_qs, u"outer"_qs},
            {u"inner"_qs}},
        {u"-PARAMFILE /nonexistent/x.inc -MES a", false, {}, {u"a"_qs}},
        {u"-TEST -FOO -MES a", false, {u"Неизвестный ключ \"-FOO\""_qs}, {u"a"_qs}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.text), c.result) << QString::fromUtf16(c.text).toStdString();
        for (const QString &text : c.present)
            EXPECT_TRUE(hasMessage(text))
                << text.toStdString() << " in " << messages.join(u'|').toStdString();
        for (const QString &text : c.absent)
            EXPECT_FALSE(hasMessage(text)) << text.toStdString();
        // Checked after each row because the global pointer has to be cleared after failed and
        // aborted runs too; otherwise the next launch would be refused.
        EXPECT_EQ(RF, nullptr);
    }
    EXPECT_FALSE(g_nestedResult);
}

TEST_F(RunTest, TheLauncherMakesTheRunAndHandsItsReportsOver)
{
    // Blanks the record, so `seen` can come only from the launch below.
    g_launched = {};
    EXPECT_TRUE(run(u"-LET a b -MES x"));
    EXPECT_TRUE(g_launched.seen);
    EXPECT_TRUE(g_launched.isRF);
    EXPECT_TRUE(g_launched.hasPars);
    // The run's data sets get no owner: the launcher frees the run, not them.
    EXPECT_TRUE(g_launched.ownerless);
    EXPECT_EQ(RF, nullptr);
    // No document was made: the list handed over is empty or none.
    EXPECT_TRUE(!reports || reports->Count() == 0);
}

TEST_F(RunTest, TestShowsTheWindowUnlessModeHidden)
{
    struct Case
    {
        const char16_t *text;
        int shows;
    };
    // MODE accepts an English and a Russian word for hiding the window; an unknown word leaves it
    // shown.
    const Case cases[] = {{u"-TEST", 1}, {u"-TEST MODE Hidden", 0},
        {u"-TEST MODE НеПоказыватьОкноОшибок", 0}, {u"-TEST MODE Other", 1}};
    for (const Case &c : cases) {
        EXPECT_TRUE(run(c.text));
        EXPECT_EQ(g_last.showLogCount, c.shows) << QString::fromUtf16(c.text).toStdString();
    }
    // After TEST no procedure runs.
    EXPECT_TRUE(run(u"-TEST -MES a"));
    EXPECT_FALSE(hasMessage(u"a"_qs));
}

TEST_F(RunTest, StopAndPauseWithAVisibleWindow)
{
    RecordingView::VisibleWhenShown = true;
    EXPECT_TRUE(run(u"-SHOWING MES -MES a -PAUSE -STOP -MES b"));
    // One modal stop for the one STOP key. The fake window closes itself there, and "b" below
    // shows that the run went on after it.
    EXPECT_EQ(g_last.modalCount, 1);
    EXPECT_EQ(g_last.waitSteps, RecordingView::KeyAfterSteps);
    EXPECT_TRUE(hasMessage(u"b"_qs));
    // EXIT closes the window at the stop.
    EXPECT_TRUE(run(u"-EXIT"));
    EXPECT_EQ(g_last.closeCount, 1);
}

TEST_F(RunTest, OutWritesTheMessageFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"mes.txt"_qs);
    struct Case
    {
        QString text;
        QByteArray content;
        QStringList lines;
    };
    // WHATVER writes its line directly, while MES puts an empty line before its text, hence the
    // blank line between the two. Without SCREEN the window gets nothing; with it, the text goes
    // to both places.
    const Case cases[] = {
        {u"-OUT "_qs + file + u" -WHATVER -MES a"_qs, "4.01.01\n\na\n", {}},
        {u"-OUT "_qs + file + u" SCREEN -MES a"_qs, "\na\n", {u"a"_qs}},
    };
    for (const Case &c : cases) {
        // The cast only changes the name of the 16-bit character type. The buffer belongs to
        // c.text, which outlives the call.
        EXPECT_TRUE(run(reinterpret_cast<const char16_t *>(c.text.utf16())));
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), c.content);
        EXPECT_EQ(g_last.lines, c.lines);
        // The callback has every message whether or not it reaches the window.
        EXPECT_TRUE(hasMessage(u"a"_qs) || c.text.contains(u"WHATVER"_qs));
    }
    // The parent folders do not exist and are not created: the run fails, reports the file name
    // once and leaves nothing behind.
    const QString missing = dir.filePath(u"no/such/folder/m.txt"_qs);
    const QString text = u"-OUT "_qs + missing + u" -MES a"_qs;
    EXPECT_FALSE(run(reinterpret_cast<const char16_t *>(text.utf16())));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.filter(u"Ошибка: Не удалось создать файл: "_qs + missing).size(), 1)
        << messages.join(u'|').toStdString();
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(RunTest, DebugTraceCutsItsLines)
{
    const QString longArg = QString(60, u'x');
    // Splits into 13 words, numbered from 0: -DEBUG is 0, -MES 1, -DB 3, the second -MES 7,
    // -ONPREPARE 9 and the last -DEBUG 12. These are the numbers that the trace lines show.
    const QString text = u"-DEBUG -MES \""_qs + longArg
        + u"\" -DB name user secret -MES \"\" -ONPREPARE \"a\r\nb\" c -DEBUG"_qs;
    EXPECT_TRUE(run(reinterpret_cast<const char16_t *>(text.utf16())));
    QStringList traces;
    for (const QString &m : messages)
        if (m.startsWith(u"==> "_qs))
            traces.append(m);
    // Two heading lines and five keys. The -DEBUG that starts the trace has no line of its own,
    // but the closing one has.
    ASSERT_EQ(traces.size(), 7) << messages.join(u'|').toStdString();
    EXPECT_EQ(traces[0], u"==> Отладочная информация."_qs);
    EXPECT_EQ(traces[1], u"==> Количество слов: 13"_qs);
    // A long argument is cut to its first 40 characters.
    EXPECT_EQ(traces[2], u"==> 1     -MES "_qs + QString(40, u'x'));
    // The third DB argument is masked, so it does not reach the log.
    EXPECT_EQ(traces[3], u"==> 3     -DB name user ***"_qs);
    EXPECT_EQ(traces[4], u"==> 7     -MES \"\""_qs);
    // CR and LF each become a space, so "a\r\nb" is shown with two spaces and the trace stays on
    // one line.
    EXPECT_EQ(traces[5], u"==> 9     -ONPREPARE a  b c"_qs);
    EXPECT_EQ(traces[6], u"==> 12    -DEBUG"_qs);
    // The time of each key follows its trace line.
    int times = 0;
    for (const QString &m : messages)
        times += m.startsWith(u". "_qs) && m.endsWith(u"мс"_qs);
    // One fewer than the traced keys: five trace lines come with four times.
    EXPECT_EQ(times, 4);

    // A long line stops at 70 characters.
    const QString many = u"-DEBUG -ONPREPARE "_qs + QString(40, u'a') + u' ' + QString(40, u'b');
    EXPECT_TRUE(run(reinterpret_cast<const char16_t *>(many.utf16())));
    // value(0) gives an empty text when nothing matches, so a missing line fails the size check
    // instead of crashing the test.
    const QString last = messages.filter(u"-ONPREPARE"_qs).value(0);
    EXPECT_EQ(last.size(), 70);
    // The head takes 21 characters, the first argument 40 and the space 1, so 8 of the 40 "b"
    // characters fit within 70.
    EXPECT_EQ(last,
        (u"==> 1     -ONPREPARE "_qs + QString(40, u'a') + u' ' + QString(40, u'b')).left(70));
}

TEST_F(RunTest, MissingExpanderEndsTheRunNamingIt)
{
    // Removes the expander that SetUp installed. The run must then fail with one message naming
    // the absent function, and MES must not deliver its text.
    SetFormatExpander(nullptr);
    EXPECT_FALSE(run(u"-MES a"));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.filter(u"ExpandFormatString"_qs).size() == 1)
        << messages.join(u'|').toStdString();
    EXPECT_FALSE(hasMessage(u"a"_qs));
}

TEST_F(RunTest, RunControlFamilyIsComplete)
{
    // Leaves testFamily out, so that its entries cannot hide a gap in the run-control family.
    const TKeyProcRegistration families[] = {RegisterRunControlKeys};
    const TKeyProcArray procs = BuildKeyProcs(families);
    EXPECT_TRUE(KeyProcFaults(procs, RunControlKeyRows()).empty());
    EXPECT_EQ(RunControlKeyRows().size(), 27u);
}
