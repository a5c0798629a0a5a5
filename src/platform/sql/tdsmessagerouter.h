#pragma once

#include "platform/sql/sqltypes.h"

#include <unordered_map>
#include <vector>

namespace kiv {

// db-library reports server messages and its own errors through two process-wide callbacks that
// know only the DBPROCESS. The router hands each message to the inbox of the connection that owns
// the process; a connection keeps all messages of its current batch there.
class TdsMessageRouter
{
public:
    using Inbox = std::vector<SqlServerMessage>;

    static TdsMessageRouter &instance();
    // Initialises db-library once and installs the callbacks that feed the router. Every use of
    // db-library calls this first.
    static void initLibrary();

    void attach(const void *process, Inbox *inbox);
    void detach(const void *process);
    // While a connect runs its process is not known yet: messages from unknown processes (or from
    // none) go to this inbox. nullptr ends the connect.
    void setConnectInbox(Inbox *inbox);

    // Messages nobody owns are logged and dropped.
    void route(const void *process, SqlServerMessage message);

private:
    std::unordered_map<const void *, Inbox *> m_inboxes;
    Inbox *m_connectInbox = nullptr;
};

} // namespace kiv
