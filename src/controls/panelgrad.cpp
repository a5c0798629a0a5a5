/*
 * Lays out a panel's aligned children in a frozen order and keeps its gradient and hot colour
 * settings. The first AlignControls pass with a handle fills four order lists from the children's
 * positions; after that alignOf sorts the visible children of one alignment with insertBefore, and
 * position places them in turn, edge children cutting their strips off one shared rectangle.
 * Notification takes freed children out of the lists. CMMouseLeave undoes the colour exchange
 * recorded in m_isHot and m_swapped; nothing here sets those to true, but they are protected, so a
 * descendant can.
 */
#include "controls/panelgrad.h"

#include "platform/classes/classbuilder.h"
#include "platform/forms/graphics/graphicstypes.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/controlmessages.h"

#include <utility>
#include <vector>

namespace kiv {

using namespace Qt::StringLiterals;

// Order lists

void TAlignControls::AddOrdered(TControl *control, int key)
{
    // Steps past equal keys too: with keys 0, 40, 40 a further 40 goes in at index 3.
    int index = 0;
    while (index < Count() && Items(index)->Key() <= key)
        ++index;
    auto *entry = static_cast<TAlignControl *>(Insert(index));
    entry->SetControl(control);
    entry->SetKey(key);
}

int TAlignControls::IndexOfControl(const TComponent *control) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->Control() == control)
            return i;
    }
    return -1;
}

void TAlignControls::RemoveControl(const TComponent *control)
{
    // Runs from the end because Delete moves the later entries down; counting up would skip the
    // one after a deleted entry.
    for (int i = Count() - 1; i >= 0; --i) {
        if (Items(i)->Control() == control)
            Delete(i);
    }
}

// The panel

void TPanelGrad::describe(ClassBuilder<TPanelGrad> &c)
{
    c.prop(u"GradKind"_s, &TPanelGrad::GradKind, &TPanelGrad::SetGradKind).defaultValue(gkNone);
    // Color1 and Color2 declare no default, as the constructor takes them from Color(). The
    // defaults of the other properties repeat the member initialisers and have to change together
    // with them.
    c.prop(u"Color1"_s, &TPanelGrad::Color1, &TPanelGrad::SetColor1).type(TypeInfoOfColor());
    c.prop(u"Color2"_s, &TPanelGrad::Color2, &TPanelGrad::SetColor2).type(TypeInfoOfColor());
    c.prop(u"GradDensityPercent"_s, &TPanelGrad::GradDensityPercent,
         &TPanelGrad::SetGradDensityPercent)
        .defaultValue(50);
    c.prop(u"ResizeParent"_s, &TPanelGrad::ResizeParent, &TPanelGrad::SetResizeParent)
        .defaultValue(false);
    c.prop(u"SaveSelfWidth"_s, &TPanelGrad::SaveSelfWidth, &TPanelGrad::SetSaveSelfWidth)
        .defaultValue(-1);
    c.prop(u"SaveSelfHeight"_s, &TPanelGrad::SaveSelfHeight, &TPanelGrad::SetSaveSelfHeight)
        .defaultValue(-1);
    c.prop(u"SaveParentWidth"_s, &TPanelGrad::SaveParentWidth, &TPanelGrad::SetSaveParentWidth)
        .defaultValue(-1);
    c.prop(u"SaveParentHeight"_s, &TPanelGrad::SaveParentHeight, &TPanelGrad::SetSaveParentHeight)
        .defaultValue(-1);
    c.prop(u"HotColor"_s, &TPanelGrad::HotColor, &TPanelGrad::SetHotColor)
        .type(TypeInfoOfColor())
        .defaultValue(clNone);
    c.prop(u"HotColor1"_s, &TPanelGrad::HotColor1, &TPanelGrad::SetHotColor1)
        .type(TypeInfoOfColor())
        .defaultValue(clNone);
    c.prop(u"HotColor2"_s, &TPanelGrad::HotColor2, &TPanelGrad::SetHotColor2)
        .type(TypeInfoOfColor())
        .defaultValue(clNone);
    c.prop(u"HotFontColor"_s, &TPanelGrad::HotFontColor, &TPanelGrad::SetHotFontColor)
        .type(TypeInfoOfColor())
        .defaultValue(clNone);
    c.prop(u"OnHot"_s, &TPanelGrad::OnHot);
    c.message<&TPanelGrad::CMMouseLeave>(CM_MOUSELEAVE);
}

TPanelGrad::TPanelGrad(TComponent *owner)
    : TCustomPanel(owner)
    , m_leftControls(TAlignControls::Create())
    , m_rightControls(TAlignControls::Create())
    , m_topControls(TAlignControls::Create())
    , m_bottomControls(TAlignControls::Create())
{
    m_color1 = Color();
    m_color2 = Color();
}

TPanelGrad::~TPanelGrad() = default;

