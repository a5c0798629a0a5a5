// The report road from query to file, against the yardsticks of the same work:
//   a one-band HTML report of a 1,000,000-row business table, query included, beside
//   psql -X -H writing the same query's rows as an HTML table (target: at most 1.5 times);
//   the first 100,000 rows as a flat ODS with typed cells, beside LibreOffice converting the same
//   rows from CSV to .fods with a private profile after a warm-up (target: at most 0.25 times);
//   memory: the report's peak resident memory less the peak of opening the same query into the
//   report's data set and walking every field, at two sizes per format (HTML 100,000 and
//   1,000,000, flat ODS 10,000 and 100,000 rows): the difference must not grow with the rows,
//   because the output lines are spooled to the file, not held.
//
// Every candidate and yardstick runs in a child process of its own, side by side in one run;
// the medians of KIV_BENCH_RUNS runs (3 by default) are reported with their spread (lowest and
// highest), wall time and the processor time of the measured process (user and system: on a
// shared machine the wall time also counts waiting for a core; the server's work is in neither).
// KIV_BENCH_ONLY=html measures the HTML comparison alone; KIV_BENCH_ONLY=profile runs one HTML
// report of KIV_BENCH_ROWS rows in the benchmark's own process (for perf or callgrind), and
// KIV_BENCH_ONLY=profile-walk the query walk of as many rows. The table
// is made and dropped by the benchmark. Needs the private PostgreSQL (scripts/pg.sh) and soffice.
#include "data/connections/getconnection.h"
#include "pgbenchsupport.h"
#include "platform/sql/tzquery.h"
#include "reportharness.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/resource.h>

extern char **environ;

