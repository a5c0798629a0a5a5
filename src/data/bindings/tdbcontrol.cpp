/*
 * Supplies the part of parameter access that does not depend on a database: finding, counting,
 * clearing and wrapping parameters, all built on GetParams and GetParamName. Data items come in
 * two forms. DataItem, FindDataItem and DataItemByName return a new shared object to the caller,
 * while GetItem, FindItem and ItemByName return plain pointers whose objects keep holds in
 * m_handedOut.
 */
#include "data/bindings/tdbcontrol.h"

#include "data/bindings/tdataparam.h"
#include "foundation/kivsys.h"
#include "platform/classes/tcollection.h"
#include "platform/core/strutils.h"
#include "platform/db/dbmessages.h"
#include "platform/db/tdataset.h"

namespace kiv {

void TDBControl::describe(ClassBuilder<TDBControl> &c)
{
    c.implements<IrDataParams>();
}

TComponent *TDBControl::GetConnection()
{
    IConnectionRef *ref = nullptr;
    TDataSet *dataSet = GetDataSet();
    return dataSet && QueryObjectInterface(dataSet, ref) ? ref->GetConnection() : nullptr;
}

void TDBControl::AttachConnection() { }

TFieldType TDBControl::GetParamDataType(TCollectionItem *)
{
    return ftUnknown;
}

QString TDBControl::GetParamName(TCollectionItem *)
{
    return {};
}

int TDBControl::GetParamType(TCollectionItem *)
{
    return -1;
}

Variant TDBControl::GetParamValue(TCollectionItem *)
{
    return Null();
}

void TDBControl::LoadParamFromStream(TCollectionItem *, TStream *) { }
void TDBControl::SetParamDataType(TCollectionItem *, TFieldType) { }
void TDBControl::SetParamType(TCollectionItem *, TParamType) { }
void TDBControl::SetParamName(TCollectionItem *, const QString &) { }
void TDBControl::SetParamValue(TCollectionItem *, const Variant &) { }

TCollectionItem *TDBControl::ParamItem(int index)
{
    TCollection *params = GetParams();
    return params && index >= 0 && index < params->Count() ? params->Items(index) : nullptr;
}

TCollection *TDBControl::GetParams()
{
    return nullptr;
}

int TDBControl::ParamCount()
{
    TCollection *params = GetParams();
    return params ? params->Count() : 0;
}

std::shared_ptr<TDataParam> TDBControl::DataItem(int index)
{
    return DataItemOf(ParamItem(index));
}

std::shared_ptr<TDataParam> TDBControl::FindDataItem(const QString &name)
{
    return DataItemOf(FindParam(name));
}

std::shared_ptr<TDataParam> TDBControl::DataItemByName(const QString &name)
{
    return DataItemOf(ParamByName(name));
}

void TDBControl::ClearParams()
{
    if (TCollection *params = GetParams())
        params->Clear();
}

TCollectionItem *TDBControl::FindParam(const QString &name)
{
    TCollection *params = GetParams();
    // A null collection ends the loop before its first pass, so the search then answers null.
    // Names are read through the virtual GetParamName, which lets a binding decide where a name is
    // stored.
    for (int i = 0; params && i < params->Count(); ++i) {
        TCollectionItem *item = params->Items(i);
        if (AnsiCompareText(GetParamName(item), name) == 0)
            return item;
    }
    return nullptr;
}

TCollectionItem *TDBControl::ParamByName(const QString &name)
{
    if (TCollectionItem *item = FindParam(name))
        return item;
    DatabaseError(DbMessage::ParameterNotFound, {name}, GetDataSet());
}

QString TDBControl::ParseSQL(const QString &, bool)
{
    return {};
}

std::shared_ptr<TDataParam> TDBControl::DataItemOf(TCollectionItem *item)
{
    return item ? MakeShared<TDataParam>(this, item) : nullptr;
}

IrDataItem *TDBControl::GetItem(int index)
{
    return keep(DataItem(index));
}

IrDataItem *TDBControl::FindItem(const QString &name)
{
    return keep(FindDataItem(name));
}

IrDataItem *TDBControl::ItemByName(const QString &name)
{
    return keep(DataItemByName(name));
}

// One data item per parameter; those of parameters that are gone are dropped on the way.
IrDataItem *TDBControl::keep(std::shared_ptr<TDataParam> item)
{
    if (!item)
        return nullptr;
    // An item whose parameter is gone has a null Item(). Erasing it destroys the object, so a
    // plain pointer handed out earlier for that parameter ends at the latest here.
    std::erase_if(m_handedOut, [](const auto &kept) { return !kept->Item(); });
    for (const std::shared_ptr<TDataParam> &kept : m_handedOut) {
        // The earlier object is returned and the new one discarded, so repeated requests for a
        // parameter give the same pointer.
        if (kept->Item() == item->Item())
            return kept.get();
    }
    // Growing the vector moves the shared pointers, not the objects they own, so pointers already
    // handed out stay valid.
    m_handedOut.push_back(std::move(item));
    return m_handedOut.back().get();
}

void TDBControl::runDestruction()
{
    // Releases the control's share in the handed-out items while the control is still whole,
    // before the base class drops its own state.
    m_handedOut.clear();
    TDataSetControl::runDestruction();
}

} // namespace kiv
