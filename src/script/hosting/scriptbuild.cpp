#include "script/hosting/scriptbuild.h"

namespace kiv {

ScriptBuildState &ScriptBuild()
{
    static ScriptBuildState state;
    return state;
}

} // namespace kiv