void TPanelGrad::WidgetCreated()
{
    TCustomPanel::WidgetCreated();
    Realign();
}

void TPanelGrad::colorSettingChanged()
{
    Perform(CM_COLORCHANGED, 0, 0);
}

void TPanelGrad::SetGradKind(TGradientKind kind)
{
    if (m_gradKind == kind)
        return;
    m_gradKind = kind;
    colorSettingChanged();
}

void TPanelGrad::SetColor1(TColor color)
{
    if (m_color1 == color)
        return;
    m_color1 = color;
    colorSettingChanged();
}

void TPanelGrad::SetColor2(TColor color)
{
    if (m_color2 == color)
        return;
    m_color2 = color;
    colorSettingChanged();
}

void TPanelGrad::SetGradDensityPercent(std::int8_t percent)
{
    if (m_gradDensityPercent == percent)
        return;
    m_gradDensityPercent = percent;
    colorSettingChanged();
}

void TPanelGrad::SetResizeParent(bool resizeParent)
{
    // No early return for an equal value: each call records the sizes afresh. Without a parent the
    // saved parent sizes keep their earlier values.
    m_resizeParent = resizeParent;
    m_saveSelfWidth = Width();
    m_saveSelfHeight = Height();
    if (const TWinControl *parent = Parent()) {
        m_saveParentWidth = parent->Width();
        m_saveParentHeight = parent->Height();
    }
}

// Leaving: the hot colours go back only when the panel was hot, but OnHot hears every leave.
void TPanelGrad::CMMouseLeave(TMessage &message)
{
    TCustomPanel::CMMouseLeave(message);
    // OnHot gets this by reference and has the last word. False keeps the hot colours, with
    // m_isHot and m_swapped untouched for the next leave; true on a panel that is not hot still
    // restores just the pairs marked in m_swapped.
    bool allow = m_isHot && Enabled() && !ComponentState().contains(csDesigning);
    if (OnHot.isAssigned())
        OnHot(this, htLeave, allow);
    if (!allow)
        return;
    m_isHot = false;
    bool exchanged = false;
    // Exchanges the two colours instead of copying one, so neither is lost: Color red and HotColor
    // blue end as Color blue and HotColor red. Clearing the mark keeps a second leave from
    // exchanging them again.
    const auto back = [&](HotPair pair, TColor current, TColor &hot, auto apply) {
        if (!m_swapped[pair])
            return;
        const TColor was = current;
        apply(hot);
        hot = was;
        m_swapped[pair] = false;
        exchanged = true;
    };
    back(hpColor, Color(), m_hotColor, [this](TColor color) { SetColor(color); });
    // Set directly and not through SetColor1, so no CM_COLORCHANGED goes out; the Invalidate below
    // asks for the repaint.
    back(hpColor1, m_color1, m_hotColor1, [this](TColor color) { m_color1 = color; });
    back(hpColor2, m_color2, m_hotColor2, [this](TColor color) { m_color2 = color; });
    back(hpFontColor, Font()->Color(), m_hotFontColor,
        [this](TColor color) { Font()->SetColor(color); });
    if (Enabled() && exchanged)
        Invalidate();
}

// Alignment

void TPanelGrad::Notification(TComponent *component, TOperation operation)
{
    TCustomPanel::Notification(component, operation);
    if (operation != opRemove)
        return;
    // A freed child leaves its order list: its address may come back as another control's.
    for (TAlignControls *list : {m_leftControls.get(), m_rightControls.get(), m_topControls.get(),
             m_bottomControls.get()}) {
        if (list)
            list->RemoveControl(component);
    }
}

TAlignControls *TPanelGrad::orderListOf(TAlign align) const
{
    switch (align) {
    case alLeft:
        return m_leftControls.get();
    case alRight:
        return m_rightControls.get();
    case alTop:
        return m_topControls.get();
    case alBottom:
        return m_bottomControls.get();
    default:
        return nullptr;
    }
}

void TPanelGrad::buildAlignLists()
{
    for (TAlign align : {alLeft, alRight, alTop, alBottom}) {
        TAlignControls *list = orderListOf(align);
        list->Clear();
        // Hidden children are listed too, so one that is shown later finds its old place.
        for (int i = 0; i < ControlCount(); ++i) {
            TControl *child = Controls(i);
            if (child->Align() != align)
                continue;
            list->AddOrdered(
                child, align == alLeft || align == alRight ? child->Left() : child->Top());
            // Asks for the opRemove call by which Notification drops the child again.
            FreeNotification(child);
        }
    }
    // Nothing in this class resets the flag, so a child added or realigned later is missing from
    // its list and is ordered by position.
    m_alignListsBuilt = true;
}

