/*
 * Runs the application object's main loop and lets one Terminate stop it together with the other
 * loops registered through enterLoop. Requests to end come from three sources: SIGTERM, through a
 * socket the event loop reads; Qt's quit event, through an event filter; and the session manager's
 * commit request. The first two lead to EndWithoutAsking, the third to QueryEndSession, which may
 * refuse. OnException has no field of its own: it translates between a method pointer and the
 * function kept in the exception boundary's slot. Halt is the way out that skips the loops
 * altogether.
 */
#include "platform/forms/kernel/tapplication.h"

#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/ui/exceptionboundary.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QWidget>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace kiv {

namespace {

// The boundary's handler when OnException holds a method: the method is called with the
// application as sender, unless its receiver is gone.
struct MethodExceptionHandler
{
    // The sender passed on is the application, and the weak reference beside the method is taken
    // when OnException is assigned, while the receiver still exists.
    TMethod method;
    WeakObjectRef receiver;

    void operator()(const Exception &e) const
    {
        // A method without Data has no receiver that could be gone, so its empty weak reference
        // must not stop the call.
        if (method.Data && !receiver.get())
            return;
        const TExceptionEvent handler(method);
        handler(Application(), const_cast<Exception *>(&e));
    }
};

// Built on first use, so it exists even when setHaltProcedure is called while other statics are
// still being initialised.
std::function<void()> &haltProcedure()
{
    static std::function<void()> procedure;
    return procedure;
}

// Set by the termination signal's handler, so it must be lock-free.
std::atomic<bool> g_endFromOutside {false};
// An atomic that takes a lock could deadlock when the signal interrupts the code holding it; such
// a platform fails to compile instead.
static_assert(std::atomic<bool>::is_always_lock_free);

} // namespace

bool EndFromOutsideRequested()
{
    return g_endFromOutside.load();
}

// Set by the forms layer's start-up (formsstartup.cpp).
TApplication *g_application = nullptr;
TScreen *g_screen = nullptr;

TApplication *Application()
{
    return g_application;
}

TScreen *Screen()
{
    return g_screen;
}

const TypeInfo *ValueTraits<Exception *>::type()
{
    static const TypeInfo info = TypeInfo::forClass(QStringLiteral("Exception"), nullptr);
    return &info;
}

// The defaults repeat the field initialisers in the header, for example 500 for m_hintPause and
// 2500 for m_hintHidePause. Change both together, or a value that differs from the initial one
// would count as the default.
void TApplication::describe(ClassBuilder<TApplication> &c)
{
    c.prop(QStringLiteral("HelpFile"), &TApplication::HelpFile, &TApplication::SetHelpFile);
    c.prop(QStringLiteral("Hint"), &TApplication::Hint, &TApplication::SetHint);
    c.prop(QStringLiteral("HintColor"), &TApplication::HintColor, &TApplication::SetHintColor)
        .type(TypeInfoOfColor())
        .defaultValue(clInfoBk);
    c.prop(QStringLiteral("HintHidePause"), &TApplication::HintHidePause,
         &TApplication::SetHintHidePause)
        .defaultValue(2500);
    c.prop(QStringLiteral("HintPause"), &TApplication::HintPause, &TApplication::SetHintPause)
        .defaultValue(500);
    c.prop(QStringLiteral("HintShortPause"), &TApplication::HintShortPause,
         &TApplication::SetHintShortPause)
        .defaultValue(0);
    c.prop(QStringLiteral("ShowHint"), &TApplication::ShowHint, &TApplication::SetShowHint)
        .defaultValue(true);
    c.prop(QStringLiteral("ShowMainForm"), &TApplication::ShowMainForm,
         &TApplication::SetShowMainForm)
        .defaultValue(true);
    c.prop(QStringLiteral("Title"), &TApplication::Title, &TApplication::SetTitle);
    c.prop(QStringLiteral("UpdateFormatSettings"), &TApplication::UpdateFormatSettings,
         &TApplication::SetUpdateFormatSettings)
        .defaultValue(true);
    c.prop(
        QStringLiteral("OnException"), &TApplication::OnException, &TApplication::SetOnException);
}

