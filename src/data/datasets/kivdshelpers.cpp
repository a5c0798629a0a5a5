/*
 * Lets callers work with a data set or component without knowing its class. Each helper asks the
 * object for the interface it needs; when that is missing, reads answer Null, an empty text, 0 or
 * false, and writes do nothing. Parameter access goes through paramsOf and itemAt, and assignItem
 * fits the type before the value. New data sets come from the root service's factory, and
 * CreateProcList configures a procedure list on top of that.
 */
#include "data/datasets/kivdshelpers.h"

#include "data/datasets/kivdbparams.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/classes/rtti.h"
#include "platform/core/exceptions.h"
#include "platform/db/dbmessages.h"
#include "platform/db/tdatasource.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace kivdshelpers {

// Null comes from a missing interface as well as from a data set that has the interface but no
// parameter list, so callers test just once.
IrDataParams *paramsOf(TDataSet *dataSet)
{
    auto *paramDataSet = QueryObjectInterface<IrParamDataSet>(dataSet);
    return paramDataSet ? paramDataSet->GetParams() : nullptr;
}

// Valid indexes run from 0 to the count minus 1; with three parameters, -1 and 3 both give nullptr
// and GetItem is not called.
IrDataItem *itemAt(TDataSet *dataSet, int index)
{
    IrDataParams *params = paramsOf(dataSet);
    if (!params || index < 0 || index >= params->GetCount())
        return nullptr;
    return params->GetItem(index);
}

// Chooses the type as SetDataSetParam does, but without its conversions for Oracle: the value is
// stored as given.
void assignItem(IrDataItem *item, const Variant &value, TFieldType type)
{
    const TFieldType wanted = ValueFieldType(value, type);
    if (wanted != ftUnknown && wanted != item->GetDataType())
        item->SetDataType(wanted);
    item->SetValue(value);
}

TDataSet *newDataSet(TDataSetKind kind, TComponent *owner)
{
    IrDataSets *factory = RootService<IrDataSets>();
    // Without the service there is no data set, so whoever uses the New functions must expect
    // nullptr.
    return factory ? factory->CreateDataSet(kind, nullptr, owner) : nullptr;
}

} // namespace kivdshelpers

using namespace kivdshelpers;

TDataSet *DataSetOf(TDataSource *source)
{
    return source ? source->DataSet() : nullptr;
}

Variant GetParamValue(TDataSet *dataSet, const QString &name)
{
    IrDataParams *params = paramsOf(dataSet);
    return params ? params->ItemByName(name)->GetValue() : Variant::null();
}

// An index out of range reads as Null, the same as a parameter that holds Null;
// SetParamValueByIndex raises for it instead.
Variant GetParamValueByIndex(TDataSet *dataSet, int index)
{
    IrDataItem *item = itemAt(dataSet, index);
    return item ? item->GetValue() : Variant::null();
}

QString GetParamTextByIndex(TDataSet *dataSet, int index)
{
    IrDataItem *item = itemAt(dataSet, index);
    // A Null value falls back to the empty default, so the text does not tell it from a missing
    // parameter.
    return item ? VarToStrDef(item->GetValue(), QString()) : QString();
}

void SetParamValue(TDataSet *dataSet, const QString &name, const Variant &value, TFieldType type)
{
    // A data set without parameters is passed over in silence, unlike in SetDataSetParam, which
    // raises.
    if (IrDataParams *params = paramsOf(dataSet))
        assignItem(params->ItemByName(name), value, type);
}

void SetParamValueByIndex(TDataSet *dataSet, int index, const Variant &value, TFieldType type)
{
    IrDataParams *params = paramsOf(dataSet);
    // No parameter list at all is tolerated; a wrong index in an existing list is treated as an
    // error below.
    if (!params)
        return;
    IrDataItem *item = itemAt(dataSet, index);
    // Index 5 in a list of three raises with both numbers in the message. The raise also
    // guarantees a valid item for the assignment after it.
    if (!item)
        DatabaseError(u"Параметр с номером %1 не найден (всего параметров: %2)"_s.arg(index).arg(
                          params->GetCount()),
            dataSet);
    assignItem(item, value, type);
}

int ParamCountOf(TDataSet *dataSet)
{
    IrDataParams *params = paramsOf(dataSet);
    return params ? params->GetCount() : 0;
}

QString GetQuerySQL(TDataSet *dataSet)
{
    auto *query = QueryObjectInterface<IQueryControl>(dataSet);
    return query ? query->GetSQLText() : QString();
}

void SetQuerySQL(TDataSet *dataSet, const QString &text)
{
    if (auto *query = QueryObjectInterface<IQueryControl>(dataSet))
        query->SetSQLText(text);
}

QString GetSelectProcName(TObject *object)
{
    auto *proc = QueryObjectInterface<ISelectProc>(object);
    return proc ? proc->GetName() : QString();
}

void SetSelectProcName(TObject *object, const QString &name)
{
    if (auto *proc = QueryObjectInterface<ISelectProc>(object))
        proc->SetName(name);
}

