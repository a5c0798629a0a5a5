/*
 * Manages the child controls of a windowed control: their stacking and tab order, alignment,
 * widgets, focus and keys. InsertControl and RemoveControl keep the child list, the tab list and
 * each child's parent pointer in step. Changes of size, border or children lead to Realign, which
 * runs AlignControls or, while alignment is disabled or the control is loading, remembers that it
 * is needed. Qt events enter through widgetEvent, which sends keys through the form's handlers
 * before the control's own and turns focus changes into DoEnter and DoExit.
 */
#include "platform/forms/kernel/twincontrol.h"

#include "platform/classes/classesmessages.h"
#include "platform/core/exceptions.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/controlextent.h"
#include "platform/forms/kernel/controlwidget.h"
#include "platform/forms/kernel/formsmessages.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tsizeconstraints.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <array>

namespace kiv {

namespace {

// Set while a key event with a character replaced by KeyPress is handed to the widget.
bool g_redelivering = false;

// Shift+F10 asks for the focused widget's pop-up menu, as the Menu key does (Qt makes the request
// for that key only), where the widget shows its cursor or current item.
bool isMenuRequestKey(Word key, TShiftState shift)
{
    // The codes of the function keys are consecutive, so F1 + 9 is F10.
    constexpr Word f10 = VK_F1 + 9;
    return key == f10 && shift.contains(ssShift) && !shift.contains(ssCtrl)
        && !shift.contains(ssAlt);
}

void requestMenuByKeyboard(QObject *watched)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return;
    // The menu opens at the text cursor or current item, as far as the widget reports one, not at
    // the mouse.
    const QPoint pos = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent request(
        QContextMenuEvent::Keyboard, pos, widget->mapToGlobal(pos), Qt::ShiftModifier);
    QCoreApplication::sendEvent(widget, &request);
}

QString nameOf(const TControl *control)
{
    return control->Name().isEmpty() ? control->ClassName() : control->Name();
}

// Where a control of the alignment stands: the smaller goes first.
int alignKey(const TControl *control, TAlign align)
{
    switch (align) {
    case alTop:
        return control->Top();
    case alBottom:
        // The far edge is negated so that the control nearest the edge goes first: bottoms at 300
        // and 200 give -300 and -200, and the one at 300 keeps the lowest place.
        return -(control->Top() + control->Height());
    case alLeft:
        return control->Left();
    case alRight:
        return -(control->Left() + control->Width());
    default:
        return 0;
    }
}

} // namespace

void TWinControl::describe(ClassBuilder<TWinControl> &c)
{
    // Without a parent there is no position to store, TabOrder being -1 then.
    c.prop(QStringLiteral("TabOrder"), &TWinControl::TabOrder, &TWinControl::SetTabOrder)
        .noDefault()
        .stored([](TWinControl &control) { return control.Parent() != nullptr; });
    // Written only where it differs from the control's own default, which is not the same for
    // every class.
    c.prop(QStringLiteral("TabStop"), &TWinControl::TabStop, &TWinControl::SetTabStop)
        .noDefault()
        .stored([](TWinControl &control) { return control.m_tabStop != control.m_defaultTabStop; });
    c.prop(QStringLiteral("OnEnter"), &TWinControl::OnEnter);
    c.prop(QStringLiteral("OnExit"), &TWinControl::OnExit);
    c.prop(QStringLiteral("OnKeyDown"), &TWinControl::OnKeyDown);
    c.prop(QStringLiteral("OnKeyPress"), &TWinControl::OnKeyPress);
    c.prop(QStringLiteral("OnKeyUp"), &TWinControl::OnKeyUp);
    c.method<&TWinControl::CreateHandle>(QStringLiteral("CreateHandle"));
    c.method<&TWinControl::SelectNext>(QStringLiteral("SelectNext"));
}

TWinControl::TWinControl(TComponent *owner)
    : TControl(owner)
{ }

TWinControl::~TWinControl() = default;

// Children

