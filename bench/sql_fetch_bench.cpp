// Fetching a million rows: libpq's whole result walked value by value (the yardstick) against the
// SQL layer's single-row mode into a compact column store, and against a TZQuery opened on the
// same select and walked row by row through its fields. Each fetch runs in a child process of its
// own, so that its peak memory is its own.
//
// Needs the private PostgreSQL: bash scripts/pg.sh start; eval "$(bash scripts/pg.sh env)"

#include "platform/classes/tstrings.h"
#include "platform/db/tfield.h"
#include "platform/sql/pgdriver.h"
#include "platform/sql/sqlvaluetext.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <libpq-fe.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kiv {
namespace {

constexpr int kRows = 1000000;

const char *connectionText()
{
    const char *text = std::getenv("KIV_TEST_PG");
    return text && *text ? text : nullptr;
}

const char kMissingServer[]
    = "KIV_TEST_PG is not set: run "
      "'bash scripts/pg.sh start; eval \"$(bash scripts/pg.sh env)\"' first";

// Runs SQL on a connection of its own; the table fill and its removal.
bool runSql(const std::string &sql)
{
    PGconn *connection = PQconnectdb(connectionText());
    bool ok = PQstatus(connection) == CONNECTION_OK;
    if (ok) {
        PGresult *result = PQexec(connection, sql.c_str());
        ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    PQfinish(connection);
    return ok;
}

// The million rows, created on first use and dropped when the benchmark process ends.
class BenchTable
{
public:
    static const BenchTable &instance()
    {
        static const BenchTable table;
        return table;
    }
    ~BenchTable()
    {
        if (m_ready && getpid() == m_owner)
            runSql("drop table " + m_name);
    }

    bool ready() const { return m_ready; }
    std::string select() const
    {
        return "select id, code, name, amount, day, flag, note from " + m_name;
    }

private:
    BenchTable()
        : m_name("kiv_fetch_bench_" + std::to_string(getpid()))
        , m_owner(getpid())
    {
        m_ready = runSql("create table " + m_name
                      + " (id int, code varchar(20), name varchar(100), amount numeric(15,2), day "
                        "date, "
                        "flag boolean, note text)")
            && runSql("insert into " + m_name
                + " select i, 'К-' || i, 'Наименование товара № ' || i, (i % 100000) * 1.25, "
                  "date '2000-01-01' + i % 9000, i % 2 = 0, "
                  "case when i % 3 = 0 then null else 'Примечание к строке ' || i end "
                  "from generate_series(1, "
                + std::to_string(kRows) + ") i")
            && runSql("analyze " + m_name);
    }

    std::string m_name;
    pid_t m_owner;
    bool m_ready = false;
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

long procStatusKiB(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
    }
    return 0;
}

struct Measure
{
    double seconds = 0;
    double openSeconds = 0; // of a query: the open alone, before the walk
    long baseKiB = 0; // resident at the start of the fetch
    long peakKiB = 0; // highest resident during it
    long rows = 0;
    bool ok = false;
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

// The driver's parameters from the libpq connection text, read by libpq itself.
SqlConnectParams paramsOf(const char *text)
{
    SqlConnectParams params;
    PQconninfoOption *options = PQconninfoParse(text, nullptr);
    for (PQconninfoOption *o = options; o && o->keyword; ++o) {
        const std::string_view key = o->keyword;
        const QString value = QString::fromUtf8(o->val ? o->val : "");
        QString *target = key == "host" ? &params.hostName
            : key == "dbname"           ? &params.database
            : key == "user"             ? &params.user
            : key == "password"         ? &params.password
                                        : nullptr;
        if (target)
            *target = value;
        else if (key == "port")
            params.port = value.toInt();
    }
    PQconninfoFree(options);
    return params;
}

// Opens the select in a query and reads every value of every row through the fields, texts as
// strings.
long queryFetch(TZConnection *connection, const std::string &sql, double &openSeconds)
{
    OwnedPtr<TZQuery> query {TZQuery::Create(nullptr)};
    query->SetConnection(connection);
    query->SQL()->SetText(QString::fromStdString(sql));
    const auto started = std::chrono::steady_clock::now();
    query->Open();
    openSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    TField *id = query->Fields(0);
    TField *code = query->Fields(1);
    TField *name = query->Fields(2);
    TField *amount = query->Fields(3);
    TField *day = query->Fields(4);
    TField *flag = query->Fields(5);
    TField *note = query->Fields(6);
    std::int64_t checksum = 0;
    long rows = 0;
    for (query->First(); !query->Eof(); query->Next()) {
        checksum += id->AsInteger() + code->AsString().size() + name->AsString().size()
            + amount->AsCurrency().raw() + std::int64_t(day->AsDateTime()) + flag->AsBoolean();
        if (!note->IsNull())
            checksum += note->AsString().size();
        ++rows;
    }
    benchmark::DoNotOptimize(checksum);
    return rows;
}

enum class Path { PlainLibpq, SqlLayer, Query };

// In the child: connect, then time the fetch alone.
Measure fetchHere(Path path, const std::string &sql)
{
    Measure m;
    std::unique_ptr<PGconn, decltype(&PQfinish)> connection(nullptr, &PQfinish);
    std::unique_ptr<SqlDriver> driver;
    OwnedPtr<TZConnection> zconnection;
    if (path == Path::PlainLibpq) {
        connection.reset(PQconnectdb(connectionText()));
    } else if (path == Path::SqlLayer) {
        driver = createPgDriver();
        driver->connect(paramsOf(connectionText()));
    } else {
        const SqlConnectParams params = paramsOf(connectionText());
        zconnection.reset(TZConnection::Create(nullptr));
        zconnection->SetHostName(params.hostName);
        zconnection->SetPort(params.port);
        zconnection->SetDatabase(params.database);
        zconnection->SetUser(params.user);
        zconnection->SetPassword(params.password);
        zconnection->Connect();
    }
    // Resets the peak to the present, so that the peak is the fetch's own.
    std::ofstream("/proc/self/clear_refs") << "5";
    m.baseKiB = procStatusKiB("VmRSS:");
    const auto started = std::chrono::steady_clock::now();
    if (path == Path::PlainLibpq) {
        m.rows = plainLibpqFetch(connection.get(), sql);
    } else if (path == Path::SqlLayer) {
        ColumnStore store;
        driver->open({QString::fromStdString(sql), {}}, store);
        m.rows = long(store.rows());
    } else {
        m.rows = queryFetch(zconnection.get(), sql, m.openSeconds);
    }
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    m.peakKiB = procStatusKiB("VmHWM:");
    m.ok = m.rows == kRows;
    return m;
}

Measure fetchInChild(Path path, const std::string &sql)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        Measure m;
        try {
            m = fetchHere(path, sql);
        } catch (...) {
            m.ok = false;
        }
        const ssize_t written = write(pipeEnds[1], &m, sizeof m);
        _exit(written == sizeof m ? 0 : 1);
    }
    close(pipeEnds[1]);
    Measure m;
    if (read(pipeEnds[0], &m, sizeof m) != sizeof m)
        m.ok = false;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return m;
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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

void BM_ZQueryOpenAndWalk(benchmark::State &state)
{
    comparedWithPlain(state, Path::Query);
}

BENCHMARK(BM_PlainLibpqWholeResult)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqlLayerSingleRowIntoColumns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ZQueryOpenAndWalk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace kiv