TApplication::TApplication(TComponent *owner)
    : TComponent(owner)
{
    // The flag is global and outlives the object, so a new application must not start with the
    // request that ended the one before it.
    g_endFromOutside = false;
}

TApplication::~TApplication() = default;

void TApplication::BeforeDestruction()
{
    // Loops still registered are told to exit before the base class begins its part of the
    // destruction.
    Terminate();
    TComponent::BeforeDestruction();
}

QString TApplication::Title() const
{
    // Only a null title falls back to Qt's application name; one set to an empty but non-null
    // string stays empty.
    return m_title.isNull() ? QCoreApplication::applicationName() : m_title;
}

void TApplication::SetTitle(const QString &title)
{
    m_title = title;
}

void TApplication::CreateForm(const ClassInfo *cls, TComponent *&reference)
{
    // The reference is written after the constructor has returned, so code running inside the
    // constructor still sees the old value. The main form is also chosen only then: a form that
    // creates another through CreateForm in its own constructor leaves that role to the inner one.
    // Components that are not forms are passed over.
    TComponent *created = cls->create(this);
    reference = created;
    if (!m_mainForm && created->InheritsFrom(TCustomForm::classInfo()))
        m_mainForm = static_cast<TCustomForm *>(created);
}

void TApplication::formDestroyed(TCustomForm *form)
{
    // No successor is picked here; the next form made by CreateForm takes the role.
    if (m_mainForm == form)
        m_mainForm = nullptr;
}

// Loops

void TApplication::Run()
{
    if (!m_terminated) {
        if (m_mainForm && m_showMainForm)
            m_mainForm->Show();
        // The loop is registered before it runs, so Terminate can reach it. Show came earlier, and
        // a Terminate from there is caught by the flag the while tests. The while also restarts
        // the loop when something other than Terminate made exec return.
        QEventLoop loop;
        enterLoop(&loop);
        while (!m_terminated)
            loop.exec();
        leaveLoop(&loop);
    }
    // Ended from outside: the main form closes once every loop is over, so nothing a dialog
    // still on the stack uses is freed under it.
    if (m_endingWithoutAsking && m_mainForm)
        m_mainForm->Close();
}

// Without a main form, or where the manager forbids interaction, the answer is yes and neither
// cancel nor release is called. Once interaction was granted, release follows on each path, after
// cancel if there is one.
bool TApplication::QueryEndSession(ISessionEnd &session)
{
    if (!m_mainForm || !session.allowsInteraction())
        return true;
    // Starts as a refusal, so a CloseQuery that throws leads to the same cancel as one that
    // answers no.
    bool agreed = false;
    try {
        agreed = m_mainForm->CloseQuery();
    } catch (...) {
        // A save that failed: the session waits, so that the user can see to the changes.
        HandleException(this);
    }
    if (!agreed)
        session.cancel();
    session.release();
    return agreed;
}

void TApplication::EndWithoutAsking()
{
    // Both flags are set before any loop or dialog ends, so the code that resumes after them
    // already finds the program ending.
    g_endFromOutside = true;
    m_endingWithoutAsking = true;
    Terminate();
    // Qt's dialogs run loops of their own: a question nobody is there to answer goes unanswered
    // (as its Escape), so the code that asked goes on and returns to the loops ended above.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Hidden dialogs are left alone; a visible one gets the result its exec would return on
        // Escape.
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }
}

void TApplication::Terminate()
{
    // The flag comes first because exit has no effect on a loop that is not running yet; Run sees
    // the flag instead.
    m_terminated = true;
    for (QEventLoop *loop : m_loops)
        loop->exit(0);
}

void TApplication::enterLoop(QEventLoop *loop)
{
    m_loops.push_back(loop);
}

void TApplication::leaveLoop(QEventLoop *loop)
{
    // Removes by value, so a loop need not be the last one entered.
    std::erase(m_loops, loop);
}

