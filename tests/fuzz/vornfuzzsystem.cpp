/*
 * Starts the report engine once per process in a private temporary folder and runs key texts
 * against a table whose procedures first pass a step counter. RunGuarded drives it: it takes the
 * guarded table, notes the process-wide state, launches the text, frees the reports, compares the
 * state with what it noted and empties the folder. The counters and both tables are plain globals
 * shared by the thunks, so runs must follow one another and cannot nest or overlap.
 */
#include "vornfuzzsystem.h"

#include "app/tstartup.h"
#include "platform/core/environment.h"
#include "platform/core/formatsettings.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/language/kivvornreports.h"
#include "reports/output/kivvornformatstring.h"
#include "script/declarations/trootcls.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>

namespace kiv::vornfuzz {

namespace {

using namespace Qt::StringLiterals;

struct System
{
    System()
    {
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/vornfuzz-XXXXXX"_s);
        if (!folder->isValid())
            std::abort();
        path = folder->path() + u'/';
        const QByteArray local = QFile::encodeName(folder->path());
        // These are set before the application object and the start-up steps exist, so that paths
        // they derive from the environment lie in the private folder.
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                 "XDG_RUNTIME_DIR", "TEMP", "TMP", "TMPDIR"})
            qputenv(name, local);

        // QCoreApplication keeps references to argc and argv, so both must live as long as it
        // does; locals would dangle once the constructor returns.
        static int argc = 1;
        static char name[] = "vornfuzz";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        setProgramArguments({u"vornfuzz"_s});
        TCoreStartupConfig config;
        const auto none = [] {};
        config.scriptLibraries.RegisterStdScriptLibraries = none;
        config.scriptLibraries.RegisterProgressScriptLib = none;
        config.scriptLibraries.RegisterGlobalsScriptLib = none;
        config.scriptLibraries.RegisterDsProcScriptLib = none;
        config.scriptLibraries.RegisterControlScriptClasses = none;
        config.scriptLibraries.RegisterDataSetsScriptLib = none;
        AddCoreStartupSteps(startup, config);
        startup.start();
    }
    // Left to the process's end: the start-up's undo runs at exit with the folder.

    std::unique_ptr<QTemporaryDir> folder;
    QString path;
    std::unique_ptr<QCoreApplication> app;
    TStartup startup;
};

System &system()
{
    static System *instance = new System;
    return *instance;
}

// Keys whose work leaves the private folder, waits or needs what a fuzz run has not.
constexpr std::string_view kBlockedNames[] = {"DB", "DBQ", "SLEEP", "OUT", "FILE", "DO",
    "SAVETOFILE", "SAVEVARTOFILE", "DELETEFILES", "COPYFILES", "REPOPEN", "OPENBYEXT", "REPDEL",
    "REPPRINT", "OPEN", "EXEC", "TRYEXEC", "INSERT", "INSERTINTOTABLE", "SQLTIMEOUT"};

// A loop that doubles a variable is a legal text that grows without bound.
constexpr std::size_t kMaxVariableBytes = 16 * 1024;
constexpr std::size_t kMaxMessageBytes = 1024 * 1024;

// The installed procedures with the blocked ones emptied. The thunks look them up here by index at
// call time; g_guarded holds the thunks themselves and is what the launcher receives.
TKeyProcArray g_original {};
TKeyProcArray g_guarded {};
int g_steps = 0;
int g_maxSteps = 0;

// False when the run has used its steps; it is then stopped after the current key.
bool step(TRF *run)
{
    // Summed before the key does its work, so one key may pass the size limit and is caught only
    // at the next step.
    std::size_t held = 0;
    if (run && run->Pars)
        for (int i = 0; i < run->Pars->Defs.Count(); ++i)
            held += run->Pars->Defs.GetItem(i)->Value.size();
    // The increment stands left of the `&&`, so a refused call counts too. With a limit of 200 the
    // 200th call still runs and the 201st is refused.
    if (++g_steps <= g_maxSteps && held <= kMaxVariableBytes)
        return true;
    if (run)
        run->StopRequested = true;
    return false;
}

// A procedure is handed only the run, so the key's index has to be part of the function itself:
// one instance per table row.
template<std::size_t K> void startThunk(TRF *run)
{
    if (step(run))
        g_original[K].Start(run);
}

template<std::size_t K> void endThunk(TRF *run)
{
    if (step(run))
        g_original[K].End(run);
}