QString GetSelectProcParams(TObject *object)
{
    auto *proc = QueryObjectInterface<ISelectProc>(object);
    return proc ? proc->GetParams() : QString();
}

void SetSelectProcParams(TObject *object, const QString &params)
{
    if (auto *proc = QueryObjectInterface<ISelectProc>(object))
        proc->SetParams(params);
}

QString GetSelectProcData(TObject *object)
{
    auto *proc = QueryObjectInterface<ISelectProc>(object);
    return proc ? proc->GetData() : QString();
}

void SetSelectProcData(TObject *object, const QString &data)
{
    if (auto *proc = QueryObjectInterface<ISelectProc>(object))
        proc->SetData(data);
}

QString GetSelectProcParamsOf(TObject *object)
{
    // A second name for GetSelectProcParams, so a change there applies here too.
    return GetSelectProcParams(object);
}

void SetProcParamsOf(TObject *object, const QString &params)
{
    // Forwards to SetSelectProcParams, including its silence when the object has no ISelectProc.
    SetSelectProcParams(object, params);
}

QString GetDataSetListID(TDataSet *dataSet)
{
    auto *location = QueryObjectInterface<ILocationControl>(dataSet);
    return location ? location->GetListID() : QString();
}

void SetDataSetListID(TDataSet *dataSet, const QString &listID)
{
    if (auto *location = QueryObjectInterface<ILocationControl>(dataSet))
        location->SetListID(listID);
}

QString GetListCaptionOf(TObject *list)
{
    auto *desc = QueryObjectInterface<IrListDesc>(list);
    return desc ? desc->GetCaption() : QString();
}

void RefreshDataSet(TDataSet *dataSet)
{
    auto *rDataSet = QueryObjectInterface<IrDataSet>(dataSet);
    // A closed data set is left closed; a refresh does not open it.
    if (rDataSet && dataSet->Active())
        rDataSet->Requery();
}

void RememberDataSetKey(TDataSet *dataSet)
{
    if (auto *rDataSet = QueryObjectInterface<IrDataSet>(dataSet))
        rDataSet->RememberKey();
}

void ClearDataSetCaches(TDataSet *dataSet)
{
    if (auto *rDataSet = QueryObjectInterface<IrDataSet>(dataSet))
        rDataSet->ClearCaches();
}

bool LocateLookup(TDataSet *dataSet, QString &keyFields, Variant &keyValues, TLocateOptions options)
{
    auto *lookup = QueryObjectInterface<ILookupDataSet>(dataSet);
    // The key arguments go on by reference, so the data set may change the caller's fields and
    // values. Without the interface they stay untouched and the answer is false.
    return lookup && lookup->LookupLocate(keyFields, keyValues, options);
}

void EndTransactionScope(TObject *object)
{
    // The object's own control ends the scope; an object without one has no scope to end, and the
    // call passes quietly. CancelTransactionScope follows the same pattern for giving a scope up.
    if (auto *control = QueryObjectInterface<ITransactionControl>(object))
        control->EndScope();
}

void CancelTransactionScope(TObject *object)
{
    if (auto *control = QueryObjectInterface<ITransactionControl>(object))
        control->CancelScope();
}

TDataSet *NewQueryDataSet(TComponent *owner)
{
    return newDataSet(dskQLocation, owner);
}

TDataSet *NewSelectProcDataSet(TComponent *owner)
{
    return newDataSet(dskSelectProc, owner);
}

TDataSet *NewProcListDataSet(TComponent *owner)
{
    return newDataSet(dskSPList, owner);
}

// Configures the list but does not open it, which leaves the caller free to set parameter values
// first. Any optional part given as null or empty keeps the state the factory made.
TDataSet *CreateProcList(TComponent *owner, const QString &name, const QString &listID,
    const QString &params, const QString &uniqueKeyFields, TDataSource *master)
{
    // An owner is required here, whereas NewProcListDataSet also takes null, as
    // GetParamDescription uses it.
    if (!owner)
        return nullptr;
    TDataSet *list = NewProcListDataSet(owner);
    if (!list)
        return nullptr;
    list->SetName(name);
    SetDataSetListID(list, listID);
    // Keep leaves the list's MasterFields as they are; just the source is wired.
    if (master)
        SetMasterSource(list, master, MasterFields::Keep);
    if (!params.isEmpty())
        SetSelectProcParams(list, params);
    // Set by property name, since the list is known here as a plain TDataSet.
    if (!uniqueKeyFields.isEmpty())
        SetStrProp(list, u"UniqueKeyFields"_s, uniqueKeyFields);
    return list;
}

TDataSet *CreateProcListFor(TDataSource *source, const QString &name, const QString &listID,
    const QString &params, const QString &uniqueKeyFields, TDataSource *master)
{
    if (!source)
        return nullptr;
    // The list gets the source's owner. A source without an owner therefore yields no list.
    TDataSet *list = CreateProcList(source->Owner(), name, listID, params, uniqueKeyFields, master);
    // Assigned even when no list could be made: the source is then detached and does not go on
    // showing its earlier data set.
    source->SetDataSet(list);
    return list;
}

} // namespace kiv
