// The interpreter on two programs written through the code writer, against Debian's lua5.4
// running the same programs as a child process in the same run:
//   the integer loop: Result := 0; for I := 1 to 10,000,000 do Result := Result + I
//   recursive Fib(27)
// and, for the text loop S := S + X, against appending to a plain QString and against Lua; and
// the compiler declaring 100,000 variables in one section against declaring 10,000.
//
// Times are processor time of the running thread (the interpreter) and of the Lua process (its
// os.clock), so that both sides are measured alike on a loaded machine. Every iteration runs the
// yardstick once beside the interpreter; the counters give the best run of each and their ratio,
// the best runs being the least disturbed by other work.
#include "env/trootenv.h"
#include "platform/core/streamstring.h"
#include "sampleroutines.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/trootcls.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <optional>

namespace {

using namespace kiv;

constexpr int kLoopCount = 10'000'000;
constexpr std::int64_t kLoopSum = std::int64_t(kLoopCount) * (kLoopCount + 1) / 2;
constexpr int kFibArgument = 27;
constexpr int kFibValue = 196418;
constexpr int kTextPieces = 100'000;
constexpr int kFewNames = 10'000;
constexpr int kManyNames = 100'000;

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The Lua side: each program prints its result and the processor time of the call alone.
const char *const kLuaPrelude = R"(
local function sum(n) local s = 0 for i = 1, n do s = s + i end return s end
local function sumWhile(n) local s, i = 0, 1 while i <= n do s = s + i; i = i + 1 end return s end
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
local function build(n) local s = '' for i = 1, n do s = s .. 'ab' end return #s end
local function run(f, n)
  local t = os.clock()
  local r = f(n)
  io.write(string.format("%d %.9f\n", r, os.clock() - t))
end
)";

struct LuaRun
{
    qint64 result = 0;
    double seconds = 0;
};

