/*
 * Keeps a control's state in its own fields and mirrors it to a Qt widget that may come and go, so
 * the setters work with or without one. A setter typically compares, stores, updates the widget if
 * there is one, then tells the control through a message or virtual method and asks the parent to
 * realign. In the other direction widgetEvent takes the widget's events, writes geometry back to
 * the fields and turns mouse input into the control's events. Flags such as m_syncingGeometry,
 * m_applyingPalette and m_settingParentFont mark changes the control makes itself, so that their
 * echo is not taken for a change from outside.
 */
#include "platform/forms/kernel/tcontrol.h"

#include "platform/classes/weakref.h"
#include "platform/core/exceptions.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/controlextent.h"
#include "platform/forms/kernel/controlmessages.h"
#include "platform/forms/kernel/controlwidget.h"
#include "platform/forms/kernel/dragtracker.h"
#include "platform/forms/kernel/formsmessages.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tsizeconstraints.h"
#include "platform/forms/kernel/twincontrol.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

namespace kiv {

namespace {

std::uint64_t nextCreationOrder()
{
    // The first control gets 1 and later ones count up, so creation order stays known when
    // BringToFront or SendToBack rearranges the siblings.
    static std::uint64_t counter = 0;
    return ++counter;
}

// The outer size for a client size, kept within int: SetBounds bounds it further.
int outerSize(int size, int client, int wanted)
{
    // Adds the wanted client size to the border the control has now: width 200 with client width
    // 180 and 300 wanted gives 320. The sum is made in 64 bits, as a large wanted size would
    // overflow int.
    const qint64 outer = qint64(size) - client + wanted;
    return int(std::clamp<qint64>(outer, 0, kMaxControlExtent));
}

// The part of a hint before "|" is the short hint a tooltip shows.
QString shortHint(const QString &hint)
{
    // "Save|Saves the file" gives "Save"; a hint without a bar is returned whole.
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

// What the linked action supplies is stored only where the control differs from it.
const TCustomAction *linkedCustomAction(const TControl &control)
{
    // Nil also for an action that is linked but is no TCustomAction, since it has no caption, hint
    // or state to compare with.
    const TBasicAction *action = control.Action();
    return action && action->InheritsFrom(TCustomAction::classInfo())
        ? static_cast<const TCustomAction *>(action)
        : nullptr;
}

TMouseButton buttonOf(Qt::MouseButton button)
{
    if (button == Qt::RightButton)
        return mbRight;
    if (button == Qt::MiddleButton)
        return mbMiddle;
    return mbLeft;
}

} // namespace

void TControl::describe(ClassBuilder<TControl> &c)
{
    c.prop(QStringLiteral("Left"), &TControl::Left, &TControl::SetLeft);
    c.prop(QStringLiteral("Top"), &TControl::Top, &TControl::SetTop);
    c.prop(QStringLiteral("Width"), &TControl::Width, &TControl::SetWidth);
    c.prop(QStringLiteral("Height"), &TControl::Height, &TControl::SetHeight);
    c.prop(QStringLiteral("Align"), &TControl::Align, &TControl::SetAlign).defaultValue(alNone);
    c.prop(QStringLiteral("Anchors"), &TControl::Anchors, &TControl::SetAnchors)
        .defaultValue(TAnchors {akLeft, akTop});
    c.prop(QStringLiteral("AutoSize"), &TControl::AutoSize, &TControl::SetAutoSize)
        .defaultValue(false);
    c.prop(QStringLiteral("Constraints"), &TControl::Constraints, &TControl::SetConstraints);
    // The default colour is set per control by initColor, so no fixed default is declared and the
    // stored test compares with the control's own. A colour taken from the parent is not stored
    // either.
    c.prop(QStringLiteral("Color"), &TControl::Color, &TControl::SetColor)
        .type(TypeInfoOfColor())
        .noDefault()
        .stored([](TControl &control) {
            return !control.m_parentColor && control.m_color != control.m_defaultColor;
        });
    c.prop(QStringLiteral("ParentColor"), &TControl::ParentColor, &TControl::SetParentColor)
        .noDefault()
        .stored([](TControl &control) {
            return control.m_parentColor != control.m_defaultParentColor;
        });
    // A font that follows the parent is left out; storing it would assign it on loading, and that
    // turns ParentFont off.
    c.prop(QStringLiteral("Font"), &TControl::Font, &TControl::SetFont)
        .stored([](TControl &control) { return !control.m_parentFont; });
    c.prop(QStringLiteral("ParentFont"), &TControl::ParentFont, &TControl::SetParentFont)
        .defaultValue(true);
    c.prop(QStringLiteral("Visible"), &TControl::Visible, &TControl::SetVisible)
        .defaultValue(true)
        .stored([](TControl &control) {
            // A value equal to the linked action's is left out, so it keeps following the action;
            // one that differs is the control's own and is stored. Enabled and Hint work the same
            // way.
            const TCustomAction *action = linkedCustomAction(control);
            return !action || action->Visible() != control.Visible();
        });
    c.prop(QStringLiteral("Enabled"), &TControl::Enabled, &TControl::SetEnabled)
        .defaultValue(true)
        .stored([](TControl &control) {
            const TCustomAction *action = linkedCustomAction(control);
            return !action || action->Enabled() != control.Enabled();
        });
    c.prop(QStringLiteral("Hint"), &TControl::Hint, &TControl::SetHint)
        .stored([](TControl &control) {
            const TCustomAction *action = linkedCustomAction(control);
            return !action || action->Hint() != control.Hint();
        });
    c.prop(QStringLiteral("ShowHint"), &TControl::ShowHint, &TControl::SetShowHint)
        .defaultValue(false)
        .stored([](TControl &control) { return !control.m_parentShowHint; });
    c.prop(
         QStringLiteral("ParentShowHint"), &TControl::ParentShowHint, &TControl::SetParentShowHint)
        .defaultValue(true);
    c.prop(QStringLiteral("Cursor"), &TControl::Cursor, &TControl::SetCursor)
        .type(TypeInfoOfCursor())
        .defaultValue(crDefault);
    c.prop(QStringLiteral("DragMode"), &TControl::DragMode, &TControl::SetDragMode)
        .defaultValue(dmManual);
    c.prop(QStringLiteral("HelpContext"), &TControl::HelpContext, &TControl::SetHelpContext)
        .defaultValue(0);
    c.prop(QStringLiteral("Action"), &TControl::Action, &TControl::SetAction);
    c.prop(QStringLiteral("PopupMenu"), &TControl::PopupMenu, &TControl::SetPopupMenu);
    c.prop(QStringLiteral("OnClick"), &TControl::OnClick);
    c.prop(QStringLiteral("OnDblClick"), &TControl::OnDblClick);
    c.prop(QStringLiteral("OnDragDrop"), &TControl::OnDragDrop);
    c.prop(QStringLiteral("OnDragOver"), &TControl::OnDragOver);
    c.prop(QStringLiteral("OnEndDrag"), &TControl::OnEndDrag);
    c.prop(QStringLiteral("OnMouseDown"), &TControl::OnMouseDown);
    c.prop(QStringLiteral("OnMouseEnter"), &TControl::OnMouseEnter);
    c.prop(QStringLiteral("OnMouseLeave"), &TControl::OnMouseLeave);
    c.prop(QStringLiteral("OnMouseMove"), &TControl::OnMouseMove);
    c.prop(QStringLiteral("OnMouseUp"), &TControl::OnMouseUp);
    c.prop(QStringLiteral("OnResize"), &TControl::OnResize);
    c.prop(QStringLiteral("OnStartDrag"), &TControl::OnStartDrag);
    c.method<&TControl::Click>(QStringLiteral("Click"));
    c.method<&TControl::SetParent>(QStringLiteral("SetParent"));
    c.message<&TControl::CMColorChanged>(CM_COLORCHANGED);
    c.message<&TControl::CMMouseEnter>(CM_MOUSEENTER);
    c.message<&TControl::CMMouseLeave>(CM_MOUSELEAVE);
}

TControl::TControl(TComponent *owner)
    : TComponent(owner)
    , m_constraints(std::make_unique<TSizeConstraints>(this))
    , m_font(std::make_unique<TFont>())
    , m_creationOrder(nextCreationOrder())
{
    // Connected once both objects exist. Changes made directly on the Font or Constraints object,
    // not only through the setters, then reach the control.
    m_font->OnChange = MakeMethod<&TControl::fontChanged>(this);
    m_constraints->OnChange = MakeMethod<&TControl::constraintsChanged>(this);
}

TControl::~TControl() = default;

void TControl::runDestruction()
{
    TComponent::runDestruction();
    // The link holds a callback that captures this control, so it goes before the control is taken
    // apart.
    m_actionLink.reset();
    // Child controls go through Free (owned here or not) before this control's widget.
    if (InheritsFrom(TWinControl::classInfo()))
        static_cast<TWinControl *>(this)->freeChildControls();
    // A drag that this control has begun, or that still waits to start, ends without a drop.
    if (dragtracker::isDragging(this) || dragtracker::isWaiting(this))
        dragtracker::end(this, false);
    // Leaves the parent before the widget goes, so the parent's list no longer names this control
    // when DestroyHandle runs.
    if (m_parent)
        m_parent->RemoveControl(this);
    DestroyHandle();
}

bool TControl::isLoading() const
{
    return ComponentState().contains(csLoading);
}

bool TControl::isDestroying() const
{
    return ComponentState().contains(csDestroying);
}

void TControl::Loaded()
{
    TComponent::Loaded();
    // The parent's font is taken before the size is adjusted, as the automatic size may depend on
    // it.
    if (m_parent && m_parentFont)
        ParentFontChanged();
    if (m_autoSize)
        AdjustSize();
}

// Parent

void TControl::SetParent(TWinControl *parent)
{
    if (parent == m_parent)
        return;
    if (parent) {
        // A control placed inside its own child would close the parent chain into a ring, and
        // loops that climb it, such as GetParentForm, would not end. The test comes before
        // RemoveControl, so a refused call leaves the old parent in place.
        const bool ownChild = this->InheritsFrom(TWinControl::classInfo())
            && static_cast<TWinControl *>(this)->ContainsControl(parent);
        if (ownChild)
            throw EInvalidOperation(QString::fromUtf16(formsmsg::kParentIsChild)
                                        .arg(Name().isEmpty() ? ClassName() : Name()));
    }
    // Taken out of the old list before entering the new one, so the control is not in two at once.
    // A nil parent only detaches it.
    if (m_parent)
        m_parent->RemoveControl(this);
    if (parent)
        parent->InsertControl(this);
}

TCustomForm *TControl::GetParentForm() const
{
    return kiv::GetParentForm(this);
}

TCustomForm *GetParentForm(const TControl *control)
{
    // Climbs to the control without a parent, so a form placed inside another form yields the
    // outer one. Nil when the topmost control is no form, or for a nil control.
    const TControl *top = control;
    while (top && top->Parent())
        top = top->Parent();
    if (top && top->InheritsFrom(TCustomForm::classInfo()))
        return const_cast<TCustomForm *>(static_cast<const TCustomForm *>(top));
    return nullptr;
}

TComponent *TControl::GetParentComponent() const
{
    return m_parent;
}

bool TControl::HasParent() const
{
    // Speaks for the kind of component, not its present state: true even while m_parent is nil.
    return true;
}

void TControl::SetParentComponent(TComponent *parent)
{
    // A parent that cannot hold controls, and nil, are ignored; the present parent stays.
    if (parent && parent->InheritsFrom(TWinControl::classInfo()))
        SetParent(static_cast<TWinControl *>(parent));
}

// Geometry

void TControl::constrain(int &width, int &height) const
{
    // The general range is applied before the constraints, so these are handed a value that is
    // neither negative nor above kMaxControlExtent.
    width = m_constraints->clampWidth(std::clamp(width, 0, kMaxControlExtent));
    height = m_constraints->clampHeight(std::clamp(height, 0, kMaxControlExtent));
}

// The other geometry setters and the widget's own moves end up here. The bounds are limited and
// stored, the widget follows, and then come SizeChanged, the parent's alignment and BoundsChanged,
// in that order.
void TControl::SetBounds(int left, int top, int width, int height)
{
    constrain(width, height);
    left = std::clamp(left, -kMaxControlExtent, kMaxControlExtent);
    top = std::clamp(top, -kMaxControlExtent, kMaxControlExtent);
    // Compared after limiting: with a maximum width of 100 already reached, asking for 150 changes
    // nothing and sends no events.
    if (left == m_left && top == m_top && width == m_width && height == m_height)
        return;
    const bool resized = width != m_width || height != m_height;
    // Stored before the widget moves, so code that the move triggers reads the new bounds from the
    // fields.
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    // A move made by anchorTo must not become the new starting point, since anchorTo measures from
    // the bounds last set by other means.
    if (!m_anchoring)
        captureAnchorOrigin();
    syncWidgetGeometry();
    // A control being destroyed still moves its widget but no longer runs handlers or realigns its
    // parent.
    if (isDestroying())
        return;
    if (resized)
        SizeChanged();
    RequestAlign();
    BoundsChanged();
}

void TControl::SizeChanged()
{
    // OnResize stays silent while the properties are being read, when width and height arrive one
    // after the other.
    if (!isLoading())
        Resize();
}

void TControl::syncWidgetGeometry()
{
    // The flag is set when the change came from the widget itself, which must not be moved again
    // in reply.
    if (!m_widget || m_syncingGeometry)
        return;
    const QRect bounds(m_left, m_top, m_width, m_height);
    if (m_widget->geometry() == bounds)
        return;
    m_syncingGeometry = true;
    // For a window, move places the frame while setGeometry would place the area inside it, so
    // windows take the two-step path.
    if (m_widget->isWindow()) {
        windowGeometryChanging();
        m_widget->move(m_left, m_top);
        m_widget->resize(m_width, m_height);
    } else {
        m_widget->setGeometry(bounds);
    }
    m_syncingGeometry = false;
}

void TControl::windowGeometryChanging() { }

void TControl::SetBoundsRect(const TRect &rect)
{
    SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
}

TRect TControl::ClientRect() const
{
    return TRect::ofBounds(0, 0, m_width, m_height);
}

void TControl::SetClientWidth(int width)
{
    SetWidth(outerSize(m_width, ClientWidth(), width));
}

void TControl::SetClientHeight(int height)
{
    SetHeight(outerSize(m_height, ClientHeight(), height));
}

TPoint TControl::ClientOrigin() const
{
    // A widget knows its true screen position. Without one the positions are added up along the
    // parents: a control at (10, 20) in a parentless panel at (100, 50) gives (110, 70).
    if (m_widget)
        return TPoint::fromQPoint(m_widget->mapToGlobal(QPoint(0, 0)));
    if (!m_parent)
        return {m_left, m_top};
    const TPoint origin = m_parent->ClientOrigin();
    return {origin.X + m_left, origin.Y + m_top};
}

TPoint TControl::ClientToScreen(TPoint point) const
{
    const TPoint origin = ClientOrigin();
    return {point.X + origin.X, point.Y + origin.Y};
}

TPoint TControl::ScreenToClient(TPoint point) const
{
    const TPoint origin = ClientOrigin();
    return {point.X - origin.X, point.Y - origin.Y};
}

void TControl::SetAlign(TAlign align)
{
    if (m_align == align)
        return;
    m_align = align;
    RequestAlign();
}

void TControl::SetAnchors(TAnchors anchors)
{
    if (m_anchors == anchors)
        return;
    m_anchors = anchors;
    // The new anchors hold the distances as they are now; nothing moves until the parent's size
    // changes.
    captureAnchorOrigin();
}

void TControl::captureAnchorOrigin()
{
    // The bounds and the parent's client size belong together: anchorTo applies the change from
    // that size to those bounds.
    m_anchorOrigin.bounds = BoundsRect();
    if (m_parent) {
        m_anchorOrigin.parentWidth = m_parent->ClientWidth();
        m_anchorOrigin.parentHeight = m_parent->ClientHeight();
    }
}

// Keeps the distances the anchors hold as the parent's client area changes from the size it
// had when they were taken.
void TControl::anchorTo(int parentWidth, int parentHeight)
{
    // Aligned controls are placed by the alignment, and left and top anchors alone mean staying
    // put.
    if (m_align != alNone || m_anchors == TAnchors {akLeft, akTop})
        return;
    const TRect origin = m_anchorOrigin.bounds;
    // Measured from the captured size, not the last one, so a parent that shrinks and grows back
    // returns the control to its exact place. Say the origin is left 300, width 80, and the parent
    // grows from 400 to 500: anchored right only, left becomes 400; left and right, width becomes
    // 180; neither, left becomes 350.
    const int dx = parentWidth - m_anchorOrigin.parentWidth;
    const int dy = parentHeight - m_anchorOrigin.parentHeight;
    int left = m_left;
    int width = m_width;
    if (m_anchors.contains(akRight)) {
        if (m_anchors.contains(akLeft))
            width = origin.Width() + dx;
        else
            left = origin.Left + dx;
    } else if (!m_anchors.contains(akLeft)) {
        // Half of the whole change since the origin, so the rounding of odd values does not add up
        // over many small resizes.
        left = origin.Left + dx / 2;
    }
    int top = m_top;
    int height = m_height;
    if (m_anchors.contains(akBottom)) {
        if (m_anchors.contains(akTop))
            height = origin.Height() + dy;
        else
            top = origin.Top + dy;
    } else if (!m_anchors.contains(akTop)) {
        top = origin.Top + dy / 2;
    }
    // Tells SetBounds to keep the anchor origin while it applies the result.
    m_anchoring = true;
    SetBounds(left, top, width, height);
    m_anchoring = false;
}

void TControl::SetAutoSize(bool autoSize)
{
    if (m_autoSize == autoSize)
        return;
    m_autoSize = autoSize;
    if (autoSize)
        AdjustSize();
}

void TControl::SetConstraints(TSizeConstraints *constraints)
{
    m_constraints->Assign(constraints);
}

void TControl::constraintsChanged(TObject *)
{
    // The same bounds again, now limited by the new constraints: a width of 300 with a new maximum
    // of 200 becomes 200.
    SetBounds(m_left, m_top, m_width, m_height);
}

void TControl::BoundsChanged() { }

void TControl::Resize()
{
    OnResize(this);
}

void TControl::AdjustSize() { }

void TControl::RequestAlign()
{
    if (m_parent)
        m_parent->alignFor(this);
}

// Text

QString TControl::GetText() const
{
    return m_text;
}

void TControl::SetText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    TextChanged();
}

void TControl::TextChanged()
{
    // Handlers of the message run before the automatic size is worked out and the repaint is
    // queued.
    Perform(CM_TEXTCHANGED, 0, 0);
    if (m_autoSize)
        AdjustSize();
    Invalidate();
}

// Colour and font

void TControl::SetColor(TColor color)
{
    // Setting the colour already shown still counts while it comes from the parent, as it turns
    // ParentColor off.
    if (m_color == color && !m_parentColor)
        return;
    m_color = color;
    m_parentColor = false;
    ColorChanged();
}

void TControl::ColorChanged()
{
    applyColor();
    Perform(CM_COLORCHANGED, 0, 0);
}

// Sets the colour and the defaults that the stored tests in describe compare with. It sends no
// message and leaves the widget alone, so an existing widget would not show the change.
void TControl::initColor(TColor color, bool parentColor)
{
    m_color = color;
    m_parentColor = parentColor;
    m_defaultColor = color;
    m_defaultParentColor = parentColor;
}

void TControl::SetParentColor(bool parentColor)
{
    if (m_parentColor == parentColor)
        return;
    m_parentColor = parentColor;
    // Switching off keeps the colour last taken from the parent, now as the control's own.
    if (parentColor)
        ParentColorChanged();
}

void TControl::ParentColorChanged()
{
    if (!m_parentColor || !m_parent)
        return;
    // Written to the field directly, because SetColor would turn ParentColor off again.
    m_color = m_parent->Color();
    applyColor();
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::applyColor()
{
    if (!m_widget)
        return;
    // setPalette makes Qt send a PaletteChange, which widgetEvent would answer with
    // CM_COLORCHANGED; the callers send that message themselves.
    m_applyingPalette = true;
    // A parent or default colour needs no palette entry, so the widget goes back to inheriting.
    // The attribute shows whether a palette was set on it at all; if not, there is nothing to
    // reset.
    if (m_parentColor || m_color == m_defaultColor) {
        if (m_widget->testAttribute(Qt::WA_SetPalette)) {
            m_widget->setPalette(QPalette());
            // The reset took the font's text colour with it.
            applyFont();
            // applyFont may have cleared the flag at its end, so it is set again for the rest of
            // this method.
            m_applyingPalette = true;
        }
    } else {
        QPalette palette = m_widget->palette();
        palette.setColor(colorRole(), ColorToQColor(m_color));
        m_widget->setPalette(palette);
        // Qt fills the background by itself only with the Window role; for another role the widget
        // has to paint that colour on its own.
        m_widget->setAutoFillBackground(colorRole() == QPalette::Window);
    }
    m_applyingPalette = false;
}

void TControl::SetFont(TFont *font)
{
    m_font->Assign(font);
}

// Reached by SetFont and by a change to the Font object itself. Either makes the font the
// control's own, unless ParentFontChanged is just copying the parent's.
void TControl::fontChanged(TObject *)
{
    if (!m_settingParentFont)
        m_parentFont = false;
    FontChanged();
}

void TControl::FontChanged()
{
    applyFont();
    Perform(CM_FONTCHANGED, 0, 0);
    if (m_autoSize)
        AdjustSize();
}

void TControl::SetParentFont(bool parentFont)
{
    if (m_parentFont == parentFont)
        return;
    m_parentFont = parentFont;
    // Switching off keeps the copied font but sets it on the widget explicitly, as it no longer
    // inherits one.
    if (parentFont)
        ParentFontChanged();
    else
        applyFont();
}

void TControl::ParentFontChanged()
{
    if (!m_parentFont || !m_parent)
        return;
    // Without the flag the copy would look like a font of the control's own and end the following
    // it is meant to serve.
    m_settingParentFont = true;
    m_font->Assign(m_parent->Font());
    m_settingParentFont = false;
}

void TControl::applyFont()
{
    if (!m_widget)
        return;
    // Qt hands a parent widget's font down to children without one, so a following control only
    // needs an earlier font of its own removed.
    if (m_parentFont && m_parent) {
        if (m_widget->testAttribute(Qt::WA_SetFont))
            m_widget->setFont(QFont());
        return;
    }
    m_widget->setFont(m_font->toQFont());
    // clDefault leaves the palette's text colours as they are. Otherwise three roles are set,
    // because labels, edit fields and buttons draw their text with different ones.
    if (m_font->Color() != clDefault) {
        QPalette palette = m_widget->palette();
        const QColor text = ColorToQColor(m_font->Color());
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::ButtonText, text);
        m_applyingPalette = true;
        m_widget->setPalette(palette);
        m_applyingPalette = false;
    }
}

void TControl::SetCursor(TCursor cursor)
{
    if (m_cursor == cursor)
        return;
    m_cursor = cursor;
    applyCursor();
}

void TControl::applyCursor()
{
    if (!m_widget)
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    // With crDefault, or a number that has no Qt shape, the cursor is unset and Qt shows the
    // parent widget's.
    if (m_cursor != crDefault && CursorShapeOf(m_cursor, shape))
        m_widget->setCursor(shape);
    else
        m_widget->unsetCursor();
}

// Visibility

void TControl::SetVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    VisibleChanged();
}

