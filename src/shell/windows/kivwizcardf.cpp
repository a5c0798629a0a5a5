/*
 * Runs the wizard step that shows a document's states, the resolutions on a state and the events
 * that come next, and moves the document to its next state. FormShow finds the lists through the
 * grids' sources and hangs its handlers on them; FormClose and BeforeDestruction take the handlers
 * off. A posted resolution reaches ResolutionAfterPost, which asks the user and passes to
 * MoveToNextState: there the new state is stored, the card closed and the move saved. While
 * m_guard is set the card posts or reads lists itself and its own handlers stay quiet. A conflict
 * with another user's change ends in ReadCardAgain.
 */
#include "shell/windows/kivwizcardf.h"

#include "controls/grids/kivdbgrid.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/kivaccessctrls.h"
#include "controls/kivctrls.h"
#include "controls/kivpanel.h"
#include "data/datasets/kivdbparams.h"
#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivlib.h"
#include "foundation/kivmsg.h"
#include "foundation/kivparam.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/findglobalcomponent.h"
#include "platform/core/datetime.h"
#include "platform/core/deferredwork.h"
#include "platform/core/variant.h"
#include "platform/db/tblobfield.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/containers/tsplitter.h"
#include "platform/forms/graphics/tshape.h"
#include "platform/forms/kernel/twincontrol.h"
#include "platform/sql/esqlerror.h"
#include "platform/ui/exceptionboundary.h"
#include "shell/frames/cardrules.h"
#include "shell/login/noticeletter.h"
#include "shell/modules/kivcarddm.h"
#include "shell/modules/kivmdm.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <algorithm>
#include <exception>
#include <functional>
#include <vector>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// The document list read again, back on the document it was on.
void rerunDocuments(TDataSet *documents)
{
    if (!documents || !documents->Active())
        return;
    TField *id = documents->FindField(u"ID"_s);
    // The key is taken as a value before the refresh; without an ID field, or with a null ID, the
    // list is not positioned afterwards.
    const Variant current = id ? id->Value() : Variant::null();
    RefreshDataSet(documents);
    if (!current.isNull())
        documents->Locate(u"ID"_s, current, {});
}

// A grid bound to another kind of source, or to a source without a data set, counts as having
// none, so the list taken from it stays nil.
TKIVDataSource *kivSourceOf(TKIVDBGrid *grid)
{
    auto *source = grid ? dynamic_cast<TKIVDataSource *>(grid->GetDataSource()) : nullptr;
    return source && source->DataSet() ? source : nullptr;
}

// A nil data set, a closed one and a missing field all give nullptr, so callers test one pointer.
TField *fieldOf(TDataSet *dataSet, const QString &name)
{
    return dataSet && dataSet->Active() ? dataSet->FindField(name) : nullptr;
}

// "Отдел 5" gives "Отдел"; a text without a blank comes back whole, and one that starts with a
// blank gives an empty string.
QString firstWord(const QString &text)
{
    const qsizetype blank = text.indexOf(u' ');
    return blank < 0 ? text : text.left(blank);
}

// Runs `step` with the flag set, clearing it however the step ends.
void withFlag(bool &flag, const std::function<void()> &step)
{
    // The flag goes to false, not to its earlier value, so a nested call on the same flag would
    // end the outer protection early.
    struct Clear
    {
        bool &flag;
        ~Clear() { flag = false; }
    } clear {flag};
    flag = true;
    step();
}

// `params` is the argument list as one text, such as "12, 4". The result is empty when the factory
// makes no data set, so callers test it before reading; a failed Open raises and frees the data
// set.
OwnedPtr<TDataSet> openSelectProc(const QString &name, const QString &params)
{
    OwnedPtr<TDataSet> proc(NewSelectProcDataSet(nullptr));
    if (!proc)
        return proc;
    SetSelectProcName(proc.get(), name);
    SetDataSetListID(proc.get(), u"KIV"_s);
    SetProcParamsOf(proc.get(), params);
    proc->Open();
    return proc;
}

// A statement of the alias "KIV" inside a transaction guard of its own.
void execStatement(const QString &text)
{
    OwnedPtr<TDataSet> query(NewQueryDataSet(nullptr));
    if (!query)
        return;
    SetDataSetListID(query.get(), u"KIV"_s);
    SetQuerySQL(query.get(), text);
    const IInterfacePtr guard = AutoSaveTransaction(query.get());
    ExecQuerySQL(query.get());
}

// Another user changed what the card shows first (the server's SQLSTATE 40001).
bool isConflict(const ESqlError &error)
{
    return error.nativeCode() == u"40001"_s;
}

// Without an environment or its parameter service the setting's built-in default decides.
QString openCardEventSetting()
{
    IrParams *params = RootEnv() ? RootEnv()->service<IrParams>() : nullptr;
    return params ? ReadSetting(*params, settings::kOpenCardEvent)
                  : QString::fromUtf16(settings::kOpenCardEvent.defaultValue);
}

} // namespace

// An unnamed machine gives "localhost", so the letters do not get an empty host.
QString NoticeHost()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? u"localhost"_s : name;
}

