/*
 * Holds the tree of menu items and mirrors each item into a Qt action, or into a submenu when it
 * has children. Setters store a value and pass only the affected part to Qt; changes to the tree
 * climb to the owning menu, which rebuilds its Qt side. A linked action feeds its properties
 * through the same setters. A click in Qt and a shortcut found by the menu both end in Click,
 * which runs the linked action or the item's own handler.
 */
#include "platform/forms/actions/tmenuitem.h"

#include "platform/classes/classesmessages.h"
#include "platform/core/exceptions.h"
#include "platform/forms/actions/actionupdates.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/ui/exceptionboundary.h"

#include <QAction>
#include <QMenu>
#include <QPixmap>

#include <algorithm>

namespace kiv {

namespace {

// Properties an action supplies are stored only for items without one.
bool menuItemOwnsValue(TMenuItem &item)
{
    return item.Action() == nullptr;
}

} // namespace

// The properties stored only for items without an action are the ones ActionChange copies.
// AutoCheck, Default, GroupIndex, HelpContext and RadioItem are not copied from an action, so they
// are stored in either case. A property added to ActionChange needs the same storage rule here.
void TMenuItem::describe(ClassBuilder<TMenuItem> &c)
{
    c.prop(QStringLiteral("Action"), &TMenuItem::Action, &TMenuItem::SetAction);
    c.prop(QStringLiteral("AutoCheck"), &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck)
        .defaultValue(false);
    c.prop(QStringLiteral("Caption"), &TMenuItem::Caption, &TMenuItem::SetCaption)
        .stored(&menuItemOwnsValue);
    c.prop(QStringLiteral("Checked"), &TMenuItem::Checked, &TMenuItem::SetChecked)
        .defaultValue(false)
        .stored(&menuItemOwnsValue);
    c.prop(QStringLiteral("Default"), &TMenuItem::Default, &TMenuItem::SetDefault)
        .defaultValue(false);
    c.prop(QStringLiteral("Enabled"), &TMenuItem::Enabled, &TMenuItem::SetEnabled)
        .defaultValue(true)
        .stored(&menuItemOwnsValue);
    c.prop(QStringLiteral("GroupIndex"), &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex)
        .defaultValue(0);
    c.prop(QStringLiteral("HelpContext"), &TMenuItem::HelpContext, &TMenuItem::SetHelpContext)
        .defaultValue(0);
    c.prop(QStringLiteral("Hint"), &TMenuItem::Hint, &TMenuItem::SetHint)
        .stored(&menuItemOwnsValue);
    c.prop(QStringLiteral("ImageIndex"), &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex)
        .defaultValue(-1)
        .stored(&menuItemOwnsValue);
    c.prop(QStringLiteral("RadioItem"), &TMenuItem::RadioItem, &TMenuItem::SetRadioItem)
        .defaultValue(false);
    c.prop(QStringLiteral("ShortCut"), &TMenuItem::ShortCut, &TMenuItem::SetShortCut)
        .type(TypeInfoOfShortCut())
        .defaultValue(0)
        .stored(&menuItemOwnsValue);
    c.prop(QStringLiteral("Visible"), &TMenuItem::Visible, &TMenuItem::SetVisible)
        .defaultValue(true)
        .stored(&menuItemOwnsValue);
    c.prop(QStringLiteral("OnClick"), &TMenuItem::OnClick);
    c.prop(QStringLiteral("Count"), &TMenuItem::Count);
    c.prop(QStringLiteral("Parent"), &TMenuItem::Parent);
    c.method<&TMenuItem::Click>(QStringLiteral("Click"));
}

TMenuItem::TMenuItem(TComponent *owner)
    : TComponent(owner)
{ }

TMenuItem::~TMenuItem() = default;

void TMenuItem::runDestruction()
{
    TComponent::runDestruction();
    // The link's callback captures this item, so the link must not outlive it.
    m_actionLink.reset();
    // Each freed child removes itself from m_items through its parent's Remove, which is what ends
    // the loop. Taking the last one avoids shifting the others.
    while (!m_items.empty())
        m_items.back()->Free();
    // Leaving the parent also makes the menu rebuild without this item, unless the parent is being
    // destroyed itself.
    if (m_parent)
        m_parent->Remove(this);
    // Later, not now: the item may be freed by its own Qt action's handler.
    if (m_qmenu)
        m_qmenu->deleteLater();
    else if (m_qaction)
        m_qaction->deleteLater();
    // The deletion waits for the event loop, so the entry is hidden now to keep it from showing in
    // the meantime.
    if (m_qaction)
        m_qaction->setVisible(false);
}

// Properties

void TMenuItem::SetCaption(const QString &caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    applyToAction(QtPart::Text);
}

void TMenuItem::SetHint(const QString &hint)
{
    if (m_hint == hint)
        return;
    m_hint = hint;
    applyToAction(QtPart::Hint);
}

void TMenuItem::SetShortCut(TShortCut shortCut)
{
    if (m_shortCut == shortCut)
        return;
    m_shortCut = shortCut;
    // The shortcut is drawn as part of the text, so the text is what has to be refreshed.
    applyToAction(QtPart::Text);
}

void TMenuItem::SetImageIndex(int index)
{
    if (m_imageIndex == index)
        return;
    m_imageIndex = index;
    applyToAction(QtPart::Icon);
}

void TMenuItem::SetChecked(bool checked)
{
    if (m_checked == checked)
        return;
    // The new state is stored before the siblings are cleared. Their SetChecked(false) does not
    // start another round, because only checking an item clears its siblings. Unchecking picks no
    // replacement, so a group may end up with nothing checked.
    m_checked = checked;
    if (checked && m_radioItem)
        uncheckRadioSiblings();
    applyToAction(QtPart::Check);
}

void TMenuItem::SetRadioItem(bool radioItem)
{
    if (m_radioItem == radioItem)
        return;
    m_radioItem = radioItem;
    // An item that was already checked when it becomes a radio item must now be the only checked
    // one in its group.
    if (radioItem && m_checked)
        uncheckRadioSiblings();
    applyToAction(QtPart::Check);
}

void TMenuItem::uncheckRadioSiblings()
{
    if (!m_parent)
        return;
    for (TMenuItem *sibling : m_parent->m_items) {
        // Both the radio flag and the group number must match: checking a radio item of group 1
        // leaves radio items of group 2 and plain checked items alone.
        if (sibling != this && sibling->m_radioItem && sibling->m_groupIndex == m_groupIndex)
            sibling->SetChecked(false);
    }
}

void TMenuItem::SetDefault(bool isDefault)
{
    if (m_default == isDefault)
        return;
    m_default = isDefault;
    applyToAction(QtPart::Font);
}

void TMenuItem::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    applyToAction(QtPart::Enabled);
}

