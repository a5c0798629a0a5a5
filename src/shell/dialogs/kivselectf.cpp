/*
 * Lets the user pick a record from the list a link refers to, and hands back its key. Init builds
 * the list's data set and a read-only grid over it; FormShow then reopens the list with its own
 * parameters and looks for the record the caller's field points to. OK posts a pending edit and
 * then takes the double click's path, which puts the key into the pending dialog arguments and
 * sets the modal result. A failed post sets m_keepOpen, by which FormClose refuses the close.
 * Questions about the client form are passed on to the form that opened the dialog.
 */
#include "shell/dialogs/kivselectf.h"

#include "controls/grids/kivdbgrids.h"
#include "controls/kivpanel.h"
#include "data/bindings/tpropcontrol.h"
#include "data/datasets/kivdshelpers.h"
#include "data/descriptors/tlinkdesc.h"
#include "data/descriptors/tlistdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "data/forms/tkivdatasource.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivmsg.h"
#include "foundation/kivsys.h"
#include "platform/classes/rtti.h"
#include "platform/classes/supports.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustompanel.h"
#include "script/args/tyrholders.h"
#include "shell/dialogs/kivutilf.h"
#include "shell/frames/kivgridfr.h"
#include "shell/frames/kivgridfrrules.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t kPostFailed[] = u"Ошибка обновления данных !";

// The names the chosen list is located and read by: the link's lookup key fields when they name
// as many fields as its key fields, else the key fields themselves.
QString targetKeyNames(const TLinkDesc *link, const QStringList &keyNames)
{
    // With key names A and B the lookup "X;Y" is used, but "X" alone is not, since each key value
    // needs a field to be compared with.
    const QString lookup = link->LookupKeyFields();
    if (!lookup.isEmpty() && lookup.split(u';').size() == keyNames.size())
        return lookup;
    return keyNames.join(u';');
}

} // namespace

void TSelectForm::describe(ClassBuilder<TSelectForm> &c)
{
    c.prop(u"ObjTable"_s, &TSelectForm::ObjTable);
    c.method<&TSelectForm::DBGridDblClick>(u"DBGridDblClick"_s);
    c.method<&TSelectForm::FormClose>(u"FormClose"_s);
    c.method<&TSelectForm::WizNextMIClick>(u"WizNextMIClick"_s);
    c.method<&TSelectForm::WizCancelMIClick>(u"WizCancelMIClick"_s);
    c.field(u"ObjDS"_s, &TSelectForm::ObjDS);
    c.implements<IXKIVClientForm>();
}

void TSelectForm::Init()
{
    inherited::Init();
    if (WizNextAction)
        WizNextAction->SetEnabled(true);
    if (auto *next = dynamic_cast<TMenuItem *>(FindComponent(u"WizNextMI"_s)))
        next->SetCaption(u"OK"_s);
    if (ComponentState().contains(csDesigning))
        return;
    if (ObjDS) {
        IrAppRoot *owning = root();
        m_objTable = CreateProcListFor(ObjDS, u"ObjTable"_s,
            owning ? owning->GetMasterText(kMasterListID) : QString(), QString(), QString(),
            nullptr);
        if (m_objTable)
            m_objTable->SetTag(-1);
    }
    DBGrid = TGridFrame::Create(this);
    DBGrid->SetName(u"DBGrid"_s);
    DBGrid->SetParent(ClientPanel);
    DBGrid->SetDataSource(ObjDS);
    DBGrid->SetReadOnly(true);
    DBGrid->SetOptions(
        {dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgConfirmDelete});
    DBGrid->DBGrid->OnDblClick = TNotifyEvent(MakeMethod<&TSelectForm::DBGridDblClick>(this));
}

IrAppRoot *TSelectForm::root()
{
    IrApp *app = RootEnv() ? RootEnv()->service<IrApp>() : nullptr;
    if (!app)
        return nullptr;
    IrAppRoot *found = app->GetComponentRoot(this);
    return found ? found : app->GetCurrentRoot();
}

TPropControl *TSelectForm::listPropControl()
{
    IrAppRoot *owning = root();
    auto *control = owning ? dynamic_cast<TPropControl *>(owning->GetMasterField()) : nullptr;
    TPropDesc *prop = control ? control->PropDesc() : nullptr;
    // Answers a control only when its property, link and field are all there, so that callers may
    // use PropDesc()->Link() and GetField() without testing them again.
    return prop && prop->Link() && control->GetField() ? control : nullptr;
}

