/*
 * Turns what db-library passes to its process-wide callbacks into SqlServerMessage objects and
 * files them by DBPROCESS. initLibrary must run first, since it installs onError and onMessage;
 * both end in route, which picks the inbox. The wait policy takes another path: setWaitPolicy
 * stores it in the process's user data, where checkInterrupt and onError find it again.
 */
#include "platform/sql/tdsmessagerouter.h"

#include "platform/sql/sqllog.h"

#include <sybdb.h>

namespace kiv {
namespace {

// The cast is valid because setWaitPolicy stored exactly a TdsWaitPolicy pointer there; user data
// of another type would break every wait. Errors can come without a process, hence the null check.
TdsWaitPolicy *policyOf(void *process)
{
    return process
        ? reinterpret_cast<TdsWaitPolicy *>(dbgetuserdata(static_cast<DBPROCESS *>(process)))
        : nullptr;
}

int checkInterrupt(void *process)
{
    TdsWaitPolicy *policy = policyOf(process);
    return policy && policy->interruptRequested();
}

// Ends the wait; db-library then reports it as SYBETIME.
int handleInterrupt(void *)
{
    return INT_CANCEL;
}

int onError(DBPROCESS *process, int severity, int number, int osError, char *text, char *osText)
{
    // The server's message, routed by onMessage, carries the text of this one.
    if (number == SYBESMSG)
        return INT_CANCEL;
    // INT_TIMEOUT cancels the statement and keeps the connection; INT_CANCEL would close it.
    TdsWaitPolicy *policy = number == SYBETIME ? policyOf(process) : nullptr;
    // Db-library accepts INT_TIMEOUT only as the answer to SYBETIME, so the policy is looked up
    // for that error alone and everything else gets INT_CANCEL.
    const int answer = policy && policy->cancelOnTimeout() ? INT_TIMEOUT : INT_CANCEL;
    SqlServerMessage message;
    message.source = SqlServerMessage::Source::Client;
    message.number = number;
    message.severity = severity;
    message.text = QString::fromUtf8(text);
    if (osError != DBNOERR && osText)
        message.text += QStringLiteral(" (%1)").arg(QString::fromUtf8(osText));
    TdsMessageRouter::instance().route(process, std::move(message));
    // Never INT_EXIT: that would end the process.
    return answer;
}

int onMessage(DBPROCESS *process, DBINT number, int state, int severity, char *text,
    char * /*server*/, char *procedure, int line)
{
    SqlServerMessage message;
    message.number = number;
    message.state = state;
    message.severity = severity;
    message.text = QString::fromUtf8(text);
    message.procedure = QString::fromUtf8(procedure);
    message.line = line;
    TdsMessageRouter::instance().route(process, std::move(message));
    return 0;
}

} // namespace

void TdsMessageRouter::initLibrary()
{
    // The static initialiser runs once, even when several threads arrive together; dbinit has to
    // come before the other db-library calls.
    static const bool done = [] {
        dbinit();
        dberrhandle(onError);
        dbmsghandle(onMessage);
        return true;
    }();
    Q_UNUSED(done);
}

TdsMessageRouter &TdsMessageRouter::instance()
{
    static TdsMessageRouter router;
    return router;
}

// The inbox is borrowed, so it must outlive the entry until detach. Attaching a process again
// replaces its inbox.
void TdsMessageRouter::attach(const void *process, Inbox *inbox)
{
    m_inboxes[process] = inbox;
}

void TdsMessageRouter::setWaitPolicy(void *process, TdsWaitPolicy *policy)
{
    auto *dbprocess = static_cast<DBPROCESS *>(process);
    // Only the pointer is stored: the policy must live until it is replaced or cleared. A null
    // policy also removes both interrupt handlers.
    dbsetuserdata(dbprocess, reinterpret_cast<BYTE *>(policy));
    dbsetinterrupt(
        dbprocess, policy ? checkInterrupt : nullptr, policy ? handleInterrupt : nullptr);
}

void TdsMessageRouter::detach(const void *process)
{
    m_inboxes.erase(process);
}

void TdsMessageRouter::setConnectInbox(Inbox *inbox)
{
    m_connectInbox = inbox;
}

void TdsMessageRouter::route(const void *process, SqlServerMessage message)
{
    // An attached process keeps its own inbox even while another connection is being opened; only
    // unknown or null processes fall back to the connect inbox.
    const auto found = process ? m_inboxes.find(process) : m_inboxes.end();
    Inbox *inbox = found != m_inboxes.end() ? found->second : m_connectInbox;
    if (inbox) {
        inbox->push_back(std::move(message));
        return;
    }
    qCWarning(lcSql).noquote() << "db-library message without a connection:" << message.number
                               << message.text;
}

} // namespace kiv
