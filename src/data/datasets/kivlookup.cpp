/*
 * Gives lists shared lookup data sets and answers key-to-value lookups through them. The keeper
 * makes the data sets on demand and maps their names to lists; a data set without a list
 * identifier goes back to that map when it opens. A lookup tries the list's cache first, then lets
 * keys fill procedure parameters and locates the rest. RefreshLookups rereads the open lookups
 * before the data sets that depend on them, since those take their values from the reread rows. It
 * holds data sets by weak reference, so one freed on the way is skipped.
 */
#include "data/datasets/kivlookup.h"

#include "data/connections/appservermode.h"
#include "data/connections/taliasdesc.h"
#include "data/connections/tconndesc.h"
#include "data/connections/tconnectioncontrol.h"
#include "data/connections/tconnectioncontrols.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datasets/kivdshelpers.h"
#include "data/descriptors/tlinklist.h"
#include "data/registry/tkivdatalistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "foundation/kivlib.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"

#include <algorithm>
#include <vector>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// Not an owning pointer: the first keeper's Init sets it and that keeper's runDestruction clears
// it.
TKIVLookup *g_keeper = nullptr;

const QString kLookupPrefix = u"LU_"_s;

// Tries a list component, then a list itself, and leaves other objects to ListDescOf;
// GetLookupDataSet checks the result for nil.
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

using DataSets = std::vector<WeakRef<TDataSet>>;

void addOnce(DataSets &sets, TDataSet *dataSet)
{
    if (dataSet
        && std::none_of(sets.begin(), sets.end(),
            [dataSet](const WeakRef<TDataSet> &known) { return known.get() == dataSet; }))
        sets.emplace_back(dataSet);
}

bool holds(const DataSets &sets, const TDataSet *dataSet)
{
    return dataSet && std::any_of(sets.begin(), sets.end(), [dataSet](const WeakRef<TDataSet> &s) {
        return s.get() == dataSet;
    });
}

// The keeper's data sets and the link lists' own.
DataSets lookupDataSets()
{
    DataSets sets;
    if (TKIVLookup *keeper = LookupKeeper()) {
        for (int i = 0; i < keeper->ComponentCount(); ++i)
            addOnce(sets, AsClassOrNil<TDataSet>(keeper->Components(i)));
    }
    if (TKIVDescList *registry = DescListsIfAny()) {
        for (int i = 0; i < registry->Lists()->Count(); ++i) {
            TLinkList *links = registry->Lists()->ListAt(i)->Links();
            if (links && links->HasLookupDataSet())
                addOnce(sets, links->GetLookupDataSet());
        }
    }
    return sets;
}

// The data sets open on the program's connections.
DataSets connectionDataSets()
{
    DataSets sets;
    IAliasListRef *ref = AliasListRefOf(nullptr);
    TKIVAliasList *aliases = ref ? ref->GetAliasList() : nullptr;
    for (int a = 0; aliases && a < aliases->Count(); ++a) {
        TConnDesc *conn = aliases->AliasAt(a) ? aliases->AliasAt(a)->GetConnDesc() : nullptr;
        TConnectionControls *controls = conn ? conn->ObjectControls() : nullptr;
        for (int c = 0; controls && c < controls->Count(); ++c) {
            TConnectionControl *control = controls->GetControl(c);
            for (int i = 0; control && i < control->GetDataSetCount(); ++i) {
                TDataSet *dataSet = control->GetDataSet(i);
                if (dataSet && dataSet->Active())
                    addOnce(sets, dataSet);
            }
        }
    }
    return sets;
}