void TControl::VisibleChanged()
{
    // While loading only the field changes; a widget made later takes its visibility from it in
    // CreateWnd.
    if (isLoading())
        return;
    // A hidden control may have no widget yet. It gets one on becoming visible, but only if the
    // parent already has one, as this must not force the whole parent chain into being.
    if (m_widget)
        m_widget->setVisible(m_visible);
    else if (m_visible && m_parent && m_parent->HandleAllocated())
        CreateHandle();
    Perform(CM_VISIBLECHANGED, m_visible ? 1 : 0, 0);
    RequestAlign();
}

void TControl::Show()
{
    SetVisible(true);
}

void TControl::Hide()
{
    SetVisible(false);
}

bool TControl::Showing() const
{
    // Whether it is really shown, unlike Visible: false when there is no widget or an ancestor is
    // hidden.
    return m_widget && m_widget->isVisible();
}

void TControl::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    EnabledChanged();
}

void TControl::EnabledChanged()
{
    if (m_widget)
        m_widget->setEnabled(m_enabled);
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetHint(const QString &hint)
{
    m_hint = hint;
    applyToolTip();
}

void TControl::SetShowHint(bool showHint)
{
    m_showHint = showHint;
    // Setting the value ends the following of the parent, even if the value stays the same.
    m_parentShowHint = false;
    applyToolTip();
}

void TControl::SetParentShowHint(bool parentShowHint)
{
    m_parentShowHint = parentShowHint;
    // Copies the parent's value at this moment; switching off keeps the value as it stands.
    if (parentShowHint && m_parent)
        m_showHint = m_parent->ShowHint();
    applyToolTip();
}

void TControl::applyToolTip()
{
    // An empty text removes the tooltip, so hiding the hint leaves m_hint itself untouched.
    if (m_widget)
        m_widget->setToolTip(m_showHint ? shortHint(m_hint) : QString());
}

void TControl::BringToFront()
{
    if (m_parent) {
        // The parent's list runs from back to front, so the front control is its last entry. The
        // list is changed even without a widget.
        auto &siblings = m_parent->m_controls;
        std::erase(siblings, this);
        siblings.push_back(this);
    }
    if (m_widget)
        m_widget->raise();
}

void TControl::SendToBack()
{
    if (m_parent) {
        auto &siblings = m_parent->m_controls;
        std::erase(siblings, this);
        // First in the list is furthest back.
        siblings.insert(siblings.begin(), this);
    }
    if (m_widget)
        m_widget->lower();
}

// Painting

namespace {

// A scroll area (a grid) paints its content on its viewport, which paints opaquely: the area's own
// update leaves it alone. Nil for other widgets, and while the viewport is being painted.
QWidget *contentOf(QWidget *widget)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(widget);
    QWidget *view = area ? area->viewport() : nullptr;
    return view && !view->paintingActive() ? view : nullptr;
}

} // namespace

