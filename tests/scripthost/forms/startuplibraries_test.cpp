// The program's start-up (the headless and widget steps, as the program adds them) registers
// the thirteen standard libraries in their order, and a script run through the real host then
// reaches a member of each.
#include "app/forms/widgetstartup.h"
#include "app/tstartup.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/tcomponent.h"
#include "script/declarations/trootcls.h"
#include "scriptharness.h"
#include "scripthost/dsprocscriptlib.h"
#include "scripthost/scriptlibs.h"

#include <QStringList>

#include <array>
#include <gtest/gtest.h>
#include <utility>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using Procedure = void (*)();
using LibraryField = Procedure TStdScriptLibraries::*;

// Runs the program's real start-up and checks both the order in which the script libraries are
// registered and that scripts can use them afterwards. A table pairs each field of the library
// record with its name. Recording procedures are put into those fields after the steps are added
// and before the start, and each notes its name and passes the call on. Formulas evaluated through
// the root class then show that the real registrations took place. A second test adds a class in a
// later step and expects scripts to find it.
struct Library
{
    LibraryField field;
    const char16_t *name;
};

// The order of the rows is the expected order of the calls, because the recorded names are
// compared with this list as a whole.
constexpr Library kLibraries[] = {
    {&TStdScriptLibraries::RegisterClassesScriptLib, u"RegisterClassesScriptLib"},
    {&TStdScriptLibraries::RegisterControlsScriptLib, u"RegisterControlsScriptLib"},
    {&TStdScriptLibraries::RegisterDBScriptLib, u"RegisterDBScriptLib"},
    {&TStdScriptLibraries::RegisterDBCtrlsScriptLib, u"RegisterDBCtrlsScriptLib"},
    {&TStdScriptLibraries::RegisterDialogsScriptLib, u"RegisterDialogsScriptLib"},
    {&TStdScriptLibraries::RegisterExtCtrlsScriptLib, u"RegisterExtCtrlsScriptLib"},
    {&TStdScriptLibraries::RegisterFormsScriptLib, u"RegisterFormsScriptLib"},
    {&TStdScriptLibraries::RegisterMathScriptLib, u"RegisterMathScriptLib"},
    {&TStdScriptLibraries::RegisterStdCtrlsScriptLib, u"RegisterStdCtrlsScriptLib"},
    {&TStdScriptLibraries::RegisterSystemScriptLib, u"RegisterSystemScriptLib"},
    {&TStdScriptLibraries::RegisterSysUtilsScriptLib, u"RegisterSysUtilsScriptLib"},
    {&TStdScriptLibraries::RegisterRoundSumScriptLib, u"RegisterRoundSumScriptLib"},
    {&TStdScriptLibraries::RegisterDialogUtilsScriptLib, u"RegisterDialogUtilsScriptLib"},
};
constexpr std::size_t kCount = std::size(kLibraries);

// Each library's procedure is replaced by one that records its call and then runs it.
QStringList g_calls;
// The procedures are plain function pointers and can carry no state, so the originals and the list
// of calls have to be global.
Procedure g_original[kCount] {};

template<std::size_t I> void recorded()
{
    g_calls.append(QString::fromUtf16(kLibraries[I].name));
    // The test only notes a missing original and goes on, so a null pointer can get here; it must
    // not be called.
    if (g_original[I])
        g_original[I]();
}

// Makes one function for each index, 0 to 12, so that each knows its own row of the table.
template<std::size_t... I> constexpr auto recorders(std::index_sequence<I...>)
{
    return std::array<Procedure, kCount> {&recorded<I>...};
}

QStringList libraryNames()
{
    QStringList names;
    for (const Library &library : kLibraries)
        names.append(QString::fromUtf16(library.name));
    return names;
}

QString valueOf(const QString &formula)
{
    Variant result;
    RootCls()->CalcFormula(result, formula);
    return scriptharness::ValueText(result);
}

