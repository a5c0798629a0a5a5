/*
 * Helpers through which callers ask data sets, data sources, fields and parameters for optional
 * abilities. They query for an interface and, where it is absent, fall back to a fixed answer:
 * permissions to allowed, field searches to the data set's own, keys and parameters to an empty
 * result. Two further helpers compare values by type and content and check required fields before
 * data is stored. The guards at the end act at once and return an object whose release undoes or
 * completes the step, so the caller must hold on to it.
 */
#include "foundation/kivdbintf.h"

#include "foundation/foundationmessages.h"
#include "foundation/kivsys.h"
#include "foundation/tautoenablecontrols.h"
#include "foundation/ttrnautosave.h"
#include "platform/classes/tstrings.h"
#include "platform/core/strutils.h"
#include "platform/core/varfieldtypes.h"
#include "platform/db/dbmessages.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tnumericfield.h"

#include <cmath>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

constexpr double kZeroTolerance = 1e-12;

using Permission = bool (IDataActions::*)();

// The member pointer picks which of the three permissions is asked, so the rules for null and for
// a missing interface are written once.
bool dataSetAllows(TDataSet *dataSet, Permission permission)
{
    if (!dataSet)
        return false;
    IDataActions *actions = QueryObjectInterface<IDataActions>(dataSet);
    return actions ? (actions->*permission)() : true;
}

bool dataSourceAllows(TDataSource *source, Permission permission)
{
    if (!source)
        return false;
    // A source with its own IDataActions decides alone; its data set is not asked, even if it
    // would refuse.
    if (IDataActions *actions = QueryObjectInterface<IDataActions>(source))
        return (actions->*permission)();
    return dataSetAllows(source->DataSet(), permission);
}

// Both at its start and at its end, and not inserting.
bool isEmptyDataSet(const TDataSet *dataSet)
{
    // The state test keeps a row being inserted into an otherwise empty set from counting as no
    // row.
    return dataSet->Bof() && dataSet->Eof() && dataSet->State() != dsInsert;
}

} // namespace

bool DataSetCanDelete(TDataSet *dataSet)
{
    return dataSetAllows(dataSet, &IDataActions::CanDelete);
}

bool DataSetCanEdit(TDataSet *dataSet)
{
    return dataSetAllows(dataSet, &IDataActions::CanEdit);
}

bool DataSetCanInsert(TDataSet *dataSet)
{
    return dataSetAllows(dataSet, &IDataActions::CanInsert);
}

bool DataSourceCanDelete(TDataSource *source)
{
    return dataSourceAllows(source, &IDataActions::CanDelete);
}

bool DataSourceCanInsert(TDataSource *source)
{
    return dataSourceAllows(source, &IDataActions::CanInsert);
}

bool DataSourceCanEdit(TDataSource *source)
{
    if (!dataSourceAllows(source, &IDataActions::CanEdit))
        return false;
    // The source is not null here, as dataSourceAllows has refused null. Its data set may still
    // be, when the source's own IDataActions gave the permission; the answer is then true.
    const TDataSet *dataSet = source->DataSet();
    // With no row to edit, an edit could only create one. If editing is allowed and inserting is
    // not, the answer is false for an empty set and true once it has a row.
    if (dataSet && isEmptyDataSet(dataSet))
        return DataSourceCanInsert(source);
    return true;
}

IrListControl *ListControlIntfOf(TObject *object)
{
    return QueryObjectInterface<IrListControl>(object);
}

IrPropControl *PropControlIntfOf(TObject *object)
{
    return QueryObjectInterface<IrPropControl>(object);
}

IrListDesc *ListDescOfDataSet(TDataSet *dataSet)
{
    IrListControl *control = ListControlIntfOf(dataSet);
    return control ? control->GetListDesc() : nullptr;
}

IrPropDesc *PropDescOfControl(TObject *object)
{
    IrPropControl *control = PropControlIntfOf(object);
    return control ? control->GetPropDesc() : nullptr;
}

TField *FindDataSetField(TDataSet *dataSet, const QString &name)
{
    if (!dataSet)
        return nullptr;
    // The list control's answer is final: a field it does not find is not looked for in the data
    // set.
    if (IrListControl *control = ListControlIntfOf(dataSet))
        return control->FindField(name);
    return dataSet->FindField(name);
}

TField *DataSetFieldByName(TDataSet *dataSet, const QString &name)
{
    if (IrListControl *control = ListControlIntfOf(dataSet))
        return control->FieldByName(name);
    return CheckNil(dataSet)->FieldByName(name);
}