TControl *TWinControl::Controls(int index) const
{
    if (index < 0 || index >= ControlCount())
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
    return m_controls[size_t(index)];
}

bool TWinControl::ContainsControl(TControl *control) const
{
    // The walk starts at the control itself, so a control contains itself; null gives false.
    for (const TControl *c = control; c; c = c->Parent()) {
        if (c == this)
            return true;
    }
    return false;
}

void TWinControl::InsertControl(TControl *control)
{
    if (!control || control->m_parent == this)
        return;
    // The old parent lets go first, so a control is never in the lists of two parents.
    if (control->m_parent)
        control->m_parent->RemoveControl(control);
    // The end of the list is the top of the stacking order, and a new windowed control is also
    // last in the tab order.
    m_controls.push_back(control);
    control->m_parent = this;
    if (control->InheritsFrom(TWinControl::classInfo()))
        m_tabList.push_back(static_cast<TWinControl *>(control));
    // The parent pointer must be set by now, since fonts, colours and hints are taken over from
    // the parent.
    control->captureAnchorOrigin();
    control->ParentFontChanged();
    control->ParentColorChanged();
    if (control->m_parentShowHint)
        control->SetParentShowHint(true);
    if (control->HandleAllocated()) {
        if (HandleAllocated() && !control->ComponentState().contains(csDestroying)) {
            QWidget *widget = control->m_widget;
            // The window type bits are cleared, or the widget would stay a top-level window
            // instead of lying in the parent. clientWidget is the parent here because a form with
            // a menu holds its children in a separate area.
            widget->setParent(clientWidget(), widget->windowFlags() & ~Qt::WindowType_Mask);
            control->syncWidgetGeometry();
            // Qt hides a widget that changes its parent; the control's own flag decides.
            widget->setVisible(control->Visible());
        } else {
            // The parent has no widget to hold this one. It is made again with the parent's
            // handle, in createChildHandles.
            control->DestroyHandle();
        }
    } else if (HandleAllocated() && control->Visible()
        && !control->ComponentState().contains(csLoading)) {
        // A control being loaded waits for its widget, as its properties are not complete yet.
        control->CreateHandle();
    }
    alignFor(control);
}

void TWinControl::RemoveControl(TControl *control)
{
    if (!control || control->m_parent != this)
        return;
    std::erase(m_controls, control);
    std::erase(m_tabList, control);
    control->m_parent = nullptr;
    // Only a visible aligned control took space from the others, so only then is there something
    // to lay out again.
    if (control->Align() != alNone && control->Visible() && !isDestroying()) {
        m_alignControl = nullptr;
        Realign();
    }
}

void TWinControl::freeChildControls()
{
    // Each pass frees the topmost child, and the list is read afresh because freeing one child may
    // remove others too.
    while (!m_controls.empty()) {
        TControl *last = m_controls.back();
        last->Free();
        // A control already on its way out does not leave through Free.
        if (!m_controls.empty() && m_controls.back() == last) {
            // Taken out by hand, or the loop would meet the same control for ever.
            m_controls.pop_back();
            std::erase(m_tabList, last);
            last->m_parent = nullptr;
        }
    }
}

TControl *TWinControl::ControlAtPos(TPoint point, bool allowDisabled, bool allowWinControls) const
{
    // From the end of the list, so that the topmost of overlapping controls is found first.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        TControl *control = *it;
        if (!control->Visible() || (!control->Enabled() && !allowDisabled))
            continue;
        // A skipped control does not hide what lies under it; the search goes on below.
        if (!allowWinControls && control->InheritsFrom(TWinControl::classInfo()))
            continue;
        if (control->BoundsRect().Contains(point))
            return control;
    }
    return nullptr;
}

void TWinControl::GetChildren(const TGetChildProc &proc, TComponent *root)
{
    for (TControl *control : m_controls) {
        // A child with another owner is left out, as it does not belong to the root being written.
        if (control->Owner() == root)
            proc(control);
    }
}

// Tab order and focus

