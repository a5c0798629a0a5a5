#pragma once

#include "platform/core/exceptions.h"

namespace kiv {

// A compile error of a script: the message carries the line prefix, line() the line alone
// (0 when the error has no place in a source text), fault() the error's text without the prefix.
class ECompilerError : public Exception
{
public:
    explicit ECompilerError(const QString &message, int line = 0, const QString &fault = {});

    int line() const { return m_line; }
    const QString &fault() const { return m_fault; }

private:
    int m_line;
    QString m_fault;
};

} // namespace kiv
