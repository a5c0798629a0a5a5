/*
 * Lets a data set follow its current row: when the row changes, the control works out which list
 * describes it, rebinds to that list and notifies the data set. DataEvent starts this and
 * UpdateLinkedList decides, either from the sub-list field's text or, when that is empty, by
 * walking the chain of links from LinkedList. The walk rewrites m_linkIDTail, and LinkedList
 * refreshes the weakly used m_linkedList cache. Separately, AssignDefaults gives fields their
 * starting values, one property at a time, through AssignDefaultValue and the keyword methods.
 */
#include "data/bindings/tdblistcontrol.h"

#include "data/bindings/ilistcontrol.h"
#include "data/bindings/stateflagguard.h"
#include "data/datasets/paramfilling.h"
#include "data/datasets/tkivcounter.h"
#include "data/descriptors/tlinkedlistdesc.h"
#include "data/descriptors/tlistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "data/services/settingsstore.h"
#include "env/kivenvintf.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivlib.h"
#include "foundation/kivlog.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/core/datetime.h"
#include "platform/core/numbertext.h"
#include "platform/core/strutils.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"

#include <QScopeGuard>

#include <exception>
#include <set>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// The list's first property whose link has that link ID.
TLinkedPropDesc *propWithLinkID(TLinkedListDesc *list, const QString &linkID)
{
    // The qualified call takes the collection declared by TDataSetDesc, whose items are then cast
    // without a check; they must be TLinkedPropDesc objects.
    TFieldDescList *props = list ? list->TDataSetDesc::Props() : nullptr;
    for (int i = 0; props && i < props->Count(); ++i) {
        auto *prop = static_cast<TLinkedPropDesc *>(props->Items(i));
        if (AnsiSameText(prop->Link()->LinkID(), linkID))
            return prop;
    }
    return nullptr;
}

// The source property of the first link pointing at the list whose `part` text matches.
template<class Part>
TLinkedPropDesc *linkPointingAt(TLinkedListDesc *list, const QString &text, Part part)
{
    TLinkList *links = list ? list->Links() : nullptr;
    for (int i = 0; links && i < links->Count(); ++i) {
        TLinkDesc *link = links->Link(i);
        // A link without a source property is passed over even when its text matches, so a later
        // match can still be found.
        if (link->SourcePropDesc() && AnsiSameText((link->*part)(), text))
            return link->SourcePropDesc();
    }
    return nullptr;
}

bool hasDatePart(TField *field)
{
    return field->DataType() == ftDate || field->DataType() == ftDateTime;
}

bool hasTimePart(TField *field)
{
    return field->DataType() == ftTime || field->DataType() == ftDateTime;
}

} // namespace

void TDBListControl::describe(ClassBuilder<TDBListControl> &c)
{
    c.prop(u"LinkBase"_s, &TDBListControl::LinkBase, &TDBListControl::SetLinkBase)
        .defaultValue(lbNone);
    c.prop(u"LinkID"_s, &TDBListControl::LinkID, &TDBListControl::SetLinkID);
    c.prop(u"LinkIDTail"_s, &TDBListControl::LinkIDTail, &TDBListControl::SetLinkIDTail);
    c.prop(u"OnGetLinkBase"_s, &TDBListControl::OnGetLinkBase);
}

TKIVLinkBase TDBListControl::LinkBase()
{
    // The handler runs before the field is read, so it can choose the base for this very call.
    // Reading LinkBase may therefore have side effects.
    if (OnGetLinkBase)
        OnGetLinkBase(this);
    return m_linkBase;
}

void TDBListControl::SetLinkID(const QString &id)
{
    const QString trimmed = id.trimmed();
    // Compared after trimming, so setting " A " over "A" sends no event.
    if (trimmed == m_linkID)
        return;
    m_linkID = trimmed;
    SendDataEvent(GetDataSet(), dePropertyChange, reinterpret_cast<std::intptr_t>(this));
}

void TDBListControl::SetLinkIDTail(const QString &tail)
{
    const QString trimmed = tail.trimmed();
    if (trimmed == m_linkIDTail)
        return;
    m_linkIDTail = trimmed;
    SendDataEvent(GetDataSet(), dePropertyChange, reinterpret_cast<std::intptr_t>(this));
}

