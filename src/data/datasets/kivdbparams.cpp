/*
 * Sets data-set parameters and master sources through published property names, so it needs no
 * knowledge of the concrete class. A parameter value is first converted for the server, then
 * fitted with a field type, then stored. The same path serves GetParamDescription, which fills and
 * opens a procedure list and turns its first row into a text. The hook is a plain process-wide
 * pointer that is set and read here but not called.
 */
#include "data/datasets/kivdbparams.h"

#include "data/datasets/kivdshelpers.h"
#include "env/databasekind.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/classes/rtti.h"
#include "platform/core/datetimetext.h"
#include "platform/db/dbmessages.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tparams.h"

#include <cstdlib>

namespace kiv {

using namespace Qt::StringLiterals;

namespace kivdbparams {

const QString descriptionList = u"поле_по_тэгу"_s;
const QString descriptionParams = u":ROOTID, :TAG, :PROC, :NUMBER"_s;

TParamDescriptionHook descriptionHook = nullptr;

// The property is checked before it is read, and its object's class before the cast, so anything
// unsuitable ends as nullptr.
TParams *providerParams(TDataSet *dataSet)
{
    if (!dataSet || !IsPublishedProp(dataSet, u"Params"_s))
        return nullptr;
    TObject *params = GetObjectProp(dataSet, u"Params"_s);
    return params && params->InheritsFrom(TParams::classInfo()) ? static_cast<TParams *>(params)
                                                                : nullptr;
}

// What an Oracle-type server cannot take as it is: Booleans and date-times given as text.
Variant serverValue(const Variant &value, int typeCode)
{
    if (DatabaseKind().Kind != TDatabaseKind::Oracle)
        return value;
    if (VarType(value) == varBoolean)
        return Variant(value.toBool() ? 1 : 0);
    // An empty text is passed on unchanged, as there is no date in it to convert.
    if (typeCode == ftDateTime && VarIsStr(value) && !VarToStr(value).isEmpty())
        return Variant::fromDateTime(StrToDateTime(VarToStr(value)));
    return value;
}

// The call's procedure name: the word after EXEC, without what follows it.
QString procedureName(TField *callField)
{
    // "EXEC DOC_SAVE :ID, 1" is cut at its first blank to "DOC_SAVE :ID, 1" and at the next one to
    // "DOC_SAVE". A text without a blank is returned whole, and a null field gives "".
    QString name = callField ? callField->AsString().trimmed() : QString();
    qsizetype blank = name.indexOf(u' ');
    if (blank >= 0)
        name = name.mid(blank + 1);
    blank = name.indexOf(u' ');
    return blank >= 0 ? name.left(blank) : name;
}

QString describedParam(TDataSet *dataSet, int tag)
{
    if (dataSet->Eof())
        return QString();
    QString parmName = dataSet->FieldByName(u"PARMNAME"_s)->AsString();
    if (parmName.isEmpty())
        parmName = u"?"_s;
    // Tag 3 with FIELDNAME "Sum" and an empty PARMNAME gives ":3   Sum, параметр № 3 - ?".
    return u":"_s + QString::number(tag) + u"   "_s
        + dataSet->FieldByName(u"FIELDNAME"_s)->AsString() + u", параметр № "_s
        + QString::number(tag) + u" - "_s + parmName;
}

} // namespace kivdbparams

using namespace kivdbparams;

void SetDataSetParam(TDataSet *dataSet, const QString &name, const Variant &value, int typeCode)
{
    // Converted before the type is chosen, so on Oracle a Boolean true is typed by the number 1
    // that is sent, not as a Boolean.
    const Variant adjusted = serverValue(value, typeCode);
    TParams *params = providerParams(dataSet);
    if (!params)
        DatabaseError(DbMessage::ParameterNotFound, {name}, dataSet);
    TParam *param = params->ParamByName(name);
    const TFieldType wanted = ValueFieldType(adjusted, TFieldType(typeCode));
    // An unknown type keeps the one the parameter already has. A change of type is made before the
    // value is stored.
    if (wanted != ftUnknown && wanted != param->DataType())
        param->SetDataType(wanted);
    param->SetValue(adjusted);
}

void SetMasterSource(TDataSet *dataSet, TDataSource *source, MasterFields masterFields)
{
    if (!dataSet)
        return;
    // Emptied before the source changes, so the old field links are not applied to the new master.
    if (masterFields == MasterFields::Clear && IsPublishedProp(dataSet, u"MasterFields"_s))
        SetStrProp(dataSet, u"MasterFields"_s, QString());
    // The first property the data set publishes takes the source and ends the search; a null
    // source is passed on the same way and detaches the master.
    for (const QString &prop : {u"DataSource"_s, u"MasterSource"_s}) {
        if (IsPublishedProp(dataSet, prop)) {
            SetObjectProp(dataSet, prop, source);
            return;
        }
    }
}

Variant GetPrimaryKeyValues(TDataSet *dataSet)
{
    auto *keys = QueryObjectInterface<IPrimaryKeyControl>(dataSet);
    return keys ? keys->GetKeyValue() : Variant::null();
}

QString GetPrimaryKeyFields(TDataSet *dataSet)
{
    return DataSetKeyFields(dataSet);
}

void GetParamDescription(
    QString &description, TField *callField, const Variant &rootID, int tag, int number)
{
    // Cleared first, so that the early return leaves an empty text and not the caller's previous
    // one.
    description.clear();
    OwnedPtr<TDataSet> list {NewProcListDataSet(nullptr)};
    if (!list)
        return;
    SetDataSetListID(list.get(), descriptionList);
    // This text names the parameters that are set next; a name that is absent from the list would
    // make SetDataSetParam raise.
    SetSelectProcParams(list.get(), descriptionParams);
    SetDataSetParam(list.get(), u"ROOTID"_s, rootID, 0);
    // The sign is dropped for the search alone: tag -3 is looked up as 3 but described as ":-3".
    SetDataSetParam(list.get(), u"TAG"_s, std::abs(tag), 0);
    SetDataSetParam(list.get(), u"PROC"_s, procedureName(callField), 0);
    SetDataSetParam(list.get(), u"NUMBER"_s, number, 0);
    list->Open();
    description = describedParam(list.get(), tag);
    list->Close();
}

void SetParamDescriptionHook(TParamDescriptionHook hook)
{
    descriptionHook = hook;
}

TParamDescriptionHook ParamDescriptionHook()
{
    return descriptionHook;
}

void RefreshTempLists() { }

} // namespace kiv
