/*
 * Puts the registration functions of the six widget script libraries into the record the caller
 * hands in; it stores addresses only, so nothing is registered until an entry is called through
 * the record, and the record's other members stay as they were.
 */
#include "scripthost/forms/widgetscriptlibs.h"

#include "scripthost/forms/controlsscriptlib.h"
#include "scripthost/forms/dbctrlsscriptlib.h"
#include "scripthost/forms/dialogsscriptlib.h"
#include "scripthost/forms/extctrlsscriptlib.h"
#include "scripthost/forms/formsscriptlib.h"
#include "scripthost/forms/stdctrlsscriptlib.h"
#include "scripthost/scriptlibs.h"

namespace kiv {

void FillWidgetScriptLibraries(TStdScriptLibraries &libraries)
{
    libraries.RegisterControlsScriptLib = &RegisterControlsScriptLib;
    libraries.RegisterDBCtrlsScriptLib = &RegisterDBCtrlsScriptLib;
    libraries.RegisterDialogsScriptLib = &RegisterDialogsScriptLib;
    libraries.RegisterExtCtrlsScriptLib = &RegisterExtCtrlsScriptLib;
    libraries.RegisterFormsScriptLib = &RegisterFormsScriptLib;
    libraries.RegisterStdCtrlsScriptLib = &RegisterStdCtrlsScriptLib;
}

} // namespace kiv