// Members are tied to their names as text: renaming a member leaves the text as it was, and the
// compiler does not notice the difference.
void TWizCardForm::describe(ClassBuilder<TWizCardForm> &c)
{
    c.prop(u"DocAdminForm"_s, &TWizCardForm::DocAdminForm, &TWizCardForm::SetDocAdminForm);
    c.field(u"NextStateBtn"_s, &TWizCardForm::NextStateBtn);
    c.field(u"Shape1c"_s, &TWizCardForm::Shape1c);
    c.field(u"NextStatePanel"_s, &TWizCardForm::NextStatePanel);
    c.field(u"EventsSplitter"_s, &TWizCardForm::EventsSplitter);
    c.field(u"OperPanel"_s, &TWizCardForm::OperPanel);
    c.field(u"AllGridsPanel"_s, &TWizCardForm::AllGridsPanel);
    c.field(u"CardPageControl"_s, &TWizCardForm::CardPageControl);
    c.field(u"EventsTabSheet"_s, &TWizCardForm::EventsTabSheet);
    c.field(u"BasedTabSheet"_s, &TWizCardForm::BasedTabSheet);
    c.field(u"EventsPanel"_s, &TWizCardForm::EventsPanel);
    c.field(u"EventsGroupBox"_s, &TWizCardForm::EventsGroupBox);
    c.field(u"EventsDBGrid"_s, &TWizCardForm::EventsDBGrid);
    c.field(u"NextEventsSplitter"_s, &TWizCardForm::NextEventsSplitter);
    c.field(u"NextEventsDBGrid"_s, &TWizCardForm::NextEventsDBGrid);
    c.field(u"BasedPanel"_s, &TWizCardForm::BasedPanel);
    c.field(u"ChildDBGrid"_s, &TWizCardForm::ChildDBGrid);
    c.field(u"AddSendersMI"_s, &TWizCardForm::AddSendersMI);
    c.method<&TWizCardForm::FormShow>(u"FormShow"_s);
    c.method<&TWizCardForm::FormClose>(u"FormClose"_s);
    c.method<&TWizCardForm::FormCreate>(u"FormCreate"_s);
    c.method<&TWizCardForm::NextStateBtnClick>(u"NextStateBtnClick"_s);
    c.method<&TWizCardForm::WizNextMIClick>(u"WizNextMIClick"_s);
    c.method<&TWizCardForm::NextEventsDBGridDblClick>(u"NextEventsDBGridDblClick"_s);
    c.method<&TWizCardForm::PopupMenuPopup>(u"PopupMenuPopup"_s);
    c.method<&TWizCardForm::AddSendersMIClick>(u"AddSendersMIClick"_s);
    c.method<&TWizCardForm::WizCopyRecMIClick>(u"WizCopyRecMIClick"_s);
    c.method<&TWizCardForm::CardPageControlChange>(u"CardPageControlChange"_s);
    c.method<&TWizCardForm::CardPageControlChanging>(u"CardPageControlChanging"_s);
    c.method<&TWizCardForm::CardPageControlMouseDown>(u"CardPageControlMouseDown"_s);
    c.method<&TWizCardForm::CardPageControlMouseUp>(u"CardPageControlMouseUp"_s);
    c.method<&TWizCardForm::EventsSplitterDblClick>(u"EventsSplitterDblClick"_s);
    c.method<&TWizCardForm::ResolutionAfterPost>(u"ResolutionAfterPost"_s);
    c.method<&TWizCardForm::EventsTableAfterScroll>(u"EventsTableAfterScroll"_s);
    c.method<&TWizCardForm::CardListPostError>(u"CardListPostError"_s);
}

// The order is the precedence: MCardDM wins over LCardDM, and that over CardDM. A component with
// the right name but another class is passed over.
TComponent *TWizCardForm::CardModule() const
{
    for (const QString &name : {u"MCardDM"_s, u"LCardDM"_s, u"CardDM"_s})
        if (auto *module = dynamic_cast<TCardDM *>(FindGlobalComponent(name)))
            return module;
    return nullptr;
}

// A grid that has a source keeps it, so the call can be repeated. Without a module the grid stays
// unbound until the next call, which FormShow makes.
void TWizCardForm::BindToCardModule(TKIVDBGrid *grid, const QString &sourceName)
{
    if (!grid || grid->GetDataSource())
        return;
    TComponent *module = CardModule();
    if (auto *source
        = module ? dynamic_cast<TDataSource *>(module->FindComponent(sourceName)) : nullptr)
        grid->SetDataSource(source);
}

void TWizCardForm::Init()
{
    inherited::Init();
    // In the designer the grids are not bound to live data and no handlers are set.
    if (ComponentState().contains(csDesigning))
        return;
    BindGrids();
    if (EventsDBGrid) {
        EventsDBGrid->SetHiddenFields(u"SENDER_NAME"_s);
        EventsDBGrid->SetReadOnlyFields(u"*;EVENT_NAME;SENDER_NAME"_s);
    }
    if (NextEventsDBGrid)
        NextEventsDBGrid->SetReadOnlyFields(u"*;EVENT_NAME;SENDER_NAME"_s);
    OnClose = TCloseEvent(MakeMethod<&TWizCardForm::FormClose>(this));
    if (WizNextAction)
        WizNextAction->OnExecute = TNotifyEvent(MakeMethod<&TWizCardForm::WizNextMIClick>(this));
}

void TWizCardForm::BindGrids()
{
    BindToCardModule(EventsDBGrid, u"EventDS"_s);
    BindToCardModule(NextEventsDBGrid, u"NextEventsDS"_s);
    BindToCardModule(ChildDBGrid, u"ChildDS"_s);
}

void TWizCardForm::Notification(TComponent *component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation != opRemove)
        return;
    // FormShow and LinkSource ask for these notices. Without clearing the pointers here, a list
    // freed before the card would be used after its end, for one by releaseEvents.
    for (TKIVDataSource **source : {&m_eventsSource, &m_nextEventsSource, &m_childSource})
        if (component == *source)
            *source = nullptr;
    // Kept apart from the loop because this source comes from a data set's master link and has the
    // plain TDataSource type.
    if (component == m_statesSource)
        m_statesSource = nullptr;
    for (TDataSet **dataSet : {&m_events, &m_nextEvents, &m_child, &m_states, &m_document})
        if (component == *dataSet)
            *dataSet = nullptr;
}

// With no active page OpenActivePageLists links nothing, so a fresh card reads no tab's lists
// until the user picks a tab.
void TWizCardForm::FormCreate(TObject *)
{
    if (CardPageControl)
        CardPageControl->SetActivePage(nullptr);
}

