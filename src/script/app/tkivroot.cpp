/*
 * Keeps the arguments a root was opened with, answers the master properties from them, and passes
 * object scripts on to the components registered with the root. The arguments must be pending
 * before the root is constructed, because the constructor takes them over and splits the chains at
 * once. The registered components, the values data set and the held node component are plain
 * pointers, which free notification clears through Notification.
 */
#include "script/app/tkivroot.h"

#include "foundation/kivlib.h"
#include "platform/classes/supports.h"
#include "platform/classes/tstringlist.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "script/app/pendingrootargs.h"
#include "script/args/tya.h"
#include "script/args/tyrholders.h"
#include "script/scriptformshooks.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

// Splitting an empty text would give one empty item, so an empty chain returns early with no
// items. Empty parts inside a chain are kept: "A;;B" gives "A", "" and "B".
void splitChain(TStringList *list, const QString &chain)
{
    list->Clear();
    if (chain.isEmpty())
        return;
    for (const QString &item : chain.split(u';'))
        list->Add(item);
}

} // namespace

void TKIVRoot::describe(ClassBuilder<TKIVRoot> &c)
{
    c.implements<IrAppRoot>();
    c.implements<IrRunner>();
    c.prop(u"Master"_s, &TKIVRoot::Master);
    c.prop(u"MasterField"_s, &TKIVRoot::MasterField);
    c.prop(u"MasterSender"_s, &TKIVRoot::MasterSender);
    c.prop(u"MasterListID"_s, &TKIVRoot::MasterListID, &TKIVRoot::SetMasterListID).stored(false);
    c.prop(u"MasterListName"_s, &TKIVRoot::MasterListName, &TKIVRoot::SetMasterListName)
        .stored(false);
    c.prop(u"MasterScriptID"_s, &TKIVRoot::MasterScriptID);
    c.prop(u"MasterListChain"_s, &TKIVRoot::MasterListChain);
    c.prop(u"MasterScriptChain"_s, &TKIVRoot::MasterScriptChain);
    c.prop(u"AfterReadComponent"_s, &TKIVRoot::AfterReadComponent);
}

// The argument array must exist before the chains are read, hence the empty one when nothing was
// pending. The chains are split only here; a later SetMasterText on a chain argument does not
// refresh the lists.
TKIVRoot::TKIVRoot(TComponent *owner)
    : TKIVPack(owner)
    , m_args(TakePendingRootArgs())
    , m_masterLists(TStringList::Create())
    , m_masterScripts(TStringList::Create())
{
    if (!m_args)
        m_args.reset(TYA::Create());
    splitChain(m_masterLists.get(), MasterListChain());
    splitChain(m_masterScripts.get(), MasterScriptChain());
    // A root opened from another root shares that root's values data set; the pointer is passed
    // on, not a copy of the data.
    if (auto *sender = dynamic_cast<TComponent *>(MasterSender()))
        if (TKIVRoot *senderRoot = OwningKIVRoot(sender))
            SetValuesDataSet(senderRoot->ValuesDataSet());
}

TKIVRoot::~TKIVRoot() = default;

TObject *TKIVRoot::MasterSender() const
{
    const tyrObject *holder = dynamic_cast<const tyrObject *>(m_args->EntryAt(0));
    return m_args->Count() > 0 && holder ? holder->Value() : nullptr;
}

TObject *TKIVRoot::MasterField() const
{
    const tyrObject *holder = dynamic_cast<const tyrObject *>(m_args->EntryAt(1));
    return m_args->Count() > 1 && holder ? holder->Value() : nullptr;
}

TComponent *TKIVRoot::Master() const
{
    auto *field = dynamic_cast<TField *>(MasterField());
    // A data set without an owner makes the result nil; the main form is the answer only when
    // there is no field or it has no data set.
    if (field && field->DataSet())
        return field->DataSet()->Owner();
    return ScriptMainForm();
}

QString TKIVRoot::MasterText(int index) const
{
    if (index < 0 || index >= m_args->Count())
        return {};
    if (const auto *text = dynamic_cast<const tyrString *>(m_args->EntryAt(index)))
        return text->Value();
    return {};
}