void TSelectForm::FormShow(TObject *sender)
{
    inherited::FormShow(sender);
    m_keepOpen = false;
    TPropControl *control = listPropControl();
    TDataSet *table = m_objTable;
    TListDesc *list = table ? ListDescOf(table) : nullptr;
    if (!control || !list)
        return;
    // Held until the method returns, so it covers the reopening and both searches.
    const IInterfacePtr guard = DisableControlsGuard(table, true);
    const QString own = list->Params().trimmed();
    if (GetSelectProcParams(table) != own)
        SetSelectProcParams(table, own);
    TLinkDesc *link = control->PropDesc()->Link();
    const QStringList keyNames = link->GetKeyFields().split(u';', Qt::SkipEmptyParts);
    TDataSet *source = control->GetField()->DataSet();
    std::vector<Variant> current;
    for (const QString &name : keyNames) {
        TField *field = source->FindField(name.trimmed());
        // A missing field still adds a Null, which keeps the values in step with the names by
        // position.
        current.push_back(field ? field->Value() : Null());
    }
    QString names = targetKeyNames(link, keyNames);
    // One key is passed as a plain value, several as an array, as Locate expects.
    Variant values = current.size() == 1 ? current.front() : VarArrayOf(current);
    // Tested first, since setting a property the class does not publish raises an error.
    if (IsPublishedProp(table, u"UniqueKeyFields"_s))
        SetStrProp(table, u"UniqueKeyFields"_s, QString());
    const TLocateOptions options {loCaseInsensitive, loPartialKey};
    LocateLookup(table, names, values, options);
    if (TListDesc *owner = ListDescOfProp(control->PropDesc()))
        SetCaption(owner->GetCaption());
    table->Close();
    table->Open();
    // Opening puts the data set on its first record, so this search has to follow it.
    if (!names.isEmpty())
        table->Locate(names, values, options);
}

void TSelectForm::OkBtnClick(TObject *sender)
{
    inherited::OkBtnClick(sender);
    TDataSet *table = m_objTable;
    if (table && (table->State() == dsEdit || table->State() == dsInsert)) {
        // EAbort descends from Exception and must be caught first, or a cancelled save would be
        // reported as well.
        try {
            table->Post();
        } catch (const EAbort &) {
            // Said already (a refused save shows "Ошибка сохранения"), or cancelled.
            m_keepOpen = true;
            return;
        } catch (const Exception &e) {
            ShowExceptionAttention(QString::fromUtf16(kPostFailed), &e);
            m_keepOpen = true;
            return;
        }
    }
    DBGridDblClick(sender);
}

void TSelectForm::DBGridDblClick(TObject *sender)
{
    // Without a link control or an open list no key is handed over, yet the dialog still closes
    // with mrOk.
    if (TPropControl *control = listPropControl(); control && m_objTable && m_objTable->Active()) {
        TLinkDesc *link = control->PropDesc()->Link();
        const QStringList keyNames = link->GetKeyFields().split(u';', Qt::SkipEmptyParts);
        // For a composite key only one field is read, the one LastKeyFieldName gives for the
        // target names; a missing field hands over Null.
        TField *field = m_objTable->FindField(LastKeyFieldName(targetKeyNames(link, keyNames)));
        const Variant value = field ? field->Value() : Null();
        SetPendingDialogArgs(TYA::CreateArgs(nullptr, {this, sender, value}));
    }
    SetModalResult(mrOk);
}

void TSelectForm::FormClose(TObject *, TCloseAction &action)
{
    if (!m_keepOpen)
        return;
    // caNone cancels the close. The flag is cleared with it, so it holds up one close and the
    // next, by Cancel for example, goes through.
    action = caNone;
    m_keepOpen = false;
}

void TSelectForm::WizNextMIClick(TObject *)
{
    if (OkBtn)
        OkBtn->Click();
}

void TSelectForm::WizCancelMIClick(TObject *)
{
    if (CancelBtn)
        CancelBtn->Click();
}

IXKIVClientForm *TSelectForm::callerClient()
{
    IrAppRoot *owning = root();
    auto *sender = owning ? dynamic_cast<TComponent *>(owning->GetMasterSender()) : nullptr;
    // The walk goes up the owners from the component that opened the dialog. This form implements
    // the interface too, so without c != this GetFormID and the others could find it and call
    // themselves without end.
    for (TComponent *c = sender; c; c = c->Owner())
        if (auto *client = Supports<IXKIVClientForm>(c); client && c != this)
            return client;
    return nullptr;
}

int TSelectForm::GetFormID()
{
    IXKIVClientForm *client = callerClient();
    return client ? client->GetFormID() : 0;
}

int TSelectForm::GetCurrentObjectID()
{
    IXKIVClientForm *client = callerClient();
    return client ? client->GetCurrentObjectID() : 0;
}

void TSelectForm::GetCurrentListName(QString &listName)
{
    // Cleared first, so without a calling form the result is empty rather than the text passed in.
    listName.clear();
    if (IXKIVClientForm *client = callerClient())
        client->GetCurrentListName(listName);
}

void TSelectForm::GetFormScriptName(QString &scriptName)
{
    scriptName.clear();
    if (IXKIVClientForm *client = callerClient())
        client->GetFormScriptName(scriptName);
}

} // namespace kiv