// The panel's visibility is the state itself. A form without the panel counts as expanded.
bool TWizCardForm::GridsCollapsed() const
{
    return AllGridsPanel && !AllGridsPanel->Visible();
}

// One missing or closed list makes it false; EventsTableAfterScroll, ResolutionAfterPost and the
// double click then do nothing.
bool TWizCardForm::AllListsOpen() const
{
    // The lists a transition works on; the attachments open with their own tab.
    for (TDataSet *dataSet : {m_events, m_nextEvents, m_states, m_document})
        if (!dataSet || !dataSet->Active())
            return false;
    return true;
}

// The form itself is the linked control. The free notice is asked for first, so that Notification
// can clear the pointer if the source goes before the card.
void TWizCardForm::LinkSource(TDataSource *source, bool link)
{
    if (source)
        source->FreeNotification(this);
    LinkDataSourceControl(source, this, link);
}

void TWizCardForm::FormShow(TObject *sender)
{
    // Opening and positioning the lists below scrolls them; m_showing keeps EventsTableAfterScroll
    // out until the card is complete.
    withFlag(m_showing, [&] {
        inherited::FormShow(sender);
        m_guard = false;
        // The resolutions take three fifths of the group box: 500 wide gives 300, the division
        // being a whole-number one.
        if (EventsDBGrid && EventsGroupBox)
            EventsDBGrid->SetWidth(EventsGroupBox->Width() * 3 / 5);
        for (TPanel *panel : {EventsPanel, BasedPanel})
            if (panel)
                panel->SetAlign(alClient);
        if (EventsSplitter)
            EventsSplitter->OnDblClick
                = TNotifyEvent(MakeMethod<&TWizCardForm::EventsSplitterDblClick>(this));
        // Zero means the grids have not been collapsed yet. CollapseGrids stores the height there,
        // so a card shown again keeps the layout the user left.
        if (m_savedHeight == 0)
            CollapseGrids();

        // A step read before its card module binds when it shows.
        BindGrids();
        m_childSource = kivSourceOf(ChildDBGrid);
        m_eventsSource = kivSourceOf(EventsDBGrid);
        m_nextEventsSource = kivSourceOf(NextEventsDBGrid);
        m_child = DataSetOf(m_childSource);
        m_events = DataSetOf(m_eventsSource);
        m_nextEvents = DataSetOf(m_nextEventsSource);
        // The rest of the chain is found through the master links: the resolutions' master is the
        // state list, whose own master is the document list. A missing link leaves everything
        // above it nil.
        m_statesSource = m_events ? m_events->DataSource() : nullptr;
        m_states = DataSetOf(m_statesSource);
        m_document = m_states ? DataSetOf(m_states->DataSource()) : nullptr;
        for (TDataSet *dataSet : {m_child, m_events, m_nextEvents, m_states, m_document})
            if (dataSet)
                dataSet->FreeNotification(this);
        // Lists already open belong to a window behind the card, and FormClose opens them again.
        // The addresses of the fields are kept, not the data sets, so that a list freed meanwhile
        // is seen as nil. States come before their details.
        m_foundOpen.clear();
        for (TDataSet **slot : {&m_states, &m_events, &m_nextEvents, &m_child})
            if (*slot && (*slot)->Active())
                m_foundOpen.push_back(slot);

        // Details standing open over a closed state list are closed before that list is linked.
        if (m_states && !m_states->Active())
            for (TDataSet *dataSet : {m_events, m_nextEvents})
                CloseIfActive(dataSet);
        LinkSource(m_statesSource, true);
        if (TField *base = fieldOf(m_states, u"BASEID"_s); base && !base->IsNull())
            m_states->Locate(u"ID"_s, base->Value(), {});
        // SELRECEIV of the current state decides whether the next events may be edited; a value
        // other than "T", or no field, makes their grid read-only.
        m_selectable = FieldStrEquals(fieldOf(m_states, u"SELRECEIV"_s), u"T"_s);
        if (NextEventsDBGrid)
            NextEventsDBGrid->SetReadOnly(!m_selectable);
        // The handlers are set before the resolutions are linked below, so they are in place for
        // the first row the user can touch.
        if (m_events) {
            m_events->BeforeScroll = {};
            m_events->AfterScroll
                = TDataSetNotifyEvent(MakeMethod<&TWizCardForm::EventsTableAfterScroll>(this));
            m_events->AfterPost
                = TDataSetNotifyEvent(MakeMethod<&TWizCardForm::ResolutionAfterPost>(this));
        }
        for (TDataSet *dataSet : {m_events, m_nextEvents})
            if (dataSet)
                dataSet->OnPostError
                    = TDataSetErrorEvent(MakeMethod<&TWizCardForm::CardListPostError>(this));
        // Collapsed grids show no rows, so their page is linked later, by ReopenGrids.
        if (!GridsCollapsed())
            OpenActivePageLists();
        LinkSource(m_eventsSource, true);
        LinkSource(m_nextEventsSource, true);
        // Comes after the links because it reads the document number from the current state and
        // may refresh the resolutions.
        readAcknowledgement();
        if (m_docAdminForm) {
            if (EventsDBGrid)
                EventsDBGrid->SetReadOnly(true);
            if (NextStateBtn)
                NextStateBtn->SetVisible(true);
            showAdminMove();
        }
    });
}