// Reads the rows again on the row of the same key, else of the same number.
void rereadInPlace(TDataSet *dataSet)
{
    auto *keys = QueryObjectInterface<IPrimaryKeyControl>(dataSet);
    const QString names = keys ? keys->GetKeyFieldNames() : QString();
    const bool onRow = !dataSet->IsEmpty();
    // The key is read before the refresh, while the old row is still current. Without a row or key
    // names the value stays empty and the row number decides.
    const Variant values = onRow && !names.isEmpty() ? dataSet->FieldValues(names) : Variant();
    const int recNo = dataSet->RecNo();
    dataSet->DisableControls();
    try {
        dataSet->Refresh();
        if (!onRow || names.isEmpty() || !dataSet->Locate(names, values, {})) {
            // A row whose key is gone falls back on its number, cut to the new count: from row 7
            // with 5 rows left, row 5 becomes current.
            if (recNo > 0 && !dataSet->IsEmpty())
                dataSet->SetRecNo(std::min(recNo, dataSet->RecordCount()));
        }
    } catch (...) {
        // Controls are enabled again on failure too, or the DisableControls call would stay
        // unmatched and bound controls would stop updating.
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
}

// Takes the looked-up values of the data set again, when its fields look up in the lookups.
void relookUp(TDataSet *dataSet, const DataSets &lookups)
{
    bool looksUp = false;
    for (TField *field : *dataSet->Fields()) {
        if (field->FieldKind() != fkLookup || !holds(lookups, field->LookupDataSet()))
            continue;
        looksUp = true;
        // A field with a lookup cache holds its own copy of the looked-up values, so that copy is
        // rebuilt before the row is taken again.
        if (field->LookupCache())
            field->RefreshLookupList();
    }
    if (!looksUp)
        return;
    // The editors' pending text goes into the row first, so that telling them of the change
    // cannot put the field's old value back over it.
    if (isEditMode(dataSet->State())) {
        try {
            dataSet->UpdateRecord();
        } catch (const Exception &) {
            // When the fields refuse the typed text, the data set is left here, before Resync
            // could replace what was typed.
            return;
        }
    }
    dataSet->Resync();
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
    // Cleared before the inherited destruction, so that code running while the owned data sets are
    // destroyed no longer finds this keeper. A keeper that is not the registered one leaves the
    // pointer alone.
    if (g_keeper == this)
        g_keeper = nullptr;
    TComponent::runDestruction();
}

TKIVLookup *LookupKeeper()
{
    return g_keeper;
}

int RefreshLookups()
{
    const DataSets lookups = lookupDataSets();
    int reread = 0;
    for (const WeakRef<TDataSet> &lookup : lookups) {
        if (lookup && lookup->Active()) {
            rereadInPlace(lookup.get());
            ++reread;
        }
    }
    // When no lookup was reread, there are no new values to hand on, so the connections are not
    // walked.
    if (reread == 0)
        return 0;
    for (const WeakRef<TDataSet> &dataSet : connectionDataSets()) {
        if (dataSet && dataSet->Active() && !holds(lookups, dataSet.get()))
            relookUp(dataSet.get(), lookups);
    }
    return reread;
}

const ClassInfo *LookupClassOf(TKIVListKind kind)
{
    if (AppServerActive())
        return nullptr;
    // The four kinds share one class. GetLookupDataSet casts the created object to TDataSet
    // without a check, so a class returned here must descend from it.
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
    // The keeper owns what it makes, so a data set made earlier is found again by its component
    // name.
    if (auto *made = AsClassOrNil<TDataSet>(FindComponent(name)))
        return made;
    const ClassInfo *cls = LookupClassOf(list->ListKind());
    if (!cls)
        return nullptr;
    auto *dataSet = static_cast<TDataSet *>(cls->create(this));
    // The map entry is made before the data set gets the name, since TakeListFromName resolves
    // that name only through this map.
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
    // The stored reference is weak, so an entry whose list has been freed yields nil just like an
    // unknown name.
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
    // An empty parameter text leaves the present parameters alone. A given one goes in before the
    // loop below, which marks the parameters present by then as input.
    if (!list->Params().isEmpty())
        SetSelectProcParams(this, list->Params());
    for (int i = 0; i < Params()->Count(); ++i)
        Params()->Items(i)->SetParamType(ptInput);
    SetReadOnly(true);
}

TFieldType TKIVLookupZeos::LookupParamType(const QString &name)
{
    // Case does not matter: "a_code" gives text, "D_From" date and time, "ID" integer.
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
    // The order counts: the list goes in before the inherited preparation, and the parameters are
    // typed last, as that preparation leaves them.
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
    // Asked for before any record is made, so that the new field is counted when a record's array
    // is sized from the field names.
    const int slot = cache->AddField(resultFields);
    LookupRecord *record = cache->FindRecord(keyValues);
    if (record) {
        const Variant cached = VarArrayGet(record->Value, slot);
        // An empty slot means that the key is known but this result field has not been looked up
        // for it yet.
        if (!cached.isEmpty())
            return cached;
    }
    // Looked up before a record is added, so that an exception leaves no unfilled record in the
    // cache.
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
    // LookupLocate may change both arguments, so it works on copies, and the caller's keys stay
    // whole for the cache.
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
