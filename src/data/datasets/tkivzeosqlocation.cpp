/*
 * Keeps a query and its list control in step through opening, field changes, closing and
 * execution. SetListID hands a list name to the control; DoBeforeOpen, and Execute on a closed
 * query, refresh that binding, and DoBeforeOpen then saves the SQL text that DoAfterClose puts
 * back. Data events go to the inherited data set first and to the control afterwards, with field
 * changes also offered to the handler and to the list's component. For the list KIV on Oracle,
 * PrepareForExecute rewrites the text and moves large parameter values out through helper
 * locations.
 */
#include "data/datasets/tkivzeosqlocation.h"

#include "data/datamessages.h"
#include "data/datasets/kivdshelpers.h"
#include "data/datasets/kivfields.h"
#include "data/descriptors/tlistdesc.h"
#include "data/registry/tkivdatalistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "data/services/settingsstore.h"
#include "env/databasekind.h"
#include "env/trootenv.h"
#include "foundation/kivparam.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/treader.h"
#include "platform/classes/tstrings.h"
#include "platform/classes/weakref.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"
#include "platform/sql/esqlerror.h"

#include <QScopedValueRollback>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// Takes off every trailing CR and LF in any mix, so "SELECT 1" and "SELECT 1\r\n" compare as
// equal; line ends inside the text stay.
QString withoutLineEnd(QString text)
{
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

} // namespace

void TKIVZeosQLocation::describe(ClassBuilder<TKIVZeosQLocation> &c)
{
    c.implements<ILocationControl>();
    c.implements<IrDataParams>();
    c.implements<IrParamDataSet>();
    c.prop(u"ListControl"_s, &TKIVZeosQLocation::ListControl, &TKIVZeosQLocation::SetListControl);
    c.prop(u"ListID"_s, &TKIVZeosQLocation::ListID, &TKIVZeosQLocation::SetListID);
    c.prop(u"LoadParams"_s, &TKIVZeosQLocation::LoadParams, &TKIVZeosQLocation::SetLoadParams)
        .defaultValue(false);
    c.prop(u"OnFieldChange"_s, &TKIVZeosQLocation::OnFieldChange);
    c.prop(u"OnListEvent"_s, &TKIVZeosQLocation::OnListEvent);
}

TKIVZeosQLocation::TKIVZeosQLocation(TComponent *owner)
    : TInterfacedZQuery(owner)
{ }

int LocationSelectTimeout()
{
    // The first call fixes the answer for the whole run: without a root environment or its
    // parameter service at that moment it stays 300.
    static const int seconds = [] {
        IrParams *params = RootEnv() ? RootEnv()->service<IrParams>() : nullptr;
        return params ? params->ReadInteger(u"DB"_s, u"SelectTimeout"_s, 300) : 300;
    }();
    return seconds;
}

void TKIVZeosQLocation::Init()
{
    inherited::Init();
    LocationSelectTimeout();
    m_listControl.reset(TKIVZeosControl::Create(this));
}

void TKIVZeosQLocation::runDestruction()
{
    // The control goes last, so that calls made during the inherited destruction still find it;
    // DataEvent and fieldChanged test for nil because it can be gone afterwards.
    inherited::runDestruction();
    m_listControl.reset();
}

void TKIVZeosQLocation::SetListControl(TKIVZeosControl *control)
{
    // Nil and the own control are ignored; the control itself is never replaced, since only its
    // settings are copied.
    if (control && control != m_listControl.get())
        ListControl()->Assign(control);
}

QString TKIVZeosQLocation::ListID() const
{
    const TListDesc *list = GetListDesc();
    return list ? list->GetName() : QString();
}

void TKIVZeosQLocation::SetListID(const QString &listID)
{
    // An open data set moves to the list at once; a closed one binds it at its next open, when
    // its connection is attached.
    if (Active()) {
        ListControl()->SelectList(listID);
        return;
    }
    ListControl()->SetDescByName(listID);
    // The list's object is taken now all the same (not while read from a form text), so that a
    // procedure's call and parameters are there to be filled before the data set opens.
    TDataSetDesc *list = ListControl()->GetDataSetDesc();
    IDataSetControl *target = nullptr;
    // The table's name becomes the object name only when the list has a table, nothing is being
    // loaded and the options do not fix the name already.
    if (list && list->TableDesc() && !ComponentState().contains(csLoading)
        && !ListControl()->Options().contains(dcoFixedObjectName)
        && QueryObjectInterface(this, target))
        target->SetObjectName(list->TableDesc()->GetName());
}

