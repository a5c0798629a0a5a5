#pragma once

#include "platform/forms/actions/tbasicaction.h"
#include "platform/ui/keyboard.h"

#include <QString>

#include <memory>

namespace kiv {

class TCustomActionList;
class TStrings;

// An action that lives in an action list: its place in the list and its category (a path with
// "\" between the levels).
class TContainedAction : public TBasicAction
{
    KIV_CLASS(TContainedAction, TBasicAction)

public:
    static void describe(ClassBuilder<TContainedAction> &c);

    TCustomActionList *ActionList() const { return m_actionList; }
    void SetActionList(TCustomActionList *list);
    const QString &Category() const { return m_category; }
    void SetCategory(const QString &category) { m_category = category; }
    // The place in the list (-1 outside one).
    int Index() const;
    void SetIndex(int index);

    // The list's OnExecute first (it may handle the action), then the action's own.
    bool Execute() override;
    // The list's OnUpdate first, then the action's own.
    bool Update() override;
    bool HasExecuteHandler() const override;

    TComponent *GetParentComponent() const override;
    bool HasParent() const override;
    void SetParentComponent(TComponent *parent) override;

protected:
    explicit TContainedAction(TComponent *owner);

    void runDestruction() override;
    // A stored action joins its list before its properties are read.
    void ReadState(TReader *reader) override;

private:
    TCustomActionList *m_actionList = nullptr;
    QString m_category;
};

// An action with what its clients show: caption, hint, image, shortcuts, and the states the
// update cycle keeps current (Enabled, Visible, Checked). A changed value reaches the clients;
// setting the value it already has touches nothing. Execute updates the action first and runs
// it only when enabled; an AutoCheck action flips Checked before its handler runs.
class TCustomAction : public TContainedAction
{
    KIV_CLASS(TCustomAction, TContainedAction)

public:
    static void describe(ClassBuilder<TCustomAction> &c);

    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    const QString &Hint() const { return m_hint; }
    void SetHint(const QString &hint);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    TShortCut ShortCut() const { return m_shortCut; }
    void SetShortCut(TShortCut shortCut);
    // Further shortcut texts ("Ctrl+Enter"); texts that name no key are skipped.
    TStrings *SecondaryShortCuts() const;
    void SetSecondaryShortCuts(TStrings *shortCuts);
    // The main shortcut or one of the secondary ones.
    bool HandlesShortCut(TShortCut shortCut) const;
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    bool AutoCheck() const { return m_autoCheck; }
    void SetAutoCheck(bool autoCheck) { m_autoCheck = autoCheck; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    // Checking an action of a group (GroupIndex > 0) unchecks the others of its list's group.
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index);
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int context) { m_helpContext = context; }
    // An action that nothing handles is disabled by the update (the class library's rule).
    bool DisableIfNoHandler() const { return m_disableIfNoHandler; }
    void SetDisableIfNoHandler(bool disable) { m_disableIfNoHandler = disable; }

    bool Execute() override;
    bool Update() override;

protected:
    explicit TCustomAction(TComponent *owner);
    ~TCustomAction() override;

private:
    void uncheckGroup();

    QString m_caption;
    QString m_hint;
    int m_imageIndex = -1;
    TShortCut m_shortCut = 0;
    std::unique_ptr<TStrings> m_secondaryShortCuts;
    bool m_checked = false;
    bool m_autoCheck = false;
    bool m_enabled = true;
    bool m_visible = true;
    int m_groupIndex = 0;
    int m_helpContext = 0;
    bool m_disableIfNoHandler = true;
};

// The action class stored forms use.
class TAction : public TCustomAction
{
    KIV_CLASS(TAction, TCustomAction)

protected:
    using TCustomAction::TCustomAction;
};

} // namespace kiv
