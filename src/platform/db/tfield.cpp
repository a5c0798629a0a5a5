/*
 * Implements the common part of a data set's column: its settings, its place in the data set,
 * lookup values, and the reading and writing of values. Reads go through a view of the current
 * record and its null bit; writes are handed to the data set as a callback that stores the value.
 * The typed accessors here mostly raise an access error or convert through a neighbouring type,
 * and field classes override the ones they support. Settings that affect the stored structure are
 * guarded by the data set's CheckInactive, while display settings send an event to an open data
 * set.
 */
#include "platform/db/tfield.h"

#include "platform/db/dbmessages.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfields.h"
#include "platform/db/tlookuplist.h"

#include <limits>

namespace kiv {

void TField::describe(ClassBuilder<TField> &c)
{
    c.prop(QStringLiteral("Alignment"), &TField::Alignment, &TField::SetAlignment)
        .defaultValue(taLeftJustify);
    // The test looks at the member and not at DisplayLabel(), which falls back to the field name
    // and so would seem to be set even when it is not.
    c.prop(QStringLiteral("DisplayLabel"), &TField::DisplayLabel, &TField::SetDisplayLabel)
        .stored([](TField &field) { return !field.m_displayLabel.isEmpty(); });
    c.prop(QStringLiteral("DisplayWidth"), &TField::DisplayWidth, &TField::SetDisplayWidth)
        .stored([](TField &field) { return field.m_displayWidth >= 0; });
    c.prop(QStringLiteral("EditMask"), &TField::EditMask, &TField::SetEditMask);
    c.prop(QStringLiteral("FieldKind"), &TField::FieldKind, &TField::SetFieldKind)
        .defaultValue(fkData);
    c.prop(QStringLiteral("FieldName"), &TField::FieldName, &TField::SetFieldName);
    c.prop(QStringLiteral("DataType"), &TField::DataType).stored(false);
    c.prop(QStringLiteral("FieldNo"), &TField::FieldNo).stored(false);
    c.prop(QStringLiteral("Index"), &TField::Index, &TField::SetIndex).stored(false);
    c.prop(QStringLiteral("Calculated"), &TField::Calculated, &TField::SetCalculated).stored(false);
    c.prop(QStringLiteral("Lookup"), &TField::Lookup, &TField::SetLookup).stored(false);
    c.prop(QStringLiteral("LookupDataSet"), &TField::LookupDataSet, &TField::SetLookupDataSet);
    c.prop(
        QStringLiteral("LookupKeyFields"), &TField::LookupKeyFields, &TField::SetLookupKeyFields);
    c.prop(QStringLiteral("LookupResultField"), &TField::LookupResultField,
        &TField::SetLookupResultField);
    c.prop(QStringLiteral("KeyFields"), &TField::KeyFields, &TField::SetKeyFields);
    c.prop(QStringLiteral("LookupCache"), &TField::LookupCache, &TField::SetLookupCache)
        .defaultValue(false);
    c.prop(QStringLiteral("ReadOnly"), &TField::ReadOnly, &TField::SetReadOnly).defaultValue(false);
    c.prop(QStringLiteral("Required"), &TField::Required, &TField::SetRequired).defaultValue(false);
    c.prop(QStringLiteral("Visible"), &TField::Visible, &TField::SetVisible).defaultValue(true);
    c.prop(QStringLiteral("DataSize"), &TField::DataSize).stored(false);
    c.prop(QStringLiteral("DisplayName"), &TField::DisplayName).stored(false);
    c.prop(QStringLiteral("IsNull"), &TField::IsNull).stored(false);
    c.prop(QStringLiteral("Value"), &TField::Value, &TField::SetValue).stored(false);
    c.prop(QStringLiteral("AsString"), &TField::AsString, &TField::SetAsString).stored(false);
    c.prop(QStringLiteral("AsInteger"), &TField::AsInteger, &TField::SetAsInteger).stored(false);
    c.prop(QStringLiteral("AsFloat"), &TField::AsFloat, &TField::SetAsFloat).stored(false);
    c.prop(QStringLiteral("AsBoolean"), &TField::AsBoolean, &TField::SetAsBoolean).stored(false);
    c.prop(QStringLiteral("Text"), &TField::Text, &TField::SetEditText).stored(false);
    c.prop(QStringLiteral("DisplayText"), &TField::DisplayText).stored(false);
    c.prop(QStringLiteral("OnChange"), &TField::OnChange);
    c.prop(QStringLiteral("OnGetText"), &TField::OnGetText);
    c.prop(QStringLiteral("OnSetText"), &TField::OnSetText);
    c.prop(QStringLiteral("OnValidate"), &TField::OnValidate);
}

TField::TField(TComponent *owner)
    : TComponent(owner)
{ }

TField::~TField() = default;

void TField::runDestruction()
{
    // The data set drops the field while the field is still whole; the pointer is cleared before
    // the base class goes on.
    if (m_dataSet)
        m_dataSet->fieldRemoved(this);
    m_dataSet = nullptr;
    TComponent::runDestruction();
}

void TField::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // The lookup data set is going away, so the pointer and the values cached from it are dropped
    // together.
    if (operation == opRemove && component == m_lookupDataSet) {
        m_lookupDataSet = nullptr;
        if (m_lookupList)
            m_lookupList->clear();
    }
}

