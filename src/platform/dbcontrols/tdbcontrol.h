#pragma once

#include "platform/classes/event.h"
#include "platform/db/dataawarevalue.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddatalink.h"
#include "platform/ui/keyboard.h"

#include <memory>

namespace kiv {

class TWinControl;

// The part every data-aware control shares: its link to one field (DataSource, DataField,
// Field, ReadOnly) and the common half of the data-aware contract. The link is cleared when its
// data source or the source's data set goes, so the control then shows nothing.
class TDBFieldControl : public DataAwareValue
{
public:
    TDataSource *DataSource() const { return m_dataLink->DataSource(); }
    void SetDataSource(TDataSource *source) { m_dataLink->SetDataSource(source); }
    const QString &DataField() const { return m_dataLink->FieldName(); }
    void SetDataField(const QString &name) { m_dataLink->SetFieldName(name); }
    TField *Field() const { return m_dataLink->Field(); }
    bool ReadOnly() const { return m_dataLink->ReadOnly(); }
    void SetReadOnly(bool readOnly) { m_dataLink->SetReadOnly(readOnly); }
    TFieldDataLink *DataLink() const { return m_dataLink.get(); }

    bool isReadOnly() const override { return !m_dataLink->CanModify(); }
    bool valueModified() const override { return m_dataLink->IsModified(); }
    void resetValue() override { m_dataLink->Reset(); }

protected:
    TDBFieldControl();
    ~TDBFieldControl() override;

    // The published names of the link, for the control's describe.
    template<class T> static void describeDataLink(ClassBuilder<T> &c)
    {
        c.prop(QStringLiteral("DataField"), &T::DataField, &T::SetDataField);
        c.prop(QStringLiteral("DataSource"), &T::DataSource, &T::SetDataSource);
        c.prop(QStringLiteral("Field"), &T::Field).stored(false);
        c.prop(QStringLiteral("ReadOnly"), &T::ReadOnly, &T::SetReadOnly).defaultValue(false);
    }

    // Routes the link's notifications to the control's handlers (each void(TObject *)).
    template<auto DataChange, auto EditingChange, auto UpdateData, class T>
    void bindDataLink(T *control)
    {
        m_dataLink->OnDataChange = MakeMethod<DataChange>(control);
        m_dataLink->OnEditingChange = MakeMethod<EditingChange>(control);
        m_dataLink->OnUpdateData = MakeMethod<UpdateData>(control);
    }

    // The field's edit text, Null for a field that holds none, or an empty text.
    Variant fieldValue() const;
    // Puts the data set into edit mode for a change the user starts; false when it cannot be
    // edited (the change is then refused).
    bool startEdit() { return m_dataLink->Edit(); }
    // startEdit for a text changed already (by code): the text survives the record being shown
    // again as editing starts.
    template<class T> bool startEditKeeping(T *control)
    {
        if (m_dataLink->Editing())
            return true;
        const QString text = control->GetText();
        if (!startEdit())
            return false;
        m_showing = true;
        control->SetText(text);
        m_showing = false;
        return true;
    }
    // A change the user made by choosing (a click, an item): true when the data set took it
    // (the change is then marked), false when it was refused and the control shows the field's
    // value again.
    bool userChanged();
    // Writes the control's change now (leaving the control). A value the field refuses reaches
    // the application's OnException, the control keeps the focus and the record is unchanged.
    void updateOnExit(TWinControl *control);
    // The keys of a text editor: Delete and Shift+Insert start editing or are refused; Escape
    // drops a change (answers true, the key is used).
    bool textKeyDown(Word &key, TShiftState shift);
    // A character the field refuses, or any when editing cannot start, is dropped.
    void textKeyPress(QChar &key);
    // An empty text is Null unless the field keeps texts and holds one (an empty text is a
    // value there).
    bool textIsNull(const QString &text) const;
    Variant textValue(const QString &text) const
    {
        return textIsNull(text) ? Variant::null() : Variant(text);
    }
    // Writes a text to the field: Null (textIsNull) clears it; otherwise the field's edit text,
    // or its AsString (a memo's whole text).
    void writeText(const QString &text, bool asEditText = true);
    // Escape is the control's own while it holds a change.
    bool wantsEscape(Word key) const { return key == VK_ESCAPE && valueModified(); }

    std::unique_ptr<TFieldDataLink> m_dataLink;
    // Set while the control shows the field's value, so that the change is not the user's.
    bool m_showing = false;
};

} // namespace kiv
