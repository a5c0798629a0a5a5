#pragma once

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
};

// The process-wide build state.
ScriptBuildState &ScriptBuild();

} // namespace kiv
