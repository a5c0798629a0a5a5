/*
 * Rebuilds an object window whenever the object table moves to a row that stands for another
 * object. Opening or scrolling the table compares the row's identifiers with the remembered ones
 * and, when they differ, sends AMUpdateClients to the client's form. UpdateClient then opens a
 * separate window, rebuilds this one or leaves it alone. A rebuild posts typed rows, frees the old
 * controls, remembers the new identifiers and only then runs the panel script and the form script.
 * Whether the content is shown or a hold is on decides if the list is read, and without a list
 * nothing is built. Permission columns are looked up once per data set and kept until it or the
 * field is freed.
 */
#include "shell/modules/kivobjdm.h"

#include "controls/accesscontrols.h"
#include "controls/kivctrls.h"
#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
#include "env/iapproots.h"
#include "env/scriptvalues.h"
#include "env/trootenv.h"
#include "foundation/kivco.h"
#include "foundation/kivlib.h"
#include "foundation/kivmsg.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/supports.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/kernel/postmessage.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tscreen.h"
#include "shell/login/sessionaccess.h"
#include "shell/windows/kivbasef.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// A nil data set, a missing column and a null value all read as the empty string, so callers
// cannot tell them apart and test only for emptiness.
QString columnText(TDataSet *dataSet, const QString &name)
{
    TField *field = dataSet ? dataSet->FindField(name) : nullptr;
    return field && !field->IsNull() ? field->AsString() : QString();
}

} // namespace

namespace {

// The height of the content panel under a client that is itself a whole-client splitter panel.
constexpr int kContentPanelHeight = 300;

// Whatever leaves the block: the held node component is released, unless the root is changing
// node (the change drops it) or is gone.
class TNodeHold
{
public:
    TNodeHold(IrAppRoot *root, TComponent *node)
        : m_rootObject(dynamic_cast<TComponent *>(root))
        , m_root(root)
        , m_node(node)
    {
        if (m_root && m_node)
            m_root->HoldNodeComponent(m_node.get());
    }
    ~TNodeHold()
    {
        // A script run inside the block may free the root or the node, so both are checked again
        // before the release.
        if (m_root && m_node && m_rootObject && !m_root->GetNowChangeNode())
            m_root->ReleaseNodeComponent(m_node.get());
    }
    // A copy would release the same node a second time.
    TNodeHold(const TNodeHold &) = delete;
    TNodeHold &operator=(const TNodeHold &) = delete;

private:
    WeakRef<TComponent> m_rootObject;
    // A bare interface pointer; m_rootObject, the same object seen as a component, tells whether
    // it may still be used.
    IrAppRoot *m_root;
    WeakRef<TComponent> m_node;
};

// Shows the hourglass while the block runs and puts back the cursor it found, also when the block
// is left by an exception; nested holds therefore unwind in order.
class TCursorHold
{
public:
    TCursorHold()
        : m_saved(Screen()->Cursor())
    {
        Screen()->SetCursor(crHourglass);
    }
    ~TCursorHold() { Screen()->SetCursor(m_saved); }
    TCursorHold(const TCursorHold &) = delete;
    TCursorHold &operator=(const TCursorHold &) = delete;

private:
    TCursor m_saved;
};

bool holdsControl(TWinControl *panel)
{
    return panel && panel->ControlCount() > 0;
}

// Controls read into a panel that is already on screen get no window while they load; they get
// one here, as they would had the panel been shown after them.
void showBuiltControls(TWinControl *panel)
{
    if (!panel->HandleAllocated())
        return;
    for (int i = 0; i < panel->ControlCount(); ++i) {
        TControl *control = panel->Controls(i);
        if (control->Visible() && !control->HandleAllocated())
            control->HandleNeeded();
    }
}

bool isSplitterPanel(const TComponent *component)
{
    return dynamic_cast<const TSplitterPanel *>(component) != nullptr;
}

// The panel whose components a rebuild frees in the tree's panel: its first owned component when
// that is a named panel, else the tree's panel itself.
TComponent *firstPanelOf(TComponent *treeView)
{
    TComponent *first = treeView->ComponentCount() > 0 ? treeView->Components(0) : nullptr;
    auto *panel = dynamic_cast<TCustomPanel *>(first);
    return panel && !panel->Name().isEmpty() ? panel : treeView;
}

// Looks only at what the root owns directly and returns the first form; a nil root gives nil.
TCustomForm *formOfRoot(TComponent *root)
{
    for (int i = 0; root && i < root->ComponentCount(); ++i)
        if (auto *form = dynamic_cast<TCustomForm *>(root->Components(i)))
            return form;
    return nullptr;
}

// The window of a root the application object already holds for the object's own window: built
// from the same script around the same list. A closed window is only hidden.
TCustomForm *objectWindowOf(IrApp *app, const TObjIdentifiers &ids)
{
    auto *owner = dynamic_cast<TComponent *>(app);
    for (int i = 0; owner && i < owner->ComponentCount(); ++i) {
        TComponent *root = owner->Components(i);
        auto *appRoot = Supports<IrAppRoot>(root);
        if (!appRoot || appRoot->GetMasterText(kMasterScriptID) != ids.PanelScriptID
            || appRoot->GetMasterText(kMasterListID) != ids.ListID)
            continue;
        // A matching root that owns no form does not end the search; a later root may still have
        // the window.
        if (TCustomForm *form = formOfRoot(root))
            return form;
    }
    return nullptr;
}

} // namespace

