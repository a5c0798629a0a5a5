// A node change in the running program against opening the same list in a bare grid. On a copy
// of the demo database whose counterparties' list holds 20,000 rows, the program is logged in
// (offscreen) and, alternately: the yardstick opens the list in a bare procedure-list data set
// bound to the platform's data grid on a shown form and waits for the grid's first paint; the
// candidate selects the folder "Контрагенты" in the work window's tree (coming from the empty
// folder) and waits for the first paint of the list frame the node change rebuilt. The medians
// and their ratio are printed, beside the processor time this process spent in the same spans
// (the server's work is in the wall time only).
//
// Needs the private PostgreSQL and the demo template: bash scripts/demo-db.sh;
// eval "$(bash scripts/pg.sh env)"
#include "app/forms/runkivb.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/kivdbtreeview.h"
#include "data/datasets/kivdshelpers.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/grids/tdbgrid.h"
#include "shell/frames/kivclnfr.h"
#include "shell/frames/kivgridfr.h"
#include "shell/modules/kivtreedm.h"
#include "shell/windows/kivbrowf.h"
#include "shell/windows/kivmainf.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <libpq-fe.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace kiv;

constexpr int kListRows = 20000;
constexpr int kRuns = 9;
constexpr int kCounterparties = 2; // the folder's node
constexpr int kEmptyFolder = 6;

std::string environment(const char *name)
{
    const char *text = std::getenv(name);
    return text ? text : "";
}

bool runSql(const std::string &connection, const std::string &sql)
{
    PGconn *link = PQconnectdb(connection.c_str());
    bool ok = PQstatus(link) == CONNECTION_OK;
    if (ok) {
        PGresult *result = PQexec(link, sql.c_str());
        ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        if (!ok)
            std::fprintf(stderr, "node_change_bench: %s", PQerrorMessage(link));
        PQclear(result);
    }
    PQfinish(link);
    return ok;
}

// The text with the value of one key replaced; pairs split by the separator.
std::string withValue(
    const std::string &text, char separator, const std::string &key, const std::string &value)
{
    std::string result;
    std::size_t from = 0;
    for (;;) {
        const std::size_t to = std::min(text.find(separator, from), text.size());
        std::string pair = text.substr(from, to - from);
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos
            && strcasecmp(pair.substr(0, equals).c_str(), key.c_str()) == 0)
            pair.replace(equals + 1, std::string::npos, value);
        result += pair;
        if (to == text.size())
            return result;
        result += separator;
        from = to + 1;
    }
}

// The template scripts/demo-db.sh makes beside the demo database: its name + "_tpl".
std::string templateOf(const std::string &pgText)
{
    const std::string key = "dbname=";
    std::size_t at = pgText.find(key);
    if (at == std::string::npos)
        return "kivb_demo_tpl";
    at += key.size();
    return pgText.substr(at, pgText.find(' ', at) - at) + "_tpl";
}

// The demo copy with the counterparties grown to the list's rows; dropped at the end.
class DemoCopy
{
public:
    DemoCopy()
        : m_name("kivb_demo_bench_" + std::to_string(getpid()))
        , m_admin(environment("KIV_TEST_PG"))
    {
        const std::string pg = environment("KIV_DEMO_PG");
        const std::string conn = environment("KIV_DEMO_CONN");
        if (m_admin.empty() || pg.empty() || conn.empty())
            return;
        m_made = runSql(m_admin,
            "create database " + m_name + " template " + templateOf(pg) + " owner kiv_demo");
        m_pg = withValue(pg, ' ', "dbname", m_name);
        m_conn = withValue(conn, ';', "Database", m_name);
        m_ready = m_made
            && runSql(m_pg,
                "insert into counterparties (id, name, town, inn, credit) "
                "select 100000 + i, 'Контрагент № ' || i, 'Город ' || (i % 50), "
                "lpad(i::text, 10, '0'), (i % 1000) * 10 from generate_series(1, "
                    + std::to_string(kListRows)
                    + " - (select count(*) from counterparties)) i; analyze counterparties");
    }
    ~DemoCopy()
    {
        if (m_made)
            runSql(m_admin, "drop database " + m_name + " with (force)");
    }
    DemoCopy(const DemoCopy &) = delete;
    DemoCopy &operator=(const DemoCopy &) = delete;

    bool ready() const { return m_ready; }
    const std::string &connectionText() const { return m_conn; }

private:
    std::string m_name;
    std::string m_admin;
    std::string m_pg;
    std::string m_conn;
    bool m_made = false;
    bool m_ready = false;
};

// Notes the widgets Qt paints.
class Paints : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            painted.push_back(static_cast<QWidget *>(watched));
        return false;
    }
    bool paintedWithin(const QWidget *widget) const
    {
        return widget && std::ranges::any_of(painted, [widget](const QWidget *w) {
            return w == widget || widget->isAncestorOf(w);
        });
    }
    std::vector<QWidget *> painted;
};

// Runs the event loop until the widget the finder answers has painted; false after 60 s.
template<class Finder> bool waitForPaint(Paints &paints, Finder &&find)
{
    QElapsedTimer guard;
    guard.start();
    while (guard.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (paints.paintedWithin(find()))
            return true;
    }
    return false;
}

double median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// Wall and this process's processor time of one span, in milliseconds.
struct Span
{
    double wall = -1;
    double cpu = -1;
};

double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