void TMenuItem::SetVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    applyToAction(QtPart::Visible);
}

void TMenuItem::SetAction(TBasicAction *action)
{
    // The callback brings the link's reports to ActionChange, along with the set of properties to
    // copy.
    TActionLink::assign(m_actionLink, this, action,
        [this](TBasicAction *linked, ActionProperties changed) { ActionChange(linked, changed); });
}

// Copies only the reported properties, and does it through the setters, so equal values stop there
// and others reach Qt. An action that is no TCustomAction has none of these properties and leaves
// the item as it is.
void TMenuItem::ActionChange(TBasicAction *action, ActionProperties changed)
{
    if (!action->InheritsFrom(TCustomAction::classInfo()))
        return;
    const auto *custom = static_cast<const TCustomAction *>(action);
    if (hasProperty(changed, ActionProperty::Caption))
        SetCaption(custom->Caption());
    if (hasProperty(changed, ActionProperty::Hint))
        SetHint(custom->Hint());
    if (hasProperty(changed, ActionProperty::ImageIndex))
        SetImageIndex(custom->ImageIndex());
    if (hasProperty(changed, ActionProperty::ShortCut))
        SetShortCut(custom->ShortCut());
    if (hasProperty(changed, ActionProperty::Enabled))
        SetEnabled(custom->Enabled());
    if (hasProperty(changed, ActionProperty::Visible))
        SetVisible(custom->Visible());
    if (hasProperty(changed, ActionProperty::Checked))
        SetChecked(custom->Checked());
}

// The tree

TMenuItem *TMenuItem::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
    return m_items[std::size_t(index)];
}

void TMenuItem::Add(TMenuItem *item)
{
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem *item)
{
    if (!item)
        return;
    // An item of this one moves to the index; the range is checked before anything moves.
    const bool moving = item->m_parent == this;
    // With three items, a newcomer may go to 0 through 3, but a move accepts only 0 through 2,
    // because the item is taken out before it is put back.
    if (index < 0 || index > (moving ? Count() - 1 : Count()))
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
    // A move erases directly instead of calling Remove, so the menu is rebuilt once, after the
    // item is in its new place. An item from another parent leaves through Remove, so that its
    // former menu is rebuilt too.
    if (moving)
        m_items.erase(m_items.begin() + IndexOf(item));
    else if (item->m_parent)
        item->m_parent->Remove(item);
    m_items.insert(m_items.begin() + index, item);
    item->m_parent = this;
    structureChanged();
}

