#pragma once

#include <QString>

namespace kiv {

// What building components from script texts shares across one run: set by every loading,
// reading, creation or compilation error (the application object clears it before a script
// runs), the index of the line being parsed (a new item takes it as its start line), and the
// start line of the item being built, moved to the line a component-text error names.
struct ScriptBuildState
{
    bool ErrorFlag = false;
    int CurrentParseLine = 0;
    int LineCounter = 0;
    // The stored script the line being parsed came from (an include's own name) and its line
    // there, counted from 1; empty when the text has no name.
    QString SourceName;
    int SourceLine = 0;
    // The stored script a compile error of the build was written in; empty when not known.
    QString FailedScript;
};

// The process-wide build state.
ScriptBuildState &ScriptBuild();

// A component-text conversion error naming "line N" (N read from the text after the first
// "line ", at most 999 characters; 1 when it is no number) moves the line counter by N - 1.
void AdvanceLineCounter(const QString &message);

// A compile error told at the line of the stored script it falls in, which the compiler's own
// line (of a text joined or cut out of scripts) is not: the compiler's message for that line,
// then "Сценарий «script», строка N.".
QString PlacedCompileError(const QString &faultText, const QString &script, int line);

} // namespace kiv
