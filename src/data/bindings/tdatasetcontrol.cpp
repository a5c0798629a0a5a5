/*
 * Keeps two indexes of field controls: a name list for lookup and a map from field to control for
 * cleanup. AddFieldControl fills both and links free notifications with the field and the control.
 * Notification then frees a control whose field is going, or merely drops the entries of a control
 * that is going itself.
 */
#include "data/bindings/tdatasetcontrol.h"

#include "data/bindings/tfieldcontrol.h"
#include "foundation/kivco.h"
#include "foundation/kivsys.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TDataSetControl::describe(ClassBuilder<TDataSetControl> &c)
{
    c.prop(u"Active"_s, &TDataSetControl::GetActive).stored(false);
}

TDataSetControl::TDataSetControl(TComponent *dataSet)
    : TObjectControl(dataSet)
    , m_fieldControls(std::make_unique<TFastStringList>())
{ }

TDataSet *TDataSetControl::GetDataSet() const
{
    return AsClassOrNil<TDataSet>(Component());
}

bool TDataSetControl::GetActive() const
{
    const TDataSet *dataSet = GetDataSet();
    return dataSet && dataSet->Active();
}

void TDataSetControl::DataEvent(TDataEvent, std::intptr_t) { }

void TDataSetControl::AddFieldControl(TFieldControl *control)
{
    TField *field = control ? control->GetField() : nullptr;
    if (!field)
        return;
    const int index = m_fieldControls->IndexOf(field->FieldName());
    // The newer control wins the name. Only the name entry is removed here; an older control filed
    // for a different field stays in the map and is still freed with that field.
    if (index >= 0)
        m_fieldControls->Delete(index);
    m_fieldControls->AddObject(field->FieldName(), control);
    m_controlOfField[field] = control;
    LinkFreeNotification(this, field);
    LinkFreeNotification(this, control);
}

TFieldControl *TDataSetControl::FindFieldControl(const QString &name) const
{
    return static_cast<TFieldControl *>(m_fieldControls->FindObject(name));
}

TFieldControl *TDataSetControl::FieldControlByName(const QString &name) const
{
    return static_cast<TFieldControl *>(m_fieldControls->ItemByName(name));
}

void TDataSetControl::Notification(TComponent *component, TOperation operation)
{
    TObjectControl::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (auto found = m_controlOfField.find(component); found != m_controlOfField.end()) {
        TFieldControl *control = found->second;
        // Forgotten before it is freed, so the control's own removal notice finds no entry for it.
        // The pointer was copied out first because erasing invalidates the iterator.
        forget(control);
        control->Free();
        return;
    }
    for (const auto &[field, control] : m_controlOfField) {
        if (SameObject(component, control)) {
            forget(control);
            // Must leave the loop at once: forget has erased entries from the map being iterated.
            return;
        }
    }
}

void TDataSetControl::forget(TFieldControl *control)
{
    std::erase_if(
        m_controlOfField, [control](const auto &entry) { return entry.second == control; });
    const int index = m_fieldControls->IndexOfObject(control);
    if (index >= 0)
        m_fieldControls->Delete(index);
}

void TDataSetControl::runDestruction()
{
    // Both indexes are emptied before the base class runs, so a removal notice arriving during its
    // destruction finds no control to free.
    m_fieldControls->Clear();
    m_controlOfField.clear();
    TObjectControl::runDestruction();
}

} // namespace kiv
