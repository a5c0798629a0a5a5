#pragma once

#include "platform/core/exceptions.h"
#include "platform/sql/sqltypes.h"

#include <vector>

namespace kiv {

// A failure reported by a server or its client library. The message is the server's text
// verbatim (the system recognises known texts by substring); PostgreSQL's detail and hint follow
// on lines of their own. The statement is the text as sent, with placeholders: values never
// appear in it.
class ESqlError : public EDatabaseError
{
public:
    struct Details
    {
        QString serverMessage; // the primary message alone
        QString nativeCode; // SQLSTATE; the db-library message number as text
        int nativeNumber = 0; // db-library message number
        int severity = 0; // db-library severity
        QString statement;
        // The component whose statement failed, when the message has its name in front.
        QString origin;
        std::vector<SqlServerMessage> messages; // db-library: the whole batch
    };

    ESqlError(const QString &message, Details details);
    // The server message alone is the message.
    explicit ESqlError(Details details);

    const QString &serverMessage() const { return m_details.serverMessage; }
    const QString &nativeCode() const { return m_details.nativeCode; }
    int nativeNumber() const { return m_details.nativeNumber; }
    int severity() const { return m_details.severity; }
    const QString &statement() const { return m_details.statement; }
    const std::vector<SqlServerMessage> &messages() const { return m_details.messages; }
    const Details &details() const { return m_details; }

private:
    Details m_details;
};

// A statement that ran out of its time limit. The message is the layer's own; the server's text,
// when it sent one, stays in the details.
class ESqlTimeout : public ESqlError
{
public:
    using ESqlError::ESqlError;
};

} // namespace kiv
