/*
 * Starts report runs from program code and from scripts, and wires the report engine into the
 * process-wide hooks the run depends on. The script entry goes through the version without a
 * callback into RunReportText, which asks the refusal check first and only then hands the text to
 * RunReportByKey. That check reads the shared RunningReport pointer, so a formula calling back in
 * during a run ends there. Installation fills the key table and the hooks at start-up, and removal
 * resets hooks to empty values.
 */
#include "reports/build/kivvorn_launcher.h"

#include "env/scriptregistration.h"
#include "platform/core/variant.h"
#include "reports/build/kivvorn_buildpasses.h"
#include "reports/build/kivvorn_cellformats.h"
#include "reports/build/kivvorn_dataread.h"
#include "reports/build/kivvorn_fieldrefs.h"
#include "reports/build/kivvorn_frames.h"
#include "reports/build/kivvorn_funcs.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvorn_marks.h"
#include "reports/build/kivvorn_virrow.h"
#include "reports/build/kivvorncolkeys.h"
#include "reports/build/kivvorncrosskeys.h"
#include "reports/build/kivvorngroupkeys.h"
#include "reports/build/kivvornheadkeys.h"
#include "reports/build/kivvornoptionkeys.h"
#include "reports/build/kivvornoutkeys.h"
#include "reports/build/kivvornpagekeys.h"
#include "reports/build/kivvornparquery.h"
#include "reports/build/kivvornparts.h"
#include "reports/build/kivvornspankeys.h"
#include "reports/build/kivvornstylekeys.h"
#include "reports/build/kivvorntotalkeys.h"
#include "reports/language/kivvorndlgkeys.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornfilekeys.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornkeys.h"
#include "reports/language/kivvornreports.h"
#include "reports/output/kivvornformatstring.h"

namespace kiv {

namespace {

// The refusal goes to the running report's log as well, where a formula's caller sees it.
bool refusedWhileRunning(const TVornMessageProc &onMessage)
{
    if (!RunningReport)
        return false;
    const AnsiString message
        = FormatVornError(recGeneralError, {toAnsi(u"отчет уже выполняется, Vorn не запущен")});
    // Logged before the callback test, so the refusal is recorded even when the caller passed no
    // callback.
    RunningReport->AddMessage(message, true, true);
    // RunReportNoCallback passes an empty callback, hence the test before the call.
    if (onMessage)
        onMessage(message);
    return true;
}

} // namespace

bool RunReportText(const AnsiString &text, const TVornMessageProc &onMessage)
{
    if (refusedWhileRunning(onMessage))
        return false;
    // Owned by this call: the list outlives RunReportByKey and is destroyed on return, so nothing
    // may keep a pointer into it.
    std::unique_ptr<TReports> reports;
    return RunReportByKey(text, reports, onMessage);
}

bool RunReportNoCallback(const AnsiString &text)
{
    return RunReportText(text, {});
}

void ScriptVorn(Variant &result, TObject *, Variant *args, int)
{
    // A refused run reaches the script as a plain False in the result; nothing is raised here.
    result = Variant(RunReportNoCallback(toAnsi(VarToStr(args[0]))));
}

void RegisterVornFunction()
{
    RegisterFunc(QStringLiteral("Vorn"), &ScriptVorn, {0});
}

void InstallReportKeys()
{
    if (KeyProcsInstalled())
        return;
    // The whole array goes over in one call, so a new key family has to be added to this list:
    // once a table is installed, the check above returns first.
    const TKeyProcRegistration families[] = {RegisterRunControlKeys, RegisterVariableKeys,
        RegisterFlowKeys, RegisterFileKeys, RegisterOutputKeys, RegisterDialogKeys,
        RegisterDataKeys, RegisterTotalKeys, RegisterDataReadKeys, RegisterGroupKeys,
        RegisterStyleKeys, RegisterHeadKeys, RegisterPageKeys, RegisterMarkKeys, RegisterColumnKeys,
        RegisterPackKeys, RegisterCrossKeys, RegisterOptionKeys, RegisterSpanKeys};
    InstallKeyProcs(families);
}

void InstallReportEngine()
{
    // Skips itself when a key table exists, while the steps below are called each time.
    InstallReportKeys();
    InstallBuildRun();
    RegisterVornFunction();
    RegisterReportFunctions();
    InstallFormatExpander();
    InstallFieldRefResolver();
    InstallBuildPasses();
    InstallPackHooks();
    InstallMarkupRowWriters();
    InstallCellFormatHooks();
    InstallFrameHooks();
}

void RemoveReportEngine()
{
    SetRunExtensionFactory(nullptr);
    SetFormatFieldResolver(nullptr);
    SetFormatFieldBinder(nullptr);
    SetFormatExpander(nullptr);
    // PrepareHooks gives access to shared state, so these members are cleared one by one and its
    // other members keep their values.
    PrepareHooks().BindFormatFields = nullptr;
    PrepareHooks().ReadCellOptions = nullptr;
    PrepareHooks().ResolveFrames = nullptr;
    SetBuildServices({});
    RemovePackHooks();
}

} // namespace kiv
