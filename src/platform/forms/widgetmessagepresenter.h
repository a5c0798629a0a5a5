#pragma once

#include "platform/ui/messagebox.h"

#include <QMessageBox>

#include <memory>

namespace kiv {

// Shows the questions as Qt message boxes with Russian buttons. The boxes are built apart from
// showing them, so their buttons, icons and answers can be checked without a dialog on screen.
class WidgetMessagePresenter : public MessagePresenter
{
public:
    int messageBox(const QString &text, const QString &caption, int flags) override;
    int messageDialog(const QString &text, const QString &caption, TMsgDlgType type,
        TMsgDlgButtons buttons) override;

    // Flags decide buttons (the low four bits), icon (the next four) and default button (the
    // next four): 36 is "Да", "Нет" with the question icon, "Да" the default.
    static std::unique_ptr<QMessageBox> createMessageBox(
        const QString &text, const QString &caption, int flags, QWidget *parent = nullptr);
    // The buttons in the order of TMsgDlgBtn; the default is "Да", else "ОК", else the first.
    static std::unique_ptr<QMessageBox> createMessageDialog(const QString &text,
        const QString &caption, TMsgDlgType type, TMsgDlgButtons buttons,
        QWidget *parent = nullptr);
    // The answer of the clicked button; IDCANCEL (mrCancel) when the box closed without one.
    static int answerOf(const QMessageBox &box);
    // The active modal window, else the active window: the box is centred over it.
    static QWidget *parentWindow();
};

} // namespace kiv
