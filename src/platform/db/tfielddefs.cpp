/*
 * Turns column definitions into live fields and keeps the definitions in a collection owned by the
 * data set. CreateField asks the data set for the class that fits the type, fills the new object
 * from the definition and attaches it to the data set as the last step. Names are compared without
 * case: Add and Find both go through IndexOf, a linear search. Uniqueness is checked in Add, not
 * in SetName or Assign.
 */
#include "platform/db/tfielddefs.h"

#include "platform/db/dbmessages.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tbcdfield.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tfmtbcdfield.h"

namespace kiv {

namespace {

// A server's decimal column: its digits and its scale, a scale of 0 included, so that a typed
// number the column would round is refused before it is sent.
void takeDecimalShape(TField *field, int scale, int precision)
{
    if (auto *bcd = dynamic_cast<TBCDField *>(field))
        bcd->SetPrecision(precision);
    else if (auto *wide = dynamic_cast<TFMTBCDField *>(field))
        wide->SetPrecision(precision);
    else
        return;
    // Zero has to pass here. With precision 10 and size 0, CreateField skips its own SetSize for a
    // decimal type, so this call is what gives the field scale 0. A negative scale leaves the size
    // alone.
    if (scale >= 0)
        field->SetSize(scale);
}

} // namespace

void TFieldDef::describe(ClassBuilder<TFieldDef> &c)
{
    // The defaults repeat the member initialisers of the class, so change both together.
    c.prop(QStringLiteral("Name"), &TFieldDef::Name, &TFieldDef::SetName);
    c.prop(QStringLiteral("DataType"), &TFieldDef::DataType, &TFieldDef::SetDataType)
        .defaultValue(ftUnknown);
    c.prop(QStringLiteral("Size"), &TFieldDef::Size, &TFieldDef::SetSize).defaultValue(0);
    c.prop(QStringLiteral("Precision"), &TFieldDef::Precision, &TFieldDef::SetPrecision)
        .defaultValue(0);
    c.prop(QStringLiteral("Required"), &TFieldDef::Required, &TFieldDef::SetRequired)
        .defaultValue(false);
}

void TFieldDef::Assign(TPersistent *source)
{
    // A null source or one of another class goes to the base; past this test the static_cast below
    // is valid.
    if (!source || !source->InheritsFrom(TFieldDef::classInfo())) {
        TCollectionItem::Assign(source);
        return;
    }
    const auto *other = static_cast<const TFieldDef *>(source);
    m_name = other->m_name;
    m_dataType = other->m_dataType;
    m_size = other->m_size;
    m_precision = other->m_precision;
    m_required = other->m_required;
}

TField *TFieldDef::CreateField(TComponent *owner, TDataSet *dataSet) const
{
    const ClassInfo *cls = dataSet->GetFieldClass(m_dataType);
    if (!cls)
        DatabaseError(
            DbMessage::UnsupportedFieldType, {fieldTypeName(m_dataType), m_name}, dataSet);
    // The cast is unchecked, so GetFieldClass must return a class derived from TField.
    auto *field = static_cast<TField *>(cls->create(owner));
    try {
        field->SetDataType(m_dataType);
        field->SetFieldName(m_name);
        // Text types take their size even when it is 0; other types take only a positive one and
        // otherwise keep what their constructor set.
        if (m_size > 0 || m_dataType == ftString || m_dataType == ftFixedChar
            || m_dataType == ftWideString || m_dataType == ftFixedWideChar)
            field->SetSize(m_size);
        if (m_precision > 0)
            takeDecimalShape(field, m_size, m_precision);
        field->SetRequired(m_required);
        field->SetDataSet(dataSet);
    } catch (...) {
        // A setter that raises would leave a half-built field with the owner, so it is freed
        // before the exception goes on.
        field->Free();
        throw;
    }
    return field;
}

TFieldDefs::TFieldDefs(TDataSet *dataSet)
    : TOwnedCollection(dataSet, TFieldDef::classInfo())
{ }

TDataSet *TFieldDefs::DataSet() const
{
    return static_cast<TDataSet *>(GetOwner());
}

TFieldDef *TFieldDefs::Add(const QString &name, TFieldType type, int size, bool required)
{
    // Tested before AddFieldDef, so a refused name leaves no blank definition behind.
    if (IndexOf(name) >= 0)
        DatabaseError(DbMessage::DuplicateFieldName, {name}, DataSet());
    TFieldDef *def = AddFieldDef();
    def->SetName(name);
    def->SetDataType(type);
    def->SetSize(size);
    def->SetRequired(required);
    return def;
}

int TFieldDefs::IndexOf(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (QString::compare(Items(i)->Name(), name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TFieldDef *TFieldDefs::Find(const QString &name) const
{
    const int index = IndexOf(name);
    return index < 0 ? nullptr : Items(index);
}

} // namespace kiv
