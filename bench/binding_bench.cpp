// Bound members against script functions of the same shape, in one run through the script
// harness's system (the start-up with the standard libraries):
//   (a) the yardstick: a compiled script function of one argument, called 1,000,000 times from a
//       script loop;
//   (b) the same loop calling a bound function of the same shape, TSTRINGS.INDEXOF on a one-line
//       list;
//   (c) the same loop reading a bound getter, TLIST.COUNT.
// Each iteration runs the three programs once; the counters give the best time of each and the
// ratios (b)/(a) and (c)/(a) of the best times (target: both at most 1.5).
#include "platform/core/environment.h"
#include "scriptharness.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

const QByteArray kYardstick = "function Find(S: Variant): Integer;\n"
                              "begin\n"
                              "  Result := 0\n"
                              "end;\n"
                              "var I, N: Integer;\n"
                              "begin\n"
                              "  N := 0;\n"
                              "  for I := 1 to 1000000 do N := N + Find('a');\n"
                              "  Echo(N)\n"
                              "end.\n";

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

// Seconds of one run; negative when the program did not print what it should.
double runSeconds(const QByteArray &program)
{
    const auto start = std::chrono::steady_clock::now();
    const kiv::scriptharness::Outcome outcome
        = kiv::scriptharness::Run({QStringLiteral("-m"), QStringLiteral("-")}, program);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return outcome.exitCode == 0 && outcome.output == "0\n" ? elapsed.count() : -1;
}

void BM_BoundMembersAgainstScriptFunction(benchmark::State &state)
{
    kiv::setProgramArguments({QStringLiteral("binding_bench")});
    auto system = std::make_unique<kiv::scriptharness::System>();
    double best[3] = {0, 0, 0};
    const QByteArray *programs[3] = {&kYardstick, &kIndexOf, &kCount};
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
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
}
BENCHMARK(BM_BoundMembersAgainstScriptFunction)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
