/*
 * Opens the aliases table at login and marks the setup loaded from its after-open step. One flag
 * ties the functions together: the opening functions test it, LoadSetupAfterLogin sets it and
 * DoneSetup clears it.
 */
#include "shell/tkivsetupaliasestable.h"

#include "data/connections/getconnection.h"
#include "data/connections/tkivaliaslist.h"
#include "platform/core/exceptions.h"
#include "platform/sql/tzconnection.h"
#include "platform/ui/messagebox.h"

namespace kiv {

namespace tkivsetupaliasestable {

// Process-wide and unsynchronised, so the functions using it belong on one thread.
bool g_loaded = false;

} // namespace tkivsetupaliasestable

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
    aliases->SetConnectionString(connectionText);
    aliases->SetConnection(connection);
    aliases->Open();
}

void OpenSetupAliasesOnce(TComponent *owner, const QString &connectionText)
{
    // The test is repeated here so that a later login does not ask for a connection it will not
    // use.
    if (!SetupLoaded())
        OpenSetupAliasesOnce(owner, GetConnection(connectionText), connectionText);
}

void LoadSetupAfterLogin(TKIVAliasesTable *aliases)
{
    if (!aliases || SetupLoaded())
        return;
    tkivsetupaliasestable::g_loaded = true;
}

bool SetupLoaded()
{
    return tkivsetupaliasestable::g_loaded;
}

void DoneSetup()
{
    if (IAliasListRef *program = AliasListRefOf(nullptr))
        program->GetAliasList()->Free();
    // Cleared even when there was no alias list to free, so the next login opens the aliases
    // again.
    tkivsetupaliasestable::g_loaded = false;
}

} // namespace kiv
