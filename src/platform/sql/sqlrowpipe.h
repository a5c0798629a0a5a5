#pragma once

#include "platform/sql/sqlrowsink.h"

#include <functional>

namespace kiv {

// Reading a long result and keeping its rows, side by side: `read` runs on a thread of its own
// and feeds the rows into the sink it is given, which copies them into batches; here, on the
// caller's thread, the batches go row by row into `sink`. Returns when both sides have ended,
// so that no thread outlives the call and whatever `read` used is the caller's again.
//
// A failure on either side ends both and propagates from here: one of `read` after the rows
// it delivered, one of `sink` at once. When `sink` gives up, `interrupt` is called (on this
// thread) to wake a `read` that waits for its source; from then on the sink given to `read`
// raises SqlRowPipe::Abandoned, and `read` may raise it too (it is not propagated). Where no
// thread can be had, `read` runs here straight into `sink`.
//
// `read` delivers rows only (beginRows has gone to `sink` before): `columns` values each, typed
// ones (see SqlValue) included.
class SqlRowPipe
{
public:
    struct Abandoned
    { };

    static void relay(std::size_t columns, const std::function<void(SqlRowSink &)> &read,
        SqlRowSink &sink, const std::function<void()> &interrupt);
};

} // namespace kiv
