#pragma once

#include "platform/core/deferredwork.h"
#include "platform/sql/sqlwaitwatch.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QWidget;

namespace kiv {

// The window a statement of the interface's thread shows once it has waited longer than the
// delay: what is waited for, and "Прервать" (or Esc) to stop it. The window is modal and keeps
// the rest of the program still; while it is up the wait lets the window's input and painting
// through (no timers, no sockets), and the program's deferred work waits for the statement's
// end (DeferredWorkHold). A statement the user stopped ends in an error that says so (see
// SqlWaitWatcher::stillWaiting); so does one of a program ended from outside, unshown.
class SqlWaitWindow final : public SqlWaitWatcher
{
public:
    static constexpr int kDefaultDelayMs = 1000;

    SqlWaitWindow();
    ~SqlWaitWindow() override;
    SqlWaitWindow(const SqlWaitWindow &) = delete;
    SqlWaitWindow &operator=(const SqlWaitWindow &) = delete;

    // How long a statement waits before the window shows.
    void setDelayMs(int ms) { m_delayMs = ms; }

    bool stillWaiting() override;
    void waitEnded() noexcept override;

    // The window while it is up, else none.
    QWidget *window() const;
    // The user's break: what the button, Esc and closing the window do.
    void requestBreak();

private:
    void showWindow();

    int m_delayMs = kDefaultDelayMs;
    QElapsedTimer m_waiting;
    QPointer<QWidget> m_window;
    QLabel *m_text = nullptr;
    QPushButton *m_break = nullptr;
    bool m_breakAsked = false;
    // From the wait's first turn of events to its end.
    std::optional<DeferredWorkHold> m_hold;
    // Input handled inside a wait may run another statement; that one neither shows nor ends
    // this wait.
    bool m_inside = false;
};

// Installs a wait window for the calling thread's statements (the interface's); the one
// installed before is the calling thread's again when RemoveSqlWaitWindow runs.
void InstallSqlWaitWindow();
void RemoveSqlWaitWindow();

} // namespace kiv
