// Executing a stored script against what it is made of (the yardstick, measured in the same
// run): one descriptor whose component text holds 200 TYs, 30 of them with a BeforeIt handler,
// and a code section of 300 lines declaring the 30 routines. The yardstick converts and reads
// the same component text with the class library's reader and compiles the same code; the
// script parses, builds, converts, reads, prepares and binds. Each iteration runs both once; the
// best run of each gives the ratio (target: the script at most 1.3 times the yardstick).
#include "env/scriptregistration.h"
#include "env/trootenv.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/componentstreaming.h"
#include "platform/classes/treader.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/streammemory.h"
#include "platform/core/streamstring.h"
#include "script/compiler/tclscompiler.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/trootcls.h"
#include "script/events/ty.h"
#include "script/hosting/scriptbuild.h"
#include "script/hosting/tkivcustomapp.h"
#include "script/hosting/tkivcustomscript.h"
#include "script/hosting/tyeventpackage.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using namespace kiv;
using namespace Qt::StringLiterals;

constexpr int kComponents = 200;
// Must stay between 1 and kComponents: beyond that the step kComponents / kRoutines becomes 0, and
// componentLines would divide by it.
constexpr int kRoutines = 30;

QStringList componentLines()
{
    QStringList lines;
    for (int i = 0; i < kComponents; ++i) {
        lines << u"object Step%1: TY"_s.arg(i);
        // The step is 200 / 30 = 6 in integers, so components 0, 6, ... 174 get Routine0 to
        // Routine29. The second test stops 180, 186, 192 and 198 from naming Routine30 to
        // Routine33, which codeLines does not declare.
        if (i % (kComponents / kRoutines) == 0 && i / (kComponents / kRoutines) < kRoutines)
            lines << u"  BeforeIt = Routine%1"_s.arg(i / (kComponents / kRoutines));
        lines << u"  OnResult = %1"_s.arg(i % 3) << u"end"_s;
    }
    return lines;
}

// 30 routines of 10 lines each: 300 lines.
QStringList codeLines()
{
    QStringList lines;
    for (int r = 0; r < kRoutines; ++r) {
        // Routine r sums 1 to r + 1 and caps the sum at 100: Routine29 reaches 465 and takes the
        // cap, Routine0 stays at 1. S - S makes the result 0 either way.
        lines << u"function TForm.Routine%1(Sender, Args: TObject; Res: Integer): Integer;"_s.arg(r)
              << u"var"_s << u"  I, S: Integer;"_s << u"begin"_s << u"  S := 0;"_s
              << u"  for I := 1 to %1 do"_s.arg(r + 1) << u"    S := S + I;"_s
              << u"  if S > 100 then S := 100;"_s << u"  Result := S - S;"_s << u"end;"_s;
    }
    return lines;
}

// Wall seconds by a clock that never steps back. Whatever the callable holds in its own locals is
// destroyed before the second reading, so that clean-up is counted too.
template<class F> double timed(F &&run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A best of 0 means no run yet; without that case the starting 0 would win every comparison.
double bestOf(double best, double run)
{
    return best == 0 ? run : std::min(best, run);
}

void BM_ScriptBuild(benchmark::State &state)
{
    InitRootEnv();
    InitDeclarationModel();
    SetCompilerClass(&TCodeCompiler::Create);
    RegisterClasses<TYEventPackage>();
    RegisterEventPackage(TYEventPackage::classInfo());

    const QStringList components = componentLines();
    const QStringList code = codeLines();
    // The yardstick gets the same component lines inside one root object, and the same code closed
    // by "END."; the script gets both as sections of one descriptor, each followed by a ":" line.
    QString text = u"INHERITED TCOMPONENT\r\n"_s + components.join(u"\r\n"_s) + u"\r\nEND"_s;
    TStringList codeList;
    codeList.AddStrings(code);
    codeList.Add(u"END."_s);
    TStringList script;
    script.Add(u".Main:TY"_s);
    script.AddStrings(components);
    script.Add(u":"_s);
    script.AddStrings(code);
    script.Add(u":"_s);

    const OwnedPtr<TKIVCustomApp> app {TKIVCustomApp::Create(nullptr)};
    double plainBest = 0;
    double scriptBest = 0;
    for (auto _ : state) {
        const double plain = timed([&] {
            const OwnedPtr<TY> main {TY::Create(nullptr)};
            TStringStream input(text);
            TMemoryStream binary;
            ObjectTextToBinary(&input, &binary);
            // Writing left the position at the end of the binary form, so the reader needs it back
            // at the start.
            binary.SetPosition(0);
            TReader reader(&binary);
            // The BeforeIt names belong to routines compiled only further down, so the lookup
            // finds no address; clearing the error lets the reading go on.
            reader.OnFindMethod
                = [](TReader *, const QString &, const void *&, bool &error) { error = false; };
            reader.ReadRootComponent(main.get());
            const OwnedPtr<TCls> site {FindOrDeclareCls(u"T"_s, RootCls())};
            TMemoryStream source;
            codeList.SaveToStream(&source);
            if (!RootCls()->CompileProgram(&source).isEmpty())
                state.SkipWithError("the yardstick's code did not compile");
        });
        plainBest = bestOf(plainBest, plain);

        // The build state is shared between runs; it is reset so that the ErrorFlag tested below
        // speaks of this run alone.
        ScriptBuild() = {};
        // Made outside the timed block because the built Main is looked up in it afterwards.
        const OwnedPtr<TComponent> parent {TComponent::Create(nullptr)};
        const double elapsed = timed([&] {
            const OwnedPtr<TKIVCustomScript> parsed {TKIVCustomScript::Create(app.get())};
            parsed->LoadSource(&script);
            parsed->Execute(parent.get());
        });
        // Only the script's time becomes the iteration time; the yardstick shows in the counters
        // alone.
        state.SetIterationTime(elapsed);
        scriptBest = bestOf(scriptBest, elapsed);
        auto *main = dynamic_cast<TY *>(parent->FindComponent(u"Main"_s));
        if (ScriptBuild().ErrorFlag || !main || main->ComponentCount() < kComponents
            || !RootCls()->PendingMethodNames().empty()) {
            // Leaving by break, not return, still reaches the counters and the closing calls
            // below.
            state.SkipWithError("the script did not build");
            break;
        }
    }
    state.counters["yardstick_ms"] = plainBest * 1e3;
    state.counters["script_ms"] = scriptBest * 1e3;
    // With bests of 13 ms and 10 ms this gives 1.3, the limit of the target.
    state.counters["x_yardstick"] = scriptBest / plainBest;

    // Undone in the reverse order of the set-up.
    SetCompilerClass(nullptr);
    DoneDeclarationModel();
    DoneRootEnv();
}
BENCHMARK(BM_ScriptBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

BENCHMARK_MAIN();
