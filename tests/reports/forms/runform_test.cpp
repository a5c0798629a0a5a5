/*
 * Runs short report texts with the run window installed and checks how that window shows, closes,
 * stops and pauses. Each test puts a hook into a global that the key DEF calls in the middle of
 * the run, so the hook can read or act on the live form and run state. After the run returns, the
 * test checks its result and the messages the fixture collected. Hook, expander and view factory
 * are shared between tests, so they are set before a run and cleared after each test.
 */
#include "platform/classes/tstrings.h"
#include "platform/forms/controls/trichedit.h"
#include "reports/forms/trunform.h"
#include "reports/language/kivvorndriver.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <gtest/gtest.h>

using namespace kiv;
using namespace Qt::StringLiterals;

namespace {

// What the test does at the key DEF of the run, with the run's window.
std::function<void(TRF &, TRunForm &)> g_atDef;

// The downcast is unchecked: it relies on the run's view being the one SetUp installs with
// InstallRunWindow.
void defStart(TRF *run)
{
    run->NextArg();
    if (g_atDef)
        g_atDef(*run, *static_cast<TRunFormView &>(run->View()).Form());
}

void probeFamily(TKeyProcArray &procs)
{
    procs[keyDEF].Start = defStart;
}

class RunFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const TKeyProcRegistration families[] = {RegisterRunControlKeys, probeFamily};
        m_procs = BuildKeyProcs(families);
        // Returning the text unchanged lets tests compare messages literally.
        SetFormatExpander([](TRF &, const AnsiString &text) { return text; });
        InstallRunWindow();
    }
    void TearDown() override
    {
        // The hooks capture locals of their test by reference, so none may outlive it.
        g_atDef = nullptr;
        SetFormatExpander(nullptr);
        SetRunViewFactory(nullptr);
    }

    bool run(const QString &text)
    {
        messages.clear();
        std::unique_ptr<TReports> reports;
        return RunReportByKey(
            toAnsi(text), reports, [this](const AnsiString &m) { messages.append(fromAnsi(m)); },
            &m_procs);
    }

    QStringList messages;
    TKeyProcArray m_procs;
};

} // namespace

TEST_F(RunFormTest, TheWindowIsHiddenUntilAMessageShowsIt)
{
    struct Seen
    {
        // Starts as true so that a hook that never ran fails the hidden checks.
        bool visible = true;
        bool logVisible = true;
        QStringList lines;
    };
    Seen before;
    Seen after;
    QString name;
    QString caption;
    int width = 0;
    int height = 0;
    TColor logColor = 0;
    TColor textColor = 0;
    bool readOnly = false;
    g_atDef = [&](TRF &rf, TRunForm &form) {
        // The text reaches DEF twice, with SHOWING MES in between: x fills before, y fills after.
        Seen &seen = rf.ShowMes ? after : before;
        seen = {form.Visible(), form.reMes->Visible(), form.reMes->Lines()->toStringList()};
        name = form.Name();
        caption = form.Caption();
        width = form.Width();
        height = form.Height();
        logColor = form.reMes->Color();
        textColor = form.reMes->Font()->Color();
        readOnly = form.reMes->ReadOnly();
    };
    EXPECT_TRUE(run(u"-MES quiet -DEF x -SHOWING MES -MES shown -DEF y"_s));
    EXPECT_FALSE(before.visible);
    EXPECT_FALSE(before.logVisible);
    // The log collects messages even while the window is hidden.
    EXPECT_EQ(before.lines, QStringList {u"quiet"_s});
    EXPECT_TRUE(after.visible);
    EXPECT_TRUE(after.logVisible);
    EXPECT_EQ(after.lines, (QStringList {u"quiet"_s, u"shown"_s}));
    EXPECT_EQ(name, u"RF"_s);
    EXPECT_EQ(caption, u"KIV-Vorn 4.01.01"_s);
    EXPECT_EQ(width, 478);
    EXPECT_EQ(height, 260);
    EXPECT_EQ(logColor, TColor(0xF7F5C8));
    EXPECT_EQ(textColor, clNavy);
    EXPECT_TRUE(readOnly);
}