namespace {

using namespace kiv;
using namespace kiv::pgbench;

constexpr int kHtmlRows = 1000000;
constexpr int kOdsRows = 100000;

int benchRuns()
{
    const char *value = std::getenv("KIV_BENCH_RUNS");
    const int runs = value ? std::atoi(value) : 0;
    return runs > 0 ? runs : 3;
}

// The process's own processor time so far, user and system, in seconds.
double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double usageSeconds(const rusage &usage)
{
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string selectOf(const std::string &table, int rows)
{
    return "select id, code, name, amount, day, flag, note from " + table
        + " where id <= " + std::to_string(rows) + " order by id";
}

// The driver's connection text of the benchmark's server (the password comes from the libpq
// password file, as for psql).
QString driverConnection()
{
    const SqlConnectParams p = paramsOf(connectionText());
    return QStringLiteral("Protocol=postgresql-8;HostName=%1;Port=%2;Database=%3;User=%4")
        .arg(p.hostName)
        .arg(p.port)
        .arg(p.database, p.user);
}

// The system as the report harness starts it, in the child that measures.
struct ChildSystem
{
    int argc = 1;
    char name[13] = "report_bench";
    char *argv[2] = {name, nullptr};
    QCoreApplication app {argc, argv};
    scriptharness::System system;
};

// The report of a key text run through the harness's launcher, connection and query included.
Measure runReport(const std::string &keyText, const QString &file)
{
    ChildSystem started;
    Measure m;
    m.baseKiB = startPeak();
    const double cpu0 = processCpuSeconds();
    const Clock::time_point t0 = Clock::now();
    const reportharness::ReportOutcome outcome = reportharness::RunReport({QStringLiteral("-c"),
        driverConnection(), QStringLiteral("-e"), QString::fromUtf8(keyText.c_str())});
    m.seconds = secondsSince(t0);
    m.cpuSeconds = processCpuSeconds() - cpu0;
    m.peakKiB = procStatusKiB("VmHWM:") - m.baseKiB;
    m.ok = outcome.exitCode == 0 && QFile(file).size() > 0;
    if (!m.ok)
        std::fprintf(stderr, "report failed: %s\n", outcome.errors.constData());
    return m;
}

// The same query opened into the report's data set class and every field read.
Measure walkQuery(const std::string &sql)
{
    ChildSystem started;
    Measure m;
    m.baseKiB = startPeak();
    const double cpu0 = processCpuSeconds();
    const Clock::time_point t0 = Clock::now();
    TZConnection *connection = GetConnection(driverConnection());
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    TZQuery *query = TZQuery::Create(owner.get());
    query->SetConnection(connection);
    query->SQL()->SetText(QString::fromUtf8(sql.c_str()));
    query->Open();
    m.rows = walkBusinessRows(query);
    m.seconds = secondsSince(t0);
    m.cpuSeconds = processCpuSeconds() - cpu0;
    m.peakKiB = procStatusKiB("VmHWM:") - m.baseKiB;
    m.ok = m.rows > 0;
    return m;
}

// A program run to its end: wall time and peak resident memory (wait4).
Measure runProgram(const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    Measure m;
    const Clock::time_point t0 = Clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return m;
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    m.seconds = secondsSince(t0);
    m.cpuSeconds = usageSeconds(usage);
    m.peakKiB = usage.ru_maxrss;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

std::string keyText(const char *format, const QString &file, const std::string &sql)
{
    return std::string("-REPFORMAT ") + format + "\n-FILE \"" + file.toStdString() + "\"\n-REPQ \""
        + sql + "\"\n-REPBUILD\n";
}

struct Figures
{
    std::vector<double> candidate, yardstick, reportPeak, walkPeak;
    std::vector<double> candidateCpu, yardstickCpu, walk, walkCpu;
    bool ok = true;
    double ratio() const { return median(candidate) / median(yardstick); }
    double memoryDifference() const { return median(reportPeak) - median(walkPeak); }
};

// The report of the query in the format, and the walk of the same query, each in a child.
void measureReport(
    Figures &figures, const char *format, const QString &file, const std::string &sql)
{
    const std::string text = keyText(format, file, sql);
    const Measure report = inChild([&] { return runReport(text, file); });
    const Measure walk = inChild([&] { return walkQuery(sql); });
    figures.candidate.push_back(report.seconds);
    figures.candidateCpu.push_back(report.cpuSeconds);
    figures.reportPeak.push_back(double(report.peakKiB));
    figures.walkPeak.push_back(double(walk.peakKiB));
    figures.walk.push_back(walk.seconds);
    figures.walkCpu.push_back(walk.cpuSeconds);
    figures.ok = figures.ok && report.ok && walk.ok;
}

// "median (lowest-highest)" of the runs.
std::string spread(const std::vector<double> &values)
{
    if (values.empty())
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", median(values),
        *std::min_element(values.begin(), values.end()),
        *std::max_element(values.begin(), values.end()));
    return text;
}

void printTimes(const char *candidate, const char *yardstick, const Figures &f)
{
    std::printf("  wall s: %s %s, %s %s\n", candidate, spread(f.candidate).c_str(), yardstick,
        spread(f.yardstick).c_str());
    std::printf("  cpu s:  %s %s, %s %s, ratio %.2f\n", candidate, spread(f.candidateCpu).c_str(),
        yardstick, spread(f.yardstickCpu).c_str(),
        median(f.candidateCpu) / std::max(1e-9, median(f.yardstickCpu)));
    // The query walk opens the same rows into the report's data set and reads every field: what
    // the report spends beyond it is its own work (bands, texts, writes).
    std::printf("  query walk: wall s %s, cpu s %s; the report's own cpu beyond it %.2f s\n",
        spread(f.walk).c_str(), spread(f.walkCpu).c_str(),
        median(f.candidateCpu) - median(f.walkCpu));
}

void printMemory(const char *format, int rows, const Figures &f)
{
    std::printf("%-9s %8d rows: report peak %8.0f KiB, query walk peak %8.0f KiB, difference "
                "%8.0f KiB\n",
        format, rows, median(f.reportPeak), median(f.walkPeak), f.memoryDifference());
}

} // namespace

int main()
{
    if (!connectionText()) {
        std::fprintf(stderr, "%s\n", kMissingServer);
        return 1;
    }
    const int runs = benchRuns();
    const char *only = std::getenv("KIV_BENCH_ONLY");
    // One HTML report in this process over KIV_BENCH_ROWS rows, for a profiler to watch.
    const bool profileWalk = only && std::strcmp(only, "profile-walk") == 0;
    const bool profileRun = profileWalk || (only && std::strcmp(only, "profile") == 0);
    const char *rowsText = std::getenv("KIV_BENCH_ROWS");
    const int tableRows = profileRun && rowsText ? std::max(1, std::atoi(rowsText)) : kHtmlRows;
    std::printf("making the %d-row table...\n", tableRows);
    std::fflush(stdout);
    const BusinessTable table("kiv_report_bench", tableRows);
    if (!table.ready()) {
        std::fprintf(stderr, "the benchmark's table could not be made\n");
        return 1;
    }
    QTemporaryDir folder;
    const QString html = folder.filePath(QStringLiteral("report.htm"));
    const QString psqlHtml = folder.filePath(QStringLiteral("psql.htm"));
    const QString ods = folder.filePath(QStringLiteral("report.fods"));
    const QString csv = folder.filePath(QStringLiteral("rows.csv"));
    const QString profile = folder.filePath(QStringLiteral("profile"));
    const QString converted = folder.filePath(QStringLiteral("converted"));
    const std::string psql = "psql";
    if (profileWalk) {
        const Measure walk = walkQuery(selectOf(table.name(), tableRows));
        std::printf("query walk of %ld rows: wall %.2f s, cpu %.2f s%s\n", walk.rows, walk.seconds,
            walk.cpuSeconds, walk.ok ? "" : "  FAILED");
        return walk.ok ? 0 : 1;
    }
    if (profileRun) {
        const Measure report
            = runReport(keyText("HTML", html, selectOf(table.name(), tableRows)), html);
        std::printf("report of %d rows: wall %.2f s, cpu %.2f s%s\n", tableRows, report.seconds,
            report.cpuSeconds, report.ok ? "" : "  FAILED");
        return report.ok ? 0 : 1;
    }

    // HTML against psql, and the memory difference at 100,000 and 1,000,000 rows.
    Figures htmlFull, htmlSmall;
    const std::string fullSql = selectOf(table.name(), kHtmlRows);
    const std::string smallSql = selectOf(table.name(), kHtmlRows / 10);
    for (int run = 0; run < runs; ++run) {
        measureReport(htmlFull, "HTML", html, fullSql);
        measureReport(htmlSmall, "HTML", html, smallSql);
        const Measure yard = runProgram({psql, "-X", "-q", "-H", "-d", connectionText(), "-c",
            fullSql, "-o", psqlHtml.toStdString()});
        htmlFull.yardstick.push_back(yard.seconds);
        htmlFull.yardstickCpu.push_back(yard.cpuSeconds);
        htmlFull.ok = htmlFull.ok && yard.ok;
    }

    const bool htmlOnly = only && std::strcmp(only, "html") == 0;
    if (htmlOnly) {
        std::printf("medians of %d runs (HTML only)\n", runs);
        std::printf("HTML      %8d rows: report %7.2f s, psql -H %7.2f s, ratio %.2f (target <= "
                    "1.5)%s\n",
            kHtmlRows, median(htmlFull.candidate), median(htmlFull.yardstick), htmlFull.ratio(),
            htmlFull.ok ? "" : "  FAILED RUNS");
        printTimes("report", "psql -H", htmlFull);
        return htmlFull.ok && htmlSmall.ok ? 0 : 1;
    }

    // Flat ODS against LibreOffice's CSV import to .fods, and its memory at 10,000 and 100,000.
    const std::string odsSql = selectOf(table.name(), kOdsRows);
    const Measure exported = runProgram({psql, "-X", "-q", "-d", connectionText(), "-c",
        "\\copy (" + odsSql + ") to '" + csv.toStdString() + "' with (format csv, header)"});
    const std::vector<std::string> office
        = {"soffice", "-env:UserInstallation=file://" + profile.toStdString(), "--headless",
            "--infilter=CSV:44,34,76,1", "--convert-to", "fods", "--outdir",
            converted.toStdString(), csv.toStdString()};
    const Measure warmUp = runProgram(office);
    Figures odsFull, odsSmall;
    odsFull.ok = exported.ok && warmUp.ok;
    const std::string odsSmallSql = selectOf(table.name(), kOdsRows / 10);
    for (int run = 0; run < runs; ++run) {
        measureReport(odsFull, "FlatODS", ods, odsSql);
        measureReport(odsSmall, "FlatODS", ods, odsSmallSql);
        QDir(converted).removeRecursively();
        const Measure yard = runProgram(office);
        odsFull.yardstick.push_back(yard.seconds);
        odsFull.yardstickCpu.push_back(yard.cpuSeconds);
        odsFull.ok
            = odsFull.ok && yard.ok && QFile::exists(converted + QStringLiteral("/rows.fods"));
    }

    std::printf("medians of %d runs, wall time (the machine may be shared)\n", runs);
    std::printf(
        "HTML      %8d rows: report %7.2f s, psql -H %7.2f s, ratio %.2f (target <= 1.5)%s\n",
        kHtmlRows, median(htmlFull.candidate), median(htmlFull.yardstick), htmlFull.ratio(),
        htmlFull.ok ? "" : "  FAILED RUNS");
    printTimes("report", "psql -H", htmlFull);
    std::printf("flat ODS  %8d rows: report %7.2f s, LibreOffice CSV->fods %7.2f s, ratio %.2f "
                "(target <= 0.25)%s\n",
        kOdsRows, median(odsFull.candidate), median(odsFull.yardstick), odsFull.ratio(),
        odsFull.ok ? "" : "  FAILED RUNS");
    printTimes("report", "LibreOffice", odsFull);
    printMemory("HTML", kHtmlRows / 10, htmlSmall);
    printMemory("HTML", kHtmlRows, htmlFull);
    printMemory("flat ODS", kOdsRows / 10, odsSmall);
    printMemory("flat ODS", kOdsRows, odsFull);
    std::printf("memory growth HTML %+.0f KiB over 900,000 rows, flat ODS %+.0f KiB over 90,000 "
                "rows\n",
        htmlFull.memoryDifference() - htmlSmall.memoryDifference(),
        odsFull.memoryDifference() - odsSmall.memoryDifference());
    return htmlFull.ok && htmlSmall.ok && odsFull.ok && odsSmall.ok ? 0 : 1;
}
