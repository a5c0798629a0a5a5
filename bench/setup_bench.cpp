// The setup loading of a login over a generated setup database of 2,000 lists of 20 properties
// and 500 scripts, against libpq alone fetching the three setup views whole with every value
// touched. The candidate runs from the aliases table to the loaded flag: the registry filled, the
// links resolved and the script table registered (no package scripts, so nothing compiles). A
// third figure is the freeing of all that at exit.
//
// What a property costs is counted beside the timings: the allocations the load makes and the
// bytes it leaves held, each per property of the registry; BM_BuildProps counts the same for
// properties made by name alone (no rows read), the part of a property the design fixes.
//
// Each iteration of the load also fetches the yardstick just before it, so that both meet the
// same load on a shared machine: the counters are the medians of the iterations' own ratios,
// wall and processor time (every thread of this process: the fetch reads on a thread of its own).
//
// Needs the private PostgreSQL: bash scripts/pg.sh start; eval "$(bash scripts/pg.sh env)"

#define KIV_BENCH_COUNT_BYTES
#include "benchstats.h"
#include "countingmalloc.h"
#include "data/connections/getconnection.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datalayer.h"
#include "data/registry/tkivdatalistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "env/iappscripts.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "pgbenchsupport.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/weakref.h"
#include "platform/sql/tzconnection.h"
#include "shell/setup/kivsetup.h"
#include "shell/setup/tkivsetupaliasestable.h"

#include <QCoreApplication>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace kiv {
namespace {

using namespace pgbench;
using namespace Qt::StringLiterals;

constexpr int kLists = 2000;
constexpr int kProps = 20;
constexpr int kScripts = 500;

// A database of its own with the aliases table and the setup tables with their views, made on
// first use and dropped when the benchmark process ends.
class SetupDatabase
{
public:
    static const SetupDatabase &instance()
    {
        static const SetupDatabase database;
        return database;
    }

    bool ready() const { return m_ready; }
    const std::string &name() const { return m_name; }
    // libpq's text of the database.
    std::string pgText() const { return replaceDatabase(connectionText(), m_name); }
    // The program's connection text of the database.
    QString programText() const
    {
        QString text = u"Protocol=postgresql-8;Database="_s + QString::fromStdString(m_name);
        for (const QString &pair : QString::fromUtf8(connectionText()).split(u' ')) {
            const QString key = pair.section(u'=', 0, 0);
            const QString value = pair.section(u'=', 1);
            if (key == u"host")
                text += u";HostName="_s + value;
            else if (key == u"port")
                text += u";Port="_s + value;
            else if (key == u"user")
                text += u";User="_s + value;
        }
        return text;
    }

    ~SetupDatabase()
    {
        if (m_made && getpid() == m_owner)
            runSql("drop database if exists " + m_name + " with (force)");
    }

private:
    SetupDatabase()
        : m_name("kiv_setup_bench_" + std::to_string(getpid()))
        , m_owner(getpid())
    {
        m_made = runSql("create database " + m_name);
        m_ready = m_made && fill();
    }

    static std::string replaceDatabase(const std::string &text, const std::string &name)
    {
        std::string out;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find(' ', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string pair = text.substr(start, end - start);
            if (!pair.empty())
                out += (pair.rfind("dbname=", 0) == 0 ? "dbname=" + name : pair) + " ";
            start = end + 1;
        }
        return out;
    }