void TControl::Invalidate()
{
    if (!m_widget)
        return;
    // Only queues the painting, so several calls in a row can end in one paint.
    m_widget->update();
    if (QWidget *view = contentOf(m_widget))
        view->update();
}

void TControl::Update()
{
    // Unlike QWidget::update, this paints before it returns; Invalidate is the call that only
    // queues.
    Repaint();
}

void TControl::Repaint()
{
    if (!m_widget || !m_widget->isVisible())
        return;
    m_widget->repaint();
    if (QWidget *view = contentOf(m_widget))
        view->repaint();
}

void TControl::Paint(TCanvas *) { }

void TControl::paintWidget(QPainter &painter)
{
    TCanvas canvas;
    paintOn(canvas, painter);
}

void TControl::paintOn(TCanvas &canvas, QPainter &painter)
{
    struct PainterScope
    {
        TCanvas &canvas;
        // The painter belongs to the caller and the canvas may outlive it, so the canvas lets go
        // of it even when Paint throws.
        ~PainterScope() { canvas.setPainter(nullptr); }
    } scope {canvas};
    canvas.setPainter(&painter);
    // Each painting starts from the control's font and colour and a black pen, whatever an earlier
    // one left on a canvas that is used again.
    canvas.SetFont(m_font.get());
    canvas.Brush()->SetColor(m_color);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Pen()->SetColor(clBlack);
    Paint(&canvas);
}