void TWizCardForm::showAdminMove()
{
    if (!m_docAdminForm)
        return;
    // A resolution that leads nowhere gives the administrator nothing to move to; the server
    // refuses the move to a user without the right, the button follows the session's records.
    if (NextStateBtn) {
        // Without an access service the button is allowed. It still needs a NEXTSTATE other than
        // 0: a missing field counts as 0 and leaves the button disabled.
        IAccessObjects *access = ApplicationAccessObjects();
        const bool allowed = !access
            || access->IsAllowed(NextStateBtn, NextStateBtn->Caption(), TKIVDBGrid::kEditCode);
        NextStateBtn->SetEnabled(allowed && FieldAsInt(fieldOf(m_events, u"NEXTSTATE"_s), 0) != 0);
    }
    if (NextStatePanel)
        NextStatePanel->SetCaption(FieldAsString(fieldOf(m_events, u"NEXTSTATENAME"_s)));
}

void TWizCardForm::ReadCardAgain()
{
    // Rows being typed are dropped, details before their master, so that the refreshes below have
    // no half-typed row to store.
    for (TDataSet *dataSet : {m_nextEvents, m_events, m_states})
        if (dataSet && dataSet->Active() && isEditMode(dataSet->State()))
            dataSet->Cancel();
    std::vector<TDataSet *> open;
    // Noted before the refresh, which may close the details; a list that was closed beforehand
    // stays closed.
    for (TDataSet *dataSet : {m_states, m_events, m_nextEvents})
        if (dataSet && dataSet->Active())
            open.push_back(dataSet);
    const auto reopen = [&open](TDataSet *dataSet) {
        if (dataSet && !dataSet->Active()
            && std::find(open.begin(), open.end(), dataSet) != open.end())
            dataSet->Open();
    };
    // The refreshes move through the lists, and m_guard keeps the card from taking that for the
    // user's work.
    withFlag(m_guard, [&] {
        // Read again, a master lets its lists go: they open again, master first.
        rerunDocuments(m_document);
        if (m_states && m_states->Active())
            RefreshDataSet(m_states);
        reopen(m_states);
        // The refresh keeps the state the card stood on; the newest is the one the document is in.
        if (m_states && m_states->Active())
            m_states->First();
        reopen(m_events);
        reopen(m_nextEvents);
    });
    // The card may now stand on another state, so the right to edit the next events and the
    // administrator's button are worked out afresh.
    m_selectable = FieldStrEquals(fieldOf(m_states, u"SELRECEIV"_s), u"T"_s);
    if (NextEventsDBGrid)
        NextEventsDBGrid->SetReadOnly(!m_selectable);
    showAdminMove();
}

// Other errors leave here with their text unchanged. A conflict gets a second line saying what was
// lost, and the card is read again later.
void TWizCardForm::CardListPostError(TDataSet *dataSet, EDatabaseError *error, TDataAction &)
{
    auto *refusal = dynamic_cast<ESqlError *>(error);
    if (!refusal || !isConflict(*refusal) || !dataSet)
        return;
    // The card's state was left meanwhile: what was typed on it cannot be stored there.
    TField *chosen = dataSet == m_events ? dataSet->FindField(u"ETYPEID"_s) : nullptr;
    // The resolution is named only when the failed post changed ETYPEID in the resolution list. A
    // refused row of the next events gets the general sentence.
    const QString choice = chosen && chosen->Value() != chosen->OldValue()
        ? FieldAsString(dataSet->FindField(u"EVENT_NAME"_s))
        : QString();
    const QString lost = choice.isEmpty()
        ? u"Карточка прочитана заново; изменения не сохранены."_s
        : u"Карточка прочитана заново; выбранная резолюция «%1» не сохранена."_s.arg(choice);
    error->setMessage(error->message() + u'\n' + lost);
    // Read once the post that failed is over: the grid that posted (Down, Ctrl+S) is still inside
    // its key, and lists read again under it lost their columns. "Далее" reads at once.
    if (m_readAgainPending)
        return;
    // Several refusals before the deferred call runs lead to one reading.
    m_readAgainPending = true;
    // The card may be freed before the call is run, so the call holds it weakly.
    const WeakRef<TWizCardForm> self(this);
    postDeferredCall(QCoreApplication::instance(), [self] {
        guardEntryPoint([&] {
            // The flag is tested again because PostCardLists may have read the card at once in the
            // meantime; the queued call then has nothing to do.
            if (self && self->m_readAgainPending)
                self->readAgainKeepingTheRefusal();
        });
    });
}

void TWizCardForm::readAgainKeepingTheRefusal()
{
    // Cleared before the reading, so that a call still queued does not repeat it.
    m_readAgainPending = false;
    try {
        ReadCardAgain();
    } catch (const Exception &) {
        // The refusal is what the user is told.
    }
}

void TWizCardForm::readAcknowledgement()
{
    // The setting "0" switches the question off before the server is asked.
    if (openCardEventSetting() == u"0"_s)
        return;
    TField *base = fieldOf(m_states, u"BASEID"_s);
    if (!base || base->IsNull())
        return;
    const int document = base->AsInteger();
    bool read = true;
    {
        OwnedPtr<TDataSet> test = openSelectProc(u"FP_TESTVIEWDOC"_s, QString::number(document));
        // No data set or no row counts as read, so the question comes only on a clear "not
        // viewed". The block frees the data set before the dialog opens.
        read = !test || test->IsEmpty() || FieldAsBool(test->FindField(u"VIEWFLAG"_s), false);
    }
    if (read || AskYesNo(u"Известить об ознакомлении с документом?"_s) != IDYES)
        return;
    execStatement(SetViewFlagStatement(document));
    // The acknowledgement was stored by a statement of its own, so the list learns of it by being
    // read again.
    RefreshDataSet(m_events);
}

void TWizCardForm::FormClose(TObject *sender, TCloseAction &action)
{
    inherited::FormClose(sender, action);
    // Details are unlinked before their masters, in the order LinkedSources gives.
    for (TDataSource *source : LinkedSources())
        LinkDataSourceControl(source, this, false);
    releaseEvents();
    // The last link gone, a source closes its list, though the window still shows it; read again,
    // it shows what the card stored.
    for (TDataSet **slot : m_foundOpen)
        if (*slot && !(*slot)->Active())
            (*slot)->Open();
    m_foundOpen.clear();
}

