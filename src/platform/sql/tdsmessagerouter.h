#pragma once

#include "platform/sql/sqltypes.h"

#include <unordered_map>
#include <vector>

namespace kiv {

// What db-library asks a connection while one of its calls waits on the server.
class TdsWaitPolicy
{
public:
    virtual ~TdsWaitPolicy() = default;
    // Asked about once a second during the wait: true stops it, as if its time had run out.
    virtual bool interruptRequested() = 0;
    // The wait ran out (the query time, or an interrupt): true sends the server a cancel and
    // waits for its answer, so that the connection stays usable; false gives the server up
    // (db-library closes the connection).
    virtual bool cancelOnTimeout() = 0;
};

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
    // Makes the policy answer the waits of the process (its user data and interrupt handlers).
    static void setWaitPolicy(void *process, TdsWaitPolicy *policy);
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
