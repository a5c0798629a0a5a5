#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/weakref.h"
#include "platform/forms/actions/tbasicaction.h"
#include "platform/forms/graphics/graphicstypes.h"
#include "platform/forms/kernel/formstypes.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/trect.h"

#include <QPalette>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QEvent;
class QObject;
class QPainter;
class QWidget;

namespace kiv {

class TCanvas;
class TControl;
class TCustomForm;
class TFont;
class TPopupMenu;
class TSizeConstraints;
class TWinControl;

// What a drag carries besides its source control (OnStartDrag may hand one over).
class TDragObject : public TObject
{
    KIV_CLASS(TDragObject, TObject)

public:
    TDragObject() = default;
    TControl *Control = nullptr;
};

KIV_EVENT(TMouseEvent, void(TObject *, TMouseButton, TShiftState, int, int), "Sender", "Button",
    "Shift", "X", "Y")
KIV_EVENT(TMouseMoveEvent, void(TObject *, TShiftState, int, int), "Sender", "Shift", "X", "Y")
KIV_EVENT(TKeyEvent, void(TObject *, Word &, TShiftState), "Sender", "Key", "Shift")
KIV_EVENT(TKeyPressEvent, void(TObject *, QChar &), "Sender", "Key")
KIV_EVENT(TDragOverEvent, void(TObject *, TObject *, int, int, TDragState, bool &), "Sender",
    "Source", "X", "Y", "State", "Accept")
KIV_EVENT(TDragDropEvent, void(TObject *, TObject *, int, int), "Sender", "Source", "X", "Y")
KIV_EVENT(TStartDragEvent, void(TObject *, TDragObject *&), "Sender", "DragObject")
KIV_EVENT(TEndDragEvent, void(TObject *, TObject *, int, int), "Sender", "Target", "X", "Y")

// A control: a component with a place in a parent, its own geometry and look, and a widget
// made when it is first needed.
//
// The widget is the control's handle: HandleAllocated answers whether it exists. It is made
// when the control is to be seen (its parent has a widget and it is Visible, or it is a form
// being shown) or when Handle is asked for; until then every property lives in the control, and
// layout works on the control's own numbers. The control owns its widget; freeing the control,
// or taking its handle away, deletes the widget after the widgets of its child controls.
//
// Owner and Parent are separate chains. Visible is the control's own flag: a control on a form
// that was never shown is Visible (and Click by code fires OnClick), though not Showing.
class TControl : public TComponent
{
    KIV_CLASS(TControl, TComponent)

public:
    static void describe(ClassBuilder<TControl> &c);

