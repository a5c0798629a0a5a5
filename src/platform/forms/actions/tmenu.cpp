/*
 * Connects the item tree to the Qt menus built from it. A menu owns a root item whose children are
 * the visible top level; when the tree or the images change, itemsChanged rebuilds whatever Qt
 * menu exists at that moment. The main menu fills a bar inside a window, while a pop-up menu
 * builds a new QMenu for each Popup. Old Qt objects are hidden and deleted later, since they may
 * still be handling an event.
 */
#include "platform/forms/actions/tmenu.h"

#include "platform/forms/actions/actionupdates.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/forms/kernel/componentreference.h"
#include "platform/ui/exceptionboundary.h"

#include <QMenu>
#include <QMenuBar>

namespace kiv {

// Menus

void TMenu::describe(ClassBuilder<TMenu> &c)
{
    c.prop(QStringLiteral("Images"), &TMenu::Images, &TMenu::SetImages);
    c.prop(QStringLiteral("Items"), &TMenu::Items);
}

TMenu::TMenu(TComponent *owner)
    : TComponent(owner)
    , m_items(TMenuItem::Create(this))
{
    // This link marks the root item: GetParentMenu climbs to the top and reads it there.
    m_items->m_menu = this;
}

void TMenu::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == m_images)
        m_images = nullptr;
}

void TMenu::SetImages(TCustomImageList *images)
{
    // Icons are picked while the Qt actions are built, so a new image list needs a rebuild.
    if (ReplaceComponentReference(this, m_images, images))
        itemsChanged();
}

bool TMenu::IsShortCut(TShortCut shortCut)
{
    // Zero means no shortcut, and without this check it would match the items that have none.
    if (shortCut == 0)
        return false;
    TMenuItem *item = m_items->findShortCut(shortCut);
    if (!item)
        return false;
    // findShortCut has already updated the item's action and found the item enabled. The key
    // counts as used whatever the handler does.
    item->Click();
    return true;
}

void TMenu::GetChildren(const TGetChildProc &proc, TComponent *root)
{
    m_items->GetChildren(proc, root);
}

void TMenu::SetChildOrder(TComponent *child, int order)
{
    m_items->SetChildOrder(child, order);
}

// Main menus

TMainMenu::TMainMenu(TComponent *owner)
    : TMenu(owner)
{ }

TMainMenu::~TMainMenu() = default;

void TMainMenu::runDestruction()
{
    destroyMenuBar();
    TMenu::runDestruction();
}

QMenuBar *TMainMenu::createMenuBar(QWidget *window)
{
    destroyMenuBar();
    m_bar = new QMenuBar(window);
    if (!Name().isEmpty())
        m_bar->setObjectName(Name());
    fillBar();
    return m_bar;
}

void TMainMenu::destroyMenuBar()
{
    if (!m_bar)
        return;
    m_bar->hide();
    m_bar->deleteLater();
    m_bar = nullptr;
}

void TMainMenu::fillBar()
{
    m_bar->clear();
    TMenuItem *root = Items();
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem *item = root->Items(i);
        // Clearing the bar removes the actions but not the submenus, which are child widgets of
        // the bar and would pile up with each rebuild.
        if (item->m_qmenu)
            item->m_qmenu->deleteLater();
        m_bar->addAction(item->buildAction(m_bar));
    }
}

void TMainMenu::itemsChanged()
{
    // Without a bar there is nothing to refresh; createMenuBar reads the current items anyway.
    if (m_bar && !ComponentState().contains(csDestroying))
        fillBar();
}

// Pop-up menus

void TPopupMenu::describe(ClassBuilder<TPopupMenu> &c)
{
    c.prop(QStringLiteral("AutoPopup"), &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup)
        .defaultValue(true);
    c.prop(QStringLiteral("PopupComponent"), &TPopupMenu::PopupComponent,
         &TPopupMenu::SetPopupComponent)
        .stored(false);
    c.prop(QStringLiteral("OnPopup"), &TPopupMenu::OnPopup);
    c.method<&TPopupMenu::Popup>(QStringLiteral("Popup"));
}

TPopupMenu::TPopupMenu(TComponent *owner)
    : TMenu(owner)
{ }

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::runDestruction()
{
    if (m_menu) {
        m_menu->hide();
        m_menu->deleteLater();
    }
    TMenu::runDestruction();
}

void TPopupMenu::DoPopup()
{
    OnPopup(this);
}

void TPopupMenu::prepare(QMenu *menu)
{
    // The OnPopup handler or an action's update may free this menu, so the reference is checked
    // again after each of them.
    const WeakRef<TPopupMenu> self(this);
    DoPopup();
    if (self)
        UpdateActionsNow();
    if (self)
        Items()->buildItems(menu);
}

void TPopupMenu::Popup(int x, int y)
{
    if (m_menu) {
        m_menu->hide();
        m_menu->deleteLater();
    }
    auto *menu = new QMenu();
    // Stored before prepare runs, so item changes made in OnPopup reach the new menu, and
    // runDestruction can dispose of it if the handler frees this object.
    m_menu = menu;
    if (!Name().isEmpty())
        menu->setObjectName(Name());
    const WeakRef<TPopupMenu> self(this);
    prepare(menu);
    if (self)
        menu->popup(QPoint(x, y));
}

void TPopupMenu::itemsChanged()
{
    if (m_menu && !ComponentState().contains(csDestroying))
        Items()->buildItems(m_menu);
}

} // namespace kiv