TField *FindFieldByDescValue(TDataSet *dataSet, const QString &key, const QString &value)
{
    if (!dataSet)
        return nullptr;
    for (int index = 0; index < dataSet->FieldCount(); ++index) {
        TField *field = dataSet->Fields(index);
        auto *desc = QueryObjectInterface<IrDisplayedFieldDesc>(field);
        TStrings *params = desc ? desc->GetParamValues() : nullptr;
        // The name is tested first because Values gives an empty text for an absent name; a search
        // for an empty value would otherwise match fields without the key.
        if (params && params->IndexOfName(key) >= 0 && AnsiSameText(params->Values(key), value))
            return field;
    }
    return nullptr;
}

IrDataItem *GetDataSetParam(TDataSet *dataSet, const QString &name)
{
    auto *paramDataSet = QueryObjectInterface<IrParamDataSet>(dataSet);
    IrDataParams *params = paramDataSet ? paramDataSet->GetParams() : nullptr;
    // Null passes down the chain, so a data set without the interface, one without a parameter
    // list and an unknown name all end in null.
    return params ? params->FindItem(name) : nullptr;
}

bool FieldFromParam(TField *field, TDataSet *dataSet, const QString &name)
{
    IrDataItem *param = GetDataSetParam(dataSet, name);
    if (!param)
        return false;
    // A null field is skipped, and the result is still true: it tells that the parameter exists,
    // not that a value was copied.
    if (field)
        field->SetValue(param->GetValue());
    return true;
}

Variant DataSetKeyValue(TDataSet *dataSet)
{
    auto *keys = QueryObjectInterface<IPrimaryKeyControl>(dataSet);
    return keys ? keys->GetKeyValue() : Variant();
}

QString DataSetKeyFields(TDataSet *dataSet)
{
    auto *keys = QueryObjectInterface<IPrimaryKeyControl>(dataSet);
    return keys ? keys->GetKeyFieldNames() : QString();
}

TDataSource *GetMasterSource(TDataSet *dataSet)
{
    return dataSet ? dataSet->DataSource() : nullptr;
}

void SendDataEvent(TDataSet *dataSet, TDataEvent event, std::intptr_t info)
{
    if (dataSet)
        dataSet->DataEvent(event, info);
}

void DataSetDataEvent(TDataSet *dataSet, TDataEvent event, std::intptr_t info)
{
    SendDataEvent(dataSet, event, info);
}

TFieldType ValueFieldType(const Variant &value, TFieldType type)
{
    // An array keeps the type given, so ftUnknown stays ftUnknown for it.
    if (type != ftUnknown || value.isArray())
        return type;
    return varFieldTypes(VarType(value)).dataItem;
}

bool DataValueEquals(IrDataValue *item, const Variant &value, TFieldType type)
{
    // The types must match as well: an ftInteger item holding 5 does not equal the value 5 given
    // as ftFloat. A null item equals nothing, not even an empty value.
    return item && item->GetDataType() == ValueFieldType(value, type)
        && VarValuesEqual(item->GetValue(), value);
}

bool FieldIsBlank(TField *field)
{
    if (!field || field->IsNull() || field->AsString().isEmpty())
        return true;
    // Numeric fields only: 0 and 5e-13 are blank and 0.5 is not, while the text "0" in a string
    // field counts as filled.
    return field->InheritsFrom(TNumericField::classInfo())
        && std::abs(field->AsFloat()) < kZeroTolerance;
}

void CheckRequiredFields(TDataSet *dataSet)
{
    if (!dataSet)
        return;
    for (int index = 0; index < dataSet->FieldCount(); ++index) {
        TField *field = dataSet->Fields(index);
        // Read-only fields and those that are not fkData, calculated and lookup fields among them,
        // are passed over, since the user cannot fill them in.
        if (!field->Required() || field->ReadOnly() || field->FieldKind() != fkData)
            continue;
        if (FieldIsBlank(field))
            throw EDatabaseError(
                QString::fromUtf16(foundationmsg::kFieldValueMissing).arg(FieldTitle(field)));
    }
}

IInterfacePtr AutoSaveTransaction(TObject *object)
{
    auto *control = QueryObjectInterface<ITransactionControl>(object);
    if (!control)
        return nullptr;
    // The scope is opened before the guard exists. If BeginScope raises, no guard is left to end a
    // scope that never opened.
    control->BeginScope();
    return MakeShared<TTrnAutoSave>(control);
}

IInterfacePtr DisableControlsGuard(TDataSet *dataSet, bool disable)
{
    // Whoever disabled the controls first also enables them. An inner call made under an outer
    // guard gets null, so its end leaves them disabled until the outer guard goes.
    if (!disable || !dataSet || dataSet->ControlsDisabled())
        return nullptr;
    dataSet->DisableControls();
    return MakeShared<TAutoEnableControls>(dataSet);
}

} // namespace kiv
