#pragma once

// What the benchmarks against the private PostgreSQL share: the server's connection text, SQL run
// on a connection of its own, and a measured step run in a child process of its own, so that its
// peak resident memory is its own.
//
// Needs the private PostgreSQL: bash scripts/pg.sh start; eval "$(bash scripts/pg.sh env)"

#include "benchstats.h"
#include "data/connections/getconnection.h"
#include "data/connections/tconndesc.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datasets/datasetclasses.h"
#include "data/datasets/kivdshelpers.h"
#include "data/descriptors/tlistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "env/trootenv.h"
#include "foundation/tcoitemcomponent.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"
#include "platform/db/tstringfield.h"
#include "platform/sql/tzabstractrodataset.h"
#include "platform/sql/tzconnection.h"

#include <QString>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <libpq-fe.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <type_traits>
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
    long allocations = 0; // during the step, where the program counts them
    long openAllocations = 0; // of a data set: during the open alone
    double bytesPerRow = 0; // what the step keeps (or reads) per row, where it says
    double cpuSeconds = 0; // processor time of every thread of the step, where it says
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

// Runs `step` in a child process and answers what it returned (a plain struct with `ok`); ok
// false when it threw or died.
template<class Step, class Result = std::invoke_result_t<Step>> Result inChild(Step &&step)
{
    static_assert(std::is_trivially_copyable_v<Result>);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        Result m;
        try {
            m = step();
        } catch (...) {
            m.ok = false;
        }
        const ssize_t written = write(pipeEnds[1], &m, sizeof m);
        _exit(written == sizeof m ? 0 : 1);
    }
    close(pipeEnds[1]);
    Result m;
    if (read(pipeEnds[0], &m, sizeof m) != sizeof m)
        m.ok = false;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return m;
}

using benchstats::median;

// The list of the procedure-list benchmarks: a function over a business table, registered as a
// list on the alias "KIV".

// The rows of the benchmarks' list.
inline constexpr int kListRows = 1000000;

// The rows of the list where a benchmark lets KIV_BENCH_ROWS choose them (for the ends of a
// linearity check); kListRows otherwise.
inline int listRows()
{
    const char *value = std::getenv("KIV_BENCH_ROWS");
    const int rows = value ? std::atoi(value) : 0;
    return rows > 0 ? rows : kListRows;
}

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

    BusinessTable m_table {"kiv_splist_bench", listRows()};
    std::string m_function;
    bool m_ready = false;
};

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
    TDataSet *newList(bool withCalculated, const QString &name = QStringLiteral("Bench"))
    {
        TDataSet *list = CreateProcList(m_owner.get(), name, m_listID,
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

// Whether the server and the list are there; else the benchmark is skipped with the reason.
inline bool listReady(benchmark::State &state)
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

// Every value of the result touched where libpq keeps it.
inline std::int64_t touchRow(const PGresult *result, int row, int columns)
{
    std::int64_t checksum = 0;
    for (int c = 0; c < columns; ++c) {
        if (!PQgetisnull(result, row, c))
            checksum += PQgetlength(result, row, c) + PQgetvalue(result, row, c)[0];
    }
    return checksum;
}

inline long libpqWholeResult(PGconn *connection, const std::string &sql)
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

} // namespace kiv::pgbench
