#include "script/compiler/ecompilererror.h"

namespace kiv {

ECompilerError::ECompilerError(const QString &message, int line)
    : Exception(message)
    , m_line(line)
{ }

} // namespace kiv
