/*
 * Holds the application's main data module, its registered actions and its commit query. The first
 * module to run Init becomes the one MainDM returns, until its own destruction. The commit query
 * is made on demand through the root environment's factory and belongs to the owner passed in, so
 * this module watches for its removal instead of freeing it.
 */
#include "shell/kivmdm.h"

#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/db/tdataset.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tcustomactionlist.h"

namespace kiv {

namespace kivmdm {

TMainDM *g_mainDM = nullptr;

// The result is read after the handler has run. An action disabled from the start gives false, and
// so does one that stays enabled, with or without a handler; only a change from enabled to
// disabled gives true.
bool runBySelf(TMainDM *module, TAction *action)
{
    if (!action || !action->Enabled())
        return false;
    if (action->OnExecute.isAssigned())
        action->OnExecute(module);
    return !action->Enabled();
}

} // namespace kivmdm

TMainDM *MainDM()
{
    return kivmdm::g_mainDM;
}

void TMainDM::describe(ClassBuilder<TMainDM> &c)
{
    c.prop(QStringLiteral("CommitQ"), &TMainDM::CommitQ);
    c.field(QStringLiteral("ActionList"), &TMainDM::ActionList);
    c.field(QStringLiteral("DesignAction"), &TMainDM::DesignAction);
    c.field(QStringLiteral("RefreshSetupAction"), &TMainDM::RefreshSetupAction);
    c.field(QStringLiteral("CommitAction"), &TMainDM::CommitAction);
    c.field(QStringLiteral("RollbackAction"), &TMainDM::RollbackAction);
    c.field(QStringLiteral("VerCtrlAction"), &TMainDM::VerCtrlAction);
    c.field(QStringLiteral("SaveTranBeforePrint"), &TMainDM::SaveTranBeforePrint);
    c.field(QStringLiteral("AccessFormAction"), &TMainDM::AccessFormAction);
    c.field(QStringLiteral("AboutAction"), &TMainDM::AboutAction);
    c.field(QStringLiteral("HelpAction"), &TMainDM::HelpAction);
    c.field(QStringLiteral("CalcAction"), &TMainDM::CalcAction);
    c.field(QStringLiteral("CalendarAction"), &TMainDM::CalendarAction);
    c.field(QStringLiteral("OpAction"), &TMainDM::OpAction);
    c.field(QStringLiteral("JScriptAction"), &TMainDM::JScriptAction);
}

void TMainDM::InitCommitQuery(TComponent *owner)
{
    // A second call makes no new query: the same data set moves to the new owner.
    if (m_commitQ) {
        ChangeOwner(m_commitQ, owner);
        return;
    }
    // With no root environment or no factory the query stays nil, and a later call tries again.
    IrDataSets *factory = RootEnv() ? RootEnv()->service<IrDataSets>() : nullptr;
    if (!factory)
        return;
    m_commitQ = factory->CreateDataSet(dskQLocation, nullptr, owner);
    if (!m_commitQ)
        return;
    m_commitQ->SetName(QStringLiteral("CommitQ"));
    // The owner may free the query before this module goes; this request brings the removal to
    // Notification, which drops the pointer.
    m_commitQ->FreeNotification(this);
}

void TMainDM::Init()
{
    inherited::Init();
    if (!kivmdm::g_mainDM)
        kivmdm::g_mainDM = this;
}

void TMainDM::BeforeDestruction()
{
    // Only the registered module clears the pointer, so the end of another instance leaves MainDM
    // intact.
    if (kivmdm::g_mainDM == this)
        kivmdm::g_mainDM = nullptr;
    inherited::BeforeDestruction();
}

bool TMainDM::CommitBySelf()
{
    return kivmdm::runBySelf(this, CommitAction);
}

bool TMainDM::RollbackBySelf()
{
    return kivmdm::runBySelf(this, RollbackAction);
}

void TMainDM::Notification(TComponent *component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation == opRemove && component == m_commitQ)
        m_commitQ = nullptr;
}

} // namespace kiv
