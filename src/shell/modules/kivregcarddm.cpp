/*
 * Init binds the module's object table to the card list, creates two further procedure lists and
 * attaches the handlers. The table is set up in two ways, by direct calls and by a short streamed
 * text that the module reads into itself. Each scroll of the table then leads to the file actions
 * being enabled. Notification sets the module's pointers back to null when their components are
 * freed, so the handlers test them before use.
 */
#include "shell/modules/kivregcarddm.h"

#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/componentstreaming.h"
#include "platform/core/streamstring.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/forms/actions/tcustomaction.h"
#include "shell/modules/kivcarddm.h"

namespace kiv {

using namespace Qt::StringLiterals;

QString RegCardDMComponentText(const QString &moduleName)
{
    // The list's name as the streamed text writes it: character codes, "_" quoted.
    QString list;
    // For example "фп" becomes #1092#1087 and the underscore after it '_', so the name reaches the
    // stream in plain ASCII.
    for (const QChar c : u"фп_карточки"_s)
        list += c == u'_' ? u"'_'"_s : u'#' + QString::number(c.unicode());
    return u"inherited %1: TComponent  inherited ObjTable: TDataSet  ListID = %2  end end"_s.arg(
        moduleName, list);
}

void TRegCardDM::describe(ClassBuilder<TRegCardDM> &c)
{
    c.field(u"RegDS"_s, &TRegCardDM::RegDS);
    c.field(u"FileOpenAction"_s, &TRegCardDM::FileOpenAction);
    c.field(u"SelectFileAction"_s, &TRegCardDM::SelectFileAction);
    c.prop(u"RegTable"_s, &TRegCardDM::RegTable);
    c.prop(u"DocFileQuery"_s, &TRegCardDM::DocFileQuery);
    c.method<&TRegCardDM::ObjTableAfterScroll>(u"ObjTableAfterScroll"_s);
    c.method<&TRegCardDM::ViewClientActionExecute>(u"ViewClientActionExecute"_s);
    c.method<&TRegCardDM::FileOpenActionExecute>(u"FileOpenActionExecute"_s);
    c.method<&TRegCardDM::SelectFileActionExecute>(u"SelectFileActionExecute"_s);
}

void TRegCardDM::Init()
{
    inherited::Init();
    // At design time no lists are created and no handlers are attached.
    if (ComponentState().contains(csDesigning))
        return;
    // This class's handler calls TObjDM's itself, so pointing the action here keeps the base work.
    if (ViewClientAction)
        ViewClientAction->OnExecute
            = TNotifyEvent(MakeMethod<&TRegCardDM::ViewClientActionExecute>(this));
    TDataSource *document = CardDocumentSource();
    // Without RegDS there is no registers list, and RegTable() stays null.
    if (RegDS) {
        m_regTable = CreateProcListFor(RegDS, u"RegTable"_s, u"фп_реестры"_s,
            u":ID, NULL, :FILTER, :ORDER"_s, u"ID"_s, document);
        // Asks to be told when the data set is freed; without this Notification might not be
        // called for it and the pointer would dangle.
        if (m_regTable)
            m_regTable->FreeNotification(this);
    }
    // Built on the module itself and not on a data source, so it does not depend on RegDS.
    m_docFileQuery = CreateProcList(
        this, u"DocFileQuery"_s, u"фп_документфайл"_s, u":ID, :DOCTYPEID"_s, QString(), nullptr);
    if (m_docFileQuery)
        m_docFileQuery->FreeNotification(this);
    TDataSet *table = ObjTable();
    if (!table)
        return;
    // RegCardDMComponentText spells the same list name and its text sets ListID again below, so
    // the two must be changed together.
    SetDataSetListID(table, u"фп_карточки"_s);
    SetSelectProcParams(table, u":ID, :REGID, :FILTER, :ORDER"_s);
    // The text carries the module's current name, so Name() has to be settled before this point.
    TStringStream text(RegCardDMComponentText(Name()));
    ReadComponent(&text, this);
    table->AfterScroll = TDataSetNotifyEvent(MakeMethod<&TRegCardDM::ObjTableAfterScroll>(this));
}

void TRegCardDM::Notification(TComponent *component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation != opRemove)
        return;
    // The component is on its way out, so only its address is compared and nothing is called on
    // it.
    for (TDataSet **dataSet : {&m_regTable, &m_docFileQuery})
        if (component == *dataSet)
            *dataSet = nullptr;
    if (component == RegDS)
        RegDS = nullptr;
    for (TAction **action : {&FileOpenAction, &SelectFileAction})
        if (component == *action)
            *action = nullptr;
}

void TRegCardDM::ObjTableAfterScroll(TDataSet *dataSet)
{
    ObjTableAfterOpen(dataSet);
    if (FileOpenAction)
        FileOpenAction->SetEnabled(true);
    // Reads the state back from FileOpenAction, so both actions agree even if enabling the first
    // had no effect.
    if (SelectFileAction)
        SelectFileAction->SetEnabled(FileOpenAction ? FileOpenAction->Enabled() : true);
}

void TRegCardDM::ViewClientActionExecute(TObject *sender)
{
    // Done before the base handler, so AutoCheck takes the check as it stood on entry.
    if (SelectFileAction && ViewClientAction)
        SelectFileAction->SetAutoCheck(ViewClientAction->Checked());
    TObjDM::ViewClientActionExecute(sender);
}

void TRegCardDM::FileOpenActionExecute(TObject *) { }

void TRegCardDM::SelectFileActionExecute(TObject *) { }

} // namespace kiv
