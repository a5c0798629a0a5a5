#include "scripthost/dsprocscriptlib.h"

#include "data/bindings/tpropcontrol.h"
#include "data/datasets/kivdshelpers.h"
#include "data/datasets/kivfields.h"
#include "data/descriptors/tlistdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "data/registry/tkivdesclist.h"
#include "data/registry/tkivpropdesc.h"
#include "data/services/settingsstore.h"
#include "env/scriptregistration.h"
#include "env/scriptvalues.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/core/variant.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tparams.h"
#include "platform/sql/tzabstractrodataset.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/hosting/tyeventpackage.h"
#include "scripthost/bindingtable.h"
#include "scripthost/routinerow.h"

#include <span>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;

namespace {

// A number or a Boolean picks the parameter by position; anything else names it.
void setParVal(TDataSet *dataSet, Variant nameOrIndex, Variant value)
{
    if (VarIsNumeric(nameOrIndex))
        SetParamValueByIndex(dataSet, nameOrIndex.toInt(), value, ftUnknown);
    else
        SetParamValue(dataSet, nameOrIndex.toString(), value, ftUnknown);
}

Variant getParVal(TDataSet *dataSet, Variant nameOrIndex)
{
    if (VarIsNumeric(nameOrIndex))
        return GetParamValueByIndex(dataSet, nameOrIndex.toInt());
    return GetParamValue(dataSet, nameOrIndex.toString());
}

// Values come as an open array; the lookup takes them as one array value.
void setParVals(TDataSet *dataSet, QString names, std::vector<Variant> values)
{
    Variant keyValues = VarArrayOf(std::span<const Variant>(values));
    LocateLookup(dataSet, names, keyValues, {});
}

TDataSource *getDataSource(TDataSet *dataSet)
{
    return dataSet->DataSource();
}

// The second argument is accepted and ignored.
Variant getParam(TDataSet *dataSet, Variant nameOrIndex, Variant)
{
    return getParVal(dataSet, nameOrIndex);
}

void setParam(TDataSet *dataSet, QString name, Variant value, bool refresh)
{
    SetParamValue(dataSet, name, value, ftUnknown);
    if (refresh)
        RefreshDataSet(dataSet);
}

// Works on the parameter list of the statement behind the data set: an unknown name raises the
// list's "Parameter "%s" not found".
Variant zGetParam(TZAbstractRODataset *dataSet, QString name, Variant)
{
    return dataSet->Params()->ParamByName(name)->Value();
}

void zSetParam(TZAbstractRODataset *dataSet, QString name, Variant value, bool reopen)
{
    dataSet->Params()->ParamByName(name)->SetValue(value);
    if (reopen) {
        dataSet->Close();
        dataSet->Open();
    }
}

TKIVApp *kivApp()
{
    return GetKIVApp();
}

TComponent *appRunScript(TKIVApp *app, TComponent *owner, QString name)
{
    return app->RunScript(CheckClass<TComponent>(owner), name);
}

QString appGetScriptText(TKIVApp *app, QString name)
{
    return app->GetScriptText(name);
}

// The routine's own result is dropped.
void runObjScript(TComponent *sender, QString scriptName, QString listText, TField *master)
{
    Variant result;
    RunObjScript(result, sender, scriptName, listText, master);
}

// The settings rows: the instance only names the root whose settings are meant, which becomes
// the current one (a component without a root changes nothing); then the store is read or
// written under the key.
template<auto Get> auto settingGetter(TComponent *component, QString key)
{
    GetKIVRoot(component);
    return Get(key);
}

template<auto Set, class T> void settingSetter(TComponent *component, QString key, T value)
{
    GetKIVRoot(component);
    Set(key, value);
}

TDateTime getSettingDate(const QString &key)
{
    return GetSettingDate(key);
}

TDateTime getSettingTime(const QString &key)
{
    return GetSettingTime(key);
}

TPropControl *fieldPropControl(TField *field)
{
    return PropControlOf(field);
}

TPropDesc *fieldPropDesc(TField *field)
{
    TPropControl *control = PropControlOf(field);
    return control ? control->PropDesc() : nullptr;
}

// The component the descriptor is filed under; nil when that is no property component.
TKIVPropDesc *fieldPropDescOwner(TField *field)
{
    TPropDesc *desc = fieldPropDesc(field);
    TComponent *owner = desc ? desc->Owner() : nullptr;
    return owner && owner->InheritsFrom(TKIVPropDesc::classInfo())
        ? static_cast<TKIVPropDesc *>(owner)
        : nullptr;
}

TField *findFieldByParam(TDataSet *dataSet, QString key, QString value)
{
    return FindFieldByDescValue(dataSet, key, value);
}

// A function row whose result goes to the script as a date-time value.
template<auto F> TBindingRow dateFuncRow(const QString &name)
{
    TBindingRow row = FuncRow<F>(name);
    row.proc = &binding::memberCallback<F, TComponent, TAsDate>;
    return row;
}

// Nothing to refresh: temporary lists are not kept.
void refreshTempLists() { }

TListDesc *findListDesc(QString listId)
{
    return DescLists()->FindList(listId);
}

// The class of that name when the process holds it: the headless build has no widget classes.
void addClass(TBindingTable &table, const QString &name)
{
    if (const ClassInfo *cls = GetClass(name))
        table.push_back(ClassRow(cls));
}

TBindingTable dsProcTable()
{
    TBindingTable table {
        ProcRow<&setParVal>(u"TDataSet.SetParVal"_s).withHelp(u"Уcтановка параметра"_s),
        ProcRow<&setParVals>(u"TDataSet.SetParVals"_s).withHelp(u"Уcтановка параметров"_s),
        FuncRow<&getDataSource>(u"TDataSet.GetDataSource"_s)
            .withHelp(u"Получение DataSource/MasterSource"_s),
        FuncRow<&getParVal>(u"TDataSet.GetParVal"_s).withHelp(u"Получение параметра"_s),
        FuncRow<&getParam>(u"TDataSet.GetParam"_s),
        ProcRow<&setParam>(u"TDataSet.SetParam"_s),
    };
    addClass(table, u"TKIVZeosSPList"_s);
    table.push_back(FuncRow<&zGetParam>(u"TZAbstractRODataset.GetParam"_s));
    table.push_back(ProcRow<&zSetParam>(u"TZAbstractRODataset.SetParam"_s));
    table.push_back(RoutineFuncRow<&kivApp>(u"KIVApp:TKIVApp"_s));
    for (const QString &name : {u"TKIVApp"_s, u"TKIVRoot"_s, u"TTextStyles"_s, u"TTextStyle"_s})
        addClass(table, name);
    table.push_back(FuncRow<&appRunScript>(u"TKIVApp.RunScript:TComponent"_s));
    table.push_back(FuncRow<&appGetScriptText>(u"TKIVApp.GetScriptText:string"_s));
    table.push_back(
        RoutineProcRow<&runObjScript>(u"RunObjScript"_s).withHelp(u"Запуск SCRIPT'а"_s));
    table.push_back(ProcRow<&settingSetter<&SetSettingStr, QString>>(u"TComponent.SetValueA"_s));
    table.push_back(ProcRow<&settingSetter<&SetSettingFloat, double>>(u"TComponent.SetValueN"_s));
    table.push_back(
        ProcRow<&settingSetter<&SetSettingInt, std::int32_t>>(u"TComponent.SetValueI"_s));
    table.push_back(ProcRow<&settingSetter<&SetSettingDate, TDateTime>>(u"TComponent.SetValueD"_s));
    table.push_back(ProcRow<&settingSetter<&SetSettingTime, TDateTime>>(u"TComponent.SetValueT"_s));
    table.push_back(ProcRow<&settingSetter<&SetSettingBool, bool>>(u"TComponent.SetValueL"_s));
    table.push_back(FuncRow<&settingGetter<&GetSettingStr>>(u"TComponent.GetValueA"_s));
    table.push_back(FuncRow<&settingGetter<&GetSettingFloat>>(u"TComponent.GetValueN"_s));
    table.push_back(FuncRow<&settingGetter<&GetSettingInt>>(u"TComponent.GetValueI"_s));
    table.push_back(dateFuncRow<&settingGetter<&getSettingDate>>(u"TComponent.GetValueD"_s));
    table.push_back(dateFuncRow<&settingGetter<&getSettingTime>>(u"TComponent.GetValueT"_s));
    table.push_back(FuncRow<&settingGetter<&GetSettingBool>>(u"TComponent.GetValueL"_s));
    for (const QString &name :
        {u"TKIVListDesc"_s, u"TKIVPropDesc"_s, u"TKIVDescList"_s, u"tyUpdateLinks"_s})
        addClass(table, name);
    table.push_back(RoutineProcRow<&refreshTempLists>(u"RefreshTempLists"_s));
    table.push_back(RoutineFuncRow<&findListDesc>(u"FindListDesc"_s)
                        .withHelp(u"Поиск описателя списка по его коду"_s));
    table.push_back(FuncRow<&fieldPropControl>(u"TField.PropControl:TPropControl"_s));
    table.push_back(FuncRow<&fieldPropDesc>(u"TField.PropDesc:TPropDesc"_s));
    table.push_back(FuncRow<&fieldPropDescOwner>(u"TField.PropDescOwner:TKIVPropDesc"_s));
    table.push_back(FuncRow<&findFieldByParam>(u"TDataSet.FindFieldByParam:TField"_s));
    return table;
}

// After the table: the event component and its package, then the lookup components.
TBindingTable lookupTable()
{
    TBindingTable table;
    for (const QString &name : {u"TKIVLookup"_s, u"TKIVLookupZeos"_s})
        addClass(table, name);
    return table;
}

} // namespace