void TField::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // The checks on the old and new data sets, and on the name, come before the field is moved. An
    // error from one of them leaves the field where it was.
    if (m_dataSet)
        m_dataSet->CheckInactive();
    if (dataSet) {
        dataSet->CheckInactive();
        dataSet->checkFieldName(m_fieldName, this);
    }
    if (m_dataSet)
        m_dataSet->fieldRemoved(this);
    m_dataSet = dataSet;
    if (m_dataSet) {
        m_dataSet->Fields()->Add(this);
        m_dataSet->fieldListChanged();
    }
}

TComponent *TField::GetParentComponent() const
{
    return m_dataSet;
}

void TField::SetParentComponent(TComponent *parent)
{
    // The parent is taken just while a stored form is being read, and a parent that is not a data
    // set is ignored.
    if (!ComponentState().contains(csReading) || !parent)
        return;
    if (parent->InheritsFrom(TDataSet::classInfo()))
        SetDataSet(static_cast<TDataSet *>(parent));
}

void TField::SetFieldName(const QString &name)
{
    // The field passes itself along with the name, and the check runs before the assignment, so a
    // refused name leaves the old one in place.
    if (m_dataSet)
        m_dataSet->checkFieldName(name, this);
    m_fieldName = name;
}

int TField::Index() const
{
    return m_dataSet ? m_dataSet->Fields()->IndexOf(this) : -1;
}

void TField::SetIndex(int index)
{
    if (m_dataSet)
        m_dataSet->Fields()->SetFieldIndex(this, index);
}

void TField::SetDataType(TFieldType type)
{
    m_dataType = type;
    TStoreKind kind;
    // A type without a store kind leaves the former kind in place, which is Variant for a new
    // field.
    if (storeKindOf(type, kind))
        m_storeKind = kind;
}

void TField::SetFieldKind(TFieldKind kind)
{
    // Setting the same kind again returns before CheckInactive, so it is allowed on an open data
    // set too.
    if (kind == m_fieldKind)
        return;
    if (m_dataSet)
        m_dataSet->CheckInactive();
    m_fieldKind = kind;
}

void TField::SetCalculated(bool calculated)
{
    // False gives a data field whatever the kind was, so it also turns a lookup field into a data
    // field. SetLookup works the same way.
    SetFieldKind(calculated ? fkCalculated : fkData);
}

void TField::SetLookup(bool lookup)
{
    SetFieldKind(lookup ? fkLookup : fkData);
}

void TField::SetSize(int size)
{
    if (m_dataSet)
        m_dataSet->CheckInactive();
    m_size = size;
}

int TField::DataSize() const
{
    // The width comes from the store kind and not from m_size; classes whose length varies
    // override this.
    return int(storeKindWidth(m_storeKind));
}

void TField::SetReadOnly(bool readOnly)
{
    if (readOnly != m_readOnly) {
        m_readOnly = readOnly;
        PropertyChanged(false);
    }
}

void TField::SetVisible(bool visible)
{
    if (visible != m_visible) {
        m_visible = visible;
        PropertyChanged(true);
    }
}

QString TField::DisplayLabel() const
{
    return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel;
}