// The pack expands in index order, so entry i forwards to g_original[i].
template<std::size_t... K>
constexpr std::array<TKeyProc, sizeof...(K)> thunks(std::index_sequence<K...>)
{
    return {TKeyProc {&startThunk<K>, &endThunk<K>}...};
}

// Compares whole names, case included, so a blocked name does not block longer names that begin
// with it.
bool blocked(std::string_view name)
{
    for (const std::string_view b : kBlockedNames)
        if (name == b)
            return true;
    return false;
}

} // namespace

void failed(const char *target, int line)
{
    std::fprintf(stderr, "%s: check of line %d failed\n", target, line);
    std::abort();
}

void StartSystem()
{
    (void)system();
}

const QString &Folder()
{
    return system().path;
}

void ClearFolder()
{
    QDir folder(Folder());
    // QDir::System also lists broken links, sockets and pipes. Without NoDotAndDotDot the parent
    // folder would be listed and removed too.
    for (const QFileInfo &entry : folder.entryInfoList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // A link to a directory is removed as a file; removeRecursively on it would empty the
        // directory it points to.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

InFolder::InFolder()
    : m_saved(QDir::currentPath())
{
    QDir::setCurrent(Folder());
}

InFolder::~InFolder()
{
    QDir::setCurrent(m_saved);
}

const TKeyProcArray &GuardedKeyProcs()
{
    // The initialiser of a static runs once, so the tables are built on the first call and stay
    // the same for later runs.
    static const bool made = [] {
        StartSystem();
        g_original = KeyProcs();
        for (std::size_t i = 0; i < g_original.size(); ++i)
            if (blocked(kKeyDefs[i].Name))
                g_original[i] = {};
        static constexpr auto kThunks = thunks(std::make_index_sequence<kKeyCount>());
        for (std::size_t i = 0; i < g_original.size(); ++i) {
            // A missing procedure stays null, as a thunk in its place would call through a null
            // pointer. Blocked keys were emptied above and therefore get neither Start nor End.
            g_guarded[i].Start = g_original[i].Start ? kThunks[i].Start : nullptr;
            g_guarded[i].End = g_original[i].End ? kThunks[i].End : nullptr;
        }
        return true;
    }();
    (void)made;
    return g_guarded;
}

void ResetSteps(int maxSteps)
{
    g_steps = 0;
    g_maxSteps = maxSteps;
}

int StepsTaken()
{
    // Refused calls are included, so the result can be greater than the limit.
    return g_steps;
}

bool RunGuarded(const AnsiString &text, int maxSteps, const std::function<void(TRF &)> &onFinished)
{
    // Fetched first because building the table starts the system; the values noted below are then
    // those of a started system.
    const TKeyProcArray &procs = GuardedKeyProcs();
    const int living = TFormatCommands::Living();
    const int declared = RootCls()->ComponentCount();
    const QChar decimal = formatSettings().DecimalSeparator;
    const QChar thousand = formatSettings().ThousandSeparator;
    ResetSteps(maxSteps);
    std::unique_ptr<TReports> reports;
    const InFolder inFolder;
    // Messages (an unknown word in a loop is one per turn) count against the run as well.
    std::size_t messageBytes = 0;
    const auto onMessage = [&messageBytes](const AnsiString &message) {
        // The extra byte makes empty messages count, so an endless row of them also reaches the
        // limit.
        messageBytes += message.size() + 1;
        if (messageBytes > kMaxMessageBytes && RunningReport)
            RunningReport->StopRequested = true;
    };
    const bool done = RunReportByKey(text, reports, onMessage, &procs, onFinished);
    // Freed before the checks, so that compiled strings and components the reports own no longer
    // count as living.
    reports.reset();
    VORN_REQUIRE(RunningReport == nullptr);
    VORN_REQUIRE(TFormatCommands::Living() == living);
    VORN_REQUIRE(RootCls()->ComponentCount() == declared);
    VORN_REQUIRE(formatSettings().DecimalSeparator == decimal);
    VORN_REQUIRE(formatSettings().ThousandSeparator == thousand);
    // The build's current lists belonged to the run: none may outlive it.
    const TVornBuildState &state = VornBuildState();
    VORN_REQUIRE(!state.PartDatas && !state.ReportDatas);
    VORN_REQUIRE(!state.Cols);
    VORN_REQUIRE(!state.CurrentColumn);
    VORN_REQUIRE(!state.Groups && !state.GroupPart && !state.GroupRun && state.Crosses.empty());
    VORN_REQUIRE(!state.GroupRowCols);
    ClearFolder();
    return done;
}

} // namespace kiv::vornfuzz
