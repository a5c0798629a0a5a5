#pragma once

#include "platform/classes/event.h"
#include "platform/classes/talignment.h"
#include "platform/classes/tcomponent.h"
#include "platform/core/currency.h"
#include "platform/core/datetime.h"
#include "platform/core/variant.h"
#include "platform/db/dbtypes.h"
#include "platform/db/readcursor.h"
#include "platform/db/rowview.h"
#include "platform/db/rowwriter.h"

#include <QString>

#include <cstring>
#include <iterator>
#include <memory>

namespace kiv {

class TDataSet;
class TField;
class TLookupList;

KIV_EVENT(TFieldNotifyEvent, void(TField *), "Sender")
KIV_EVENT(TFieldGetTextEvent, void(TField *, QString &, bool), "Sender", "Text", "DisplayText")
KIV_EVENT(TFieldSetTextEvent, void(TField *, const QString &), "Sender", "Text")

// One column of a data set. Values are read from the data set's current record (or the record a
// data link made active) and written into the record being edited, through the data set's rules
// (state, read-only, OnValidate, OnChange, data events).
//
// Null rules: a Null field reads as "" (AsString), 0 (numbers and dates) and false (AsBoolean);
// Value is Null; Clear sets Null. The accessors are virtual so that the system's own field
// classes can change how values are read, written and shown.
class TField : public TComponent
{
    KIV_CLASS(TField, TComponent)

public:
    static void describe(ClassBuilder<TField> &c);

