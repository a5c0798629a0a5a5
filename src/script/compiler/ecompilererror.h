#pragma once

#include "platform/core/exceptions.h"

namespace kiv {

// A compile error of a script: the message carries the line prefix, line() the line alone
// (0 when the error has no place in a source text).
class ECompilerError : public Exception
{
public:
    explicit ECompilerError(const QString &message, int line = 0);

    int line() const { return m_line; }

private:
    int m_line;
};

} // namespace kiv
