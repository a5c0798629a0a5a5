#include "platform/ui/messagebox.h"

#include <QCoreApplication>

#include <cstdio>

namespace kiv {

namespace {

MessagePresenter *&installed()
{
    static MessagePresenter *presenter = nullptr;
    return presenter;
}

MessageLogHook &unattendedLog()
{
    static MessageLogHook hook;
    return hook;
}

// One line per question on standard error, then the log record; the answer is always Cancel.
int answerUnattended(const QString &text, const QString &caption, int flags, int answer)
{
    const QString line = caption + QStringLiteral(": ") + text
        + QStringLiteral(" [нет окна для ответа: Отмена]\n");
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
    if (const MessageLogHook &hook = unattendedLog())
        hook(text, caption, flags, answer);
    return answer;
}

} // namespace

int UnattendedMessagePresenter::messageBox(const QString &text, const QString &caption, int flags)
{
    return answerUnattended(text, caption, flags, IDCANCEL);
}

int UnattendedMessagePresenter::messageDialog(
    const QString &text, const QString &caption, TMsgDlgType, TMsgDlgButtons)
{
    return answerUnattended(text, caption, 0, mrCancel);
}

void setUnattendedMessageLog(MessageLogHook hook)
{
    unattendedLog() = std::move(hook);
}

MessagePresenter &messagePresenter()
{
    static UnattendedMessagePresenter unattended;
    MessagePresenter *presenter = installed();
    return presenter ? *presenter : unattended;
}

void setMessagePresenter(MessagePresenter *presenter)
{
    installed() = presenter;
}

ScopedMessagePresenter::ScopedMessagePresenter(MessagePresenter &presenter)
    : m_previous(installed())
{
    installed() = &presenter;
}

ScopedMessagePresenter::~ScopedMessagePresenter()
{
    installed() = m_previous;
}

int MessageBox(const QString &text, const QString &caption, int flags)
{
    return messagePresenter().messageBox(text, caption, flags);
}

int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext)
{
    Q_UNUSED(helpContext);
    return messagePresenter().messageDialog(text, messageDialogCaption(type), type, buttons);
}

void ShowMessage(const QString &text)
{
    MessageDlg(text, mtCustom, TMsgDlgButtons {mbOK});
}

QString messageDialogCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStringLiteral("Предупреждение");
    case mtError:
        return QStringLiteral("Ошибка");
    case mtInformation:
        return QStringLiteral("Информация");
    case mtConfirmation:
        return QStringLiteral("Подтверждение");
    case mtCustom:
        break;
    }
    return QCoreApplication::applicationName();
}

} // namespace kiv
