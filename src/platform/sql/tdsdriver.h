#pragma once

#include "platform/sql/sqldriver.h"

#include <memory>

namespace kiv {

// The FreeTDS db-library driver: UTF-8 on the client, TDS 7.4. Statements without parameters go
// as plain batches; statements with parameters as an RPC call of sp_executesql with typed
// arguments (TdsRpcCall). Server messages and client library errors reach the connection through
// TdsMessageRouter; every message of a batch is kept, and a batch fails when any of them is an
// error (severity above 10, or a client library error).
std::unique_ptr<SqlDriver> createTdsDriver();

} // namespace kiv
