#include "platform/forms/kernel/tcustomform.h"

#include "platform/core/deferredwork.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/kernel/controlmessages.h"
#include "platform/forms/kernel/controlwidget.h"
#include "platform/forms/kernel/formresources.h"
#include "platform/forms/kernel/formsmessages.h"
#include "platform/forms/kernel/postmessage.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/ui/exceptionboundary.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMargins>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <map>

namespace kiv {

namespace {

// The menu bar's height at 96 dpi, fixed so that the client area does not depend on the style.
constexpr int kMenuBarHeight = 20;

// Taller only where the font needs it (a machine without the program's font falls back to one
// with a taller line): a bar lower than its items moves every item into its "»" button.
int menuBarHeight(const TMainMenu *menu)
{
    const QMenuBar *bar = menu ? menu->menuBar() : nullptr;
    return bar ? bar->height() : kMenuBarHeight;
}

std::map<int, TShortCutHandler> &shortCutHandlers()
{
    static std::map<int, TShortCutHandler> handlers;
    return handlers;
}

QString nameOf(const TComponent *component)
{
    return component->Name().isEmpty() ? component->ClassName() : component->Name();
}

bool fixedSize(TFormBorderStyle style)
{
    return style == TFormBorderStyle::bsSingle || style == TFormBorderStyle::bsDialog
        || style == TFormBorderStyle::bsToolWindow;
}

} // namespace

const TypeInfo *ValueTraits<TWMKey>::type()
{
    static const TypeInfo info = TypeInfo::string(QStringLiteral("TWMKey"), tkRecord);
    return &info;
}

int RegisterShortCutHandler(TShortCutHandler handler)
{
    static int lastId = 0;
    shortCutHandlers().emplace(++lastId, std::move(handler));
    return lastId;
}

void UnregisterShortCutHandler(int id)
{
    shortCutHandlers().erase(id);
}

void TCustomForm::describe(ClassBuilder<TCustomForm> &c)
{
    // The inner size is stored; the outer one follows from it.
    c.inheritedProp(QStringLiteral("Width")).stored(false);
    c.inheritedProp(QStringLiteral("Height")).stored(false);
    c.inheritedProp(QStringLiteral("Visible")).defaultValue(false);
    c.prop(QStringLiteral("ActiveControl"), &TCustomForm::ActiveControl,
        &TCustomForm::SetActiveControl);
    c.prop(QStringLiteral("BorderIcons"), &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
        .defaultValue(TBorderIcons {biSystemMenu, biMinimize, biMaximize});
    c.prop(QStringLiteral("BorderStyle"), &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
        .defaultValue(TFormBorderStyle::bsSizeable);
    c.prop(QStringLiteral("Caption"), &TCustomForm::Caption, &TCustomForm::SetCaption);
    c.prop(
        QStringLiteral("ClientHeight"), &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight);
    c.prop(QStringLiteral("ClientWidth"), &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth);
    c.prop(QStringLiteral("FormStyle"), &TCustomForm::FormStyle, &TCustomForm::SetFormStyle)
        .defaultValue(fsNormal);
    c.prop(QStringLiteral("KeyPreview"), &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview)
        .defaultValue(false);
    c.prop(QStringLiteral("Menu"), &TCustomForm::Menu, &TCustomForm::SetMenu);
    c.prop(QStringLiteral("Position"), &TCustomForm::Position, &TCustomForm::SetPosition)
        .defaultValue(poDesigned);
    c.prop(QStringLiteral("ShowInTaskBar"), &TCustomForm::ShowInTaskBar,
         &TCustomForm::SetShowInTaskBar)
        .defaultValue(stDefault);
    c.prop(QStringLiteral("WindowState"), &TCustomForm::WindowState, &TCustomForm::SetWindowState)
        .defaultValue(wsNormal);
    c.prop(QStringLiteral("OnActivate"), &TCustomForm::OnActivate);
    c.prop(QStringLiteral("OnClose"), &TCustomForm::OnClose);
    c.prop(QStringLiteral("OnCloseQuery"), &TCustomForm::OnCloseQuery);
    c.prop(QStringLiteral("OnCreate"), &TCustomForm::OnCreate);
    c.prop(QStringLiteral("OnDeactivate"), &TCustomForm::OnDeactivate);
    c.prop(QStringLiteral("OnDestroy"), &TCustomForm::OnDestroy);
    c.prop(QStringLiteral("OnHide"), &TCustomForm::OnHide);
    c.prop(QStringLiteral("OnPaint"), &TCustomForm::OnPaint);
    c.prop(QStringLiteral("OnShortCut"), &TCustomForm::OnShortCut);
    c.prop(QStringLiteral("OnShow"), &TCustomForm::OnShow);
    c.message<&TCustomForm::CMRelease>(CM_RELEASE);
}

TCustomForm *TCustomForm::CreateNew(const ClassInfo *cls, TComponent *owner)
{
    if (!cls || !cls->inheritsFrom(TCustomForm::classInfo()))
        throw EInvalidOperation(QString::fromUtf16(formsmsg::kNotAFormClass));
    CreatingNewScope scope;
    return static_cast<TCustomForm *>(cls->create(owner));
}

TCustomForm::TCustomForm(TComponent *owner)
    : TScrollingWinControl(owner)
{
    initVisible(false);
    SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() = default;

void TCustomForm::Init()
{
    const bool readsNothing = CreatingNewScope::take();
    TScrollingWinControl::Init();
    if (TScreen *screen = Screen())
        screen->addForm(this);
    if (!readsNothing)
        InitInheritedComponent(this, TCustomForm::classInfo());
}

void TCustomForm::AfterConstruction()
{
    TScrollingWinControl::AfterConstruction();
    DoCreate();
    if (Visible())
        VisibleChanged();
}

void TCustomForm::BeforeDestruction()
{
    DoDestroy();
    if (m_modalLoop)
        m_modalLoop->exit(0);
    if (TScreen *screen = Screen())
        screen->removeForm(this);
    if (TApplication *application = Application())
        application->formDestroyed(this);
    TScrollingWinControl::BeforeDestruction();
}

void TCustomForm::GetChildren(const TGetChildProc &proc, TComponent *root)
{
    TScrollingWinControl::GetChildren(proc, root);
    if (root == this)
        listComponentsWithoutParent(proc);
}

// Events

void TCustomForm::DoCreate()
{
    OnCreate(this);
}

void TCustomForm::DoDestroy()
{
    OnDestroy(this);
}

void TCustomForm::DoShow()
{
    OnShow(this);
}

void TCustomForm::DoHide()
{
    OnHide(this);
}

void TCustomForm::DoClose(TCloseAction &action)
{
    OnClose(this, action);
}

void TCustomForm::Activate()
{
    if (m_active)
        return;
    m_active = true;
    if (TScreen *screen = Screen())
        screen->formActivated(this);
    OnActivate(this);
}

void TCustomForm::Deactivate()
{
    if (!m_active)
        return;
    m_active = false;
    OnDeactivate(this);
}

void TCustomForm::Paint(TCanvas *)
{
    OnPaint(this);
}

// The window

QWidget *TCustomForm::CreateWidget(QWidget *parentWidget)
{
    if (parentWidget)
        return new TControlWidget(this, parentWidget);
    return new TFormWidget(this);
}

void TCustomForm::TextChanged()
{
    TScrollingWinControl::TextChanged();
    if (widget())
        widget()->setWindowTitle(Caption());
}

void TCustomForm::WidgetCreated()
{
    TScrollingWinControl::WidgetCreated();
    // A bar taller than the fixed height takes its rows from the window, not the client area.
    const int clientHeight = ClientHeight();
    attachMenuBar();
    if (ClientHeight() != clientHeight)
        SetClientHeight(clientHeight);
    widget()->setWindowTitle(Caption());
    if (!Parent())
        applyWindowFlags();
    if (m_windowState != wsNormal)
        SetWindowState(m_windowState);
}

void TCustomForm::CreateHandle()
{
    TScrollingWinControl::CreateHandle();
}

void TCustomForm::applyWindowFlags()
{
    QWidget *window = widget();
    if (!window || Parent())
        return;
    Qt::WindowFlags flags;
    switch (m_borderStyle) {
    case TFormBorderStyle::bsNone:
        flags = Qt::Window | Qt::FramelessWindowHint;
        break;
    case TFormBorderStyle::bsDialog:
        flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::MSWindowsFixedSizeDialogHint;
        break;
    case TFormBorderStyle::bsToolWindow:
    case TFormBorderStyle::bsSizeToolWin:
        flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        break;
    default:
        flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        break;
    }
    if (m_borderStyle != TFormBorderStyle::bsNone) {
        if (m_borderIcons.contains(biSystemMenu))
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        const bool plainWindow = m_borderStyle == TFormBorderStyle::bsSingle
            || m_borderStyle == TFormBorderStyle::bsSizeable;
        if (plainWindow && m_borderIcons.contains(biMinimize))
            flags |= Qt::WindowMinimizeButtonHint;
        if (plainWindow && m_borderIcons.contains(biMaximize))
            flags |= Qt::WindowMaximizeButtonHint;
        if (m_borderIcons.contains(biHelp))
            flags |= Qt::WindowContextHelpButtonHint;
    }
    if (m_formStyle == fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    if (window->windowFlags() != flags) {
        // Qt hides a window whose flags change; the form's own flag decides.
        const bool shown = window->isVisible();
        window->setWindowFlags(flags);
        if (shown)
            window->show();
    }
    windowGeometryChanging();
}

// A window of a fixed-size style is as large as the form, no more, no less. No window grows
// larger than the whole desktop: the window system keeps a picture of all of it.
void TCustomForm::windowGeometryChanging()
{
    QWidget *window = widget();
    QSize largest(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        largest = screen->virtualSize();
    if (fixedSize(m_borderStyle)) {
        const QSize size = QSize(Width(), Height()).boundedTo(largest);
        window->setMinimumSize(size);
        window->setMaximumSize(size);
    } else {
        window->setMinimumSize(0, 0);
        window->setMaximumSize(largest);
    }
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style)
{
    if (m_borderStyle == style)
        return;
    m_borderStyle = style;
    applyWindowFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons icons)
{
    if (m_borderIcons == icons)
        return;
    m_borderIcons = icons;
    applyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle style)
{
    if (m_formStyle == style)
        return;
    m_formStyle = style;
    applyWindowFlags();
}

TWindowState TCustomForm::WindowState() const
{
    if (!widget())
        return m_windowState;
    const Qt::WindowStates states = widget()->windowState();
    if (states & Qt::WindowMinimized)
        return wsMinimized;
    if (states & Qt::WindowMaximized)
        return wsMaximized;
    return wsNormal;
}

void TCustomForm::SetWindowState(TWindowState state)
{
    m_windowState = state;
    if (!widget())
        return;
    static constexpr Qt::WindowState kStates[]
        = {Qt::WindowNoState, Qt::WindowMinimized, Qt::WindowMaximized};
    widget()->setWindowState(kStates[state]);
}

void TCustomForm::applyPosition()
{
    if (Parent())
        return;
    const TCustomForm *centreOn = nullptr;
    switch (m_position) {
    case poMainFormCenter:
        centreOn = Application() ? Application()->MainForm() : nullptr;
        break;
    case poOwnerFormCenter:
        if (Owner() && Owner()->InheritsFrom(TCustomForm::classInfo()))
            centreOn = static_cast<TCustomForm *>(Owner());
        else if (Application())
            centreOn = Application()->MainForm();
        break;
    case poScreenCenter:
    case poDesktopCenter:
        break;
    default:
        keepOnScreen();
        return;
    }
    TRect area;
    if (centreOn && centreOn != this)
        area = centreOn->BoundsRect();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = TRect::fromQRect(screen->availableGeometry());
    else
        return;
    SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2,
        Width(), Height());
    keepOnScreen();
}

// A window designed or stored for a bigger screen is made as small as the screen's free area,
// and one off its edges (or centred on an owner near one) is moved inside it. Once the window is
// shown, its frame counts too: the window system places the frame where the form says.
void TCustomForm::keepOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // A maximised or minimised window has its place from the state; new bounds would end it.
    if (!screen || WindowState() != wsNormal)
        return;
    const QRect area = screen->availableGeometry();
    QPoint place(Left(), Top());
    QMargins frame;
    if (const QWidget *window = widget(); window && window->isVisible()) {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        place = outer.topLeft();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
            outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    const int width = std::max(1, std::min(Width(), area.width() - frameWidth));
    const int height = std::max(1, std::min(Height(), area.height() - frameHeight));
    const int left
        = std::max(area.left(), std::min(place.x(), area.x() + area.width() - width - frameWidth));
    const int top = std::max(
        area.top(), std::min(place.y(), area.y() + area.height() - height - frameHeight));
    if (left != place.x() || top != place.y() || width != Width() || height != Height())
        SetBounds(left, top, width, height);
}

// Restored from maximised or minimised, the window gets back the size it had before, which may
// be a bigger screen's. The window system sends that size after the state (X11 window managers
// and the offscreen platform alike), so the fit waits for it; a fit is also tried at once in case
// the size stays. A window shown for the first time gets its frame the same way.
void TCustomForm::fitOnScreenLater()
{
    const WeakRef<TCustomForm> self(this);
    postDeferredCall(widget(), [self] {
        guardEntryPoint([&] {
            if (self && self->widget() && self->widget()->isVisible())
                self->keepOnScreen();
        });
    });
}

namespace {

// A form being shown focuses the control chosen for it, else its first tab stop.
void focusShownControl(TCustomForm *form, TWinControl *control)
{
    if (!control || !control->CanFocus())
        control = form->FindNextControl(nullptr, true, true, false);
    if (control && control->HandleAllocated())
        control->widget()->setFocus(Qt::OtherFocusReason);
}

} // namespace

// Showing and closing

void TCustomForm::SetVisible(bool visible)
{
    TScrollingWinControl::SetVisible(visible);
}

void TCustomForm::VisibleChanged()
{
    if (isLoading())
        return;
    if (Parent()) {
        TScrollingWinControl::VisibleChanged();
        return;
    }
    if (Visible()) {
        CreateHandle();
        // OnShow before the window and its controls show: a frame that opens its lists when
        // first shown finds them as the handler set them up.
        if (!widget()->isVisible())
            guardEntryPoint([this] { DoShow(); });
        if (!Visible() || !widget())
            return;
        // The handler's choice, or the control that had the focus when the window was hidden.
        TWinControl *chosen = ActiveControl();
        widget()->show();
        widget()->raise();
        // Before the window activates: Qt would bring back whichever control it held last.
        focusShownControl(this, chosen);
        widget()->activateWindow();
        // Hidden while nothing else became active, Qt holds the window for the focused one still
        // and so activates it no more when shown again: its controls would get no key.
        if (QGuiApplication::focusWindow() == widget()->windowHandle()
            && QApplication::activeWindow() != widget())
            QApplication::setActiveWindow(widget());
    } else if (widget()) {
        if (widget()->isVisible())
            guardEntryPoint([this] { DoHide(); });
        if (widget())
            widget()->hide();
    }
    Perform(CM_VISIBLECHANGED, Visible() ? 1 : 0, 0);
}

void TCustomForm::Show()
{
    SetVisible(true);
    if (widget()) {
        widget()->raise();
        widget()->activateWindow();
    }
}

void TCustomForm::FirstShow()
{
    applyPosition();
    // Before the window system has framed the window, its frame is not known yet.
    m_fitPending = !Parent();
    focusShownControl(this, ActiveControl());
}

// OnShow and OnHide follow Visible (above), not the window system's show events: a window shown
// again after minimising is no new showing.
void TCustomForm::ShowingChanged(bool showing)
{
    TScrollingWinControl::ShowingChanged(showing);
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close()
{
    if (m_modal) {
        SetModalResult(mrCancel);
        return;
    }
    // A program ended from outside asks nothing: nobody may be there to answer.
    const bool asks = !(Application() && Application()->EndingWithoutAsking());
    if (asks && !CloseQuery())
        return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    if (Application() && Application()->MainForm() == this) {
        Application()->Terminate();
        return;
    }
    switch (action) {
    case caHide:
        Hide();
        break;
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    default:
        Release();
        break;
    }
}

void TCustomForm::Release()
{
    PostMessage(this, CM_RELEASE);
}

void TCustomForm::CMRelease(TMessage &)
{
    Free();
}

void TCustomForm::SetModalResult(int result)
{
    m_modalResult = result;
    if (m_modal && result != 0 && m_modalLoop)
        m_modalLoop->exit(0);
}

// What the loop does when a result was set: the form may refuse (OnCloseQuery) or keep itself
// open (OnClose answering caNone), and the loop goes on. A failure in those handlers keeps it
// open too.
void TCustomForm::closeModal()
{
    TCloseAction action = caNone;
    bool failed = false;
    try {
        if (CloseQuery()) {
            action = caHide;
            DoClose(action);
        }
    } catch (...) {
        failed = true;
        HandleException();
    }
    if (failed || action == caNone)
        m_modalResult = 0;
    else if (action == caFree)
        Release();
}

int TCustomForm::ShowModal()
{
    if (Visible() || !Enabled() || m_modal)
        throw EInvalidOperation(QString::fromUtf16(formsmsg::kVisibleModal).arg(nameOf(this)));
    const WeakRef<TCustomForm> self(this);
    TApplication *application = Application();
    m_modal = true;
    m_modalResult = 0;
    CreateHandle();
    widget()->setWindowModality(Qt::ApplicationModal);
    Show();
    QEventLoop loop;
    m_modalLoop = &loop;
    if (application)
        application->enterLoop(&loop);
    while (self && !(application && application->Terminated())) {
        if (m_modalResult != 0) {
            closeModal();
            if (!self || m_modalResult != 0)
                break;
        }
        loop.exec();
    }
    if (application)
        application->leaveLoop(&loop);
    if (!self)
        return mrCancel;
    m_modalLoop = nullptr;
    m_modal = false;
    if (m_modalResult == 0)
        m_modalResult = mrCancel;
    Hide();
    if (widget())
        widget()->setWindowModality(Qt::NonModal);
    return m_modalResult;
}

// Focus and keys

void TCustomForm::SetActiveControl(TWinControl *control)
{
    if (control == m_activeControl.get())
        return;
    if (control
        && (control == this || kiv::GetParentForm(control) != this
            || (!isLoading() && !control->CanFocus())))
        throw EInvalidOperation(QString::fromUtf16(formsmsg::kCannotFocus).arg(nameOf(control)));
    m_activeControl = control;
    if (control && Showing() && control->HandleAllocated())
        control->widget()->setFocus(Qt::OtherFocusReason);
}

void TCustomForm::FocusControl(TWinControl *control)
{
    SetActiveControl(control);
}

bool TCustomForm::IsShortCut(Word key, TShiftState shift)
{
    TWMKey message;
    message.CharCode = key;
    message.KeyData = std::int32_t(shift.bits() << 16);
    bool handled = false;
    OnShortCut(message, handled);
    if (handled)
        return true;
    const TShortCut shortCut = ShortCut(key, shift);
    for (const auto &[id, handler] : shortCutHandlers()) {
        if (handler(this, shortCut))
            return true;
    }
    return false;
}

bool TCustomForm::DialogKey(TWinControl *control, Word key, TShiftState shift)
{
    if (shift.contains(ssCtrl) || shift.contains(ssAlt))
        return false;
    switch (key) {
    case VK_TAB:
        SelectNextByKey(control, !shift.contains(ssShift));
        return true;
    case VK_RETURN:
        if (control && control->InheritsFrom(TCustomButton::classInfo())) {
            control->Click();
            return true;
        }
        if (TCustomButton *button = dialogButton(control, true)) {
            button->Click();
            return true;
        }
        return false;
    case VK_ESCAPE:
        if (TCustomButton *button = dialogButton(control, false)) {
            button->Click();
            return true;
        }
        return false;
    default:
        return false;
    }
}

namespace {

// The innermost form holding the control: a form shown as a panel inside a window holds its
// own buttons.
const TCustomForm *innermostFormOf(const TControl *control)
{
    for (const TControl *at = control; at; at = at->Parent()) {
        if (at->InheritsFrom(TCustomForm::classInfo()))
            return static_cast<const TCustomForm *>(at);
    }
    return nullptr;
}

} // namespace

// For a key typed in the control: the button of the innermost form holding it, else of the
// forms around that one, up to this form.
TCustomButton *TCustomForm::dialogButton(const TWinControl *control, bool defaultButton) const
{
    for (const TCustomForm *form = innermostFormOf(control); form;
         form = innermostFormOf(form->Parent())) {
        if (TCustomButton *button = form->findButton(defaultButton))
            return button;
        if (form == this)
            return nullptr;
    }
    return findButton(defaultButton);
}

// This form's own Default (or Cancel) button that can act: visible and enabled up to the form;
// those of forms shown inside it are theirs.
TCustomButton *TCustomForm::findButton(bool defaultButton) const
{
    std::vector<TWinControl *> controls;
    GetTabOrderList(controls);
    for (TWinControl *control : controls) {
        if (!control->InheritsFrom(TCustomButton::classInfo()))
            continue;
        auto *button = static_cast<TCustomButton *>(control);
        if ((defaultButton ? button->Default() : button->Cancel()) && button->CanFocus()
            && innermostFormOf(button) == this)
            return button;
    }
    return nullptr;
}

bool TCustomForm::widgetEvent(QObject *watched, QEvent *event)
{
    if (watched == widget()) {
        if (event->type() == QEvent::WindowActivate)
            Activate();
        else if (event->type() == QEvent::WindowDeactivate)
            Deactivate();
        else if (event->type() == QEvent::WindowStateChange) {
            m_fitPending = WindowState() == wsNormal
                && (static_cast<QWindowStateChangeEvent *>(event)->oldState()
                    & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
            if (m_fitPending)
                fitOnScreenLater();
        } else if ((event->type() == QEvent::Resize || event->type() == QEvent::Move)
            && m_fitPending) {
            m_fitPending = false;
            fitOnScreenLater();
        } else if (event->type() == QEvent::Hide)
            m_fitPending = false;
    }
    return TScrollingWinControl::widgetEvent(watched, event);
}

// The main menu

void TCustomForm::SetMenu(TMainMenu *menu)
{
    if (m_menu == menu)
        return;
    const int clientHeight = ClientHeight();
    if (m_menu) {
        detachMenuBar();
        m_menu->RemoveFreeNotification(this);
    }
    m_menu = menu;
    if (menu)
        menu->FreeNotification(this);
    if (isDestroying())
        return;
    attachMenuBar();
    SetClientHeight(clientHeight);
}

void TCustomForm::Notification(TComponent *component, TOperation operation)
{
    TScrollingWinControl::Notification(component, operation);
    if (operation != opRemove || component != m_menu)
        return;
    if (isDestroying())
        m_menu = nullptr;
    else
        SetMenu(nullptr);
}

TRect TCustomForm::ClientRect() const
{
    TRect rect = TScrollingWinControl::ClientRect();
    if (m_menu && !Parent())
        rect.Bottom = std::max(rect.Top, rect.Bottom - menuBarHeight(m_menu));
    return rect;
}

QWidget *TCustomForm::clientWidget() const
{
    return m_clientArea ? m_clientArea.get() : widget();
}

void TCustomForm::attachMenuBar()
{
    if (!m_menu || !widget() || Parent())
        return;
    // A window made again gets a client area of its own.
    if (m_clientArea && m_clientArea->parentWidget() != widget())
        m_clientArea = nullptr;
    if (!m_clientArea) {
        m_clientArea = new QWidget(widget());
        m_clientArea->setObjectName(QStringLiteral("clientArea"));
        attachWidgetPart(m_clientArea);
        moveChildWidgets(m_clientArea);
    }
    QMenuBar *bar = m_menu->createMenuBar(widget());
    bar->setFixedHeight(std::max(kMenuBarHeight, bar->sizeHint().height()));
    layoutMenuBar();
    bar->show();
    m_clientArea->show();
}

void TCustomForm::detachMenuBar()
{
    if (m_menu)
        m_menu->destroyMenuBar();
    if (!m_clientArea)
        return;
    QWidget *area = m_clientArea;
    m_clientArea = nullptr;
    moveChildWidgets(widget());
    area->hide();
    area->deleteLater();
}

void TCustomForm::moveChildWidgets(QWidget *to)
{
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *child = Controls(i);
        if (QWidget *childWidget = child->widget()) {
            childWidget->setParent(to, childWidget->windowFlags() & ~Qt::WindowType_Mask);
            childWidget->setVisible(child->Visible());
        }
    }
}

void TCustomForm::layoutMenuBar()
{
    if (!m_clientArea || !m_menu || !m_menu->menuBar())
        return;
    const int height = menuBarHeight(m_menu);
    m_menu->menuBar()->setGeometry(0, 0, Width(), height);
    m_clientArea->setGeometry(0, height, Width(), std::max(0, Height() - height));
}

void TCustomForm::SizeChanged()
{
    TScrollingWinControl::SizeChanged();
    layoutMenuBar();
}

} // namespace kiv