// Where both stand in the alignment's order list, that order holds (top and left: the earlier
// goes first; bottom and right, placed from the far edge: the later); otherwise the position.
bool TPanelGrad::insertBefore(TControl *c, TControl *x, TAlign align) const
{
    if (const TAlignControls *list = orderListOf(align)) {
        // Bottom children at Top 100 and 150 stand in the list as 0 and 1; 1 > 0 puts the lower
        // one first, next to the bottom edge.
        const int ic = list->IndexOfControl(c);
        const int ix = list->IndexOfControl(x);
        if (ic >= 0 && ix >= 0)
            return align == alTop || align == alLeft ? ic < ix : ic > ix;
    }
    // On a tie the strict compares leave c behind x, while the >= ones put it in front: of two
    // bottom children with equal lower edges, the one inserted later is placed nearer the panel's
    // edge.
    switch (align) {
    case alTop:
        return c->Top() < x->Top();
    case alBottom:
        return c->Top() + c->Height() >= x->Top() + x->Height();
    case alLeft:
        return c->Left() < x->Left();
    case alRight:
        return c->Left() + c->Width() >= x->Left() + x->Width();
    default:
        return false;
    }
}

void TPanelGrad::alignOf(TAlign align, TControl *control, TRect &rect)
{
    // An insertion sort that starts with the child the pass was called for. Top children at 30, 0
    // and 10, ordered by position, grow the vector as 30, then 0 30, then 0 10 30.
    std::vector<TControl *> list;
    if (control && control->Parent() == this && control->Align() == align && control->Visible())
        list.push_back(control);
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *child = Controls(i);
        if (child == control || child->Align() != align || !child->Visible())
            continue;
        size_t j = 0;
        while (j < list.size() && !insertBefore(child, list[j], align))
            ++j;
        list.insert(list.begin() + std::ptrdiff_t(j), child);
    }
    // Placing waits until the order is complete, because SetBounds changes the positions
    // insertBefore compares.
    for (TControl *child : list)
        position(child, align, rect);
}

void TPanelGrad::position(TControl *c, TAlign align, TRect &rect)
{
    // Earlier children can use up the rectangle and leave a negative width or height; the child
    // then keeps its own size.
    int newWidth = rect.Width();
    if (newWidth < 0 || align == alLeft || align == alRight)
        newWidth = c->Width();
    int newHeight = rect.Height();
    if (newHeight < 0 || align == alTop || align == alBottom)
        newHeight = c->Height();
    int newLeft = rect.Left;
    int newTop = rect.Top;
    // From a rectangle 0..100 high, a top child of 30 leaves 30..100; a bottom child of 20 then
    // sits at 80 and leaves 30..80. alClient cuts nothing off here.
    switch (align) {
    case alTop:
        rect.Top += newHeight;
        break;
    case alBottom:
        rect.Bottom -= newHeight;
        newTop = rect.Bottom;
        break;
    case alLeft:
        rect.Left += newWidth;
        break;
    case alRight:
        rect.Right -= newWidth;
        newLeft = rect.Right;
        break;
    default:
        break;
    }
    c->SetBounds(newLeft, newTop, newWidth, newHeight);
    // A child that did not take the size given (its constraints) gives the difference back.
    if (c->Width() == newWidth && c->Height() == newHeight)
        return;
    // A top child offered 30 that settles on 25 moves Top back by 5; one that settles on 40 makes
    // the difference negative, and Top moves on by 10.
    switch (align) {
    case alTop:
        rect.Top -= newHeight - c->Height();
        break;
    case alBottom:
        rect.Bottom += newHeight - c->Height();
        break;
    case alLeft:
        rect.Left -= newWidth - c->Width();
        break;
    case alRight:
        rect.Right += newWidth - c->Width();
        break;
    case alClient:
        rect.Right -= newWidth - c->Width();
        rect.Bottom -= newHeight - c->Height();
        break;
    default:
        break;
    }
}

// The rectangle comes already less the border and bevels (the forms layer adjusts it before every
// pass). The forms layer has no custom alignment; alNone children are left where they are.
void TPanelGrad::AlignControls(TControl *control, TRect &rect)
{
    // Comes before the early return below, so the lists count as built even when no child is
    // aligned yet.
    if (!m_alignListsBuilt && HandleAllocated())
        buildAlignLists();
    bool placing = false;
    for (int i = 0; i < ControlCount() && !placing; ++i) {
        const TControl *child = Controls(i);
        placing = child->Align() != alNone || child->Anchors() != TAnchors {akLeft, akTop};
    }
    if (!placing)
        return;
    // This order settles the corners: top and bottom children span the full width, left and right
    // ones the height between them, and alClient gets what remains.
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient})
        alignOf(align, control, rect);
}

void TPanelGrad::SizeChanged()
{
    // Goes past TCustomPanel straight to TControl; calling the direct base would bring back the
    // anchoring of the children.
    Realign();
    TControl::SizeChanged();
}

} // namespace kiv
