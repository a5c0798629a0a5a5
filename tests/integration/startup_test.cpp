/*
 * Checks that start-up steps run in order, are undone in reverse, and leave the process as they
 * found it, also when a step raises. The StartupSteps tests drive TStartup with small lambda
 * steps; the CoreStartup fixture takes the steps AddCoreStartupSteps adds and reads the
 * process-wide slots they fill: root environment, root class, compiler class, parameters, debug
 * logging. The program arguments have to be set before start(), because the parameters are taken
 * from them. As the slots are shared by the whole process, what one start-up left behind would
 * show in the next, and the live-object count is compared with zero on both sides.
 */
#include "app/tstartup.h"
#include "data/connections/completeconnectiontext.h"
#include "data/connections/tconndesclist.h"
#include "data/datasets/kivdbparams.h"
#include "data/services/tprogressitem.h"
#include "env/trootenv.h"
#include "foundation/kivco.h"
#include "foundation/kivlog.h"
#include "foundation/kivparam.h"
#include "platform/classes/classregistry.h"
#include "platform/core/environment.h"
#include "platform/core/exceptions.h"
#include "platform/core/fileutils.h"
#include "platform/core/varianttesting.h"
#include "platform/ui/messagebox.h"
#include "reports/build/kivvorn_launcher.h"
#include "reports/build/kivvorncolkeys.h"
#include "reports/build/kivvorncrosskeys.h"
#include "reports/build/kivvorngroupkeys.h"
#include "reports/build/kivvornheadkeys.h"
#include "reports/build/kivvornoptionkeys.h"
#include "reports/build/kivvornoutkeys.h"
#include "reports/build/kivvornpagekeys.h"
#include "reports/build/kivvornparquery.h"
#include "reports/build/kivvornspankeys.h"
#include "reports/build/kivvornstylekeys.h"
#include "reports/build/kivvorntotalkeys.h"
#include "reports/language/kivvorndlgkeys.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornfilekeys.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornkeys.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/tcls.h"
#include "script/declarations/treservedconstitem.h"
#include "script/declarations/trootcls.h"
#include "scripthost/globalsscriptlib.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Steps that write what they do into one journal; `failAt` names a step whose start raises.
QStringList runSteps(const QStringList &names, const QString &failAt, bool &raised)
{
    // Declared outside the block because the steps hold it by reference and may still write to it
    // while the start-up is being destroyed.
    QStringList journal;
    {
        TStartup startup;
        for (const QString &name : names) {
            startup.add({name,
                [&journal, name, failAt] {
                    // Raises before writing, so a failed step leaves no "start" entry, while its
                    // "stop" entry can still appear.
                    if (name == failAt)
                        throw EInvalidOperation(u"no "_s + name);
                    journal.append(u"start "_s + name);
                },
                [&journal, name] { journal.append(u"stop "_s + name); }});
        }
        raised = false;
        try {
            startup.start();
            // A second start on a started list must do nothing: a repeated run would write "start
            // a" twice. After a failure this call is not reached.
            startup.start();
        } catch (const EInvalidOperation &e) {
            // The text is compared too, so an exception from another step than the named one
            // leaves the flag false and fails the caller's check.
            raised = e.message() == u"no "_s + failAt;
            EXPECT_FALSE(startup.started());
        }
        // The markers split the journal: what stands before the first was written by start(),
        // including its own undoing, and what stands between the two by stop().
        journal.append(u"--"_s);
        startup.stop();
        journal.append(u"--"_s);
    } // the destructor shuts down nothing more
    // Returned after the block, so a stop repeated by the destructor would appear behind the
    // second marker and break the comparison.
    return journal;
}