// Messages

std::intptr_t TControl::Perform(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam)
{
    // Delivered before Perform returns, unlike a posted message. Result starts at 0, which is the
    // answer if no handler sets another.
    TMessage msg {message, wParam, lParam, 0};
    WndProc(msg);
    return msg.Result;
}

void TControl::WndProc(TMessage &message)
{
    Dispatch(message);
}

void TControl::CMColorChanged(TMessage &)
{
    Invalidate();
}

void TControl::CMMouseEnter(TMessage &)
{
    MouseEnter();
}

void TControl::CMMouseLeave(TMessage &)
{
    MouseLeave();
}

// Actions and mouse

void TControl::Click()
{
    TBasicAction *action = Action();
    // A handler of the control's own replaces the action. An OnClick that is unassigned, or is the
    // action's own OnExecute, leaves the click to the action, so the same method does not run
    // twice.
    if (action && (!OnClick.isAssigned() || OnClick == action->OnExecute)) {
        m_actionLink->Execute();
        return;
    }
    OnClick(this);
}

void TControl::SetAction(TBasicAction *action)
{
    // The callback brings the action's properties to the control: `changed` names those that
    // ActionChange has to copy.
    TActionLink::assign(m_actionLink, this, action,
        [this](TBasicAction *linked, ActionProperties changed) { ActionChange(linked, changed); });
}