class SpanTimer
{
public:
    SpanTimer()
        : m_cpu(processCpuMs())
    {
        m_wall.start();
    }
    Span stop() const { return {double(m_wall.nsecsElapsed()) / 1e6, processCpuMs() - m_cpu}; }

private:
    QElapsedTimer m_wall;
    double m_cpu;
};

struct Results
{
    std::vector<Span> yardstick;
    std::vector<Span> candidate;
    bool ok = true;
};

Span yardstickRun(Paints &paints)
{
    OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
    form->SetBounds(0, 0, 900, 600);
    auto *source = TDataSource::Create(form.get());
    TDataSet *list = NewProcListDataSet(form.get());
    SetDataSetListID(list, QStringLiteral("контрагенты"));
    SetProcParamsOf(list, QStringLiteral(":FILTER, :ORDER"));
    source->SetDataSet(list);
    TDBGrid *grid = TDBGrid::Create(form.get());
    grid->SetParent(form.get());
    grid->SetAlign(alClient);
    grid->SetDataSource(source);
    form->Show();
    QCoreApplication::processEvents();
    paints.painted.clear();
    const SpanTimer timer;
    list->Open();
    grid->Handle()->update();
    if (!waitForPaint(paints, [grid] { return grid->Handle(); }) || list->RecordCount() < 1)
        return {};
    return timer.stop();
}

QWidget *listFrameGrid(TClientFrame *frame)
{
    TTreeDM *dm = frame->TreeData();
    TWinControl *content = dm ? dm->ContentPanel() : nullptr;
    auto *list = content
        ? dynamic_cast<TGridFrame *>(content->FindComponent(QStringLiteral("Перечень")))
        : nullptr;
    return list && list->DBGrid && list->DBGrid->HandleAllocated() ? list->DBGrid->Handle()
                                                                   : nullptr;
}

void selectNode(TClientFrame *frame, int key)
{
    TTreeNode *node = frame->DBTreeView->FindNodeByKey(Variant(key));
    if (node)
        frame->DBTreeView->treeWidget()->setCurrentItem(node->item());
}

Span candidateRun(Paints &paints, TClientFrame *frame)
{
    selectNode(frame, kEmptyFolder);
    QCoreApplication::processEvents();
    if (listFrameGrid(frame))
        return {};
    paints.painted.clear();
    const SpanTimer timer;
    selectNode(frame, kCounterparties);
    if (!waitForPaint(paints, [frame] { return listFrameGrid(frame); }))
        return {};
    return timer.stop();
}

void measure(Results &results, Paints &paints)
{
    TBrowForm *form = BrowForm();
    if (!form) {
        results.ok = false;
        return;
    }
    qobject_cast<QAbstractButton *>(form->OKBtn->Handle())->click();
    QCoreApplication::processEvents();
    auto *frame
        = BrowserFrames().empty() ? nullptr : dynamic_cast<TClientFrame *>(BrowserFrames().back());
    TTreeNode *root = frame ? frame->DBTreeView->Selected() : nullptr;
    if (!root) {
        std::fprintf(stderr, "node_change_bench: no work window after the login\n");
        results.ok = false;
        return;
    }
    root->Expand(false);
    for (int i = 0; i < kRuns && results.ok; ++i) {
        results.yardstick.push_back(yardstickRun(paints));
        results.candidate.push_back(candidateRun(paints, frame));
        results.ok = results.yardstick.back().wall >= 0 && results.candidate.back().wall >= 0;
    }
}

} // namespace

int main(int, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    DemoCopy demo;
    if (!demo.ready()) {
        std::fprintf(stderr,
            "node_change_bench: needs the demo template and KIV_TEST_PG, KIV_DEMO_PG, "
            "KIV_DEMO_CONN: bash scripts/demo-db.sh; eval \"$(bash scripts/pg.sh env)\"\n");
        return 1;
    }
    std::string conn = demo.connectionText();
    std::string login = "operator/demo123";
    char *programArgv[] {argv[0], conn.data(), login.data()};
    int programArgc = 3;
    QApplication application(programArgc, programArgv);
    Paints paints;
    application.installEventFilter(&paints);
    Results results;
    QTimer::singleShot(0, [&] {
        measure(results, paints);
        Application()->Terminate();
    });
    RunKivb(programArgc, programArgv);
    if (!results.ok || results.yardstick.empty()) {
        std::fprintf(stderr, "node_change_bench: a run never painted its grid\n");
        return 1;
    }
    const auto medianOf = [](const std::vector<Span> &spans, double Span::*part) {
        std::vector<double> values;
        for (const Span &span : spans)
            values.push_back(span.*part);
        return median(values);
    };
    const double bare = medianOf(results.yardstick, &Span::wall);
    const double change = medianOf(results.candidate, &Span::wall);
    const double bareCpu = medianOf(results.yardstick, &Span::cpu);
    const double changeCpu = medianOf(results.candidate, &Span::cpu);
    std::printf("Bare list of %d rows in the data grid to its first paint: %.1f ms wall, %.1f ms "
                "processor (medians of %d)\n",
        kListRows, bare, bareCpu, kRuns);
    std::printf("Node change to the rebuilt list frame's first paint: %.1f ms wall, %.1f ms "
                "processor (medians of %d)\n",
        change, changeCpu, kRuns);
    std::printf("Ratio: %.2f wall, %.2f processor (target: at most 2.00)\n", change / bare,
        changeCpu / bareCpu);
    return 0;
}