void PostTypedRows(TComponent *owner)
{
    for (int i = 0; owner && i < owner->ComponentCount(); ++i) {
        TComponent *component = owner->Components(i);
        auto *dataSet = dynamic_cast<TDataSet *>(component);
        if (dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert))
            dataSet->CheckBrowseMode();
        // The walk follows ownership, not the parent of controls, and goes below data sets as well
        // as other components.
        PostTypedRows(component);
    }
}

bool HasTypedRows(TComponent *owner, TTypedRows kind)
{
    for (int i = 0; owner && i < owner->ComponentCount(); ++i) {
        TComponent *component = owner->Components(i);
        auto *dataSet = dynamic_cast<TDataSet *>(component);
        // An edit starts with the first key that changes a cell (the text may still be in the
        // grid's editor, not yet in the field); a new row counts once a value was put in.
        const TDataSetState state = dataSet ? dataSet->State() : dsInactive;
        // A component that is no data set has the state dsInactive, so Modified() is reached only
        // through a real data set in dsInsert.
        const bool typing = state == dsEdit
            || (state == dsInsert && (kind == TTypedRows::Any || dataSet->Modified()));
        if (typing || HasTypedRows(component, kind))
            return true;
    }
    return false;
}

TObjIdentifiers ReadObjIdentifiers(TDataSet *dataSet, bool withList)
{
    TObjIdentifiers ids;
    // Without a list ObjBuildOf finds neither a form nor a panel to build, so leaving it unread is
    // what keeps hidden content unbuilt.
    if (withList)
        ids.ListID = columnText(dataSet, u"OBJLISTID"_s);
    ids.PanelScriptID = columnText(dataSet, u"PANELSCRIPTID"_s);
    ids.ScriptID = columnText(dataSet, u"SCRIPTID"_s);
    return ids;
}

TObjIdentifiers RememberedObjIdentifiers(TDataSet *dataSet, const TObjIdentifiers &read)
{
    bool isNumber = false;
    const int parentID = columnText(dataSet, u"PARENTID"_s).trimmed().toInt(&isNumber);
    // An empty or non-numeric PARENTID leaves isNumber false and the identifiers as read; "
    // -300000 " is trimmed and matches.
    if (!isNumber || parentID != kAccessElementsParentID)
        return read;
    // The two leading dots keep OpensOwnWindow false, so this panel is built in place, and the
    // empty script name means no form. The list is filled in even if it was not asked for, which
    // identifiersOf undoes.
    return {u"фп_справочник"_s, u"..ЭлементыДоступа"_s, QString()};
}

bool OpensOwnWindow(const QString &panelScriptID)
{
    // ".Card" opens its own window; "Card", "..Card" and an empty name do not.
    return panelScriptID.startsWith(u'.') && !panelScriptID.startsWith(u".."_s);
}

TObjBuild ObjBuildOf(const TObjIdentifiers &ids)
{
    // Both parts need the list: with a list and a panel script but no form script the result is
    // {false, true}, and with no list it is {false, false}.
    return {!ids.ListID.isEmpty() && !ids.ScriptID.isEmpty(),
        !ids.ListID.isEmpty() && !ids.PanelScriptID.isEmpty()};
}