void TKIVListEventPackage::describe(ClassBuilder<TKIVListEventPackage> &c)
{
    c.method<&TKIVListEventPackage::MKIVListEventNotify>(u"MKIVListEventNotify"_s);
    c.method<&TKIVListEventPackage::MKIVListFieldEventNotify>(u"MKIVListFieldEventNotify"_s);
}

void TKIVListEventPackage::MKIVListEventNotify(TObject *sender, int event, TObject *obj)
{
    Variant args[] = {ObjectToVariant(sender), Variant(std::int32_t(event)), ObjectToVariant(obj)};
    Fire(args, 2);
}

void TKIVListEventPackage::MKIVListFieldEventNotify(TObject *sender, QString fieldName)
{
    Variant args[] = {Variant(), Variant(fieldName)};
    FireFrom(sender, args, 1);
}

std::int32_t tyUpdateLinks::DoAfterIt(TYA *args)
{
    const std::int32_t code = TY::DoAfterIt(args);
    // Without a registry there is nothing to link.
    if (TKIVDescList *lists = DescListsIfAny())
        lists->UpdateLinks();
    return code;
}

void RegisterDsProcScriptLib()
{
    // Already run by the data step; a second run registers nothing new.
    RegisterFieldClasses();
    EnsureClassRegistered(tyUpdateLinks::classInfo());
    RegisterBindingTable(dsProcTable());
    RegisterEventPackage(TKIVListEventPackage::classInfo());
    RegisterBindingTable({ClassRow<TY>()});
    RegisterEventPackage(TYEventPackage::classInfo());
    RegisterBindingTable(lookupTable());
}

} // namespace kiv

namespace kiv {

void RegisterControlScriptClasses()
{
    TBindingTable table;
    for (const QString &name : {u"TKIVPanel"_s, u"TKIVGroupBox"_s, u"TKIVFilterGroupBox"_s,
             u"TSplitterPanel"_s, u"TFDBGrid"_s})
        addClass(table, name);
    RegisterBindingTable(table);
}

} // namespace kiv