int TWinControl::TabOrder() const
{
    // -1 means no place in a tab order: there is no parent, or the parent does not list this
    // control.
    if (!Parent())
        return -1;
    const auto &list = Parent()->m_tabList;
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

void TWinControl::SetTabOrder(int order)
{
    if (ComponentState().contains(csLoading)) {
        // The siblings may not be read yet, and clamping now would lose the position; Loaded
        // applies it.
        m_storedTabOrder = order;
        return;
    }
    TWinControl *parent = Parent();
    if (!parent)
        return;
    auto &list = parent->m_tabList;
    const int current = TabOrder();
    if (current < 0)
        return;
    // Out of range orders go to the nearest end: 10 among three controls becomes 2.
    order = std::clamp(order, 0, int(list.size()) - 1);
    if (order == current)
        return;
    // The order is the index after the removal: in A, B, C, moving A to 2 gives B, C, A.
    list.erase(list.begin() + current);
    list.insert(list.begin() + order, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl *> &list) const
{
    // Each control comes directly before its own children, so Tab goes through a panel's content
    // before the panel's next sibling.
    for (TWinControl *control : m_tabList) {
        list.push_back(control);
        control->GetTabOrderList(list);
    }
}

namespace {

// Whether a visible windowed control above it among its parent's controls lies over all of it.
bool coveredBySibling(const TControl *control)
{
    const TWinControl *parent = control->Parent();
    if (!parent)
        return false;
    const TRect box = control->BoundsRect();
    // Walks from the top down and stops at the control itself: siblings below it cannot cover it.
    for (int i = parent->ControlCount() - 1; i >= 0; --i) {
        const TControl *sibling = parent->Controls(i);
        if (sibling == control)
            return false;
        if (!sibling->Visible() || !sibling->InheritsFrom(TWinControl::classInfo()))
            continue;
        // Only one sibling covering the whole box counts; several that cover it together do not.
        const TRect over = sibling->BoundsRect();
        if (over.Left <= box.Left && over.Top <= box.Top && over.Right >= box.Right
            && over.Bottom >= box.Bottom)
            return true;
    }
    return false;
}

// A control squeezed to nothing by its parents' alignment, or lying under a control laid over
// it or over a parent, shows no pixel: no tab stop.
bool hasVisibleArea(const TControl *control)
{
    // The parents are tested too, since a control inside a covered or empty panel is just as
    // invisible. The walk ends at the form, whose own size is still checked.
    for (; control; control = control->Parent()) {
        if (control->Width() <= 0 || control->Height() <= 0)
            return false;
        if (control->InheritsFrom(TCustomForm::classInfo()))
            break;
        if (coveredBySibling(control))
            return false;
    }
    return true;
}

} // namespace

TWinControl *TWinControl::FindNextControl(
    TWinControl *current, bool goForward, bool checkTabStop, bool checkParent) const
{
    std::vector<TWinControl *> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    const int count = int(list.size());
    const auto found = std::find(list.begin(), list.end(), current);
    // With current not in the list the search starts just outside it: forward from the last index,
    // so that 0 is tried first, backward from 0, so that the last is.
    int start = found == list.end() ? (goForward ? count - 1 : 0) : int(found - list.begin());
    for (int step = 1; step <= count; ++step) {
        // The second addition keeps the remainder positive: with three controls, one step back
        // from 0 gives -1, then 2.
        const int index = ((goForward ? start + step : start - step) % count + count) % count;
        TWinControl *candidate = list[size_t(index)];
        // The last step comes back to the start. The current control is never the answer, so null
        // means there is no other to go to.
        if (candidate == current)
            continue;
        // The visible area matters only for tab stops; a caller that does not check them can also
        // reach a covered control.
        if ((!checkTabStop || (candidate->TabStop() && hasVisibleArea(candidate)))
            && (!checkParent || candidate->Parent() == this) && candidate->CanFocus())
            return candidate;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl *current, bool goForward, bool checkTabStop)
{
    if (TWinControl *next = FindNextControl(current, goForward, checkTabStop, false))
        next->SetFocus();
}

void TWinControl::SelectNextByKey(TWinControl *current, bool goForward)
{
    TWinControl *next = FindNextControl(current, goForward, true, false);
    // With nowhere to go the focus stays where it is.
    if (!next)
        return;
    next->SetFocus();
    // Styles draw the focus only where it came by keyboard; our own Tab is not Qt's, which
    // would have said so.
    if (next->HandleAllocated())
        next->widget()->window()->setAttribute(Qt::WA_KeyboardFocusChange);
}

bool TWinControl::CanFocus() const
{
    const TCustomForm *form = GetParentForm();
    if (!form)
        return false;
    // The form's own Visible is not asked, so a control can be chosen before its form is shown.
    for (const TControl *control = this; control && control != form; control = control->Parent()) {
        if (!control->Visible() || !control->Enabled())
            return false;
    }
    return form->Enabled();
}

bool TWinControl::Focused() const
{
    const QWidget *focus = QApplication::focusWidget();
    // Compared by control, not by widget, because the focus widget may be one that belongs to this
    // control without being its main widget.
    return focus && ControlEventFilter::controlOf(focus) == this;
}

void TWinControl::SetFocus()
{
    if (!CanFocus())
        throw EInvalidOperation(QString::fromUtf16(formsmsg::kCannotFocus).arg(nameOf(this)));
    TCustomForm *form = GetParentForm();
    // The form learns of its active control even while hidden, and can give it the focus once it
    // is shown.
    if (form != this)
        form->SetActiveControl(this);
    if (form->Showing()) {
        if (QWidget *widget = Handle()) {
            widget->activateWindow();
            widget->setFocus(Qt::OtherFocusReason);
        }
    }
}

// Layout

void TWinControl::SetBorderWidth(int width)
{
    // The upper bound keeps the border within the largest extent a control may have.
    width = std::clamp(width, 0, kMaxControlExtent);
    if (m_borderWidth == width)
        return;
    m_borderWidth = width;
    m_alignControl = nullptr;
    Realign();
    Invalidate();
}

void TWinControl::DisableAlign()
{
    // Calls nest; alignment resumes when EnableAlign has been called as often.
    ++m_alignDisabled;
}

void TWinControl::EnableAlign()
{
    // A surplus call is ignored, so the count does not become negative.
    if (m_alignDisabled == 0)
        return;
    // Lays out only when a request came in meanwhile, and then once for all of them.
    if (--m_alignDisabled == 0 && m_alignNeeded) {
        m_alignControl = nullptr;
        Realign();
    }
}

void TWinControl::alignFor(TControl *control)
{
    // An unaligned child affects the layout only when the parent sizes itself to its children.
    if (m_aligning || (control->Align() == alNone && !AutoSize()))
        return;
    // Names the child that changed, so that AlignControls places it first among controls standing
    // at the same edge.
    m_alignControl = control;
    Realign();
    m_alignControl = nullptr;
}

void TWinControl::Realign()
{
    // SetBounds on the children during an alignment may lead back here; the pass already running
    // takes care of them.
    if (m_aligning)
        return;
    if (m_alignDisabled > 0 || ComponentState().contains(csLoading)
        || ComponentState().contains(csDestroying)) {
        // EnableAlign or Loaded makes up for it.
        m_alignNeeded = true;
        return;
    }
    alignChildren(m_alignControl);
}

void TWinControl::alignChildren(TControl *control)
{
    // Cleared before the pass, so that a request noted during it is kept.
    m_alignNeeded = false;
    TRect rect = alignedClientRect();
    m_aligning = true;
    try {
        AlignControls(control, rect);
    } catch (...) {
        // If the flag stayed set, this control would never align again.
        m_aligning = false;
        throw;
    }
    m_aligning = false;
    // Sized only after the children have their places, since their extent may decide the size.
    if (AutoSize())
        AdjustSize();
}

TPoint TWinControl::childrenExtent() const
{
    // Measured from the client origin: a child wholly at negative positions adds nothing, and
    // without visible children the extent is 0, 0.
    TPoint extent {0, 0};
    for (const TControl *child : m_controls) {
        if (!child->Visible())
            continue;
        extent.X = std::max(extent.X, child->Left() + child->Width());
        extent.Y = std::max(extent.Y, child->Top() + child->Height());
    }
    return extent;
}

TRect TWinControl::alignedClientRect() const
{
    TRect rect = ClientRect();
    AdjustClientRect(rect);
    return rect;
}

// Each aligned child takes a strip off the rectangle and the next gets what is left, clients last.
// In 400 by 300, a top child 30 high gets 0, 0, 400, 30, a left child 100 wide gets 0, 30, 100,
// 270, and a client child gets 100, 30, 300, 270 (left, top, width, height).
void TWinControl::AlignControls(TControl *control, TRect &rect)
{
    static constexpr std::array kOrder {alTop, alBottom, alLeft, alRight, alClient};
    std::vector<TControl *> aligned;
    for (TAlign align : kOrder) {
        aligned.clear();
        for (TControl *child : m_controls) {
            if (child->Align() == align && child->Visible())
                aligned.push_back(child);
        }
        // Sorted by present position, so a control moved past its neighbour changes places with
        // it. At equal positions the changed control goes first, then the one created earlier.
        std::stable_sort(aligned.begin(), aligned.end(), [&](TControl *a, TControl *b) {
            const int keyA = alignKey(a, align);
            const int keyB = alignKey(b, align);
            if (keyA != keyB)
                return keyA < keyB;
            if ((a == control) != (b == control))
                return a == control;
            return a->creationOrder() < b->creationOrder();
        });
        for (TControl *child : aligned) {
            int width = child->Width();
            int height = child->Height();
            // The rectangle may be used up and have a negative width; the child then gets 0.
            if (align == alTop || align == alBottom || align == alClient)
                width = std::max(rect.Width(), 0);
            if (align == alLeft || align == alRight || align == alClient)
                height = std::max(rect.Height(), 0);
            // Limits apply before the strip is cut, so the next control begins where this one
            // really ends.
            child->constrain(width, height);
            int left = rect.Left;
            int top = rect.Top;
            switch (align) {
            case alTop:
                rect.Top += height;
                break;
            case alBottom:
                top = rect.Bottom - height;
                rect.Bottom -= height;
                break;
            case alLeft:
                rect.Left += width;
                break;
            case alRight:
                left = rect.Right - width;
                rect.Right -= width;
                break;
            // A client child takes nothing off, so several of them lie over each other in the same
            // place.
            default:
                break;
            }
            child->SetBounds(left, top, width, height);
        }
    }
}

void TWinControl::AdjustClientRect(TRect &rect) const
{
    // Aligned children keep this distance from all four sides; children without alignment are not
    // moved by it.
    rect.Left += m_borderWidth;
    rect.Top += m_borderWidth;
    rect.Right -= m_borderWidth;
    rect.Bottom -= m_borderWidth;
}

void TWinControl::anchorChildren()
{
    const int width = ClientWidth();
    const int height = ClientHeight();
    for (TControl *child : m_controls)
        child->anchorTo(width, height);
}

void TWinControl::SizeChanged()
{
    // Anchors first, alignment after: the places of aligned children are then settled by the final
    // client size.
    anchorChildren();
    m_alignControl = nullptr;
    Realign();
    // The base class reports the new size when the children already fit it.
    TControl::SizeChanged();
}

void TWinControl::ScaleBy(int multiplier, int divisor)
{
    // A divisor of 0 is ignored instead of dividing by it.
    if (divisor == 0 || multiplier == divisor)
        return;
    // Whole numbers, rounded towards zero: 15 scaled by 3 / 2 gives 22.
    const auto scale = [&](int value) { return value * multiplier / divisor; };
    // Every SetBounds below would otherwise start an alignment with half of the children scaled.
    DisableAlign();
    for (TControl *child : m_controls) {
        // A child that uses the parent's font follows that font, so only fonts of its own are
        // scaled here.
        if (!child->ParentFont())
            child->Font()->SetHeight(scale(child->Font()->Height()));
        if (child->InheritsFrom(TWinControl::classInfo())) {
            // A windowed child scales its own width and height at the end of this call, so only
            // its position is scaled below; scaling the size again would apply the factor twice.
            static_cast<TWinControl *>(child)->ScaleBy(multiplier, divisor);
            child->SetBounds(
                scale(child->Left()), scale(child->Top()), child->Width(), child->Height());
        } else {
            child->SetBounds(scale(child->Left()), scale(child->Top()), scale(child->Width()),
                scale(child->Height()));
        }
    }
    SetBounds(Left(), Top(), scale(Width()), scale(Height()));
    EnableAlign();
}

void TWinControl::ScrollBy(int deltaX, int deltaY)
{
    // The children themselves are moved and no offset is kept, so scrolling back takes the
    // opposite deltas.
    for (TControl *child : m_controls)
        child->SetBounds(
            child->Left() + deltaX, child->Top() + deltaY, child->Width(), child->Height());
}

// Widgets

bool TWinControl::Showing() const
{
    return TControl::Showing();
}

void TWinControl::CreateHandle()
{
    TControl::CreateHandle();
    createChildHandles();
}

void TWinControl::createChildHandles()
{
    for (TControl *child : m_controls) {
        // A hidden child gets no widget yet, and neither does anything inside it.
        if (!child->Visible())
            continue;
        if (!child->HandleAllocated())
            child->CreateWnd();
        // Also entered when the child already had its widget, as some of its own children may
        // still lack one.
        if (child->InheritsFrom(TWinControl::classInfo()))
            static_cast<TWinControl *>(child)->createChildHandles();
    }
}

QWidget *TWinControl::clientWidget() const
{
    // The parent of the children's widgets; a class that keeps its children in an inner area
    // overrides it.
    return widget();
}

void TWinControl::WidgetCreated()
{
    TControl::WidgetCreated();
}

void TWinControl::Loaded()
{
    // The base call comes first: while csLoading is set, SetTabOrder would only store the order
    // again and Realign only note the need.
    TControl::Loaded();
    if (m_storedTabOrder >= 0) {
        const int order = m_storedTabOrder;
        m_storedTabOrder = -1;
        SetTabOrder(order);
    }
    m_alignControl = nullptr;
    Realign();
}

void TWinControl::FontChanged()
{
    TControl::FontChanged();
    // Each child decides for itself whether it follows the parent's font.
    for (TControl *child : m_controls)
        child->ParentFontChanged();
}

void TWinControl::ColorChanged()
{
    TControl::ColorChanged();
    for (TControl *child : m_controls)
        child->ParentColorChanged();
}

// Keys

bool TWinControl::WantsKey(Word, TShiftState) const
{
    // By default Tab, Enter and Escape are left to the form; a control that uses such keys itself
    // overrides this.
    return false;
}

void TWinControl::KeyDown(Word &key, TShiftState shift)
{
    // The key is passed by reference, so a handler can change it or set it to 0 to swallow it.
    OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(QChar &key)
{
    OnKeyPress(this, key);
}

void TWinControl::KeyUp(Word &key, TShiftState shift)
{
    OnKeyUp(this, key, shift);
}

void TWinControl::DoEnter()
{
    OnEnter(this);
}

void TWinControl::DoExit()
{
    OnExit(this);
}

bool TWinControl::widgetEvent(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return keyEvent(watched, event);
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        return focusEvent(event);
    default:
        return TControl::widgetEvent(watched, event);
    }
}

// The three phases of a key: shortcuts and dialog keys first (the form's OnShortCut, Tab,
// Enter and Escape unless the control wants them), then KeyDown (the form first when it
// previews keys); a swallowed key (Key set to 0) ends there. A key that produced a character
// goes on to KeyPress, whose handlers may swallow or replace it; the control's widget then gets
// the character that is left.
bool TWinControl::keyEvent(QObject *watched, QEvent *event)
{
    // The replaced character has been through the handlers already; it must go straight to the
    // widget, or KeyPress would run for it again.
    if (g_redelivering)
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const TShiftState shift = ShiftStateOfQt(keyEvent->modifiers());
    Word key = VirtualKeyOfQtKey(keyEvent->key());
    TCustomForm *form = GetParentForm();
    // When the form itself has the focus it is not previewed, or its handlers would run twice for
    // one key.
    const bool preview = form && form != this && form->KeyPreview();
    if (event->type() == QEvent::KeyRelease) {
        // A held key makes Qt send a release before each repeat; only the real release reaches
        // KeyUp.
        if (key == 0 || keyEvent->isAutoRepeat())
            return false;
        if (preview)
            form->KeyUp(key, shift);
        // Asked again, because the form's handler may have swallowed the key.
        if (key != 0)
            KeyUp(key, shift);
        return key == 0;
    }
    if (key != 0) {
        // True tells the event filter that the key is used up, so the widget does not see it.
        if (form && form->IsShortCut(key, shift))
            return true;
        if (form && !WantsKey(key, shift) && form->DialogKey(this, key, shift))
            return true;
        if (preview)
            form->KeyDown(key, shift);
        if (key != 0)
            KeyDown(key, shift);
        if (key == 0)
            return true;
        if (isMenuRequestKey(key, shift)) {
            // Comes after KeyDown, so a handler can still swallow Shift+F10.
            requestMenuByKeyboard(watched);
            return true;
        }
    }
    const QString text = keyEvent->text();
    // Keys without text, such as the arrows, go to the widget unchanged.
    if (text.isEmpty())
        return false;
    QChar character = text.front();
    if (preview)
        form->KeyPress(character);
    if (!character.isNull())
        KeyPress(character);
    if (character.isNull())
        return true;
    // Untouched, so the original event goes on to the widget and nothing has to be sent again.
    if (character == text.front())
        return false;
    // For example, a handler that turns a into A has the widget receive a key press with the text
    // A; key code, modifiers and repeat state stay those of the original.
    QKeyEvent replaced(QEvent::KeyPress, keyEvent->key(), keyEvent->modifiers(), QString(character),
        keyEvent->isAutoRepeat(), ushort(keyEvent->count()));
    g_redelivering = true;
    QCoreApplication::sendEvent(watched, &replaced);
    g_redelivering = false;
    // The original event is held back, or the widget would insert both characters.
    return true;
}

bool TWinControl::focusEvent(QEvent *event)
{
    const auto *focus = static_cast<QFocusEvent *>(event);
    // Switching windows is no entering or leaving; but the control that takes the focus as its
    // window first becomes active does enter.
    const bool firstActivation = focus->reason() == Qt::ActiveWindowFocusReason
        && event->type() == QEvent::FocusIn && !m_hasFocus;
    // A pop-up menu takes the focus only for a while, so opening and closing it does not count as
    // leaving and entering.
    if ((focus->reason() == Qt::ActiveWindowFocusReason && !firstActivation)
        || focus->reason() == Qt::PopupFocusReason)
        return false;
    if (event->type() == QEvent::FocusIn) {
        // OnEnter and OnExit come in pairs: a second FocusIn without an exit between is dropped.
        if (m_hasFocus)
            return false;
        m_hasFocus = true;
        // Set before DoEnter, so that an OnEnter handler finds this control as the form's active
        // one.
        if (TCustomForm *form = GetParentForm(); form && form != this)
            form->SetActiveControl(this);
        DoEnter();
    } else {
        if (!m_hasFocus)
            return false;
        m_hasFocus = false;
        DoExit();
    }
    // The widget still handles the event itself, for instance to show its cursor.
    return false;
}

} // namespace kiv
