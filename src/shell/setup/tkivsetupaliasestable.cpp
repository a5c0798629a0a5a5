/*
 * Opening the aliases table drives the whole setup: Open leads to DoAfterOpen, which starts the
 * loading.
 */
#include "shell/setup/tkivsetupaliasestable.h"

#include "data/connections/getconnection.h"
#include "platform/core/exceptions.h"
#include "platform/sql/tzconnection.h"
#include "platform/ui/messagebox.h"

namespace kiv {

void TKIVSetupAliasesTable::DoAfterOpen()
{
    inherited::DoAfterOpen();
    try {
        LoadSetupAfterLogin(this);
    } catch (const Exception &e) {
        ShowMessage(e.message());
    }
}

void OpenSetupAliasesOnce(
    TComponent *owner, TZAbstractConnection *connection, const QString &connectionText)
{
    if (SetupLoaded())
        return;
    OwnedPtr<TKIVSetupAliasesTable> aliases(TKIVSetupAliasesTable::Create(owner));
    // Text and connection go in before Open, since Open already runs the setup.
    aliases->SetConnectionString(connectionText);
    aliases->SetConnection(connection);
    aliases->Open();
}

void OpenSetupAliasesOnce(TComponent *owner, const QString &connectionText)
{
    // Tested before GetConnection, so no connection is asked for once the setup is loaded.
    if (!SetupLoaded())
        OpenSetupAliasesOnce(owner, GetConnection(connectionText), connectionText);
}

} // namespace kiv
