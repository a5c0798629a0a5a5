#pragma once

#include "platform/ui/messagebox.h"

#include <QMessageBox>

#include <memory>

class QColorDialog;
class QFileDialog;
class QFontDialog;
class QInputDialog;

namespace kiv {

class FindDialogWindow;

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
    int messageDialogAt(const QString &text, const QString &caption, TMsgDlgType type,
        TMsgDlgButtons buttons, const DialogPosition &position) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;
    bool fileDialog(const FileDialogRequest &request, FileDialogAnswer &answer) override;
    bool colorDialog(const ColorDialogRequest &request, TColor &color) override;
    bool fontDialog(const FontDialogRequest &request, FontChoice &font) override;
    std::unique_ptr<ModelessDialog> showFindDialog(
        const FindDialogRequest &request, FindDialogSink sink) override;

    // Puts a dialog's top-left corner at the position; a centred one is left to Qt.
    static void placeDialog(QWidget &dialog, const DialogPosition &position);
    // "ОК" and "Отмена" under the prompt, the value in the edit.
    static std::unique_ptr<QInputDialog> createInputDialog(const QString &caption,
        const QString &prompt, const QString &value, QWidget *parent = nullptr);
    // The input dialog with the typed text masked and nothing preset.
    static std::unique_ptr<QInputDialog> createPasswordDialog(
        const QString &caption, const QString &prompt, QWidget *parent = nullptr);
    // Qt's own dialog (never the desktop's), with the request's options turned into its
    // settings: ofAllowMultiSelect and ofFileMustExist the file mode, ofOverwritePrompt the
    // overwrite question, ofForceShowHidden hidden files listed, ofEnableSizing the size grip
    // and a free size, and without ofHideReadOnly a "Только для чтения" check (objectName
    // "kivReadOnly") holding ofReadOnly.
    static std::unique_ptr<QFileDialog> createFileDialog(
        const FileDialogRequest &request, QWidget *parent = nullptr);
    // The filter texts the file dialog lists: "description (masks)".
    static QStringList nameFilters(const QList<FileFilter> &filters);
    static FileDialogAnswer fileAnswerOf(
        const QFileDialog &dialog, const FileDialogRequest &request);
    static std::unique_ptr<QColorDialog> createColorDialog(
        const ColorDialogRequest &request, QWidget *parent = nullptr);
    static std::unique_ptr<QFontDialog> createFontDialog(
        const FontDialogRequest &request, QWidget *parent = nullptr);
    // The chosen Qt font in the terms of a stored font; the colour stays the request's.
    static FontChoice fontChoiceOf(const QFont &font, const FontChoice &from);
    static std::unique_ptr<FindDialogWindow> createFindDialog(
        const FindDialogRequest &request, QWidget *parent = nullptr);

    // The answer of the clicked button; IDCANCEL (mrCancel) when the box closed without one.
    static int answerOf(const QMessageBox &box);
    // The active modal window, else the active window: the box is centred over it.
    static QWidget *parentWindow();
};

// Asks for a password in a modal masked dialog over the active window: confirmed, true with the
// typed text in password; cancelled, false and password unchanged.
bool PasswordQuery(const QString &caption, const QString &prompt, QString &password);

} // namespace kiv
