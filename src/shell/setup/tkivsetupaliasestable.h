#pragma once

#include "data/connections/tkivaliasestable.h"

namespace kiv {

class TZAbstractConnection;

// The aliases table the login opens once per process: after the alias list is loaded it loads
// the rest of the setup (LoadSetupAfterLogin). A failure there is shown as a plain message and
// ends that loading; the login goes on.
class TKIVSetupAliasesTable : public TKIVAliasesTable
{
    KIV_CLASS(TKIVSetupAliasesTable, TKIVAliasesTable)

protected:
    using TKIVAliasesTable::TKIVAliasesTable;

    void DoAfterOpen() override;
};

// Once per process, on the first connection of a login: opens a setup aliases table owned by
// the owner on the connection, and frees it. Nothing once the setup is loaded. The connection
// text, when given, chooses the server kind's select.
void OpenSetupAliasesOnce(
    TComponent *owner, TZAbstractConnection *connection, const QString &connectionText = QString());
// The same on the cached connection of a connection text.
void OpenSetupAliasesOnce(TComponent *owner, const QString &connectionText);

// The setup that follows the aliases (kivsetup.h), once: the system menus with the setup tables
// of every alias that takes part, then the package scripts of the application object and the
// links of the lists. Marked loaded only when all of it finished; a failure passes on.
void LoadSetupAfterLogin(TKIVAliasesTable *aliases);

// Set once the setup is loaded; never cleared while the program runs.
bool SetupLoaded();

// Shut-down of what the setup loading made: the program's alias list is freed and the setup
// counts as not loaded.
void DoneSetup();

} // namespace kiv