bool RebuildsWindow(const QString &ownerName, bool ownerOwnedByRoot)
{
    // Component names match in any letter case.
    const auto is = [&ownerName](const QString &name) {
        return ownerName.compare(name, Qt::CaseInsensitive) == 0;
    };
    if (is(u"CardsDM"_s) || is(u"CardAttrsDM"_s))
        return true;
    // A TreeDM owned by anything else gives false, and UpdateClient then leaves the window as it
    // is.
    return is(u"TreeDM"_s) && ownerOwnedByRoot;
}

TField *FindPermissionField(TDataSet *dataSet, const QString &name)
{
    // Data sources refuse to be linked in a ring, so the chain ends.
    for (TDataSet *at = dataSet; at;) {
        // The nearest data set wins: a column in the table itself hides one of the same name in
        // its master.
        if (TField *field = at->FindField(name))
            return field;
        TDataSource *master = at->DataSource();
        at = master ? master->DataSet() : nullptr;
    }
    return nullptr;
}

bool PermissionAllows(TField *field)
{
    return FieldAsBool(field, true);
}

void TObjDM::describe(ClassBuilder<TObjDM> &c)
{
    c.implements<IUpdateClient>();
    c.field(u"ObjDA"_s, &TObjDM::ObjDA);
    c.field(u"ObjEA"_s, &TObjDM::ObjEA);
    c.field(u"ObjIA"_s, &TObjDM::ObjIA);
    c.field(u"ViewClientAction"_s, &TObjDM::ViewClientAction);
    c.field(u"ObjDS"_s, &TObjDM::ObjDS);
    // ObjTable is registered through its getter because the pointer is private and made in Init;
    // the actions and ObjDS are public fields.
    c.prop(u"ObjTable"_s, &TObjDM::ObjTable);
    c.method<&TObjDM::ViewClientActionExecute>(u"ViewClientActionExecute"_s);
    c.method<&TObjDM::ObjTableAfterOpen>(u"ObjTableAfterOpen"_s);
    c.method<&TObjDM::ObjDAUpdate>(u"ObjDAUpdate"_s);
    c.method<&TObjDM::ObjEAUpdate>(u"ObjEAUpdate"_s);
    c.method<&TObjDM::ObjIAUpdate>(u"ObjIAUpdate"_s);
    c.method<&TObjDM::ObjDAExecute>(u"ObjDAExecute"_s);
    c.method<&TObjDM::ObjEAExecute>(u"ObjEAExecute"_s);
    c.method<&TObjDM::ObjIAExecute>(u"ObjIAExecute"_s);
}

void TObjDM::Init()
{
    inherited::Init();
    // A client already set, for example through SetParentComponent, is kept; the owner is only the
    // fallback.
    if (auto *owner = dynamic_cast<TWinControl *>(Owner()); owner && !m_client)
        SetClient(owner);
    // At design time the client is known but no object table is made.
    if (ComponentState().contains(csDesigning))
        return;
    m_objTable = NewProcListDataSet(this);
    if (!m_objTable)
        return;
    m_objTable->SetName(u"ObjTable"_s);
    // A scroll changes the current object as an open does.
    m_objTable->AfterOpen = TDataSetNotifyEvent(MakeMethod<&TObjDM::ObjTableAfterOpen>(this));
    // RebuildFromObjectTable recognises the object table by this handler, so replacing it on the
    // table alone would change more than the reaction to scrolling.
    m_objTable->AfterScroll = m_objTable->AfterOpen;
    m_objTable->FreeNotification(this);
    if (ObjDS)
        ObjDS->SetDataSet(m_objTable);
}

void TObjDM::SetParentComponent(TComponent *parent)
{
    // A window control becomes the client and is not handed to the inherited method; any other
    // parent is.
    if (auto *control = dynamic_cast<TWinControl *>(parent))
        SetClient(control);
    else
        inherited::SetParentComponent(parent);
}

void TObjDM::SetClient(TWinControl *client)
{
    if (client == m_client)
        return;
    if (m_client)
        m_client->RemoveFreeNotification(this);
    m_client = client;
    // The form belonged to the old client; ClientForm looks it up again when next asked.
    m_clientForm = nullptr;
    if (m_client)
        m_client->FreeNotification(this);
}

