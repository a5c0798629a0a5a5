#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/weakref.h"
#include "platform/ui/keyboard.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

class QWidget;

namespace kiv {

class TCustomImageList;
class TMenuItem;

// The base of main and pop-up menus: the tree of items under Items (an unnamed root item), the
// images they show, and shortcut lookup over the tree.
class TMenu : public TComponent
{
    KIV_CLASS(TMenu, TComponent)

public:
    static void describe(ClassBuilder<TMenu> &c);

    TMenuItem *Items() const { return m_items; }
    TCustomImageList *Images() const { return m_images; }
    void SetImages(TCustomImageList *images);
    // Runs the enabled item with the shortcut (its action updated first); false when none.
    bool IsShortCut(TShortCut shortCut);

    void GetChildren(const TGetChildProc &proc, TComponent *root) override;
    void SetChildOrder(TComponent *child, int order) override;

    // Items were added, removed or moved: built Qt menus follow.
    virtual void itemsChanged() { }

protected:
    explicit TMenu(TComponent *owner);

    void Notification(TComponent *component, TOperation operation) override;

private:
    TMenuItem *m_items = nullptr;
    TCustomImageList *m_images = nullptr;
};

// A form's menu bar (the form's Menu): it sits above the client area.
class TMainMenu : public TMenu
{
    KIV_CLASS(TMainMenu, TMenu)

public:
    // The bar inside the form's window, built from the items; nil until the form has a window.
    QMenuBar *menuBar() const { return m_bar; }
    QMenuBar *createMenuBar(QWidget *window);
    void destroyMenuBar();
    void itemsChanged() override;

protected:
    explicit TMainMenu(TComponent *owner);
    ~TMainMenu() override;

    void runDestruction() override;

private:
    void fillBar();

    QPointer<QMenuBar> m_bar;
};

// A menu shown at a point: by a control's context-menu request (AutoPopup), a tool button's
// drop-down, or Popup by code. OnPopup runs first with PopupComponent set, then the actions are
// updated, then the menu shows.
class TPopupMenu : public TMenu
{
    KIV_CLASS(TPopupMenu, TMenu)

public:
    static void describe(ClassBuilder<TPopupMenu> &c);

    bool AutoPopup() const { return m_autoPopup; }
    void SetAutoPopup(bool autoPopup) { m_autoPopup = autoPopup; }
    TComponent *PopupComponent() const { return m_popupComponent.get(); }
    void SetPopupComponent(TComponent *component) { m_popupComponent = component; }
    // Shows the menu at the screen point; returns at once (the items' handlers run later).
    virtual void Popup(int x, int y);
    // OnPopup, the action update, then the items into the Qt menu (a drop-down's own).
    void prepare(QMenu *menu);
    // The shown Qt menu, or nil.
    QMenu *menu() const { return m_menu; }
    void itemsChanged() override;

    TNotifyEvent OnPopup;

protected:
    explicit TPopupMenu(TComponent *owner);
    ~TPopupMenu() override;

    void runDestruction() override;
    virtual void DoPopup();

private:
    bool m_autoPopup = true;
    WeakRef<TComponent> m_popupComponent;
    QPointer<QMenu> m_menu;
};

} // namespace kiv