void TWizCardForm::BeforeDestruction()
{
    // Covers a card freed without being closed. After FormClose it finds none of its handlers and
    // changes nothing.
    releaseEvents();
    inherited::BeforeDestruction();
}

void TWizCardForm::releaseEvents()
{
    // The module outlives the card: its lists must not call a card that is gone.
    const TDataSetErrorEvent postError(MakeMethod<&TWizCardForm::CardListPostError>(this));
    // A handler is removed only when it is this card's: one set by another card on the same module
    // stays in place.
    for (TDataSet *dataSet : {m_events, m_nextEvents})
        if (dataSet && dataSet->OnPostError == postError)
            dataSet->OnPostError = {};
    if (!m_events)
        return;
    const TDataSetNotifyEvent scroll(MakeMethod<&TWizCardForm::EventsTableAfterScroll>(this));
    const TDataSetNotifyEvent post(MakeMethod<&TWizCardForm::ResolutionAfterPost>(this));
    if (m_events->AfterScroll == scroll)
        m_events->AfterScroll = {};
    if (m_events->AfterPost == post)
        m_events->AfterPost = {};
}

// The order matters to both callers: the next events come before the resolutions, and those before
// the states. Entries may be nil.
QList<TDataSource *> TWizCardForm::LinkedSources() const
{
    return {m_nextEventsSource, m_eventsSource, m_statesSource, m_childSource};
}

void TWizCardForm::EventsTableAfterScroll(TDataSet *)
{
    // Scrolls caused by the card's own reading are ignored; only the user's movement reaches the
    // width below.
    if (m_guard || m_showing || !AllListsOpen())
        return;
    if (EventsDBGrid && EventsGroupBox)
        EventsDBGrid->SetWidth(EventsGroupBox->Width() * 3 / 5);
}

void TWizCardForm::refreshResolution()
{
    // The list's statement stores the choice; what it leads to is the server's answer.
    TField *id = fieldOf(m_events, u"ID"_s);
    TField *sender = fieldOf(m_events, u"SENDER"_s);
    TField *type = fieldOf(m_events, u"TYPEID"_s);
    if (!id || !sender || !type)
        return;
    // The three values together name the row. They are copied before the refresh, after which the
    // list may stand on another row.
    const Variant key = VarArrayOf({id->Value(), sender->Value(), type->Value()});
    withFlag(m_guard, [&] {
        RefreshDataSet(m_events);
        m_events->Locate(u"ID;SENDER;TYPEID"_s, key, {});
    });
}

// Post fires ResolutionAfterPost, which returns at once under m_guard; without it the correction
// would ask the user the same question again. The resolution list must be open.
void TWizCardForm::postResolutionGuarded(const std::function<void(TDataSet *)> &change)
{
    withFlag(m_guard, [&] {
        m_events->Edit();
        change(m_events);
        m_events->Post();
    });
}

void TWizCardForm::ResolutionAfterPost(TDataSet *)
{
    if (m_guard || !AllListsOpen())
        return;
    // A row being typed in the next events is stored first, since reading the resolutions again
    // can move their details.
    PostIfEditing(m_nextEvents);
    refreshResolution();
    CardPosted posted;
    // Tested again because the post and the refresh above may have closed a list.
    posted.listsOpen = AllListsOpen();
    posted.nextState = FieldAsInt(fieldOf(m_events, u"NEXTSTATE"_s), 0);
    posted.gotoAdmin = FieldStrEquals(fieldOf(m_states, u"GOTOADMIN"_s), u"T"_s);
    const CardQuestion question = CardQuestionOf(posted);
    if (question == CardQuestion::None)
        return;
    const QString name = FieldAsString(fieldOf(m_events, u"NEXTSTATENAME"_s));
    if (AskYesNo(CardQuestionText(question, name)) == IDYES) {
        MoveToNextState();
        return;
    }
    // Tells PostCardLists, which may have started this post, that the wizard must stay on the
    // card.
    m_declined = true;
    // The type goes back to the one in EVTID and the date is emptied, so the row no longer carries
    // the declined choice.
    postResolutionGuarded([](TDataSet *events) {
        events->FieldByName(u"ETYPEID"_s)->SetValue(events->FieldByName(u"EVTID"_s)->Value());
        events->FieldByName(u"ADATE"_s)->Clear();
    });
    // The row still shows the state the declined choice led to.
    refreshResolution();
}

// Stores the rows being typed before the wizard goes on. False means the card stays or is already
// leaving: a move was declined, a transition closed the card, or the card was freed.
bool TWizCardForm::PostCardLists()
{
    m_declined = false;
    const WeakRef<TWizCardForm> self(this);
    for (TDataSource *source : LinkedSources()) {
        TDataSet *dataSet = DataSetOf(source);
        if (!dataSet || !dataSet->Active() || !isEditMode(dataSet->State()))
            continue;
        try {
            // Ending the edit can post the row and so run ResolutionAfterPost, with its question
            // and even the whole move, before this call returns.
            dataSet->CheckBrowseMode();
        } catch (const ESqlError &e) {
            // The card's state was left meanwhile: it shows the one the document is in.
            if (self && isConflict(e))
                readAgainKeepingTheRefusal();
            throw;
        }
        // `self` is tested first: if the card was freed during the post, its members may not be
        // read.
        if (!self || m_declined || ModalResult() != mrNone)
            return false;
    }
    return true;
}

void TWizCardForm::WizNextMIClick(TObject *sender)
{
    if (PostCardLists())
        inherited::WizNextMIClick(sender);
}