TCustomForm *TObjDM::ClientForm()
{
    if (!m_clientForm && m_client) {
        // Starts at the client itself, so a client that is a form is its own answer. Owners are
        // tried before parents, and a failed search is not remembered but repeated on the next
        // call.
        for (TComponent *at = m_client; at && !m_clientForm; at = at->Owner())
            m_clientForm = dynamic_cast<TCustomForm *>(at);
        if (!m_clientForm)
            m_clientForm = GetParentForm(m_client);
        if (m_clientForm)
            m_clientForm->FreeNotification(this);
    }
    return m_clientForm;
}

void TObjDM::Notification(TComponent *component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation != opRemove)
        return;
    // The tests are independent because one component can fill several roles, such as a form that
    // is both client and client form.
    if (component == m_client)
        m_client = nullptr;
    if (component == m_clientForm)
        m_clientForm = nullptr;
    if (component == m_contentPanel)
        m_contentPanel = nullptr;
    if (component == m_objTable)
        m_objTable = nullptr;
    // An emptied cache makes the next action update search again instead of reading a freed field.
    for (TPermission *cache : {&m_da, &m_ea, &m_ia})
        if (cache->field == component || cache->from == component)
            *cache = {};
    if (component == ObjDS)
        ObjDS = nullptr;
}

// While loading, the components are not all there yet, and while being destroyed they are going
// away; neither state may start a rebuild.
bool TObjDM::busy() const
{
    return ComponentState().contains(csLoading) || ComponentState().contains(csDestroying);
}

// Without the action the content counts as hidden.
bool TObjDM::showContent() const
{
    return ViewClientAction && ViewClientAction->Checked();
}

TObjIdentifiers TObjDM::identifiersOf(TDataSet *dataSet) const
{
    // The same row gives different identifiers once a hold starts or ends with the content hidden,
    // which is why BeginHold and EndHold ask for a rebuild.
    const bool withList = showContent() || m_holdCount > 0;
    TObjIdentifiers ids = RememberedObjIdentifiers(dataSet, ReadObjIdentifiers(dataSet, withList));
    // The access-rights elements follow the content's switch as every list does.
    if (!withList)
        ids.ListID.clear();
    return ids;
}

void TObjDM::ObjTableAfterOpen(TDataSet *dataSet)
{
    if (busy() || !m_client || !ClientForm() || !ViewClientAction || !dataSet)
        return;
    // Rows that share all three identifiers need no message, so scrolling among them leaves the
    // window alone.
    if (identifiersOf(dataSet) == m_ids)
        return;
    // The message carries both objects as plain numbers and, when posted, is handled later, when
    // either may be gone; both are registered before it leaves.
    RegisterAlive(this);
    RegisterAlive(dataSet);
    TCustomForm *form = ClientForm();
    // Cast to TObject first: with several base classes the address of that part may differ from
    // this, so the number must be turned back into a TObject pointer before any other cast.
    const auto module = reinterpret_cast<std::intptr_t>(static_cast<TObject *>(this));
    const auto data = reinterpret_cast<std::intptr_t>(static_cast<TObject *>(dataSet));
    // A form without a window handle has nothing to post to, so the message is performed at once.
    if (!form->HandleAllocated())
        form->Perform(AMUpdateClients, module, data);
    else if (!IsMessagePending(form, AMUpdateClients))
        PostMessage(form, AMUpdateClients, module, data);
}

