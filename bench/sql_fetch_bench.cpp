// Fetching a million rows: libpq's whole result walked value by value (the yardstick) against the
// SQL layer's single-row mode into a compact column store, and against a TZQuery opened on the
// same select and walked row by row through its fields. Each fetch runs in a child process of its
// own, so that its peak memory is its own.
//
// Needs the private PostgreSQL: bash scripts/pg.sh start; eval "$(bash scripts/pg.sh env)"

#include "pgbenchsupport.h"
#include "platform/classes/tstrings.h"
#include "platform/sql/pgdriver.h"
#include "platform/sql/sqlvaluetext.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kiv {
namespace {

using namespace pgbench;

constexpr int kRows = 1000000;

// The million rows, created on first use and dropped when the benchmark process ends.
class BenchTable
{
public:
    static const BenchTable &instance()
    {
        static const BenchTable table;
        return table;
    }

    bool ready() const { return m_table.ready(); }
    std::string select() const
    {
        return "select id, code, name, amount, day, flag, note from " + m_table.name();
    }

private:
    BenchTable() = default;

    BusinessTable m_table {"kiv_fetch_bench", kRows};
};

// Fixed-size blocks, so that growing never copies what is stored.
template<typename T> class ChunkedArray
{
public:
    static constexpr std::size_t kChunk = 16384;

    void push(T value)
    {
        if (m_size % kChunk == 0)
            m_chunks.push_back(std::make_unique<T[]>(kChunk));
        m_chunks.back()[m_size % kChunk] = value;
        ++m_size;
    }
    std::size_t size() const { return m_size; }
    T at(std::size_t i) const { return m_chunks[i / kChunk][i % kChunk]; }

private:
    std::vector<std::unique_ptr<T[]>> m_chunks;
    std::size_t m_size = 0;
};

// Texts one after another in 1 MiB blocks; a value is its block, offset and length.
class TextArena
{
public:
    struct Ref
    {
        std::uint32_t chunk;
        std::uint32_t offset;
        std::uint32_t length;
    };
    static constexpr std::size_t kChunk = 1 << 20;

    Ref add(std::string_view text)
    {
        if (m_chunks.empty() || m_used + text.size() > kChunk) {
            m_chunks.push_back(std::make_unique<char[]>(std::max(kChunk, text.size())));
            m_used = 0;
        }
        std::memcpy(m_chunks.back().get() + m_used, text.data(), text.size());
        const Ref ref {
            std::uint32_t(m_chunks.size() - 1), std::uint32_t(m_used), std::uint32_t(text.size())};
        m_used += text.size();
        return ref;
    }

private:
    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::size_t m_used = 0;
};

// A stand-in for the data set's row store: one typed buffer per column, values read from the
// driver's forms as they arrive.
class ColumnStore : public SqlRowSink
{
public:
    // `whole`: asks the driver for the result whole (SqlRowSink::wantsWholeResult).
    explicit ColumnStore(bool whole = false)
        : m_whole(whole)
    { }

    bool wantsWholeResult() const override { return m_whole; }

    void beginRows(std::span<const SqlColumn> columns) override
    {
        m_columns.assign(columns.begin(), columns.end());
        m_data.clear();
        m_data.resize(columns.size());
    }

    void addRow(std::span<const SqlValue> values) override
    {
        for (std::size_t c = 0; c < values.size(); ++c) {
            Column &column = m_data[c];
            const SqlValue &v = values[c];
            column.nulls.push(v.isNull());
            if (v.isNull())
                continue;
            if (!store(m_columns[c].fieldType, v.view(), column))
                throw std::runtime_error("unreadable value");
        }
        ++m_rows;
    }

    std::size_t rows() const { return m_rows; }

private:
    bool m_whole;
    struct Column
    {
        ChunkedArray<bool> nulls;
        ChunkedArray<std::int64_t> numbers; // integers, money in 1/10000, Booleans
        ChunkedArray<double> dates;
        ChunkedArray<TextArena::Ref> texts;
        TextArena arena;
    };

    static bool store(TFieldType type, std::string_view text, Column &column)
    {
        switch (type) {
        case ftInteger:
        case ftLargeint: {
            std::int64_t value = 0;
            if (!parseSqlInteger(text, value))
                return false;
            column.numbers.push(value);
            return true;
        }
        case ftBCD: {
            Currency value;
            if (!parseSqlCurrency(text, value))
                return false;
            column.numbers.push(value.raw());
            return true;
        }
        case ftDate: {
            TDateTime value = 0;
            if (parseSqlDate(text, value) == SqlDateText::Invalid)
                return false;
            column.dates.push(value);
            return true;
        }
        case ftBoolean: {
            bool value = false;
            if (!parseSqlBoolean(text, value))
                return false;
            column.numbers.push(value);
            return true;
        }
        default:
            column.texts.push(column.arena.add(text));
            return true;
        }
    }

    std::vector<SqlColumn> m_columns;
    std::vector<Column> m_data;
    std::size_t m_rows = 0;
};

long plainLibpqFetch(PGconn *connection, const std::string &sql)
{
    PGresult *result
        = PQexecParams(connection, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    const int rows = PQntuples(result);
    const int columns = PQnfields(result);
    std::int64_t checksum = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (!PQgetisnull(result, r, c))
                checksum += PQgetlength(result, r, c) + PQgetvalue(result, r, c)[0];
        }
    }
    benchmark::DoNotOptimize(checksum);
    PQclear(result);
    return rows;
}

