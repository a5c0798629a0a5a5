#pragma once

#include "platform/core/exceptions.h"
#include "platform/sql/sqlmessages.h"

#include <QString>

namespace kiv {

// Ends a statement that was cancelled. A cancel the caller asked for ends it quietly (EAbort);
// the user's break of the wait (SqlWaitWatcher) is an error the caller shows, so that the user
// learns the statement did not run. `connectionClosed`: the server did not answer the cancel.
[[noreturn]] inline void throwSqlCancelled(bool userBreak, bool connectionClosed)
{
    const char16_t *text
        = connectionClosed ? sqlmsg::kCancelledConnectionClosed : sqlmsg::kCancelled;
    if (!userBreak)
        throw EAbort(QString::fromUtf16(text));
    throw EDatabaseError(
        connectionClosed ? QString::fromUtf16(text) : QString::fromUtf16(sqlmsg::kBroken));
}

} // namespace kiv
