/*
 * Keeps the interface's thread responsive while it waits for an SQL statement. During the wait
 * stillWaiting is called again and again: the first call starts a clock, a call after the delay
 * shows a modal window, and from then on each call runs one limited pass over the pending events.
 * The button, Esc and the close box all lead to requestBreak, which sets a flag that stillWaiting
 * returns. waitEnded clears the clock, the flag and the window, so that the next statement starts
 * afresh. A single instance is installed at a time, and the watcher it displaces is kept to be put
 * back on removal.
 */
#include "foundation/forms/sqlwaitwindow.h"

#include "platform/forms/kernel/tapplication.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <utility>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Esc and closing the window break the wait as the button does.
class WaitWidget final : public QWidget
{
public:
    // The widget has no parent, so SqlWaitWindow deletes it, in waitEnded or in its destructor;
    // the reference to the owner therefore stays valid.
    explicit WaitWidget(SqlWaitWindow &owner)
        : QWidget(nullptr,
            Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
        , m_owner(owner)
    { }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Only a plain Esc breaks the wait; Shift+Esc, for example, goes on to the base class.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            m_owner.requestBreak();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        // Refusing the close keeps the window up until waitEnded; accepted, it would hide the
        // window while the statement may still be running.
        event->ignore();
        m_owner.requestBreak();
    }

private:
    SqlWaitWindow &m_owner;
};

std::unique_ptr<SqlWaitWindow> &installedWindow()
{
    static std::unique_ptr<SqlWaitWindow> window;
    return window;
}

// Holds a watcher that is only handed back on removal and not deleted here.
SqlWaitWatcher *&previousWatcher()
{
    static SqlWaitWatcher *previous = nullptr;
    return previous;
}

} // namespace

SqlWaitWindow::SqlWaitWindow() = default;

SqlWaitWindow::~SqlWaitWindow()
{
    // Without a window the QPointer gives null, and deleting null does nothing.
    delete m_window.data();
}

QWidget *SqlWaitWindow::window() const
{
    return m_window.data();
}

bool SqlWaitWindow::stillWaiting()
{
    // Reached when a handler run by processEvents below starts a statement of its own. False lets
    // that statement go on, with the outer wait's clock and flag untouched.
    if (m_inside)
        return false;
    // The wait keeps the loop's sockets out, the termination signal's among them: a program
    // ended from outside stops the statement instead of waiting for it, and says nothing.
    if (EndFromOutsideRequested()) {
        if (Application())
            Application()->EndWithoutAsking();
        return true;
    }
    // The clock starts at the first call of a wait. With a delay of 1000 and calls at 0, 400, 800
    // and 1200 ms, the window appears at the fourth.
    if (!m_waiting.isValid())
        m_waiting.start();
    if (!m_window) {
        // Widgets need a QApplication, so under any other application object no window is shown
        // and only the flag is answered.
        if (m_breakAsked || m_waiting.elapsed() < m_delayMs || !qobject_cast<QApplication *>(qApp))
            return m_breakAsked;
        showWindow();
    }
    // Taken before the first event pass, so that deferred work is already held back when handlers
    // run.
    if (!m_hold)
        m_hold.emplace();
    // The old value comes back on leaving the function, also when an exception does so.
    const QScopedValueRollback inside(m_inside, true);
    QCoreApplication::processEvents(
        QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
    return m_breakAsked;
}

void SqlWaitWindow::waitEnded() noexcept
{
    // An inner statement has ended while the outer one is still handling events; its window and
    // state must stay.
    if (m_inside)
        return;
    m_waiting.invalidate();
    m_breakAsked = false;
    delete m_window.data();
    // The label and the button were children of the deleted window, so these pointers would
    // dangle.
    m_text = nullptr;
    m_break = nullptr;
    // Released last, once the window is gone and the flag is clear.
    m_hold.reset();
}

void SqlWaitWindow::requestBreak()
{
    if (m_breakAsked)
        return;
    // Set before the window is looked for, so a break asked before the window shows still counts.
    m_breakAsked = true;
    if (!m_window)
        return;
    m_text->setText(u"Запрос к базе данных прерывается…"_s);
    m_break->setEnabled(false);
    // Paints at once; update() would leave the new text to a later event pass.
    m_window->repaint();
}

void SqlWaitWindow::showWindow()
{
    auto *window = new WaitWidget(*this);
    window->setObjectName(u"kivSqlWait"_s);
    window->setWindowTitle(u"Ожидание ответа сервера"_s);
    window->setWindowModality(Qt::ApplicationModal);
    m_text = new QLabel(u"Сервер базы данных ещё не ответил: возможно, нужные данные заняты "
                        u"другим пользователем, который их ещё не сохранил.\n\n"
                        u"Чтобы не ждать, нажмите «Прервать» или Esc."_s,
        window);
    m_text->setWordWrap(true);
    m_text->setFixedWidth(380);
    m_break = new QPushButton(u"Прервать"_s, window);
    m_break->setObjectName(u"kivSqlWaitBreak"_s);
    m_break->setDefault(true);
    // The lambda's this cannot dangle: the connection ends with the button, which is deleted no
    // later than this object.
    QObject::connect(m_break, &QPushButton::clicked, [this] { requestBreak(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_break);
    // A frame of its own: without a window manager the window has no border.
    auto *frame = new QFrame(window);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *inside = new QVBoxLayout(frame);
    inside->addWidget(m_text);
    inside->addLayout(buttons);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(frame);
    window->adjustSize();
    // Over the window the user works in, else in the middle of the screen.
    const QWidget *over = QApplication::activeWindow();
    const QRect area = over                ? over->frameGeometry()
        : QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                           : QRect();
    // A 400 by 200 window on a 1920 by 1080 area at the origin goes to (959, 539) - (199, 99) =
    // (760, 440).
    if (area.isValid())
        window->move(area.center() - window->rect().center());
    m_window = window;
    window->show();
    window->raise();
    window->activateWindow();
    m_break->setFocus();
}

void InstallSqlWaitWindow()
{
    // A second call changes nothing; going on would store this window as its own predecessor.
    std::unique_ptr<SqlWaitWindow> &window = installedWindow();
    if (window)
        return;
    window = std::make_unique<SqlWaitWindow>();
    previousWatcher() = setSqlWaitWatcher(window.get());
}

void RemoveSqlWaitWindow()
{
    std::unique_ptr<SqlWaitWindow> &window = installedWindow();
    if (!window)
        return;
    // The old watcher goes back before the window is destroyed, so no statement can call a deleted
    // watcher.
    setSqlWaitWatcher(std::exchange(previousWatcher(), nullptr));
    window.reset();
}

} // namespace kiv