void TField::SetDisplayLabel(const QString &label)
{
    // A label equal to the field name is kept as empty. For a field "City", setting the label
    // "City" stores nothing, and the label follows if the field is renamed later.
    const QString value = label == m_fieldName ? QString() : label;
    if (value != m_displayLabel) {
        m_displayLabel = value;
        PropertyChanged(true);
    }
}

int TField::DisplayWidth() const
{
    // Zero is a width that was set; a negative value, -1 at first, asks for the default of the
    // class.
    return m_displayWidth >= 0 ? m_displayWidth : defaultDisplayWidth();
}

void TField::SetDisplayWidth(int width)
{
    if (width != m_displayWidth) {
        m_displayWidth = width;
        PropertyChanged(true);
    }
}

void TField::SetAlignment(TAlignment alignment)
{
    if (alignment != m_alignment) {
        m_alignment = alignment;
        PropertyChanged(false);
    }
}

void TField::PropertyChanged(bool layoutAffected)
{
    // Nothing is sent while the data set is closed, so settings can be changed freely before it
    // opens.
    if (m_dataSet && m_dataSet->Active())
        m_dataSet->DataEvent(layoutAffected ? deLayoutChange : deDataSetChange, 0);
}

void TField::SetLookupDataSet(TDataSet *dataSet)
{
    if (dataSet == m_lookupDataSet)
        return;
    // The free notification moves along with the pointer, so that Notification hears of the data
    // set now in use.
    if (m_lookupDataSet)
        m_lookupDataSet->RemoveFreeNotification(this);
    m_lookupDataSet = dataSet;
    if (m_lookupDataSet)
        m_lookupDataSet->FreeNotification(this);
    // The cached results belong to the former data set. They are not read again here;
    // RefreshLookupList does that.
    if (m_lookupList)
        m_lookupList->clear();
}

void TField::SetLookupCache(bool cache)
{
    m_lookupCache = cache;
    // The list is made once and kept when caching is turned off; lookupValue then passes it by
    // because it also tests m_lookupCache.
    if (cache && !m_lookupList)
        m_lookupList = std::make_unique<TLookupList>();
    if (cache)
        RefreshLookupList();
}

void TField::RefreshLookupList()
{
    // With the lookup data set closed or missing, the cache is left as it is, not emptied.
    if (!m_lookupList || !m_lookupDataSet || !m_lookupDataSet->Active())
        return;
    m_lookupList->clear();
    std::vector<TField *> keys;
    m_lookupDataSet->GetFieldList(keys, m_lookupKeyFields);
    TField *result = m_lookupDataSet->FieldByName(m_lookupResultField);
    m_lookupDataSet->DisableControls();
    try {
        // Each row is made the active record in turn, so that FieldValues and the result field
        // read from it.
        for (int position = 0; position < m_lookupDataSet->RecordCount(); ++position) {
            m_lookupDataSet->SetActiveRecord(position);
            m_lookupList->add(m_lookupDataSet->FieldValues(m_lookupKeyFields), result->Value());
        }
    } catch (...) {
        // The error path repeats the two calls made after the loop, so that a row that fails to
        // read does not leave the cursor moved or the controls disabled.
        m_lookupDataSet->UpdateCursorPos();
        m_lookupDataSet->EnableControls();
        throw;
    }
    m_lookupDataSet->UpdateCursorPos();
    m_lookupDataSet->EnableControls();
}

// Works out the value from the row's key fields. Incomplete settings raise an error, while a blank
// key or a closed lookup data set gives Null. The cache is asked before the test for an open data
// set, so cached values remain available after the lookup data set closes.
Variant TField::lookupValue() const
{
    if (!m_dataSet)
        return Null();
    if (!m_lookupDataSet || m_keyFields.isEmpty() || m_lookupKeyFields.isEmpty()
        || m_lookupResultField.isEmpty())
        DatabaseError(DbMessage::LookupSettings, {FieldTitle(this)}, m_dataSet);
    const Variant key = m_dataSet->FieldValues(m_keyFields);
    // One Null part is enough to make a compound key blank: the key fields "A;B" with the values 5
    // and Null give Null without a search.
    if (key.isNull() || (key.isArray() && [&] {
            for (int i = VarArrayLowBound(key, 1); i <= VarArrayHighBound(key, 1); ++i) {
                if (VarArrayGet(key, i).isNull())
                    return true;
            }
            return false;
        }()))
        return Null();
    if (m_lookupCache && m_lookupList)
        return m_lookupList->valueOf(key);
    if (!m_lookupDataSet->Active())
        return Null();
    return m_lookupDataSet->Lookup(m_lookupKeyFields, key, m_lookupResultField);
}

