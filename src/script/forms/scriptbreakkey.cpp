#include "script/forms/scriptbreakkey.h"

#include "platform/core/deferredwork.h"
#include "script/app/longrun.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScopedValueRollback>

#include <memory>
#include <utility>
#include <vector>

namespace kiv {

namespace {

bool isBreakKey(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Escape)
        return modifiers == Qt::NoModifier;
    // Ctrl+Pause reads as Break (or Cancel) on most keyboards.
    return (key.key() == Qt::Key_Pause || key.key() == Qt::Key_Cancel)
        && modifiers.testFlag(Qt::ControlModifier);
}

bool isHeldInput(const QEvent &event)
{
    if (event.isInputEvent())
        return true;
    switch (event.type()) {
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::Shortcut:
        return true;
    case QEvent::Close:
        // The window's close button; a close the program asks for itself goes through.
        return event.spontaneous();
    default:
        return false;
    }
}

// Takes the user's input while it is installed: the break key is noted, the rest kept to be
// posted again afterwards, in the order it came.
class InputHold : public QObject
{
public:
    bool breakKey = false;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (!isHeldInput(*event))
            return false;
        if (event->type() == QEvent::KeyPress && isBreakKey(*static_cast<QKeyEvent *>(event))) {
            breakKey = true;
            return true;
        }
        // The answer to a shortcut check is "not taken": the key itself is held.
        if (event->type() == QEvent::ShortcutOverride)
            return true;
        held.emplace_back(receiver, event->clone());
        return true;
    }
};

} // namespace

bool TakeScriptBreakKey()
{
    static bool inside = false;
    if (inside || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QScopedValueRollback guard(inside, true);
    // The program's own deferred work waits for the run's end, as it would have without the poll.
    const DeferredWorkHold deferred;
    InputHold hold;
    QCoreApplication::instance()->installEventFilter(&hold);
    QCoreApplication::processEvents(
        QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
    QCoreApplication::instance()->removeEventFilter(&hold);
    for (auto &[receiver, event] : hold.held)
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
    return hold.breakKey;
}

void AskToStopScriptRun(std::int64_t turns)
{
    AskToStopLongRun(turns, TakeScriptBreakKey());
}

} // namespace kiv