// Only unlinks the item and does not free it. An item that is not a child is ignored.
void TMenuItem::Remove(TMenuItem *item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return;
    m_items.erase(m_items.begin() + index);
    item->m_parent = nullptr;
    structureChanged();
}

void TMenuItem::Delete(int index)
{
    // Items raises for an index out of range; the freed item then unlinks itself from this one.
    Items(index)->Free();
}

void TMenuItem::Clear()
{
    while (!m_items.empty())
        m_items.back()->Free();
}

int TMenuItem::IndexOf(const TMenuItem *item) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

int TMenuItem::MenuIndex() const
{
    return m_parent ? m_parent->IndexOf(this) : -1;
}

void TMenuItem::SetMenuIndex(int index)
{
    if (!m_parent)
        return;
    TMenuItem *parent = m_parent;
    const int last = parent->Count() - 1;
    // Out-of-range places are pulled to the nearest end instead of raising: among four items, 9
    // becomes 3 and -2 becomes 0.
    parent->Insert(std::clamp(index, 0, last), this);
}

// Only the topmost item's link is read, so a tree that is not attached to a menu yields null.
TMenu *TMenuItem::GetParentMenu() const
{
    const TMenuItem *item = this;
    while (item->m_parent)
        item = item->m_parent;
    return item->m_menu;
}

void TMenuItem::structureChanged()
{
    // While an item is being destroyed its children leave one by one, and rebuilding the menu for
    // each of them would be wasted work on a tree that is going away.
    if (ComponentState().contains(csDestroying))
        return;
    if (TMenu *menu = GetParentMenu())
        menu->itemsChanged();
}

// Searches depth first, each item before its children. The action is updated before Enabled is
// read, so a stale state does not decide. A disabled match is passed over, and the search goes on
// into its children and the items after it. The loop works by index because an update handler may
// change the tree.
TMenuItem *TMenuItem::findShortCut(TShortCut shortCut)
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        TMenuItem *item = m_items[i];
        if (item->m_shortCut == shortCut) {
            item->InitiateAction();
            if (item->m_enabled)
                return item;
        }
        if (TMenuItem *found = item->findShortCut(shortCut))
            return found;
    }
    return nullptr;
}

// Streaming: items are children of their parent item, or of the menu for the top level.

TComponent *TMenuItem::GetParentComponent() const
{
    // The root item stays out of stored forms, so top-level items name the menu as their parent.
    if (m_parent && m_parent->m_menu)
        return m_parent->m_menu;
    return m_parent;
}

bool TMenuItem::HasParent() const
{
    return true;
}

void TMenuItem::SetParentComponent(TComponent *parent)
{
    if (!parent)
        return;
    // An inherited item read again in a derived form keeps its place.
    if (m_parent && (m_parent == parent || (!m_parent->m_parent && m_parent->m_menu == parent)))
        return;
    // A menu as parent means its root item, the reverse of what GetParentComponent reports.
    if (parent->InheritsFrom(TMenu::classInfo()))
        static_cast<TMenu *>(parent)->Items()->Add(this);
    else if (parent->InheritsFrom(TMenuItem::classInfo()))
        static_cast<TMenuItem *>(parent)->Add(this);
}

void TMenuItem::GetChildren(const TGetChildProc &proc, TComponent *root)
{
    for (TMenuItem *item : m_items) {
        // Items owned by another component than root are left out.
        if (item->Owner() == root)
            proc(item);
    }
}

void TMenuItem::SetChildOrder(TComponent *child, int order)
{
    auto *item = static_cast<TMenuItem *>(child);
    // A component that is not a child is ignored, and SetMenuIndex clamps the order.
    if (IndexOf(item) >= 0)
        item->SetMenuIndex(order);
}

// Running

void TMenuItem::InitiateAction()
{
    if (TBasicAction *action = Action())
        action->Update();
}