void TApplication::ProcessMessages()
{
    // User input is included, so a click or key handler can run inside this call; callers must
    // expect their own state to change meanwhile.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleMessage()
{
    // Sleeps while nothing is pending, so a loop over HandleMessage does not spin.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Exceptions

TExceptionEvent TApplication::OnException() const
{
    // The slot holds one of three things: nothing, a MethodExceptionHandler set by SetOnException,
    // or some other function. The last has no method pointer to show, so foreignExceptionHandler
    // stands for it.
    const ApplicationExceptionHandler &handler = applicationExceptionHandler();
    if (!handler)
        return {};
    if (const auto *method = handler.target<MethodExceptionHandler>())
        return TExceptionEvent(method->method);
    // A handler of native code (the foundation's): kept, so that assigning the value read here
    // back restores it.
    m_foreignHandler = handler;
    return TExceptionEvent(
        MakeMethod<&TApplication::foreignExceptionHandler>(const_cast<TApplication *>(this)));
}

void TApplication::SetOnException(const TExceptionEvent &handler)
{
    const TMethod method = handler.method();
    if (!method.Code) {
        setApplicationExceptionHandler({});
        return;
    }
    if (method == MakeMethod<&TApplication::foreignExceptionHandler>(this)) {
        setApplicationExceptionHandler(m_foreignHandler);
        return;
    }
    // Data must point to a TObject, or be null for a method without a receiver.
    auto *receiver = static_cast<TObject *>(method.Data);
    setApplicationExceptionHandler(
        MethodExceptionHandler {method, receiver ? receiver->weakRef() : WeakObjectRef()});
}

void TApplication::foreignExceptionHandler(TObject *, Exception *e)
{
    if (m_foreignHandler && e)
        m_foreignHandler(*e);
}

void TApplication::HandleException(TObject *)
{
    // The qualified name reaches the boundary's free function, which the member of the same name
    // hides here.
    kiv::HandleException();
}

void TApplication::ShowException(const Exception *e)
{
    if (e)
        MessageBox(e->message(), Title(), MB_OK | MB_ICONERROR);
}

// The rest

QString TApplication::ExeName() const
{
    return QCoreApplication::applicationFilePath();
}

bool TApplication::HelpCommand(int, std::intptr_t)
{
    return false;
}

bool TApplication::HelpContext(int)
{
    return false;
}

bool TApplication::Active() const
{
    return QApplication::activeWindow() != nullptr;
}

void TApplication::BringToFront()
{
    // The main form may exist before its widget does; then there is nothing to raise.
    if (m_mainForm && m_mainForm->widget()) {
        m_mainForm->widget()->raise();
        m_mainForm->widget()->activateWindow();
    }
}

int TApplication::MessageBox(const QString &text, const QString &caption, int flags)
{
    return kiv::MessageBox(text, caption.isEmpty() ? Title() : caption, flags);
}

void setHaltProcedure(std::function<void()> procedure)
{
    haltProcedure() = std::move(procedure);
}

void Halt(int exitCode)
{
    // A process status keeps only the low eight bits, so 256 would come out as 0 and look like
    // success. With the clamp, 300 ends as 255 and -1 as 0.
    exitCode = std::clamp(exitCode, 0, 255);
    // Runs a copy, so the procedure may replace or clear itself through setHaltProcedure. Whatever
    // it throws is dropped: the process must still end with the code asked for.
    if (const std::function<void()> procedure = haltProcedure()) {
        try {
            procedure();
        } catch (...) { }
    }
    // _Exit does not write out what stdio has buffered, so that happens here.
    std::fflush(stdout);
    std::fflush(stderr);
    // No static destructors: Qt's objects are still alive on main's stack.
    std::_Exit(exitCode);
}

// Session end and termination signals

namespace {

// The write end the signal handler tells the event loop through; -1 outside SessionEndHandling.
volatile std::sig_atomic_t g_signalFd = -1;

// Runs between any two instructions of the program, so it keeps to what a signal handler may do:
// set a lock-free flag and write one byte. The real work waits for the event loop.
extern "C" void onTerminationSignal(int)
{
    // The interrupted code may be about to read errno, which the write below can change.
    const int savedErrno = errno;
    g_endFromOutside = true;
    const char byte = 1;
    // The result can be ignored: the write fails when the socket is full, and then earlier bytes
    // are already there to wake the loop.
    if (g_signalFd >= 0)
        (void)!::write(g_signalFd, &byte, 1);
    errno = savedErrno;
}

#if QT_CONFIG(sessionmanager)
class QtSessionEnd : public ISessionEnd
{
public:
    explicit QtSessionEnd(QSessionManager &manager)
        : m_manager(manager)
    { }
    bool allowsInteraction() override { return m_manager.allowsInteraction(); }
    void cancel() override { m_manager.cancel(); }
    void release() override { m_manager.release(); }

private:
    QSessionManager &m_manager;
};
#endif

// The quit the session manager sends when the session dies would close the windows one by one,
// asking as the user's close does; it ends the program from outside instead.
class QuitFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a quit sent to the application object itself is taken. Without a TApplication it
        // goes on to Qt's own handling; otherwise true keeps Qt from seeing it.
        if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit
            || !Application())
            return false;
        Application()->EndWithoutAsking();
        return true;
    }
};

