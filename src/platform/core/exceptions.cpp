/*
 * Implements the message-carrying base exception, the two kinds that add an error number, and the
 * silent abort.
 */
#include "platform/core/exceptions.h"

#include "platform/core/servicemessages.h"

namespace kiv {

Exception::Exception(const QString &message)
    : m_message(message)
    , m_utf8(message.toStdString())
{ }

// what() points into m_utf8, so both copies must change together, and pointers obtained earlier
// become invalid.
void Exception::setMessage(const QString &message)
{
    m_message = message;
    m_utf8 = message.toStdString();
}

EInOutError::EInOutError(const QString &message, int errorCode)
    : Exception(message)
    , m_errorCode(errorCode)
{ }

EOSError::EOSError(const QString &message, int errorCode)
    : Exception(message)
    , m_errorCode(errorCode)
{ }

void Abort()
{
    throw EAbort(QString::fromUtf16(servicemsg::kOperationAborted));
}

} // namespace kiv
