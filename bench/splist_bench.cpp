// A list opened on a set-returning function over a million business-shaped rows and walked row by
// row reading every field, against libpq alone on the same call: the whole result walked value by
// value (the memory yardstick) and single-row mode (the streaming floor: the server and the
// protocol alone). The list is the program's procedure-list data set on a list registered here
// on the alias "KIV"; a query opened on the same call shows the layer below it. Every case runs
// in a child process of its own, so that its peak memory is its own; each iteration of a
// candidate measures both yardsticks beside it.
//
// KIV_BENCH_ROWS sets the rows (a million by default), for the two ends of a linearity check;
// KIV_BENCH_ITERATIONS the iterations of every case.
//
// Needs the private PostgreSQL: bash scripts/pg.sh start; eval "$(bash scripts/pg.sh env)"

#include "countingmalloc.h"
#include "pgbenchsupport.h"
#include "platform/classes/tstrings.h"
#include "platform/db/tfield.h"
#include "platform/sql/pgdriver.h"
#include "platform/sql/tzquery.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace kiv {
namespace {

using namespace pgbench;

enum class Path { WholeResult, SingleRow, Query, List, ListWithCalculated };

long libpqSingleRow(PGconn *connection, const std::string &sql)
{
    if (!PQsendQueryParams(connection, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0)
        || !PQsetSingleRowMode(connection))
        return -1;
    long rows = 0;
    std::int64_t checksum = 0;
    while (PGresult *result = PQgetResult(connection)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_SINGLE_TUPLE) {
            checksum += touchRow(result, 0, PQnfields(result));
            ++rows;
        } else if (status != PGRES_TUPLES_OK) {
            rows = -1;
        }
        PQclear(result);
    }
    benchmark::DoNotOptimize(checksum);
    return rows;
}

// The bytes of the values as the server sent them (text), per row: the raw size beside which the
// store's bytes per row are reported.
double wireBytesPerRow(PGconn *connection, const std::string &sql)
{
    PGresult *result
        = PQexecParams(connection, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    const int rows = PQresultStatus(result) == PGRES_TUPLES_OK ? PQntuples(result) : 0;
    double bytes = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < PQnfields(result); ++c)
            bytes += PQgetlength(result, r, c);
    }
    PQclear(result);
    return rows ? bytes / rows : 0;
}

// The bytes a data set holds for its rows (the store, the order and its index).
struct RowBytes : TDataSet
{
    static double perRow(const TDataSet *dataSet, long rows)
    {
        const auto usage = &RowBytes::rowMemoryUsage;
        return rows > 0 ? double((dataSet->*usage)()) / double(rows) : 0;
    }
};

long queryOpenAndWalk(TZConnection *connection, const std::string &sql, Measure &m)
{
    OwnedPtr<TZQuery> query {TZQuery::Create(nullptr)};
    query->SetConnection(connection);
    query->SQL()->SetText(QString::fromStdString(sql));
    const std::int64_t allocationsBefore = benchalloc::allocations();
    const Clock::time_point started = Clock::now();
    query->Open();
    m.openSeconds = secondsSince(started);
    m.openAllocations = long(benchalloc::allocations() - allocationsBefore);
    const long rows = walkBusinessRows(query.get());
    m.bytesPerRow = RowBytes::perRow(query.get(), rows);
    return rows;
}

// The rows of a fetch whose data set the factory could not make.
constexpr long kNoListClass = -2;

long listOpenAndWalk(ListProgram &program, bool withCalculated, Measure &m)
{
    TDataSet *list = program.newList(withCalculated);
    if (!list)
        return kNoListClass;
    const std::int64_t allocationsBefore = benchalloc::allocations();
    const Clock::time_point started = Clock::now();
    list->Open();
    m.openSeconds = secondsSince(started);
    m.openAllocations = long(benchalloc::allocations() - allocationsBefore);
    const long rows = walkBusinessRows(list);
    m.bytesPerRow = RowBytes::perRow(list, rows);
    return rows;
}

