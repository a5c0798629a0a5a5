// Compiles arbitrary bytes as a script and RUNS what compiles: as a program's main block (as the
// script harness runs one), as a formula (RunFormula's steps) and as a calculator text
// (CalcFormula's two tries), in the script engine started once with the libraries that touch no
// file, network, dialog or database: System, SysUtils, Math and RoundSum, plus "Echo(V)" (V's
// text, thrown away). The formula built-ins that compile text of their own, CreateComponent, and
// IntToHex and SetLength (texts as long as an argument asks) are taken out of the root class, and
// Halt ends the run, not the process.
//
// The interpreter has no step limit, so only inputs whose run is bounded are run: every jump of
// every routine the input compiled goes forward, calls between its routines form no cycle, the
// instructions that can run add up to at most kMaxSteps (a call counts its routine's whole
// length), and the input declares no classes, methods, properties or events (their calls go
// through dispatch this count cannot follow). Anything else is compiled and freed unrun.
//
// Besides crashes and sanitizer reports, a run fails (abort) when
// - anything but the platform's exceptions (a compile error, a run error, the silent abort, the
//   harness's Halt) escapes, or a run error has no message; compiling a formula raises only a
//   compile error or (a "#" code beyond the integer range) the conversion error;
// - a program entry, its variables or a formula entry stay behind;
// - a registered class is no longer a live class of the model.
// What an input declares is freed again afterwards, so inputs do not depend on one another.

#include "declarationwalk.h"
#include "env/scriptvalues.h"
#include "env/trootenv.h"
#include "fuzzcheck.h"
#include "platform/classes/decodetext.h"
#include "platform/core/environment.h"
#include "platform/core/exceptions.h"
#include "platform/core/streammemory.h"
#include "script/code/tcodeitem.h"
#include "script/code/ticode.h"
#include "script/code/tlabelitem.h"
#include "script/compiler/ecompilererror.h"
#include "script/compiler/tclscompiler.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/tcls.h"
#include "script/declarations/tcomp.h"
#include "script/declarations/tconstarrayitem.h"
#include "script/declarations/tconstitem.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/tframeitem.h"
#include "script/declarations/tfunctioncls.h"
#include "script/declarations/tparamitem.h"
#include "script/declarations/tprocedurecls.h"
#include "script/declarations/tprogramcls.h"
#include "script/declarations/trootcls.h"
#include "scripthost/mathscriptlib.h"
#include "scripthost/roundsumscriptlib.h"
#include "scripthost/systemscriptlib.h"
#include "scripthost/sysutilsscriptlib.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <typeinfo>
#include <unordered_set>
#include <vector>

using namespace kiv;
using namespace kiv::fuzz;
using namespace Qt::StringLiterals;

namespace {

// Instructions one run may execute at most (by the count above).
constexpr long kMaxSteps = 20000;

struct Halted
{
    int code;
};

// Tells what escaped, then fails.
[[noreturn]] void unexpected(int line)
{
    try {
        throw;
    } catch (const std::exception &e) {
        std::fprintf(
            stderr, "script_run_fuzz: line %d: %s escaped: %s\n", line, typeid(e).name(), e.what());
    } catch (...) {
        std::fprintf(stderr, "script_run_fuzz: line %d: a foreign exception escaped\n", line);
    }
    std::abort();
}

void echoRoutine(Variant &, TObject *, Variant *args, int)
{
    (void)args[0].toString();
}

struct Engine
{
    Engine()
    {
        static int argc = 1;
        static char name[] = "script_run_fuzz";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        setProgramArguments({u"script_run_fuzz"_s});
        InitRootEnv();
        InitDeclarationModel();
        SetCompilerClass(&TCodeCompiler::Create);
        RegisterSystemScriptLib();
        RegisterSysUtilsScriptLib();
        RegisterMathScriptLib();
        RegisterRoundSumScriptLib();
        static constexpr std::uint8_t kOneValue[] = {0};
        RootCls()->AddProc(u"Echo"_s, &echoRoutine, kOneValue);
        // Text compiled at run time would escape the bound; components are not this target's;
        // IntToHex's digits and SetLength's length make a text as long as asked (a billion
        // characters is slow, not wrong).
        for (const QString &builtIn : {u"CompileFormula"_s, u"RunFormula"_s, u"CalcFormula"_s,
                 u"CreateComponent"_s, u"IntToHex"_s, u"SetLength"_s}) {
            TCompItem *item = nullptr;
            if (RootCls()->FindOwnItem(builtIn, item)) {
                RootCls()->RemoveItem(builtIn, item);
                item->Free();
            }
        }
        SetScriptExitHook([](int code) { throw Halted {code}; });
        declarations.take(RootCls());
    }

    // Frees what the input declared: new components anywhere below the root class.
    void forgetInput() { declarations.freeAdded(RootCls()); }

