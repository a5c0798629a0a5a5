// Whole script programs run by the harness (kivscript -m) against the same programs under
// Debian's lua5.4, both as child processes in the same run and the same environment:
//   recursive Fib(27);
//   a 10,000,000-iteration integer loop adding its counter to a sum;
//   1,000,000 calls of a small function (its argument plus one);
//   a text built from 100,000 pieces of two characters by repeated concatenation.
//
// Each program checks its result and measures the processor time of its work itself (the
// harness's Clock, Lua's os.clock: both the process's clock()), so the ratio compares the
// programs, not the start-up of the two processes; the processor time of the whole child
// (wait4) is given beside it. Every iteration runs both sides once, and the best run of each
// counts, the best runs being the least disturbed by other work.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

struct Program
{
    const char *name;
    const char *script;
    const char *lua;
};

// Each program prints "ok" (or "wrong") and then the processor seconds of its work.
const Program kPrograms[] = {
    {"fib",
        "function Fib(N: Integer): Integer;\n"
        "begin\n"
        "  if N < 2 then Result := N else Result := Fib(N - 1) + Fib(N - 2)\n"
        "end;\n"
        "var T, F: Double;\n"
        "begin\n"
        "  T := Clock;\n"
        "  F := Fib(27);\n"
        "  T := Clock - T;\n"
        "  if F = 196418 then Echo('ok') else Echo('wrong');\n"
        "  Echo(T)\n"
        "end.\n",
        "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
        "local t = os.clock()\n"
        "local f = fib(27)\n"
        "t = os.clock() - t\n"
        "if f == 196418 then print('ok') else print('wrong') end\n"
        "print(t)\n"},
    {"loop",
        "var I, S: Integer; T: Double;\n"
        "begin\n"
        "  T := Clock;\n"
        "  S := 0;\n"
        "  for I := 1 to 10000000 do S := S + I;\n"
        "  T := Clock - T;\n"
        "  if S = 50000005000000 then Echo('ok') else Echo('wrong');\n"
        "  Echo(T)\n"
        "end.\n",
        "local t = os.clock()\n"
        "local s = 0\n"
        "for i = 1, 10000000 do s = s + i end\n"
        "t = os.clock() - t\n"
        "if s == 50000005000000 then print('ok') else print('wrong') end\n"
        "print(t)\n"},
    {"calls",
        "function AddOne(X: Integer): Integer;\n"
        "begin\n"
        "  Result := X + 1\n"
        "end;\n"
        "var I, S: Integer; T: Double;\n"
        "begin\n"
        "  T := Clock;\n"
        "  S := 0;\n"
        "  for I := 1 to 1000000 do S := AddOne(S);\n"
        "  T := Clock - T;\n"
        "  if S = 1000000 then Echo('ok') else Echo('wrong');\n"
        "  Echo(T)\n"
        "end.\n",
        "local function addOne(x) return x + 1 end\n"
        "local t = os.clock()\n"
        "local s = 0\n"
        "for i = 1, 1000000 do s = addOne(s) end\n"
        "t = os.clock() - t\n"
        "if s == 1000000 then print('ok') else print('wrong') end\n"
        "print(t)\n"},
    {"text",
        "var I: Integer; S: String; T: Double;\n"
        "begin\n"
        "  T := Clock;\n"
        "  S := '';\n"
        "  for I := 1 to 100000 do S := S + 'ab';\n"
        "  T := Clock - T;\n"
        "  if TextLength(S) = 200000 then Echo('ok') else Echo('wrong');\n"
        "  Echo(T)\n"
        "end.\n",
        "local t = os.clock()\n"
        "local s = ''\n"
        "for i = 1, 100000 do s = s .. 'ab' end\n"
        "t = os.clock() - t\n"
        "if #s == 200000 then print('ok') else print('wrong') end\n"
        "print(t)\n"},
};

struct ChildRun
{
    std::string output;
    double seconds = 0;
};

