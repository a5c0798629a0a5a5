#include "scripthost/forms/widgetscriptlibs.h"

#include "scripthost/forms/controlsscriptlib.h"
#include "scripthost/forms/extctrlsscriptlib.h"
#include "scripthost/forms/stdctrlsscriptlib.h"
#include "scripthost/scriptlibs.h"

namespace kiv {

void FillWidgetScriptLibraries(TStdScriptLibraries &libraries)
{
    libraries.RegisterControlsScriptLib = &RegisterControlsScriptLib;
    libraries.RegisterExtCtrlsScriptLib = &RegisterExtCtrlsScriptLib;
    libraries.RegisterStdCtrlsScriptLib = &RegisterStdCtrlsScriptLib;
}

} // namespace kiv