void TDBListControl::Assign(TPersistent *source)
{
    if (auto *other = AsClassOrNil<TDBListControl>(source)) {
        // Between two controls of this class only the title setting is copied; the link settings
        // stay, and the base class's Assign is not run.
        SetAssignTitles(other->AssignTitles());
        return;
    }
    TClsListControl::Assign(source);
}

TListDesc *TDBListControl::MasterList() const
{
    TDataSource *source = GetMasterSource(GetDataSet());
    TDataSet *master = source ? source->DataSet() : nullptr;
    if (!master || !QueryObjectInterface<IListControl>(master))
        return nullptr;
    IrListControl *control = ListControlIntfOf(master);
    auto *listControl = control ? AsClassOrNil<TClsListControl>(control->GetControl()) : nullptr;
    return listControl ? listControl->ListDesc() : nullptr;
}

TLinkedListDesc *TDBListControl::LinkedList()
{
    TLinkedListDesc *found = nullptr;
    // LinkBase is read once, since each read may run the handler.
    switch (LinkBase()) {
    case lbLinkID: {
        TDataSet *dataSet = GetDataSet();
        TListDesc *list = ListDesc();
        // Without a current row there is no list name to read; the result stays null and the cache
        // is cleared at the end.
        if (!list || !dataSet || !dataSet->Active() || dataSet->IsEmpty())
            break;
        TLinkedPropDesc *prop = propWithLinkID(list, m_linkID);
        TField *field = prop ? dataSet->FindField(prop->Link()->ListIDFieldName()) : nullptr;
        if (!field)
            break;
        const QString name = field->AsString().trimmed();
        TLinkedListDesc *cached = m_linkedList.get();
        // Neighbouring rows often name the same list, so the registry is searched only when the
        // name differs from the cached one, ignoring case.
        if (cached && AnsiSameText(cached->GetName(), name))
            found = cached;
        else if (TKIVDescList *registry = Registry())
            found = registry->FindList(name);
        break;
    }
    case lbLink:
        found = MasterList();
        break;
    default:
        break;
    }
    m_linkedList = found;
    return found;
}

TLinkedPropDesc *TDBListControl::sourceLinkProp()
{
    TDataSet *dataSet = GetDataSet();
    // This route serves one link ID only, compared with letter case, on an open, non-empty data
    // set that has no master. In other cases LinkPropByTail goes on to the linked list.
    if (m_linkID != u"Источник"_s || !dataSet || GetMasterSource(dataSet) || !dataSet->Active()
        || dataSet->IsEmpty() || !ListForSourceLink())
        return nullptr;
    const QString rootListID = DataSetFieldByName(dataSet, u"ROOTLISTID"_s)->AsString();
    TKIVDescList *registry = Registry();
    TDescList *lists = registry ? registry->Lists() : nullptr;
    for (int i = 0; lists && i < lists->Count(); ++i) {
        TPropDesc *root = lists->ListAt(i)->Props()->PropByName(u"ROOTID"_s);
        // The row names a root list; the first registry list whose ROOTID property links to that
        // root supplies the property.
        if (root && AnsiSameText(root->Link()->ListID(), rootListID))
            return root;
    }
    return nullptr;
}

TLinkedPropDesc *TDBListControl::LinkPropByTail(const QString &tail)
{
    if (TLinkedPropDesc *source = sourceLinkProp())
        return source;
    TLinkedListDesc *linked = LinkedList();
    if (!linked)
        return nullptr;
    return linkPointingAt(
        linked, JoinSemicolon(m_linkID, tail, true, true), &TLinkDesc::LinkIDChain);
}

