/*
 * Queues the widget layers on the start-up list, each as a name with a start and a stop function.
 * Apart from filling the library record, nothing is set up here: TStartup runs the steps later in
 * the order added and stops them in reverse, so a step may rely on those queued before it. The
 * last step depends on this, as it needs the control classes registered earlier.
 */
#include "app/forms/widgetstartup.h"

#include "app/tstartup.h"
#include "controls/accesscontrols.h"
#include "controls/controlsstartup.h"
#include "data/forms/tkivdatasource.h"
#include "env/trootenv.h"
#include "platform/dbcontrols/dbcontrolsstartup.h"
#include "platform/forms/kernel/formsstartup.h"
#include "platform/grids/gridsstartup.h"
#include "reports/forms/kivjobfr.h"
#include "reports/forms/kivvorn_progress.h"
#include "reports/forms/kivvorncontrols.h"
#include "reports/forms/kivvorndlgform.h"
#include "reports/forms/trunform.h"
#include "script/forms/scriptforms.h"
#include "scripthost/dsprocscriptlib.h"
#include "scripthost/forms/widgetscriptlibs.h"
#include "scripthost/scriptlibs.h"

namespace kiv {

// Call it before startup.start(), since add() throws once the list has started.
void AddWidgetStartupSteps(TStartup &startup)
{
    // Before the steps run: the core's "scripts" step registers the record's libraries.
    FillWidgetScriptLibraries(StdScriptLibraries());
    // A step counts as started before its start function runs, so DoneFormsLayer is also called
    // after an InitFormsLayer that threw half-way.
    startup.add({QStringLiteral("forms"), &InitFormsLayer, &DoneFormsLayer});
    startup.add({QStringLiteral("data-aware controls"), &RegisterDBControlsClasses,
        &UnregisterDBControlsClasses});
    startup.add({QStringLiteral("grids"), &InitGridsLayer, &DoneGridsLayer});
    startup.add(
        {QStringLiteral("data forms"), &RegisterDataFormsClasses, &UnregisterDataFormsClasses});
    startup.add({QStringLiteral("script forms"), &InstallScriptForms, &RemoveScriptForms});
    startup.add({QStringLiteral("access"), &InstallAccessControlHook, &RemoveAccessControlHook});
    startup.add({QStringLiteral("controls"), &RegisterControlsClasses, &UnregisterControlsClasses});
    startup.add({QStringLiteral("report window"), &InstallRunWindow, &RemoveRunWindow});
    startup.add({QStringLiteral("report progress"), &InstallProgressWindow, &RemoveProgressWindow});
    startup.add({QStringLiteral("report dialogs"), &InstallDlgWindow, &RemoveDlgWindow});
    startup.add({QStringLiteral("job frame"), &RegisterJobFrameClass, &UnregisterJobFrameClass});
    // The "scripts" step ran before the steps above registered the control classes: name them
    // to scripts again now that the class registry holds them.
    startup.add({QStringLiteral("control script classes"),
        [] {
            // Without an environment or a script host the step does nothing and still succeeds.
            // The order of the test keeps Host() from being called on a null environment.
            if (RootEnv() && RootEnv()->Host()) {
                RegisterControlScriptClasses();
                RegisterVornControlClasses();
                RegisterJobFrameScriptClass();
            }
        },
        {}});
}

} // namespace kiv
