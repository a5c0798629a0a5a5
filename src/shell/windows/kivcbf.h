#pragma once

#include "shell/windows/kivmainf.h"

#include <optional>

namespace kiv {

class TAction;
class TMainMenu;
class TMenuItem;
class TPageControl;
class TPopupMenu;
class TStatusBar;
class TStatusForm;
class TTimer;

// The client size a window-size item's caption gives: the number before the "x" and the one
// after it up to the first blank. Nothing for a caption without "x"; a part that is not a
// number raises the conversion error.
std::optional<QSize> SizeOfSizeCaption(const QString &caption);

// Where a status-panel index points among `count` panels (a negative one counts from the end);
// -1 outside them.
int StatusPanelSlot(int index, int count);

// The browser window: beside the login panel (aligned left) the page control in which every
// work window is a page, and a status bar that starts hidden, with the date, the time and the
// last status text.
class TCustomBrowForm : public TMainForm, public IrStatusPanel
{
    KIV_CLASS(TCustomBrowForm, TMainForm)

public:
    static void describe(ClassBuilder<TCustomBrowForm> &c);

    void FormCreate(TObject *sender);
    void ExitActionExecute(TObject *sender);
    void NextWinActionExecute(TObject *sender);
    void PrevWinActionExecute(TObject *sender);
    // Asks first; Yes frees every root of the application, the window stays.
    void CloseAllActionExecute(TObject *sender);
    void ClockTimerTimer(TObject *sender);
    void SizeMenuItemClick(TObject *sender);
    // A right click shows the status history once there is one.
    void StatusBarMouseUp(TObject *sender, TMouseButton button, TShiftState shift, int x, int y);
    // A page's close button frees the page, and its work window with it.
    void PageControlCloseTabClicked(TObject *sender);
    // The add-tab button opens a work window, as "Новое" does.
    void PageControlAddTabClicked(TObject *sender);
    // The first work window ends the login: the panel goes, the window is maximized and the
    // session's menu bar comes. Nothing once the panel is hidden.
    void LeaveLoginPanel();
    // The window's main menu, also while the login panel keeps it off the window.
    TMainMenu *SessionMenu() const;

    // IrStatusPanel
    int GetPanelCount() override;
    QString GetPanelText(int index) override;
    void SetPanelText(int index, const QString &text) override;
    QString GetLastPanelText() override;
    void SetLastPanelText(const QString &text) override;

    // The status history, made by the first status text; nil before.
    TStatusForm *StatusForm() const { return m_statusForm.get(); }

    TPanel *BrowFormPanel = nullptr;
    TPageControl *PageControl = nullptr;
    TStatusBar *StatusBar = nullptr;
    TAction *NewWinAction = nullptr;
    TAction *NextWinAction = nullptr;
    TAction *PrevWinAction = nullptr;
    TAction *CloseAllAction = nullptr;
    TAction *ExitAction = nullptr;
    TTimer *ClockTimer = nullptr;
    TPopupMenu *StartToolMenu = nullptr;
    TPopupMenu *WinToolMenu = nullptr;
    TMenuItem *SizeMenuItem = nullptr;

protected:
    using TMainForm::TMainForm;

    void Init() override;

private:
    bool statusBarShown() const;

    WeakRef<TStatusForm> m_statusForm;
    // The main menu, kept off the window while the login panel shows.
    WeakRef<TMainMenu> m_sessionMenu;
};

} // namespace kiv
