/*
 * Drives a probe form with its buttons, timers, paint boxes and message panels through Qt's event
 * loop and checks how closing, modal results, posted messages, timers and exception reports
 * behave. Probe handlers, message handlers and the installed exception handler append to one
 * shared log, probeLog(), and many tests judge the order or number of its entries. The fixture
 * clears that log and installs the exception handler and message presenter before each test.
 * Blocking calls such as ShowModal() and Run() need their way out queued beforehand with later().
 * Posted messages and a form's deferred freeing take effect when events are pumped, so checks
 * stand on both sides of sendPostedEvents().
 */
#include "platform/classes/weakref.h"
#include "platform/core/deferredwork.h"
#include "platform/forms/kernel/controlmessages.h"
#include "platform/forms/kernel/formsstartup.h"
#include "platform/forms/kernel/postmessage.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/ttimer.h"
#include "platform/ui/exceptionboundary.h"
#include "platform/ui/messagebox.h"
#include "support/answeringpresenter.h"
#include "support/probeform.h"
#include "support/watchdog.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

namespace kiv {
using namespace Qt::StringLiterals;

// The panels below handle these three numbers. 0xB4FF must stay without a handler, because a test
// expects Perform() to answer 0 for it.
inline constexpr std::uint32_t kDoubleMsg = 0xB400;
inline constexpr std::uint32_t kThrowMsg = 0xB401;
inline constexpr std::uint32_t kCountMsg = 0xB402;

// Answers twice the first parameter; counts deliveries; one number throws.
class TMessagePanel : public TPanel
{
    KIV_CLASS(TMessagePanel, TPanel)
public:
    // Ties each number to its method; Perform() and PostMessage() both reach the handlers through
    // this table.
    static void describe(ClassBuilder<TMessagePanel> &c)
    {
        c.message<&TMessagePanel::WMDouble>(kDoubleMsg);
        c.message<&TMessagePanel::WMThrow>(kThrowMsg);
        c.message<&TMessagePanel::WMCount>(kCountMsg);
    }
    void WMDouble(TMessage &message) { message.Result = message.WParam * 2; }
    void WMThrow(TMessage &) { throw EConvertError(u"Сбой в сообщении"_s); }
    // The logged parameter tells deliveries apart, so a test can check their order as well as
    // their number.
    void WMCount(TMessage &message) { probeLog().append(u"count %1"_s.arg(message.WParam)); }

protected:
    using TPanel::TPanel;
};

// Overrides the doubling and calls the inherited handler first.
class TDerivedMessagePanel : public TMessagePanel
{
    KIV_CLASS(TDerivedMessagePanel, TMessagePanel)
public:
    static void describe(ClassBuilder<TDerivedMessagePanel> &c)
    {
        // Takes over one number from the base class under a differently named method, so the match
        // goes by message number and not by a C++ virtual.
        c.message<&TDerivedMessagePanel::WMDoublePlusOne>(kDoubleMsg);
    }
    void WMDoublePlusOne(TMessage &message)
    {
        // The base handler assigns Result outright, so the addition must follow it: a parameter of
        // 21 gives 42, then 43.
        TMessagePanel::WMDouble(message);
        message.Result += 1;
    }

protected:
    using TMessagePanel::TMessagePanel;
};

namespace {

// Runs `action` from the event loop once the loop that is about to start runs.
void later(std::function<void()> action)
{
    // A zero timer fires only when events are processed, so this must be called before the
    // blocking ShowModal() or Run(). An action may call later() again to act on a following turn
    // of the same loop.
    QTimer::singleShot(0, std::move(action));
}

class Forms : public ::testing::Test
{
protected:
    // The log is shared by all tests in the process, so it is emptied here. Both close handlers
    // are bound to the form itself, whose allowClose and closeAction fields then steer the
    // outcome.
    void SetUp() override
    {
        registerProbes();
        probeLog().clear();
        m_form.reset(TForm::CreateNew<TProbeForm>(nullptr));
        m_form->SetName(u"Probe"_s);
        m_form->SetBounds(0, 0, 300, 200);
        m_form->OnClose = MakeMethod<&TProbeForm::FormClose>(m_form.get());
        m_form->OnCloseQuery = MakeMethod<&TProbeForm::FormCloseQuery>(m_form.get());
        setMessagePresenter(&m_presenter);
        // Exceptions reach the log through the application's handler slot.
        setApplicationExceptionHandler(
            [](const Exception &e) { probeLog().append(u"handled "_s + e.message()); });
    }
    // The form goes first, while the handler and presenter are still in place, and flushDeletes()
    // follows it. The presenter pointer must be cleared because m_presenter dies with the fixture.
    void TearDown() override
    {
        m_form.reset();
        flushDeletes();
        setApplicationExceptionHandler({});
        setMessagePresenter(nullptr);
    }

