// A list opened on a set-returning function over a million business-shaped rows and walked row by
// row reading every field, against libpq alone on the same call: the whole result walked value by
// value (the memory yardstick) and single-row mode (the streaming floor: the server and the
// protocol alone). Every case runs in a child process of its own, so that its peak memory is its
// own; each iteration of a candidate measures both yardsticks beside it.
//
// Needs the private PostgreSQL: bash scripts/pg.sh start; eval "$(bash scripts/pg.sh env)"

#include "pgbenchsupport.h"
#include "platform/classes/tstrings.h"
#include "platform/sql/tzquery.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace kiv {
namespace {

using namespace pgbench;

constexpr int kRows = 1000000;

// The table and the list's function over it, created on first use and dropped when the benchmark
// process ends. The function has the shape of the system's list functions: the filter and the
// order arrive as texts and the rows come from a dynamic select.
class BenchFunction
{
public:
    static const BenchFunction &instance()
    {
        static const BenchFunction function;
        return function;
    }

    bool ready() const { return m_ready; }
    const std::string &name() const { return m_function; }
    std::string call() const { return "SELECT * FROM " + m_function + "(NULL, NULL)"; }

private:
    BenchFunction()
        : m_function(m_table.name() + "_list")
    {
        m_ready = m_table.ready()
            && runSql("create function " + m_function
                + "(p_filter text, p_order text) returns setof " + m_table.name()
                + " language plpgsql stable as $$ begin return query execute 'select * from "
                + m_table.name()
                + "' || case when btrim(coalesce(p_filter, '')) = '' then '' else ' where (' || "
                  "p_filter || ')' end || ' order by ' || "
                  "quote_ident(coalesce(nullif(btrim(p_order), ''), 'id')); end $$");
    }

    BusinessTable m_table {"kiv_splist_bench", kRows};
    std::string m_function;
    bool m_ready = false;
};

enum class Path { WholeResult, SingleRow, Query };

// Every value of the result touched where libpq keeps it.
std::int64_t touchRow(const PGresult *result, int row, int columns)
{
    std::int64_t checksum = 0;
    for (int c = 0; c < columns; ++c) {
        if (!PQgetisnull(result, row, c))
            checksum += PQgetlength(result, row, c) + PQgetvalue(result, row, c)[0];
    }
    return checksum;
}

long libpqWholeResult(PGconn *connection, const std::string &sql)
{
    PGresult *result
        = PQexecParams(connection, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    const int rows = PQresultStatus(result) == PGRES_TUPLES_OK ? PQntuples(result) : -1;
    const int columns = PQnfields(result);
    std::int64_t checksum = 0;
    for (int r = 0; r < rows; ++r)
        checksum += touchRow(result, r, columns);
    benchmark::DoNotOptimize(checksum);
    PQclear(result);
    return rows;
}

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

long queryOpenAndWalk(TZConnection *connection, const std::string &sql, double &openSeconds)
{
    OwnedPtr<TZQuery> query {TZQuery::Create(nullptr)};
    query->SetConnection(connection);
    query->SQL()->SetText(QString::fromStdString(sql));
    const Clock::time_point started = Clock::now();
    query->Open();
    openSeconds = secondsSince(started);
    return walkBusinessRows(query.get());
}

// In the child: connect, then measure the fetch alone.
Measure fetchHere(Path path)
{
    const std::string sql = BenchFunction::instance().call();
    std::unique_ptr<PGconn, decltype(&PQfinish)> connection(nullptr, &PQfinish);
    OwnedPtr<TZConnection> zconnection;
    if (path == Path::Query)
        zconnection = connectLayer();
    else
        connection.reset(PQconnectdb(connectionText()));
    Measure m;
    m.baseKiB = startPeak();
    const Clock::time_point started = Clock::now();
    switch (path) {
    case Path::WholeResult:
        m.rows = libpqWholeResult(connection.get(), sql);
        break;
    case Path::SingleRow:
        m.rows = libpqSingleRow(connection.get(), sql);
        break;
    case Path::Query:
        m.rows = queryOpenAndWalk(zconnection.get(), sql, m.openSeconds);
        break;
    }
    m.seconds = secondsSince(started);
    m.peakKiB = procStatusKiB("VmHWM:");
    m.ok = m.rows == kRows;
    return m;
}

bool ready(benchmark::State &state)
{
    if (!connectionText()) {
        state.SkipWithError(kMissingServer);
        return false;
    }
    if (!BenchFunction::instance().ready()) {
        state.SkipWithError("could not create the benchmark table and its function");
        return false;
    }
    return true;
}

bool measure(benchmark::State &state, Path path, Measure &m)
{
    m = inChild([path] { return fetchHere(path); });
    if (!m.ok)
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
        if (!ready(state) || !measure(state, path, m))
            break;
        state.SetIterationTime(m.seconds);
        runs.push_back(m);
    }
    report(state, runs);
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
    for (auto _ : state) {
        Measure floor;
        Measure whole;
        Measure m;
        if (!ready(state) || !measure(state, Path::SingleRow, floor)
            || !measure(state, Path::WholeResult, whole) || !measure(state, path, m))
            break;
        state.SetIterationTime(m.seconds);
        runs.push_back(m);
        timeRatios.push_back(m.seconds / floor.seconds);
        peakRatios.push_back(double(m.peakKiB) / double(whole.peakKiB));
        growthRatios.push_back(
            double(m.peakKiB - m.baseKiB) / double(whole.peakKiB - whole.baseKiB));
        openShares.push_back(m.openSeconds / m.seconds);
    }
    report(state, runs);
    state.counters["time_vs_floor"] = median(timeRatios);
    state.counters["peak_vs_whole"] = median(peakRatios);
    state.counters["growth_vs_whole"] = median(growthRatios);
    state.counters["open_share"] = median(openShares);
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

BENCHMARK(BM_LibpqWholeResult)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibpqSingleRowFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueryOpenAndWalk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace kiv
