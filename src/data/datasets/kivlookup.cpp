#include "data/datasets/kivlookup.h"

#include "data/connections/appservermode.h"
#include "data/datasets/kivdshelpers.h"
#include "data/descriptors/tlinklist.h"
#include "data/registry/tkivdatalistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "foundation/kivlib.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

TKIVLookup *g_keeper = nullptr;

const QString kLookupPrefix = u"LU_"_s;

TListDesc *listOfDescriptor(TObject *descriptor)
{
    if (auto *component = AsClassOrNil<TKIVDataListDesc>(descriptor))
        return component->GetListDesc();
    if (auto *list = AsClassOrNil<TListDesc>(descriptor))
        return list;
    return ListDescOf(descriptor);
}

bool isBlankListID(const QString &listID)
{
    return listID.trimmed().isEmpty();
}

} // namespace

void TKIVLookup::describe(ClassBuilder<TKIVLookup> &) { }

void TKIVLookup::Init()
{
    TComponent::Init();
    if (!g_keeper)
        g_keeper = this;
}

void TKIVLookup::runDestruction()
{
    if (g_keeper == this)
        g_keeper = nullptr;
    TComponent::runDestruction();
}

TKIVLookup *LookupKeeper()
{
    return g_keeper;
}

const ClassInfo *LookupClassOf(TKIVListKind kind)
{
    if (AppServerActive())
        return nullptr;
    switch (kind) {
    case lkTable:
    case lkSelectProc:
    case lkStoredProc:
    case lkSelectADOProc:
        return TKIVLookupZeos::classInfo();
    }
    return nullptr;
}

TDataSet *TKIVLookup::GetLookupDataSet(TObject *descriptor)
{
    TListDesc *list = listOfDescriptor(descriptor);
    if (!list)
        return nullptr;
    if (list->Links() && list->Links()->HasLookupDataSet())
        return list->Links()->GetLookupDataSet();
    const QString name = kLookupPrefix + ObjectToStr(list);
    if (auto *made = AsClassOrNil<TDataSet>(FindComponent(name)))
        return made;
    const ClassInfo *cls = LookupClassOf(list->ListKind());
    if (!cls)
        return nullptr;
    auto *dataSet = static_cast<TDataSet *>(cls->create(this));
    m_names.insert(name, list);
    if (auto *holder = QueryObjectInterface<ILookupListHolder>(dataSet))
        holder->SetLookupList(list);
    dataSet->SetName(name);
    return dataSet;
}

void TKIVLookup::CreateAll()
{
    TKIVDescList *registry = DescListsIfAny();
    if (!Owner() || !registry || registry->Lists()->Count() == 0)
        return;
    for (int i = 0; i < registry->Lists()->Count(); ++i)
        GetLookupDataSet(registry->Lists()->ListAt(i));
}

TListDesc *TKIVLookup::ListOfName(const QString &name) const
{
    const auto found = m_names.constFind(name);
    return found == m_names.constEnd() ? nullptr : found->get();
}

void TKIVLookupZeos::describe(ClassBuilder<TKIVLookupZeos> &c)
{
    c.implements<ILookupListHolder>();
}

void TKIVLookupZeos::SetLookupList(TListDesc *list)
{
    if (!list)
        return;
    SetListID(list->GetName());
    if (list->TableDesc() && ObjectName() != list->TableDesc()->GetName())
        SetObjectName(list->TableDesc()->GetName());
    if (!list->Params().isEmpty())
        SetSelectProcParams(this, list->Params());
    for (int i = 0; i < Params()->Count(); ++i)
        Params()->Items(i)->SetParamType(ptInput);
    SetReadOnly(true);
}

TFieldType TKIVLookupZeos::LookupParamType(const QString &name)
{
    if (name.startsWith(u"A_"_s, Qt::CaseInsensitive))
        return ftString;
    if (name.startsWith(u"D_"_s, Qt::CaseInsensitive))
        return ftDateTime;
    return ftInteger;
}

void TKIVLookupZeos::TypeUnboundParams()
{
    for (int i = 0; i < Params()->Count(); ++i) {
        TParam *param = Params()->Items(i);
        if (param->ParamType() == ptUnknown)
            param->SetParamType(ptInput);
        if (!param->Bound())
            param->SetDataType(LookupParamType(param->Name()));
    }
}

bool TKIVLookupZeos::TakeListFromName()
{
    if (!isBlankListID(ListID()))
        return true;
    TKIVLookup *keeper = LookupKeeper();
    TListDesc *list = keeper ? keeper->ListOfName(Name()) : nullptr;
    if (!list)
        return false;
    SetLookupList(list);
    return true;
}

void TKIVLookupZeos::DoBeforeOpen()
{
    TakeListFromName();
    TKIVZeosSPList::DoBeforeOpen();
    TypeUnboundParams();
}

void TKIVLookupZeos::Requery()
{
    if (Params()->Count() > 0)
        TKIVZeosSPList::Requery();
}

Variant TKIVLookupZeos::Lookup(
    const QString &keyFields, const Variant &keyValues, const QString &resultFields)
{
    if (VarArrayIsBlank(keyValues))
        return Null();
    TListDesc *list = GetListDesc();
    if (!list || !list->CachesLookups())
        return locateLookup(keyFields, keyValues, resultFields);
    TKIVLookupList *cache = list->LookupList(keyFields);
    const int slot = cache->AddField(resultFields);
    LookupRecord *record = cache->FindRecord(keyValues);
    if (record) {
        const Variant cached = VarArrayGet(record->Value, slot);
        if (!cached.isEmpty())
            return cached;
    }
    const Variant value = locateLookup(keyFields, keyValues, resultFields);
    if (!record) {
        record = cache->AddValue(keyValues);
        record->Value = VarArrayOf(std::vector<Variant>(std::size_t(cache->FieldNames()->Count())));
    }
    VarArrayPut(record->Value, value, slot);
    return value;
}

Variant TKIVLookupZeos::locateLookup(
    const QString &keyFields, const Variant &keyValues, const QString &resultFields)
{
    QString names = keyFields;
    Variant values = keyValues;
    LookupLocate(names, values, {});
    // Opened once the parameters hold the keys, so that the first open is the one they ask for.
    if (!Active())
        Open();
    if (names.trimmed().isEmpty()) {
        // The parameters chose the rows: the first one answers.
        if (IsEmpty())
            return Null();
        First();
        return FieldValues(resultFields);
    }
    if (VarArrayIsBlank(values)) {
        TListDesc *list = GetListDesc();
        TKIVLookupList *known = list ? list->LookupCache() : nullptr;
        const int fields = known && known->FieldNames() ? known->FieldNames()->Count() : 0;
        if (fields > 1)
            return VarArrayOf(std::vector<Variant>(std::size_t(fields), Null()));
        return Null();
    }
    return TKIVZeosSPList::Lookup(names, values, resultFields);
}

} // namespace kiv
