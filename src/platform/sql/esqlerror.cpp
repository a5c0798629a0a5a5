/*
 * Builds the error from its message and moves the details into it.
 */
#include "platform/sql/esqlerror.h"

namespace kiv {

ESqlError::ESqlError(const QString &message, Details details)
    : EDatabaseError(message)
    , m_details(std::move(details))
{ }

// The base copies serverMessage before the details are moved into the member.
ESqlError::ESqlError(Details details)
    : EDatabaseError(details.serverMessage)
    , m_details(std::move(details))
{ }

} // namespace kiv
