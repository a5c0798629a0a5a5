/*
 * Lays the tool buttons out in one row and passes the bar's look on to them. sortedButtons picks
 * the buttons out of the child controls by Left, and arrangeButtons gives each its final bounds
 * from that order. Setters that change only geometry go straight to arrangeButtons; those that
 * change the look go through restyleButtons, which refreshes each button's widget and then
 * arranges. Buttons call arrangeButtons back when their bounds change, so m_arranging must be set
 * while the row is being placed.
 */
#include "platform/forms/containers/ttoolbar.h"

#include "platform/classes/classesmessages.h"
#include "platform/core/exceptions.h"
#include "platform/forms/containers/ttoolbutton.h"
#include "platform/forms/graphics/textmeasurer.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/forms/kernel/componentreference.h"

#include <algorithm>

namespace kiv {

void TToolBar::describe(ClassBuilder<TToolBar> &c)
{
    // The defaults given here equal the constructor's alTop and the initial values of the members,
    // so change both together.
    c.inheritedProp(QStringLiteral("Align")).defaultValue(alTop);
    c.prop(QStringLiteral("ButtonHeight"), &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight)
        .defaultValue(22);
    c.prop(QStringLiteral("ButtonWidth"), &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth)
        .defaultValue(23);
    c.prop(QStringLiteral("Caption"), &TToolBar::Caption, &TToolBar::SetCaption);
    c.prop(QStringLiteral("Flat"), &TToolBar::Flat, &TToolBar::SetFlat).defaultValue(false);
    c.prop(QStringLiteral("Images"), &TToolBar::Images, &TToolBar::SetImages);
    c.prop(QStringLiteral("Indent"), &TToolBar::Indent, &TToolBar::SetIndent).defaultValue(0);
    c.prop(QStringLiteral("List"), &TToolBar::List, &TToolBar::SetList).defaultValue(false);
    c.prop(QStringLiteral("ShowCaptions"), &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions)
        .defaultValue(false);
}

TToolBar::TToolBar(TComponent *owner)
    : TWinControl(owner)
{
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
}

// arrangeButtons does nothing while csLoading is set, so the row is placed here, once the bar has
// its properties and buttons.
void TToolBar::Loaded()
{
    TWinControl::Loaded();
    arrangeButtons();
    restyleButtons();
}

void TToolBar::Notification(TComponent *component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == m_images) {
        // Cleared before the restyle, because applyToWidget reads Images again and must find null
        // instead of the list being removed.
        m_images = nullptr;
        restyleButtons();
    }
}

std::vector<TToolButton *> TToolBar::sortedButtons() const
{
    std::vector<TToolButton *> buttons;
    for (int i = 0; i < ControlCount(); ++i) {
        if (Controls(i)->InheritsFrom(TToolButton::classInfo()))
            buttons.push_back(static_cast<TToolButton *>(Controls(i)));
    }
    // Buttons with the same Left keep their order among the child controls, which a plain sort
    // would not promise.
    std::stable_sort(buttons.begin(), buttons.end(),
        [](const TToolButton *a, const TToolButton *b) { return a->Left() < b->Left(); });
    return buttons;
}

int TToolBar::ButtonCount() const
{
    return int(sortedButtons().size());
}

// The index counts buttons from left to right, not child controls, and can mean another button
// once a Left changes.
TToolButton *TToolBar::Buttons(int index) const
{
    const std::vector<TToolButton *> buttons = sortedButtons();
    if (index < 0 || index >= int(buttons.size()))
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
    return buttons[std::size_t(index)];
}

void TToolBar::arrangeButtons()
{
    if (m_arranging || ComponentState().contains(csLoading)
        || ComponentState().contains(csDestroying))
        return;
    // SetBounds below reaches TToolButton::BoundsChanged, which calls this method again; the flag
    // ends that call at once.
    m_arranging = true;
    int left = m_indent;
    for (TToolButton *button : sortedButtons()) {
        // Separators keep their own width; other buttons lose any width set on them. With Indent
        // 0, a button, an 8 wide separator and a button get Left 0, 23 and 31, and m_buttonsRight
        // becomes 54.
        const bool separator = button->Style() == tbsSeparator || button->Style() == tbsDivider;
        const int width = separator ? button->Width() : buttonWidthFor(button);
        button->SetBounds(left, button->Top(), width, m_buttonHeight);
        // A hidden button is placed too but takes no room, so the next one gets the same Left.
        if (button->Visible())
            left += width;
    }
    m_arranging = false;
    m_buttonsRight = left;
    if (AutoSize())
        AdjustSize();
}

void TToolBar::AdjustSize()
{
    const TAlign align = Align();
    // m_buttonsRight is at most the indent before the first arrangement or when no shown button
    // takes up room; the bar then keeps its width instead of collapsing.
    if (align == alTop || align == alBottom || align == alClient || m_buttonsRight <= m_indent)
        return;
    SetWidth(m_buttonsRight);
}

void TToolBar::restyleButtons()
{
    for (TToolButton *button : sortedButtons())
        button->applyToWidget();
    // Captions, List and Images also decide the button widths, so a new look needs a new
    // arrangement.
    arrangeButtons();
}

int TToolBar::buttonWidthFor(const TToolButton *button) const
{
    const QString caption = button->Caption();
    if (!m_showCaptions || !m_list || caption.isEmpty())
        return m_buttonWidth;
    // A caption shown beside the image widens its button to what the text needs; captions
    // under the images keep the bar's button width, as stored forms give it.
    constexpr int kImageWidth = 16;
    constexpr int kMargins = 12;
    constexpr int kArrowWidth = 12;
    const int text = textMeasurer().textExtent(button->Font()->toQFont(), caption).width();
    const bool image = m_images && button->ImageIndex() >= 0;
    // A 40 pixel text with an image needs 16 + 4 + 40 + 12 = 72, and a drop-down button 84.
    // ButtonWidth remains the minimum.
    int width = (image ? kImageWidth + 4 : 0) + text + kMargins;
    if (button->Style() == tbsDropDown)
        width += kArrowWidth;
    return std::max(m_buttonWidth, width);
}

void TToolBar::SetButtonWidth(int width)
{
    if (m_buttonWidth == width)
        return;
    m_buttonWidth = width;
    arrangeButtons();
}

void TToolBar::SetButtonHeight(int height)
{
    if (m_buttonHeight == height)
        return;
    m_buttonHeight = height;
    arrangeButtons();
}

void TToolBar::SetIndent(int indent)
{
    if (m_indent == indent)
        return;
    m_indent = indent;
    arrangeButtons();
}

void TToolBar::SetFlat(bool flat)
{
    m_flat = flat;
    restyleButtons();
}

void TToolBar::SetList(bool list)
{
    m_list = list;
    restyleButtons();
}

void TToolBar::SetShowCaptions(bool show)
{
    m_showCaptions = show;
    restyleButtons();
}

void TToolBar::SetImages(TCustomImageList *images)
{
    if (ReplaceComponentReference(this, m_images, images))
        restyleButtons();
}

} // namespace kiv
