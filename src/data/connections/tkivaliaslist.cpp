/*
 * Holds the program's aliases, offers them as services of the root environment and works on the
 * connections behind them. A rollback goes alias by alias to the transaction controls and re-reads
 * the changed data sets; a commit gathers such controls over all aliases and passes them to
 * CommitControls. Two process-wide weak references, the current and the program's list, decide
 * what AliasListOf hands out, and that call can itself change them. The server kind should be set
 * before a list is created, since the default prefixes are chosen from it then.
 */
#include "data/connections/tkivaliaslist.h"

#include "data/connections/tconndesc.h"
#include "data/connections/tconnectioncontrol.h"
#include "env/databasekind.h"
#include "env/trootenv.h"
#include "foundation/kivsys.h"
#include "platform/classes/classinfo.h"
#include "platform/classes/rtti.h"
#include "platform/classes/weakref.h"
#include "platform/db/tdataset.h"

#include <vector>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

struct DefaultAlias
{
    const char16_t *name;
    const char16_t *caption;
    const char16_t *prefixOfKind1; // the prefix when the server kind is 1 at creation
    const char16_t *prefix;
};

// Created in this order: the first alias is the setup alias.
const DefaultAlias kDefaultAliases[] = {
    {u"  SETUP  ", u"Основные настройки", u"dbo.SETUP_", u"SETUP_"},
    {u"KIV", u"Основные данные", u"dbo.", u""},
};

struct AliasLists
{
    // Weak, so a list freed by its creator reads as nil here.
    WeakRef<TKIVAliasList> current;
    WeakRef<TKIVAliasList> program;
};

AliasLists &aliasLists()
{
    static AliasLists lists;
    return lists;
}

ITableDesc *tableDescOf(TDataSet *dataSet)
{
    return QueryObjectInterface<ITableDesc>(dataSet);
}

TDataSet *masterDataSetUpdate(TDataSet *dataSet)
{
    // Looked up by name at run time: a data set class without the property has no master.
    const PropInfo *prop = dataSet->ClassType()->findProperty(u"MasterDataSetUpdate"_s);
    return prop ? AsClassOrNil<TDataSet>(GetObjectProp(dataSet, prop)) : nullptr;
}

// The controls with transaction control of the connections the aliases use, each connection
// once.
std::vector<TConnectionControl *> connectionTransactions(const TKIVAliasList *list)
{
    std::vector<TConnectionControl *> found;
    std::vector<TConnDesc *> seen;
    for (int i = 0; i < list->Count(); ++i) {
        TConnDesc *conn = list->AliasAt(i)->GetConnDesc();
        // Aliases may share a connection; without this test its controls would be listed twice and
        // their losses told twice.
        if (!conn || std::find(seen.begin(), seen.end(), conn) != seen.end())
            continue;
        seen.push_back(conn);
        TConnectionControls *controls = conn->ObjectControls();
        for (int c = 0; controls && c < controls->Count(); ++c) {
            if (QueryObjectInterface<ITrnControl>(controls->GetControl(c)))
                found.push_back(controls->GetControl(c));
        }
    }
    return found;
}

} // namespace

void TKIVAliasList::describe(ClassBuilder<TKIVAliasList> &c)
{
    c.implements<IrAliases>();
    c.implements<IrTrnCtrl>();
    c.implements<IrVerCtrl>();
    c.implements<IAliasListRef>();
}

void TKIVAliasList::Init()
{
    inherited::Init();
    if (TRootEnv *env = RootEnv()) {
        // A new list takes IrAliases over from an earlier one, but leaves the other two services
        // to whoever already offers them.
        env->setService<IrAliases>(this);
        env->setServiceIfEmpty<IrTrnCtrl>(this);
        env->setServiceIfEmpty<IrVerCtrl>(this);
    }
    // Read once, at creation: with kind 1 the alias KIV gets the prefix "dbo.", with any other
    // kind an empty one.
    const bool kind1 = DatabaseKind().Kind == TDatabaseKind::Other;
    for (const DefaultAlias &entry : kDefaultAliases) {
        TAliasDesc *alias = ForceAlias(QString::fromUtf16(entry.name));
        alias->SetObjectPrefix(QString::fromUtf16(kind1 ? entry.prefixOfKind1 : entry.prefix));
        alias->SetDisplayName(QString::fromUtf16(entry.caption));
    }
}

void TKIVAliasList::runDestruction()
{
    if (TRootEnv *env = RootEnv()) {
        // A newer list that has taken the service over keeps it.
        env->clearServiceIfHeld<IrAliases>(this);
        env->clearServiceIfHeld<IrTrnCtrl>(this);
        env->clearServiceIfHeld<IrVerCtrl>(this);
    }
    inherited::runDestruction();
}

