#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"
#include "platform/forms/actions/tbasicaction.h"
#include "platform/ui/keyboard.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace kiv {

class TMenu;

// An item of a main or pop-up menu; items with items of their own open a submenu.
//
// Caption "-" makes a separator; "&" marks the mnemonic and "&&" is a plain "&". A Checked
// RadioItem unchecks the radio items of its GroupIndex among its siblings. The item's Qt action
// exists while its menu is built (a main menu's bar, a pop-up menu while it shows) and follows
// every change. With an Action, caption, hint, image, shortcut, enabled, visible and checked come
// from the action (and are not stored), and Click runs the action.
class TMenuItem : public TComponent
{
    KIV_CLASS(TMenuItem, TComponent)

public:
    static void describe(ClassBuilder<TMenuItem> &c);

    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    const QString &Hint() const { return m_hint; }
    void SetHint(const QString &hint);
    TShortCut ShortCut() const { return m_shortCut; }
    void SetShortCut(TShortCut shortCut);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    bool AutoCheck() const { return m_autoCheck; }
    void SetAutoCheck(bool autoCheck) { m_autoCheck = autoCheck; }
    bool RadioItem() const { return m_radioItem; }
    void SetRadioItem(bool radioItem);
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index) { m_groupIndex = index; }
    bool Default() const { return m_default; }
    void SetDefault(bool isDefault);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int context) { m_helpContext = context; }
    TBasicAction *Action() const { return m_actionLink ? m_actionLink->Action() : nullptr; }
    void SetAction(TBasicAction *action);
    // A separator.
    bool IsLine() const { return m_caption == QStringLiteral("-"); }

    // Sub-items. Index errors raise EListError naming the index.
    int Count() const { return int(m_items.size()); }
    TMenuItem *Items(int index) const;
    void Add(TMenuItem *item);
    void Insert(int index, TMenuItem *item);
    // Takes the item out (it is not freed).
    void Remove(TMenuItem *item);
    // Frees the item at the index.
    void Delete(int index);
    // Frees every sub-item.
    void Clear();
    int IndexOf(const TMenuItem *item) const;
    int MenuIndex() const;
    void SetMenuIndex(int index);
    TMenuItem *Parent() const { return m_parent; }
    // The menu whose tree the item is in, or nil.
    TMenu *GetParentMenu() const;
    // The enabled item of the tree with that shortcut, updated first; nil when none.
    TMenuItem *findShortCut(TShortCut shortCut);

    // Toggles an AutoCheck item, then OnClick, or the action when OnClick is unassigned or the
    // action's own handler; nothing while disabled.
    virtual void Click();
    // Brings the linked action up to date.
    void InitiateAction();

    TNotifyEvent OnClick;

    TComponent *GetParentComponent() const override;
    bool HasParent() const override;
    void SetParentComponent(TComponent *parent) override;
    void GetChildren(const TGetChildProc &proc, TComponent *root) override;
    void SetChildOrder(TComponent *child, int order) override;

    // The item as a Qt action inside the widget (a submenu for items with items); kept and
    // updated until the widget goes or the item is rebuilt.
    QAction *buildAction(QWidget *parent);
    // The sub-items into the menu (cleared first).
    void buildItems(QMenu *menu);

protected:
    explicit TMenuItem(TComponent *owner);
    ~TMenuItem() override;

    void runDestruction() override;
    virtual void ActionChange(TBasicAction *action, ActionProperties changed);

private:
    friend class TMenu;
    friend class TMainMenu;

    enum class QtPart : unsigned {
        Text = 1u << 0,
        Hint = 1u << 1,
        Enabled = 1u << 2,
        Visible = 1u << 3,
        Check = 1u << 4,
        Font = 1u << 5,
        Icon = 1u << 6,
        All = 0x7F,
    };
    void applyToAction(QtPart part) { applyToAction(unsigned(part)); }
    void applyToAction(unsigned parts);
    void applyIcon();
    void uncheckRadioSiblings();
    void structureChanged();
    bool linkedToAction() const { return Action() != nullptr; }

    QString m_caption;
    QString m_hint;
    TShortCut m_shortCut = 0;
    int m_imageIndex = -1;
    bool m_checked = false;
    bool m_autoCheck = false;
    bool m_radioItem = false;
    int m_groupIndex = 0;
    bool m_default = false;
    bool m_enabled = true;
    bool m_visible = true;
    int m_helpContext = 0;
    std::vector<TMenuItem *> m_items;
    TMenuItem *m_parent = nullptr;
    TMenu *m_menu = nullptr;
    std::unique_ptr<TActionLink> m_actionLink;
    QPointer<QAction> m_qaction;
    QPointer<QMenu> m_qmenu;
};

} // namespace kiv
