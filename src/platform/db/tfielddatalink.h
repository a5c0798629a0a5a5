#pragma once

#include "platform/classes/event.h"
#include "platform/db/tdatalink.h"

#include <QString>

namespace kiv {

// The link of a data-aware control to one field of the data set: the field by name (found again
// whenever the data set opens or its layout changes), editing through the source's AutoEdit, and
// the control's change notifications.
class TFieldDataLink : public TDataLink
{
    KIV_CLASS(TFieldDataLink, TDataLink)

public:
    TFieldDataLink() = default;

    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    TField *Field() const { return m_field; }
    // Not read-only, with a field that can be modified.
    bool CanModify() const;
    // The control holds a change not yet written to the field.
    bool IsModified() const { return m_modified; }
    void Modified() { m_modified = true; }
    // Drops the control's change: it shows the field's value again (OnDataChange).
    void Reset();
    // Puts the data set into edit state when the field can be modified; answers Editing.
    bool Edit();

    TNotifyEvent OnDataChange;
    TNotifyEvent OnEditingChange;
    TNotifyEvent OnUpdateData;
    TNotifyEvent OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField *field) override;
    void UpdateData() override;

private:
    void updateField();

    QString m_fieldName;
    TField *m_field = nullptr;
    bool m_modified = false;
};

} // namespace kiv
