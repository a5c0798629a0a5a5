/*
 * Prepares the browser window and answers its page and exit commands. Init shows the browser
 * panel, narrows the window to the login panel and sets the design action from the login flags.
 * Later, page events free a page or pass on to the handler that opens a work window.
 */
#include "shell/kivcbf.h"

#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/containers/tstatusbar.h"
#include "shell/kivmdm.h"
#include "shell/kivusers.h"

namespace kiv {

void TCustomBrowForm::describe(ClassBuilder<TCustomBrowForm> &c)
{
    c.method<&TCustomBrowForm::ExitActionExecute>(QStringLiteral("ExitActionExecute"));
    c.method<&TCustomBrowForm::PageControlCloseTabClicked>(
        QStringLiteral("PageControlCloseTabClicked"));
    c.method<&TCustomBrowForm::PageControlAddTabClicked>(
        QStringLiteral("PageControlAddTabClicked"));
    c.field(QStringLiteral("BrowFormPanel"), &TCustomBrowForm::BrowFormPanel);
    c.field(QStringLiteral("PageControl"), &TCustomBrowForm::PageControl);
    c.field(QStringLiteral("StatusBar"), &TCustomBrowForm::StatusBar);
    c.field(QStringLiteral("NewWinAction"), &TCustomBrowForm::NewWinAction);
    c.field(QStringLiteral("ExitAction"), &TCustomBrowForm::ExitAction);
}

void TCustomBrowForm::Init()
{
    inherited::Init();
    if (BrowFormPanel)
        BrowFormPanel->SetVisible(true);
    // Before the first work window only the login panel is seen.
    if (FormPanel)
        SetClientWidth(FormPanel->Width());
    // The privilege is read at this moment only; login flags set afterwards do not reach the
    // action from here. The main data module may not exist yet, hence the check.
    if (MainDM() && MainDM()->DesignAction)
        MainDM()->DesignAction->SetEnabled(PrivilegedUser());
}

void TCustomBrowForm::ExitActionExecute(TObject *)
{
    Close();
}

void TCustomBrowForm::PageControlCloseTabClicked(TObject *sender)
{
    // Only a tab sheet is freed; a nil sender or any other object is ignored.
    if (sender && sender->InheritsFrom(TTabSheet::classInfo()))
        sender->Free();
}

void TCustomBrowForm::PageControlAddTabClicked(TObject *sender)
{
    NewWinActionExecute(sender);
}

} // namespace kiv
