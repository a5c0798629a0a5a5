#pragma once

#include "shell/kivmainf.h"

namespace kiv {

class TAction;
class TPageControl;
class TStatusBar;

// The browser window: beside the login panel (aligned left) the page control in which every
// work window is a page, and a status bar that starts hidden.
class TCustomBrowForm : public TMainForm
{
    KIV_CLASS(TCustomBrowForm, TMainForm)

public:
    static void describe(ClassBuilder<TCustomBrowForm> &c);

    void ExitActionExecute(TObject *sender);
    // A page's close button frees the page, and its work window with it.
    void PageControlCloseTabClicked(TObject *sender);
    // The add-tab button opens a work window, as "Новое" does.
    void PageControlAddTabClicked(TObject *sender);

    TPanel *BrowFormPanel = nullptr;
    TPageControl *PageControl = nullptr;
    TStatusBar *StatusBar = nullptr;
    TAction *NewWinAction = nullptr;
    TAction *ExitAction = nullptr;

protected:
    using TMainForm::TMainForm;

    void Init() override;
};

} // namespace kiv
