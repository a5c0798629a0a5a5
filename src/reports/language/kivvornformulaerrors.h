#pragma once

#include "platform/core/codepage.h"

#include <QString>

#include <string_view>

namespace kiv {

class ECompilerError;

// The compile error of a report formula in the report writer's words: the script compiler's
// fault in Russian (its own texts are the engine's English, which stored error reports compare),
// the line of the formula and the formula itself, cut to one short line.
QString FormulaFaultText(const QString &fault);
AnsiString FormulaCompileErrorText(const ECompilerError &error, std::string_view formula);

} // namespace kiv
