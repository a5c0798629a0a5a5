#pragma once

#include "platform/classes/typeinfo.h"
#include "platform/ui/tcolor.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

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

// The file dialogs' options, all kept in their order; the presenter applies seven of them
// (ofAllowMultiSelect, ofFileMustExist, ofOverwritePrompt, ofForceShowHidden, ofHideReadOnly,
// ofEnableSizing) and the dialog component the seventh (ofNoChangeDir).
KIV_ENUM(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp,
    ofNoValidate, ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist,
    ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton,
    ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing,
    ofDontAddToRecent, ofForceShowHidden, ofViewDetail, ofAutoPreview)
KIV_SET(TOpenOptions, TOpenOption)
KIV_ENUM(TColorDialogOption, cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor)
KIV_SET(TColorDialogOptions, TColorDialogOption)
KIV_ENUM(TFontDialogOption, fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly,
    fdForceFontExist, fdNoFaceSel, fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel,
    fdNoVectorFonts, fdShowHelp, fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton)
KIV_SET(TFontDialogOptions, TFontDialogOption)
KIV_ENUM(TFindOption, frDown, frFindNext, frHideMatchCase, frHideWholeWord, frHideUpDown,
    frMatchCase, frDisableMatchCase, frDisableUpDown, frDisableWholeWord, frReplace, frReplaceAll,
    frWholeWord, frShowHelp)
KIV_SET(TFindOptions, TFindOption)

// Where a dialog appears on the screen: its top-left corner; -1 in both centres it.
struct DialogPosition
{
    int x = -1;
    int y = -1;
    bool centred() const { return x == -1 && y == -1; }
    friend bool operator==(const DialogPosition &, const DialogPosition &) = default;
};

// One "description|mask" pair of a file dialog's filter; masks are separated by ";".
struct FileFilter
{
    QString description;
    QString mask;
    friend bool operator==(const FileFilter &, const FileFilter &) = default;
};

// The filter text "text|mask|text|mask" as pairs; a pair without a mask is dropped.
QList<FileFilter> parseFileFilter(const QString &filter);

struct FileDialogRequest
{
    bool save = false;
    QString title; // empty: "Открыть" or "Сохранить как"
    QString fileName; // the name to start with
    QString initialDir;
    QString defaultExt; // without the dot
    QList<FileFilter> filters;
    int filterIndex = 1; // 1-based, within filters
    TOpenOptions options;
    QStringList history;
};

// The confirmed answer of a file dialog.
struct FileDialogAnswer
{
    QStringList names;
    int filterIndex = 1;
    bool readOnly = false; // the "read-only" check the open dialog shows without ofHideReadOnly
};

struct ColorDialogRequest
{
    TColor color = clBlack;
    TColorDialogOptions options;
    QStringList customColors; // "ColorA=RRGGBB" ... "ColorP=..." as the dialog keeps them
};

// A font as the font dialog edits it; Height as a stored font has it (negative: pixels).
struct FontChoice
{
    QString name;
    int height = 0;
    TColor color = clWindowText;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    friend bool operator==(const FontChoice &, const FontChoice &) = default;
};

struct FontDialogRequest
{
    FontChoice font;
    TFontDialogOptions options;
    int minFontSize = 0;
    int maxFontSize = 0;
};

struct FindDialogRequest
{
    bool replace = false;
    QString findText;
    QString replaceText;
    TFindOptions options;
    DialogPosition position;
};

// What a shown find or replace dialog hands back: a request (its Options carry frFindNext,
// frReplace or frReplaceAll) or its closing.
struct FindDialogEvent
{
    enum Kind {
        Find,
        Replace,
        Closed,
    };
    Kind kind = Find;
    QString findText;
    QString replaceText;
    TFindOptions options;
};
using FindDialogSink = std::function<void(const FindDialogEvent &)>;

// A modeless dialog the presenter shows and the caller keeps: freeing it closes the dialog.
class ModelessDialog
{
public:
    virtual ~ModelessDialog() = default;
    virtual void close() = 0;
    virtual void activate() = 0;
    virtual bool shown() const = 0;
    virtual DialogPosition position() const = 0;
    virtual void move(const DialogPosition &position) = 0;
};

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
    // The same at a position (-1, -1: centred).
    virtual int messageDialogAt(const QString &text, const QString &caption, TMsgDlgType type,
        TMsgDlgButtons buttons, const DialogPosition &position)
        = 0;
    // Confirmed: value holds the entered text; cancelled: value is left as it was.
    virtual bool inputQuery(const QString &caption, const QString &prompt, QString &value) = 0;
    // Confirmed: the chosen names (at least one) and the filter chosen.
    virtual bool fileDialog(const FileDialogRequest &request, FileDialogAnswer &answer) = 0;
    virtual bool colorDialog(const ColorDialogRequest &request, TColor &color) = 0;
    virtual bool fontDialog(const FontDialogRequest &request, FontChoice &font) = 0;
    // Shows the dialog and returns at once; its requests and its closing reach the sink later.
    // Nothing shown: nullptr.
    virtual std::unique_ptr<ModelessDialog> showFindDialog(
        const FindDialogRequest &request, FindDialogSink sink)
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
    int messageDialogAt(const QString &text, const QString &caption, TMsgDlgType type,
        TMsgDlgButtons buttons, const DialogPosition &position) override;
    // Nothing is entered, chosen or shown: every dialog answers as cancelled.
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;
    bool fileDialog(const FileDialogRequest &request, FileDialogAnswer &answer) override;
    bool colorDialog(const ColorDialogRequest &request, TColor &color) override;
    bool fontDialog(const FontDialogRequest &request, FontChoice &font) override;
    std::unique_ptr<ModelessDialog> showFindDialog(
        const FindDialogRequest &request, FindDialogSink sink) override;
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
// The message dialog with its top-left corner at x, y (-1, -1: centred).
int MessageDlgPos(
    const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext, int x, int y);
// The plain message window: the application's name as caption, no icon, one OK button.
void ShowMessage(const QString &text);
void ShowMessagePos(const QString &text, int x, int y);
// The entered text, or defaultText when cancelled.
QString InputBox(const QString &caption, const QString &prompt, const QString &defaultText);
// The box preset with value; confirmed: true and value holds the entered text; cancelled: false
// and value unchanged.
bool InputQuery(const QString &caption, const QString &prompt, QString &value);
// A message dialog button's Russian caption and the modal result it gives ("Справка" none).
QString messageButtonCaption(TMsgDlgBtn button);
int messageButtonResult(TMsgDlgBtn button);
// "Предупреждение", "Ошибка", "Информация", "Подтверждение"; the application's name for
// mtCustom.
QString messageDialogCaption(TMsgDlgType type);

} // namespace kiv
