/*
 * Finds a field of a data set by name, then pushes it, reads it, writes it or compares it with the
 * first holder of the argument array. The field found last is remembered weakly; a new DataSet or
 * FieldName, or the removal of the data set, forgets it, so the next Field call searches again.
 * tyFieldNames needs no data set and tests the incoming field's name against a list.
 */
#include "script/operations/tyfield.h"

#include "foundation/kivlib.h"
#include "foundation/kivsys.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "script/args/tya.h"
#include "script/args/tyrholders.h"

namespace kiv {

using namespace Qt::StringLiterals;

void tyField::describe(ClassBuilder<tyField> &c)
{
    c.prop(u"DataSet"_s, &tyField::DataSet, &tyField::SetDataSet);
    c.prop(u"FieldName"_s, &tyField::FieldName, &tyField::SetFieldName);
    // Not stored, since it follows from DataSet and FieldName, which are set along with it.
    c.prop(u"Field"_s, &tyField::Field, &tyField::SetField).stored(false);
}

void tyField::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->RemoveFreeNotification(this);
    m_dataSet = dataSet;
    m_found.reset();
    if (dataSet)
        dataSet->FreeNotification(this);
}

void tyField::SetFieldName(const QString &name)
{
    m_fieldName = name;
    m_found.reset();
}

// A failed search is not remembered: Field searches again on each call until the name matches, so
// a field added later is found.
TField *tyField::findField()
{
    if (!m_dataSet)
        return nullptr;
    TField *field = m_dataSet->FindField(m_fieldName);
    m_found = field;
    return field;
}

// Only the data set and the name are kept, not the field: one without a data set reads back as
// nil. Null clears both.
void tyField::SetField(TField *field)
{
    SetDataSet(field ? field->DataSet() : nullptr);
    SetFieldName(field ? field->FieldName() : QString());
}

void tyField::Notification(TComponent *component, TOperation operation)
{
    TY::Notification(component, operation);
    if (operation == opRemove && component == m_dataSet) {
        m_dataSet = nullptr;
        m_found.reset();
    }
}

std::int32_t tyGetField::DoAfterIt(TYA *args)
{
    if (!args)
        return 1;
    args->Add(tyrObject::Create(static_cast<TObject *>(Field())));
    return 0;
}

std::int32_t tyFieldAsFloat::DoAfterIt(TYA *args)
{
    double value = 0;
    // The array is touched only on code 0, so a missing field leaves it as it was.
    const std::int32_t code = pushedFloat(args, value);
    if (code == 0)
        args->PushFloat(value);
    return code;
}

std::int32_t tyFieldAsFloat::pushedFloat(TYA *args, double &value)
{
    TField *field = Field();
    if (!field || !args)
        return 1;
    value = field->AsFloat();
    return 0;
}

std::int32_t tyAssignField::DoAfterIt(TYA *args)
{
    TField *field = Field();
    TYR *top = args ? args->Top() : nullptr;
    if (!field || !top)
        return 1;
    // Assign comes first: if it raises, the holder is still on the array. After RemoveTop, top
    // must not be used.
    field->Assign(top);
    args->RemoveTop(1);
    return 0;
}

TObject *FirstHolderObject(TYA *args)
{
    auto *holder = args ? AsClassOrNil<tyrObject>(args->ValueAt(0)) : nullptr;
    return holder ? holder->Value() : nullptr;
}

std::int32_t tyCheckField::DoBeforeIt(TYA *args)
{
    TObject *object = FirstHolderObject(args);
    // Without the test of object, a missing holder and a missing field would both be nil, compare
    // equal and answer 0.
    return object && object == Field() ? 0 : -1;
}

void tyFieldNames::describe(ClassBuilder<tyFieldNames> &c)
{
    c.prop(u"FieldNames"_s, &tyFieldNames::FieldNames, &tyFieldNames::SetFieldNames);
}

std::int32_t tyFieldNames::DoBeforeIt(TYA *args)
{
    // An object that is not a TField gives nil here and so -1, as a missing array does.
    auto *field = AsClassOrNil<TField>(FirstHolderObject(args));
    return field && InList(field->FieldName(), m_fieldNames) ? 0 : -1;
}

} // namespace kiv