TLinkedPropDesc *TDBListControl::LinkPropByChain()
{
    // The tail is rebuilt from the current row on each call, so returning early for want of a
    // linked list leaves it empty.
    m_linkIDTail.clear();
    TLinkedListDesc *linked = LinkedList();
    if (!linked)
        return nullptr;
    TDataSet *dataSet = GetDataSet();
    TLinkedPropDesc *prop = linkPointingAt(linked, m_linkID, &TLinkDesc::LinkID);
    // A chain that comes back to a property already in it ends there.
    std::set<TLinkedPropDesc *> visited;
    while (prop && visited.insert(prop).second) {
        TLinkedPropDesc *next = prop->Link()->NextPropDesc();
        if (!next)
            break;
        // With properties P1, P2 and back to P1, the first pass adds P2's field text to the tail
        // and the second finds P1 already visited. The walk is logged and stops, with P2's text as
        // the whole tail.
        if (visited.count(next)) {
            TLinkedListDesc *owner = next->GetListDesc();
            WriteLogText(u"Цикл в цепочке связей списка '%1': свойство '%2'"_s.arg(
                             owner ? owner->GetName() : QString(), next->GetName()),
                u"TDBListControl.LinkPropByChain"_s);
            break;
        }
        // The field carries the next property's name, and its text on the current row becomes the
        // next part of the tail. A missing field contributes an empty text and does not stop the
        // walk.
        TField *field = dataSet ? dataSet->FindField(next->GetName()) : nullptr;
        m_linkIDTail
            = JoinSemicolon(m_linkIDTail, field ? field->AsString() : QString(), true, true);
        prop = next;
    }
    // The walk only collected the tail. The answer comes from a second search over the same list,
    // now for the full chain, and may be another property than the one the walk began with.
    return linkPointingAt(
        linked, JoinSemicolon(m_linkID, m_linkIDTail, true, true), &TLinkDesc::LinkIDChain);
}

bool TDBListControl::acceptable(TLinkedPropDesc *prop) const
{
    if (!prop)
        return false;
    // The cast is needed because LinkBase is not const: it may run the handler.
    const TKIVLinkBase base = const_cast<TDBListControl *>(this)->LinkBase();
    // Under lbLink a property counts only when it points at the master's own list; under other
    // bases any property found will do.
    return base != lbLink || prop->Link()->ListDesc() == MasterList();
}

bool TDBListControl::nothingToFollow() const
{
    // An assigned handler counts as something to follow without being called, since it could
    // change the base. That is why m_linkBase is read directly here.
    return !OnGetLinkBase.isAssigned() && m_linkBase == lbNone && !SubListField();
}

bool TDBListControl::UpdateLinkedList()
{
    // Most lists have neither a sub-list field nor a link to follow, and this runs at every
    // scroll: the answer is known without the chain.
    if (nothingToFollow()) {
        m_linkIDTail.clear();
        m_linkedList = nullptr;
        return false;
    }
    TListDesc *bound = ListDesc();
    TListDesc *candidate = bound;
    // Worked on as a copy, because the member must receive its final value only after the
    // rebinding.
    QString tail = m_linkIDTail;
    TField *subListField = SubListField();
    const QString text = subListField ? subListField->AsString().trimmed() : QString();
    if (!text.isEmpty()) {
        // When the text already names the bound list, the candidate stays as it is and the method
        // answers false.
        if (!bound || !AnsiSameText(text, bound->GetName())) {
            TKIVDescList *registry = Registry();
            TListDesc *found = registry ? registry->FindList(text) : nullptr;
            // A name the registry does not know makes the candidate null, which unbinds the
            // current list below.
            candidate = found;
            if (found && !m_linkID.isEmpty()) {
                TLinkedPropDesc *prop = propWithLinkID(found, m_linkID);
                // Without a property for this link ID, one whose link has an empty ID is tried.
                if (!prop)
                    prop = propWithLinkID(found, QString());
                if (!acceptable(prop)) {
                    // The named list exists but offers no acceptable property, so the present
                    // binding is kept.
                    candidate = bound;
                } else {
                    TLinkedPropDesc *next = prop->Link()->NextPropDesc();
                    tail = next ? next->Link()->LinkID() : QString();
                }
            } else if (found) {
                tail.clear();
            }
        }
    } else {
        TLinkedPropDesc *prop = LinkPropByChain();
        // LinkPropByChain has just rewritten the member, so the copy taken above is out of date.
        tail = m_linkIDTail;
        if (acceptable(prop))
            candidate = AsClassOrNil<TListDesc>(prop->GetListDesc());
    }
    if (candidate == bound)
        return false;
    SetDesc(candidate);
    // Written after SetDesc, so nothing the rebinding does to the tail survives. The direct write
    // also avoids the event SetLinkIDTail would send; DataEvent sends one for the whole change.
    m_linkIDTail = tail;
    return true;
}