    bool fill() const
    {
        const std::string count = std::to_string(kLists);
        const std::string props = std::to_string(kProps);
        const char *statements[] = {
            "create table aliases (rootid varchar(60) primary key, name varchar(100), database "
            "varchar(60), tableprefix varchar(20))",
            "insert into aliases values ('  SETUP  ', 'Настройки', 'BENCH_PGS', 'SETUP_')",
            "create table setup_lists (rootid varchar(60) primary key, name varchar(200), "
            "objectname varchar(200), movesalias varchar(60), componentname varchar(100), key "
            "varchar(60), customfields varchar(200), parentid integer, primaryfields "
            "varchar(200), ttlaliases text, insertsql text, modifysql text, deletesql text, "
            "clsname varchar(60), clsparentname varchar(60))",
            "create table setup_listfld (rootid varchar(60), fieldname varchar(60), name "
            "varchar(200), displaylabel varchar(200), hint varchar(400), fieldindex integer, tag "
            "integer, displaywidth integer, visible boolean, propertyvisible boolean, search "
            "boolean, displayformat varchar(100), editformat varchar(100), linklistid "
            "varchar(60), listfieldname varchar(60), keyfields varchar(100), linkid varchar(60), "
            "selffieldname varchar(100), parentfieldname varchar(60), paramname varchar(60), "
            "defaultvalue varchar(200), customfield boolean, required boolean, propertyname "
            "varchar(60), primary key (rootid, fieldname))",
            "create table setup_scripts (rootid varchar(100) primary key, script text)",
            "create view setup_lists_v as select * from setup_lists",
            "create view setup_listfld_v as select * from setup_listfld",
            "create view setup_scripts_v as select * from setup_scripts",
        };
        for (const char *sql : statements) {
            if (!runSqlOn(pgText().c_str(), sql))
                return false;
        }
        // Every second list's first property links to the list before it.
        return runSqlOn(pgText().c_str(),
                   "insert into setup_lists select 'список_' || i, 'Список № ' || i, "
                   "'список_' || i, 'KIV', '', '', '', 0, 'ID', '', '', '', '', '', '' from "
                   "generate_series(1, "
                       + count + ") i")
            && runSqlOn(pgText().c_str(),
                "insert into setup_listfld select 'список_' || i, 'F' || j, 'Поле ' || j, "
                "'Поле~''' || j, 'Подсказка к полю ' || j, j, 0, 10, true, true, false, '', '', "
                "case when j = 1 and i % 2 = 0 then 'список_' || (i - 1) else '' end, "
                "case when j = 1 and i % 2 = 0 then 'ID' else '' end, '', "
                "case when j = 1 and i % 2 = 0 then 'L' || i else '' end, '', '', '', '', false, "
                "false, '' from generate_series(1, "
                    + count + ") i, generate_series(1, " + props + ") j")
            && runSqlOn(pgText().c_str(),
                "insert into setup_scripts select 'сценарий_' || i, repeat('Строка сценария ' || "
                "i || E'\\n', 20) from generate_series(1, "
                    + std::to_string(kScripts) + ") i")
            && runSqlOn(pgText().c_str(), "analyze");
    }

    std::string m_name;
    pid_t m_owner;
    bool m_made = false;
    bool m_ready = false;
};

std::int64_t fetchWhole(PGconn *connection, const char *sql)
{
    PGresult *result = PQexec(connection, sql);
    std::int64_t checksum = 0;
    const int rows = PQresultStatus(result) == PGRES_TUPLES_OK ? PQntuples(result) : -1;
    const int columns = PQnfields(result);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (!PQgetisnull(result, r, c))
                checksum += PQgetlength(result, r, c) + PQgetvalue(result, r, c)[0];
        }
    }
    PQclear(result);
    return rows < 0 ? -1 : checksum;
}

// The yardstick: the three views fetched whole; false (the error in `state`) when one fails.
bool fetchSetupViews(benchmark::State &state, PGconn *connection)
{
    for (const char *view : {"select * from setup_lists_v", "select * from setup_listfld_v",
             "select * from setup_scripts_v"}) {
        const std::int64_t checksum = fetchWhole(connection, view);
        if (checksum < 0) {
            state.SkipWithError(PQerrorMessage(connection));
            return false;
        }
        benchmark::DoNotOptimize(checksum);
    }
    return true;
}

void BM_LibpqSetupViews(benchmark::State &state)
{
    const SetupDatabase &database = SetupDatabase::instance();
    if (!connectionText() || !database.ready()) {
        state.SkipWithError(connectionText() ? "the setup database was not made" : kMissingServer);
        return;
    }
    PGconn *connection = PQconnectdb(database.pgText().c_str());
    for (auto _ : state) {
        if (!fetchSetupViews(state, connection))
            break;
    }
    PQfinish(connection);
}
BENCHMARK(BM_LibpqSetupViews)->Unit(benchmark::kMillisecond);

// The application object as far as the loading needs it: the sources are kept, nothing compiles.
class TBenchApp : public TComponent, public IrApp, public IrAppScripts
{
    KIV_CLASS(TBenchApp, TComponent)

public:
    static void describe(ClassBuilder<TBenchApp> &c)
    {
        c.implements<IrApp>();
        c.implements<IrAppScripts>();
    }
    void RunObjScript(Variant &, TObject *, const QString &, const QString &, TField *) override { }
    IrAppRoot *GetCurrentRoot() override { return nullptr; }
    IrAppRoot *GetComponentRoot(TComponent *) override { return nullptr; }
    void AddScriptDataSet(TDataSet *dataSet) override { sources.emplace_back(dataSet); }
    void RemoveScriptDataSet(TDataSet *) override { }
    void CompilePackages() override { }