// Runs `run(<call>)` under lua5.4; nothing when lua5.4 cannot be started or answers otherwise.
std::optional<LuaRun> runLua(const QString &call)
{
    QProcess lua;
    lua.start(QStringLiteral("lua5.4"),
        {QStringLiteral("-e"),
            QString::fromLatin1(kLuaPrelude) + QStringLiteral("run(") + call + u')'});
    if (!lua.waitForFinished(120'000) || lua.exitCode() != 0)
        return std::nullopt;
    const QStringList parts = QString::fromLatin1(lua.readAllStandardOutput()).split(u' ');
    if (parts.size() != 2)
        return std::nullopt;
    return LuaRun {parts[0].toLongLong(), parts[1].trimmed().toDouble()};
}

// The declaration model with one program class and the compiler, for the life of the benchmark
// program.
TCls *programClass()
{
    static TCls *program = [] {
        InitRootEnv();
        InitDeclarationModel();
        SetCompilerClass(&TCodeCompiler::Create);
        return FindOrDeclareCls(QStringLiteral("TBenchProgram"), RootCls());
    }();
    return program;
}

TEntryItem *routine(const QString &name, TEntryItem *(*write)(TCls *))
{
    TCls *program = programClass();
    if (TCompItem *found = program->FindItem(name))
        return static_cast<TEntryItem *>(found);
    return write(program);
}

// One call of the entry on one argument, timed as processor time; the result in `result`.
double timedCall(TEntryItem *entry, int argument, Variant &result)
{
    Variant arg(argument);
    const double start = threadSeconds();
    entry->GetValue(result, nullptr, &arg, 0);
    return threadSeconds() - start;
}

double bestOf(double best, double run)
{
    return best == 0 ? run : std::min(best, run);
}

// Each iteration runs the Lua program once and the entry once, so that both meet the same load
// on the machine; the best run of each gives the ratio. Lua answers `luaExpected`, the entry
// `expected`.
void compareWithLua(benchmark::State &state, TEntryItem *entry, int argument,
    const Variant &expected, qint64 luaExpected, const QString &luaCall)
{
    double best = 0;
    double luaBest = 0;
    for (auto _ : state) {
        const std::optional<LuaRun> lua = runLua(luaCall);
        if (!lua || lua->result != luaExpected) {
            state.SkipWithError("lua5.4 did not run the program (apt install lua5.4)");
            return;
        }
        luaBest = bestOf(luaBest, lua->seconds);
        Variant result;
        const double elapsed = timedCall(entry, argument, result);
        state.SetIterationTime(elapsed);
        best = bestOf(best, elapsed);
        if (!(result == expected)) {
            state.SkipWithError("wrong result");
            return;
        }
    }
    state.counters["best_ms"] = best * 1e3;
    state.counters["lua_ms"] = luaBest * 1e3;
    state.counters["x_lua"] = best / luaBest;
}

void BM_IntegerLoop(benchmark::State &state)
{
    compareWithLua(state, routine(QStringLiteral("Sum"), scriptsamples::WriteSum), kLoopCount,
        Variant(kLoopSum), kLoopSum, QStringLiteral("sum, %1").arg(kLoopCount));
}
BENCHMARK(BM_IntegerLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The same yardstick written as the loop the script runs: a test of the bound on every pass.
void BM_IntegerLoopAgainstLuaWhile(benchmark::State &state)
{
    compareWithLua(state, routine(QStringLiteral("Sum"), scriptsamples::WriteSum), kLoopCount,
        Variant(kLoopSum), kLoopSum, QStringLiteral("sumWhile, %1").arg(kLoopCount));
}
BENCHMARK(BM_IntegerLoopAgainstLuaWhile)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_Fib27(benchmark::State &state)
{
    compareWithLua(state, routine(QStringLiteral("Fib"), scriptsamples::WriteFib), kFibArgument,
        Variant(kFibValue), kFibValue, QStringLiteral("fib, %1").arg(kFibArgument));
}
BENCHMARK(BM_Fib27)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

TEntryItem *writeBuild(TCls *program)
{
    return scriptsamples::WriteBuild(program, QStringLiteral("ab"));
}

// The same pieces appended to a plain QString.
double plainAppends(QString &text)
{
    const double start = threadSeconds();
    text = QString();
    for (int i = 0; i < kTextPieces; ++i)
        text += QStringLiteral("ab");
    return threadSeconds() - start;
}

// S := S + 'ab' 100,000 times must stay linear: against QString appends of the same pieces,
// interleaved in the same way.
void BM_TextLoop(benchmark::State &state)
{
    TEntryItem *build = routine(QStringLiteral("Build"), writeBuild);
    double best = 0;
    double plainBest = 0;
    for (auto _ : state) {
        QString plain;
        plainBest = bestOf(plainBest, plainAppends(plain));
        Variant result;
        const double elapsed = timedCall(build, kTextPieces, result);
        state.SetIterationTime(elapsed);
        best = bestOf(best, elapsed);
        if (result.textRef() != plain) {
            state.SkipWithError("wrong result");
            return;
        }
    }
    state.counters["best_ms"] = best * 1e3;
    state.counters["qstring_ms"] = plainBest * 1e3;
    state.counters["x_qstring"] = best / plainBest;
}
BENCHMARK(BM_TextLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The same loop against Lua's s = s .. 'ab', which copies the whole text at every step.
void BM_TextLoopAgainstLua(benchmark::State &state)
{
    QString expected;
    plainAppends(expected);
    compareWithLua(state, routine(QStringLiteral("Build"), writeBuild), kTextPieces,
        Variant(expected), expected.size(), QStringLiteral("build, %1").arg(kTextPieces));
}
BENCHMARK(BM_TextLoopAgainstLua)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A program whose one "var" section declares `count` variables.
QString varSectionProgram(int count)
{
    QString text = QStringLiteral("var ");
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("V%1: Integer; ").arg(i);
    return text + QStringLiteral("begin end.");
}

// Compiled as stored packages are (CompileProgram, which frees the program's variables again),
// timed as processor time; the compile message in `error`.
double timedCompile(const QString &text, QString &error)
{
    TStringStream stream(text);
    const double start = threadSeconds();
    error = RootCls()->CompileProgram(&stream);
    return threadSeconds() - start;
}

// Declaring must stay linear: each iteration compiles a section of 10,000 names and one of
// 100,000 (it took over a minute while each declaration cost a step per name declared before it).
// Counted in instructions (callgrind) the larger costs 10.0 times the smaller; in time the ratio
// is higher (about 17), because its 100,000 variables (35 MB) leave the caches and fault in fresh
// pages while the smaller section's stay warm.
void BM_VarSectionDeclarations(benchmark::State &state)
{
    programClass();
    const QString few = varSectionProgram(kFewNames);
    const QString many = varSectionProgram(kManyNames);
    double fewBest = 0;
    double manyBest = 0;
    for (auto _ : state) {
        QString error;
        fewBest = bestOf(fewBest, timedCompile(few, error));
        const double elapsed = timedCompile(many, error);
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.SetIterationTime(elapsed);
        manyBest = bestOf(manyBest, elapsed);
    }
    state.counters["best_ms"] = manyBest * 1e3;
    state.counters["few_ms"] = fewBest * 1e3;
    state.counters["x_few"] = manyBest / fewBest;
}
BENCHMARK(BM_VarSectionDeclarations)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