    // Adds a button whose click runs the form's ButtonClick. The name uses the component count
    // after creation, so the first button on an empty form is Button1; components created earlier
    // shift the number. A modalResult of 0 leaves a modal loop running.
    TButton *button(int modalResult = 0)
    {
        TButton *made = TButton::Create(m_form.get());
        made->SetParent(m_form.get());
        made->SetModalResult(modalResult);
        made->OnClick = MakeMethod<&TProbeForm::ButtonClick>(m_form.get());
        made->SetName(u"Button%1"_s.arg(m_form->ComponentCount()));
        return made;
    }

    // Created without an owner, so this pointer is what destroys the form and, with it, the
    // components it owns.
    OwnedPtr<TProbeForm> m_form;
    AnsweringPresenter m_presenter;
};

// Runs Close() once per table row on a reused form. An action of -1 stands for no choice by the
// handler and ends hidden, as caHide does; a veto stops before OnClose, so its log holds the query
// alone.
TEST_F(Forms, theCloseProtocol)
{
    const struct
    {
        const char *name;
        bool allowClose;
        int action;
        QStringList log;
        bool visible;
        bool freed;
    } rows[] = {
        {"hideByDefault", true, -1, {u"closequery"_s, u"close"_s}, false, false},
        {"none", true, caNone, {u"closequery"_s, u"close"_s}, true, false},
        {"hide", true, caHide, {u"closequery"_s, u"close"_s}, false, false},
        {"minimize", true, caMinimize, {u"closequery"_s, u"close"_s}, true, false},
        {"free", true, caFree, {u"closequery"_s, u"close"_s}, true, true},
        {"vetoed", false, caFree, {u"closequery"_s}, true, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_form->allowClose = row.allowClose;
        m_form->closeAction = row.action;
        // The minimize row leaves the window minimized, so each row starts again from a normal,
        // visible window.
        m_form->SetWindowState(wsNormal);
        m_form->Show();
        // Cleared after Show(), so the log holds what Close() alone caused.
        probeLog().clear();
        // Watches the form without owning it and turns false once the form is destroyed. In the
        // free row it still holds right after Close(), with the form visible, and is empty after
        // the posted events run.
        WeakRef<TProbeForm> weak(m_form.get());
        m_form->Close();
        EXPECT_EQ(probeLog(), row.log);
        if (row.action == caMinimize) {
            EXPECT_EQ(m_form->WindowState(), wsMinimized);
        }
        // A freed form goes only once the events pending at Close are handled.
        ASSERT_TRUE(weak);
        EXPECT_EQ(m_form->Visible(), row.visible);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(!weak, row.freed);
        // The form has already destroyed itself, so release() drops the pointer without a second
        // delete. The vetoed row that follows needs a new form with both close handlers bound
        // again.
        if (row.freed) {
            (void)m_form.release();
            m_form.reset(TForm::CreateNew<TProbeForm>(nullptr));
            m_form->OnClose = MakeMethod<&TProbeForm::FormClose>(m_form.get());
            m_form->OnCloseQuery = MakeMethod<&TProbeForm::FormCloseQuery>(m_form.get());
        }
    }
}

TEST_F(Forms, closingTheMainFormEndsRun)
{
    TApplication *application = Application();
    ASSERT_NE(application, nullptr);
    TProbeForm *main = nullptr;
    // The first form created this way becomes the main form, and closing it is what lets Run()
    // return.
    application->CreateForm(main);
    ASSERT_EQ(application->MainForm(), main);
    later([main] { main->Close(); });
    application->Run();
    EXPECT_TRUE(application->Terminated());
    // No OwnedPtr holds this form, so the test frees it, and must do so before the layer is shut
    // down.
    main->Free();
    EXPECT_EQ(application->MainForm(), nullptr);
    // A terminated application stays so: the next tests get a new one, as a second start-up
    // of the layer in this process would.
    DoneFormsLayer();
    EXPECT_EQ(Application(), nullptr);
    InitFormsLayer();
    ASSERT_NE(Application(), nullptr);
    // A new object (it may sit at the old address): not terminated, no main form.
    EXPECT_FALSE(Application()->Terminated());
    EXPECT_EQ(Application()->MainForm(), nullptr);
}

TEST_F(Forms, aButtonWithAModalResultEndsTheModalLoopWithIt)
{
    TButton *ok = button(mrOk);
    later([ok] { ok->Click(); });
    EXPECT_EQ(m_form->ShowModal(), mrOk);
    EXPECT_FALSE(m_form->Visible());
    // A modal result does not skip the close protocol: the query and OnClose run after the click,
    // before ShowModal() returns.
    EXPECT_EQ(probeLog(), (QStringList {u"click Button1"_s, u"closequery"_s, u"close"_s}));
}

TEST_F(Forms, closeInAModalFormAnswersCancel)
{
    later([form = m_form.get()] { form->Close(); });
    EXPECT_EQ(m_form->ShowModal(), mrCancel);
    EXPECT_FALSE(m_form->Visible());
}

TEST_F(Forms, onCloseAnsweringNoneKeepsTheModalFormUntilItAgrees)
{
    m_form->closeAction = caNone;
    TButton *ok = button(mrOk);
    TProbeForm *form = m_form.get();
    later([form, ok] {
        ok->Click();
        // The second step is queued from inside the first, so the modal loop gets a turn to act on
        // the first click and be refused by OnClose. Only then does the action change to -1 and
        // the second click succeed, which gives two "close" entries.
        later([form, ok] {
            EXPECT_TRUE(form->Visible());
            form->closeAction = -1;
            ok->Click();
        });
    });
    EXPECT_EQ(m_form->ShowModal(), mrOk);
    EXPECT_EQ(probeLog().count(u"close"_s), 2);
}

TEST_F(Forms, showModalOnAVisibleFormRaisesNamingIt)
{
    m_form->Show();
    // Caught by hand because the message must also name the form; the checks after it show that
    // the refused call left the form visible and not modal.
    try {
        m_form->ShowModal();
        FAIL() << "ShowModal on a visible form";
    } catch (const EInvalidOperation &e) {
        EXPECT_TRUE(e.message().contains(u"Probe"_s)) << e.message().toStdString();
    }
    EXPECT_TRUE(m_form->Visible());
    EXPECT_FALSE(m_form->Modal());
}

TEST_F(Forms, aThrowingOnClickInAModalFormLeavesItsLoopRunning)
{
    TButton *thrower = button();
    TButton *ok = button(mrOk);
    // ButtonClick logs before it runs this action. At the first click the log has one entry, so it
    // throws; the report makes two and the click on Button2 three, so that one passes.
    m_form->onClickAction = [&] {
        if (probeLog().size() == 1)
            throw EConvertError(u"Неверная дата"_s);
    };
    later([&] {
        // A real mouse event enters through Qt's event delivery, the path on which the exception
        // must be stopped before it can unwind the modal loop.
        QTest::mouseClick(thrower->Handle(), Qt::LeftButton);
        later([ok] { ok->Click(); });
    });
    EXPECT_EQ(m_form->ShowModal(), mrOk);
    // The closing entries that follow are cut off, since this test is about the first three.
    EXPECT_EQ(probeLog().mid(0, 3),
        (QStringList {u"click Button1"_s, u"handled Неверная дата"_s, u"click Button2"_s}));
}

TEST_F(Forms, performAnswersTheStoredResultThroughOverrides)
{
    RegisterClasses<TMessagePanel, TDerivedMessagePanel>();
    TMessagePanel *plain = TMessagePanel::Create(m_form.get());
    TDerivedMessagePanel *derived = TDerivedMessagePanel::Create(m_form.get());
    // Perform() calls the handler at once and returns the Result it stored, with no event loop
    // involved.
    EXPECT_EQ(plain->Perform(kDoubleMsg, 21, 0), 42);
    EXPECT_EQ(derived->Perform(kDoubleMsg, 21, 0), 43);
    EXPECT_EQ(plain->Perform(0xB4FF, 21, 0), 0);
    EXPECT_EQ(derived->Perform(0xB4FF, 21, 0), 0);
}

TEST_F(Forms, postedMessagesArriveInOrderOnlyWhileTheTargetLives)
{
    TMessagePanel *panel = TMessagePanel::Create(m_form.get());
    TMessagePanel *doomed = TMessagePanel::Create(m_form.get());
    // Posted only when none waits: three attempts, one delivery.
    for (int i = 0; i < 3; ++i) {
        // The first pass posts and the next two find that message pending. PostMessage() itself
        // merges nothing, so the direct post below raises the count to 2.
        if (!IsMessagePending(panel, kCountMsg))
            PostMessage(panel, kCountMsg, 1);
    }
    PostMessage(panel, kCountMsg, 2);
    EXPECT_EQ(PendingMessageCount(panel, kCountMsg), 2);
    PostMessage(doomed, kCountMsg, 3);
    // Freeing the target drops its waiting message, so "count 3" never reaches the log.
    doomed->Free();
    EXPECT_TRUE(probeLog().isEmpty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(probeLog(), (QStringList {u"count 1"_s, u"count 2"_s}));
    EXPECT_FALSE(IsMessagePending(panel, kCountMsg));
}

// Under a hold (a statement waiting for its server lets events through) messages and deferred
// calls that come due wait, still pending, and then arrive in the order they were posted; a
// message whose target went meanwhile is dropped and no longer counts.
TEST_F(Forms, postedMessagesWaitForTheHoldAndKeepTheirOrderWithDeferredCalls)
{
    TMessagePanel *panel = TMessagePanel::Create(m_form.get());
    TMessagePanel *doomed = TMessagePanel::Create(m_form.get());
    PostMessage(panel, kCountMsg, 1);
    // Taken after the first post, to show that what counts is when a message comes due, not when
    // it was posted. The pointer lets the test end the hold midway.
    auto hold = std::make_unique<DeferredWorkHold>();
    postDeferredCall(qApp, [] { probeLog().append(u"call"_s); });
    PostMessage(doomed, kCountMsg, 2);
    PostMessage(panel, kCountMsg, 3);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(probeLog().isEmpty()) << probeLog().join(u", "_s).toStdString();
    // Messages 1 and 3 were taken up by the pump above but held back, and they still count as
    // pending.
    EXPECT_EQ(PendingMessageCount(panel, kCountMsg), 2);
    EXPECT_EQ(PendingMessageCount(doomed, kCountMsg), 1);
    doomed->Free();
    hold.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(probeLog(), (QStringList {u"count 1"_s, u"call"_s, u"count 3"_s}));
    EXPECT_FALSE(IsMessagePending(panel, kCountMsg));
}

// Each place where Qt calls our code hands an exception to the handler once and goes on.
TEST_F(Forms, exceptionsFromEveryEntryReachTheHandlerOnce)
{
    m_form->Show();
    TButton *thrower = button();
    // Each section below throws its own text, so a count of exactly one shows that this entry
    // reported once, whatever else the log holds.
    m_form->onClickAction = [] { throw EConvertError(u"клик"_s); };
    QTest::mouseClick(thrower->Handle(), Qt::LeftButton);
    EXPECT_EQ(probeLog().count(u"handled клик"_s), 1);

    TMessagePanel *panel = TMessagePanel::Create(m_form.get());
    panel->SetParent(m_form.get());
    PostMessage(panel, kThrowMsg);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(probeLog().count(u"handled Сбой в сообщении"_s), 1);

    TTimer *timer = TTimer::Create(m_form.get());
    timer->SetName(u"Timer1"_s);
    timer->SetInterval(1);
    m_form->onTickAction = [](TObject *sender) {
        // Switched off before the throw; otherwise the timer could fire again and add a second
        // report.
        static_cast<TTimer *>(sender)->SetEnabled(false);
        throw EConvertError(u"таймер"_s);
    };
    timer->SetOnTimer(MakeMethod<&TProbeForm::Tick>(m_form.get()));
    {
        const kivtest::Watchdog watchdog;
        while (!probeLog().contains(u"handled таймер"_s))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    EXPECT_EQ(probeLog().count(u"handled таймер"_s), 1);

    TPaintBox *box = TPaintBox::Create(m_form.get());
    box->SetParent(m_form.get());
    box->SetBounds(0, 0, 20, 20);
    m_form->onClickAction = {};
    // ButtonClick serves as the paint handler too, so onClickAction decides what a paint does.
    box->OnPaint = MakeMethod<&TProbeForm::ButtonClick>(m_form.get());
    m_form->onClickAction = [] { throw EConvertError(u"рисование"_s); };
    box->Repaint();
    EXPECT_EQ(probeLog().count(u"handled рисование"_s), 1);

    // Gone before the log size is compared, because a paint of this box would run ButtonClick and
    // add an entry.
    box->Free();

    // Silent: an abort reaches nobody.
    m_form->onClickAction = [] { Abort(); };
    const qsizetype before = probeLog().size();
    QTest::mouseClick(thrower->Handle(), Qt::LeftButton);
    EXPECT_EQ(probeLog().size(), before + 1); // the click itself only
    // The form still answers.
    m_form->onClickAction = {};
    thrower->Click();
    EXPECT_EQ(probeLog().last(), u"click %1"_s.arg(thrower->Name()));
}

// A paint handler that always raises is reported once per run of failing paints (the report's
// box paints the control again); a paint that runs to its end starts a new run.
TEST_F(Forms, aPaintThatKeepsRaisingIsReportedOncePerRun)
{
    TPaintBox *box = TPaintBox::Create(m_form.get());
    box->SetParent(m_form.get());
    box->SetBounds(0, 0, 20, 20);
    box->OnPaint = MakeMethod<&TProbeForm::ButtonClick>(m_form.get());
    // The first paints run here with no action set, so they end well and the steps start with no
    // failing run open.
    m_form->Show();
    QCoreApplication::processEvents();
    struct Step
    {
        const char *name;
        std::function<void()> action;
        // A running total over all steps, not a count for one step: it stays at 1 until the good
        // paint ends the run, then reaches 2.
        qsizetype reports;
    };
    const std::vector<Step> steps {
        {"raises", [] { throw EConvertError(u"рисование"_s); }, 1},
        {"raises again", [] { throw EConvertError(u"рисование"_s); }, 1},
        {"raises a third time", [] { throw EConvertError(u"рисование"_s); }, 1},
        {"paints", {}, 1},
        {"raises after a good paint", [] { throw EConvertError(u"рисование"_s); }, 2},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        m_form->onClickAction = step.action;
        box->Repaint();
        EXPECT_EQ(probeLog().count(u"handled рисование"_s), step.reports);
    }
    // Without this, a paint while the form is torn down could raise once more.
    m_form->onClickAction = {};
    box->Free();
}

TEST_F(Forms, onExceptionAssignedByCodeReplacesTheInstalledHandlerAndClearingIt)
{
    TApplication *application = Application();
    application->SetOnException(MakeMethod<&TProbeForm::AppException>(m_form.get()));
    try {
        throw EConvertError(u"первая"_s);
    } catch (...) {
        // Takes no argument and works on the exception being handled, so it must be called inside
        // a catch block.
        HandleException();
    }
    EXPECT_EQ(probeLog(), QStringList {u"exception первая"_s});

    // Clearing the event does not bring the fixture's handler back: the log keeps its single entry
    // and the second exception goes to the message presenter.
    application->SetOnException({});
    try {
        throw EConvertError(u"вторая"_s);
    } catch (...) {
        HandleException();
    }
    // No handler: the default box shows the message.
    EXPECT_EQ(probeLog().size(), 1);
    ASSERT_EQ(m_presenter.requests.size(), 1);
    EXPECT_TRUE(m_presenter.requests[0].text.contains(u"вторая"_s));
}

TEST_F(Forms, onExceptionReadsTheInstalledHandlerAndAssigningItBackKeepsIt)
{
    TApplication *application = Application();
    // The handler installed by the fixture as a lambda reads back as an assigned event, so code
    // can save it, replace it and restore it.
    const TExceptionEvent installed = application->OnException();
    ASSERT_TRUE(installed.isAssigned());
    application->SetOnException(MakeMethod<&TProbeForm::AppException>(m_form.get()));
    application->SetOnException(installed);
    try {
        throw EConvertError(u"снова"_s);
    } catch (...) {
        application->HandleException(application);
    }
    EXPECT_EQ(probeLog(), QStringList {u"handled снова"_s});
}

// A timer whose handler runs a modal loop is not entered again while other timers keep firing.
TEST_F(Forms, aTimerRunningAModalLoopIsNotReenteredWhileOthersFire)
{
    TTimer *slow = TTimer::Create(m_form.get());
    slow->SetName(u"Slow"_s);
    TTimer *fast = TTimer::Create(m_form.get());
    fast->SetName(u"Fast"_s);
    OwnedPtr<TProbeForm> dialog(TForm::CreateNew<TProbeForm>(nullptr));
    int fastTicks = 0;
    // The slow timer's tick stays inside ShowModal() while the fast one ticks in the dialog's own
    // loop; the fifth fast tick ends the dialog and lets the slow handler return.
    m_form->onTickAction = [&](TObject *sender) {
        if (sender == fast) {
            if (++fastTicks == 5)
                dialog->SetModalResult(mrOk);
            return;
        }
        dialog->ShowModal();
    };
    for (TTimer *timer : {slow, fast}) {
        timer->SetInterval(5);
        timer->SetOnTimer(MakeMethod<&TProbeForm::Tick>(m_form.get()));
    }
    {
        const kivtest::Watchdog watchdog;
        while (fastTicks < 5)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Both are stopped before the checks, so no late tick can change the counts.
    slow->SetEnabled(false);
    fast->SetEnabled(false);
    EXPECT_EQ(fastTicks, 5);
    EXPECT_EQ(probeLog().count(u"tick Slow"_s), 1);
    EXPECT_FALSE(dialog->Modal());
}

// Timers fire in the order they fall due: once a 1 ms timer started after it has fired, a timer
// with interval 0 would have fired too, were it running.
TEST_F(Forms, aTimerWithIntervalZeroNeverFires)
{
    TTimer *timer = TTimer::Create(m_form.get());
    timer->SetName(u"Zero"_s);
    timer->SetInterval(0);
    timer->SetOnTimer(MakeMethod<&TProbeForm::Tick>(m_form.get()));
    // A handler is assigned and the timer still does not run: the zero interval alone keeps it
    // inactive.
    EXPECT_FALSE(timer->isActive());
    TTimer *reference = TTimer::Create(m_form.get());
    reference->SetName(u"Reference"_s);
    reference->SetInterval(1);
    // Stops whichever timer fires, so the reference logs one tick and any tick from the zero timer
    // would show as an extra entry.
    m_form->onTickAction
        = [](TObject *sender) { static_cast<TTimer *>(sender)->SetEnabled(false); };
    reference->SetOnTimer(MakeMethod<&TProbeForm::Tick>(m_form.get()));
    {
        const kivtest::Watchdog watchdog;
        while (!probeLog().contains(u"tick Reference"_s))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    EXPECT_EQ(probeLog(), QStringList {u"tick Reference"_s});
}

} // namespace
} // namespace kiv
