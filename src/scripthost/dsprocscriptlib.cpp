#include "scripthost/dsprocscriptlib.h"

#include "data/datasets/kivdshelpers.h"
#include "data/datasets/kivfields.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "scripthost/bindingtable.h"

#include <span>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;

namespace {

// A number or a Boolean picks the parameter by position; anything else names it.
bool isPosition(const Variant &nameOrIndex)
{
    switch (nameOrIndex.type()) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return true;
    default:
        return false;
    }
}

void setParVal(TDataSet *dataSet, Variant nameOrIndex, Variant value)
{
    if (isPosition(nameOrIndex))
        SetParamValueByIndex(dataSet, nameOrIndex.toInt(), value, ftUnknown);
    else
        SetParamValue(dataSet, nameOrIndex.toString(), value, ftUnknown);
}

Variant getParVal(TDataSet *dataSet, Variant nameOrIndex)
{
    if (isPosition(nameOrIndex))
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

TBindingTable dsProcTable()
{
    return {
        ProcRow<&setParVal>(u"TDataSet.SetParVal"_s).withHelp(u"Уcтановка параметра"_s),
        ProcRow<&setParVals>(u"TDataSet.SetParVals"_s).withHelp(u"Уcтановка параметров"_s),
        FuncRow<&getDataSource>(u"TDataSet.GetDataSource"_s)
            .withHelp(u"Получение DataSource/MasterSource"_s),
        FuncRow<&getParVal>(u"TDataSet.GetParVal"_s).withHelp(u"Получение параметра"_s),
        FuncRow<&getParam>(u"TDataSet.GetParam"_s),
        ProcRow<&setParam>(u"TDataSet.SetParam"_s),
    };
}

} // namespace

void RegisterDsProcScriptLib()
{
    // Already run by the data step; a second run registers nothing new.
    RegisterFieldClasses();
    RegisterBindingTable(dsProcTable());
}

} // namespace kiv
