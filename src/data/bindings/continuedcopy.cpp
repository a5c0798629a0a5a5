/*
 * Copies the current record through the data set's list control, then links the copy to its
 * source. The checks all come before the copy, so an answer of false means that no copy was
 * started.
 */
#include "data/bindings/continuedcopy.h"

#include "data/bindings/ilistcontrol.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivlib.h"
#include "foundation/kivsys.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"

namespace kiv {

using namespace Qt::StringLiterals;

IrListControl *ListControlOfListDataSet(TDataSet *dataSet)
{
    // The marker interface is only asked for to test support; the pointer it yields is not used
    // further.
    IListControl *marker = nullptr;
    return dataSet && QueryObjectInterface(dataSet, marker) ? ListControlIntfOf(dataSet) : nullptr;
}

bool CopyContinued(TDataSet *dataSet, bool insert)
{
    IrListControl *control = ListControlOfListDataSet(dataSet);
    if (!control)
        return false;
    TField *id = dataSet->FindField(u"ID"_s);
    TField *baseId = dataSet->FindField(u"BASEID"_s);
    TField *typeId = dataSet->FindField(u"TYPEID"_s);
    if (!id || !baseId || !typeId || FieldAsLargeInt(id) == 0)
        return false;
    // Taken by value before the copy, because afterwards the field may be gone or answer for the
    // new record. Copying ID 42 gives BASEID 42 and TYPEID 0.
    const Variant copied = id->Value();
    if (insert)
        control->InsertCopy();
    else
        control->AppendCopy();
    // The copy may have replaced the fields.
    baseId = dataSet->FindField(u"BASEID"_s);
    typeId = dataSet->FindField(u"TYPEID"_s);
    if (baseId)
        baseId->SetAsVariant(copied);
    if (typeId)
        typeId->SetAsVariant(Variant(0));
    return true;
}

} // namespace kiv