    std::unique_ptr<QCoreApplication> app;
    DeclarationSnapshot declarations;
};

Engine &engine()
{
    static Engine instance;
    return instance;
}

void checkModel()
{
    require(fuzz::modelIsClean({ProgramSignatureCls(), FormulaSignatureCls()}));
}

// What a bounded input may declare: routines, their signatures, variables, parameters and
// constants. Exact classes: a subclass (a method, a property, an event) may be called another way.
bool plainDeclaration(const TComponent *component)
{
    const ClassInfo *kind = component->ClassType();
    for (const ClassInfo *allowed :
        {TCodeItem::classInfo(), TComp::classInfo(), TEntryItem::classInfo(),
            TProcedureCls::classInfo(), TFunctionCls::classInfo(), TSafeProcedureCls::classInfo(),
            TSafeFunctionCls::classInfo(), TProgramCls::classInfo(), TVarItem::classInfo(),
            TParamItem::classInfo(), TConstItem::classInfo(), TConstArrayItem::classInfo()}) {
        if (kind == allowed)
            return true;
    }
    return false;
}

// Walks the code below `component` and the declarations beside it; false for anything that is
// not a plain declaration.
bool gatherCode(TComponent *component, std::vector<TCodeItem *> &codes)
{
    if (!plainDeclaration(component))
        return false;
    if (auto *code = dynamic_cast<TCodeItem *>(component))
        codes.push_back(code);
    for (int i = 0; i < component->ComponentCount(); ++i) {
        if (!gatherCode(component->Components(i), codes))
            return false;
    }
    return true;
}

// The most instructions a call of the code can run, capped at kMaxSteps + 1; -1 for a backward
// jump or a call cycle. `ours`: the entries whose bodies the input compiled.
class StepCount
{
public:
    explicit StepCount(const std::unordered_set<const TEntryItem *> &ours)
        : m_ours(ours)
    { }

    long of(TCodeItem *code)
    {
        if (const auto known = m_steps.find(code); known != m_steps.end())
            return known->second; // -2: on the walk's path, a cycle
        m_steps[code] = -2;
        const TICode &list = *code->Code();
        long steps = 0;
        for (int i = 0; i < list.Count() && steps >= 0; ++i) {
            const TI &ti = list.Items(i);
            steps += 1;
            if (ti.Opcode == TIOpcode::Goto || ti.Opcode == TIOpcode::If) {
                const TLabelItem *label = list.LabelOf(ti);
                if (!label || label->JumpPlace() <= i)
                    steps = -1;
                continue;
            }
            const auto *entry = dynamic_cast<const TEntryItem *>(ti.Item);
            if (!entry || !m_ours.count(entry))
                continue;
            TCodeItem *body = TCodeItem::BodyOf(entry);
            const long called = body ? of(body) : -1;
            steps = called < 0 ? -1 : std::min(steps + called, kMaxSteps + 1);
        }
        m_steps[code] = steps;
        return steps;
    }

private:
    const std::unordered_set<const TEntryItem *> &m_ours;
    std::map<TCodeItem *, long> m_steps;
};

// Whether a call of `entry` is bounded as the header says; `roots` hold what the input declared.
bool bounded(TEntryItem *entry, const std::vector<TComponent *> &roots)
{
    std::vector<TCodeItem *> codes;
    for (TComponent *root : roots) {
        if (!gatherCode(root, codes))
            return false;
    }
    std::unordered_set<const TEntryItem *> ours;
    for (TCodeItem *code : codes) {
        if (code->EntryItem())
            ours.insert(code->EntryItem());
    }
    TCodeItem *body = TCodeItem::BodyOf(entry);
    if (!body)
        return false;
    StepCount count(ours);
    const long steps = count.of(body);
    return steps >= 0 && steps <= kMaxSteps;
}

std::vector<TComponent *> newDeclarations(const Engine &state)
{
    return state.declarations.added(RootCls());
}

// Runs the call; only the platform's exceptions may leave it, a run error with its message.
template<class Call> void expectPlatformOutcome(Call &&call)
{
    try {
        call();
    } catch (const Halted &) {
    } catch (const EAbort &) {
    } catch (const ECompilerError &) {
    } catch (const Exception &e) {
        require(!e.message().isEmpty());
    } catch (...) {
        unexpected(__LINE__);
    }
}

void runProgram(Engine &state, const QByteArray &bytes)
{
    TEntryItem *entry = TEntryItem::Create(RootCls());
    try {
        entry->SetCls(ProgramSignatureCls());
        TMemoryStream stream(bytes);
        CompilerClass()(&stream)->CompileModule(entry);
    } catch (const std::exception &) {
        entry->Free();
        return;
    }
    if (bounded(entry, newDeclarations(state))) {
        expectPlatformOutcome([entry] {
            Variant ignored;
            entry->Call(ignored, nullptr, nullptr, -1);
        });
    }
    entry->Free();
}

// RunFormula's steps with the bound between compiling and calling.
void runFormula(Engine &state, const QString &text)
{
    TEntryItem *entry = nullptr;
    try {
        entry = RootCls()->CompileFormula(nullptr, text);
    } catch (const ECompilerError &) {
        return;
    } catch (const EConvertError &) {
        // A "#" code beyond the integer range: the platform's conversion error, by decision.
        return;
    } catch (...) {
        unexpected(__LINE__);
    }
    if (bounded(entry, newDeclarations(state))) {
        expectPlatformOutcome([entry] {
            Variant args[2] = {ObjectToVariant(nullptr), Variant()};
            Variant ignored;
            entry->Call(ignored, nullptr, args, 1);
        });
    }
    entry->Free();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Engine &state = engine();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    runProgram(state, bytes);
    checkModel();
    state.forgetInput();

    const QString text = utf8OrAnsi(bytes);
    runFormula(state, text);
    checkModel();
    state.forgetInput();

    // The calculator's two tries (CalcFormula).
    runFormula(state, u"Result := "_s + text + u';');
    checkModel();
    state.forgetInput();
    QString retry = text;
    retry.replace(u',', u'.').replace(u';', u',');
    runFormula(state, u"Result := "_s + retry + u';');
    checkModel();
    state.forgetInput();
    checkModel();
    return 0;
}
