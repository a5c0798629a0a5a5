#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"
#include "platform/forms/actions/tbasicaction.h"
#include "platform/ui/keyboard.h"

#include <vector>

namespace kiv {

class TContainedAction;
class TCustomImageList;

KIV_EVENT(TActionEvent, void(TBasicAction *, bool &), "Action", "Handled")

// A list of actions (they are its children in stored forms). OnExecute and OnUpdate see every
// action of the list before the action's own handlers and may handle it.
class TCustomActionList : public TComponent
{
    KIV_CLASS(TCustomActionList, TComponent)

public:
    static void describe(ClassBuilder<TCustomActionList> &c);

    int ActionCount() const { return int(m_actions.size()); }
    // Raises EListError naming the index when it is out of range.
    TContainedAction *Actions(int index) const;
    int IndexOf(const TContainedAction *action) const;
    TCustomImageList *Images() const { return m_images; }
    void SetImages(TCustomImageList *images);

    // Updates every action of the list (the idle update).
    void UpdateActions();
    // Runs the first action with that shortcut whose Execute (after its update) answers true;
    // false when none does, so that the search goes on to the next list, menu or module.
    bool IsShortCut(TShortCut shortCut);

    TActionEvent OnExecute;
    TActionEvent OnUpdate;
    TNotifyEvent OnChange;

    void GetChildren(const TGetChildProc &proc, TComponent *root) override;
    void SetChildOrder(TComponent *child, int order) override;

    // Every action list alive, in creation order (the idle update walks them).
    static const std::vector<TCustomActionList *> &allLists();

    // What actions report of themselves.
    void addAction(TContainedAction *action);
    void removeAction(TContainedAction *action);
    void moveAction(TContainedAction *action, int index);

protected:
    explicit TCustomActionList(TComponent *owner);

    void runDestruction() override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    std::vector<TContainedAction *> m_actions;
    TCustomImageList *m_images = nullptr;
};

class TActionList : public TCustomActionList
{
    KIV_CLASS(TActionList, TCustomActionList)

protected:
    using TCustomActionList::TCustomActionList;
};

} // namespace kiv