void TWizCardForm::NextStateBtnClick(TObject *)
{
    // The resolution may have changed since the button was enabled, so the next state is looked up
    // again.
    if (FieldAsInt(fieldOf(m_events, u"NEXTSTATE"_s), 0) == 0)
        return;
    const QString name = NextStatePanel ? NextStatePanel->Caption() : QString();
    if (AskYesNo(CardQuestionText(CardQuestion::MoveOn, name)) == IDYES)
        MoveToNextState();
}

void TWizCardForm::MoveToNextState()
{
    // The choice rests on three facts: whether the lists are open, whether the state hands the
    // document to the administrator, and whether this is the administrator's form.
    const CardMove move = CardMoveOf(
        AllListsOpen(), FieldStrEquals(fieldOf(m_states, u"GOTOADMIN"_s), u"T"_s), m_docAdminForm);
    if (move == CardMove::Nothing)
        return;
    if (move == CardMove::RefreshAndClose) {
        rerunDocuments(m_document);
        closeCard();
    } else {
        // A refused insert raises from here, so the document's next state stays as it is, and
        // neither the refresh nor the save below is reached.
        InsertNextState();
        ClearDocumentNextState();
        // The list shows each document's state: the one left stayed in the row.
        rerunDocuments(m_document);
    }
    // Comes last, when the new state and the document row are both posted, so one save takes them
    // together.
    saveMove();
}

void TWizCardForm::saveMove()
{
    // The module's own commit would leave the connections uncommitted while saving by hand:
    // the user's save, without a second question.
    if (TMainDM *module = MainDM()) {
        // A disabled action means no save is made here; the function returns without trying the
        // transaction service.
        if (module->CommitAction && module->CommitAction->Enabled())
            module->CommitActionExecute(nullptr);
        return;
    }
    // Without the main module the transaction service commits directly.
    if (IrTrnCtrl *transactions = RootEnv() ? RootEnv()->service<IrTrnCtrl>() : nullptr)
        transactions->Commit();
}

void TWizCardForm::InsertNextState()
{
    if (!m_states || !m_events)
        return;
    // Read before Insert: the new row moves the state list, and the resolutions that carry
    // NEXTSTATE follow it.
    const int newState = FieldAsInt(fieldOf(m_events, u"NEXTSTATE"_s), 0);
    std::exception_ptr refused;
    bool conflict = false;
    {
        const IInterfacePtr controlsOff = DisableControlsGuard(m_states, true);
        // Both values are copied from the state being left: its ID to find it again for the
        // letters, its document for the new row.
        const Variant left = m_states->FieldByName(u"ID"_s)->Value();
        TField *base = m_states->FindField(u"BASEID"_s);
        const Variant document = base ? base->Value() : Variant::null();
        m_states->Insert();
        m_states->FieldByName(u"TYPEID"_s)->SetAsInteger(newState);
        // A new state belongs to the document of the state left.
        if (base && base->IsNull())
            base->SetValue(document);
        try {
            m_states->Post();
        } catch (const ESqlError &e) {
            // Takes the unposted row away. The refusal is kept, not raised here, because the card
            // must be read again after the controls are back on.
            m_states->Cancel();
            conflict = isConflict(e);
            refused = std::current_exception();
        } catch (...) {
            // Errors of other kinds drop the row and leave at once, without reading the card
            // again.
            m_states->Cancel();
            throw;
        }
        if (!refused) {
            // Letters are governed by the state left, not the new one. Leaving state 7 for type 3,
            // the list goes back to row 7; if its NOTIFYMAIL is "T", its next events supply the
            // recipients and 3 selects among them.
            m_states->First();
            if (m_states->Locate(u"ID"_s, left, {})
                && FieldStrEquals(m_states->FindField(u"NOTIFYMAIL"_s), u"T"_s))
                SendNoticeLetters(newState);
        }
    }
    if (refused) {
        // A refused move leaves the card on the state it showed, with its resolutions; when
        // another user moved the document first, on the state it is in now (the lists' controls
        // back on, so that the resolutions follow).
        if (conflict)
            readAgainKeepingTheRefusal();
        // Raised again with its own type and text, so callers see the server's refusal; closeCard
        // below is not reached.
        std::rethrow_exception(refused);
    }
    closeCard();
}

void TWizCardForm::ClearDocumentNextState()
{
    if (!m_document)
        return;
    {
        const IInterfacePtr controlsOff = DisableControlsGuard(m_document, true);
        TField *next = fieldOf(m_document, u"NEXTSTATE"_s);
        // A required field cannot be emptied, so it keeps its value; a field already null starts
        // no edit.
        if (next && !next->IsNull() && !next->Required()) {
            m_document->Edit();
            next->Clear();
        }
        // Also stores an edit of the document row that was open before this call.
        PostIfEditing(m_document);
    }
    closeCard();
}

// May run twice in one move, from InsertNextState and ClearDocumentNextState; a result already set
// is kept.
void TWizCardForm::closeCard()
{
    // The transition ends the step and the scenario; nothing is asked about leaving.
    if (ModalResult() == mrNone)
        SetModalResult(mrCancel);
    Close();
}