TListDesc *TKIVZeosQLocation::GetListDesc() const
{
    return ListControl() ? ListControl()->ListDesc() : nullptr;
}

bool TKIVZeosQLocation::SetSQLIfChanged(TZAbstractRODataset *dataSet, const QString &text)
{
    if (!dataSet || withoutLineEnd(dataSet->SQL()->Text()) == withoutLineEnd(text))
        return false;
    dataSet->SQL()->SetText(text);
    return true;
}

void TKIVZeosQLocation::DispatchListEvent(int event, TObject *object)
{
    if (OnListEvent)
        OnListEvent(this, event, object);
}

bool TKIVZeosQLocation::HasAliasDesc() const
{
    return ListControl()->GetAliasDesc() != nullptr;
}

void TKIVZeosQLocation::RefreshParams()
{
    TDataSource *source = GetDataSource();
    TDataSet *master = source ? source->DataSet() : nullptr;
    if (!master || !master->Active() || master->State() == dsEdit || master->State() == dsInsert)
        return;
    // A parameter without a field of its name in the master keeps the value it has.
    for (int i = 0; i < Params()->Count(); ++i) {
        TParam *param = Params()->Items(i);
        if (TField *field = master->FindField(param->Name()))
            param->AssignField(field);
    }
}

void TKIVZeosQLocation::DataEvent(TDataEvent event, std::intptr_t info)
{
    // fieldChanged makes the inherited call itself, so going on from here would deliver the event
    // twice.
    if (event == deFieldChange) {
        fieldChanged(reinterpret_cast<TField *>(info));
        return;
    }
    inherited::DataEvent(event, info);
    if (TKIVZeosControl *control = m_listControl.get())
        control->DataEvent(event, info);
    if (event == dePropertyChange && info)
        DispatchListEvent(int(event), reinterpret_cast<TObject *>(info));
}

void TKIVZeosQLocation::fieldChanged(TField *field)
{
    // Handlers may free the field, so it is held weakly and looked at again before each later
    // step.
    const WeakRef<TField> alive(field);
    if (alive || !field)
        inherited::DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
    // dfFieldChanging is how the users of ITableDesc keep a change to themselves.
    const bool suppressed = m_listControl && m_listControl->TestStateFlag(dfFieldChanging);
    // While a handler runs, m_inFieldChange is set: a field that the handler changes does not call
    // the handlers again, though the inherited data set and the control still hear of it.
    if (Active() && (State() == dsEdit || State() == dsInsert) && !suppressed && !m_inFieldChange) {
        const QScopedValueRollback inside(m_inFieldChange, true);
        if (OnFieldChange && alive && alive->FieldKind() == fkData)
            OnFieldChange(alive.get());
        // Unlike OnFieldChange, the list's component is called for fields of every kind, and with
        // nil when the field is gone.
        if (TListDesc *list = GetListDesc()) {
            if (auto *component = AsClassOrNil<TKIVDataListDesc>(list->itemComponentIfAny()))
                component->DoFieldChange(alive.get());
        }
    }
    if (TKIVZeosControl *control = m_listControl.get())
        control->DataEvent(
            deFieldChange, reinterpret_cast<std::intptr_t>(alive ? alive.get() : nullptr));
}

void TKIVZeosQLocation::bindList()
{
    ListControl()->RefreshIfIdle();
}

void TKIVZeosQLocation::Execute()
{
    // An open location was already bound by DoBeforeOpen.
    if (!Active())
        bindList();
    inherited::Execute();
}

void TKIVZeosQLocation::DoBeforeOpen()
{
    inherited::DoBeforeOpen();
    bindList();
    // Saved after binding, so that the text the binding leaves is kept and only later changes are
    // undone at close.
    m_openedSQL = SQL()->Text();
    m_hasOpenedSQL = true;
}

