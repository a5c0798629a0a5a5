#pragma once

#include "platform/sql/esqlerror.h"
#include "platform/sql/sqldriver.h"

#include <memory>
#include <vector>

namespace kiv {

// The FreeTDS db-library driver: UTF-8 on the client, TDS 7.4. Statements without parameters go
// as plain batches; statements with parameters as an RPC call of sp_executesql with typed
// arguments (TdsRpcCall). Server messages and client library errors reach the connection through
// TdsMessageRouter; every message of a batch is kept, and a batch fails when any of them is an
// error (severity above 10, or a client library error).
std::unique_ptr<SqlDriver> createTdsDriver();

// The batch a new session runs before anything else: the lock wait limit (SET LOCK_TIMEOUT in
// milliseconds, -1 waiting without end) and the isolation level when one is chosen.
QString tdsSessionSetup(const SqlConnectParams &params);

// The error of a batch: the server's error messages (severity above 10) if there are any, else
// the client library's, one per line; the first one's number is the error's. A lock time-out
// (1222) is led by the layer's own text, as PostgreSQL's is.
ESqlError tdsBatchError(const std::vector<SqlServerMessage> &messages, const QString &statement);

// Whether a batch may begin or end a transaction anywhere in it (BEGIN TRAN, COMMIT, ROLLBACK,
// SAVE TRAN ...), so that the server is asked afterwards whether one is open.
bool tdsMayChangeTransactions(const QString &text);

// Whether a batch may change the session's IMPLICIT_TRANSACTIONS mode (SET IMPLICIT_TRANSACTIONS,
// SET ANSI_DEFAULTS), so that the server is asked afterwards which mode is on.
bool tdsMaySetImplicitTransactions(const QString &text);

// Whether a batch begins with a procedure's name instead of a statement's first word ("p 1, 2",
// "[dbo].[p]", "#p"): the server runs that procedure as if EXEC stood before it.
bool tdsCallsProcedureByName(const QString &text);

// Whether the session's transaction count may differ after the batch, so that the server is
// asked: the batch begins or ends one itself, runs code its text does not show (EXEC, EXECUTE,
// sp_executesql, a procedure named first), or, with IMPLICIT_TRANSACTIONS on, may write (which
// opens one without a word). A plain read never asks.
bool tdsMayOpenTransaction(const QString &text, bool implicitTransactions);

// Whether the peer has ended the connection on a socket that nothing is expected from: its end
// (or a reset) is waiting there. Reads nothing and never waits; false for a socket below 0.
bool tdsSocketEnded(int fd);

} // namespace kiv
