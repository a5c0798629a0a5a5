/*
 * Ties a data set's open state to the number of linked controls and answers whether rows may be
 * deleted, edited or inserted. Adding and removing both end in applyActive, which derives the
 * state from the current count instead of toggling it. Controls and actions are held as plain
 * pointers, so each one stored is also registered for free notification, and Notification clears
 * it when it is freed. The free functions offer the same linking to callers that hold only a
 * TDataSource.
 */
#include "data/forms/tkivdatasource.h"

#include "env/scriptregistration.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/db/tdataset.h"
#include "platform/forms/actions/tcustomaction.h"

#include <algorithm>

namespace kiv {

using namespace Qt::StringLiterals;

void TKIVDataSource::describe(ClassBuilder<TKIVDataSource> &c)
{
    c.prop(u"DeleteAction"_s, &TKIVDataSource::DeleteAction, &TKIVDataSource::SetDeleteAction);
    c.prop(u"EditAction"_s, &TKIVDataSource::EditAction, &TKIVDataSource::SetEditAction);
    c.prop(u"InsertAction"_s, &TKIVDataSource::InsertAction, &TKIVDataSource::SetInsertAction);
    c.implements<IDataActions>();
}

void TKIVDataSource::AddControl(TComponent *control)
{
    // HasControl keeps one entry per control, so a single RemoveControl undoes any number of
    // AddControl calls.
    if (control && !HasControl(control)) {
        if (!m_controls)
            m_controls = std::make_unique<std::vector<TComponent *>>();
        m_controls->push_back(control);
        control->FreeNotification(this);
    }
    // Runs even when nothing was added, so a repeated call opens the data set again if it was
    // closed in the meantime.
    applyActive();
}

void TKIVDataSource::RemoveControl(TComponent *control)
{
    if (m_controls && control && HasControl(control)) {
        std::erase(*m_controls, control);
        control->RemoveFreeNotification(this);
    }
    applyActive();
}

void TKIVDataSource::LinkControl(TComponent *control, bool link)
{
    if (link)
        AddControl(control);
    else
        RemoveControl(control);
}

bool TKIVDataSource::HasControl(const TComponent *control) const
{
    return m_controls && std::ranges::find(*m_controls, control) != m_controls->end();
}

void TKIVDataSource::applyActive()
{
    if (TDataSet *dataSet = DataSet())
        dataSet->SetActive(ControlCount() > 0);
}

void TKIVDataSource::Notification(TComponent *component, TOperation operation)
{
    TDataSource::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (m_controls)
        std::erase(*m_controls, component);
    // One action may fill several slots, so all three are compared.
    for (TAction **slot : {&m_deleteAction, &m_editAction, &m_insertAction})
        if (*slot == component)
            *slot = nullptr;
}

void TKIVDataSource::setAction(TAction *&slot, TAction *action)
{
    // Returning early for the same action keeps its free notification registered.
    if (slot == action)
        return;
    if (slot)
        slot->RemoveFreeNotification(this);
    slot = action;
    if (action)
        action->FreeNotification(this);
}

bool TKIVDataSource::actionAvailable(TAction *action)
{
    if (!action)
        return true;
    // Updated first, so that Enabled and Visible are read in their current state.
    action->Update();
    return action->Enabled() && action->Visible();
}

bool TKIVDataSource::CanDelete()
{
    // When the data set refuses, the action is neither asked nor updated.
    return DataSetCanDelete(DataSet()) && actionAvailable(m_deleteAction);
}

bool TKIVDataSource::CanEdit()
{
    return DataSetCanEdit(DataSet()) && actionAvailable(m_editAction);
}

bool TKIVDataSource::CanInsert()
{
    return DataSetCanInsert(DataSet()) && actionAvailable(m_insertAction);
}

void AddDataSourceControl(TDataSource *source, TComponent *control)
{
    if (auto *own = AsClassOrNil<TKIVDataSource>(source))
        own->AddControl(control);
}

void RemoveDataSourceControl(TDataSource *source, TComponent *control)
{
    if (auto *own = AsClassOrNil<TKIVDataSource>(source))
        own->RemoveControl(control);
}

void LinkDataSourceControl(TDataSource *source, TComponent *control, bool link)
{
    if (auto *own = AsClassOrNil<TKIVDataSource>(source))
        own->LinkControl(control, link);
}

void RegisterDataFormsClasses()
{
    RegisterClasses({TKIVDataSource::classInfo()});
    RegisterScriptClasses<TKIVDataSource>();
}

void UnregisterDataFormsClasses()
{
    UnRegisterClass(TKIVDataSource::classInfo());
}

} // namespace kiv
