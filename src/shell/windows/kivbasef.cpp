/*
 * Forwards a form's search, copy, export and ellipsis commands to a selection reference made by
 * the registered factory. Init creates the references, lets the inherited Init read the form and
 * then attaches the selection; BeforeDestruction drops them before the inherited teardown. Between
 * those points component notifications are passed on to the selection. Showing the form performs
 * AMFormShown on itself, and its handler refreshes the actions.
 */
#include "shell/windows/kivbasef.h"

#include "controls/xkivformrefs.h"
#include "platform/classes/tmessage.h"
#include "platform/forms/actions/tcustomaction.h"

namespace kiv {

void TBaseForm::describe(ClassBuilder<TBaseForm> &c)
{
    c.method<&TBaseForm::FormShow>(QStringLiteral("FormShow"));
    c.method<&TBaseForm::WizSelectedFieldMIClick>(QStringLiteral("WizSelectedFieldMIClick"));
    c.method<&TBaseForm::WizBackMIClick>(QStringLiteral("WizBackMIClick"));
    c.method<&TBaseForm::WizNextMIClick>(QStringLiteral("WizNextMIClick"));
    c.method<&TBaseForm::WizCancelMIClick>(QStringLiteral("WizCancelMIClick"));
    c.method<&TBaseForm::WizSearchMIClick>(QStringLiteral("WizSearchMIClick"));
    c.method<&TBaseForm::WizCopyRecMIClick>(QStringLiteral("WizCopyRecMIClick"));
    c.method<&TBaseForm::BuildExcelActionExecute>(QStringLiteral("BuildExcelActionExecute"));
    c.method<&TBaseForm::DBGridSearchClick>(QStringLiteral("DBGridSearchClick"));
    c.method<&TBaseForm::DBGridCopyRecClick>(QStringLiteral("DBGridCopyRecClick"));
    c.method<&TBaseForm::DBGridEllipsisClick>(QStringLiteral("DBGridEllipsisClick"));
    c.field(QStringLiteral("SelectAction"), &TBaseForm::SelectAction);
    c.field(QStringLiteral("WizBackAction"), &TBaseForm::WizBackAction);
    c.field(QStringLiteral("WizNextAction"), &TBaseForm::WizNextAction);
    c.field(QStringLiteral("WizCancelAction"), &TBaseForm::WizCancelAction);
    c.field(QStringLiteral("SearchAction"), &TBaseForm::SearchAction);
    c.field(QStringLiteral("CopyRecAction"), &TBaseForm::CopyRecAction);
    c.field(QStringLiteral("BuildExcelAction"), &TBaseForm::BuildExcelAction);
    // Routes the message by number, so the refresh runs for the Perform in FormShow and equally
    // for any other code that performs AMFormShown on this form.
    c.message<&TBaseForm::AMFormShownMessage>(AMFormShown);
    // Frames and panels find these through their owner chain.
    c.implementsBy<IXKIVSelection, &TBaseForm::Selection>();
    c.implementsBy<IKIVPanelList, &TBaseForm::PanelList>();
}

TBaseForm::~TBaseForm() = default;

void TBaseForm::Init()
{
    // The references exist while the form is read, so that they hear of its components.
    const TFormRefsFactory &factory = FormRefsFactory();
    // Each factory entry is optional. An unset one leaves its reference null, which is why the
    // forwarding methods test m_selection first.
    if (factory.selection)
        m_selection = factory.selection(this);
    if (factory.panelList)
        m_panelList = factory.panelList(this);
    // Attaching has to wait for this call, because only afterwards have the form's components been
    // read.
    inherited::Init();
    if (m_selection && factory.attachSelection)
        factory.attachSelection(m_selection.get(), this);
}

void TBaseForm::BeforeDestruction()
{
    // Once these are reset, notifications that arrive during the inherited teardown find
    // m_selection null and go no further than the inherited handler.
    m_panelList.reset();
    m_selection.reset();
    inherited::BeforeDestruction();
}

void TBaseForm::Notification(TComponent *component, TOperation operation)
{
    inherited::Notification(component, operation);
    // The test is needed because components can come and go while no selection exists, before Init
    // has made it or after BeforeDestruction has released it.
    if (m_selection)
        m_selection->Notification(component, operation);
}

void TBaseForm::FormShow(TObject *)
{
    // The refresh hangs on this message, so an override of FormShow that omits the inherited call
    // must perform AMFormShown itself to keep the actions current.
    Perform(AMFormShown, 0, 0);
}

void TBaseForm::AMFormShownMessage(TMessage &)
{
    if (m_selection)
        m_selection->UpdateActions();
}

// The wizard forms give these their work.
void TBaseForm::WizSelectedFieldMIClick(TObject *) { }
void TBaseForm::WizBackMIClick(TObject *) { }
void TBaseForm::WizNextMIClick(TObject *) { }
void TBaseForm::WizCancelMIClick(TObject *) { }

void TBaseForm::WizSearchMIClick(TObject *sender)
{
    if (m_selection)
        m_selection->Search(sender);
}

void TBaseForm::WizCopyRecMIClick(TObject *sender)
{
    if (m_selection)
        m_selection->CopyRecord(sender);
}

void TBaseForm::BuildExcelActionExecute(TObject *sender)
{
    if (m_selection)
        m_selection->Export(sender);
}

void TBaseForm::DBGridSearchClick(TObject *sender)
{
    // Grid commands reuse the wizard handlers, so a change to the search there reaches both entry
    // points.
    WizSearchMIClick(sender);
}

void TBaseForm::DBGridCopyRecClick(TObject *sender)
{
    WizCopyRecMIClick(sender);
}

void TBaseForm::DBGridEllipsisClick(TObject *sender)
{
    // Goes straight to the selection, since WizSelectedFieldMIClick does nothing in this class.
    if (m_selection)
        m_selection->Select(sender);
}

} // namespace kiv
