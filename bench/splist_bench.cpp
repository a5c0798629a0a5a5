// A list opened on a set-returning function over a million business-shaped rows and walked row by
// row reading every field, against libpq alone on the same call: the whole result walked value by
// value (the memory yardstick) and single-row mode (the streaming floor: the server and the
// protocol alone). The list is the program's procedure-list data set on a list registered here
// on the alias "KIV"; a query opened on the same call shows the layer below it. Every case runs
// in a child process of its own, so that its peak memory is its own; each iteration of a
// candidate measures both yardsticks beside it.
//
// Needs the private PostgreSQL: bash scripts/pg.sh start; eval "$(bash scripts/pg.sh env)"

#include "data/connections/getconnection.h"
#include "data/connections/tconndesc.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datasets/datasetclasses.h"
#include "data/datasets/kivdshelpers.h"
#include "data/descriptors/tlistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "env/trootenv.h"
#include "foundation/tcoitemcomponent.h"
#include "pgbenchsupport.h"
#include "platform/classes/tstrings.h"
#include "platform/db/tfield.h"
#include "platform/db/tstringfield.h"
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

enum class Path { WholeResult, SingleRow, Query, List, ListWithCalculated };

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

// The program's data-set factory with every data set on the one connection.
class DirectDataSets : public IrDataSets
{
public:
    explicit DirectDataSets(TZConnection *connection)
        : m_connection(connection)
    { }
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    TDataSet *CreateDataSet(TDataSetKind kind, TObject *, TComponent *owner) override
    {
        const ClassInfo *dataSetClass = DataSetClassOf(kind);
        if (!dataSetClass)
            return nullptr;
        auto *made = static_cast<TZAbstractRODataset *>(dataSetClass->create(owner));
        made->SetConnection(m_connection);
        return made;
    }

private:
    TZConnection *m_connection;
};

// One calculated field: the code and the name in one text.
class TLabelCalculator : public TComponent
{
    KIV_CLASS(TLabelCalculator, TComponent)

public:
    TField *code = nullptr;
    TField *name = nullptr;
    TField *label = nullptr;
    void calc(TDataSet *dataSet)
    {
        if (!code) {
            code = dataSet->FieldByName(QStringLiteral("CODE"));
            name = dataSet->FieldByName(QStringLiteral("NAME"));
        }
        label->SetAsString(code->AsString() + u' ' + name->AsString());
    }

protected:
    using TComponent::TComponent;
};

// The program as a list sees it: its environment, the alias "KIV" on the benchmark's server,
// and the list of the function in the registry, with its statements, key and properties.
class ListProgram
{
public:
    ListProgram()
    {
        InitRootEnv();
        const SqlConnectParams params = paramsOf(connectionText());
        m_connection = GetConnection(QStringLiteral("HostName=%1;Port=%2;Database=%3;User=%4")
                                         .arg(params.hostName)
                                         .arg(params.port)
                                         .arg(params.database, params.user));
        m_aliases.reset(AliasListOf(nullptr));
        m_aliases->FindAlias(QStringLiteral("KIV"))->GetConnDesc()->SetSelectProcKind(spkSelect);
        RootEnv()->SetDataSets(std::make_shared<DirectDataSets>(m_connection));
        const QString function = QString::fromStdString(BenchFunction::instance().name());
        TListDesc *list = DescLists()->AddListDesc(function);
        list->SetupFromSpec(function, QStringLiteral("EXEC %1_вст :ID, :CODE, :NAME").arg(function),
            QStringLiteral("EXEC %1_изм :OLD_ID, :ID, :CODE, :NAME").arg(function),
            QStringLiteral("EXEC %1_уд :OLD_ID").arg(function), QString());
        list->SetAliasID(QStringLiteral("KIV"));
        list->SetPrimaryFields(QStringLiteral("ID"));
        const char *const captions[][2]
            = {{"ID", "Код"}, {"CODE", "Шифр"}, {"NAME", "Наименование"}, {"AMOUNT", "Сумма"},
                {"DAY", "Дата"}, {"FLAG", "Отметка"}, {"NOTE", "Примечание"}};
        int tag = 0;
        for (const auto &[field, caption] : captions) {
            auto *prop
                = static_cast<TPropDesc *>(list->Props()->ForceItem(QString::fromUtf8(field)));
            prop->SetTexts(QString::fromUtf8(caption), QString::fromUtf8(caption), QString());
            prop->ItemComponent()->SetTag(++tag);
        }
        m_listID = function;
    }
    ~ListProgram()
    {
        m_owner.reset();
        if (TKIVDescList *registry = DescListsIfAny())
            registry->Free();
        m_aliases.reset();
        ClearAliasLists();
        ClearConnectionCache();
        DoneRootEnv();
    }
    ListProgram(const ListProgram &) = delete;
    ListProgram &operator=(const ListProgram &) = delete;

    // The list's data set as the program makes it: the factory's class for procedure lists, on
    // the list, with the call's parameters; nil when the factory makes none.
    TDataSet *newList(bool withCalculated)
    {
        TDataSet *list = CreateProcList(m_owner.get(), QStringLiteral("Bench"), m_listID,
            QStringLiteral(":FILTER, :ORDER"), QStringLiteral("ID"), nullptr);
        if (!list)
            return nullptr;
        SetQuerySQL(list, QStringLiteral("SELECT * FROM %1(:FILTER, :ORDER)").arg(m_listID));
        if (withCalculated) {
            auto *calculator = TLabelCalculator::Create(m_owner.get());
            // The data fields come at the open, as the list makes them.
            calculator->label = TStringField::Create(list);
            calculator->label->SetFieldName(QStringLiteral("LABEL"));
            calculator->label->SetSize(140);
            calculator->label->SetFieldKind(fkCalculated);
            calculator->label->SetDataSet(list);
            list->OnCalcFields = MakeMethod<&TLabelCalculator::calc>(calculator);
        }
        return list;
    }

private:
    TZConnection *m_connection = nullptr;
    OwnedPtr<TKIVAliasList> m_aliases;
    QString m_listID;
    OwnedPtr<TComponent> m_owner {TComponent::Create(nullptr)};
};

// The rows of a fetch whose data set the factory could not make.
constexpr long kNoListClass = -2;

long listOpenAndWalk(ListProgram &program, bool withCalculated, double &openSeconds)
{
    TDataSet *list = program.newList(withCalculated);
    if (!list)
        return kNoListClass;
    const Clock::time_point started = Clock::now();
    list->Open();
    openSeconds = secondsSince(started);
    return walkBusinessRows(list);
}

// In the child: connect, then measure the fetch alone.
Measure fetchHere(Path path)
{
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
    case Path::List:
    case Path::ListWithCalculated:
        m.rows = listOpenAndWalk(*program, path == Path::ListWithCalculated, m.openSeconds);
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
        if (!ready(state) || !measure(state, path, m))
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
    for (auto _ : state) {
        Measure floor;
        Measure whole;
        Measure m;
        if (alone()) {
            if (!ready(state) || !measure(state, path, m))
                break;
            state.SetIterationTime(m.seconds);
            runs.push_back(m);
            continue;
        }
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
        floorSeconds.push_back(floor.seconds);
        wholeSeconds.push_back(whole.seconds);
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

BENCHMARK(BM_LibpqWholeResult)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibpqSingleRowFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueryOpenAndWalk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListOpenAndWalk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_ListWithCalculatedField)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
} // namespace kiv
