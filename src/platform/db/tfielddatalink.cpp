#include "platform/db/tfielddatalink.h"

#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"

namespace kiv {

void TFieldDataLink::SetFieldName(const QString &name)
{
    if (name != m_fieldName) {
        m_fieldName = name;
        updateField();
    }
}

void TFieldDataLink::updateField()
{
    TField *field = nullptr;
    if (Active() && !m_fieldName.isEmpty())
        field = DataSet()->FieldByName(m_fieldName);
    if (field != m_field) {
        m_field = field;
        m_modified = false;
        OnDataChange(this);
    }
}

bool TFieldDataLink::CanModify() const
{
    return !ReadOnly() && m_field && m_field->CanModify();
}

void TFieldDataLink::Reset()
{
    RecordChanged(nullptr);
}

bool TFieldDataLink::Edit()
{
    if (CanModify())
        TDataLink::Edit();
    return Editing();
}

void TFieldDataLink::ActiveChanged()
{
    updateField();
    OnActiveChange(this);
}

void TFieldDataLink::EditingChanged()
{
    OnEditingChange(this);
}

void TFieldDataLink::LayoutChanged()
{
    TField *const before = m_field;
    updateField();
    // A reopen while controls were disabled may leave the same field object (a persistent field, or
    // a new one where the old one was freed): its record changed all the same.
    if (m_field && m_field == before && !Editing())
        RecordChanged(nullptr);
}

void TFieldDataLink::RecordChanged(TField *field)
{
    if (!field || field == m_field) {
        OnDataChange(this);
        m_modified = false;
    }
}

void TFieldDataLink::UpdateData()
{
    if (m_modified) {
        if (m_field)
            OnUpdateData(this);
        m_modified = false;
    }
}

} // namespace kiv
