/*
 * Stores a compile error's line and bare text beside the full message.
 */
#include "script/compiler/ecompilererror.h"

namespace kiv {

ECompilerError::ECompilerError(const QString &message, int line, const QString &fault)
    : Exception(message)
    , m_line(line)
    , m_fault(fault)
{ }

} // namespace kiv