// User and system time of every thread of this process.
double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// KIV_BENCH_BINARY_RESULTS=1 turns the driver's binary results on (off by default), to measure
// the two forms one after the other on one build.
bool binaryResults()
{
    const char *value = std::getenv("KIV_BENCH_BINARY_RESULTS");
    return value && *value == '1';
}

// In the child: connect, then measure the fetch alone.
Measure fetchHere(Path path)
{
    setPgBinaryResults(binaryResults());
    const std::string sql = BenchFunction::instance().call();
    std::unique_ptr<PGconn, decltype(&PQfinish)> connection(nullptr, &PQfinish);
    OwnedPtr<TZConnection> zconnection;
    std::unique_ptr<ListProgram> program;
    if (path == Path::Query)
        zconnection = connectLayer();
    else if (path == Path::List || path == Path::ListWithCalculated)
        program = std::make_unique<ListProgram>();
    else
        connection.reset(PQconnectdb(connectionText()));
    Measure m;
    m.baseKiB = startPeak();
    const std::int64_t allocationsBefore = benchalloc::allocations();
    const double cpuBefore = processCpuSeconds();
    const Clock::time_point started = Clock::now();
    switch (path) {
    case Path::WholeResult:
        m.rows = libpqWholeResult(connection.get(), sql);
        break;
    case Path::SingleRow:
        m.rows = libpqSingleRow(connection.get(), sql);
        break;
    case Path::Query:
        m.rows = queryOpenAndWalk(zconnection.get(), sql, m);
        break;
    case Path::List:
    case Path::ListWithCalculated:
        m.rows = listOpenAndWalk(*program, path == Path::ListWithCalculated, m);
        break;
    }
    m.seconds = secondsSince(started);
    m.cpuSeconds = processCpuSeconds() - cpuBefore;
    m.allocations = long(benchalloc::allocations() - allocationsBefore);
    m.peakKiB = procStatusKiB("VmHWM:");
    if (path == Path::WholeResult)
        m.bytesPerRow = wireBytesPerRow(connection.get(), sql);
    m.ok = m.rows == listRows();
    return m;
}

bool measure(benchmark::State &state, Path path, Measure &m)
{
    m = inChild([path] { return fetchHere(path); });
    if (m.rows == kNoListClass)
        state.SkipWithError("the data-set factory makes no procedure list");
    else if (!m.ok)
        state.SkipWithError("the fetch failed or did not return every row");
    return m.ok;
}

void report(benchmark::State &state, const std::vector<Measure> &runs)
{
    long peakKiB = 0;
    std::vector<double> seconds;
    for (const Measure &m : runs) {
        peakKiB = std::max(peakKiB, m.peakKiB);
        seconds.push_back(m.seconds);
    }
    state.counters["peak_MiB"] = double(peakKiB) / 1024;
    state.counters["median_s"] = median(seconds);
}

void yardstick(benchmark::State &state, Path path)
{
    std::vector<Measure> runs;
    for (auto _ : state) {
        Measure m;
        if (!listReady(state) || !measure(state, path, m))
            break;
        state.SetIterationTime(m.seconds);
        runs.push_back(m);
    }
    report(state, runs);
}

// KIV_BENCH_ALONE=1 runs the candidates without their yardsticks, for profiling one alone.
bool alone()
{
    const char *value = std::getenv("KIV_BENCH_ALONE");
    return value && *value == '1';
}

