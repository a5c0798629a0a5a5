// Bound members against script functions of the same shape, in one run through the script
// harness's system (the start-up with the standard libraries):
//   (a) the yardstick: a compiled script function of one argument, called 1,000,000 times from a
//       script loop; it answers what INDEXOF answers on the one-line list (the line's index when
//       the text is that line, else -1);
//   (b) the same loop calling a bound function of the same shape, TSTRINGS.INDEXOF on a one-line
//       list;
//   (c) the same loop reading a bound getter, TLIST.COUNT;
//   (e) beside them, a script function of the same shape with an empty body (Result := 0): the
//       bare cost of a script call, which shows what the bound member's own work adds.
// Each iteration runs the four programs once; the counters give the best time of each and the
// ratios (b)/(a), (c)/(a) (target: both at most 1.5) and (b)/(e), (c)/(e) of the best times.
#include "platform/core/environment.h"
#include "scriptharness.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// The routines a program declares stay in the model: each run names its function anew (FindN).
const QByteArray kYardstick = "function FindN(S: Variant): Integer;\n"
                              "begin\n"
                              "  if S = 'a' then Result := 0 else Result := -1\n"
                              "end;\n"
                              "var I, N: Integer;\n"
                              "begin\n"
                              "  N := 0;\n"
                              "  for I := 1 to 1000000 do N := N + FindN('a');\n"
                              "  Echo(N)\n"
                              "end.\n";

// The yardstick's shape with an empty body.
QByteArray emptyBodyOf(QByteArray program)
{
    return program.replace("if S = 'a' then Result := 0 else Result := -1", "Result := 0");
}

const QByteArray kIndexOf = "var L: TStringList; I, N: Integer;\n"
                            "begin\n"
                            "  L := L.Create;\n"
                            "  L.ADD('a');\n"
                            "  N := 0;\n"
                            "  for I := 1 to 1000000 do N := N + L.INDEXOF('a');\n"
                            "  FreeObject(L);\n"
                            "  Echo(N)\n"
                            "end.\n";

const QByteArray kCount = "var L: TList; I, N: Integer;\n"
                          "begin\n"
                          "  L := NewObject('TObjectList');\n"
                          "  N := 0;\n"
                          "  for I := 1 to 1000000 do N := N + L.COUNT;\n"
                          "  FreeObject(L);\n"
                          "  Echo(N)\n"
                          "end.\n";

// Seconds of one run; negative when the program did not print what it should (its output then
// goes to standard error).
double runSeconds(const QByteArray &program)
{
    const auto start = std::chrono::steady_clock::now();
    const kiv::scriptharness::Outcome outcome
        = kiv::scriptharness::Run({QStringLiteral("-m"), QStringLiteral("-")}, program);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (outcome.exitCode == 0 && outcome.output == "0\n")
        return elapsed.count();
    std::fwrite(outcome.output.constData(), 1, std::size_t(outcome.output.size()), stderr);
    return -1;
}

void BM_BoundMembersAgainstScriptFunction(benchmark::State &state)
{
    kiv::setProgramArguments({QStringLiteral("binding_bench")});
    auto system = std::make_unique<kiv::scriptharness::System>();
    double best[4] = {0, 0, 0, 0};
    int run = 0;
    for (auto _ : state) {
        ++run;
        QByteArray yardstick = kYardstick;
        yardstick.replace("FindN", "Find" + QByteArray::number(run));
        const QByteArray emptyBody
            = emptyBodyOf(kYardstick).replace("FindN", "Empty" + QByteArray::number(run));
        const QByteArray *programs[4] = {&yardstick, &kIndexOf, &kCount, &emptyBody};
        for (int i = 0; i < 4; ++i) {
            const double seconds = runSeconds(*programs[i]);
            if (seconds < 0) {
                state.SkipWithError("a program gave a wrong answer");
                return;
            }
            best[i] = best[i] == 0 ? seconds : std::min(best[i], seconds);
        }
    }
    state.counters["a_yardstick_ms"] = best[0] * 1000;
    state.counters["b_indexof_ms"] = best[1] * 1000;
    state.counters["c_count_ms"] = best[2] * 1000;
    state.counters["b_over_a"] = best[1] / best[0];
    state.counters["c_over_a"] = best[2] / best[0];
    state.counters["e_empty_ms"] = best[3] * 1000;
    state.counters["b_over_e"] = best[1] / best[3];
    state.counters["c_over_e"] = best[2] / best[3];
}
BENCHMARK(BM_BoundMembersAgainstScriptFunction)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