TEST_F(RunFormTest, CloseDuringARunBecomesAStopRequest)
{
    bool stillVisible = false;
    bool stop = false;
    g_atDef = [&](TRF &rf, TRunForm &form) {
        // Shown first, so that a visible form after Close proves the close was refused.
        rf.ShowLog();
        form.Close();
        stillVisible = form.Visible();
        stop = rf.StopRequested;
    };
    EXPECT_FALSE(run(u"-DEF x -MES after"_s));
    EXPECT_TRUE(stillVisible);
    EXPECT_TRUE(stop);
    EXPECT_FALSE(messages.contains(u"after"_s));
}

TEST_F(RunFormTest, StopShowsModallyUntilClosed)
{
    g_atDef = [](TRF &, TRunForm &form) {
        // Closed by the person once the modal loop runs.
        QTimer::singleShot(0, [&form] { form.Close(); });
    };
    // Closing the window at STOP lets the run go on, unlike a close in mid-run, which makes it
    // return false.
    EXPECT_TRUE(run(u"-DEF x -STOP -MES after"_s));
    EXPECT_TRUE(messages.contains(u"after"_s));
}

TEST_F(RunFormTest, PauseEndsOnAKeyPress)
{
    int pauses = 0;
    g_atDef = [&pauses](TRF &, TRunForm &form) {
        ++pauses;
        // KIV_SCREENSHOT_DIR=folder keeps a picture of the window for a person to look at.
        if (const QString folder = qEnvironmentVariable("KIV_SCREENSHOT_DIR"); !folder.isEmpty())
            form.Handle()->grab().save(folder + u"/runform.png"_s);
        // Posted rather than sent, because PAUSE starts only after this hook returns; the event
        // queue takes ownership of the event.
        QCoreApplication::postEvent(
            form.Handle(), new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s));
    };
    EXPECT_TRUE(run(u"-SHOWING MES -MES \"Отчет: продажи\" -MES a -DEF x -PAUSE -MES after"_s));
    // Counts calls of the hook, so it proves DEF ran once.
    EXPECT_EQ(pauses, 1);
    EXPECT_TRUE(messages.contains(u"after"_s));
    EXPECT_TRUE(messages.contains(u"ПАУЗА, НАЖМИТЕ ЛЮБУЮ КЛАВИШУ..."_s));
}

TEST_F(RunFormTest, AKeyReachesThePauseOfARunStartedFromAModalWindow)
{
    // A formula typed into a modal window (the calculator) starts a report: the person's key
    // must reach the run window that the modal one would otherwise block.
    TForm *owner = TCustomForm::CreateNew<TForm>(Application());
    bool keyReached = false;
    g_atDef = [&keyReached](TRF &rf, TRunForm &form) {
        QTimer::singleShot(0, [&rf, &form, &keyReached] {
            // Sent to the QWindow, where modal blocking applies; a key posted to the widget would
            // bypass it.
            QTest::keyClick(form.Handle()->windowHandle(), Qt::Key_A);
            keyReached = rf.KeyPressed;
            if (!keyReached)
                form.Close(); // blocked: end the pause as a stop rather than hang
        });
    };
    bool done = false;
    // Queued before ShowModal so that the whole run happens inside the owner's modal loop; closing
    // the owner afterwards ends that loop.
    QTimer::singleShot(0, [&] {
        done = run(u"-MES start -DEF x -PAUSE -MES after"_s);
        owner->Close();
    });
    owner->ShowModal();
    owner->Free();
    EXPECT_TRUE(keyReached);
    EXPECT_TRUE(done);
    EXPECT_TRUE(messages.contains(u"after"_s)) << messages.join(u'|').toStdString();
}