void TKIVAliasList::RollbackAll()
{
    for (int i = 0; i < Count(); ++i)
        RollbackAlias(AliasAt(i));
    // The holder may be this list, whose SetPending does nothing. A rollback that raised does not
    // get here.
    if (IrTrnCtrl *actions = RootService<IrTrnCtrl>())
        actions->SetPending(false);
}

void TKIVAliasList::RollbackAlias(TAliasDesc *alias)
{
    TConnDesc *conn = alias ? alias->GetConnDesc() : nullptr;
    TConnectionControls *controls = conn ? conn->ObjectControls() : nullptr;
    for (int c = 0; controls && c < controls->Count(); ++c) {
        TConnectionControl *control = controls->GetControl(c);
        auto *trn = QueryObjectInterface<ITrnControl>(control);
        if (!trn)
            continue;
        // Weak references, because a refresh can run code that frees a data set; hence the tests
        // before each refresh and again before the master is looked up.
        std::vector<WeakRef<TDataSet>> changed;
        for (int i = 0; i < control->GetDataSetCount(); ++i) {
            TDataSet *dataSet = control->GetDataSet(i);
            ITableDesc *table = dataSet && dataSet->Active() ? tableDescOf(dataSet) : nullptr;
            if (table && table->GetUpdated())
                changed.emplace_back(dataSet);
        }
        if (trn->InTransaction())
            trn->Rollback();
        // Comes after the rollback: if that raises, the loss and the changed marks stay.
        control->ForgetLostWork();
        for (const WeakRef<TDataSet> &dataSet : changed) {
            if (!dataSet)
                continue;
            RefreshKeepingKey(dataSet.get());
            if (TDataSet *master = dataSet ? masterDataSetUpdate(dataSet.get()) : nullptr)
                RefreshKeepingKey(master);
        }
        // Clears the mark on closed data sets too, which the refresh left out.
        for (int i = 0; i < control->GetDataSetCount(); ++i) {
            TDataSet *dataSet = control->GetDataSet(i);
            if (ITableDesc *table = dataSet ? tableDescOf(dataSet) : nullptr)
                table->ExcludeFlag(dfUpdated);
        }
    }
}

void TKIVAliasList::CommitAll()
{
    // The user's commit: lost work raises again until the user rolls the period back.
    CommitControls(connectionTransactions(this), LostWorkMark::Kept);
    if (IrTrnCtrl *actions = RootService<IrTrnCtrl>())
        actions->SetPending(false);
}

TKIVAliasList *AliasListOf(TComponent *component)
{
    AliasLists &lists = aliasLists();
    IAliasListRef *ref = component ? QueryObjectInterface<IAliasListRef>(component) : nullptr;
    if (!ref && component)
        FindOwnerInterface(component, ref);
    if (TKIVAliasList *own = ref ? ref->GetAliasList() : nullptr) {
        // A side effect of asking: later calls that find no list of their own get this one.
        lists.current = own;
        return own;
    }
    // Empty at first use, after ClearAliasLists, and once the current list has been freed.
    if (!lists.current) {
        TKIVAliasList *created = TKIVAliasList::Create();
        lists.current = created;
        lists.program = created;
    }
    return lists.current.get();
}

IAliasListRef *AliasListRefOf(TObject *object)
{
    if (auto *ref = object ? QueryObjectInterface<IAliasListRef>(object) : nullptr)
        return ref;
    // Does not create a list, unlike AliasListOf.
    return aliasLists().program.get();
}

TAliasDesc *AliasAt(TKIVAliasList *list, int index)
{
    if (!list)
        list = AliasListOf(nullptr);
    return list->AliasAt(index);
}

void ClearAliasLists()
{
    aliasLists() = {};
}

void RefreshKeepingKey(TDataSet *dataSet)
{
    auto *keys = QueryObjectInterface<IPrimaryKeyControl>(dataSet);
    if (!keys)
        return;
    // Held until the return, so the controls stay off through both the refresh and the search.
    const IInterfacePtr controlsOff = DisableControlsGuard(dataSet, true);
    const QString names = keys->GetKeyFieldNames();
    // Read before Refresh, which may move off the record.
    const Variant values = names.isEmpty() ? Variant() : dataSet->FieldValues(names);
    dataSet->Refresh();
    // Without key fields there is nothing to search by. The result of Locate is ignored, so a
    // record that is gone is not reported.
    if (!names.isEmpty())
        dataSet->Locate(names, values, {});
}

} // namespace kiv