void TKIVZeosQLocation::InternalOpen()
{
    try {
        // A timeout passes through unchanged, keeping its own class; other SQL errors are thrown
        // again with the list's name when there is one to give.
        inherited::InternalOpen();
    } catch (const ESqlTimeout &) {
        throw;
    } catch (const ESqlError &e) {
        TListDesc *list = NamesListWhenRefused() ? GetListDesc() : nullptr;
        if (!list || list->GetName().isEmpty())
            throw;
        // The message said which data set it came from; the list says it better.
        ESqlError::Details details = e.details();
        QString text = e.message();
        // With origin "Orders", the message "Orders: access denied" is cut to "access denied", so
        // that the data set is not named beside the list.
        if (const QString prefix = details.origin + u": "_s;
            !details.origin.isEmpty() && text.startsWith(prefix))
            text.remove(0, prefix.size());
        details.origin.clear();
        const QString name = datamsg::QuotedCaption(list->GetDisplayName(), list->GetName());
        throw ESqlError(QString::fromUtf16(datamsg::kListNotOpened).arg(name, text), details);
    }
}

void TKIVZeosQLocation::DoAfterOpen()
{
    inherited::DoAfterOpen();
    ListControl()->NotifyIfIdle();
}

void TKIVZeosQLocation::DoAfterClose()
{
    inherited::DoAfterClose();
    // The flag lets one open restore the text once; a close with no saved text leaves the SQL
    // alone.
    if (m_hasOpenedSQL) {
        m_hasOpenedSQL = false;
        SetSQLIfChanged(this, m_openedSQL);
    }
}

const ClassInfo *TKIVZeosQLocation::GetFieldClass(TFieldType type) const
{
    const ClassInfo *own = KIVFieldClass(type);
    return own ? own : inherited::GetFieldClass(type);
}

void TKIVZeosQLocation::DefineProperties(TFiler *filer)
{
    inherited::DefineProperties(filer);
    // Only reading is delegated; another kind of filer gets just the inherited properties.
    if (auto *reader = dynamic_cast<TReader *>(filer))
        ReadDelegatedProperty(reader, ListControl());
}

void TKIVZeosQLocation::PrepareForExecute()
{
    if (!IsOracle() || ListID().compare(u"KIV"_s, Qt::CaseInsensitive) != 0)
        return;
    const QString text = SQL()->Text().trimmed();
    if (text.startsWith(u"CALL "_s))
        return;
    QString name;
    QString params;
    SplitExecText(text, name, params);
    // If the split gives the parameters "1, 2" and the list found has the table T, the text
    // becomes "CALL T(1, 2)". A name without a list leaves the text as it is, and the large
    // parameters are moved in both cases.
    const TKIVDescList *lists = DescListsIfAny();
    if (const TListDesc *list = lists ? lists->FindList(name) : nullptr)
        SQL()->SetText(u"CALL "_s + list->TableName() + u"("_s + params + u")"_s);
    moveLargeParams();
}

void TKIVZeosQLocation::moveLargeParams()
{
    for (int i = 0; i < Params()->Count(); ++i) {
        TParam *param = Params()->Items(i);
        const bool blob = param->DataType() == ftBlob;
        if (!blob && param->DataType() != ftMemo)
            continue;
        // The helpers run on this location's connection, bound here when it never opened.
        if (!Connection())
            bindList();
        // Freed also when the insert fails.
        OwnedPtr<TKIVZeosQLocation> helper(TKIVZeosQLocation::Create(nullptr));
        helper->SetConnection(Connection());
        helper->SQL()->SetText(blob ? u"Insert Into ImagesTemp Values(:TYPEID,:DATA)"_s
                                    : u"Insert Into TextsTemp Values(:TYPEID,:DATA)"_s);
        bool numeric = false;
        // The parameter's name serves as the type id: "12" is stored as 12, a name that is not a
        // number as 0.
        const int typeId = param->Name().toInt(&numeric);
        helper->Params()->ParamByName(u"TYPEID"_s)->SetAsInteger(numeric ? typeId : 0);
        TParam *data = helper->Params()->ParamByName(u"DATA"_s);
        // Type and size are copied along with the value, so the helper binds the data as the same
        // blob or memo type.
        data->SetDataType(param->DataType());
        data->SetSize(param->Size());
        data->SetValue(param->Value());
        helper->Execute();
        // Reached only after the insert went through; if it throws, the parameter still holds its
        // value.
        param->Clear();
    }
}

} // namespace kiv
