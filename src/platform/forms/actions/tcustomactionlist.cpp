/*
 * Keeps an ordered list of pointers to actions that their own owners keep alive, plus one registry
 * of the action lists alive. Actions enter and leave through addAction and removeAction, and
 * OnChange follows both, except for removals while the list is being destroyed. Updates and
 * shortcut lookups walk the actions in list order, so moving an action also changes which one gets
 * a shared key first.
 */
#include "platform/forms/actions/tcustomactionlist.h"

#include "platform/classes/classesmessages.h"
#include "platform/core/exceptions.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/forms/kernel/componentreference.h"

#include <algorithm>

namespace kiv {

namespace {

// The vector is built on first use, so a list can register however early it is created.
std::vector<TCustomActionList *> &allActionLists()
{
    static std::vector<TCustomActionList *> lists;
    return lists;
}

} // namespace

const std::vector<TCustomActionList *> &TCustomActionList::allLists()
{
    return allActionLists();
}

void TCustomActionList::describe(ClassBuilder<TCustomActionList> &c)
{
    c.prop(QStringLiteral("Images"), &TCustomActionList::Images, &TCustomActionList::SetImages);
    c.prop(QStringLiteral("OnChange"), &TCustomActionList::OnChange);
    c.prop(QStringLiteral("OnExecute"), &TCustomActionList::OnExecute);
    c.prop(QStringLiteral("OnUpdate"), &TCustomActionList::OnUpdate);
}

TCustomActionList::TCustomActionList(TComponent *owner)
    : TComponent(owner)
{
    allActionLists().push_back(this);
}

// The list leaves the registry first, so a walk over all lists no longer meets it while its
// actions are being detached. The loop ends only because SetActionList(nullptr) takes the action
// out of m_actions.
void TCustomActionList::runDestruction()
{
    std::erase(allActionLists(), this);
    // The actions stay with their owner; they only leave the list.
    while (!m_actions.empty())
        m_actions.back()->SetActionList(nullptr);
    TComponent::runDestruction();
}

void TCustomActionList::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // The image list is not owned here, so the pointer is dropped when that component goes away.
    if (operation == opRemove && component == m_images)
        m_images = nullptr;
}

TContainedAction *TCustomActionList::Actions(int index) const
{
    if (index < 0 || index >= ActionCount())
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
    return m_actions[std::size_t(index)];
}

int TCustomActionList::IndexOf(const TContainedAction *action) const
{
    const auto it = std::find(m_actions.begin(), m_actions.end(), action);
    return it == m_actions.end() ? -1 : int(it - m_actions.begin());
}

void TCustomActionList::SetImages(TCustomImageList *images)
{
    ReplaceComponentReference(this, m_images, images);
}

void TCustomActionList::addAction(TContainedAction *action)
{
    m_actions.push_back(action);
    OnChange(this);
}

void TCustomActionList::removeAction(TContainedAction *action)
{
    std::erase(m_actions, action);
    if (!ComponentState().contains(csDestroying))
        OnChange(this);
}

// The index is the final place, counted after the action has been taken out: moving B to 2 in A,
// B, C, D gives A, C, B, D. An action from elsewhere is ignored, and a bad index raises before
// anything has moved.
void TCustomActionList::moveAction(TContainedAction *action, int index)
{
    const int current = IndexOf(action);
    if (current < 0)
        return;
    if (index < 0 || index >= ActionCount())
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
    m_actions.erase(m_actions.begin() + current);
    m_actions.insert(m_actions.begin() + index, action);
}

void TCustomActionList::UpdateActions()
{
    // An OnUpdate handler may free actions: index by position and re-check the count.
    for (std::size_t i = 0; i < m_actions.size(); ++i)
        m_actions[i]->Update();
}

bool TCustomActionList::IsShortCut(TShortCut shortCut)
{
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        TContainedAction *action = m_actions[i];
        // Only TCustomAction and its descendants carry shortcuts, and this check also makes the
        // cast below valid.
        if (!action->InheritsFrom(TCustomAction::classInfo()))
            continue;
        auto *custom = static_cast<TCustomAction *>(action);
        // A disabled action leaves the key to the next one that has it, here or further on.
        if (custom->HandlesShortCut(shortCut) && custom->Execute())
            return true;
    }
    return false;
}

void TCustomActionList::GetChildren(const TGetChildProc &proc, TComponent *root)
{
    for (TContainedAction *action : m_actions) {
        // Actions owned by another component than root are left out.
        if (action->Owner() == root)
            proc(action);
    }
}

void TCustomActionList::SetChildOrder(TComponent *child, int order)
{
    auto *action = static_cast<TContainedAction *>(child);
    // Unlike moveAction, an order out of range is ignored here instead of raising.
    if (IndexOf(action) >= 0 && order >= 0 && order < ActionCount())
        moveAction(action, order);
}

} // namespace kiv