    std::vector<WeakRef<TDataSet>> sources;

protected:
    using TComponent::TComponent;
};

// Which part of a login's setup an iteration times.
enum class Timed { Load, Free };

// The processor time of every thread of this process, in milliseconds.
double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double wallMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Wall and processor time of one step, in milliseconds.
struct Timing
{
    double wall = 0;
    double cpu = 0;
};

template<class Step> Timing measure(Step &&step)
{
    const double cpu = processCpuMs();
    const double wall = wallMs();
    step();
    return {wallMs() - wall, processCpuMs() - cpu};
}

// The load's figures beside the yardstick's, as medians over the iterations.
class RatioCounters
{
public:
    void add(const Timing &yardstick, const Timing &load)
    {
        m_yardWall.push_back(yardstick.wall);
        m_yardCpu.push_back(yardstick.cpu);
        m_loadWall.push_back(load.wall);
        m_loadCpu.push_back(load.cpu);
        if (yardstick.wall > 0)
            m_wallRatios.push_back(load.wall / yardstick.wall);
        if (yardstick.cpu > 0)
            m_cpuRatios.push_back(load.cpu / yardstick.cpu);
    }

    // What one load allocated and left held, over the properties it made.
    void addMemory(std::int64_t allocations, std::int64_t heldBytes, int props)
    {
        if (props <= 0)
            return;
        m_allocsPerProp.push_back(double(allocations) / props);
        m_bytesPerProp.push_back(double(heldBytes) / props);
    }

    void report(benchmark::State &state) const
    {
        using benchstats::median;
        if (!m_allocsPerProp.empty()) {
            state.counters["load_allocs_per_prop"] = median(m_allocsPerProp);
            if (benchalloc::g_countBytes)
                state.counters["load_held_bytes_per_prop"] = median(m_bytesPerProp);
        }
        if (m_loadWall.empty())
            return;
        state.counters["yardstick_ms"] = median(m_yardWall);
        state.counters["yardstick_cpu_ms"] = median(m_yardCpu);
        state.counters["load_ms"] = median(m_loadWall);
        state.counters["load_cpu_ms"] = median(m_loadCpu);
        state.counters["wall_vs_yardstick"] = median(m_wallRatios);
        state.counters["cpu_vs_yardstick"] = median(m_cpuRatios);
        state.counters["wall_ratio_spread"] = spread(m_wallRatios);
    }

private:
    static double spread(const std::vector<double> &values)
    {
        if (values.size() < 2)
            return 0;
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        return *high - *low;
    }

    std::vector<double> m_yardWall;
    std::vector<double> m_yardCpu;
    std::vector<double> m_loadWall;
    std::vector<double> m_loadCpu;
    std::vector<double> m_wallRatios;
    std::vector<double> m_cpuRatios;
    std::vector<double> m_allocsPerProp;
    std::vector<double> m_bytesPerProp;
};

// The properties of every list of the registry.
int registryProps()
{
    TDescList *lists = DescLists()->Lists();
    int props = 0;
    for (int i = 0; i < lists->Count(); ++i)
        props += lists->ListAt(i)->Props()->Count();
    return props;
}

// The free memory of the heap given back to the system before each timed step, so that the
// yardstick and the load both meet a heap that holds no room of an earlier step (a plain libpq
// client's heap gives a fetch's room back when the result is cleared; the load's does not).
void trimHeap()
{
    malloc_trim(0);
}

// KIV_BENCH_ALONE=1 leaves the yardstick out of the load's iterations, for profiling the load.
bool alone()
{
    const char *value = std::getenv("KIV_BENCH_ALONE");
    return value && *value == '1';
}

