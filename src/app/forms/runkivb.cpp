#include "app/forms/runkivb.h"

#include "app/forms/widgetstartup.h"
#include "app/tstartup.h"
#include "env/setupmode.h"
#include "foundation/forms/sqlwaitwindow.h"
#include "foundation/kivmsg.h"
#include "platform/core/environment.h"
#include "platform/core/exceptions.h"
#include "platform/forms/dialogs/widgetmessagepresenter.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/sql/tzabstractconnection.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/tcolor.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/code/runpoll.h"
#include "script/forms/scriptbreakkey.h"
#include "shell/login/kivusers.h"
#include "shell/modules/kiv0dm.h"
#include "shell/modules/kivdm.h"
#include "shell/modules/kivmdm.h"
#include "shell/setup/kivdatasets.h"
#include "shell/setup/tdatasetfactory.h"
#include "shell/setup/tkivsetupaliasestable.h"
#include "shell/shellstartup.h"
#include "shell/windows/kivbrowf.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

#include <memory>
#include <optional>

namespace kiv {

namespace runkivb {

// What the program sets up around a QApplication of its own.
class ProgramApplication
{
public:
    ProgramApplication(int &argc, char **argv)
        : m_application(argc, argv)
        , m_palette(classicPalette())
        , m_presenter(m_widgetPresenter)
    {
        setColorPalette(&m_palette);
        QApplication::setPalette(m_palette);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    }
    ~ProgramApplication() { setColorPalette(nullptr); }
    ProgramApplication(const ProgramApplication &) = delete;
    ProgramApplication &operator=(const ProgramApplication &) = delete;

private:
    QApplication m_application;
    QPalette m_palette;
    WidgetMessagePresenter m_widgetPresenter;
    ScopedMessagePresenter m_presenter;
};

// The arguments the run reads, restored to the process's own afterwards.
class ProgramArguments
{
public:
    ProgramArguments(int argc, char **argv)
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        setProgramArguments(arguments);
    }
    ~ProgramArguments() { setProgramArguments({}); }
    ProgramArguments(const ProgramArguments &) = delete;
    ProgramArguments &operator=(const ProgramArguments &) = delete;
};

void addShellStep(TStartup &startup)
{
    startup.add({QStringLiteral("shell"),
        [] {
            RegisterShellClasses();
            RegisterShellScriptClasses();
            InstallDataSetFactory();
            InstallLoginPrompt();
            InstallSqlWaitWindow();
            // A list that could not be read again after a lost transaction: the logged box.
            setReadAgainFailureHandler(
                [](const Exception &e) { ShowExceptionAttention(QString(), &e); });
        },
        [] {
            setReadAgainFailureHandler({});
            RemoveSqlWaitWindow();
            RemoveLoginPrompt();
            UnregisterShellClasses();
            SetLoginFlags({});
            SetLoginUserName(QString());
            SetLoginConnectionText(QString());
            SetSetupModeActive(false);
            DoneSetup();
        }});
}

// A script that loops without end stops at once when the program is ended from outside (its
// turns keep the termination signal from the event loop); otherwise the user is asked now and
// then, or at once after a break key.
void pollScriptRun(std::int64_t turns)
{
    if (EndFromOutsideRequested()) {
        if (Application())
            Application()->EndWithoutAsking();
        Abort();
    }
    AskToStopScriptRun(turns);
}

// The scripted application object: roots for the work windows, the shell's data modules joining
// them through the membership seam.
void addApplicationObjectStep(TStartup &startup)
{
    startup.add({QStringLiteral("application object"),
        [] {
            RegisterKIVAppClasses();
            GetKIVApp();
            SetScriptRunPoll({&pollScriptRun});
            setKIVRootMembership({[](TComponent *component) {
                                      if (TKIVApp *app = KIVAppIfAny())
                                          app->AddToKIVRoot(component);
                                  },
                [](TComponent *component) {
                    if (TKIVApp *app = KIVAppIfAny())
                        app->RemoveFromKIVRoot(component);
                }});
        },
        [] {
            setKIVRootMembership({});
            SetScriptRunPoll({});
            DoneKIVApp();
            UnregisterKIVAppClasses();
        }});
}

// Step 2 on of the main program: the title, the image lists, the main data module, the main
// window; answers whether the window stands.
bool createApplicationObjects()
{
    TApplication *application = Application();
    application->SetTitle(QStringLiteral("KIV"));
    TKIVMainDM *images = nullptr;
    TMainDM *mainModule = nullptr;
    TBrowForm *window = nullptr;
    try {
        application->CreateForm(images);
        application->CreateForm(mainModule);
        application->CreateForm(window);
    } catch (const Exception &e) {
        ShowExceptionAttention(QString(), &e);
        return false;
    }
    return true;
}

} // namespace runkivb

int RunKivb(int argc, char **argv)
{
    std::optional<runkivb::ProgramApplication> program;
    if (!QCoreApplication::instance())
        program.emplace(argc, argv);
    const runkivb::ProgramArguments arguments(argc, argv);
    TStartup startup;
    TCoreStartupConfig config;
    config.scriptLibraries.RegisterDataSetsScriptLib = &RegisterDataSetsScriptLib;
    AddCoreStartupSteps(startup, config);
    AddWidgetStartupSteps(startup);
    runkivb::addShellStep(startup);
    runkivb::addApplicationObjectStep(startup);
    try {
        startup.start();
    } catch (const Exception &e) {
        // The start-up undid itself; the settings file or the like is at fault.
        ShowExceptionAttention(QString(), &e);
        return 1;
    }
    if (runkivb::createApplicationObjects()) {
        const SessionEndHandling sessionEnd;
        Application()->Run();
    }
    startup.stop();
    return 0;
}

} // namespace kiv