bool TObjDM::UpdateClient(TDataSet *dataSet, bool build)
{
    if (busy() || !m_client || !dataSet)
        return false;
    if (!ClientForm() || !ViewClientAction || m_busyCount > 0)
        return false;
    IrApp *app = RootService<IrApp>();
    const TObjIdentifiers ids = identifiersOf(dataSet);
    // This branch returns before m_ids changes: the window here still shows the earlier object,
    // and going back to that object's row needs no rebuild.
    if (OpensOwnWindow(ids.PanelScriptID)) {
        if (build) {
            TCustomForm *mainForm = Application() ? Application()->MainForm() : nullptr;
            // A window opened earlier is shown again, even if it was closed and so hidden, before
            // a new root is considered.
            if (TCustomForm *window = objectWindowOf(app, ids)) {
                window->Show();
            } else if (auto *roots = Supports<IrAppRoots>(app)) {
                const Variant opened
                    = roots->OpenRoot(mainForm, ids.PanelScriptID, ids.ListID, ObjDS);
                // Only a root's last client form ends it: one whose script made no window
                // would stay unseen, one more with every visit.
                auto *root = dynamic_cast<TComponent *>(VariantToObject(opened));
                if (root && !formOfRoot(root))
                    root->Free();
            }
            if (mainForm)
                mainForm->Perform(AMObjectWindowOpened, 0, 0);
        }
        return true;
    }
    const TObjBuild what = ObjBuildOf(ids);
    // Runs before the owner is checked and also when only the answer is wanted, so a data set that
    // rebuilds nothing gets its controls enabled too.
    EnsureControls(dataSet);
    TComponent *owner = dataSet->Owner();
    const bool ownerUnderRoot
        = owner && owner->Owner() && Supports<IrAppRoot>(owner->Owner()) != nullptr;
    if (!owner || !RebuildsWindow(owner->Name(), ownerUnderRoot))
        return false;
    // False here means there is nothing new to open, not that something failed.
    if (ids == m_ids)
        return false;
    IrAppRoot *root = app ? app->GetComponentRoot(this) : nullptr;
    // The dry answer also requires a root, since no script is run without one.
    if (!build)
        return (what.HasForm || what.HasPanel) && root;
    const QString caption = columnText(dataSet, u"NAME"_s);
    // A row without a NAME is called by its list identifier in the messages to the user.
    rebuild(app, root, ids, what, caption.isEmpty() ? ids.ListID : caption);
    return what.HasForm || what.HasPanel;
}

void TObjDM::rebuild(
    IrApp *app, IrAppRoot *root, const TObjIdentifiers &ids, TObjBuild what, const QString &caption)
{
    // What the rebuild frees would cancel a row being typed; a refused post keeps it all.
    TComponent *treeView = ClientForm()->FindComponent(u"TreeViewPanel"_s);
    TComponent *treeCleared = treeView ? firstPanelOf(treeView) : nullptr;
    // A refused post raises here, before m_ids or any control has changed, so the window stays
    // whole and the row can be tried again.
    PostTypedRows(treeCleared);
    PostTypedRows(m_contentPanel);
    // Held to the end of the method, across both scripts; a client whose owner is no window
    // control gives nil and holds nothing.
    const TNodeHold hold(root, dynamic_cast<TWinControl *>(m_client->Owner()));
    if (!clientIsSplitter() && m_client->Name() != u"TreeListViewPanel"_s) {
        for (int i = 0; i < m_client->ControlCount(); ++i) {
            TControl *control = m_client->Controls(i);
            // Controls placed in the client by another owner make room for the panel and return
            // when there is none. The content panel is owned by the client, so this loop never
            // touches it.
            if (control->Owner() != m_client)
                control->SetVisible(!what.HasPanel);
        }
    }
    ViewClientAction->SetVisible(true);
    // Set before the scripts run: if they scroll the table on the same object, no second rebuild
    // is asked for. A build that fails is likewise not repeated until the identifiers change.
    m_ids = ids;

    auto *firstPanel = dynamic_cast<TWinControl *>(treeCleared);
    // Frees what the panel owns, not the panel itself, so firstPanel stays usable below.
    if (treeCleared)
        treeCleared->DestroyComponents();
    if (m_contentPanel)
        m_contentPanel->DestroyComponents();
    if (m_ids.ScriptID.isEmpty() && firstPanel)
        firstPanel->SetVisible(false);
    if (!what.HasForm && !what.HasPanel) {
        if (m_contentPanel)
            m_contentPanel->SetVisible(false);
        return;
    }
    // Without a root no script can run; only the visibility of the emptied content panel is
    // brought up to date.
    if (!root) {
        if (m_contentPanel)
            m_contentPanel->SetVisible(what.HasPanel && showContent());
        return;
    }
    root->SetMasterText(kMasterListID, m_ids.ListID);
    // Rights another session changed since the last window was built act on this one's controls.
    RefreshSessionAccess(this);
    // Emptied above: left shown it would cover the client's own controls.
    if (!what.HasPanel && m_contentPanel)
        m_contentPanel->SetVisible(false);
    if (what.HasPanel) {
        // A list without a description is reported, but the panel is still built.
        if (IrLists *lists = RootService<IrLists>(); lists && !lists->GetListDesc(m_ids.ListID))
            ShowAttention(QString::fromUtf16(kNodeListMissing).arg(caption, m_ids.ListID));
        buildPanel(app, caption);
        reportLoadMessages(app, caption);
    }
    if (what.HasForm) {
        // The form script may free this panel, so it is tested again after the run.
        const WeakRef<TWinControl> first(firstPanel);
        try {
            app->RunScript(dynamic_cast<TComponent *>(root), m_ids.ScriptID);
            if (first)
                first->SetVisible(holdsControl(first.get()) && showContent());
        } catch (const Exception &e) {
            // The error is shown and goes no further, so messages collected before it are still
            // reported below.
            ShowExceptionAttention(QString::fromUtf16(kFormLoadError), &e);
        }
        reportLoadMessages(app, caption);
    }
}

