#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/weakref.h"

#include <functional>
#include <memory>
#include <vector>

namespace kiv {

class TActionLink;

// What a client of an action mirrors; an action tells its clients which of them changed.
enum class ActionProperty : unsigned {
    Caption = 1u << 0,
    Hint = 1u << 1,
    ImageIndex = 1u << 2,
    ShortCut = 1u << 3,
    Enabled = 1u << 4,
    Visible = 1u << 5,
    Checked = 1u << 6,
};
using ActionProperties = unsigned;
inline constexpr ActionProperties kAllActionProperties = 0x7F;
inline constexpr bool hasProperty(ActionProperties set, ActionProperty property)
{
    return (set & unsigned(property)) != 0;
}

// An action: a command that buttons, menu items and tool buttons run through Execute, with the
// action as the sender. Update asks OnUpdate to bring Enabled, Visible and Checked up to date;
// the idle update cycle (actionupdates.h) calls it.
class TBasicAction : public TComponent
{
    KIV_CLASS(TBasicAction, TComponent)

public:
    static void describe(ClassBuilder<TBasicAction> &c);

    // Runs OnExecute with the action as the sender; answers whether someone handled it.
    virtual bool Execute();
    // Runs OnUpdate; answers whether someone handled it.
    virtual bool Update();
    // The client that ran the action last (the button or menu item), nil when run by code.
    TComponent *ActionComponent() const { return m_actionComponent.get(); }
    void SetActionComponent(TComponent *component) { m_actionComponent = component; }
    // Whether running the action does something (OnExecute or a handling list).
    virtual bool HasExecuteHandler() const { return OnExecute.isAssigned(); }

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

protected:
    explicit TBasicAction(TComponent *owner);

    void runDestruction() override;
    // Tells every linked client what changed.
    void Change(ActionProperties changed);

private:
    friend class TActionLink;

    std::vector<TActionLink *> m_links;
    WeakRef<TComponent> m_actionComponent;
};

// The tie between an action and one client. The client owns its link; the action keeps a list
// of its links and turns them nil when it is freed. A new action sends every property.
class TActionLink
{
public:
    using ChangeHandler = std::function<void(TBasicAction *action, ActionProperties changed)>;

    TActionLink(TComponent *client, ChangeHandler onChange);
    ~TActionLink();
    TActionLink(const TActionLink &) = delete;
    TActionLink &operator=(const TActionLink &) = delete;

    TBasicAction *Action() const { return m_action; }
    void SetAction(TBasicAction *action);
    // A client's Action setter: nil drops the link, anything else makes it when missing.
    static void assign(std::unique_ptr<TActionLink> &link, TComponent *client, TBasicAction *action,
        const ChangeHandler &onChange);
    // The action's Execute with the client as its ActionComponent; false without an action.
    bool Execute();

private:
    friend class TBasicAction;

    TComponent *m_client;
    TBasicAction *m_action = nullptr;
    ChangeHandler m_onChange;
};

} // namespace kiv
