/*
 * Lets a bound TField be read and assigned through its control, looking the field up from the
 * component on each call and answering a substitute when there is none.
 */
#include "data/bindings/tfieldcontrol.h"

#include "foundation/kivsys.h"
#include "platform/db/tfield.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TFieldControl::describe(ClassBuilder<TFieldControl> &c)
{
    c.prop(u"FieldName"_s, &TFieldControl::GetFieldName).stored(false);
    c.implements<IFieldControl>();
}

TField *TFieldControl::GetField()
{
    return AsClassOrNil<TField>(Component());
}

TDataSet *TFieldControl::GetDataSet()
{
    TField *field = GetField();
    return field ? field->DataSet() : nullptr;
}

QString TFieldControl::GetFieldName()
{
    TField *field = GetField();
    return field ? field->FieldName() : u"(Field = nil)"_s;
}

bool TFieldControl::HasDataSet()
{
    // A field that belongs to no data set counts as absent here, and so for HasField too.
    return GetDataSet() != nullptr;
}

void TFieldControl::Assign(TPersistent *source)
{
    if (TField *field = GetField())
        field->Assign(source);
}

void TFieldControl::AssignTo(TPersistent *dest)
{
    // The destination receives the field itself, not this control, so its Assign must know TField.
    if (TField *field = GetField())
        dest->Assign(field);
    else
        TObjectControl::AssignTo(dest);
}

} // namespace kiv
