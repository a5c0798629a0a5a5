#pragma once

// What the benchmarks against the private PostgreSQL share: the server's connection text, SQL run
// on a connection of its own, and a measured step run in a child process of its own, so that its
// peak resident memory is its own.
//
// Needs the private PostgreSQL: bash scripts/pg.sh start; eval "$(bash scripts/pg.sh env)"

#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"
#include "platform/sql/tzconnection.h"

#include <QString>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <libpq-fe.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kiv::pgbench {

inline const char *connectionText()
{
    const char *text = std::getenv("KIV_TEST_PG");
    return text && *text ? text : nullptr;
}

inline constexpr char kMissingServer[]
    = "KIV_TEST_PG is not set: run "
      "'bash scripts/pg.sh start; eval \"$(bash scripts/pg.sh env)\"' first";

// Runs SQL on a connection of its own to the database of the libpq text: fixtures and their
// removal.
inline bool runSqlOn(const char *text, const std::string &sql)
{
    PGconn *connection = PQconnectdb(text);
    bool ok = PQstatus(connection) == CONNECTION_OK;
    if (ok) {
        PGresult *result = PQexec(connection, sql.c_str());
        ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    PQfinish(connection);
    return ok;
}

// The same on the server's own database.
inline bool runSql(const std::string &sql)
{
    return runSqlOn(connectionText(), sql);
}

// A table of `rows` rows of a business shape: integer key, two varchar, numeric(15,2), date,
// boolean and a text that is Null in every third row; Cyrillic texts, as the system's are. Named
// after the process that makes it, and dropped with what depends on it when that process ends.
class BusinessTable
{
public:
    BusinessTable(const std::string &prefix, int rows)
        : m_name(prefix + "_" + std::to_string(getpid()))
        , m_owner(getpid())
    {
        m_made = runSql("create table " + m_name
            + " (id int primary key, code varchar(20), name varchar(100), amount "
              "numeric(15,2), day date, flag boolean, note text)");
        m_ready = m_made
            && runSql("insert into " + m_name
                + " select i, 'К-' || i, 'Наименование товара № ' || i, (i % 100000) * 1.25, "
                  "date '2000-01-01' + i % 9000, i % 2 = 0, "
                  "case when i % 3 = 0 then null else 'Примечание к строке ' || i end "
                  "from generate_series(1, "
                + std::to_string(rows) + ") i")
            && runSql("analyze " + m_name);
    }
    ~BusinessTable()
    {
        // Children forked by the benchmark leave it to their parent.
        if (m_made && getpid() == m_owner)
            runSql("drop table " + m_name + " cascade");
    }
    BusinessTable(const BusinessTable &) = delete;
    BusinessTable &operator=(const BusinessTable &) = delete;

    bool ready() const { return m_ready; }
    const std::string &name() const { return m_name; }

private:
    std::string m_name;
    pid_t m_owner;
    bool m_made = false;
    bool m_ready = false;
};

// The driver's parameters from the libpq connection text, read by libpq itself.
inline SqlConnectParams paramsOf(const char *text)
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

// A connection of the SQL layer to the server of the connection text.
inline OwnedPtr<TZConnection> connectLayer()
{
    const SqlConnectParams params = paramsOf(connectionText());
    OwnedPtr<TZConnection> connection {TZConnection::Create(nullptr)};
    connection->SetHostName(params.hostName);
    connection->SetPort(params.port);
    connection->SetDatabase(params.database);
    connection->SetUser(params.user);
    connection->SetPassword(params.password);
    connection->Connect();
    return connection;
}

// Walks the open data set of a business table (see createBusinessTable) from its first row, reading
// every field as its type is read; the business columns first, in table order, then any further
// field (calculated) as text.
inline long walkBusinessRows(TDataSet *dataSet)
{
    TField *id = dataSet->Fields()->FieldByName(QStringLiteral("id"));
    TField *code = dataSet->Fields()->FieldByName(QStringLiteral("code"));
    TField *name = dataSet->Fields()->FieldByName(QStringLiteral("name"));
    TField *amount = dataSet->Fields()->FieldByName(QStringLiteral("amount"));
    TField *day = dataSet->Fields()->FieldByName(QStringLiteral("day"));
    TField *flag = dataSet->Fields()->FieldByName(QStringLiteral("flag"));
    TField *note = dataSet->Fields()->FieldByName(QStringLiteral("note"));
    std::vector<TField *> others;
    for (TField *field : *dataSet->Fields()) {
        if (field != id && field != code && field != name && field != amount && field != day
            && field != flag && field != note)
            others.push_back(field);
    }
    std::int64_t checksum = 0;
    long rows = 0;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        checksum += id->AsInteger() + code->AsString().size() + name->AsString().size()
            + amount->AsCurrency().raw() + std::int64_t(day->AsDateTime()) + flag->AsBoolean();
        if (!note->IsNull())
            checksum += note->AsString().size();
        for (TField *field : others)
            checksum += field->AsString().size();
        ++rows;
    }
    benchmark::DoNotOptimize(checksum);
    return rows;
}

inline long procStatusKiB(const char *key)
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
    double openSeconds = 0; // of a data set: the open alone, before the walk
    long baseKiB = 0; // resident at the start of the step
    long peakKiB = 0; // highest resident during it
    long rows = 0;
    bool ok = false;
};

// Resets the peak to the present, so that what follows measures its own peak.
inline long startPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return procStatusKiB("VmRSS:");
}

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point started)
{
    return std::chrono::duration<double>(Clock::now() - started).count();
}

// Runs `step` (Measure()) in a child process and answers what it measured; ok false when it
// threw or died.
template<class Step> Measure inChild(Step &&step)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        Measure m;
        try {
            m = step();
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

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace kiv::pgbench