// Each iteration measures the floor, the whole result and the candidate one after another, so
// that all three meet the same load on a shared machine; the ratios are the medians of the
// iterations' own ratios.
void candidate(benchmark::State &state, Path path)
{
    std::vector<Measure> runs;
    std::vector<double> timeRatios;
    std::vector<double> peakRatios;
    std::vector<double> growthRatios;
    std::vector<double> openShares;
    std::vector<double> floorSeconds;
    std::vector<double> wholeSeconds;
    std::vector<double> allocationsPerRow;
    std::vector<double> floorAllocationsPerRow;
    std::vector<double> openAllocationsPerRow;
    std::vector<double> cpuRatios;
    double storeBytesPerRow = 0;
    double wireBytesPerRow = 0;
    for (auto _ : state) {
        Measure floor;
        Measure whole;
        Measure m;
        if (alone()) {
            if (!listReady(state) || !measure(state, path, m))
                break;
            state.SetIterationTime(m.seconds);
            runs.push_back(m);
            continue;
        }
        if (!listReady(state) || !measure(state, Path::SingleRow, floor)
            || !measure(state, Path::WholeResult, whole) || !measure(state, path, m))
            break;
        state.SetIterationTime(m.seconds);
        runs.push_back(m);
        timeRatios.push_back(m.seconds / floor.seconds);
        peakRatios.push_back(double(m.peakKiB) / double(whole.peakKiB));
        growthRatios.push_back(
            double(m.peakKiB - m.baseKiB) / double(whole.peakKiB - whole.baseKiB));
        openShares.push_back(m.openSeconds / m.seconds);
        floorSeconds.push_back(floor.seconds);
        wholeSeconds.push_back(whole.seconds);
        allocationsPerRow.push_back(double(m.allocations) / double(m.rows));
        floorAllocationsPerRow.push_back(double(floor.allocations) / double(floor.rows));
        openAllocationsPerRow.push_back(double(m.openAllocations) / double(m.rows));
        cpuRatios.push_back(m.cpuSeconds / floor.cpuSeconds);
        storeBytesPerRow = m.bytesPerRow;
        wireBytesPerRow = whole.bytesPerRow;
    }
    report(state, runs);
    if (timeRatios.empty())
        return;
    state.counters["time_vs_floor"] = median(timeRatios);
    state.counters["peak_vs_whole"] = median(peakRatios);
    state.counters["growth_vs_whole"] = median(growthRatios);
    state.counters["open_share"] = median(openShares);
    state.counters["floor_s"] = median(floorSeconds);
    state.counters["whole_s"] = median(wholeSeconds);
    // Allocations per row of the whole step (open and walk) beside the floor's own (libpq
    // allocates for every row it hands over in single-row mode).
    state.counters["allocs_per_row"] = median(allocationsPerRow);
    state.counters["floor_allocs_per_row"] = median(floorAllocationsPerRow);
    state.counters["open_allocs_per_row"] = median(openAllocationsPerRow);
    // The client's processor time beside the floor's: on a machine whose cores are all busy the
    // time ratio tends to it, whatever runs beside what.
    state.counters["cpu_vs_floor"] = median(cpuRatios);
    state.counters["store_bytes_per_row"] = storeBytesPerRow;
    state.counters["wire_bytes_per_row"] = wireBytesPerRow;
    state.counters["time_spread"] = timeRatios.size() > 1
        ? *std::max_element(timeRatios.begin(), timeRatios.end())
            - *std::min_element(timeRatios.begin(), timeRatios.end())
        : 0;
}

void BM_LibpqWholeResult(benchmark::State &state)
{
    yardstick(state, Path::WholeResult);
}

void BM_LibpqSingleRowFloor(benchmark::State &state)
{
    yardstick(state, Path::SingleRow);
}

void BM_QueryOpenAndWalk(benchmark::State &state)
{
    candidate(state, Path::Query);
}

void BM_ListOpenAndWalk(benchmark::State &state)
{
    candidate(state, Path::List);
}

// Information: the same with one calculated field per row.
void BM_ListWithCalculatedField(benchmark::State &state)
{
    candidate(state, Path::ListWithCalculated);
}

// KIV_BENCH_ITERATIONS, when set, runs every case that many times (a long linearity run).
benchmark::IterationCount iterations(benchmark::IterationCount usual)
{
    const char *value = std::getenv("KIV_BENCH_ITERATIONS");
    const long wanted = value ? std::strtol(value, nullptr, 10) : 0;
    return wanted > 0 ? wanted : usual;
}

BENCHMARK(BM_LibpqWholeResult)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(iterations(3));
BENCHMARK(BM_LibpqSingleRowFloor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(iterations(3));
BENCHMARK(BM_QueryOpenAndWalk)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(iterations(5));
BENCHMARK(BM_ListOpenAndWalk)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(iterations(11));
BENCHMARK(BM_ListWithCalculatedField)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(iterations(3));

} // namespace
} // namespace kiv