    TWinControl *Parent() const { return m_parent; }
    // Refuses the control itself and its own children (EInvalidOperation); the tree stays.
    virtual void SetParent(TWinControl *parent);
    // The form the control sits on (its top parent when that is a form), or nil.
    TCustomForm *GetParentForm() const;
    TComponent *GetParentComponent() const override;
    bool HasParent() const override;
    void SetParentComponent(TComponent *parent) override;

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetLeft(int left) { SetBounds(left, m_top, m_width, m_height); }
    void SetTop(int top) { SetBounds(m_left, top, m_width, m_height); }
    void SetWidth(int width) { SetBounds(m_left, m_top, width, m_height); }
    void SetHeight(int height) { SetBounds(m_left, m_top, m_width, height); }
    // Negative sizes become 0; the constraints clamp the size.
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return TRect::ofBounds(m_left, m_top, m_width, m_height); }
    void SetBoundsRect(const TRect &rect);
    // The inner area, in the control's own coordinates.
    virtual TRect ClientRect() const;
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    // The screen position of the client area's top-left corner (the parent chain's offsets
    // while there is no widget).
    TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint point) const;
    TPoint ScreenToClient(TPoint point) const;

    TAlign Align() const { return m_align; }
    virtual void SetAlign(TAlign align);
    TAnchors Anchors() const { return m_anchors; }
    void SetAnchors(TAnchors anchors);
    bool AutoSize() const { return m_autoSize; }
    virtual void SetAutoSize(bool autoSize);
    TSizeConstraints *Constraints() const { return m_constraints.get(); }
    void SetConstraints(TSizeConstraints *constraints);

    // The control's text: Caption and Text are the same text.
    QString Caption() const { return GetText(); }
    void SetCaption(const QString &caption) { SetText(caption); }
    QString Text() const { return GetText(); }
    virtual QString GetText() const;
    virtual void SetText(const QString &text);

    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    bool ParentColor() const { return m_parentColor; }
    void SetParentColor(bool parentColor);
    TFont *Font() const { return m_font.get(); }
    void SetFont(TFont *font);
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool parentFont);
    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor cursor);

    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool visible);
    void Show();
    void Hide();
    // The control and every parent visible, on a shown window.
    virtual bool Showing() const;
    bool Enabled() const { return m_enabled; }
    virtual void SetEnabled(bool enabled);
    const QString &Hint() const { return m_hint; }
    void SetHint(const QString &hint);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool showHint);
    bool ParentShowHint() const { return m_parentShowHint; }
    void SetParentShowHint(bool parentShowHint);
    TDragMode DragMode() const { return m_dragMode; }
    void SetDragMode(TDragMode mode) { m_dragMode = mode; }
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int context) { m_helpContext = context; }

    // Last (front) and first (back) among the parent's controls.
    void BringToFront();
    void SendToBack();

    // Repainting: Invalidate asks for it, Update paints what was asked, Repaint and Refresh
    // paint before they return.
    void Invalidate();
    void Update();
    void Repaint();
    void Refresh() { Repaint(); }

    // Dispatches the message synchronously (WndProc, then the class's handler for the number,
    // then DefaultHandler) and answers the result the handler stored (0 when nobody handled it).
    std::intptr_t Perform(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);
    virtual void WndProc(TMessage &message);

    // The action the control shows and runs: its caption, hint, enabled and visible states
    // follow the action's (descendants mirror more).
    TBasicAction *Action() const { return m_actionLink ? m_actionLink->Action() : nullptr; }
    void SetAction(TBasicAction *action);
    // The pop-up menu a context-menu request on the control shows (when AutoPopup).
    TPopupMenu *PopupMenu() const { return m_popupMenu.get(); }
    void SetPopupMenu(TPopupMenu *menu);

    // As if the user clicked: fires OnClick, or runs the action when OnClick is unassigned or
    // the action's own handler.
    virtual void Click();
    virtual void DblClick();

    // Dragging inside the program: the source grabs the mouse and the control under the pointer
    // is asked (OnDragOver) whether it takes the source; a drop goes to OnDragDrop, the end to
    // the source's OnEndDrag. Immediate starts at once, otherwise after the pointer moves
    // Threshold pixels (5 when negative).
    void BeginDrag(bool immediate, int threshold = -1);
    bool Dragging() const;
    void EndDrag(bool drop);
    // The steps of a drag as the drag reaches this control (OnDragOver, OnDragDrop) or starts and
    // ends on it (OnStartDrag, OnEndDrag).
    virtual void DragOver(TObject *source, int x, int y, TDragState state, bool &accept);
    virtual void DragDrop(TObject *source, int x, int y);
    virtual void DoStartDrag(TDragObject *&dragObject);
    virtual void DoEndDrag(TObject *target, int x, int y);

    bool HandleAllocated() const { return m_widget != nullptr; }
    // The widget, made when missing.
    QWidget *Handle();
    // The widget or nil, never made by asking.
    QWidget *widget() const { return m_widget; }
    void HandleNeeded();
    // Makes the widget (and the parents' when they have none); for windowed controls also the
    // widgets of their visible child controls. A control without a parent has no place to
    // show and raises EInvalidOperation (forms excepted).
    virtual void CreateHandle();
    // Deletes the widget after those of the child controls; what lives only in the widget is
    // kept by the control first.
    void DestroyHandle();

    void SetName(const QString &name) override;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TDragDropEvent OnDragDrop;
    TDragOverEvent OnDragOver;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDrag;

    // Entry of every Qt event of the control's widgets (the event filter): true when taken.
    virtual bool widgetEvent(QObject *watched, QEvent *event);
    // Paints the control with a canvas over the painter (own widgets' paint events).
    virtual void paintWidget(QPainter &painter);

    // The sequence number of creation: the tie-breaker of alignment.
    std::uint64_t creationOrder() const { return m_creationOrder; }