// The step that raised is undone as well, since it may have done part of its work. With b failing,
// a has started and b has not finished, so the journal reads start a, stop b, stop a; c was not
// reached and gets no stop. Both markers then stand together, because the later stop() finds
// nothing to undo.
TEST(StartupSteps, StartInOrderShutDownInReverseAndAFailedStepUndoesTheEarlierOnes)
{
    const QStringList names {u"a"_s, u"b"_s, u"c"_s};
    struct Case
    {
        const char *name;
        QString failAt;
        QStringList journal;
    };
    const Case cases[] = {
        {"all start", QString(),
            {u"start a"_s, u"start b"_s, u"start c"_s, u"--"_s, u"stop c"_s, u"stop b"_s,
                u"stop a"_s, u"--"_s}},
        {"first fails", u"a"_s, {u"stop a"_s, u"--"_s, u"--"_s}},
        {"middle fails", u"b"_s, {u"start a"_s, u"stop b"_s, u"stop a"_s, u"--"_s, u"--"_s}},
        {"last fails", u"c"_s,
            {u"start a"_s, u"start b"_s, u"stop c"_s, u"stop b"_s, u"stop a"_s, u"--"_s, u"--"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool raised = false;
        EXPECT_EQ(runSteps(names, c.failAt, raised), c.journal);
        EXPECT_EQ(raised, !c.failAt.isEmpty());
    }
}

// The undo of b raises between those of c and a. No exception leaves stop(), a is still undone,
// and the list counts as stopped afterwards.
TEST(StartupSteps, AFailingUndoIsReportedAndTheShutDownGoesOn)
{
    QStringList journal;
    TStartup startup;
    startup.add({u"a"_s, [] {}, [&] { journal.append(u"stop a"_s); }});
    startup.add({u"b"_s, [] {}, [] { throw EInvalidOperation(u"stuck"_s); }});
    startup.add({u"c"_s, [] {}, [&] { journal.append(u"stop c"_s); }});
    startup.start();
    startup.stop();
    EXPECT_EQ(journal, (QStringList {u"stop c"_s, u"stop a"_s}));
    EXPECT_FALSE(startup.started());
}

// Steps can be added only while the list is stopped. Stopping keeps the earlier steps, so b joins
// a instead of replacing it. Steps with empty start and stop functions are accepted.
TEST(StartupSteps, AStartedListTakesNoMoreSteps)
{
    TStartup startup;
    startup.add({u"a"_s, {}, {}});
    startup.start();
    EXPECT_THROW(startup.add({u"late"_s, {}, {}}), EInvalidOperation);
    startup.stop();
    startup.add({u"b"_s, {}, {}});
    EXPECT_EQ(startup.stepNames(), (QStringList {u"a"_s, u"b"_s}));
}

// Names of the script libraries in the order they were registered. It is a global because the
// hooks that fill it capture nothing; it has to be cleared before each start-up, or a second round
// would see the names twice.
QStringList g_libraries;

// The headless start-up of the system, run as the program and the command-line tools run it.
class CoreStartup : public testing::Test
{
protected:
    // The live-object count must be zero here, otherwise the same check after a shut-down would
    // say nothing about the start-up under test. The arguments are KEY=VALUE pairs after the
    // program path; USER and DEBUG are looked up again by the tests.
    void SetUp() override
    {
        ASSERT_TRUE(m_logFolder.isValid());
        ASSERT_EQ(AliveObjectCount(), 0u);
        setProgramArguments({u"/opt/kiv/kivb"_s, u"DEBUG=Y"_s, u"USER=ivanov"_s});
        g_libraries.clear();
        m_config.scriptLibraries.RegisterStdScriptLibraries = [] { g_libraries.append(u"Std"_s); };
        m_config.scriptLibraries.RegisterDataSetsScriptLib
            = [] { g_libraries.append(u"DataSets"_s); };
    }
    // The arguments belong to the process, so they are emptied for the tests that run after this
    // one.
    void TearDown() override { setProgramArguments({}); }

    // Joins the text of whatever files lie in the log folder, so callers need not know the log's
    // file name. A file that can't be opened adds nothing, which makes a missing log look like an
    // empty one.
    QString logText() const
    {
        QString text;
        for (const QString &name : QDir(m_logFolder.path()).entryList(QDir::Files)) {
            QFile file(m_logFolder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    // The order of these members matters: the log asks the folder for its path, and the scope
    // refers to the log. They are destroyed in reverse, so the scope ends first and the folder
    // goes last.
    QTemporaryDir m_logFolder;
    DiagnosticLog m_log {[this] { return m_logFolder.path(); }};
    ScopedDiagnosticLog m_logScope {m_log};
    TCoreStartupConfig m_config;
};

// The second round is the real test of the shut-down: it succeeds only if the first gave back the
// slots, the global variables and the objects it made.
TEST_F(CoreStartup, StartsAndShutsDownTwiceInOneProcessLeavingNothingBehind)
{
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        g_libraries.clear();
        TStartup startup;
        AddCoreStartupSteps(startup, m_config);
        EXPECT_EQ(startup.stepNames(),
            (QStringList {u"parameters"_s, u"log"_s, u"classes"_s, u"environment"_s,
                u"declarations"_s, u"data"_s, u"scripts"_s, u"report engine"_s}));
        startup.start();

        // The slots: the script host is the root class; the parameters are the process's own.
        ASSERT_NE(RootEnv(), nullptr);
        ASSERT_NE(RootCls(), nullptr);
        // The cast picks the interface part of the object, which can have another address than the
        // object itself, so both sides are compared as the same kind of pointer.
        EXPECT_EQ(RootEnv()->Host(), static_cast<IClsRoot *>(RootCls()));
        IrParams *params = RootEnv()->service<IrParams>();
        ASSERT_NE(params, nullptr);
        EXPECT_EQ(params, static_cast<IrParams *>(TrParams::current()));
        // The argument was given as USER and is asked for as "user": the lookup ignores case.
        EXPECT_EQ(params->ParamValue(u"user"_s), u"ivanov"_s);

        // Built-ins, base types, the command line as constants, native classes, libraries.
        for (const QString &name :
            {u"CompileFormula"_s, u"RunFormula"_s, u"CalcFormula"_s, u"CreateComponent"_s}) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_NE(RootCls()->FindItem(name), nullptr);
        }
        EXPECT_NE(FindClsByName(u"Float"_s), nullptr);
        // The compiler, installed above the model: formulas compile and run.
        EXPECT_EQ(CompilerClass(), &TCodeCompiler::Create);
        Variant sum;
        RootCls()->CalcFormula(sum, u"2 + 3"_s);
        EXPECT_EQ(sum, Variant(5));
        // The argument USER=ivanov becomes the script constant kivUSER. The cast gives null for an
        // item of another kind, so the assertion covers both a missing and a wrong item.
        auto *user = dynamic_cast<TReservedConstItem *>(RootCls()->FindItem(u"kivUSER"_s));
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->Value(), Variant(u"ivanov"_s));
        EXPECT_NE(FindClass(u"TZQuery"_s), nullptr);
        EXPECT_NE(FindClass(u"TMemDataSet"_s), nullptr);
        EXPECT_NE(GetClass(u"TKIVListDesc"_s), nullptr) << "stored list texts read";
        EXPECT_NE(GetClass(u"TKIVPropDesc"_s), nullptr);
        EXPECT_EQ(g_libraries, (QStringList {u"Std"_s, u"DataSets"_s}));
        // Progress and global variables are the script host's own unless the caller names others;
        // a global set now is freed by the shut-down.
        EXPECT_NE(RootCls()->FindItem(u"NewProgress"_s), nullptr);
        EXPECT_NE(RootCls()->FindItem(u"SetGlobal"_s), nullptr);
        // Must be null before it is set: round 1 stores 1 here, and round 2 would find that 1 if
        // the shut-down had kept the variables.
        EXPECT_TRUE(GlobalVariables()->GetValue(u"Round"_s, nullptr).isNull());
        GlobalVariables()->SetValue(u"Round"_s, Variant(round), nullptr);
        // Pushed and left open on purpose of the later check: the progress must be gone after
        // stop() although nobody popped it.
        PushProgress(u"Загрузка"_s, 10);
        EXPECT_TRUE(ProgressEnabled());
        EXPECT_EQ(ParamDescriptionHook(), &GetParamDescription);
        // The report engine: every key family, installed once per process (the second round
        // finds it there), so that reports run their keys.
        EXPECT_TRUE(KeyProcsInstalled());
        // An empty fault list is expected for each family; comparing the lists themselves makes a
        // failure print the faults.
        for (const std::span<const int> rows : {RunControlKeyRows(), VariableKeyRows(),
                 FlowKeyRows(), FileKeyRows(), OutputKeyRows(), DialogKeyRows(), DataKeyRows(),
                 TotalKeyRows(), GroupKeyRows(), StyleKeyRows(), HeadKeyRows(), PageKeyRows(),
                 ColumnKeyRows(), PackKeyRows(), CrossKeyRows(), OptionKeyRows(), SpanKeyRows()})
            EXPECT_EQ(KeyProcFaults(KeyProcs(), rows), std::vector<std::string>());
        // Runs a small report through the installed keys: it opens T with the field X holding
        // "готово" and shows [*T.X] as a message, which the callback collects. This proves the
        // keys work together, beyond being registered.
        QStringList shown;
        EXPECT_TRUE(
            RunReportText(toAnsi(u"-OPEN T \"\" FIELDS \"X s\" VALS \"готово\" -MES \"[*T.X]\""_s),
                [&shown](const AnsiString &message) { shown.append(fromAnsi(message)); }));
        EXPECT_TRUE(shown.contains(u"готово"_s)) << shown.join(u'|').toStdString();
        // The data layer's process-wide lists, which the shut-down frees or forgets.
        const QString completed = u"Database=kiv;Persist Security Info=True;User ID=ivanov"_s;
        // Process-wide entries made here so that the shut-down has something to clear. The short
        // text "Database=kiv" now gives the completed one; after stop() it must come back
        // unchanged.
        ConnDescList()->ForceConn(u"MAIN"_s);
        AddCompletedConnectionText(completed);
        ASSERT_EQ(CompleteConnectionText(u"Database=kiv"_s), completed);

        // DEBUG=Y sends the debug texts to the log; a box nobody can answer is logged.
        EXPECT_TRUE(IsDebugLogging());
        // With nobody to answer, a yes/no box returns IDCANCEL, which is neither of its buttons,
        // so callers must not treat "not IDNO" as consent.
        EXPECT_EQ(MessageBox(u"Продолжить?"_s, u"Вопрос"_s, MB_YESNO), IDCANCEL);
        EXPECT_TRUE(logText().contains(u"Продолжить?"_s));

        // The second call must be harmless, as stop() can be reached more than once.
        startup.stop();
        startup.stop();
        EXPECT_EQ(RootEnv(), nullptr);
        EXPECT_EQ(RootCls(), nullptr);
        EXPECT_EQ(CompilerClass(), nullptr);
        EXPECT_EQ(TrParams::current(), nullptr);
        EXPECT_EQ(FindClsByName(u"Float"_s), nullptr);
        EXPECT_FALSE(IsDebugLogging());
        EXPECT_EQ(ParamDescriptionHook(), nullptr);
        EXPECT_FALSE(ProgressEnabled());
        EXPECT_EQ(CompleteConnectionText(u"Database=kiv"_s), u"Database=kiv"_s);
        EXPECT_EQ(AliveObjectCount(), 0u);
        // The fixture's log object still exists here, so the silence shows that the shut-down
        // ended the logging of such boxes.
        MessageBox(u"После остановки"_s, u"Вопрос"_s, MB_YESNO);
        EXPECT_FALSE(logText().contains(u"После остановки"_s));
        // Without this, round 2 would find the question logged in round 1 and its check would pass
        // even if nothing new was written.
        QFile::remove(QDir(m_logFolder.path()).filePath(m_log.fileName()));
    }
}

// Raises in place of a registration; its plain signature fits both the class hooks and the script
// library hooks.
void brokenRegistration()
{
    throw EInvalidOperation(u"registration broken"_s);
}

// On a machine in another language the system's texts the program's messages carry (a file
// error's reason, libpq's own words) are Russian while the program runs, and the language the
// process had comes back at the end.
TEST_F(CoreStartup, SystemMessageTextsAreRussianWhileStarted)
{
    // A null locale only asks for the current one. The answer is copied because a later setlocale
    // call may overwrite its buffer.
    const std::string saved = std::setlocale(LC_MESSAGES, nullptr);
    // Gives a known starting language, so the text compared at the end does not depend on the
    // machine. The strerror text is copied for the same reason as the locale name.
    ASSERT_NE(std::setlocale(LC_MESSAGES, "C.UTF-8"), nullptr);
    const std::string english = std::strerror(ENOTDIR);
    {
        TStartup startup;
        AddCoreStartupSteps(startup, m_config);
        startup.start();
        // The C library and Qt are asked separately, since the program's messages can take the
        // system's words from either.
        EXPECT_EQ(std::string(std::strerror(ENOTDIR)), "Это не каталог")
            << "scripts/setup-deps.sh makes the Russian locale this needs";
        EXPECT_EQ(qt_error_string(ENOTDIR), u"Это не каталог"_s);
        startup.stop();
    }
    EXPECT_EQ(std::string(std::strerror(ENOTDIR)), english);
    // stop() brought back C.UTF-8, the locale set by this test; the one the process had earlier is
    // restored here.
    std::setlocale(LC_MESSAGES, saved.c_str());
}

// The expected libraries show how far each start got. Classes come before scripts, so a failing
// class registration leaves no library registered. The globals library fails after Std and before
// DataSets, so only Std is in the list.
TEST_F(CoreStartup, AFailingStepUndoesTheWholeStartUp)
{
    struct Case
    {
        const char *name;
        bool classesFail;
        QStringList libraries; // the libraries registered before the failure
    };
    const Case cases[] = {
        {"class registration", true, {}},
        {"script library", false, {u"Std"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_libraries.clear();
        // A copy, so the broken hook stays out of m_config, which the last start-up below uses
        // again.
        TCoreStartupConfig config = m_config;
        if (c.classesFail)
            config.classRegistrations.push_back(&brokenRegistration);
        else
            config.scriptLibraries.RegisterGlobalsScriptLib = &brokenRegistration;
        TStartup startup;
        AddCoreStartupSteps(startup, config);
        EXPECT_THROW(startup.start(), EInvalidOperation);
        EXPECT_FALSE(startup.started());
        EXPECT_EQ(g_libraries, c.libraries);
        EXPECT_EQ(RootEnv(), nullptr);
        EXPECT_EQ(RootCls(), nullptr);
        EXPECT_EQ(CompilerClass(), nullptr);
        EXPECT_EQ(TrParams::current(), nullptr);
        EXPECT_FALSE(IsDebugLogging());
        // The steps before the failure had already made objects; zero means start() freed them
        // itself before the exception reached the caller.
        EXPECT_EQ(AliveObjectCount(), 0u);
    }

    // Nothing was left half set up: the next start-up runs whole.
    TStartup again;
    // There is no stop() call for this one, so its shut-down is left to the destructor at the end
    // of the test.
    AddCoreStartupSteps(again, m_config);
    again.start();
    EXPECT_NE(RootEnv()->service<IrParams>(), nullptr);
    EXPECT_NE(RootCls()->FindItem(u"kivDEBUG"_s), nullptr);
}

} // namespace
} // namespace kiv
