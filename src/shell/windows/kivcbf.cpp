/*
 * Carries the browser window from login to work. Init takes the menu bar off while the login panel
 * shows and keeps it in m_sessionMenu; LeaveLoginPanel gives it back, enlarges the window and
 * swaps the login panel for the work area. Status texts go through SetPanelText to the bar, and
 * the last panel's texts also go to a history form that the first of them creates. Closing a page
 * posts what is being typed and, for the last page, settles unsaved work before the sheet is
 * freed.
 */
#include "shell/windows/kivcbf.h"

#include "env/trootenv.h"
#include "foundation/forms/kivlibforms.h"
#include "foundation/kivmsg.h"
#include "foundation/kivparam.h"
#include "foundation/kivsys.h"
#include "platform/core/clock.h"
#include "platform/core/fileutils.h"
#include "platform/core/numbertext.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/containers/tstatusbar.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/forms/kernel/ttimer.h"
#include "platform/ui/messagebox.h"
#include "shell/dialogs/kivstatf.h"
#include "shell/login/kivusers.h"
#include "shell/modules/kivmdm.h"
#include "shell/modules/kivobjdm.h"

#include <QFontMetrics>

namespace kiv {

using namespace Qt::StringLiterals;

namespace kivcbf {

// Without a root environment or its parameter service the setting's own default is the answer, so
// callers need no check of their own.
QString setting(const TParamSetting &which)
{
    IrParams *params = RootEnv() ? RootEnv()->service<IrParams>() : nullptr;
    return params ? ReadSetting(*params, which) : QString::fromUtf16(which.defaultValue);
}

} // namespace kivcbf

// The first small "x" splits the caption: "800x600 (small)" gives "800" and "600 (small)", the
// second is cut at its blank to "600", and the result is 800 by 600. A blank straight after the
// "x" leaves an empty height, which raises the conversion error.
std::optional<QSize> SizeOfSizeCaption(const QString &caption)
{
    const qsizetype x = caption.indexOf(u'x');
    if (x < 0)
        return std::nullopt;
    QString rest = caption.mid(x + 1);
    if (const qsizetype blank = rest.indexOf(u' '); blank >= 0)
        rest.truncate(blank);
    const int width = StrToInt(caption.left(x));
    const int height = StrToInt(rest);
    return QSize(width, height);
}

// With three panels -1 becomes 2 and -3 becomes 0, while -4 becomes -1 and 3 stays 3, both outside
// and answered with -1. With no panels no index passes.
int StatusPanelSlot(int index, int count)
{
    if (index < 0)
        index += count;
    return index >= 0 && index < count ? index : -1;
}

void TCustomBrowForm::describe(ClassBuilder<TCustomBrowForm> &c)
{
    c.implements<IrStatusPanel>();
    c.method<&TCustomBrowForm::FormCreate>(u"FormCreate"_s);
    c.method<&TCustomBrowForm::ExitActionExecute>(u"ExitActionExecute"_s);
    c.method<&TCustomBrowForm::NextWinActionExecute>(u"NextWinActionExecute"_s);
    c.method<&TCustomBrowForm::PrevWinActionExecute>(u"PrevWinActionExecute"_s);
    c.method<&TCustomBrowForm::CloseAllActionExecute>(u"CloseAllActionExecute"_s);
    c.method<&TCustomBrowForm::ClockTimerTimer>(u"ClockTimerTimer"_s);
    c.method<&TCustomBrowForm::SizeMenuItemClick>(u"SizeMenuItemClick"_s);
    c.method<&TCustomBrowForm::StatusBarMouseUp>(u"StatusBarMouseUp"_s);
    c.method<&TCustomBrowForm::PageControlCloseTabClicked>(u"PageControlCloseTabClicked"_s);
    c.method<&TCustomBrowForm::PageControlAddTabClicked>(u"PageControlAddTabClicked"_s);
    c.field(u"BrowFormPanel"_s, &TCustomBrowForm::BrowFormPanel);
    c.field(u"PageControl"_s, &TCustomBrowForm::PageControl);
    c.field(u"StatusBar"_s, &TCustomBrowForm::StatusBar);
    c.field(u"NewWinAction"_s, &TCustomBrowForm::NewWinAction);
    c.field(u"NextWinAction"_s, &TCustomBrowForm::NextWinAction);
    c.field(u"PrevWinAction"_s, &TCustomBrowForm::PrevWinAction);
    c.field(u"CloseAllAction"_s, &TCustomBrowForm::CloseAllAction);
    c.field(u"ExitAction"_s, &TCustomBrowForm::ExitAction);
    c.field(u"ClockTimer"_s, &TCustomBrowForm::ClockTimer);
    c.field(u"StartToolMenu"_s, &TCustomBrowForm::StartToolMenu);
    c.field(u"WinToolMenu"_s, &TCustomBrowForm::WinToolMenu);
    c.field(u"SizeMenuItem"_s, &TCustomBrowForm::SizeMenuItem);
}

void TCustomBrowForm::Init()
{
    inherited::Init();
    if (BrowFormPanel)
        BrowFormPanel->SetVisible(true);
    // Before the first work window only the login panel is seen: without the session's menus,
    // which need a session.
    if (FormPanel)
        SetClientWidth(FormPanel->Width());
    if (FormPanel && FormPanel->Visible() && Menu()) {
        m_sessionMenu = Menu();
        SetMenu(nullptr);
    }
    // Enabled or disabled for the current user each time a browser window initializes.
    if (MainDM() && MainDM()->DesignAction)
        MainDM()->DesignAction->SetEnabled(PrivilegedUser());
}

void TCustomBrowForm::FormCreate(TObject *sender)
{
    TPassForm::FormCreate(sender);
    // The help file is handed to the application only if it exists on disk; otherwise the
    // application keeps what it had.
    const QString helpFile = kivcbf::setting(settings::kHelpFile);
    if (Application() && !helpFile.isEmpty() && FileExists(helpFile))
        Application()->SetHelpFile(helpFile);
    // The samples have the shape of the texts ClockTimerTimer writes, dd.mm.yyyy and hh:nn:ss,
    // measured in the bar's own font with 8 pixels to spare. A change of format there needs a new
    // sample here.
    if (StatusBar && StatusBar->Panels()->Count() >= 2) {
        const QFontMetrics metrics(StatusBar->Font()->toQFont());
        StatusBar->Panels()->Items(0)->SetWidth(metrics.horizontalAdvance(u"88.88.8888"_s) + 8);
        StatusBar->Panels()->Items(1)->SetWidth(metrics.horizontalAdvance(u"88:88:88"_s) + 8);
    }
}

// The login panel's visibility is the once-only guard: it is hidden near the end, so a later call
// returns at once and leaves a window the user has resized alone.
void TCustomBrowForm::LeaveLoginPanel()
{
    if (!FormPanel || !FormPanel->Visible())
        return;
    // The bar first: giving it back keeps the client height, which would undo the maximize.
    if (TMainMenu *menu = m_sessionMenu.get())
        SetMenu(menu);
    // From here SessionMenu answers with the window's own Menu() again.
    m_sessionMenu.reset();
    SetBorderStyle(TFormBorderStyle::bsSizeable);
    // The screen's size first: without a window manager nothing maximizes the window.
    if (TScreen *screen = Screen(); screen && screen->Width() > 0 && screen->Height() > 0)
        SetBounds(0, 0, screen->Width(), screen->Height());
    SetWindowState(wsMaximized);
    FormPanel->SetVisible(false);
    if (BrowFormPanel)
        BrowFormPanel->SetVisible(true);
}

TMainMenu *TCustomBrowForm::SessionMenu() const
{
    TMainMenu *kept = m_sessionMenu.get();
    return kept ? kept : Menu();
}

void TCustomBrowForm::ExitActionExecute(TObject *)
{
    Close();
}

void TCustomBrowForm::NextWinActionExecute(TObject *)
{
    if (PageControl)
        PageControl->SelectNextPage(true);
}

void TCustomBrowForm::PrevWinActionExecute(TObject *)
{
    if (PageControl)
        PageControl->SelectNextPage(false);
}

void TCustomBrowForm::CloseAllActionExecute(TObject *)
{
    if (AskYesNo(u"Закрыть все окна?"_s) == IDYES)
        FreeAppRoots();
}

void TCustomBrowForm::ClockTimerTimer(TObject *)
{
    if (!statusBarShown())
        return;
    // One reading serves both panels, so around midnight the date and the time still belong to the
    // same moment.
    const TDateTime now = Now();
    SetPanelText(0, FormatDateTimeLocal(u"dd.mm.yyyy"_s, now));
    // In this format "nn" stands for minutes, since "mm" is the month.
    SetPanelText(1, FormatDateTimeLocal(u"hh:nn:ss"_s, now));
}

void TCustomBrowForm::SizeMenuItemClick(TObject *sender)
{
    auto *item = sender && sender->InheritsFrom(TMenuItem::classInfo())
        ? static_cast<TMenuItem *>(sender)
        : nullptr;
    if (!item)
        return;
    // Parsed whole before anything changes: a bad caption leaves the window as it was.
    const std::optional<QSize> size = SizeOfSizeCaption(item->Caption());
    if (!size)
        return;
    // The normal state comes first, so that the client size is given to an ordinary window and not
    // to a maximized one.
    SetWindowState(wsNormal);
    SetClientWidth(size->width());
    SetClientHeight(size->height());
}

void TCustomBrowForm::StatusBarMouseUp(TObject *, TMouseButton button, TShiftState, int, int)
{
    // The history form exists once SetLastPanelText has run; until then a right click does
    // nothing.
    if (button == mbRight && m_statusForm.get())
        ShowModalForm(m_statusForm.get());
}

void TCustomBrowForm::PageControlCloseTabClicked(TObject *sender)
{
    if (!sender || !sender->InheritsFrom(TTabSheet::classInfo()))
        return;
    auto *sheet = static_cast<TTabSheet *>(sender);
    // A row being typed in the window is posted first, as a node change does: freed with the
    // window it was lost. A refused post raises and keeps the window and the typing.
    for (int i = 0; i < sheet->ControlCount(); ++i)
        PostTypedRows(sheet->Controls(i)->Owner());
    // The last window going: the session's unsaved work stayed open on the server, its rows
    // locked, with no window left to save it from. Cancel keeps the window.
    if (PageControl && PageControl->PageCount() <= 1 && !SettleUnsavedWork())
        return;
    sheet->Free();
}

void TCustomBrowForm::PageControlAddTabClicked(TObject *sender)
{
    NewWinActionExecute(sender);
}

bool TCustomBrowForm::statusBarShown() const
{
    return StatusBar && StatusBar->Visible();
}

// A missing bar gives -1, which keeps it apart from a bar with no panels, which gives 0.
int TCustomBrowForm::GetPanelCount()
{
    return StatusBar ? StatusBar->Panels()->Count() : -1;
}

// Reading works on a hidden bar too, unlike writing. A missing bar reads as one blank, an index
// outside the panels as an empty text.
QString TCustomBrowForm::GetPanelText(int index)
{
    if (!StatusBar)
        return u" "_s;
    const int slot = StatusPanelSlot(index, StatusBar->Panels()->Count());
    return slot < 0 ? QString() : StatusBar->Panels()->Items(slot)->Text();
}

void TCustomBrowForm::SetPanelText(int index, const QString &text)
{
    if (!statusBarShown())
        return;
    const int slot = StatusPanelSlot(index, StatusBar->Panels()->Count());
    if (slot < 0)
        return;
    StatusBar->Panels()->Items(slot)->SetText(text);
    // Painted at once, so the text is seen even when the caller goes on with long work before
    // messages are handled again.
    StatusBar->Repaint();
}

QString TCustomBrowForm::GetLastPanelText()
{
    return GetPanelText(-1);
}

// The history takes the line even when the bar is hidden or missing and SetPanelText drops it. The
// form belongs to the application and is held weakly: if it is freed, the next text makes a new
// one.
void TCustomBrowForm::SetLastPanelText(const QString &text)
{
    SetPanelText(-1, text);
    if (!m_statusForm.get())
        m_statusForm = TStatusForm::Create(Application());
    AddStatusLine(m_statusForm.get(), text);
}

} // namespace kiv