constexpr int kEndSignals[] = {SIGTERM};

} // namespace

struct SessionEndHandling::State
{
    // Stays -1 when no socket pair could be made; the destructor then has no signal handling to
    // undo.
    int fds[2] = {-1, -1};
    struct sigaction previous[std::size(kEndSignals)] = {};
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QuitFilter> quitFilter;
    QMetaObject::Connection commitData;
};

SessionEndHandling::SessionEndHandling()
    : m_state(std::make_unique<State>())
{
    State &state = *m_state;
    // Non-blocking on both ends: the handler's write must not hang, and the draining read below
    // must stop once the socket is empty. Close-on-exec keeps the pair out of child processes.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, state.fds) == 0) {
        state.notifier = std::make_unique<QSocketNotifier>(state.fds[0], QSocketNotifier::Read);
        const int readFd = state.fds[0];
        QObject::connect(state.notifier.get(), &QSocketNotifier::activated, [readFd] {
            char bytes[16];
            // Drains the socket, as the notifier would fire again for bytes left unread. Several
            // signals thus become one call.
            while (::read(readFd, bytes, sizeof bytes) > 0) { }
            guardEntryPoint([] {
                if (Application())
                    Application()->EndWithoutAsking();
            });
        });
        // Set before the handler is installed, so the first signal already finds the socket.
        g_signalFd = state.fds[1];
        struct sigaction action = {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        // System calls the signal interrupts are resumed where possible instead of failing with
        // EINTR.
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < std::size(kEndSignals); ++i)
            ::sigaction(kEndSignals[i], &action, &state.previous[i]);
    }
    if (QCoreApplication *application = QCoreApplication::instance()) {
        state.quitFilter = std::make_unique<QuitFilter>();
        application->installEventFilter(state.quitFilter.get());
    }
#if QT_CONFIG(sessionmanager)
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        state.commitData = QObject::connect(
            application, &QGuiApplication::commitDataRequest, [](QSessionManager &manager) {
                // The answer is not needed here: a refusal has already reached the manager through
                // cancel.
                guardEntryPoint([&] {
                    QtSessionEnd session(manager);
                    if (Application())
                        Application()->QueryEndSession(session);
                });
            });
#endif
}

SessionEndHandling::~SessionEndHandling()
{
    State &state = *m_state;
    QObject::disconnect(state.commitData);
    state.quitFilter.reset();
    if (state.fds[0] >= 0) {
        // The former signal actions return first, so no new signal uses a descriptor that is about
        // to close. The notifier goes before the socket it watches.
        for (std::size_t i = 0; i < std::size(kEndSignals); ++i)
            ::sigaction(kEndSignals[i], &state.previous[i], nullptr);
        g_signalFd = -1;
        state.notifier.reset();
        ::close(state.fds[0]);
        ::close(state.fds[1]);
    }
}

} // namespace kiv