protected:
    explicit TControl(TComponent *owner);
    ~TControl() override;

    void runDestruction() override;
    void Loaded() override;

    // The widget of the class, made inside the parent's client widget (nil for a window); the
    // default paints through Paint.
    virtual QWidget *CreateWidget(QWidget *parentWidget);
    // Makes the widget and gives it the control's state (CreateWidget, then WidgetCreated).
    virtual void CreateWnd();
    // Keeps what lives in the widget (SaveWidgetState), then deletes it.
    virtual void DestroyWnd();
    virtual void WidgetCreated();
    virtual void SaveWidgetState();
    // The palette role the control's Color paints.
    virtual QPalette::ColorRole colorRole() const { return QPalette::Window; }
    // Whether a left-button press and release on the widget is a click (own widgets); Qt's
    // buttons report clicks by their own signal.
    virtual bool clicksFromMouse() const { return true; }
    // Once, from the first show event of the widget.
    virtual void FirstShow();
    // Each time the control becomes shown or hidden on screen.
    virtual void ShowingChanged(bool showing);

    virtual void Paint(TCanvas *canvas);
    // Runs Paint with the canvas drawing through the painter, set up with the control's font and
    // colour.
    void paintOn(TCanvas &canvas, QPainter &painter);
    // After any change of the bounds.
    virtual void BoundsChanged();
    // After a change of the size: windowed controls lay out their children, then Resize.
    virtual void SizeChanged();
    // OnResize.
    virtual void Resize();
    // AutoSize: the control sizes itself (labels to their text).
    virtual void AdjustSize();
    // Asks the parent to align again because this control changed.
    void RequestAlign();
    // Gives the widget the control's bounds.
    void syncWidgetGeometry();
    // Before a window takes new bounds (its size limits follow them).
    virtual void windowGeometryChanging();
    // Events of an inner widget of the control's widget (a viewport, an edit inside a combo
    // box) come to the control as well, until the widget goes.
    void attachWidgetPart(QObject *part);

    // The linked action changed what the control mirrors.
    virtual void ActionChange(TBasicAction *action, ActionProperties changed);

    virtual void TextChanged();
    virtual void FontChanged();
    virtual void ColorChanged();
    virtual void VisibleChanged();
    virtual void EnabledChanged();
    virtual void ParentFontChanged();
    virtual void ParentColorChanged();
    void applyToolTip();

    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseEnter();
    virtual void MouseLeave();

    // Message handlers of the class.
    void CMColorChanged(TMessage &message);
    void CMMouseEnter(TMessage &message);
    void CMMouseLeave(TMessage &message);

    bool isLoading() const;
    bool isDestroying() const;
    // What a class starts with (forms start hidden, labels auto-sized), set without the work a
    // change does.
    void initVisible(bool visible) { m_visible = visible; }
    void initAutoSize(bool autoSize) { m_autoSize = autoSize; }
    void initColor(TColor color, bool parentColor);

    // Text the control keeps while it has no widget (and the widget's own for own widgets).
    QString m_text;
    // What the class's Color and ParentColor are unless set (the writer leaves them out then).
    TColor m_defaultColor = clBtnFace;
    bool m_defaultParentColor = true;

private:
    friend class TWinControl;

    void constrain(int &width, int &height) const;
    void captureAnchorOrigin();
    void anchorTo(int parentWidth, int parentHeight);
    void fontChanged(TObject *sender);
    void constraintsChanged(TObject *sender);
    void applyFont();
    void applyColor();
    void applyCursor();
    bool mouseEvent(QObject *watched, QEvent *event);
    bool contextMenuEvent(QEvent *event);
    TPoint widgetPoint(QObject *watched, const QPointF &position) const;

    TWinControl *m_parent = nullptr;
    QWidget *m_widget = nullptr;
    std::vector<QObject *> m_widgetParts;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    TAlign m_align = alNone;
    TAnchors m_anchors {akLeft, akTop};
    // Where the control stood when its anchors were taken, and the parent's client size then.
    struct AnchorOrigin
    {
        TRect bounds;
        int parentWidth = 0;
        int parentHeight = 0;
    } m_anchorOrigin;
    bool m_anchoring = false;
    bool m_autoSize = false;
    std::unique_ptr<TSizeConstraints> m_constraints;
    TColor m_color = clBtnFace;
    bool m_parentColor = true;
    std::unique_ptr<TFont> m_font;
    bool m_parentFont = true;
    bool m_settingParentFont = false;
    TCursor m_cursor = crDefault;
    bool m_visible = true;
    bool m_enabled = true;
    QString m_hint;
    bool m_showHint = false;
    bool m_parentShowHint = true;
    TDragMode m_dragMode = dmManual;
    int m_helpContext = 0;
    bool m_firstShown = false;
    bool m_syncingGeometry = false;
    bool m_applyingPalette = false;
    bool m_leftPressed = false;
    std::uint64_t m_creationOrder = 0;
    std::unique_ptr<TActionLink> m_actionLink;
    WeakRef<TPopupMenu> m_popupMenu;
};

// The form the control sits on, or nil (for nil as well).
TCustomForm *GetParentForm(const TControl *control);

} // namespace kiv
