#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"
#include "platform/ui/messagebox.h"

#include <memory>

namespace kiv {

class TFont;
class TStringList;
class TStrings;

KIV_ENUM(TFontDialogDevice, fdScreen, fdPrinter, fdBoth)

// What the common dialogs share. Execute shows the dialog through the message presenter and
// answers whether the user confirmed it; with no presenter installed (a batch run) nothing is
// shown and Execute answers false. OnShow fires before the dialog shows, OnClose after it closed.
class TCommonDialog : public TComponent
{
    KIV_CLASS(TCommonDialog, TComponent)

public:
    static void describe(ClassBuilder<TCommonDialog> &c);

    virtual bool Execute() { return false; }
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool ctl3D) { m_ctl3D = ctl3D; }
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int context) { m_helpContext = context; }

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

protected:
    explicit TCommonDialog(TComponent *owner);
    virtual void DoShow();
    virtual void DoClose();

private:
    bool m_ctl3D = true;
    int m_helpContext = 0;
};

// The open dialog. Filter is "text|mask|text|mask" (a description without a mask is left
// out), FilterIndex counts from 1 (outside the filters the first is offered) and comes back as
// the filter chosen. All 24 options are kept; seven act (see TOpenOption). After a confirmed
// Execute, Files holds the chosen names and FileName the first; without ofNoChangeDir the
// program's current folder becomes the folder of that name.
class TOpenDialog : public TCommonDialog
{
    KIV_CLASS(TOpenDialog, TCommonDialog)

public:
    static void describe(ClassBuilder<TOpenDialog> &c);

    bool Execute() override;

    const QString &DefaultExt() const { return m_defaultExt; }
    void SetDefaultExt(const QString &ext) { m_defaultExt = ext; }
    const QString &FileName() const { return m_fileName; }
    void SetFileName(const QString &name) { m_fileName = name; }
    const QString &Filter() const { return m_filter; }
    void SetFilter(const QString &filter) { m_filter = filter; }
    int FilterIndex() const { return m_filterIndex; }
    void SetFilterIndex(int index) { m_filterIndex = index; }
    const QString &InitialDir() const { return m_initialDir; }
    void SetInitialDir(const QString &dir) { m_initialDir = dir; }
    TOpenOptions Options() const { return m_options; }
    void SetOptions(TOpenOptions options) { m_options = options; }
    const QString &Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }
    // The chosen names (the dialog's own list).
    TStrings *Files() const;
    TStrings *HistoryList() const;
    // Copies the given list.
    void SetHistoryList(TStrings *list);

    // What Execute hands to the presenter.
    FileDialogRequest request() const;

protected:
    explicit TOpenDialog(TComponent *owner);
    ~TOpenDialog() override;
    virtual bool saving() const { return false; }

private:
    QString m_defaultExt;
    QString m_fileName;
    QString m_filter;
    int m_filterIndex = 1;
    QString m_initialDir;
    TOpenOptions m_options {ofHideReadOnly, ofEnableSizing};
    QString m_title;
    std::unique_ptr<TStringList> m_files;
    std::unique_ptr<TStringList> m_historyList;
};

// The open dialog asking for a name to save under; ofOverwritePrompt asks before a file is
// replaced.
class TSaveDialog : public TOpenDialog
{
    KIV_CLASS(TSaveDialog, TOpenDialog)

public:
    static void describe(ClassBuilder<TSaveDialog> &) { }

protected:
    using TOpenDialog::TOpenDialog;
    bool saving() const override { return true; }
};

// Chooses a colour, starting from Color; confirmed, Color holds the choice.
class TColorDialog : public TCommonDialog
{
    KIV_CLASS(TColorDialog, TCommonDialog)

public:
    static void describe(ClassBuilder<TColorDialog> &c);

    bool Execute() override;