TEST(ProgramStartup, RegistersTheThirteenLibrariesInOrderAndScriptsReachEach)
{
    // A copy of the record, taken before the steps are added, since adding them already fills
    // fields.
    const TStdScriptLibraries before = StdScriptLibraries();
    TStartup startup;
    AddCoreStartupSteps(startup);
    AddWidgetStartupSteps(startup);
    const auto recording = recorders(std::make_index_sequence<kCount>());
    // Has to come after both calls that add steps, which could otherwise overwrite the recorders,
    // and before the start, which calls them.
    for (std::size_t i = 0; i < kCount; ++i) {
        g_original[i] = StdScriptLibraries().*kLibraries[i].field;
        EXPECT_NE(g_original[i], nullptr) << QString::fromUtf16(kLibraries[i].name).toStdString();
        StdScriptLibraries().*kLibraries[i].field = recording[i];
    }
    g_calls.clear();
    startup.start();
    // Put back as soon as the start is over, before anything is checked, so that the recorders do
    // not stay in the process-wide record.
    StdScriptLibraries() = before;
    // Compares the complete lists: a library registered twice, left out or moved fails here.
    EXPECT_EQ(g_calls, libraryNames());

    // At least one member for each of the thirteen libraries, Forms having two. The expected value
    // is the result as text, so the constant mrAll must read "8" and the comparison "True".
    const struct
    {
        const char *library;
        QString formula;
        QString value;
    } members[] = {
        {"Classes", u"dupError"_s, u"2"_s},
        {"Controls", u"alClient"_s, u"5"_s},
        {"DB", u"ftInteger"_s, u"3"_s},
        {"DBCtrls", u"nbRefresh"_s, u"9"_s},
        {"Dialogs", u"mbHelp"_s, u"10"_s},
        {"ExtCtrls", u"stCircle"_s, u"5"_s},
        {"Forms", u"mrAll"_s, u"8"_s},
        {"Forms", u"Application.TITLE <> ''"_s, u"True"_s},
        {"Math", u"Abs(-4)"_s, u"4"_s},
        {"StdCtrls", u"cbGrayed"_s, u"2"_s},
        {"System", u"Length('abc')"_s, u"3"_s},
        {"SysUtils", u"IntToStr(12)"_s, u"12"_s},
        {"RoundSum", u"ROUNDSUM1(2.456, 0.01)"_s, u"2.46"_s},
        {"DialogUtils", u"GetWord('a b c', ' ', 2)"_s, u"b"_s},
    };
    for (const auto &member : members) {
        SCOPED_TRACE(member.library);
        EXPECT_EQ(valueOf(member.formula), member.value) << member.formula.toStdString();
    }
    startup.stop();
}

// Stands for a control class a widget library registers in its own start-up step, which runs
// after the core's "scripts" step (one the controls' own step does not register yet).
class TFDBGrid : public TComponent
{
    KIV_CLASS(TFDBGrid, TComponent)

protected:
    explicit TFDBGrid(TComponent *owner)
        : TComponent(owner)
    { }
};

TEST(ProgramStartup, ControlClassesRegisteredByLaterStepsAreScriptClasses)
{
    TStartup startup;
    AddCoreStartupSteps(startup);
    // Added between the core and the widget steps, so the class is not yet known when the core's
    // steps run. The second function removes it again on stopping.
    startup.add({u"widget library classes"_s, [] { RegisterClass(TFDBGrid::classInfo()); },
        [] { UnRegisterClass(TFDBGrid::classInfo()); }});
    AddWidgetStartupSteps(startup);
    startup.start();
    EXPECT_EQ(RootCls()->NativeClassOf(u"TFDBGrid"_s), TFDBGrid::classInfo());
    // Whatever control class the process holds after start-up, a script can name it.
    for (const QString &name : {u"TKIVPanel"_s, u"TKIVGroupBox"_s, u"TKIVFilterGroupBox"_s,
             u"TSplitterPanel"_s, u"TFDBGrid"_s}) {
        // Classes that are not registered in this build of the process are passed over; those that
        // are must be the very same class object for a script.
        if (const ClassInfo *cls = GetClass(name)) {
            EXPECT_EQ(RootCls()->NativeClassOf(name), cls) << name.toStdString();
        }
    }
    startup.stop();
}

} // namespace
} // namespace kiv