void TDBListControl::DataEvent(TDataEvent event, std::intptr_t info)
{
    TClsListControl::DataEvent(event, info);
    // Recorded before the early returns, so the distance is kept even when no list is followed.
    if (event == deDataSetScroll)
        m_scrollDistance = int(info);
    if (event != deRecordChange && event != deDataSetChange && event != deDataSetScroll)
        return;
    // What UpdateLinkedList would do here has been done already.
    if (nothingToFollow() && m_linkIDTail.isEmpty() && !m_linkedList)
        return;
    TDataSet *dataSet = GetDataSet();
    if (!dataSet || !dataSet->Active() || TestStateFlag(dfFormatEvent)
        || TestStateFlag(dfFieldChanging) || dataSet->IsEmpty())
        return;
    // Rebinding and the event sent below can lead back into this method. The flag is held until
    // the end of the scope, and UpdateLinkedList runs only for the call that acquired it.
    const StateFlagGuard following(*this, dfTableEvent);
    if (following.acquired() && UpdateLinkedList())
        SendDataEvent(dataSet, dePropertyChange, reinterpret_cast<std::intptr_t>(ListDesc()));
}

void TDBListControl::AssignDefaults(const QString &names)
{
    TDataSet *dataSet = GetDataSet();
    TListDesc *list = ListDesc();
    if (!dataSet)
        return;
    const bool all = names == u"*"_s;
    if (all && list) {
        // Unlike the fields in the loop, the sub-list field is written even when it already holds
        // a value.
        if (TField *subListField = SubListField())
            SetFieldStr(subListField, list->GetName());
    }
    if (!list)
        return;
    TPropDescList *props = list->Props();
    // A default that fails (a counter that cannot answer) costs the others nothing; the first
    // failure is raised once every field had its turn.
    std::exception_ptr firstFailure;
    for (int i = 0; i < props->Count(); ++i) {
        TPropDesc *prop = props->PropAt(i);
        TField *field = dataSet->FindField(prop->GetName());
        // Calculated and lookup fields take no values outside their own calculation.
        if (!field || field->FieldKind() != fkData
            || (all ? !field->IsNull() : !InList(prop->GetName(), names)))
            continue;
        try {
            AssignDefaultValue(field, prop);
        } catch (const EAbort &) {
            // An abort ends the whole run at once: the remaining fields are skipped and a failure
            // stored earlier is not raised.
            throw;
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

void TDBListControl::AssignDefaultValue(TField *field, TPropDesc *prop)
{
    TDataSet *dataSet = GetDataSet();
    // Sources are tried in a fixed order: the master's field, the parameter name, the default
    // value, then the defaults tied to a field name. A master field that cannot be found lets the
    // next source have its turn.
    if (!prop->ParentFieldName().isEmpty()) {
        if (TField *master
            = FindMasterFieldAtLevel(dataSet, prop->ParentFieldName(), prop->ParentFieldLevel())) {
            CopyFieldValue(field, master);
            return;
        }
    }
    const QString &paramName = prop->ParamName();
    if (!paramName.isEmpty()) {
        if (paramName.startsWith(u'@')) {
            IrAppRoot *root = nullptr;
            FindOwnerInterface(dataSet, root);
            TDataSet *values = root ? root->GetValuesDataSet() : nullptr;
            // The text after the sign is the setting's name, cut at 99 characters: "@RATE" asks
            // for "RATE".
            SetFieldStr(field, GetSettingText(values, paramName.mid(1, 99), prop->DefaultValue()));
        } else {
            AssignDefaultKeyword(field, paramName);
            // The descriptor's own assignment, only when it would change the text.
            if (!prop->DefaultValue().isEmpty() && field->AsString() != prop->DefaultValue())
                prop->AssignTo(field);
        }
        // A parameter name ends the search even when its keyword changed nothing, so the defaults
        // by field name do not apply to such a property.
        return;
    }
    // A read-only field is not given this default and goes on to the defaults by name.
    if (!prop->DefaultValue().isEmpty() && !field->ReadOnly()) {
        SetFieldStr(field, prop->DefaultValue());
        return;
    }
    // The fixed defaults by name reach read-only fields too (a read-only factor is still 1).
    const bool readOnly = field->ReadOnly();
    if (readOnly)
        field->SetReadOnly(false);
    // Restored on every way out. AssignDefaults catches failures and carries on, so a setter that
    // throws would otherwise leave the field writable.
    const auto restore = qScopeGuard([field, readOnly] {
        if (readOnly)
            field->SetReadOnly(true);
    });
    const QString name = prop->GetName();
    if (AnsiSameText(name, u"DATE"_s) || AnsiSameText(name, u"ADATE"_s))
        SetFieldDateTime(field, WorkDate());
    else if (AnsiSameText(name, u"PRICEMUL"_s) || AnsiSameText(name, u"PRICEDIV"_s))
        SetFieldFloat(field, 1.0);
}

void TDBListControl::fillKeyFromCounter(TField *field, int counterId)
{
    // The data set's own connection serves the key, never whichever counter came last.
    if (TKIVCounter *counter = CounterOfDataSet(GetDataSet()))
        counter->FillField(counterId, field);
}

void TDBListControl::AssignDefaultKeyword(TField *field, const QString &keyword)
{
    // Keywords match in any letter case, while the original text is kept for the parameter name,
    // which is passed on as written.
    const QString key = keyword.toUpper();
    if (key == u"COUNTER"_s) {
        // A key already present is kept; counters number only null fields.
        if (field->IsNull())
            fillKeyFromCounter(field, 0);
    } else if (key.startsWith(u"COUNTER"_s)) {
        if (field->IsNull() && CounterOfDataSet(GetDataSet()))
            fillKeyFromCounter(field, StrToInt(key.mid(7, 10)));
    } else if (key == u"CLEAR"_s) {
        ClearFieldValue(field);
    } else if (key == u"SPACE"_s) {
        SetFieldStr(field, QString());
    } else if (key == u"NOW"_s && field->DataType() == ftDateTime) {
        SetFieldDateTime(field, Now());
    } else if (key == u"NOW"_s || key == u"NOW0"_s) {
        SetFieldStr(field, NewUniqueKey(0));
    } else if (key == u"NOW16"_s) {
        SetFieldStr(field, NewUniqueKey(16));
    } else if (key == u"NOW41"_s) {
        SetFieldStr(field, NewUniqueKey(41));
    } else if (key.startsWith(u':')) {
        FieldFromParam(field, GetDataSet(), keyword.mid(1, 99));
    } else {
        // Whatever is still unmatched is tried as a date keyword; if that fails too, the field
        // keeps its value.
        assignDateKeyword(field, key);
    }
}

void TDBListControl::assignDateKeyword(TField *field, const QString &key)
{
    // The field's type is part of each test, so "DATE" on a field that holds only a time does
    // nothing.
    if (key == u"DATE"_s && hasDatePart(field)) {
        SetFieldDateTime(field, WorkDate());
    } else if (key == u"TIME"_s && hasTimePart(field)) {
        SetFieldDateTime(field, Now());
    } else if (key == u"PARENTDATE"_s && hasDatePart(field)) {
        TDataSource *source = GetMasterSource(GetDataSet());
        TDataSet *master = source ? source->DataSet() : nullptr;
        TDateTime date = WorkDate();
        // The first name the master has decides: with ADATE and DOCDATE present, ADATE is used.
        // Without a master, or with none of these fields, the work date stands.
        for (const char16_t *name : {u"DATE", u"ADATE", u"DOCDATE"}) {
            if (TField *found = master ? master->FindField(QString::fromUtf16(name)) : nullptr) {
                date = FieldAsDateTime(found);
                break;
            }
        }
        SetFieldDateTime(field, date);
    }
}

} // namespace kiv