void TMenuItem::Click()
{
    if (!m_enabled)
        return;
    TBasicAction *action = Action();
    // The action runs when the item has no handler of its own or has the same one as the action. A
    // different OnClick takes precedence, and then the action is not executed. On the action's
    // path the item's own AutoCheck is not applied.
    if (action && (!OnClick.isAssigned() || OnClick == action->OnExecute)) {
        m_actionLink->Execute();
        return;
    }
    // Flipped before the handler runs, so that OnClick sees the new state.
    if (m_autoCheck)
        SetChecked(!m_checked);
    OnClick(this);
    // The handler may have changed what the actions' states depend on.
    ScheduleActionUpdate();
}

// Qt

QAction *TMenuItem::buildAction(QWidget *parent)
{
    // An item with children becomes a submenu, represented by the menu's own action, and its
    // children are built recursively. An item without children gets a plain action that leads to
    // Click.
    if (!m_items.empty()) {
        auto *submenu = new QMenu(parent);
        if (!Name().isEmpty())
            submenu->setObjectName(Name());
        // The class library updates actions as a menu opens.
        QObject::connect(submenu, &QMenu::aboutToShow, guarded([] { UpdateActionsNow(); }));
        buildItems(submenu);
        m_qmenu = submenu;
        m_qaction = submenu->menuAction();
    } else {
        m_qmenu = nullptr;
        m_qaction = new QAction(parent);
        // The Qt action is deleted later than the item and may still fire in between, so the
        // handler holds a weak reference and not a bare pointer.
        const WeakRef<TMenuItem> self(this);
        QObject::connect(m_qaction, &QAction::triggered, guarded([self] {
            if (self)
                self->Click();
        }));
    }
    if (!Name().isEmpty())
        m_qaction->setObjectName(Name());
    // A new Qt action knows nothing of the item, so every part is applied once.
    applyToAction(QtPart::All);
    return m_qaction;
}

void TMenuItem::buildItems(QMenu *menu)
{
    menu->clear();
    for (TMenuItem *item : m_items) {
        // Clearing the menu does not delete submenus built earlier, because they are child widgets
        // with actions of their own. They are released here before buildAction replaces the
        // pointer.
        if (item->m_qmenu)
            item->m_qmenu->deleteLater();
        menu->addAction(item->buildAction(menu));
    }
}

// Only the part that changed reaches Qt: the update cycle flips states of many items at once.
void TMenuItem::applyToAction(unsigned parts)
{
    // Until the Qt side is built, values are only stored; buildAction applies them all later.
    if (!m_qaction)
        return;
    QAction *action = m_qaction;
    const auto has = [parts](QtPart part) { return (parts & unsigned(part)) != 0; };
    // Caption, separator state and shortcut go together. "Open" with Ctrl+O becomes "Open", a tab
    // and "Ctrl+O", and Qt menus draw what follows the tab in the shortcut column.
    if (has(QtPart::Text)) {
        action->setSeparator(IsLine());
        // Our dispatch runs shortcuts; Qt only shows the text. A separator's "-" is no text:
        // the style would draw it beside the line.
        if (IsLine())
            action->setText(QString());
        else
            action->setText(
                m_shortCut ? m_caption + u'\t' + ShortCutToText(m_shortCut) : m_caption);
    }
    if (has(QtPart::Hint))
        action->setStatusTip(m_hint);
    if (has(QtPart::Enabled))
        action->setEnabled(m_enabled);
    if (has(QtPart::Visible))
        action->setVisible(m_visible);
    if (has(QtPart::Check)) {
        // Checkable is set first, because a Qt action shows a check only while it is checkable. A
        // plain item is checkable just as long as it is checked.
        action->setCheckable(m_checked || m_radioItem || m_autoCheck);
        action->setChecked(m_checked);
    }
    if (has(QtPart::Font)) {
        // Starts from the action's current font, so only the weight changes.
        QFont font = action->font();
        font.setBold(m_default);
        action->setFont(font);
    }
    if (has(QtPart::Icon))
        applyIcon();
}

void TMenuItem::applyIcon()
{
    QAction *action = m_qaction;
    const TMenu *menu = GetParentMenu();
    const TCustomImageList *images = menu ? menu->Images() : nullptr;
    // With five images, indexes 0 to 4 give an icon. Any other index, a missing image list or an
    // item outside a menu clears the icon, so that an earlier one does not linger.
    if (images && m_imageIndex >= 0 && m_imageIndex < images->Count())
        action->setIcon(QIcon(QPixmap::fromImage(images->image(m_imageIndex))));
    else
        action->setIcon(QIcon());
}

} // namespace kiv
