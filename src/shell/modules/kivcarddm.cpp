/*
 * Creates the data sets behind a document's card and keeps the card's actions in step with the
 * rights in the current rows. The document's source drives the states and the child list, and the
 * states' source drives both event lists, so these two follow the current state. The next-event
 * actions are switched when their list scrolls, several others by update handlers that read the
 * row on demand. Init sets this up, and Notification clears pointers to components that go away.
 */
#include "shell/modules/kivcarddm.h"

#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
#include "foundation/kivlib.h"
#include "platform/classes/classregistry.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/forms/actions/tcustomaction.h"
#include "shell/frames/kivgridfr.h"

namespace kiv {

using namespace Qt::StringLiterals;

TDataSource *CardDocumentSource()
{
    return LastRootModuleSource(u"ObjDM"_s);
}

void TCardDM::describe(ClassBuilder<TCardDM> &c)
{
    c.field(u"StateDS"_s, &TCardDM::StateDS);
    c.field(u"EventDS"_s, &TCardDM::EventDS);
    c.field(u"NextEventsDS"_s, &TCardDM::NextEventsDS);
    c.field(u"ChildDS"_s, &TCardDM::ChildDS);
    c.field(u"StateIA"_s, &TCardDM::StateIA);
    c.field(u"StateEA"_s, &TCardDM::StateEA);
    c.field(u"StateDA"_s, &TCardDM::StateDA);
    c.field(u"EventIA"_s, &TCardDM::EventIA);
    c.field(u"EventEA"_s, &TCardDM::EventEA);
    c.field(u"EventDA"_s, &TCardDM::EventDA);
    c.field(u"NextEventIA"_s, &TCardDM::NextEventIA);
    c.field(u"NextEventEA"_s, &TCardDM::NextEventEA);
    c.field(u"NextEventDA"_s, &TCardDM::NextEventDA);
    c.prop(u"StatesTable"_s, &TCardDM::StatesTable);
    c.prop(u"EventsTable"_s, &TCardDM::EventsTable);
    c.prop(u"NextEventsTable"_s, &TCardDM::NextEventsTable);
    c.prop(u"ChildTable"_s, &TCardDM::ChildTable);
    c.method<&TCardDM::StateEAUpdate>(u"StateEAUpdate"_s);
    c.method<&TCardDM::StateDAUpdate>(u"StateDAUpdate"_s);
    c.method<&TCardDM::EventDAUpdate>(u"EventDAUpdate"_s);
    c.method<&TCardDM::EventEAUpdate>(u"EventEAUpdate"_s);
    c.method<&TCardDM::NextEventsTableADOAfterScroll>(u"NextEventsTableADOAfterScroll"_s);
    c.method<&TCardDM::StateIAExecute>(u"StateIAExecute"_s);
    c.method<&TCardDM::StateEAExecute>(u"StateEAExecute"_s);
    c.method<&TCardDM::StateDAExecute>(u"StateDAExecute"_s);
    c.method<&TCardDM::EventIAExecute>(u"EventIAExecute"_s);
    c.method<&TCardDM::EventEAExecute>(u"EventEAExecute"_s);
    c.method<&TCardDM::EventDAExecute>(u"EventDAExecute"_s);
    c.method<&TCardDM::NextEventIAExecute>(u"NextEventIAExecute"_s);
    c.method<&TCardDM::NextEventEAExecute>(u"NextEventEAExecute"_s);
    c.method<&TCardDM::NextEventDAExecute>(u"NextEventDAExecute"_s);
}

TDataSet *TCardDM::makeList(TDataSource *source, const QString &name, const QString &list,
    const QString &params, const QString &keys, TDataSource *master)
{
    // Without a source there is no list and the table stays nil, which the handlers below allow
    // for. A list that was made reports its removal to this module, whose Notification then calls
    // forget.
    TDataSet *dataSet
        = source ? CreateProcListFor(source, name, list, params, keys, master) : nullptr;
    if (dataSet)
        dataSet->FreeNotification(this);
    return dataSet;
}

void TCardDM::Init()
{
    inherited::Init();
    if (ComponentState().contains(csDesigning))
        return;
    // Found once and kept, since it is the master of two lists. It comes from another module and
    // may go first, so its removal notice is requested.
    m_document = CardDocumentSource();
    if (m_document)
        m_document->FreeNotification(this);
    const QString stateParams = u":ID, :FOLDERBASEID, :FILTER, :ORDER"_s;
    m_statesTable = makeList(
        StateDS, u"StatesTable"_s, u"карточка_состояния"_s, stateParams, u"ID"_s, m_document);
    // ID, SENDER and TYPEID together are the key here, where ID is enough for a state.
    m_eventsTable = makeList(EventDS, u"EventsTable"_s, u"карточка_резолюции"_s, stateParams,
        u"ID;SENDER;TYPEID"_s, StateDS);
    m_nextEventsTable = makeList(NextEventsDS, u"NextEventsTable"_s, u"карточка_резолюции_с"_s,
        stateParams, u"ID;SENDER;TYPEID"_s, StateDS);
    m_childTable = makeList(ChildDS, u"ChildTable"_s, u"карточка_приложения"_s,
        u":BASEID, :FILTER, :ORDER"_s, u"ID"_s, m_document);
    // The data set is created above, so its scroll handler is attached here too; the next-event
    // actions have no entry in the table of update handlers below.
    if (m_nextEventsTable)
        m_nextEventsTable->AfterScroll
            = TDataSetNotifyEvent(MakeMethod<&TCardDM::NextEventsTableADOAfterScroll>(this));
    const std::pair<TAction *, TNotifyEvent> updates[] = {
        {StateDA, TNotifyEvent(MakeMethod<&TCardDM::StateDAUpdate>(this))},
        {EventDA, TNotifyEvent(MakeMethod<&TCardDM::EventDAUpdate>(this))},
        {EventEA, TNotifyEvent(MakeMethod<&TCardDM::EventEAUpdate>(this))},
    };
    // An update handler already assigned is kept; this fills the gap where there is none.
    for (const auto &[action, update] : updates)
        if (action && !action->OnUpdate)
            action->OnUpdate = update;
}

void TCardDM::forget(TComponent *component)
{
    // Only addresses are compared, so the component's own state does not matter. A component
    // pointer added to the class needs an entry here, or it would dangle once its component is
    // freed.
    for (TDataSet **dataSet : {&m_statesTable, &m_eventsTable, &m_nextEventsTable, &m_childTable})
        if (component == *dataSet)
            *dataSet = nullptr;
    for (TKIVDataSource **source : {&StateDS, &EventDS, &NextEventsDS, &ChildDS})
        if (component == *source)
            *source = nullptr;
    for (TAction **action : {&StateIA, &StateEA, &StateDA, &EventIA, &EventEA, &EventDA,
             &NextEventIA, &NextEventEA, &NextEventDA})
        if (component == *action)
            *action = nullptr;
    if (component == m_document)
        m_document = nullptr;
}

void TCardDM::Notification(TComponent *component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation == opRemove)
        forget(component);
}

