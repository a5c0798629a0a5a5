#include "platform/core/deferredwork.h"
#include "platform/ui/messagebox.h"
#include "script/app/longrun.h"
#include "script/code/runpoll.h"
#include "script/compprep_fixture.h"
#include "script/forms/scriptbreakkey.h"
#include "script/scriptmessages.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace kiv::hostingtest {
namespace {

// The keys that reach the widget.
class KeyLog : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

// The program's poll of script runs with a short period: keys posted before a run reach it only
// through the poll, which the run's loop calls.
class BreakKey : public PreparationTest
{
protected:
    void SetUp() override
    {
        PreparationTest::SetUp();
        previous = SetScriptRunPoll({&AskToStopScriptRun, 1000});
    }
    void TearDown() override
    {
        SetScriptRunPoll(previous);
        // Nothing held is left for the next test.
        QCoreApplication::processEvents();
        PreparationTest::TearDown();
    }
    void post(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QCoreApplication::postEvent(&log, new QKeyEvent(QEvent::KeyPress, key, modifiers));
    }

    TScriptRunPolling previous;
    KeyLog log;
};

TEST_F(BreakKey, ABreakKeyAsksAtOnceAndYesStopsTheRun)
{
    const struct
    {
        const char *what;
        int key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {"Esc", Qt::Key_Escape, Qt::NoModifier},
        {"Ctrl+Break", Qt::Key_Pause, Qt::ControlModifier},
        {"Ctrl+Cancel", Qt::Key_Cancel, Qt::ControlModifier},
    };
    for (const auto &k : keys) {
        SCOPED_TRACE(k.what);
        presenter.requests.clear();
        log.keys.clear();
        presenter.addAnswer(IDYES);
        post(Qt::Key_A);
        post(k.key, k.modifiers);
        post(Qt::Key_B);
        Variant result;
        try {
            // Long enough to outlast many polls, short enough to end when no key stops it.
            root->RunFormula(result, nullptr,
                u"begin Result := 0; while Result < 10000000 do Result := Result + 1 end;"_s);
            ADD_FAILURE() << "the loop ran to its end";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf16(scriptmsg::kRunStopped) + u'\n'))
                << e.message().toStdString();
        }
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_EQ(boxes().front(), QString::fromUtf16(scriptmsg::kLongRunQuestion));
        // The other keys were held for after the run, in their order; the break key was taken.
        EXPECT_TRUE(log.keys.isEmpty());
        QCoreApplication::processEvents();
        EXPECT_EQ(log.keys, (QList<int> {Qt::Key_A, Qt::Key_B}));
    }
}

TEST_F(BreakKey, NoGoesOnAndOtherKeysAskNothing)
{
    const struct
    {
        const char *what;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool asks;
    } keys[] = {
        {"Esc answered No", Qt::Key_Escape, Qt::NoModifier, true},
        {"Shift+Esc", Qt::Key_Escape, Qt::ShiftModifier, false},
        {"Break without Ctrl", Qt::Key_Pause, Qt::NoModifier, false},
        {"a letter", Qt::Key_Q, Qt::NoModifier, false},
    };
    for (const auto &k : keys) {
        SCOPED_TRACE(k.what);
        presenter.requests.clear();
        log.keys.clear();
        if (k.asks)
            presenter.addAnswer(IDNO);
        post(k.key, k.modifiers);
        Variant result;
        root->RunFormula(result, nullptr,
            u"begin Result := 0; while Result < 5000 do Result := Result + 1 end;"_s);
        EXPECT_EQ(result.toInt(), 5000);
        EXPECT_EQ(boxes().size(), k.asks ? 1 : 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(log.keys, k.asks ? QList<int> {} : QList<int> {k.key});
    }
}

// The poll lets the window system's events through; the program's own deferred work (a queued
// call, a posted message) still runs after the run, not in the middle of it.
TEST_F(BreakKey, DeferredWorkWaitsForTheRunsEnd)
{
    bool ran = false;
    postDeferredCall(&log, [&ran] { ran = true; });
    Variant result;
    root->RunFormula(
        result, nullptr, u"begin Result := 0; while Result < 5000 do Result := Result + 1 end;"_s);
    EXPECT_EQ(result.toInt(), 5000);
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace kiv::hostingtest
