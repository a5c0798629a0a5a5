/*
 * Sends each message box to whichever presenter is installed, and to a widget-based one while none
 * is. MessageBox and MessageDlg ask messagePresenter() at every call, so a replacement takes
 * effect from the next message on. setMessagePresenter and ScopedMessagePresenter write the same
 * pointer and take no ownership.
 */
#include "platform/forms/messagebox.h"

#include "platform/forms/widgetmessagepresenter.h"

#include <QCoreApplication>

namespace kiv {

namespace {

// Hands out the pointer by reference so that callers can assign it; being a local static, it is
// ready on first use, even during static initialisation.
MessagePresenter *&installedPresenter()
{
    static MessagePresenter *presenter = nullptr;
    return presenter;
}

} // namespace

MessagePresenter &messagePresenter()
{
    static WidgetMessagePresenter widgets;
    MessagePresenter *presenter = installedPresenter();
    return presenter ? *presenter : widgets;
}

void setMessagePresenter(MessagePresenter *presenter)
{
    installedPresenter() = presenter;
}

ScopedMessagePresenter::ScopedMessagePresenter(MessagePresenter &presenter)
    : m_previous(installedPresenter())
{
    installedPresenter() = &presenter;
}

ScopedMessagePresenter::~ScopedMessagePresenter()
{
    // Puts back what the constructor found, null included, so nested scopes must end in reverse
    // order.
    installedPresenter() = m_previous;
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