// Values ----------------------------------------------------------------------------------------

TRowView TField::otherValueView() const
{
    return m_dataSet ? m_dataSet->fieldView(this) : TRowView();
}

bool TField::valueIsNull() const
{
    const TRowView view = valueView();
    // No record at all counts as Null, so callers need not tell the two cases apart.
    return !view.isValid() || view.isNullAt(m_nullByte, m_nullMask);
}

bool TField::IsNull() const
{
    return valueIsNull();
}

void TField::writeData(StoreFunction store, void *context)
{
    if (!m_dataSet)
        DatabaseError(DbMessage::NotEditing, {}, nullptr);
    // The context points at the caller's callable, which lives just for the duration of this call,
    // so the callback must not be kept for later.
    m_dataSet->setFieldData(this, store, context);
}

void TField::writeNull()
{
    writeValue([](TRowWriter &writer, int column) { writer.setNull(column); });
}

void TField::Clear()
{
    writeNull();
}

void TField::SetAsVariant(const Variant &value)
{
    // Blank variants are dealt with here, so overrides of SetVarValue do not have to handle them.
    // An empty string is not blank in this sense and goes on to SetVarValue.
    if (value.isNull() || value.isEmpty())
        Clear();
    else
        SetVarValue(value);
}

void TField::setLookupKeys(const Variant &value)
{
    if (!m_lookupDataSet || m_keyFields.isEmpty())
        DatabaseError(DbMessage::LookupSettings, {FieldTitle(this)}, m_dataSet);
    std::vector<TField *> keys;
    m_dataSet->GetFieldList(keys, m_keyFields);
    const bool cleared = value.isNull() || (value.isText() && value.textRef().isEmpty());
    // The lookup runs backwards here: the result field is searched for the value, and the key
    // fields are returned. If the list pairs key 7 with "Paris", writing "Paris" stores 7 in this
    // row's key field.
    const Variant found
        = cleared ? Null() : m_lookupDataSet->Lookup(m_lookupResultField, value, m_lookupKeyFields);
    // A value the lookup list does not hold is refused: clearing the keys lost the row's link
    // without a word.
    if (found.isNull() && !cleared)
        valueError(value.toString());
    // Null can only mean a cleared value at this point, as valueError does not return. All the key
    // fields are cleared then.
    if (found.isNull()) {
        for (TField *key : keys)
            key->Clear();
        return;
    }
    m_dataSet->SetFieldValues(m_keyFields, found);
}

void TField::accessError(const QString &typeName) const
{
    DatabaseError(DbMessage::FieldAccess, {FieldTitle(this), typeName}, m_dataSet);
}

void TField::valueError(const QString &text) const
{
    DatabaseError(DbMessage::FieldValue, {text, FieldTitle(this)}, m_dataSet);
}

// This and the base GetText call each other for a value that is not Null, so a field class has to
// override at least one of them.
QString TField::GetAsString() const
{
    QString text;
    GetText(text, false);
    return text;
}

void TField::SetAsString(const QString &)
{
    accessError(QStringLiteral("String"));
}

std::int32_t TField::GetAsInteger() const
{
    accessError(QStringLiteral("Integer"));
}

void TField::SetAsInteger(std::int32_t)
{
    accessError(QStringLiteral("Integer"));
}

std::int64_t TField::GetAsLargeInt() const
{
    // Goes through the 32-bit getter, so a class that holds wider values needs its own override.
    return GetAsInteger();
}

void TField::SetAsLargeInt(std::int64_t value)
{
    // The range is checked before the narrowing cast: 2147483647 passes and 2147483648 raises an
    // error, where the cast alone would change the number.
    if (value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max())
        accessError(QStringLiteral("LargeInt"));
    SetAsInteger(std::int32_t(value));
}

double TField::GetAsFloat() const
{
    accessError(QStringLiteral("Float"));
}

