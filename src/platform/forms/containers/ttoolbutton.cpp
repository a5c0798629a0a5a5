/*
 * Keeps a tool button's state in the control and mirrors it into a QToolButton. Setters store the
 * value and call applyToWidget, which sets up the widget from the button and its toolbar and does
 * nothing until the widget exists; WidgetCreated then catches up. Changes that can affect the row
 * go through buttonsChanged to the toolbar's arrangeButtons. User clicks come back from Qt's
 * clicked signal into Click, and a linked action's changes arrive through ActionChange, which uses
 * the same setters.
 */
#include "platform/forms/containers/ttoolbutton.h"

#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/containers/ttoolbar.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/ui/exceptionboundary.h"

#include <QMenu>
#include <QPixmap>
#include <QToolButton>

namespace kiv {

namespace {

bool toolButtonOwnsValue(TToolButton &button)
{
    return button.Action() == nullptr;
}

} // namespace

void TToolButton::describe(ClassBuilder<TToolButton> &c)
{
    c.inheritedProp(QStringLiteral("Hint")).stored(&toolButtonOwnsValue);
    c.inheritedProp(QStringLiteral("Enabled")).stored(&toolButtonOwnsValue);
    c.inheritedProp(QStringLiteral("Visible")).stored(&toolButtonOwnsValue);
    c.prop(QStringLiteral("AllowAllUp"), &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp)
        .defaultValue(false);
    c.prop(QStringLiteral("Caption"), &TToolButton::Caption, &TToolButton::SetCaption)
        .stored(&toolButtonOwnsValue);
    c.prop(QStringLiteral("Down"), &TToolButton::Down, &TToolButton::SetDown)
        .defaultValue(false)
        .stored(&toolButtonOwnsValue);
    c.prop(
        QStringLiteral("DropdownMenu"), &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu);
    c.prop(QStringLiteral("Grouped"), &TToolButton::Grouped, &TToolButton::SetGrouped)
        .defaultValue(false);
    c.prop(QStringLiteral("ImageIndex"), &TToolButton::ImageIndex, &TToolButton::SetImageIndex)
        .defaultValue(-1)
        .stored(&toolButtonOwnsValue);
    c.prop(QStringLiteral("Style"), &TToolButton::Style, &TToolButton::SetStyle)
        .defaultValue(tbsButton);
    c.method<&TToolButton::CheckMenuDropdown>(QStringLiteral("CheckMenuDropdown"));
}

TToolButton::TToolButton(TComponent *owner)
    : TGraphicControl(owner)
{
    SetBounds(0, 0, 23, 22);
}

// Null when the parent is missing or of another class; the button then works without images,
// captions setting or row placement.
TToolBar *TToolButton::toolBar() const
{
    TWinControl *parent = Parent();
    return parent && parent->InheritsFrom(TToolBar::classInfo()) ? static_cast<TToolBar *>(parent)
                                                                 : nullptr;
}

void TToolButton::buttonsChanged()
{
    if (TToolBar *bar = toolBar())
        bar->arrangeButtons();
}

void TToolButton::SetParent(TWinControl *parent)
{
    // The old toolbar must be read before the inherited call replaces the parent; it closes its
    // gap afterwards. The widget is refreshed last because images, flat look and caption mode come
    // from the new toolbar.
    TToolBar *before = toolBar();
    TGraphicControl::SetParent(parent);
    if (before && before != toolBar())
        before->arrangeButtons();
    buttonsChanged();
    applyToWidget();
}

void TToolButton::SetVisible(bool visible)
{
    if (visible == Visible())
        return;
    TGraphicControl::SetVisible(visible);
    buttonsChanged();
}

// Setting Left is how a button changes its place. In a row at 0, 23 and 46, giving the last one
// Left 10 sorts it second, and the toolbar then places the three at 0, 23 and 46 again.
void TToolButton::BoundsChanged()
{
    TGraphicControl::BoundsChanged();
    buttonsChanged();
}

void TToolButton::SetStyle(TToolButtonStyle style)
{
    if (m_style == style)
        return;
    // The style is stored before SetWidth, since the toolbar keeps a width only for separators and
    // would otherwise put the button width back. While loading, the width is left alone so that a
    // stored one survives.
    m_style = style;
    if ((style == tbsSeparator || style == tbsDivider) && !isLoading())
        SetWidth(8);
    applyToWidget();
    buttonsChanged();
}

void TToolButton::SetDown(bool down)
{
    if (m_down == down)
        return;
    // Stored before the group is released. The neighbours get SetDown(false), which never releases
    // a group itself, so the calls do not spread further.
    m_down = down;
    if (down && m_grouped)
        releaseGroup();
    applyToWidget();
}

// The grouped check buttons next to this one, up to a button of another kind, are one group.
void TToolButton::releaseGroup()
{
    TToolBar *bar = toolBar();
    if (!bar)
        return;
    const int count = bar->ButtonCount();
    int index = 0;
    while (index < count && bar->Buttons(index) != this)
        ++index;
    // Both conditions are needed to belong to the group. With grouped checks A and B, a separator
    // and a grouped check C, pressing A releases B but leaves C, because the walk stops at the
    // separator.
    const auto inGroup
        = [](TToolButton *button) { return button->m_grouped && button->m_style == tbsCheck; };
    for (int i = index - 1; i >= 0 && inGroup(bar->Buttons(i)); --i)
        bar->Buttons(i)->SetDown(false);
    for (int i = index + 1; i < count && inGroup(bar->Buttons(i)); ++i)
        bar->Buttons(i)->SetDown(false);
}

void TToolButton::SetImageIndex(int index)
{
    if (m_imageIndex == index)
        return;
    m_imageIndex = index;
    applyToWidget();
}

void TToolButton::SetDropdownMenu(TPopupMenu *menu)
{
    m_dropdownMenu = menu;
    applyToWidget();
}

bool TToolButton::CheckMenuDropdown()
{
    TPopupMenu *menu = DropdownMenu();
    if (!menu)
        return false;
    // The point (0, Height) is the button's lower left corner, so the menu opens right beneath it.
    const TPoint corner = ClientToScreen({0, Height()});
    // Set before the menu opens, so that code run by the menu can already tell which button it
    // belongs to.
    menu->SetPopupComponent(this);
    menu->Popup(corner.X, corner.Y);
    return true;
}

void TToolButton::Click()
{
    // With an action, Down is not switched here; it follows the action's Checked through
    // ActionChange.
    if (m_style == tbsCheck && !Action()) {
        if (m_grouped)
            SetDown(m_down && m_allowAllUp ? false : true);
        else
            SetDown(!m_down);
    }
    // Comes after the switch, so that whatever the inherited click runs sees the new Down.
    TGraphicControl::Click();
}

void TToolButton::ActionChange(TBasicAction *action, ActionProperties changed)
{
    TGraphicControl::ActionChange(action, changed);
    // Image index and checked state are read through TCustomAction, so an action of another class
    // stops here before the cast.
    if (!action->InheritsFrom(TCustomAction::classInfo()))
        return;
    const auto *custom = static_cast<const TCustomAction *>(action);
    if (hasProperty(changed, ActionProperty::ImageIndex))
        SetImageIndex(custom->ImageIndex());
    if (hasProperty(changed, ActionProperty::Checked))
        SetDown(custom->Checked());
}

QWidget *TToolButton::CreateWidget(QWidget *parentWidget)
{
    auto *button = new QToolButton(parentWidget);
    // Clicking the button must not take the keyboard focus from the control the user is working
    // in.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void TToolButton::WidgetCreated()
{
    TGraphicControl::WidgetCreated();
    auto *button = static_cast<QToolButton *>(widget());
    // Guarded because an exception must not unwind through Qt's signal dispatch.
    QObject::connect(button, &QToolButton::clicked, guarded([this] { Click(); }));
    applyToWidget();
}

void TToolButton::TextChanged()
{
    applyToWidget();
    TGraphicControl::TextChanged();
    // With captions shown beside images, the text decides the button's width, so the row may have
    // to move.
    buttonsChanged();
}

void TToolButton::applyToWidget()
{
    auto *button = qobject_cast<QToolButton *>(widget());
    if (!button)
        return;
    const TToolBar *bar = toolBar();
    const bool separator = m_style == tbsSeparator || m_style == tbsDivider;
    const bool captions = bar && bar->ShowCaptions();
    button->setText(separator ? QString() : Caption());
    button->setAutoRaise(separator || (bar && bar->Flat()));
    // Must precede setChecked, which Qt ignores on a button that is not checkable. setChecked does
    // not emit clicked, so this cannot run Click.
    button->setCheckable(m_style == tbsCheck);
    button->setChecked(m_down);
    const TCustomImageList *images = bar ? bar->Images() : nullptr;
    // An index past the end of the list gives no icon instead of reading outside it.
    const bool hasImage = images && m_imageIndex >= 0 && m_imageIndex < images->Count();
    button->setIcon(
        hasImage && !separator ? QIcon(QPixmap::fromImage(images->image(m_imageIndex))) : QIcon());
    // Without captions, a button that has no image still shows its text, so it is not left blank.
    if (!captions)
        button->setToolButtonStyle(hasImage ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
    else
        button->setToolButtonStyle(
            bar->List() ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
    // This method runs on many changes, so the menu is created only when there is none yet.
    if (m_style == tbsDropDown && !button->menu()) {
        // Qt shows the menu from the arrow; it is filled from DropdownMenu as it opens.
        auto *menu = new QMenu(button);
        // The menu belongs to the widget, so its handler holds the control weakly and checks it
        // before use.
        const WeakRef<TToolButton> self(this);
        QObject::connect(menu, &QMenu::aboutToShow, guarded([self, menu] {
            TPopupMenu *dropdown = self ? self->DropdownMenu() : nullptr;
            menu->clear();
            if (dropdown) {
                dropdown->SetPopupComponent(self.get());
                dropdown->prepare(menu);
            }
        }));
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    } else if (m_style != tbsDropDown && button->menu()) {
        // Deletion is deferred in case the menu is still in use; detaching it at once lets a
        // return to tbsDropDown create a new one.
        button->menu()->deleteLater();
        button->setMenu(nullptr);
        button->setPopupMode(QToolButton::DelayedPopup);
    }
}

} // namespace kiv