void TKIVRoot::SetMasterText(int index, const QString &text)
{
    if (index < 0 || index >= m_args->Count())
        return;
    // The text is written into the holder inside the array, so readers of MasterArgs see it too.
    // An entry that holds no text stays as it was.
    if (auto *holder = dynamic_cast<tyrString *>(m_args->EntryAt(index)))
        holder->SetValue(text);
}

void TKIVRoot::SetValuesDataSet(TDataSet *dataSet)
{
    m_valuesDataSet = dataSet;
    if (dataSet)
        dataSet->FreeNotification(this);
}

// A component is listed once, in the order of registration, which is also the order in which
// RunRunners asks.
void TKIVRoot::AddTracked(TComponent *component)
{
    if (!component || std::find(m_tracked.begin(), m_tracked.end(), component) != m_tracked.end())
        return;
    m_tracked.push_back(component);
    component->FreeNotification(this);
    if (Owner())
        component->FreeNotification(Owner());
}

void TKIVRoot::RemoveTracked(TComponent *component)
{
    std::erase(m_tracked, component);
}

void TKIVRoot::SetNowChangeNode(bool value)
{
    m_nowChangeNode = value;
    if (value)
        m_node = nullptr;
    else if (m_node)
        ReleaseNodeComponent(m_node);
}

void TKIVRoot::HoldNodeComponent(TComponent *component)
{
    // The first component wins: while one is held, others are ignored until the slot is emptied.
    if (m_node || !component)
        return;
    m_node = component;
    NotifyComponentAttached(component);
    component->FreeNotification(this);
}

void TKIVRoot::ReleaseNodeComponent(TComponent *component)
{
    if (!component || component != m_node)
        return;
    NotifyComponentDetached(component);
    m_node = nullptr;
}

// The result starts unassigned, so a value found after a call means that runner took it. With
// three runners where the second assigns, the third is not asked.
void TKIVRoot::RunRunners(Variant &result, TObject *sender, const QString &scriptId,
    const QString &listIds, TField *field)
{
    result = Unassigned();
    // A copy: a runner may register or free components while it runs.
    const std::vector<TComponent *> runners = m_tracked;
    for (TComponent *component : runners) {
        // An earlier runner may have unregistered or freed this component, so its pointer is only
        // compared with the current list before it is used. Components registered during the run
        // are not in the copy and are not asked.
        if (std::find(m_tracked.begin(), m_tracked.end(), component) == m_tracked.end())
            continue;
        if (IrRunner *runner = Supports<IrRunner>(component)) {
            runner->RunObjScript(result, sender, scriptId, listIds, field);
            if (!VarIsEmpty(result))
                return;
        }
    }
}

void TKIVRoot::RunObjScript(Variant &result, TObject *sender, const QString &scriptId,
    const QString &listIds, TField *field)
{
    RunRunners(result, sender, scriptId, listIds, field);
}

TStrings *TKIVRoot::GetMasterLists()
{
    return m_masterLists.get();
}

void TKIVRoot::BeforeDestruction()
{
    // Components freed after this are no longer heard of: a pack still asking for its namesake
    // (OwnerPack) while the root's components go must not meet them.
    m_tracked.clear();
    TKIVPack::BeforeDestruction();
}

void TKIVRoot::Notification(TComponent *component, TOperation operation)
{
    if (operation == opInsert && component->Owner() == this && Owner())
        component->FreeNotification(Owner());
    // The leaving component is only compared by address here. A held node component is dropped
    // without the detach notice that ReleaseNodeComponent sends.
    if (operation == opRemove) {
        RemoveTracked(component);
        if (component == m_valuesDataSet)
            m_valuesDataSet = nullptr;
        if (component == m_node)
            m_node = nullptr;
    }
    TKIVPack::Notification(component, operation);
}

// The search starts at the component itself, so a root answers itself, and among nested roots the
// nearest one wins.
TKIVRoot *OwningKIVRoot(TComponent *component)
{
    for (TComponent *at = component; at; at = at->Owner())
        if (auto *root = dynamic_cast<TKIVRoot *>(at))
            return root;
    return nullptr;
}

} // namespace kiv