// Runs the program with its standard output captured; nothing when it cannot be started or
// does not end normally with exit code 0.
std::optional<ChildRun> runChild(const std::vector<std::string> &command)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char *> argv;
    for (const std::string &part : command)
        argv.push_back(const_cast<char *>(part.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    ChildRun run;
    if (spawned == 0) {
        char buffer[4096];
        for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            run.output.append(buffer, std::size_t(got));
    }
    close(pipeEnds[0]);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    const auto seconds
        = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    run.seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return run;
}

// The programs as files, for the life of the benchmark program.
const QTemporaryDir &programFolder()
{
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        auto made = std::make_unique<QTemporaryDir>();
        for (const Program &program : kPrograms) {
            for (const auto &[suffix, text] :
                {std::pair {".kvs", program.script}, std::pair {".lua", program.lua}}) {
                QFile file(
                    made->filePath(QString::fromLatin1(program.name) + QLatin1String(suffix)));
                if (file.open(QIODevice::WriteOnly))
                    file.write(text);
            }
        }
        return made;
    }();
    return *folder;
}

std::vector<std::string> scriptCommand(const char *name)
{
    return {KIV_SCRIPT_HARNESS, "-m",
        programFolder().filePath(QString::fromLatin1(name) + QStringLiteral(".kvs")).toStdString()};
}

std::vector<std::string> luaCommand(const char *name)
{
    return {"lua5.4",
        programFolder().filePath(QString::fromLatin1(name) + QStringLiteral(".lua")).toStdString()};
}

double bestOf(double best, double run)
{
    return best == 0 ? run : std::min(best, run);
}

// "ok" and the seconds the program measured itself; nothing for any other answer.
std::optional<double> programSeconds(const ChildRun &run)
{
    const std::string::size_type ok = run.output.find("ok\n");
    if (ok != 0)
        return std::nullopt;
    try {
        return std::stod(run.output.substr(3));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Each iteration runs both sides once; the best of each counts.
void compareWithLua(benchmark::State &state, const char *name)
{
    double best = 0;
    double luaBest = 0;
    double processBest = 0;
    double luaProcessBest = 0;
    for (auto _ : state) {
        const std::optional<ChildRun> lua = runChild(luaCommand(name));
        const std::optional<ChildRun> script = runChild(scriptCommand(name));
        const std::optional<double> luaSeconds = lua ? programSeconds(*lua) : std::nullopt;
        const std::optional<double> seconds = script ? programSeconds(*script) : std::nullopt;
        if (!luaSeconds || !seconds) {
            state.SkipWithError("a program did not answer ok (is lua5.4 installed?)");
            return;
        }
        state.SetIterationTime(*seconds);
        best = bestOf(best, std::max(*seconds, 1e-6));
        luaBest = bestOf(luaBest, std::max(*luaSeconds, 1e-6));
        processBest = bestOf(processBest, script->seconds);
        luaProcessBest = bestOf(luaProcessBest, lua->seconds);
    }
    state.counters["kiv_ms"] = best * 1e3;
    state.counters["lua_ms"] = luaBest * 1e3;
    state.counters["x_lua"] = best / luaBest;
    // Whole processes, start-up and shut-down included.
    state.counters["kiv_process_ms"] = processBest * 1e3;
    state.counters["lua_process_ms"] = luaProcessBest * 1e3;
}

void BM_Fib27(benchmark::State &state)
{
    compareWithLua(state, "fib");
}
BENCHMARK(BM_Fib27)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_IntegerLoop(benchmark::State &state)
{
    compareWithLua(state, "loop");
}
BENCHMARK(BM_IntegerLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_Calls(benchmark::State &state)
{
    compareWithLua(state, "calls");
}
BENCHMARK(BM_Calls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_TextBuild(benchmark::State &state)
{
    compareWithLua(state, "text");
}
// Lua copies the whole text on every piece (seconds); the harness grows it in place.
BENCHMARK(BM_TextBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