// Opens the select in a query and reads every value of every row through the fields, texts as
// strings.
long queryFetch(TZConnection *connection, const std::string &sql, double &openSeconds)
{
    OwnedPtr<TZQuery> query {TZQuery::Create(nullptr)};
    query->SetConnection(connection);
    query->SQL()->SetText(QString::fromStdString(sql));
    const Clock::time_point started = Clock::now();
    query->Open();
    openSeconds = secondsSince(started);
    return walkBusinessRows(query.get());
}

enum class Path { PlainLibpq, SqlLayer, SqlLayerWhole, Query };

// In the child: connect, then time the fetch alone.
Measure fetchHere(Path path, const std::string &sql)
{
    Measure m;
    std::unique_ptr<PGconn, decltype(&PQfinish)> connection(nullptr, &PQfinish);
    std::unique_ptr<SqlDriver> driver;
    OwnedPtr<TZConnection> zconnection;
    if (path == Path::PlainLibpq) {
        connection.reset(PQconnectdb(connectionText()));
    } else if (path == Path::SqlLayer || path == Path::SqlLayerWhole) {
        driver = createPgDriver();
        driver->connect(paramsOf(connectionText()));
    } else {
        zconnection = connectLayer();
    }
    m.baseKiB = startPeak();
    const Clock::time_point started = Clock::now();
    if (path == Path::PlainLibpq) {
        m.rows = plainLibpqFetch(connection.get(), sql);
    } else if (path == Path::SqlLayer || path == Path::SqlLayerWhole) {
        ColumnStore store(path == Path::SqlLayerWhole);
        driver->open({QString::fromStdString(sql), {}}, store);
        m.rows = long(store.rows());
    } else {
        m.rows = queryFetch(zconnection.get(), sql, m.openSeconds);
    }
    m.seconds = secondsSince(started);
    m.peakKiB = procStatusKiB("VmHWM:");
    m.ok = m.rows == kRows;
    return m;
}

Measure fetchInChild(Path path, const std::string &sql)
{
    return inChild([&] { return fetchHere(path, sql); });
}

const BenchTable *readyTable(benchmark::State &state)
{
    if (!connectionText()) {
        state.SkipWithError(kMissingServer);
        return nullptr;
    }
    const BenchTable &table = BenchTable::instance();
    if (!table.ready()) {
        state.SkipWithError("could not create and fill the benchmark table");
        return nullptr;
    }
    return &table;
}

bool measure(benchmark::State &state, Path path, const BenchTable &table, Measure &m)
{
    m = fetchInChild(path, table.select());
    if (!m.ok)
        state.SkipWithError("the fetch failed or did not return every row");
    return m.ok;
}

void BM_PlainLibpqWholeResult(benchmark::State &state)
{
    const BenchTable *table = readyTable(state);
    long peakKiB = 0;
    for (auto _ : state) {
        Measure m;
        if (!table || !measure(state, Path::PlainLibpq, *table, m))
            break;
        state.SetIterationTime(m.seconds);
        peakKiB = std::max(peakKiB, m.peakKiB);
    }
    state.counters["peak_MiB"] = double(peakKiB) / 1024;
}

// Every iteration fetches with plain libpq first and then along the path measured, so that both
// meet the same load on a shared machine; the ratios are the medians of the pairs.
void comparedWithPlain(benchmark::State &state, Path path)
{
    const BenchTable *table = readyTable(state);
    std::vector<double> timeRatios;
    std::vector<double> openRatios;
    std::vector<double> peakRatios;
    std::vector<double> growthRatios;
    long peakKiB = 0;
    for (auto _ : state) {
        Measure plain;
        Measure m;
        if (!table || !measure(state, Path::PlainLibpq, *table, plain)
            || !measure(state, path, *table, m))
            break;
        state.SetIterationTime(m.seconds);
        timeRatios.push_back(m.seconds / plain.seconds);
        openRatios.push_back(m.openSeconds / plain.seconds);
        peakRatios.push_back(double(m.peakKiB) / double(plain.peakKiB));
        growthRatios.push_back(
            double(m.peakKiB - m.baseKiB) / double(plain.peakKiB - plain.baseKiB));
        peakKiB = std::max(peakKiB, m.peakKiB);
    }
    state.counters["peak_MiB"] = double(peakKiB) / 1024;
    state.counters["time_vs_plain"] = median(timeRatios);
    state.counters["peak_vs_plain"] = median(peakRatios);
    state.counters["growth_vs_plain"] = median(growthRatios);
    if (path == Path::Query)
        state.counters["open_vs_plain"] = median(openRatios);
}

void BM_SqlLayerSingleRowIntoColumns(benchmark::State &state)
{
    comparedWithPlain(state, Path::SqlLayer);
}

// The same with the result read whole: no result a row and no relay, the whole result held.
void BM_SqlLayerWholeIntoColumns(benchmark::State &state)
{
    comparedWithPlain(state, Path::SqlLayerWhole);
}

void BM_ZQueryOpenAndWalk(benchmark::State &state)
{
    comparedWithPlain(state, Path::Query);
}

BENCHMARK(BM_PlainLibpqWholeResult)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqlLayerSingleRowIntoColumns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_SqlLayerWholeIntoColumns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ZQueryOpenAndWalk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace kiv
