/*
 * Routes a data module's entry to and exit from its root's component list through one replaceable
 * pair of callbacks, and its status text through the root environment. An empty callback makes its
 * step a no-op.
 */
#include "shell/modules/kivdm.h"

#include "env/trootenv.h"

namespace kiv {

namespace kivdm {

TKIVRootMembership &membership()
{
    // Built on first use, so a call during static initialisation finds it ready.
    static TKIVRootMembership value;
    return value;
}

} // namespace kivdm

void setKIVRootMembership(TKIVRootMembership membership)
{
    kivdm::membership() = std::move(membership);
}

void AddToKIVRoot(TComponent *component)
{
    if (kivdm::membership().add)
        kivdm::membership().add(component);
}

void RemoveFromKIVRoot(TComponent *component)
{
    if (kivdm::membership().remove)
        kivdm::membership().remove(component);
}

void TKIVDataModule::describe(ClassBuilder<TKIVDataModule> &c)
{
    c.prop(
         QStringLiteral("StatusText"), &TKIVDataModule::StatusText, &TKIVDataModule::SetStatusText)
        .stored(false);
}

QString TKIVDataModule::StatusText() const
{
    return RootEnv() ? RootEnv()->GetStatusText() : QStringLiteral(" ");
}

void TKIVDataModule::SetStatusText(const QString &text)
{
    if (RootEnv())
        RootEnv()->SetStatusText(text);
}

void TKIVDataModule::Init()
{
    inherited::Init();
    AddToKIVRoot(this);
}

void TKIVDataModule::BeforeDestruction()
{
    // Leaves the list before the inherited teardown starts.
    RemoveFromKIVRoot(this);
    inherited::BeforeDestruction();
}

} // namespace kiv
