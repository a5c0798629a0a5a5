#include "app/tstartup.h"

#include "app/appmessages.h"
#include "data/connections/tkivaliasestable.h"
#include "data/datalayer.h"
#include "data/datasets/kivdbparams.h"
#include "data/datasets/kivfields.h"
#include "data/services/tprogressitem.h"
#include "env/trootenv.h"
#include "foundation/kivlog.h"
#include "foundation/kivparam.h"
#include "platform/classes/tinterfacedobject.h"
#include "platform/core/exceptions.h"
#include "platform/core/messagelanguage.h"
#include "platform/db/fieldclasses.h"
#include "platform/sql/sqlclasses.h"
#include "platform/ui/messagebox.h"
#include "reports/build/kivvorn_launcher.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/trootcls.h"
#include "scripthost/dsprocscriptlib.h"
#include "scripthost/globalsscriptlib.h"
#include "scripthost/progressscriptlib.h"
#include "scripthost/scriptlibs.h"

#include <QtDebug>

#include <memory>
#include <string>
#include <utility>

namespace kiv {

TStartup::~TStartup()
{
    stop();
}

void TStartup::add(TStartupStep step)
{
    if (started())
        throw EInvalidOperation(QString::fromUtf16(appmsg::kStepAfterStartup).arg(step.name));
    m_steps.push_back(std::move(step));
}

void TStartup::start()
{
    if (started())
        return;
    try {
        for (const TStartupStep &step : m_steps) {
            // Counted before it runs, so that a step that fails half-way is undone as well.
            ++m_started;
            if (step.start)
                step.start();
        }
    } catch (...) {
        stop();
        throw;
    }
}

void TStartup::stop() noexcept
{
    while (m_started > 0) {
        const TStartupStep &step = m_steps[--m_started];
        if (!step.stop)
            continue;
        try {
            step.stop();
        } catch (const std::exception &e) {
            qWarning("Shut-down step %s failed: %s", qPrintable(step.name), e.what());
        } catch (...) {
            qWarning("Shut-down step %s failed", qPrintable(step.name));
        }
    }
}

QStringList TStartup::stepNames() const
{
    QStringList names;
    for (const TStartupStep &step : m_steps)
        names.append(step.name);
    return names;
}

void AddCoreStartupSteps(TStartup &startup, const TCoreStartupConfig &config)
{
    // Made first and kept by the list until the environment holds them too.
    auto params = std::make_shared<std::shared_ptr<TrParams>>();
    startup.add({QStringLiteral("parameters"), [params] { *params = MakeShared<TrParams>(); },
        [params] {
            params->reset();
            setParamConstHook({});
        }});
    // The system's texts inside messages and log records are Russian like the program's own.
    auto messages = std::make_shared<std::string>();
    startup.add({QStringLiteral("log"),
        [params, messages] {
            *messages = UseRussianSystemMessages();
            setUnattendedMessageLog(&WriteLogRecord);
            applyDebugParameter(**params);
        },
        [messages] {
            setDebugHook(&NoDebug);
            setUnattendedMessageLog({});
            RestoreSystemMessages(std::exchange(*messages, std::string()));
        }});
    startup.add({QStringLiteral("classes"),
        [registrations = config.classRegistrations] {
            RegisterDbClasses();
            RegisterSqlClasses();
            RegisterDataClasses();
            for (void (*registration)() : registrations)
                registration();
        },
        {}});
    startup.add({QStringLiteral("environment"),
        [params] {
            InitRootEnv();
            RootEnv()->setService<IrParams>(std::shared_ptr<IrParams>(*params));
        },
        &DoneRootEnv});
    // The compiler goes into the model's class reference from here: the model's units never
    // include the compiler's, which include the model's.
    startup.add({QStringLiteral("declarations"),
        [] {
            InitDeclarationModel();
            SetCompilerClass(&TCodeCompiler::Create);
        },
        [] {
            SetCompilerClass(nullptr);
            DoneDeclarationModel();
        }});
    // The data layer's process-wide objects.
    startup.add({QStringLiteral("data"),
        [] {
            ProgressStack();
            RegisterFieldClasses();
            RegisterAliasesTable();
            SetParamDescriptionHook(&GetParamDescription);
        },
        &DoneDataLayer});
    // The standard libraries come from the script host library unless the caller names others.
    TScriptLibraryRegistrations libraries = config.scriptLibraries;
    if (!libraries.RegisterStdScriptLibraries)
        libraries.RegisterStdScriptLibraries = &RegisterStdScriptLibraries;
    if (!libraries.RegisterProgressScriptLib)
        libraries.RegisterProgressScriptLib = &RegisterProgressScriptLib;
    if (!libraries.RegisterGlobalsScriptLib)
        libraries.RegisterGlobalsScriptLib = &RegisterGlobalsScriptLib;
    if (!libraries.RegisterDsProcScriptLib)
        libraries.RegisterDsProcScriptLib = &RegisterDsProcScriptLib;
    if (!libraries.RegisterControlScriptClasses)
        libraries.RegisterControlScriptClasses = &RegisterControlScriptClasses;
    // Script global variables may hold objects of the run; they go before the layers beneath.
    startup.add({QStringLiteral("scripts"), [libraries] { RegisterScriptLibraries(libraries); },
        &DoneGlobalVariables});
    startup.add({QStringLiteral("report engine"), &InstallReportEngine, &RemoveReportEngine});
}

} // namespace kiv