// From the aliases table to the loaded flag, then everything the load made freed again as the
// program's exit frees it; only the part asked for is timed.
void runSetup(benchmark::State &state, Timed timed)
{
    const SetupDatabase &database = SetupDatabase::instance();
    if (!connectionText() || !database.ready()) {
        state.SkipWithError(connectionText() ? "the setup database was not made" : kMissingServer);
        return;
    }
    const QString text = database.programText();
    const bool beside = timed == Timed::Load && !alone();
    std::unique_ptr<PGconn, decltype(&PQfinish)> yardstick(
        beside ? PQconnectdb(database.pgText().c_str()) : nullptr, &PQfinish);
    RatioCounters ratios;
    // The first fetch of a process pays for its first allocations and the server's first reads.
    if (beside && !fetchSetupViews(state, yardstick.get()))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        Timing fetch;
        bool fetched = true;
        trimHeap();
        if (beside)
            fetch = measure([&] { fetched = fetchSetupViews(state, yardstick.get()); });
        if (!fetched)
            break;
        InitRootEnv();
        OwnedPtr<TBenchApp> app(TBenchApp::Create(nullptr));
        RootEnv()->setService<IrApp>(app.get());
        OwnedPtr<TComponent> owner(TComponent::Create(nullptr));
        TZAbstractConnection *connection = GetConnection(text);
        trimHeap();
        if (timed == Timed::Load)
            state.ResumeTiming();

        const int propsBefore = registryProps();
        const std::int64_t allocationsBefore = benchalloc::allocations();
        const std::int64_t bytesBefore = benchalloc::heldBytes();
        const Timing load = measure([&] { OpenSetupAliasesOnce(owner.get(), connection, text); });
        const std::int64_t allocations = benchalloc::allocations() - allocationsBefore;
        const std::int64_t heldBytes = benchalloc::heldBytes() - bytesBefore;

        if (timed == Timed::Load)
            state.PauseTiming();
        if (beside)
            ratios.add(fetch, load);
        ratios.addMemory(allocations, heldBytes, registryProps() - propsBefore);
        if (!SetupLoaded() || app->sources.size() != 1 || DescLists()->Lists()->Count() < kLists) {
            state.SkipWithError("the setup did not load");
        }
        if (timed == Timed::Free)
            state.ResumeTiming();
        owner.reset();
        DoneSetup();
        RootEnv()->clearServiceIfHeld<IrApp>(app.get());
        app.reset();
        DoneRootEnv();
        DoneDataLayer();
        if (timed == Timed::Free)
            state.PauseTiming();
        state.ResumeTiming();
    }
    ratios.report(state);
}

void BM_OpenSetupAliasesOnce(benchmark::State &state)
{
    runSetup(state, Timed::Load);
}
// Five loads a repetition, so that each repetition's ratios are medians of their own.
BENCHMARK(BM_OpenSetupAliasesOnce)->Unit(benchmark::kMillisecond)->Iterations(5);

// What a user waits for at exit after such a load: the registry, the setup tables and the data
// layer freed.
void BM_FreeLoadedSetup(benchmark::State &state)
{
    runSetup(state, Timed::Free);
}
BENCHMARK(BM_FreeLoadedSetup)->Unit(benchmark::kMillisecond);

// Properties made by name in registry lists, as the load makes them before it reads their rows:
// the allocations and the bytes held, per property.
void BM_BuildProps(benchmark::State &state)
{
    constexpr int lists = 200;
    std::vector<QString> names;
    for (int j = 1; j <= kProps; ++j)
        names.push_back(u"F"_s + QString::number(j));
    std::vector<double> allocsPerProp;
    std::vector<double> bytesPerProp;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<TKIVDataListDesc *> components;
        for (int i = 0; i < lists; ++i)
            components.push_back(static_cast<TKIVDataListDesc *>(
                DescLists()->AddListDesc(u"СПИСОК_"_s + QString::number(i))->ItemComponent()));
        const std::int64_t allocationsBefore = benchalloc::allocations();
        const std::int64_t bytesBefore = benchalloc::heldBytes();
        state.ResumeTiming();
        for (TKIVDataListDesc *component : components)
            for (const QString &name : names)
                benchmark::DoNotOptimize(component->PropByName(name));
        state.PauseTiming();
        const double props = double(lists) * kProps;
        allocsPerProp.push_back(double(benchalloc::allocations() - allocationsBefore) / props);
        bytesPerProp.push_back(double(benchalloc::heldBytes() - bytesBefore) / props);
        DoneDescLists();
        DoneDataLayer();
        state.ResumeTiming();
    }
    state.counters["allocs_per_prop"] = benchstats::median(allocsPerProp);
    if (benchalloc::g_countBytes)
        state.counters["held_bytes_per_prop"] = benchstats::median(bytesPerProp);
}
BENCHMARK(BM_BuildProps)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kiv

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // A profile of the load (KIV_BENCH_ALONE=1) leaves out the size lookups of every allocation.
    if (!kiv::alone())
        kiv::benchalloc::countBytesFromNow();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
