#pragma once

#include "platform/forms/kernel/tcontrol.h"

#include <vector>

namespace kiv {

// A control that holds other controls, takes the focus and the keyboard, and lays its children
// out by their Align and Anchors (our own layout, never Qt's).
//
// Alignment works on the client area less the border (AdjustClientRect) in the order alTop,
// alBottom, alLeft, alRight, alClient, skipping hidden children. Among the children of one
// Align the order follows their position (for alTop by Top, for alBottom the lowest first, and
// likewise sideways); the control whose change asked for the alignment goes first among equals,
// then creation order. alNone children follow their anchors when the client area is resized.
// Alignment runs when the control is resized, when a child's Visible, Align or bounds change, and
// once when the outermost EnableAlign ends a DisableAlign.
class TWinControl : public TControl
{
    KIV_CLASS(TWinControl, TControl)

public:
    static void describe(ClassBuilder<TWinControl> &c);

    int ControlCount() const { return int(m_controls.size()); }
    // Raises EListError for an index out of range.
    TControl *Controls(int index) const;
    // The control is this one or lies inside it.
    bool ContainsControl(TControl *control) const;
    void InsertControl(TControl *control);
    void RemoveControl(TControl *control);
    // The topmost visible child under the point (client coordinates), or nil.
    TControl *ControlAtPos(TPoint point, bool allowDisabled, bool allowWinControls = true) const;

    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool tabStop) { m_tabStop = tabStop; }
    // The windowed controls inside, in tab order, depth first.
    void GetTabOrderList(std::vector<TWinControl *> &list) const;
    TWinControl *FindNextControl(
        TWinControl *current, bool goForward, bool checkTabStop, bool checkParent) const;
    // Moves the focus to the next control in tab order after (or before) the current one.
    void SelectNext(TWinControl *current, bool goForward, bool checkTabStop);
    // The Tab key's move: as SelectNext over the tab stops, the focus drawn as moved by keyboard.
    void SelectNextByKey(TWinControl *current, bool goForward);

    virtual bool CanFocus() const;
    bool Focused() const;
    // Raises EInvalidOperation naming the control when it cannot take the focus.
    virtual void SetFocus();

    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);
    void DisableAlign();
    void EnableAlign();
    int AlignDisabledCount() const { return m_alignDisabled; }
    // Aligns the children now (or once alignment is enabled again).
    void Realign();
    // The client area less the border and bevels: where aligned children go.
    TRect alignedClientRect() const;
    // Moves and scales the children by multiplier / divisor, and the control's own size.
    void ScaleBy(int multiplier, int divisor);
    // Moves every child by the distance.
    void ScrollBy(int deltaX, int deltaY);

    bool Showing() const override;
    void CreateHandle() override;
    // Where the children's widgets live (the widget, or the inner widget of a scrolling one).
    virtual QWidget *clientWidget() const;

    // Whether the control takes this key itself (Tab, Enter, Escape, arrows), so that dialog
    // navigation leaves it alone.
    virtual bool WantsKey(Word key, TShiftState shift) const;
    virtual void KeyDown(Word &key, TShiftState shift);
    virtual void KeyPress(QChar &key);
    virtual void KeyUp(Word &key, TShiftState shift);

    void GetChildren(const TGetChildProc &proc, TComponent *root) override;
    bool widgetEvent(QObject *watched, QEvent *event) override;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

protected:
    explicit TWinControl(TComponent *owner);
    ~TWinControl() override;

    void Loaded() override;
    void WidgetCreated() override;
    void SizeChanged() override;
    void ColorChanged() override;
    void FontChanged() override;

    // Lays out the children on the rectangle; overrides may arrange them otherwise.
    virtual void AlignControls(TControl *control, TRect &rect);
    // The client area less what the frame takes (BorderWidth; panels also their bevels).
    virtual void AdjustClientRect(TRect &rect) const;
    virtual void DoEnter();
    virtual void DoExit();
    // Makes the widgets of the visible children, and theirs.
    void createChildHandles();
    // How far the visible children reach: the largest right and bottom edges (0 without any).
    TPoint childrenExtent() const;

    // What the class's TabStop is unless set.
    bool m_defaultTabStop = false;

private:
    friend class TControl;
    friend class KeyRouter;

    void alignFor(TControl *control);
    void alignChildren(TControl *control);
    void anchorChildren();
    void freeChildControls();
    bool keyEvent(QObject *watched, QEvent *event);
    bool focusEvent(QEvent *event);

    std::vector<TControl *> m_controls;
    std::vector<TWinControl *> m_tabList;
    bool m_tabStop = false;
    bool m_hasFocus = false;
    int m_storedTabOrder = -1;
    int m_borderWidth = 0;
    int m_alignDisabled = 0;
    bool m_alignNeeded = false;
    bool m_aligning = false;
    TControl *m_alignControl = nullptr;
};

} // namespace kiv