void TCardDM::StateEAUpdate(TObject *)
{
    // Enabled only while a new state is being entered; browsing or editing an existing row
    // disables it, as does a missing list.
    if (StateEA)
        StateEA->SetEnabled(m_statesTable && m_statesTable->State() == dsInsert);
}

namespace {

// The row's own right: a list without the column, closed or empty, refuses nothing here.
bool rowAllows(TDataSet *table, const QString &name)
{
    // Emptiness is checked before the field is looked up, so a value is read only where there is a
    // row. A row whose DA is false disables the action; with no row the field is nil and the
    // answer is true.
    TField *field
        = table && table->Active() && !table->IsEmpty() ? table->FindField(name) : nullptr;
    return !field || FieldAsBool(field, false);
}

} // namespace

void TCardDM::StateDAUpdate(TObject *)
{
    if (StateDA)
        StateDA->SetEnabled(rowAllows(m_statesTable, u"DA"_s));
}

void TCardDM::EventDAUpdate(TObject *)
{
    if (EventDA)
        EventDA->SetEnabled(rowAllows(m_eventsTable, u"DA"_s));
}

// While a row is being inserted its EA value is not asked, so a false there does not block the
// action; in other states rowAllows decides.
void TCardDM::EventEAUpdate(TObject *)
{
    // A row being added is judged by the server when it is posted.
    if (EventEA)
        EventEA->SetEnabled((m_eventsTable && m_eventsTable->State() == dsInsert)
            || rowAllows(m_eventsTable, u"EA"_s));
}

void TCardDM::NextEventsTableADOAfterScroll(TDataSet *dataSet)
{
    // Falls back to the module's own list when called without a data set.
    TDataSet *table = dataSet ? dataSet : m_nextEventsTable;
    const auto flag = [table](const QString &name) {
        // Stricter than rowAllows: with the list missing or closed, all three next-event actions
        // are disabled instead of left enabled.
        return table && table->Active() && FieldAsBool(table->FindField(name), false);
    };
    if (NextEventDA)
        NextEventDA->SetEnabled(flag(u"DA"_s));
    if (NextEventEA)
        NextEventEA->SetEnabled(flag(u"EA"_s));
    if (NextEventIA)
        NextEventIA->SetEnabled(flag(u"IA"_s));
}

void TCardDM::StateIAExecute(TObject *) { }

void TCardDM::StateEAExecute(TObject *) { }

void TCardDM::StateDAExecute(TObject *) { }

void TCardDM::EventIAExecute(TObject *) { }

void TCardDM::EventEAExecute(TObject *) { }

void TCardDM::EventDAExecute(TObject *) { }

void TCardDM::NextEventIAExecute(TObject *) { }

void TCardDM::NextEventEAExecute(TObject *) { }

void TCardDM::NextEventDAExecute(TObject *) { }

} // namespace kiv