void TField::SetAsFloat(double)
{
    accessError(QStringLiteral("Float"));
}

Currency TField::GetAsCurrency() const
{
    // Goes through a double; a class that stores Currency itself can override this pair to avoid
    // the conversion.
    return Currency::fromDouble(GetAsFloat());
}

void TField::SetAsCurrency(Currency value)
{
    SetAsFloat(value.toDouble());
}

bool TField::GetAsBoolean() const
{
    accessError(QStringLiteral("Boolean"));
}

void TField::SetAsBoolean(bool)
{
    accessError(QStringLiteral("Boolean"));
}

TDateTime TField::GetAsDateTime() const
{
    accessError(QStringLiteral("DateTime"));
}

void TField::SetAsDateTime(TDateTime)
{
    accessError(QStringLiteral("DateTime"));
}

Variant TField::GetAsVariant() const
{
    const TRowView view = valueView();
    if (!view.isValid())
        return Null();
    return view.value(m_column);
}

void TField::SetVarValue(const Variant &)
{
    accessError(QStringLiteral("Variant"));
}

void TField::GetText(QString &text, bool) const
{
    text = valueIsNull() ? QString() : GetAsString();
}

void TField::SetText(const QString &text)
{
    SetAsString(text);
}

QString TField::Text() const
{
    QString text;
    // The handler takes the place of GetText and starts with an empty string, so a handler that
    // assigns nothing yields empty text. It is not called for AsString, which bypasses the event.
    if (OnGetText)
        OnGetText(const_cast<TField *>(this), text, false);
    else
        GetText(text, false);
    return text;
}

void TField::SetEditText(const QString &text)
{
    if (OnSetText)
        OnSetText(this, text);
    else
        SetText(text);
}

QString TField::DisplayText() const
{
    QString text;
    if (OnGetText)
        OnGetText(const_cast<TField *>(this), text, true);
    else
        GetText(text, true);
    return text;
}

Variant TField::OldValue() const
{
    return m_dataSet ? m_dataSet->fieldValueInState(this, dsOldValue) : Null();
}

Variant TField::NewValue() const
{
    return m_dataSet ? m_dataSet->fieldValueInState(this, dsNewValue) : Null();
}

bool TField::IsIndexField() const
{
    if (!m_dataSet)
        return false;
    // The list is split at semicolons, trimmed and compared without regard to case, so "Id; Name"
    // holds a field called "name".
    for (const QString &name : m_dataSet->IndexFieldNames().split(u';')) {
        if (QString::compare(name.trimmed(), m_fieldName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool TField::CanModify() const
{
    if (m_readOnly || !m_dataSet || !m_dataSet->Active() || !m_dataSet->CanModify())
        return false;
    switch (m_fieldKind) {
    case fkData:
    case fkInternalCalc:
        return true;
    // Writing a lookup field means writing its key fields, so it can be modified just when they
    // all can.
    case fkLookup: {
        if (!m_lookupDataSet || m_keyFields.isEmpty())
            return false;
        std::vector<TField *> keys;
        m_dataSet->GetFieldList(keys, m_keyFields);
        for (const TField *key : keys) {
            if (!key->CanModify())
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

void TField::FocusControl()
{
    if (!m_dataSet || !m_dataSet->Active())
        return;
    // The event carries the address of this local pointer and not the field itself. A receiver has
    // to read it as a pointer to a field pointer, and must not keep it after the call.
    TField *field = this;
    m_dataSet->DataEvent(deFocusControl, reinterpret_cast<std::intptr_t>(&field));
}

bool TField::IsValidChar(QChar c) const
{
    // Refuses just the null character; field classes can narrow this to what their text allows.
    return !c.isNull();
}

void TField::Assign(TPersistent *source)
{
    if (!source) {
        Clear();
        return;
    }
    if (source->InheritsFrom(TField::classInfo())) {
        // The value travels as a variant, so this field's own conversion applies when the two
        // types differ, and a Null source clears it.
        SetAsVariant(static_cast<TField *>(source)->Value());
        return;
    }
    TComponent::Assign(source);
}

void TField::Change()
{
    OnChange(this);
}

void TField::Validate()
{
    OnValidate(this);
}

} // namespace kiv