void TWizCardForm::SendNoticeLetters(int newState)
{
    if (!m_document || !m_nextEvents)
        return;
    const int docType = FieldAsInt(fieldOf(m_document, u"DOCTYPEID"_s), 0);
    QByteArray templateBytes;
    {
        // Document type 12 gives the text "12, " followed by the template number. Without an IMAGE
        // blob the template stays empty and the letters are still made.
        OwnedPtr<TDataSet> documents = openSelectProc(u"FP_DOCUMENTS"_s,
            QString::number(docType) + u", "_s + QString::number(kNoticeTemplateId));
        auto *image
            = documents ? dynamic_cast<TBlobField *>(documents->FindField(u"IMAGE"_s)) : nullptr;
        if (image)
            templateBytes = CompressedBlobToString(image);
    }
    OwnedPtr<TDataSet> letters(NewProcListDataSet(nullptr));
    OwnedPtr<TDataSet> recipients(NewProcListDataSet(nullptr));
    if (!letters || !recipients)
        return;
    SetDataSetListID(letters.get(), u"письмо"_s);
    letters->Open();
    // A second data set with the same list, parameters and master is walked, so the row the card
    // shows in its own next events does not move.
    SetDataSetListID(recipients.get(), GetDataSetListID(m_nextEvents));
    SetSelectProcParams(recipients.get(), GetSelectProcParams(m_nextEvents));
    if (TDataSource *master = m_nextEvents->DataSource())
        SetMasterSource(recipients.get(), master, MasterFields::Keep);
    const IInterfacePtr controlsOff = DisableControlsGuard(m_nextEvents, true);
    recipients->Open();

    NoticeDocument document;
    document.id = FieldAsInt(fieldOf(m_document, u"ID"_s), 0);
    document.docTypeId = docType;
    document.rootId = FieldAsString(fieldOf(m_document, u"ROOTID"_s));
    if (TField *date = fieldOf(m_document, u"DOCDATE"_s); date && !date->IsNull())
        document.docDate = toQDate(date->AsDateTime());
    QList<NoticeJob> offered;
    // Rows whose ID is 0 are collected first, because each letter gets the full list of offered
    // jobs. A missing ID counts as -1 and is left out.
    for (recipients->First(); !recipients->Eof(); recipients->Next())
        if (FieldAsInt(recipients->FindField(u"ID"_s), -1) == 0)
            offered.append({FieldAsInt(recipients->FindField(u"EVTID"_s), 0),
                FieldAsString(recipients->FindField(u"JOBNAME"_s))});
    const QString host = NoticeHost();
    for (recipients->First(); !recipients->Eof(); recipients->Next()) {
        const QString email = FieldAsString(recipients->FindField(u"EMAIL"_s)).trimmed();
        // With newState 3 a row is written to when its NEWSTATE is 3 and its EMAIL is more than
        // blanks. A missing NEWSTATE counts as 0.
        if (email.isEmpty() || FieldAsInt(recipients->FindField(u"NEWSTATE"_s), 0) != newState)
            continue;
        NoticeRecipient recipient;
        recipient.typeId = FieldAsInt(recipients->FindField(u"TYPEID"_s), 0);
        recipient.name1 = FieldAsString(recipients->FindField(u"Name1"_s));
        recipient.name2 = FieldAsString(recipients->FindField(u"Name2"_s));
        recipient.name3 = FieldAsString(recipients->FindField(u"Name3"_s));
        const NoticeLetter letter
            = ExpandNoticeLetter(templateBytes, document, recipient, offered, host);
        // A letter is a row inserted into the open letter list; this function does no sending
        // itself.
        letters->Insert();
        letters->FieldByName(u"RECIPIENT"_s)->SetAsString(email);
        letters->FieldByName(u"LETTERTEXT"_s)->SetAsString(letter.text);
        letters->Post();
    }
}

// Gives every resolution shown the type whose name begins with the same word as the clicked job,
// where there is one. It acts only on a row whose ID is 0.
void TWizCardForm::NextEventsDBGridDblClick(TObject *)
{
    if (!m_events || !m_nextEvents || !AllListsOpen()
        || FieldAsInt(m_nextEvents->FindField(u"ID"_s), -1) != 0)
        return;
    const QString job = firstWord(FieldAsString(m_nextEvents->FindField(u"JOBNAME"_s)));
    TField *lookupField = m_events->FindField(u"EVENT_NAME"_s);
    TDataSet *types = lookupField ? lookupField->LookupDataSet() : nullptr;
    if (!types)
        return;
    // Each pair is a parameter of the lookup list and the resolution field that fills it; CEVTID
    // takes the value of ETYPEID, the others share their name.
    const std::pair<const char16_t *, const char16_t *> params[] = {{u"CEVTID", u"ETYPEID"},
        {u"DOCTYPEID", u"DOCTYPEID"}, {u"STATETYPEID", u"STATETYPEID"}, {u"SENDER", u"SENDER"}};
    // The list looks up the names of every resolution shown: it gets its own parameters back.
    struct Saved
    {
        IrDataItem *item;
        Variant value;
        TFieldType type;
    };
    std::vector<Saved> saved;
    for (const auto &param : params)
        if (IrDataItem *item = GetDataSetParam(types, QString::fromUtf16(param.first)))
            saved.push_back({item, item->GetValue(), item->GetDataType()});
    // The loop posts several rows; m_guard holds back the question that each post would otherwise
    // raise.
    withFlag(m_guard, [&] {
        types->Open();
        for (m_events->First(); !m_events->Eof(); m_events->Next()) {
            for (const auto &[param, field] : params) {
                TField *value = m_events->FieldByName(QString::fromUtf16(field));
                SetParamValue(types, QString::fromUtf16(param), value->Value(), value->DataType());
            }
            // The types on offer depend on the row, so they are read again for each resolution
            // before the search.
            RefreshDataSet(types);
            for (types->First(); !types->Eof(); types->Next()) {
                // For the job "Юрист 2" the type "Юрист согласен" matches, both giving "Юрист";
                // the first match is taken. A resolution without a match stays unchanged.
                if (firstWord(FieldAsString(types->FindField(u"EVENTNAME"_s))) != job)
                    continue;
                m_events->Edit();
                m_events->FieldByName(u"ETYPEID"_s)
                    ->SetValue(types->FieldByName(u"EVTID"_s)->Value());
                m_events->Post();
                break;
            }
        }
        for (const Saved &back : saved) {
            back.item->SetDataType(back.type);
            back.item->SetValue(back.value);
        }
        // Read once more with its own parameters, so that the names in the grid resolve for every
        // row again.
        RefreshDataSet(types);
    });
    // Called by hand after the guard is off: the whole run of posts gets one question.
    ResolutionAfterPost(m_events);
}

