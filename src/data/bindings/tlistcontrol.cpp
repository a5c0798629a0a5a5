/*
 * Chooses which list a data set works with and serves the bound list's keys, searches, copies and
 * calculated fields. A name is chosen from the link base first, then from the work window's master
 * texts, and BindByName followed by Refresh puts it into effect. GetListDesc may choose and bind
 * on demand, while ListDesc only reports what is bound, so the two are not interchangeable. The
 * m_choosing flag keeps a choice from starting another, and data events both discard the
 * remembered calculated fields and make the control follow its link.
 */
#include "data/bindings/tlistcontrol.h"

#include "data/bindings/stateflagguard.h"
#include "data/bindings/tpropcontrol.h"
#include "data/datasets/tkivlookuplist.h"
#include "data/descriptors/tlistdesc.h"
#include "data/registry/tkivsearchobject.h"
#include "data/registry/tkivsearchobjects.h"
#include "env/trootenv.h"
#include "foundation/kivlib.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/tstrings.h"
#include "platform/core/strutils.h"
#include "platform/db/dbmessages.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

namespace kiv {

using namespace Qt::StringLiterals;

void TListControl::describe(ClassBuilder<TListControl> &c)
{
    c.implements<IListControl>();
    c.implements<ISearchDataSet>();
    c.implements<IrRunner>();
}

TListControl::TListControl(TComponent *dataSet, const QString &nameSuffix)
    : TDBListControl(dataSet)
    , m_nameSuffix(nameSuffix)
{ }

// ---- IrListControl ------------------------------------------------------------------------------

HRESULT TListControl::Companion::QueryInterface(const InterfaceId &id, void **object)
{
    // Queries on the companion go to the control, so both answer alike.
    return m_control->QueryInterface(id, object);
}

TField *TListControl::Companion::FieldByName(const QString &name)
{
    TDataSet *dataSet = m_control->GetDataSet();
    TField *field = FindField(name);
    // A missing field is reported as a database error; FindField is the way to ask without one.
    if (!field)
        DatabaseError(u"Поле/свойство '%1' не найдено"_s.arg(name), dataSet);
    return field;
}

TField *TListControl::Companion::FindField(const QString &name)
{
    TDataSet *dataSet = m_control->GetDataSet();
    return dataSet ? dataSet->FindField(name) : nullptr;
}

IrListDesc *TListControl::Companion::GetListDesc()
{
    return m_control->boundListIntf();
}

int TListControl::Companion::GetScrollDistance()
{
    return m_control->ScrollDistance();
}

void TListControl::Companion::AttachComponent(TComponent *component)
{
    // Only remembers the component; the control's own AttachComponent also sets the second flag of
    // its property.
    m_control->m_attached = component;
}

bool TListControl::Companion::HasListDesc()
{
    return m_control->boundListIntf() != nullptr;
}

void TListControl::Companion::AppendCopy()
{
    m_control->AppendCopy();
}

void TListControl::Companion::InsertCopy()
{
    m_control->InsertCopy();
}

TObject *TListControl::Companion::GetControl()
{
    return m_control;
}

IrListDesc *TListControl::Companion::ChooseListDesc()
{
    // Unlike GetListDesc above, this may choose and bind a list when none is bound yet.
    return m_control->GetListDesc();
}

IrListDesc *TListControl::boundListIntf() const
{
    TListDesc *list = ListDesc();
    // A list without an item component counts as not bound for the interface callers, though
    // ListDesc still returns it.
    return list && list->itemComponentIfAny() ? static_cast<IrListDesc *>(list) : nullptr;
}

HRESULT TListControl::QueryInterface(const InterfaceId &id, void **object)
{
    if (&id == &IrListControl::iid() || &id == &IrFieldList::iid()) {
        *object = &id == &IrListControl::iid()
            ? static_cast<void *>(static_cast<IrListControl *>(&m_companion))
            : static_cast<void *>(static_cast<IrFieldList *>(&m_companion));
        return S_OK;
    }
    if (&id == &IrListDesc::iid() || &id == &IListDesc::iid()) {
        IrListDesc *list = boundListIntf();
        *object = nullptr;
        // A query for the list's interfaces is passed to the descriptor and ends here; without a
        // usable list it fails with a nil result and does not reach the inherited method.
        return list ? ListDesc()->QueryInterface(id, object) : E_NOINTERFACE;
    }
    return TDBListControl::QueryInterface(id, object);
}

void TListControl::RunObjScript(
    Variant &result, TObject *, const QString &, const QString &, TField *)
{
    // No script is run; the result is cleared so that the caller does not read an earlier value.
    result = Variant();
}

void TListControl::AttachComponent(TComponent *component)
{
    m_attached = component;
    if (TPropDesc *prop = PropDescOf(component))
        prop->SetSecondFlag(true);
}

// ---- Choosing the list --------------------------------------------------------------------------

IrAppRoot *TListControl::workWindowRoot() const
{
    IrApp *app = RootService<IrApp>();
    return app ? app->GetComponentRoot(GetDataSet()) : nullptr;
}

TListDesc *TListControl::ListForSourceLink()
{
    // During a choice only the bound list is given, since GetListDesc would come back to
    // chooseListName. Outside one, a list may be chosen first.
    return m_choosing ? ListDesc() : GetListDesc();
}

QString TListControl::chooseListName(IrAppRoot *root)
{
    // Set for the whole choice and restored on every exit, because LinkBase and LinkPropByTail can
    // lead back to this control.
    const QScopedValueRollback choosing(m_choosing, true);
    const TKIVLinkBase base = LinkBase();
    if (base == lbLinkID || base == lbLink) {
        // The link with its tail is tried first, then the link alone; if neither names a list, the
        // choice goes on to the work window.
        TLinkedPropDesc *prop = LinkPropByTail(LinkIDTail());
        if (!prop)
            prop = LinkPropByTail(QString());
        if (TLinkedListDesc *list = prop ? prop->GetListDesc() : nullptr)
            return list->GetName();
    }
    TDataSet *dataSet = GetDataSet();
    // The window's texts count only while the data set is loading, and only for a named one whose
    // Tag is not negative.
    if (!root || !dataSet || !dataSet->ComponentState().contains(csLoading) || dataSet->Tag() < 0
        || dataSet->Name().isEmpty())
        return {};
    const QString name = dataSet->Name();
    QString baseName = name;
    // With the suffix "DS", "OrdersDS" and "Ordersds" both give the base name "Orders"; a name
    // without the suffix stays whole.
    if (!m_nameSuffix.isEmpty() && name.endsWith(m_nameSuffix, Qt::CaseInsensitive))
        baseName.chop(m_nameSuffix.size());
    const QString masterName = root->GetMasterText(kMasterListName);
    // The master data set may be named with or without the suffix, and takes the master list's ID.
    if (AnsiSameText(name, masterName) || AnsiSameText(baseName, masterName))
        return root->GetMasterText(kMasterListID);
    TStrings *lists = root->GetMasterLists();
    if (!lists)
        return {};
    const QString value = lists->Values(name);
    // The entry for the full name wins over the one for the shortened name.
    return value.isEmpty() ? lists->Values(baseName) : value;
}

bool TListControl::SelectList(const QString &name)
{
    IrAppRoot *root = workWindowRoot();
    const QString candidate = chooseListName(root);
    QString chosen = name;
    // A list chosen here overrides the requested name, but only when a work window root exists.
    if (!candidate.isEmpty() && root) {
        chosen = candidate;
        // While the master list is inactive the data set is closed and nothing is bound; false
        // tells the caller so.
        if (!root->GetMasterListActive()) {
            if (TDataSet *dataSet = GetDataSet())
                dataSet->Close();
            return false;
        }
    }
    return TDBListControl::SelectList(chosen);
}

TListDesc *TListControl::GetListDesc()
{
    // A bound list is kept as it is, and a call made during a choice gets the present state, nil
    // included.
    if (ListDesc() || m_choosing)
        return ListDesc();
    IrAppRoot *root = workWindowRoot();
    const QString name = chooseListName(root);
    if (root && !name.isEmpty()) {
        // Binding must come first, since Refresh works on the list just bound.
        BindByName(name);
        Refresh(GetActive());
    }
    return ListDesc();
}

// ---- Events -------------------------------------------------------------------------------------

void TListControl::DataEvent(TDataEvent event, std::intptr_t info)
{
    // Fields added or removed, bound to other properties, the data set opened or closed.
    if (event == deFieldListChange || event == deLayoutChange || event == dePropertyChange
        || event == deDataSetChange || event == deUpdateState)
        m_calcPropsKnown = false;
    // The calculated fields are marked unknown before this call, so whatever the inherited
    // handling sets off already finds them anew.
    TDBListControl::DataEvent(event, info);
    if (event != dePropertyChange || info != reinterpret_cast<std::intptr_t>(this))
        return;
    // Only a change reported for this very control gets here. The flag lets one pass follow the
    // link; a nested event finds it taken and returns.
    const StateFlagGuard following(*this, dfTableEvent);
    if (following.acquired())
        followLink();
}

void TListControl::followLink()
{
    TLinkedPropDesc *prop = LinkPropByTail(LinkIDTail());
    if (!prop) {
        prop = LinkPropByTail(QString());
        // The stale tail is cleared only when the plain link does find a property; otherwise it
        // stays as it was.
        if (prop)
            SetLinkIDTail(QString());
    }
    TLinkedListDesc *list = prop ? prop->GetListDesc() : nullptr;
    if (!list)
        return;
    BindByName(list->GetName());
    Refresh(GetActive());
}

// ---- Copies -------------------------------------------------------------------------------------

bool TListControl::GetCopyDataInProgress() const
{
    return TDBListControl::GetCopyDataInProgress() || m_copyValues.has_value();
}

bool TListControl::CanCopyField(TField *field)
{
    // A null source value is not copied, so the new record keeps its default in that field.
    if (!field || field->IsNull() || !TDBListControl::CanCopyField(field))
        return false;
    // A read-only property (";;") is the server's: the save statements never take it, so a copy
    // of it would show the new row with a value the server does not keep.
    TPropDesc *prop = PropDescOf(field);
    return !(prop && (prop->CustomField() || prop->ReadOnly()));
}

void TListControl::AppendCopy()
{
    copyRecord(CopyPlace::Append);
}

void TListControl::InsertCopy()
{
    copyRecord(CopyPlace::Insert);
}

void TListControl::copyRecord(CopyPlace place)
{
    TDataSet *dataSet = GetDataSet();
    if (!dataSet)
        return;
    std::optional<std::vector<TKIVSavedField>> saved;
    // Saved before the insertion, which leaves the current record. When CopyRecord is set and the
    // record has values, the inherited copy does the work, and a second one here would repeat it.
    if (ListDesc() && !GetCopyDataInProgress() && !(CopyRecord() && !AllFieldsNull(dataSet)))
        saved = saveFields();
    if (place == CopyPlace::Append)
        dataSet->Append();
    else
        dataSet->Insert();
    if (!saved)
        return;
    // The values go on every exit, a failed write too, and the copy ends with them.
    m_copyValues = std::move(saved);
    const auto endCopy = qScopeGuard([this] { m_copyValues.reset(); });
    restoreFields(*m_copyValues);
}

// ---- The list's keys, searches, lookups ---------------------------------------------------------

QString TListControl::DefaultKeyFields(const QString &defaultName)
{
    if (TListDesc *list = GetListDesc()) {
        // The list's primary fields come first. Failing that, the longest key text among its links
        // is taken, measured in characters: "ID;CODE" (7) beats "ID" (2), and of equal lengths the
        // first stays.
        if (!list->PrimaryFields().isEmpty())
            return list->PrimaryFields();
        QString longest;
        TLinkList *links = list->Links();
        for (int i = 0; links && i < links->Count(); ++i) {
            const QString keys = links->Link(i)->GetKeyFields();
            if (keys.size() > longest.size())
                longest = keys;
        }
        if (!longest.isEmpty())
            return longest;
    }
    TDataSet *dataSet = GetDataSet();
    // The first field serves as key only when the data set is open, has fields and lacks the
    // default name; in the other cases the default name is returned unchecked.
    if (!dataSet || !dataSet->Active() || dataSet->FindField(defaultName)
        || dataSet->FieldCount() == 0)
        return defaultName;
    return dataSet->Fields(0)->FieldName();
}

void TListControl::ClearLookupCache()
{
    // Uses ListDesc, so that clearing a cache never chooses and binds a list.
    TListDesc *list = ListDesc();
    if (list && list->itemComponentIfAny() && list->LookupCache())
        list->LookupCache()->Clear();
}

TKIVSearchObject *TListControl::CurrentSearch()
{
    TListDesc *list = GetListDesc();
    TKIVSearchObjects *searches = list ? list->SearchObjects() : nullptr;
    // A list that neither saves its filter nor has a default search offers no current search. When
    // one is found, its display text is remembered as well.
    if (!searches || !(searches->SaveFilter() || searches->DefaultSearchCount() > 0))
        return nullptr;
    TKIVSearchObject *search = searches->CurrentSearch();
    if (search)
        m_searchText = search->DisplayText();
    return search;
}

void TListControl::findCalcProps(TDataSet *dataSet)
{
    m_calcProps.clear();
    for (TField *field : *dataSet->Fields()) {
        // A field without a property control is listed too; CalcFields skips it.
        if (field->FieldKind() == fkCalculated)
            m_calcProps.push_back({field, PropControlOf(field)});
    }
    m_calcPropsOf = dataSet;
    m_calcPropsFieldCount = dataSet->FieldCount();
    m_calcPropsKnown = true;
}

void TListControl::CalcFields(TDataSet *calculating)
{
    // The data set passed in is taken only when it is this control's own component; otherwise the
    // control's data set is used.
    TDataSet *dataSet = calculating && Component() == calculating ? calculating : GetDataSet();
    if (!dataSet || dataSet->State() == dsInternalCalc || dataSet->IsUniDirectional())
        return;
    // The remembered fields serve only the same data set with the same field count and no event
    // since that could have changed them.
    if (!m_calcPropsKnown || m_calcPropsOf.get() != dataSet
        || m_calcPropsFieldCount != dataSet->FieldCount())
        findCalcProps(dataSet);
    // By index: writing a value may calculate again and find the fields anew.
    for (std::size_t i = 0; i < m_calcProps.size(); ++i) {
        const CalcProp &entry = m_calcProps[i];
        TPropControl *control = entry.control.get();
        TPropDesc *prop = control ? control->PropDesc() : nullptr;
        if (!prop)
            continue;
        TField *field = entry.field;
        // A calculated field shows its property's default value, written as text.
        field->SetAsString(prop->DefaultValue());
        // The write may have set off an event that made the list outdated, and its field pointers
        // may no longer hold; the next call finds them anew.
        if (!m_calcPropsKnown)
            break;
    }
}

} // namespace kiv