    TColor Color() const { return m_color; }
    void SetColor(TColor color) { m_color = color; }
    TStrings *CustomColors() const;
    void SetCustomColors(TStrings *colors);
    TColorDialogOptions Options() const { return m_options; }
    void SetOptions(TColorDialogOptions options) { m_options = options; }

protected:
    explicit TColorDialog(TComponent *owner);
    ~TColorDialog() override;

private:
    TColor m_color = clBlack;
    std::unique_ptr<TStringList> m_customColors;
    TColorDialogOptions m_options;
};

// Chooses a font, starting from Font; confirmed, Font holds the choice (its colour kept).
class TFontDialog : public TCommonDialog
{
    KIV_CLASS(TFontDialog, TCommonDialog)

public:
    static void describe(ClassBuilder<TFontDialog> &c);

    bool Execute() override;

    TFont *Font() const { return m_font.get(); }
    void SetFont(TFont *font);
    TFontDialogDevice Device() const { return m_device; }
    void SetDevice(TFontDialogDevice device) { m_device = device; }
    int MinFontSize() const { return m_minFontSize; }
    void SetMinFontSize(int size) { m_minFontSize = size; }
    int MaxFontSize() const { return m_maxFontSize; }
    void SetMaxFontSize(int size) { m_maxFontSize = size; }
    TFontDialogOptions Options() const { return m_options; }
    void SetOptions(TFontDialogOptions options) { m_options = options; }

protected:
    explicit TFontDialog(TComponent *owner);
    ~TFontDialog() override;

private:
    std::unique_ptr<TFont> m_font;
    TFontDialogDevice m_device = fdScreen;
    int m_minFontSize = 0;
    int m_maxFontSize = 0;
    TFontDialogOptions m_options {fdEffects};
};

// The modeless find dialog: Execute shows it and returns at once (true when shown); each
// request of the user later sets FindText and Options and fires OnFind. Handle is 0 while the
// dialog is not shown; CloseDialog closes it (OnClose fires as when the user closes it). Left
// and Top are the dialog's screen position (-1: centred).
class TFindDialog : public TCommonDialog
{
    KIV_CLASS(TFindDialog, TCommonDialog)

public:
    static void describe(ClassBuilder<TFindDialog> &c);

    bool Execute() override;
    void CloseDialog();

    const QString &FindText() const { return m_findText; }
    void SetFindText(const QString &text) { m_findText = text; }
    TFindOptions Options() const { return m_options; }
    void SetOptions(TFindOptions options) { m_options = options; }
    int Left() const;
    void SetLeft(int left);
    int Top() const;
    void SetTop(int top);
    // Nonzero while the dialog is shown.
    qintptr Handle() const;

    TNotifyEvent OnFind;

protected:
    explicit TFindDialog(TComponent *owner);
    ~TFindDialog() override;
    void BeforeDestruction() override;
    virtual bool replacing() const { return false; }
    virtual void Find();
    virtual void Replace() { }
    FindDialogRequest request() const;

    QString m_replaceText;

private:
    void received(const FindDialogEvent &event);
    void moveTo(DialogPosition position);

    QString m_findText;
    TFindOptions m_options {frDown};
    DialogPosition m_position;
    std::unique_ptr<ModelessDialog> m_dialog;
    qintptr m_handle = 0;
};

// The find dialog with a replacement: "Заменить" and "Заменить все" set ReplaceText and Options
// (frReplace or frReplaceAll) and fire OnReplace.
class TReplaceDialog : public TFindDialog
{
    KIV_CLASS(TReplaceDialog, TFindDialog)

public:
    static void describe(ClassBuilder<TReplaceDialog> &c);

    const QString &ReplaceText() const { return m_replaceText; }
    void SetReplaceText(const QString &text) { m_replaceText = text; }

    TNotifyEvent OnReplace;

protected:
    using TFindDialog::TFindDialog;
    bool replacing() const override { return true; }
    void Replace() override;
};

} // namespace kiv
