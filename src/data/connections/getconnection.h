#pragma once

#include <QString>

namespace kiv {

class TComponent;
class TZAbstractConnection;
class TZConnection;

// Applies the keys of a connection text to a connection (nothing for nil), in this order:
// automatic string encoding on; host ("Data Source" over "HostName", default "127.0.0.1");
// "Port" (default the current port; a text that is not a number raises EConvertError before
// anything else changes on the server side); database ("Initial Catalog" over "Database",
// default "kiv"); user ("User ID" over "User", default "postgres"); password (an empty one
// keeps the current); protocol (default "postgresql-8"; an "mssql" protocol takes controls code
// page UTF-16 and exactly the properties "controls_cp=CP_UTF16" and "AutoEncodeStrings=ON");
// catalog; library location. Keys ignore case; an empty value takes the default.
void ApplyConnectionText(TZAbstractConnection *connection, const QString &text);
// Only for a text greater than " " and a connection component of the SQL layer that is not
// connected.
void ApplyConnectionTextToIdle(TComponent *connection, const QString &text);

// The connected connection of a connection text, completed first (CompleteConnectionText). One
// connection per completed text, found ignoring case, created without owner on the first
// request: the text applied, a password "?" asks at connect through the login prompt, an
// "mssql" protocol reads uncommitted, the server kind is set from the protocol before the
// connect. Each new connection owns its own counter, which also becomes DefaultCounter. A
// failing connect raises and leaves the text without a connection, so the next request tries
// again with a fresh connection.
TZConnection *GetConnection(const QString &text);

// The connection cached for a completed text; nil when there is none (yet).
TZConnection *CachedConnection(const QString &completedText);
// Frees the cached connections and forgets their texts (shut-down, tests).
void ClearConnectionCache();
// Whether a cached connection is lost (TZAbstractConnection::CheckConnectionLost, asked without
// waiting): the server ended it and no connect has succeeded since. Never connects.
bool AnyConnectionLost();

} // namespace kiv
