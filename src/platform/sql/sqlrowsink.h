#pragma once

#include "platform/sql/sqltypes.h"

#include <span>

namespace kiv {

// Receives the rows of an opened statement as they arrive from the server, one at a time, so
// that nothing but the receiver's own store grows with the result. Values come as bytes in the
// forms described at SqlValue, valid only during the call; a receiver copies what it keeps.
// An exception thrown here cancels the statement and propagates out of SqlDriver::open.
class SqlRowSink
{
public:
    virtual ~SqlRowSink() = default;

    // Once per opened row set, before its first row (also when it has none).
    virtual void beginRows(std::span<const SqlColumn> columns) = 0;
    // One value per column, in column order.
    virtual void addRow(std::span<const SqlValue> values) = 0;
    // Whether addRow takes typed values (see SqlValue) besides text forms. A driver may then
    // hand over numbers, dates and Booleans without a text form; asked before the statement is
    // sent.
    virtual bool takesTypedValues() const { return false; }
    // Whether the rows may come from one result the driver holds whole (a bounded set read once,
    // such as the setup's descriptor tables) instead of streaming in. A driver may then read
    // them all on the caller's thread with less work a row; one that cannot ignores the wish.
    // Asked before the statement is sent. Never for what a user opens as a list: its memory
    // must not grow with the whole result.
    virtual bool wantsWholeResult() const { return false; }
};

} // namespace kiv
