/*
 * Keeps a process-wide cache that maps completed connection texts to connections, and creates,
 * configures and connects one when a text has none. GetConnection completes the text, looks it up,
 * and on a miss applies the text, sets login prompt, isolation level and database kind, and then
 * connects. The cache refers to connections weakly, so one that was freed elsewhere reads as null
 * and is replaced at the next request. ClearConnectionCache frees those still alive.
 */
#include "data/connections/getconnection.h"

#include "data/connections/completeconnectiontext.h"
#include "data/datasets/tkivzeoscounter.h"
#include "env/connectiontext.h"
#include "env/databasekind.h"
#include "foundation/kivsys.h"
#include "platform/classes/tstrings.h"
#include "platform/classes/weakref.h"
#include "platform/core/exceptions.h"
#include "platform/core/numbertext.h"
#include "platform/sql/tzconnection.h"

#include <cstdint>
#include <vector>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

struct ConnectionCacheEntry
{
    QString text;
    WeakRef<TZConnection> connection;
};

std::vector<ConnectionCacheEntry> &connectionCache()
{
    static std::vector<ConnectionCacheEntry> cache;
    return cache;
}

// The pointer leads into the vector and is good only until an entry is added or the cache is
// cleared, so look the entry up again after any call that may do either.
ConnectionCacheEntry *findCachedConnection(const QString &text)
{
    for (ConnectionCacheEntry &entry : connectionCache()) {
        if (entry.text.compare(text, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

bool isMssqlProtocol(const QString &protocol)
{
    return protocol.toLower().contains(u"mssql"_s);
}

} // namespace

void ApplyConnectionText(TZAbstractConnection *connection, const QString &text)
{
    if (!connection)
        return;
    // The port is converted first of all, so that a bad text changes nothing on the connection.
    const QString portText
        = ConnectionTextValue(text, u"Port"_s, QString::number(connection->Port()));
    int port = 0;
    if (!TryStrToInt(portText, port))
        throw EConvertError(
            u"Порт в строке подключения (Port=%1) должен быть целым числом"_s.arg(portText));
    connection->SetAutoEncodeStrings(true);
    // The first lookup serves as the default of the second: "HostName=a;Data Source=b" gives b,
    // "HostName=a" gives a, and a text with neither gives 127.0.0.1. Database and user below work
    // the same way.
    const QString host = ConnectionTextValue(text, u"HostName"_s, u"127.0.0.1"_s);
    connection->SetHostName(ConnectionTextValue(text, u"Data Source"_s, host));
    connection->SetPort(port);
    const QString database = ConnectionTextValue(text, u"Database"_s, u"kiv"_s);
    connection->SetDatabase(ConnectionTextValue(text, u"Initial Catalog"_s, database));
    const QString user = ConnectionTextValue(text, u"User"_s, u"postgres"_s);
    connection->SetUser(ConnectionTextValue(text, u"User ID"_s, user));
    connection->SetPassword(ConnectionTextValue(text, u"Password"_s, connection->Password()));
    const QString protocol
        = ConnectionTextValue(text, u"Protocol"_s, QString::fromUtf16(kDefaultProtocol));
    connection->SetProtocol(protocol);
    if (isMssqlProtocol(protocol)) {
        connection->SetControlsCodePage(cCP_UTF16);
        TStrings *properties = connection->Properties();
        // Clearing first keeps the list at these two entries when a text is applied to the same
        // connection again.
        properties->Clear();
        properties->Add(u"controls_cp=CP_UTF16"_s);
        properties->Add(u"AutoEncodeStrings=ON"_s);
    }
    connection->SetCatalog(ConnectionTextValue(text, u"Catalog"_s, connection->Catalog()));
    connection->SetLibraryLocation(
        ConnectionTextValue(text, u"LibraryLocation"_s, connection->LibraryLocation()));
}

void ApplyConnectionTextToIdle(TComponent *connection, const QString &text)
{
    // This is an ordering test, not a test for empty: "" and " " are turned away, while "Port=1"
    // passes because "P" sorts after a blank.
    if (!(text > u" "_s))
        return;
    auto *conn = AsClassOrNil<TZConnection>(connection);
    if (conn && !conn->Connected())
        ApplyConnectionText(conn, text);
}

TZConnection *GetConnection(const QString &text)
{
    const QString completed = CompleteConnectionText(text);
    ConnectionCacheEntry *entry = findCachedConnection(completed);
    if (!entry) {
        // The entry is added before the connect and stays when that fails. Its connection is then
        // still null, so the next request finds the entry, passes the cached return below and
        // tries again.
        connectionCache().push_back({completed, {}});
        entry = &connectionCache().back();
    }
    if (TZConnection *cached = entry->connection.get())
        return cached;

    // Until release() this pointer owns the connection, so an exception from applying the text or
    // from Connect frees it.
    OwnedPtr<TZConnection> connection(TZConnection::Create(nullptr));
    connection->SetTag(reinterpret_cast<std::intptr_t>(connection.get()));
    ApplyConnectionText(connection.get(), completed);
    // The "?" is a marker and not a password: it must be read before it is blanked, and blanked
    // before Connect so that it is never sent as the password.
    const bool prompt = connection->Password() == u"?"_s;
    connection->SetLoginPrompt(prompt);
    if (prompt)
        connection->SetPassword(QString());
    if (isMssqlProtocol(connection->Protocol())
        && connection->TransactIsolationLevel() != tiReadUncommitted)
        connection->SetTransactIsolationLevel(tiReadUncommitted);
    // The dialect of every statement that follows is known before the first one.
    SetDatabaseKind(completed);
    connection->Connect();

    TZConnection *connected = connection.release();
    // The entry may have moved while connecting (a prompt that asked for another connection).
    findCachedConnection(completed)->connection = connected;
    // Filed only after a successful connect, so a text that failed is not offered as a completion
    // later.
    AddCompletedConnectionText(completed);
    SetDefaultCounter(CreateZeosCounter(connected));
    return connected;
}

// The text is looked up as given, without completion, so a base text does not find the connection
// made with its credentials. An entry whose connect failed also answers null.
TZConnection *CachedConnection(const QString &completedText)
{
    const ConnectionCacheEntry *entry = findCachedConnection(completedText);
    return entry ? entry->connection.get() : nullptr;
}

bool AnyConnectionLost()
{
    for (const ConnectionCacheEntry &entry : connectionCache()) {
        TZConnection *connection = entry.connection.get();
        if (connection && connection->CheckConnectionLost())
            return true;
    }
    return false;
}

void ClearConnectionCache()
{
    std::vector<ConnectionCacheEntry> entries;
    // The cache is emptied before the first Free, so code that runs during a Free and uses the
    // cache cannot disturb this loop. The completed texts are a separate list and stay filed.
    entries.swap(connectionCache());
    for (ConnectionCacheEntry &entry : entries) {
        if (TZConnection *connection = entry.connection.get())
            connection->Free();
    }
}

} // namespace kiv
