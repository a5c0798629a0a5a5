#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"
#include "platform/core/exceptions.h"
#include "platform/forms/graphics/graphicstypes.h"

#include <functional>
#include <memory>
#include <vector>

class QEventLoop;

namespace kiv {

class TCustomForm;

template<> struct ValueTraits<Exception *>
{
    static const TypeInfo *type();
};

KIV_EVENT(TExceptionEvent, void(TObject *, Exception *), "Sender", "E")

// The end of the desktop session as its manager puts it to the program: Qt's session manager in
// the program, a stand-in in tests.
class ISessionEnd
{
public:
    virtual ~ISessionEnd() = default;
    // Whether the user may be asked now; the manager may keep the program waiting for its turn.
    virtual bool allowsInteraction() = 0;
    // The user wants the session to go on.
    virtual void cancel() = 0;
    // The asking is over.
    virtual void release() = 0;
};

// The application object: one per run, made by the forms layer's start-up (Application()).
//
// Its exception handling is the exception boundary's (exceptionboundary.h), not beside it:
// OnException reads and writes the boundary's one handler slot, so the handler foundation
// installs at start-up is what OnException holds, and a script or the shell assigning
// OnException replaces it; with none, ShowException shows the message. HandleException hands the
// exception in flight to that handler; EAbort reaches nobody.
//
// Terminate sets Terminated, which Run, modal loops and loops over ProcessMessages see; Run
// returns when the main form closes, and at once after a Terminate.
class TApplication : public TComponent
{
    KIV_CLASS(TApplication, TComponent)

public:
    static void describe(ClassBuilder<TApplication> &c);

    // The program title ("KIV", later user + "@KIV"): captions of message boxes.
    QString Title() const;
    void SetTitle(const QString &title);
    TCustomForm *MainForm() const { return m_mainForm; }
    // Creates a form (or any component) of the class owned by the application and stores it in
    // `reference`; the first form becomes the main form.
    void CreateForm(const ClassInfo *cls, TComponent *&reference);
    template<class T> void CreateForm(T *&reference)
    {
        TComponent *created = nullptr;
        CreateForm(T::classInfo(), created);
        reference = static_cast<T *>(created);
    }

    void Run();
    void Terminate();
    bool Terminated() const { return m_terminated; }
    // The desktop session is ending. Where the manager lets the program ask, the main form is
    // asked as when the user closes it (its CloseQuery), and a refusal cancels the session's
    // end; otherwise nothing is asked. Answers whether the program agrees to end.
    bool QueryEndSession(ISessionEnd &session);
    // The program is ended from outside (a termination signal, the session's end): every loop
    // ends (a Qt dialog's too, unanswered), then Run closes the main form as the user's close
    // would, but no form asks, and no message box or dialog shows any more.
    void EndWithoutAsking();
    bool EndingWithoutAsking() const { return m_endingWithoutAsking; }
    // Handles every pending event and returns.
    void ProcessMessages();
    // Handles one event, waiting for one when none is pending.
    void HandleMessage();

    TExceptionEvent OnException() const;
    void SetOnException(const TExceptionEvent &handler);
    // Inside a catch block: the exception in flight goes to the handler.
    void HandleException(TObject *sender);
    void ShowException(const Exception *e);

    QString ExeName() const;
    const QString &HelpFile() const { return m_helpFile; }
    void SetHelpFile(const QString &file) { m_helpFile = file; }
    bool HelpCommand(int command, std::intptr_t data);
    bool HelpContext(int context);
    const QString &Hint() const { return m_hint; }
    void SetHint(const QString &hint) { m_hint = hint; }
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool show) { m_showHint = show; }
    TColor HintColor() const { return m_hintColor; }
    void SetHintColor(TColor color) { m_hintColor = color; }
    int HintPause() const { return m_hintPause; }
    void SetHintPause(int ms) { m_hintPause = ms; }
    int HintShortPause() const { return m_hintShortPause; }
    void SetHintShortPause(int ms) { m_hintShortPause = ms; }
    int HintHidePause() const { return m_hintHidePause; }
    void SetHintHidePause(int ms) { m_hintHidePause = ms; }
    // Whether one of the program's windows is the active window.
    bool Active() const;
    void BringToFront();
    bool ShowMainForm() const { return m_showMainForm; }
    void SetShowMainForm(bool show) { m_showMainForm = show; }
    // Kept for scripts; the format settings are fixed, so it changes nothing.
    bool UpdateFormatSettings() const { return m_updateFormatSettings; }
    void SetUpdateFormatSettings(bool update) { m_updateFormatSettings = update; }
    int MessageBox(const QString &text, const QString &caption, int flags);

    // The event loops running now (Run's and the modal ones): Terminate ends them all.
    void enterLoop(QEventLoop *loop);
    void leaveLoop(QEventLoop *loop);
    // A form that is gone can no longer be the main form.
    void formDestroyed(TCustomForm *form);

protected:
    explicit TApplication(TComponent *owner);
    ~TApplication() override;

    void BeforeDestruction() override;

private:
    void foreignExceptionHandler(TObject *sender, Exception *e);

    TCustomForm *m_mainForm = nullptr;
    // Kept here, not as Qt's display name: the window system would append that to the title of
    // every window, message boxes included.
    QString m_title;
    bool m_terminated = false;
    bool m_endingWithoutAsking = false;
    QString m_helpFile;
    QString m_hint;
    bool m_showHint = true;
    TColor m_hintColor = clInfoBk;
    int m_hintPause = 500;
    int m_hintShortPause = 0;
    int m_hintHidePause = 2500;
    bool m_showMainForm = true;
    bool m_updateFormatSettings = true;
    std::vector<QEventLoop *> m_loops;
    mutable std::function<void(const Exception &)> m_foreignHandler;
};

// The application object and the screen of this run; nil outside the forms layer's start-up.
TApplication *Application();
class TScreen;
TScreen *Screen();

// While it lives, SIGTERM ends the program in order (EndWithoutAsking), the desktop
// session's end is put to the user (QueryEndSession), and the quit that ends the session is
// taken as an end from outside. The program makes one around its run.
class SessionEndHandling
{
public:
    SessionEndHandling();
    ~SessionEndHandling();
    SessionEndHandling(const SessionEndHandling &) = delete;
    SessionEndHandling &operator=(const SessionEndHandling &) = delete;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Whether the program is being ended from outside: a termination signal arrived (also one the
// event loop has not read yet) or EndWithoutAsking ran. Work that keeps the loop's sockets out
// (a statement's wait, a long script run) asks it to stop in time.
bool EndFromOutsideRequested();

// Ends the program with the code (codes above 255 become 255, below 0 become 0) after the halt
// procedure the program installed (its orderly shut-down); returns never.
[[noreturn]] void Halt(int exitCode);
void setHaltProcedure(std::function<void()> procedure);

} // namespace kiv
