// Parsing a report's key text, against the floor measured in the same run: reading the same file
// with LoadFileToString and one pass of std::count over its bytes. Target: parsing within 15
// times that floor.
#include "reports/language/kivvornfiles.h"
#include "reports/language/kivvornpars.h"

#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace kiv;

// About 5 MB of ordinary keys: queries with long quoted SQL, page keys with sub-keys, messages
// and variables, and comments.
std::string keyText()
{
    std::string text;
    std::string columns;
    for (int c = 0; c < 60; ++c)
        columns += (c ? ", g.column_" : "g.column_") + std::to_string(c);
    for (int i = 0; text.size() < 5'000'000; ++i) {
        const std::string n = std::to_string(i);
        text += "// part " + n + "\n-DBQ \"select " + columns
            + " from goods g join stores s on s.id = g.store where g.id > " + n
            + " /* newest first */ order by g.id desc\"\n"
            + "-PAGE WIDTH 80 PAPER A4 LANDSCAPE On HEADER \"Report ~`for day #" + n
            + "\" FOR First SPACE 2 WIDTH 90\n-SET total" + n + " 0 -MES \"%total" + n
            + " rows\"\n-DEF x" + n + "\n";
    }
    return text;
}

struct Fixture
{
    Fixture()
    {
        fileName = toAnsi(dir.filePath(QStringLiteral("report.key")));
        text = keyText();
        SaveStringToFile(fileName, text);
    }
    QTemporaryDir dir;
    AnsiString fileName;
    std::string text;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_Floor_LoadAndCount(benchmark::State &state)
{
    for (auto _ : state) {
        AnsiString text;
        LoadFileToString(text, fixture().fileName);
        benchmark::DoNotOptimize(std::count(text.begin(), text.end(), '\n'));
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(fixture().text.size()));
}
BENCHMARK(BM_Floor_LoadAndCount)->Unit(benchmark::kMillisecond);

void BM_ParseKeyText(benchmark::State &state)
{
    std::size_t tokens = 0;
    for (auto _ : state) {
        TVornPars pars(nullptr, nullptr);
        if (!pars.ParseText(fixture().fileName, {}, {}))
            state.SkipWithError("the parse failed");
        tokens = std::size_t(pars.Count());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(fixture().text.size()));
    state.counters["tokens"] = double(tokens);
}
BENCHMARK(BM_ParseKeyText)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the ratio printed at the end.
class TimesKept : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    TimesKept reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto floor = reporter.times.find("BM_Floor_LoadAndCount");
    const auto parse = reporter.times.find("BM_ParseKeyText");
    if (floor != reporter.times.end() && parse != reporter.times.end() && floor->second > 0)
        std::printf("parse / floor: %.1f (target: at most 15)\n", parse->second / floor->second);
    benchmark::Shutdown();
    return 0;
}
