#pragma once

#include "platform/classes/typeinfo.h"

#include <QString>

#include <functional>

namespace kiv {

// The application message box: flags and answers are the Windows numbers, which the system logs.
inline constexpr int MB_OK = 0x0;
inline constexpr int MB_OKCANCEL = 0x1;
inline constexpr int MB_ABORTRETRYIGNORE = 0x2;
inline constexpr int MB_YESNOCANCEL = 0x3;
inline constexpr int MB_YESNO = 0x4;
inline constexpr int MB_RETRYCANCEL = 0x5;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int MB_ICONQUESTION = 0x20;
inline constexpr int MB_ICONWARNING = 0x30;
inline constexpr int MB_ICONINFORMATION = 0x40;
inline constexpr int MB_DEFBUTTON2 = 0x100;
inline constexpr int MB_DEFBUTTON3 = 0x200;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The message dialog: its kind, its buttons and the modal results they give.
KIV_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
KIV_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll,
    mbYesToAll, mbHelp, mbClose)
KIV_SET(TMsgDlgButtons, TMsgDlgBtn)

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrAll = 8;
inline constexpr int mrNoToAll = 9;
inline constexpr int mrYesToAll = 10;
inline constexpr int mrClose = 11;

// The one way the system asks the user anything: the program installs the presenter that shows
// Qt dialogs, tests install one that answers. Calls block until answered.
class MessagePresenter
{
public:
    virtual ~MessagePresenter() = default;
    // Answers IDOK ... IDNO.
    virtual int messageBox(const QString &text, const QString &caption, int flags) = 0;
    // Answers a modal result (mrOk ... mrClose).
    virtual int messageDialog(
        const QString &text, const QString &caption, TMsgDlgType type, TMsgDlgButtons buttons)
        = 0;
};

// What answers when no presenter is installed (a run without a display): each question is
// written to standard error and to the message log, and answered as a box closed without a
// button is (IDCANCEL, mrCancel), so that nothing is confirmed that nobody saw.
class UnattendedMessagePresenter : public MessagePresenter
{
public:
    int messageBox(const QString &text, const QString &caption, int flags) override;
    int messageDialog(const QString &text, const QString &caption, TMsgDlgType type,
        TMsgDlgButtons buttons) override;
};

// The installed presenter, or the unattended one.
MessagePresenter &messagePresenter();
// Not owned; nullptr restores the unattended presenter.
void setMessagePresenter(MessagePresenter *presenter);

// Where the unattended presenter records each question with its answer (the diagnostic log,
// installed at start-up); empty: standard error only.
using MessageLogHook
    = std::function<void(const QString &text, const QString &caption, int flags, int answer)>;
void setUnattendedMessageLog(MessageLogHook hook);

// Installs a presenter for the lifetime of the object and restores the previous one after.
class ScopedMessagePresenter
{
public:
    explicit ScopedMessagePresenter(MessagePresenter &presenter);
    ~ScopedMessagePresenter();
    ScopedMessagePresenter(const ScopedMessagePresenter &) = delete;
    ScopedMessagePresenter &operator=(const ScopedMessagePresenter &) = delete;

private:
    MessagePresenter *m_previous;
};

// The application message box, shown modally over the main window by the widget presenter.
int MessageBox(const QString &text, const QString &caption, int flags);
// The message dialog with the caption of its kind; helpContext is accepted and not used.
int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);
// The plain message window: the application's name as caption, no icon, one OK button.
void ShowMessage(const QString &text);
// "Предупреждение", "Ошибка", "Информация", "Подтверждение"; the application's name for
// mtCustom.
QString messageDialogCaption(TMsgDlgType type);

} // namespace kiv
