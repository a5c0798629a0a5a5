/*
 * Connects a data module to the host window's action bar through a reference object made by a
 * factory that may be absent, and passes script requests to the module's components. Init creates
 * that object, Notification forwards component changes to it, and BeforeDestruction releases it;
 * without one, the bar steps are skipped.
 */
#include "shell/modules/kivadm.h"

#include "controls/xkivformrefs.h"
#include "foundation/kivlog.h"
#include "platform/classes/supports.h"
#include "platform/forms/actions/tcustomactionlist.h"

namespace kiv {

void TActionDM::describe(ClassBuilder<TActionDM> &c)
{
    c.field(QStringLiteral("ActionList"), &TActionDM::ActionList);
    c.implements<IrRunner>();
}

TActionDM::~TActionDM() = default;

void TActionDM::Init()
{
    const TFormRefsFactory &factory = FormRefsFactory();
    if (factory.moduleRefs)
        m_refs = factory.moduleRefs(this);
    inherited::Init();
    if (m_refs) {
        m_refs->Attach(this);
        if (ActionList)
            m_refs->AddActionsToBar(ActionList);
    }
}

void TActionDM::Loaded()
{
    if (m_refs && ActionList)
        m_refs->AddActionsToBar(ActionList);
    inherited::Loaded();
}

void TActionDM::BeforeDestruction()
{
    // The list is taken off the bar while the references still exist. Resetting them before the
    // inherited call makes later notifications skip them.
    if (m_refs && ActionList)
        m_refs->RemoveActionList(ActionList);
    m_refs.reset();
    inherited::BeforeDestruction();
}

void TActionDM::Notification(TComponent *component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (m_refs)
        m_refs->Notification(component, operation);
}

void TActionDM::RunObjScript(Variant &result, TObject *sender, const QString &scriptId,
    const QString &listIds, TField *field)
{
    DebugHook(QStringLiteral("TActionDM.RunObjScript:1"));
    // A value left in result would stop the loop as if the first runner had answered.
    result.clear();
    for (int i = 0; i < ComponentCount(); ++i) {
        IrRunner *runner = Supports<IrRunner>(Components(i));
        if (!runner)
            continue;
        runner->RunObjScript(result, sender, scriptId, listIds, field);
        if (!result.isEmpty())
            return;
    }
}

} // namespace kiv
