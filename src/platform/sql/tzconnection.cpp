/*
 * Publishes the connection's settings and events by name. Each entry ties a name to members that
 * TZConnection takes over from TZAbstractConnection, so the values live in the base class, and a
 * setting changed through its published name runs the same setter as a call from code.
 */
#include "platform/sql/tzconnection.h"

#include "platform/classes/tstrings.h"

namespace kiv {

// The strings are the names the properties are published under, apart from the C++ member names: a
// renamed method needs a new member pointer here, while a changed string changes what is
// published.
void TZConnection::describe(ClassBuilder<TZConnection> &c)
{
    c.prop(QStringLiteral("HostName"), &TZConnection::HostName, &TZConnection::SetHostName);
    c.prop(QStringLiteral("Port"), &TZConnection::Port, &TZConnection::SetPort).defaultValue(0);
    c.prop(QStringLiteral("Database"), &TZConnection::Database, &TZConnection::SetDatabase);
    c.prop(QStringLiteral("User"), &TZConnection::User, &TZConnection::SetUser);
    // Read from stored forms that carry one, never written into them.
    c.prop(QStringLiteral("Password"), &TZConnection::Password, &TZConnection::SetPassword)
        .stored(false);
    c.prop(QStringLiteral("Protocol"), &TZConnection::Protocol, &TZConnection::SetProtocol);
    c.prop(QStringLiteral("Catalog"), &TZConnection::Catalog, &TZConnection::SetCatalog);
    c.prop(QStringLiteral("LibraryLocation"), &TZConnection::LibraryLocation,
        &TZConnection::SetLibraryLocation);
    c.prop(QStringLiteral("Properties"), &TZConnection::Properties, &TZConnection::SetProperties);
    c.prop(QStringLiteral("LoginPrompt"), &TZConnection::LoginPrompt, &TZConnection::SetLoginPrompt)
        .defaultValue(false);
    c.prop(QStringLiteral("AutoCommit"), &TZConnection::AutoCommit, &TZConnection::SetAutoCommit)
        .defaultValue(true);
    c.prop(QStringLiteral("TransactIsolationLevel"), &TZConnection::TransactIsolationLevel,
         &TZConnection::SetTransactIsolationLevel)
        .defaultValue(tiNone);
    c.prop(QStringLiteral("ControlsCodePage"), &TZConnection::ControlsCodePage,
         &TZConnection::SetControlsCodePage)
        .defaultValue(cCP_UTF8);
    c.prop(QStringLiteral("AutoEncodeStrings"), &TZConnection::AutoEncodeStrings,
         &TZConnection::SetAutoEncodeStrings)
        .defaultValue(false);
    c.prop(QStringLiteral("Connected"), &TZConnection::Connected, &TZConnection::SetConnected)
        .defaultValue(false);
    // An event is registered with a single member pointer, where the settings above pass a getter
    // and a setter.
    c.prop(QStringLiteral("BeforeConnect"), &TZConnection::BeforeConnect);
    c.prop(QStringLiteral("AfterConnect"), &TZConnection::AfterConnect);
    c.prop(QStringLiteral("OnLogin"), &TZConnection::OnLogin);
}

} // namespace kiv