void TControl::SetPopupMenu(TPopupMenu *menu)
{
    m_popupMenu = menu;
}

void TControl::ActionChange(TBasicAction *action, ActionProperties changed)
{
    // A plain TBasicAction has none of the properties read below.
    if (!action->InheritsFrom(TCustomAction::classInfo()))
        return;
    const auto *custom = static_cast<const TCustomAction *>(action);
    // Only what changed is copied, so values the control has set differently from the action
    // survive an unrelated change.
    if (hasProperty(changed, ActionProperty::Caption))
        SetCaption(custom->Caption());
    if (hasProperty(changed, ActionProperty::Hint))
        SetHint(custom->Hint());
    if (hasProperty(changed, ActionProperty::Enabled))
        SetEnabled(custom->Enabled());
    if (hasProperty(changed, ActionProperty::Visible))
        SetVisible(custom->Visible());
}

void TControl::DblClick()
{
    OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseEnter()
{
    OnMouseEnter(this);
}

void TControl::MouseLeave()
{
    OnMouseLeave(this);
}

// Dragging

void TControl::BeginDrag(bool immediate, int threshold)
{
    dragtracker::begin(this, QCursor::pos(), immediate, threshold);
}

bool TControl::Dragging() const
{
    return dragtracker::isDragging(this);
}

void TControl::EndDrag(bool drop)
{
    dragtracker::end(this, drop);
}

void TControl::DragOver(TObject *source, int x, int y, TDragState state, bool &accept)
{
    // With a handler the drop is accepted unless the handler refuses it; without one it is
    // refused.
    accept = OnDragOver.isAssigned();
    OnDragOver(this, source, x, y, state, accept);
}

void TControl::DragDrop(TObject *source, int x, int y)
{
    OnDragDrop(this, source, x, y);
}

void TControl::DoStartDrag(TDragObject *&dragObject)
{
    OnStartDrag(this, dragObject);
}

void TControl::DoEndDrag(TObject *target, int x, int y)
{
    OnEndDrag(this, target, x, y);
}

// The widget

QWidget *TControl::Handle()
{
    // Makes the widget if needed, and with it those of the parents, so asking for the handle can
    // throw where CreateHandle does.
    HandleNeeded();
    return m_widget;
}

void TControl::HandleNeeded()
{
    if (!m_widget)
        CreateHandle();
}

// Widgets are made from the outermost parent inwards. A control that has no parent and is no form
// has nowhere to live and raises an error naming it, or its class if it has no name.
void TControl::CreateHandle()
{
    if (m_widget)
        return;
    if (m_parent)
        m_parent->HandleNeeded();
    else if (!InheritsFrom(TCustomForm::classInfo()))
        throw EInvalidOperation(QString::fromUtf16(formsmsg::kNoParentWindow)
                                    .arg(Name().isEmpty() ? ClassName() : Name()));
    // Tested again, because making the parent's widget may already have made this one.
    if (!m_widget)
        CreateWnd();
}

void TControl::DestroyHandle()
{
    if (!m_widget)
        return;
    // Children go first, each through its own DestroyHandle, so that they save their state and
    // forget their widgets before the parent's widget takes the Qt children with it. The controls
    // stay in the list and can get widgets again.
    if (InheritsFrom(TWinControl::classInfo())) {
        for (TControl *child : static_cast<TWinControl *>(this)->m_controls)
            child->DestroyHandle();
    }
    DestroyWnd();
}

QWidget *TControl::CreateWidget(QWidget *parentWidget)
{
    return new TControlWidget(this, parentWidget);
}

void TControl::CreateWnd()
{
    QWidget *widget = CreateWidget(m_parent ? m_parent->clientWidget() : nullptr);
    // Stored before the steps below, as the apply methods do nothing while m_widget is nil.
    m_widget = widget;
    ControlEventFilter::attach(widget, this);
    if (!Name().isEmpty())
        widget->setObjectName(Name());
    // The first geometry comes from the fields, so the Move and Resize it causes need not be
    // written back.
    m_syncingGeometry = true;
    widget->setGeometry(m_left, m_top, m_width, m_height);
    m_syncingGeometry = false;
    if (!m_enabled)
        widget->setEnabled(false);
    // Brings the new widget up to the state that the setters have only stored so far.
    // WidgetCreated follows, still before the widget is shown from here.
    applyFont();
    applyColor();
    applyCursor();
    applyToolTip();
    WidgetCreated();
    // A control without a parent, that is a form, is not shown here.
    if (m_parent)
        widget->setVisible(m_visible);
}

void TControl::WidgetCreated() { }

void TControl::attachWidgetPart(QObject *part)
{
    // Remembered so that DestroyWnd can detach it. Events of a part arrive with the part as the
    // watched object, and widgetPoint converts their positions.
    m_widgetParts.push_back(part);
    ControlEventFilter::attach(part, this);
}

void TControl::SaveWidgetState() { }

void TControl::DestroyWnd()
{
    // Runs while m_widget is still set, the last moment at which its state can be read.
    SaveWidgetState();
    QWidget *widget = m_widget;
    // Cleared first, so that whatever the steps below set off finds a control without a widget.
    m_widget = nullptr;
    for (QObject *part : m_widgetParts)
        ControlEventFilter::detach(part);
    m_widgetParts.clear();
    ControlEventFilter::detach(widget);
    if (auto *own = qobject_cast<TControlWidget *>(widget))
        own->detach();
    widget->hide();
    // Later, not now: the widget may be inside one of its own event handlers (a button whose
    // click frees its form).
    widget->deleteLater();
}

void TControl::SetName(const QString &name)
{
    TComponent::SetName(name);
    if (m_widget)
        m_widget->setObjectName(name);
}

void TControl::FirstShow() { }

void TControl::ShowingChanged(bool) { }

TPoint TControl::widgetPoint(QObject *watched, const QPointF &position) const
{
    QPoint point = position.toPoint();
    // A part reports positions relative to itself: a click at (10, 10) in a part placed at (5, 30)
    // becomes (15, 40) in the control.
    if (watched != m_widget && watched->isWidgetType())
        point = static_cast<QWidget *>(watched)->mapTo(m_widget, point);
    return TPoint::fromQPoint(point);
}

// True keeps the event from the widget. Most cases only take note and answer false, so Qt handles
// the event as usual; mouse and context menu events decide for themselves.
bool TControl::widgetEvent(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (watched == m_widget) {
            // Once in the control's life, not once per widget: DestroyWnd does not reset the flag.
            if (!m_firstShown) {
                m_firstShown = true;
                FirstShow();
            }
            ShowingChanged(true);
        }
        break;
    case QEvent::Hide:
        if (watched == m_widget)
            ShowingChanged(false);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // A move or resize that did not start here, such as the user dragging a window's edge. The
        // fields follow the widget, and the flag keeps SetBounds from pushing the geometry back.
        if (watched == m_widget && !m_syncingGeometry) {
            const QRect geometry = m_widget->geometry();
            if (geometry != QRect(m_left, m_top, m_width, m_height)) {
                m_syncingGeometry = true;
                SetBounds(geometry.x(), geometry.y(), geometry.width(), geometry.height());
                m_syncingGeometry = false;
            }
        }
        break;
    case QEvent::Enter:
        if (watched == m_widget)
            Perform(CM_MOUSEENTER, 0, 0);
        break;
    case QEvent::Leave:
        if (watched == m_widget)
            Perform(CM_MOUSELEAVE, 0, 0);
        break;
    case QEvent::PaletteChange:
        // Reports a palette that changed from outside, such as one inherited from a parent widget.
        if (watched == m_widget && !m_applyingPalette)
            Perform(CM_COLORCHANGED, 0, 0);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return mouseEvent(watched, event);
    case QEvent::ContextMenu:
        return contextMenuEvent(event);
    default:
        break;
    }
    return false;
}