void TObjDM::buildPanel(IrApp *app, const QString &caption)
{
    // The scripts run with this panel as their owner and could free it, so it is watched through a
    // weak reference.
    const WeakRef<TWinControl> panel(ensureContentPanel());
    const TCursorHold cursor;
    // Cleared first, so that the messages examined afterwards come from this build.
    app->ClearLoadMessages();
    bool builtNothing = false;
    try {
        // Counted after this script, so its components are not taken for the panel's: if it leaves
        // 2 and the panel script still leaves 2, nothing was built; 3 would mean something was.
        app->RunScript(panel.get(), QString::fromUtf16(kPanelBeforeScript));
        // A panel script the setup does not have builds nothing, and says nothing either.
        const int before = panel ? panel->ComponentCount() : 0;
        app->RunScript(panel.get(), m_ids.PanelScriptID);
        builtNothing
            = panel && panel->ComponentCount() == before && app->GetLoadMessages().isEmpty();
        // Skipped when either script before it raises.
        app->RunScript(panel.get(), QString::fromUtf16(kPanelAfterScript));
    } catch (const Exception &e) {
        ShowExceptionAttention(QString::fromUtf16(kPanelLoadError), &e);
    }
    // The member is read again because Notification sets it to nil if a script freed the panel.
    if (m_contentPanel) {
        showBuiltControls(m_contentPanel);
        m_contentPanel->SetVisible(holdsControl(m_contentPanel) && showContent());
    }
    // Asked only when there were no load messages after the panel script, so a build that left
    // messages by then is reported by reportLoadMessages instead.
    if (builtNothing)
        ShowAttention(QString::fromUtf16(kNodePanelMissing).arg(caption, m_ids.PanelScriptID));
}

bool TObjDM::clientIsSplitter() const
{
    return isSplitterPanel(m_client);
}

TWinControl *TObjDM::ensureContentPanel()
{
    if (m_contentPanel)
        return m_contentPanel;
    // Owned by the client, so it goes with it, and Notification then clears m_contentPanel. Later
    // rebuilds empty and reuse this panel instead of making another.
    TSplitterPanel *panel = TSplitterPanel::Create(m_client);
    panel->SetBevelOuter(bvNone);
    panel->SetVisible(showContent());
    // A splitter panel filling its own parent keeps its upper part and gives the bottom 300 to the
    // content; in any other client the content fills all the space.
    if (clientIsSplitter() && m_client->Align() == alClient) {
        panel->SetAlign(alBottom);
        panel->SetHeight(kContentPanelHeight);
    } else {
        panel->SetAlign(alClient);
    }
    panel->SetParent(m_client);
    panel->FreeNotification(this);
    m_contentPanel = panel;
    return panel;
}

// The settings panel gets what a failed build left. No component of this program attaches one,
// so looking for it opened an empty work window and then raised "Панель настроек не найдена":
// without one the user is told which node's panel failed (the build's own box came first).
void TObjDM::reportLoadMessages(IrApp *app, const QString &caption)
{
    const QStringList messages = app->GetLoadMessages();
    if (messages.isEmpty())
        return;
    IrMainF *mainF = RootService<IrMainF>();
    if (mainF && mainF->HasSetupPanel()) {
        // With messages "a" and "b" the panel gets "b" as the main text and "a", a line break and
        // "b" as the full one.
        mainF->RequireSetupPanel()->ShowLoadMessages(
            messages.last(), app->GetMessageNumber(), messages.join(u'\n'));
        return;
    }
    ShowAttention(QString::fromUtf16(kNodePanelFailed).arg(caption, messages.last()));
}

