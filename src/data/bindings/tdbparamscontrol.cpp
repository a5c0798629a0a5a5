/*
 * Carries out a data-set control's parameter operations on the items of a parameter collection.
 * Each operation first narrows the item to TParam through one shared helper, so for an item of
 * another class the readers answer a neutral value and the writers do nothing. No state is kept
 * between calls, so they need no order among themselves.
 */
#include "data/bindings/tdbparamscontrol.h"

#include "foundation/kivsys.h"
#include "platform/db/tparam.h"

namespace kiv {

namespace {

TParam *paramOfItem(TCollectionItem *item)
{
    return AsClassOrNil<TParam>(item);
}

} // namespace

TFieldType TDBParamsControl::GetParamDataType(TCollectionItem *item)
{
    const TParam *param = paramOfItem(item);
    return param ? param->DataType() : ftUnknown;
}

QString TDBParamsControl::GetParamName(TCollectionItem *item)
{
    const TParam *param = paramOfItem(item);
    return param ? param->Name() : QString();
}

int TDBParamsControl::GetParamType(TCollectionItem *item)
{
    const TParam *param = paramOfItem(item);
    // -1 lies outside the kinds SetParamType accepts, so an answer for a foreign item that is
    // passed on to it changes nothing.
    return param ? static_cast<int>(param->ParamType()) : -1;
}

Variant TDBParamsControl::GetParamValue(TCollectionItem *item)
{
    const TParam *param = paramOfItem(item);
    // A parameter whose own value is Null reads the same as an item that is no parameter.
    return param ? param->Value() : Null();
}

void TDBParamsControl::LoadParamFromStream(TCollectionItem *item, TStream *stream)
{
    if (TParam *param = paramOfItem(item))
        param->LoadFromStream(stream, ftBlob);
}

void TDBParamsControl::SetParamDataType(TCollectionItem *item, TFieldType dataType)
{
    if (TParam *param = paramOfItem(item))
        param->SetDataType(dataType);
}

void TDBParamsControl::SetParamType(TCollectionItem *item, TParamType paramType)
{
    TParam *param = paramOfItem(item);
    if (param && static_cast<int>(paramType) >= 0)
        param->SetParamType(paramType);
}

void TDBParamsControl::SetParamName(TCollectionItem *item, const QString &name)
{
    if (TParam *param = paramOfItem(item))
        param->SetName(name);
}

void TDBParamsControl::SetParamValue(TCollectionItem *item, const Variant &value)
{
    if (TParam *param = paramOfItem(item))
        param->SetValue(value);
}

int TDBParamsControl::GetParamSize(TCollectionItem *item)
{
    const TParam *param = paramOfItem(item);
    return param ? param->Size() : 0;
}

void TDBParamsControl::SetParamSize(TCollectionItem *item, int size)
{
    if (TParam *param = paramOfItem(item))
        param->SetSize(size);
}

} // namespace kiv
