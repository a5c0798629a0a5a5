/*
 * Moves a data set to the table and connection its descriptor names. SelectList binds a descriptor
 * and hands over to Refresh, which works out the object name and calls Reopen; that asks
 * NeedsReopen whether anything differs, closes the data set, applies the name and connection, and
 * opens it again on request. Refresh then tells the data set's links. The state flags are shared
 * by these steps: dfLocationChanging, set during Reopen, keeps RefreshIfIdle and NotifyIfIdle from
 * acting in the middle of a move.
 */
#include "data/bindings/tlocationcontrol.h"

#include "data/bindings/stateflagguard.h"
#include "data/connections/tconnectiondesc.h"
#include "data/datamessages.h"
#include "data/descriptors/tdatasetdesc.h"
#include "foundation/kivsys.h"
#include "platform/core/strutils.h"
#include "platform/db/tdataset.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TLocationControl::describe(ClassBuilder<TLocationControl> &c)
{
    c.prop(u"ActiveList"_s, &TLocationControl::ActiveList, &TLocationControl::SetActiveList)
        .defaultValue(false);
    c.prop(u"ListName"_s, &TLocationControl::GetListName, &TLocationControl::SetListName)
        .stored(false);
    c.prop(u"Options"_s, &TLocationControl::Options, &TLocationControl::SetOptions)
        .defaultValue(TKIVDBControlOptions());
    c.implements<ICanceledDataSet>();
    c.implements<ITableDesc>();
}

TDBAliasDesc *TLocationControl::GetAliasDesc() const
{
    // A bound list decides the answer alone: if its alias is nil, so is the result.
    if (TDataSetDesc *list = GetDataSetDesc())
        return list->AliasDesc();
    return AsClassOrNil<TDBAliasDesc>(Desc());
}

TConnectionDesc *TLocationControl::GetConnDesc() const
{
    TDBAliasDesc *alias = GetAliasDesc();
    return alias ? alias->ConnDesc() : nullptr;
}

TDataSetDesc *TLocationControl::GetDataSetDesc() const
{
    return AsClassOrNil<TDataSetDesc>(Desc());
}

QString TLocationControl::GetListName() const
{
    return Desc() ? Desc()->GetName() : QString();
}

void TLocationControl::Assign(TPersistent *source)
{
    // Of another location control only the options are taken; ActiveList, the state flags and the
    // descriptor keep their values.
    if (auto *other = AsClassOrNil<TLocationControl>(source)) {
        m_options = other->m_options;
        return;
    }
    TDBControl::Assign(source);
}

bool TLocationControl::SelectList(const QString &name)
{
    // Read before the new descriptor is bound, so it reflects the data set as it stood under the
    // old one.
    const bool reactivate = GetActive() || m_activeList;
    SetDescByName(name);
    return Refresh(reactivate);
}

bool TLocationControl::Refresh(bool reactivate)
{
    TDBAliasDesc *alias = GetAliasDesc();
    if (!alias) {
        if (TDataSet *dataSet = GetDataSet())
            dataSet->Close();
        return false;
    }
    TDataSetDesc *list = GetDataSetDesc();
    // A list without a table descriptor is handled like a bare alias: empty object name, and the
    // alias as the argument of the event.
    if (list && list->TableDesc()) {
        Reopen(list->TableDesc()->GetName(), reactivate);
        sendPropertyChange(list);
    } else {
        Reopen(QString(), reactivate);
        sendPropertyChange(alias);
    }
    return true;
}

void TLocationControl::sendPropertyChange(TObject *argument)
{
    // The pointer travels as a TObject *, so a receiver must turn the integer back into that type
    // before casting to a descendant.
    SendDataEvent(GetDataSet(), dePropertyChange, reinterpret_cast<std::intptr_t>(argument));
}

bool TLocationControl::Reopen(const QString &objectName, bool reactivate)
{
    TDataSet *dataSet = GetDataSet();
    // Checked ahead of the data set, so a missing alias raises even when there is no data set to
    // name.
    if (!GetAliasDesc())
        throw Exception(
            QString::fromUtf16(datamsg::kAliasDescNil).arg(dataSet ? dataSet->Name() : QString()));
    if (!dataSet)
        return false;
    const StateFlagGuard changing(*this, dfLocationChanging);
    const bool repoint = NeedsReopen(objectName);
    // The data set is closed before its name and connection change. With reactivate false it then
    // stays closed, whereas one that needed no move keeps its state.
    if (repoint) {
        if (dataSet->Active())
            dataSet->Close();
        ApplyObjectName(objectName);
    }
    if (reactivate)
        dataSet->Open();
    return repoint;
}

bool TLocationControl::NeedsReopen(const QString &objectName)
{
    IDataSetControl *target = nullptr;
    // The comparison ignores case: "Orders" and "ORDERS" count as the same object and go on to the
    // connection check.
    if (!m_options.contains(dcoFixedObjectName) && QueryObjectInterface(GetDataSet(), target)
        && !AnsiSameText(target->GetObjectName(), objectName)) {
        return true;
    }
    if (m_options.contains(dcoFixedDatabaseName))
        return false;
    TComponent *connection = GetConnection();
    TConnectionDesc *connDesc = GetConnDesc();
    // A missing connection or connection descriptor counts as a difference, as does a connection
    // that is not among the descriptor's controls.
    return !(connection && connDesc && connDesc->HasControl(connection));
}

void TLocationControl::ApplyObjectName(const QString &objectName)
{
    IDataSetControl *target = nullptr;
    // An empty name, as Refresh passes for an alias, leaves the data set's object name alone; the
    // connection is attached regardless.
    if (!m_options.contains(dcoFixedObjectName) && !objectName.isEmpty()
        && QueryObjectInterface(GetDataSet(), target)) {
        target->SetObjectName(objectName);
    }
    AttachConnection();
}

void TLocationControl::RefreshIfIdle()
{
    if (!TestStateFlag(dfLocationChanging))
        Refresh(false);
}

void TLocationControl::NotifyIfIdle()
{
    if (!TestStateFlag(dfLocationChanging))
        sendPropertyChange(GetDataSet());
}

bool TLocationControl::IncludeFlag(TKIVDataSetFlag flag)
{
    // Taken before the write, so true means this call changed the flag; a second call in a row
    // answers false.
    const bool wasClear = !TestStateFlag(flag);
    SetStateFlag(flag);
    return wasClear;
}

bool TLocationControl::ExcludeFlag(TKIVDataSetFlag flag)
{
    const bool wasSet = TestStateFlag(flag);
    ClearStateFlag(flag);
    return wasSet;
}

} // namespace kiv