bool TObjDM::RebuildFromObjectTable(bool build)
{
    if (!m_objTable)
        return false;
    for (int i = ComponentCount() - 1; i >= 0; --i) {
        auto *dataSet = dynamic_cast<TDataSet *>(Components(i));
        // Handlers are compared, not pointers, so another data set given the object table's
        // handler also counts; the last such one answers alone.
        if (dataSet && dataSet->AfterScroll == m_objTable->AfterScroll)
            return UpdateClient(dataSet, build);
    }
    return false;
}

void TObjDM::BeginHold()
{
    // Only the first hold changes what is read, and only while the content is hidden; further
    // calls just raise the count.
    if (++m_holdCount == 1 && !showContent())
        RebuildFromObjectTable(true);
}

void TObjDM::EndHold()
{
    // The count goes to 0 whatever it was, so one call ends nested holds as well.
    m_holdCount = 0;
    if (!showContent())
        RebuildFromObjectTable(true);
}

void TObjDM::ViewClientActionExecute(TObject *)
{
    // Stays disabled during the rebuild, so the command cannot be started again from within it.
    ViewClientAction->SetEnabled(false);
    const WeakRef<TAction> action(ViewClientAction);
    // Enables the action on every way out, including a refused post that raises. The weak
    // reference covers an action freed by the rebuild; it is declared earlier and so outlives this
    // struct.
    struct Enable
    {
        const WeakRef<TAction> &action;
        ~Enable()
        {
            if (action)
                action->SetEnabled(true);
        }
    } enable {action};
    RebuildFromObjectTable(true);
    // Applied last, so that the controls just built are covered; the form is looked up only now,
    // since the rebuild may have changed it.
    if (TCustomForm *form = ClientForm())
        ApplyAccessRights(form);
}

void TObjDM::updatePermission(
    TAction *action, TPermission &cache, TDataSet *from, const char16_t *name)
{
    if (!action)
        return;
    // Looked up again for another data set, or once the one looked in is freed.
    if (cache.looked && cache.from != from)
        cache = {};
    if (!cache.looked) {
        cache.field = FindPermissionField(from, QString::fromUtf16(name));
        // "None" is remembered only once the data set has its columns.
        cache.looked = cache.field || (from && from->Active());
        // Set only with a finished lookup, so a cached data set is one whose removal this module
        // is told about.
        cache.from = cache.looked ? from : nullptr;
        if (cache.field)
            cache.field->FreeNotification(this);
        if (cache.from)
            cache.from->FreeNotification(this);
    }
    // Set on every update, since the column's value may change from row to row while the cached
    // field stays the same.
    action->SetVisible(PermissionAllows(cache.field));
}

void TObjDM::ObjDAUpdate(TObject *)
{
    updatePermission(ObjDA, m_da, ObjDS ? ObjDS->DataSet() : nullptr, u"DA");
}

void TObjDM::ObjEAUpdate(TObject *)
{
    updatePermission(ObjEA, m_ea, ObjDS ? ObjDS->DataSet() : nullptr, u"EA");
}

void TObjDM::ObjIAUpdate(TObject *)
{
    // The search for IA starts at the object table's master, one step above the table itself,
    // while DA and EA start at the data set of ObjDS. Without a master the action stays visible.
    TDataSource *master = m_objTable ? m_objTable->DataSource() : nullptr;
    updatePermission(ObjIA, m_ia, master ? master->DataSet() : nullptr, u"IA");
}

void TObjDM::ObjDAExecute(TObject *) { }

void TObjDM::ObjEAExecute(TObject *) { }

void TObjDM::ObjIAExecute(TObject *) { }

void TObjDM::EnsureControls(TDataSet *dataSet)
{
    if (dataSet && dataSet->ControlsDisabled()
        && GetDataSetListID(dataSet) != QString::fromUtf16(kWorkWindowList))
        dataSet->EnableControls();
}

} // namespace kiv