    TDataSet *DataSet() const { return m_dataSet; }
    // Adds the field to the data set's fields (which must be closed), or removes it (nil).
    virtual void SetDataSet(TDataSet *dataSet);

    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    // 1-based position of the field's definition; 0 for calculated and lookup fields.
    int FieldNo() const { return m_fieldNo; }
    // Position among the data set's fields; setting moves the field, clamped into range.
    int Index() const;
    void SetIndex(int index);
    TFieldType DataType() const { return m_dataType; }
    TFieldKind FieldKind() const { return m_fieldKind; }
    void SetFieldKind(TFieldKind kind);
    bool Calculated() const { return m_fieldKind == fkCalculated; }
    void SetCalculated(bool calculated);
    bool Lookup() const { return m_fieldKind == fkLookup; }
    void SetLookup(bool lookup);
    int Size() const { return m_size; }
    virtual void SetSize(int size);
    // Bytes of the value: the type's width, the characters of a string field, the length of the
    // current value of a blob field.
    virtual int DataSize() const;
    bool Required() const { return m_required; }
    void SetRequired(bool required) { m_required = required; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    // The field name unless set.
    QString DisplayLabel() const;
    void SetDisplayLabel(const QString &label);
    QString DisplayName() const { return DisplayLabel(); }
    // In characters; a default by type and size unless set.
    int DisplayWidth() const;
    void SetDisplayWidth(int width);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    const QString &EditMask() const { return m_editMask; }
    void SetEditMask(const QString &mask) { m_editMask = mask; }
    bool FixedChar() const { return m_dataType == ftFixedChar || m_dataType == ftFixedWideChar; }

    // Lookup settings: the value is LookupDataSet.Lookup(LookupKeyFields, values of KeyFields,
    // LookupResultField), taken again when a key field changes and on scroll.
    TDataSet *LookupDataSet() const { return m_lookupDataSet; }
    void SetLookupDataSet(TDataSet *dataSet);
    const QString &KeyFields() const { return m_keyFields; }
    void SetKeyFields(const QString &names) { m_keyFields = names; }
    const QString &LookupKeyFields() const { return m_lookupKeyFields; }
    void SetLookupKeyFields(const QString &names) { m_lookupKeyFields = names; }
    const QString &LookupResultField() const { return m_lookupResultField; }
    void SetLookupResultField(const QString &name) { m_lookupResultField = name; }
    bool LookupCache() const { return m_lookupCache; }
    void SetLookupCache(bool cache);
    // Reads the lookup data set again into the cache (when LookupCache is set).
    void RefreshLookupList();

    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

    // Values.
    Variant Value() const { return GetAsVariant(); }
    void SetValue(const Variant &value) { SetAsVariant(value); }
    Variant AsVariant() const { return GetAsVariant(); }
    // Null and Unassigned clear the field.
    void SetAsVariant(const Variant &value);
    QString AsString() const { return GetAsString(); }
    // The typed accessors read a stored value of the field's own kind straight from the record
    // when the getter would do just that (see plainRead); otherwise they call the getter.
    std::int32_t AsInteger() const
    {
        std::int32_t value;
        return plainRead(TStoreKind::Int32, value) ? value : GetAsInteger();
    }
    std::int64_t AsLargeInt() const
    {
        std::int64_t value;
        return plainRead(TStoreKind::Int64, value) ? value : GetAsLargeInt();
    }
    double AsFloat() const
    {
        double value;
        return plainRead(TStoreKind::Double, value) ? value : GetAsFloat();
    }
    Currency AsCurrency() const
    {
        std::int64_t raw;
        return plainRead(TStoreKind::Currency, raw) ? Currency::fromRaw(raw) : GetAsCurrency();
    }
    Currency AsBCD() const { return GetAsBCD(); }
    bool AsBoolean() const
    {
        std::uint8_t value;
        return plainRead(TStoreKind::Bool, value) ? value != 0 : GetAsBoolean();
    }
    TDateTime AsDateTime() const
    {
        TDateTime value;
        return plainRead(TStoreKind::DateTime, value) ? value : GetAsDateTime();
    }

    virtual QString GetAsString() const;
    virtual void SetAsString(const QString &value);
    virtual std::int32_t GetAsInteger() const;
    virtual void SetAsInteger(std::int32_t value);
    virtual std::int64_t GetAsLargeInt() const;
    virtual void SetAsLargeInt(std::int64_t value);
    virtual double GetAsFloat() const;
    virtual void SetAsFloat(double value);
    virtual Currency GetAsCurrency() const;
    virtual void SetAsCurrency(Currency value);
    virtual Currency GetAsBCD() const { return GetAsCurrency(); }
    virtual void SetAsBCD(Currency value) { SetAsCurrency(value); }
    virtual bool GetAsBoolean() const;
    virtual void SetAsBoolean(bool value);
    virtual TDateTime GetAsDateTime() const;
    virtual void SetAsDateTime(TDateTime value);
    virtual Variant GetAsVariant() const;
    // A value that is neither Null nor Unassigned.
    virtual void SetVarValue(const Variant &value);

    // The edit text (displayText false) or the shown text (true); OnGetText replaces both.
    virtual void GetText(QString &text, bool displayText) const;
    // What assigning Text does when there is no OnSetText: AsString.
    virtual void SetText(const QString &text);
    QString Text() const;
    // Assigning Text: OnSetText when set, else SetText.
    void SetEditText(const QString &text);
    QString DisplayText() const;

    bool IsNull() const;
    void Clear();
    // The value the field had when the record was read (Null for a new record).
    Variant OldValue() const;
    // The value of the record being edited.
    Variant NewValue() const;
    virtual bool IsBlob() const { return false; }
    bool IsIndexField() const;
    bool CanModify() const;
    // Asks the data links to focus the control showing this field (deFocusControl).
    void FocusControl();
    virtual bool IsValidChar(QChar c) const;
    // From another field: its value (bytes for blobs); Null clears.
    void Assign(TPersistent *source) override;

    // The column of the data set's record store (data and internal-calculated fields) or of
    // its calculated-values record; -1 while the field is not bound to an open data set.
    int storeColumn() const { return m_column; }
    // How the field keeps its values.
    TStoreKind storeKind() const { return m_storeKind; }

    // A stored form keeps persistent fields inside their data set.
    bool HasParent() const override { return true; }
    TComponent *GetParentComponent() const override;
    void SetParentComponent(TComponent *parent) override;

    // Fires OnChange.
    virtual void Change();
    // Fires OnValidate.
    virtual void Validate();

protected:
    explicit TField(TComponent *owner);
    ~TField() override;

    void runDestruction() override;
    void Notification(TComponent *component, TOperation operation) override;

    // The data type of the class; CreateField sets the definition's type through this.
    void SetDataType(TFieldType type);
    virtual int defaultDisplayWidth() const { return 10; }
    // The record holding the value (invalid when the data set has none) and the column in it.
    TRowView valueView() const
    {
        if (m_cursor && m_cursor->readsStore())
            return m_cursor->view();
        return otherValueView();
    }
    int column() const { return m_column; }
    // Null when the data set has no record or the value is Null.
    bool valueIsNull() const;
    // The record when it holds a value; false for Null.
    bool nonNullView(TRowView &view) const
    {
        if (m_cursor) {
            // A stored row answers on its own; the record with every value Null stands for
            // none, and the data set is asked.
            const std::byte *row = m_cursor->bytes();
            if ((std::uint8_t(row[m_nullByte]) & m_nullMask) == 0) [[likely]] {
                view = m_cursor->view();
                return true;
            }
            if (!m_cursor->isNone(row))
                return false;
        }
        view = otherValueView();
        return view.isValid() && !view.isNullAt(m_nullByte, m_nullMask);
    }
    // The field's value in a record that holds one (see nonNullView), read at the column's
    // offset as T.
    template<class T> T rawValue(const TRowView &view) const { return view.valueAt<T>(m_offset); }
    TStoredText rawText(const TRowView &view) const { return view.textAt(m_offset); }
    // Stores a value through the data set's rules: `store(writer, column)` writes it.
    template<class F> void writeValue(F &&store) { writeData(&invokeStore<F>, &store); }
    void writeNull();
    // Raises the error for a conversion the field does not support.
    [[noreturn]] void accessError(const QString &typeName) const;
    [[noreturn]] void valueError(const QString &text) const;
    // A property that changes how the field is shown: data links hear deLayoutChange (when it
    // changes the layout) or deDataSetChange.
    void PropertyChanged(bool layoutAffected);

private:
    friend class TDataSet;
    friend class TFields;
    friend class TFieldDef;

    using StoreFunction = void (*)(void *context, TRowWriter &writer, int column);
    template<class F> static void invokeStore(void *context, TRowWriter &writer, int column)
    {
        (*static_cast<std::remove_reference_t<F> *>(context))(writer, column);
    }
    void writeData(StoreFunction store, void *context);
    TRowView otherValueView() const;
    // The value of a field of store kind `kind` read as T from the stored row fields read, the
    // way the getters of the layer's own classes read their own kind (Null reads as zero). Only
    // while the field is bound and of exactly the layer's class for its type (see
    // setPlainRead), so that a subclass overriding a getter is always asked; and only for a
    // stored row that is not being edited, as valueView. False when the getter has to answer.
    // A Null value of these kinds keeps zero bytes in its slot (TRowWriter::setNull), so the
    // slot answers Null's 0 without a look at the null bit.
    template<class T> bool plainRead(TStoreKind kind, T &value) const
    {
        const std::byte *row = *m_plainRows[std::size_t(kind)];
        if (row == nullptr) [[unlikely]]
            return false;
        std::memcpy(&value, row + m_offset, sizeof(T));
        return true;
    }
    // The typed reads of the field's own store kind take the cursor's stored row; every other
    // kind, or all with no cursor, a place that holds none.
    void setPlainRead(const TReadCursor *cursor)
    {
        for (const std::byte *const *&row : m_plainRows)
            row = &kNoStoredRow;
        if (cursor && std::size_t(m_storeKind) < std::size(m_plainRows))
            m_plainRows[std::size_t(m_storeKind)] = cursor->storedRow();
    }
    Variant lookupValue() const;
    // Writing a lookup field: the key fields take the keys of the row whose result is `value`.
    void setLookupKeys(const Variant &value);

    TDataSet *m_dataSet = nullptr;
    // What a typed read takes, side by side. The data set's read cursor while the field is a
    // bound stored field.
    const TReadCursor *m_cursor = nullptr;
    int m_column = -1;
    // The column's value and null bit in the record, kept with the column.
    std::uint32_t m_offset = 0;
    std::uint32_t m_nullByte = 0;
    std::uint8_t m_nullMask = 0;
    // By store kind up to DateTime, where a typed read of that kind finds the stored row (see
    // plainRead): one test a read for the field's class, its kind and the row.
    static constexpr const std::byte *kNoStoredRow = nullptr;
    const std::byte *const *m_plainRows[std::size_t(TStoreKind::DateTime) + 1]
        = {&kNoStoredRow, &kNoStoredRow, &kNoStoredRow, &kNoStoredRow, &kNoStoredRow, &kNoStoredRow,
            &kNoStoredRow, &kNoStoredRow};
    QString m_fieldName;
    QString m_displayLabel;
    QString m_editMask;
    TFieldType m_dataType = ftUnknown;
    TFieldKind m_fieldKind = fkData;
    TStoreKind m_storeKind = TStoreKind::Variant;
    TAlignment m_alignment = taLeftJustify;
    int m_size = 0;
    int m_displayWidth = -1;
    int m_fieldNo = 0;
    bool m_required = false;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_lookupCache = false;
    TDataSet *m_lookupDataSet = nullptr;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
    std::unique_ptr<TLookupList> m_lookupList;
};

} // namespace kiv