namespace {

bool popUpMenuOf(TControl *control, QPoint global)
{
    // False means that nothing was shown, which lets the request travel on to the parent.
    TPopupMenu *menu = control->PopupMenu();
    if (!menu || !menu->AutoPopup())
        return false;
    menu->SetPopupComponent(control);
    menu->Popup(global.x(), global.y());
    return true;
}

// The menu a right-button press asked for waits for the release: a drag started meanwhile takes
// its place, and the release never picks an item of a menu that opened under the pointer.
class DeferredPopup final : public QObject
{
public:
    static void ask(TControl *control)
    {
        // One filter serves the whole program and belongs to the application object. It remembers
        // one control, so a new request replaces one still waiting.
        static DeferredPopup *watch = nullptr;
        if (!watch) {
            watch = new DeferredPopup(qApp);
            qApp->installEventFilter(watch);
        }
        watch->m_control = control;
        // Compared on release: a different count means that a drag began in between, and no menu
        // opens.
        watch->m_drags = dragtracker::startedCount();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonRelease || !m_control.get()
            || static_cast<QMouseEvent *>(event)->button() != Qt::RightButton)
            return false;
        const WeakRef<TControl> control = m_control;
        // Forgotten before the outcome is decided, so one request opens at most one menu.
        m_control.reset();
        if (m_drags != dragtracker::startedCount())
            return false;
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        // After the release has reached the control, as the button's own handlers come first.
        QMetaObject::invokeMethod(
            qApp,
            [control, at] {
                // The control may be freed by its own release handlers before this queued call
                // runs.
                if (TControl *alive = control.get())
                    popUpMenuOf(alive, at);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    using QObject::QObject;
    WeakRef<TControl> m_control;
    unsigned m_drags = 0;
};

} // namespace

// The control's pop-up menu answers the request; without one Qt hands it on to the parent.
bool TControl::contextMenuEvent(QEvent *event)
{
    TPopupMenu *menu = PopupMenu();
    if (!menu || !menu->AutoPopup())
        return false;
    const auto *request = static_cast<QContextMenuEvent *>(event);
    // On some platforms the request comes with the press, while the button is still down; then the
    // menu waits. A request from the keyboard, or one sent after the release, opens it at once.
    if (request->reason() == QContextMenuEvent::Mouse
        && QGuiApplication::mouseButtons().testFlag(Qt::RightButton)) {
        DeferredPopup::ask(this);
        return true;
    }
    return popUpMenuOf(this, request->globalPos());
}

bool TControl::mouseEvent(QObject *watched, QEvent *event)
{
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    // The drag tracker sees moves and releases first; one it takes reaches neither the mouse
    // events nor Click.
    if (event->type() == QEvent::MouseMove && dragtracker::move(this, global))
        return true;
    if (event->type() == QEvent::MouseButtonRelease && dragtracker::release(this, global))
        return true;
    const TPoint point = widgetPoint(watched, mouse->position());
    TShiftState shift = ShiftStateOfQt(mouse->modifiers(), mouse->buttons());
    const TMouseButton button = buttonOf(mouse->button());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (button == mbLeft) {
            m_leftPressed = true;
            // The press still goes on to MouseDown below: the tracker is told not to start at
            // once, so it can remain an ordinary click.
            if (m_dragMode == dmAutomatic)
                dragtracker::begin(this, global, false, -1);
        }
        MouseDown(button, shift, point.X, point.Y);
        break;
    case QEvent::MouseButtonDblClick:
        // Qt sends this in place of the second press, so MouseDown has to be called here too.
        // m_leftPressed stays false, and the release that follows makes no second Click: the order
        // is down, up, click, down, double click, up.
        shift.include(ssDouble);
        MouseDown(button, shift, point.X, point.Y);
        if (button == mbLeft)
            DblClick();
        break;
    case QEvent::MouseButtonRelease: {
        // The left button just released no longer counts as held in the state passed to MouseUp.
        shift.set(ssLeft, button == mbLeft ? false : shift.contains(ssLeft));
        MouseUp(button, shift, point.X, point.Y);
        // Only a release whose press arrived here can click. The flag is read and cleared before
        // Click, which may run a loop of its own.
        const bool click = button == mbLeft && m_leftPressed;
        if (button == mbLeft)
            m_leftPressed = false;
        // The widget is tested again because a handler of MouseUp may have destroyed it. Letting
        // go outside the control makes no click.
        if (click && clicksFromMouse() && m_widget && m_widget->rect().contains(point.toQPoint()))
            Click();
        break;
    }
    default:
        MouseMove(shift, point.X, point.Y);
        break;
    }
    return false;
}

} // namespace kiv