void TWizCardForm::PopupMenuPopup(TObject *)
{
    const bool active = NextEventsDBGrid && ActiveControl() == NextEventsDBGrid;
    // With the list closed or the field missing, -1 stands for "no row", distinct from the 0 that
    // the double click looks for.
    const int id = FieldAsInt(fieldOf(m_nextEvents, u"ID"_s), -1);
    const CardPopup popup
        = CardPopupOf(active && m_nextEvents, id, m_nextEvents && m_nextEvents->Eof());
    if (CopyRecAction)
        CopyRecAction->SetEnabled(popup.copyRecEnabled);
    if (AddSendersMI)
        AddSendersMI->SetVisible(popup.addSendersVisible);
}

void TWizCardForm::WizCopyRecMIClick(TObject *sender)
{
    // The menu's test is made again, since the handler may be called without the menu having been
    // opened. The end-of-list argument matters only to the other answer, so it is simply false.
    const bool active = NextEventsDBGrid && ActiveControl() == NextEventsDBGrid;
    if (CardPopupOf(active && m_nextEvents, FieldAsInt(fieldOf(m_nextEvents, u"ID"_s), -1), false)
            .copyRecEnabled)
        inherited::WizCopyRecMIClick(sender);
}

void TWizCardForm::AddSendersMIClick(TObject *)
{
    TField *base = fieldOf(m_states, u"BASEID"_s);
    TField *stateType = fieldOf(m_nextEvents, u"STATETYPEID"_s);
    TField *docType = fieldOf(m_nextEvents, u"DOCTYPEID"_s);
    // The statement needs all three numbers. A null would read as 0 and create events for a
    // document or type not meant.
    if (!base || !stateType || !docType || base->IsNull() || stateType->IsNull()
        || docType->IsNull())
        return;
    // Option 1 of the list's location control marks the list as updated for the data layer.
    if (auto *desc = QueryObjectInterface<ITableDesc>(m_nextEvents))
        desc->SetFlag(dfUpdated, true);
    execStatement(
        CardEventsCreateStatement(base->AsInteger(), stateType->AsInteger(), docType->AsInteger()));
    // The rows were created by a separate statement and appear in the grid only after this
    // reading.
    RefreshDataSet(m_nextEvents);
}

// The splitter's Enabled doubles as the mark for "expanded". A second call returns here, so the
// collapsed height cannot overwrite the saved one.
void TWizCardForm::CollapseGrids()
{
    if (!EventsSplitter || !EventsSplitter->Enabled() || !OperPanel)
        return;
    EventsSplitter->SetEnabled(false);
    if (AllGridsPanel)
        AllGridsPanel->SetVisible(false);
    m_savedHeight = OperPanel->Height();
    OperPanel->SetHeight(kCollapsedGridsHeight);
    // The panels are stacked by their Top: a splitter at 200 with height 4 puts the panel at 204,
    // and the buttons go below that.
    OperPanel->SetTop(EventsSplitter->Top() + EventsSplitter->Height());
    if (ButtomPanel)
        ButtomPanel->SetTop(OperPanel->Top() + OperPanel->Height());
}

void TWizCardForm::ReopenGrids()
{
    if (!OperPanel || !GridsCollapsed())
        return;
    // The height is given back before the tops are worked out, because the button panel's place
    // depends on it.
    if (m_savedHeight > 0)
        OperPanel->SetHeight(m_savedHeight);
    if (EventsSplitter) {
        EventsSplitter->SetEnabled(true);
        EventsSplitter->SetTop(OperPanel->Top() - EventsSplitter->Height());
    }
    if (AllGridsPanel)
        AllGridsPanel->SetVisible(true);
    if (ButtomPanel)
        ButtomPanel->SetTop(OperPanel->Top() + OperPanel->Height());
    // Lists left unlinked while the grids were hidden are linked now that they show.
    OpenActivePageLists();
}

void TWizCardForm::EventsSplitterDblClick(TObject *)
{
    CollapseGrids();
}

// At most one of the two panels shows; with no active page both are hidden.
void TWizCardForm::ShowActivePanel()
{
    TTabSheet *page = CardPageControl ? CardPageControl->ActivePage() : nullptr;
    if (EventsPanel)
        EventsPanel->SetVisible(page && page == EventsTabSheet);
    if (BasedPanel)
        BasedPanel->SetVisible(page && page == BasedTabSheet);
}

// The attachment list is linked only when its own tab is active, so it is not read for users who
// do not open it.
void TWizCardForm::OpenActivePageLists()
{
    TTabSheet *page = CardPageControl ? CardPageControl->ActivePage() : nullptr;
    if (page && page == EventsTabSheet) {
        LinkSource(m_eventsSource, true);
        LinkSource(m_nextEventsSource, true);
    } else if (page && page == BasedTabSheet) {
        LinkSource(m_childSource, true);
    }
}

void TWizCardForm::CardPageControlChange(TObject *)
{
    ShowActivePanel();
    OpenActivePageLists();
    ReopenGrids();
    // The click that switched the tab ends with a mouse-up; with the flag cleared it does not
    // collapse the grids just opened.
    m_tabPressed = false;
}

// Leaves the permission flag untouched, so the page change is not held back here.
void TWizCardForm::CardPageControlChanging(TObject *, bool &) { }

void TWizCardForm::CardPageControlMouseDown(TObject *, TMouseButton, TShiftState, int, int)
{
    m_tabPressed = true;
}

void TWizCardForm::CardPageControlMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    // A click on the tab already active brings no page change: the press sets the flag and the
    // release toggles the grids. After a switch the flag is already false and the release does
    // nothing.
    if (!m_tabPressed)
        return;
    m_tabPressed = false;
    if (GridsCollapsed())
        ReopenGrids();
    else
        CollapseGrids();
}

} // namespace kiv
