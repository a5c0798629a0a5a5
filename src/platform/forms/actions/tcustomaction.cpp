/*
 * Ties actions to an action list and holds the state their clients mirror. Execute first updates
 * the action, stops if it is disabled, applies AutoCheck, then offers the command to the list's
 * OnExecute and after that to the action's own handler; Update passes through the list in the same
 * way. Setters of mirrored properties store a new value before calling Change, so a client that
 * reads the action back sees it, and an unchanged value sends nothing.
 */
#include "platform/forms/actions/tcustomaction.h"

#include "platform/classes/treader.h"
#include "platform/classes/tstringlist.h"
#include "platform/forms/actions/tcustomactionlist.h"

namespace kiv {

// Contained actions

void TContainedAction::describe(ClassBuilder<TContainedAction> &c)
{
    c.prop(QStringLiteral("Category"), &TContainedAction::Category, &TContainedAction::SetCategory);
}

TContainedAction::TContainedAction(TComponent *owner)
    : TBasicAction(owner)
{ }

void TContainedAction::runDestruction()
{
    // Leaves the list before the base teardown, so the list keeps no pointer to an action that is
    // going away.
    SetActionList(nullptr);
    TBasicAction::runDestruction();
}

void TContainedAction::SetActionList(TCustomActionList *list)
{
    if (list == m_actionList)
        return;
    // The old list lets go before the new one takes the action, so it is not in two lists at once;
    // m_actionList already names the new list when addAction runs.
    if (m_actionList)
        m_actionList->removeAction(this);
    m_actionList = list;
    if (list)
        list->addAction(this);
}

void TContainedAction::ReadState(TReader *reader)
{
    TComponent *parent = reader->Parent();
    // The list being read becomes the action's list before the base reads its state; another kind
    // of parent leaves the list as it was.
    if (parent && parent->InheritsFrom(TCustomActionList::classInfo()))
        SetActionList(static_cast<TCustomActionList *>(parent));
    TBasicAction::ReadState(reader);
}

int TContainedAction::Index() const
{
    return m_actionList ? m_actionList->IndexOf(this) : -1;
}

void TContainedAction::SetIndex(int index)
{
    if (m_actionList)
        m_actionList->moveAction(this, index);
}

bool TContainedAction::Execute()
{
    if (m_actionList && m_actionList->OnExecute.isAssigned()) {
        // The list's handler goes first. Unless it sets handled to true, the action's own
        // OnExecute still gets its turn.
        bool handled = false;
        m_actionList->OnExecute(this, handled);
        if (handled)
            return true;
    }
    return TBasicAction::Execute();
}

bool TContainedAction::Update()
{
    if (m_actionList && m_actionList->OnUpdate.isAssigned()) {
        bool handled = false;
        m_actionList->OnUpdate(this, handled);
        if (handled)
            return true;
    }
    return TBasicAction::Update();
}

bool TContainedAction::HasExecuteHandler() const
{
    return TBasicAction::HasExecuteHandler()
        || (m_actionList && m_actionList->OnExecute.isAssigned());
}

TComponent *TContainedAction::GetParentComponent() const
{
    return m_actionList;
}

bool TContainedAction::HasParent() const
{
    return m_actionList != nullptr;
}

void TContainedAction::SetParentComponent(TComponent *parent)
{
    if (parent && parent->InheritsFrom(TCustomActionList::classInfo()))
        SetActionList(static_cast<TCustomActionList *>(parent));
}

// Actions with what their clients show

void TCustomAction::describe(ClassBuilder<TCustomAction> &c)
{
    c.prop(QStringLiteral("AutoCheck"), &TCustomAction::AutoCheck, &TCustomAction::SetAutoCheck)
        .defaultValue(false);
    c.prop(QStringLiteral("Caption"), &TCustomAction::Caption, &TCustomAction::SetCaption);
    c.prop(QStringLiteral("Checked"), &TCustomAction::Checked, &TCustomAction::SetChecked)
        .defaultValue(false);
    c.prop(QStringLiteral("Enabled"), &TCustomAction::Enabled, &TCustomAction::SetEnabled)
        .defaultValue(true);
    c.prop(QStringLiteral("GroupIndex"), &TCustomAction::GroupIndex, &TCustomAction::SetGroupIndex)
        .defaultValue(0);
    c.prop(
         QStringLiteral("HelpContext"), &TCustomAction::HelpContext, &TCustomAction::SetHelpContext)
        .defaultValue(0);
    c.prop(QStringLiteral("Hint"), &TCustomAction::Hint, &TCustomAction::SetHint);
    c.prop(QStringLiteral("ImageIndex"), &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex)
        .defaultValue(-1);
    c.prop(QStringLiteral("ShortCut"), &TCustomAction::ShortCut, &TCustomAction::SetShortCut)
        .type(TypeInfoOfShortCut())
        .defaultValue(0);
    // Counts as stored only while it has entries.
    c.prop(QStringLiteral("SecondaryShortCuts"), &TCustomAction::SecondaryShortCuts,
         &TCustomAction::SetSecondaryShortCuts)
        .stored([](TCustomAction &action) { return action.m_secondaryShortCuts->Count() > 0; });
    c.prop(QStringLiteral("Visible"), &TCustomAction::Visible, &TCustomAction::SetVisible)
        .defaultValue(true);
    c.prop(QStringLiteral("OnExecute"), &TCustomAction::OnExecute);
    c.prop(QStringLiteral("OnUpdate"), &TCustomAction::OnUpdate);
}

TCustomAction::TCustomAction(TComponent *owner)
    : TContainedAction(owner)
    , m_secondaryShortCuts(std::make_unique<TStringList>())
{ }

TCustomAction::~TCustomAction() = default;

void TCustomAction::SetCaption(const QString &caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    Change(unsigned(ActionProperty::Caption));
}

void TCustomAction::SetHint(const QString &hint)
{
    if (m_hint == hint)
        return;
    m_hint = hint;
    Change(unsigned(ActionProperty::Hint));
}

void TCustomAction::SetImageIndex(int index)
{
    if (m_imageIndex == index)
        return;
    m_imageIndex = index;
    Change(unsigned(ActionProperty::ImageIndex));
}

void TCustomAction::SetShortCut(TShortCut shortCut)
{
    if (m_shortCut == shortCut)
        return;
    m_shortCut = shortCut;
    Change(unsigned(ActionProperty::ShortCut));
}

TStrings *TCustomAction::SecondaryShortCuts() const
{
    return m_secondaryShortCuts.get();
}

void TCustomAction::SetSecondaryShortCuts(TStrings *shortCuts)
{
    m_secondaryShortCuts->Assign(shortCuts);
}

bool TCustomAction::HandlesShortCut(TShortCut shortCut) const
{
    // Zero means no key; without this test it would match each action whose m_shortCut is zero.
    if (shortCut == 0)
        return false;
    if (m_shortCut == shortCut)
        return true;
    for (int i = 0; i < m_secondaryShortCuts->Count(); ++i) {
        if (TextToShortCut(m_secondaryShortCuts->Strings(i)) == shortCut)
            return true;
    }
    return false;
}

void TCustomAction::SetChecked(bool checked)
{
    if (m_checked == checked)
        return;
    m_checked = checked;
    // Siblings are cleared before this action reports. If A is checked and B of the same group
    // gets checked, A's clients hear Checked first, then B's. Clearing passes false, which does
    // not come back into uncheckGroup.
    if (checked)
        uncheckGroup();
    Change(unsigned(ActionProperty::Checked));
}

void TCustomAction::uncheckGroup()
{
    // A group index of zero or less means no group, and siblings are looked for only in the same
    // list.
    if (m_groupIndex <= 0 || !ActionList())
        return;
    TCustomActionList *list = ActionList();
    for (int i = 0; i < list->ActionCount(); ++i) {
        TContainedAction *other = list->Actions(i);
        if (other == this || !other->InheritsFrom(TCustomAction::classInfo()))
            continue;
        auto *sibling = static_cast<TCustomAction *>(other);
        if (sibling->m_groupIndex == m_groupIndex)
            sibling->SetChecked(false);
    }
}

void TCustomAction::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Change(unsigned(ActionProperty::Enabled));
}

void TCustomAction::SetVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Change(unsigned(ActionProperty::Visible));
}

void TCustomAction::SetGroupIndex(int index)
{
    if (m_groupIndex == index)
        return;
    m_groupIndex = index;
    // A checked action that joins a group wins: the group's other checked actions are cleared. An
    // unchecked one changes nobody.
    if (m_checked)
        uncheckGroup();
}

bool TCustomAction::Execute()
{
    // Brings m_enabled up to date first, so a command that OnUpdate has just ruled out does not
    // run.
    Update();
    if (!m_enabled)
        return false;
    // A checked action of a group stays checked: clicking it again changes nothing.
    if (m_autoCheck && (!m_checked || m_groupIndex == 0))
        SetChecked(!m_checked);
    // Runs after the check has changed, so handlers see the new Checked. They run also when a
    // checked group action stayed as it was.
    return TContainedAction::Execute();
}

bool TCustomAction::Update()
{
    const bool handled = TContainedAction::Update();
    // Comes after the handlers, so it overrides an Enabled they set to true. The result still
    // tells only whether a handler answered.
    if (m_disableIfNoHandler && !HasExecuteHandler())
        SetEnabled(false);
    return handled;
}

} // namespace kiv
