#pragma once

#include "platform/classes/weakref.h"
#include "platform/forms/kernel/tscrollingwincontrol.h"

#include <QPointer>

#include <functional>

class QEventLoop;

namespace kiv {

class TCustomButton;
class TMainMenu;

// The key of a shortcut handler: the virtual-key code and the key data (the shift state's
// bits in the high word, as ShortCut packs them).
struct TWMKey
{
    std::uint32_t Msg = 0;
    Word CharCode = 0;
    std::int32_t KeyData = 0;
    std::intptr_t Result = 0;
};
template<> struct ValueTraits<TWMKey>
{
    static const TypeInfo *type();
};

KIV_EVENT(TCloseEvent, void(TObject *, TCloseAction &), "Sender", "Action")
KIV_EVENT(TCloseQueryEvent, void(TObject *, bool &), "Sender", "CanClose")
KIV_EVENT(TShortCutEvent, void(TWMKey &, bool &), "Msg", "Handled")

// A top-level window of the program (a form can also sit inside another control).
//
// Created by class, it reads the text forms of its class and its ancestors from the resources
// (RegisterFormResource), binds its published fields to the components of the same names, then
// runs OnCreate and shows itself when Visible; CreateNew reads nothing. A failure while it is
// created frees what was built and goes on to the caller.
//
// Close asks CloseQuery (OnCloseQuery), then OnClose with the close action (caHide unless the
// handler changes it): caNone keeps the form, caHide hides it, caMinimize minimises it, caFree
// releases it; closing the main form ends the application. ShowModal runs a loop of its own
// until ModalResult is set (a button with a ModalResult sets it, Close sets mrCancel) and the
// form agrees to close, then hides the form and answers the result. Release frees the form once
// the events pending at the call have been handled.
//
// Work windows are pages of the main window, so the MDI members answer as if no MDI child
// existed; FormStyle is kept for the system to test.
class TCustomForm : public TScrollingWinControl
{
    KIV_CLASS(TCustomForm, TScrollingWinControl)

public:
    static void describe(ClassBuilder<TCustomForm> &c);

    // An empty form of the class: no resource is read.
    static TCustomForm *CreateNew(const ClassInfo *cls, TComponent *owner);
    template<class T> static T *CreateNew(TComponent *owner)
    {
        return static_cast<T *>(CreateNew(T::classInfo(), owner));
    }

    void Show();
    void Hide() { SetVisible(false); }
    void Close();
    virtual bool CloseQuery();
    void Release();
    // Raises EInvalidOperation naming the form when it is visible, disabled or already modal.
    int ShowModal();
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result);
    bool Modal() const { return m_modal; }
    bool Active() const { return m_active; }
    TWinControl *ActiveControl() const { return m_activeControl.get(); }
    // The control that has (or gets, when the form is shown) the focus; it must be on this form
    // and able to take it (EInvalidOperation otherwise).
    void SetActiveControl(TWinControl *control);
    void FocusControl(TWinControl *control);

    // The menu bar sits above the client area: ClientHeight and alignment start below it, and
    // assigning or removing the menu keeps ClientHeight.
    TMainMenu *Menu() const { return m_menu; }
    void SetMenu(TMainMenu *menu);
    TRect ClientRect() const override;
    QWidget *clientWidget() const override;

    bool KeyPreview() const { return m_keyPreview; }
    void SetKeyPreview(bool preview) { m_keyPreview = preview; }
    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return m_borderIcons; }
    void SetBorderIcons(TBorderIcons icons);
    TPosition Position() const { return m_position; }
    void SetPosition(TPosition position) { m_position = position; }
    TFormStyle FormStyle() const { return m_formStyle; }
    void SetFormStyle(TFormStyle style);
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);
    TShowInTaskbar ShowInTaskBar() const { return m_showInTaskBar; }
    void SetShowInTaskBar(TShowInTaskbar value) { m_showInTaskBar = value; }

    TCustomForm *ActiveMDIChild() const { return nullptr; }
    int MDIChildCount() const { return 0; }
    void Cascade() { }
    void Tile() { }
    void Next() { }
    void Previous() { }

    // Shortcut handlers: OnShortCut first, then those registered (action lists plug in here).
    virtual bool IsShortCut(Word key, TShiftState shift);
    // Tab, Enter and Escape as dialog keys for a control that does not want them itself.
    virtual bool DialogKey(TWinControl *control, Word key, TShiftState shift);
    void CreateHandle() override;
    void SetVisible(bool visible) override;
    bool widgetEvent(QObject *watched, QEvent *event) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TShortCutEvent OnShortCut;
    TNotifyEvent OnPaint;

protected:
    explicit TCustomForm(TComponent *owner);
    ~TCustomForm() override;

    void Init() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;
    void GetChildren(const TGetChildProc &proc, TComponent *root) override;
    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;
    // A changed caption is the window's title at once.
    void TextChanged() override;
    void VisibleChanged() override;
    void FirstShow() override;
    void ShowingChanged(bool showing) override;
    void Paint(TCanvas *canvas) override;
    void windowGeometryChanging() override;
    void SizeChanged() override;
    void Notification(TComponent *component, TOperation operation) override;

    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction &action);
    virtual void Activate();
    virtual void Deactivate();
    void CMRelease(TMessage &message);

private:
    void applyWindowFlags();
    void applyPosition();
    void keepOnScreen();
    void fitOnScreenLater();
    void closeModal();
    TCustomButton *findButton(bool defaultButton) const;
    TCustomButton *dialogButton(const TWinControl *control, bool defaultButton) const;
    void attachMenuBar();
    void detachMenuBar();
    void layoutMenuBar();
    void moveChildWidgets(QWidget *to);

    WeakRef<TWinControl> m_activeControl;
    int m_modalResult = 0;
    bool m_modal = false;
    bool m_active = false;
    // Shown or restored: the place and size the window system gives next (with the frame it has
    // put around the window, or the size it restored) are fitted to the screen once more.
    bool m_fitPending = false;
    bool m_keyPreview = false;
    TFormBorderStyle m_borderStyle = TFormBorderStyle::bsSizeable;
    TBorderIcons m_borderIcons {biSystemMenu, biMinimize, biMaximize};
    TPosition m_position = poDesigned;
    TFormStyle m_formStyle = fsNormal;
    TWindowState m_windowState = wsNormal;
    TShowInTaskbar m_showInTaskBar = stDefault;
    QEventLoop *m_modalLoop = nullptr;
    TMainMenu *m_menu = nullptr;
    // Below the menu bar: the parent of the child controls' widgets while there is a menu.
    QPointer<QWidget> m_clientArea;
};

// The form class stored forms and the shell derive from; it publishes what TCustomForm has.
class TForm : public TCustomForm
{
    KIV_CLASS(TForm, TCustomForm)

protected:
    using TCustomForm::TCustomForm;
};

using TShortCutHandler = std::function<bool(TCustomForm *form, TShortCut shortCut)>;
// Handlers asked after a form's OnShortCut, in registration order; the returned number
// unregisters.
int RegisterShortCutHandler(TShortCutHandler handler);
void UnregisterShortCutHandler(int id);

} // namespace kiv
