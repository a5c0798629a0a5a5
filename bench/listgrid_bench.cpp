// The data grids over the million-row list of the procedure-list benchmark: what binding a grid
// on a shown 1280 x 800 form adds to the list's fetch, in time and in peak memory, and what one
// page costs at the top, in the middle and at the end of the list beside a page of a 100-row list
// of the same function. Both grids run: the system's list grid (TKIVDBGrid, as forms place it,
// here under three title levels from markers among the list's properties) and the class
// library's TDBGrid. Every measured step runs in a child process of its own (with
// its own offscreen application), so that its peak memory is its own; each iteration measures
// the yardsticks beside the candidate.
//
// Needs the private PostgreSQL: bash scripts/pg.sh start; eval "$(bash scripts/pg.sh env)"

#include "controls/grids/kivdbgrids.h"
#include "controls/grids/kivextendedtitles.h"
#include "data/descriptors/ilistdesc.h"
#include "data/forms/tkivdatasource.h"
#include "foundation/kivsys.h"
#include "pgbenchsupport.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/grids/tdbgrid.h"
#include "platform/ui/tcolor.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPalette>

#include <benchmark/benchmark.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kiv {
namespace {

using namespace pgbench;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kSmallRows = 100;
// Renders per measured page (one page takes a millisecond or two), and turns of the four pages.
constexpr int kPageRenders = 20;
constexpr int kPageTurns = 7;

enum class Grid { None, List, DBGrid };

// The offscreen application of a child, with the classic palette and the grids' font.
class ChildApplication
{
public:
    ChildApplication()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        m_application.emplace(m_argc, m_argv);
        m_palette = classicPalette();
        setColorPalette(&m_palette);
        QApplication::setPalette(m_palette);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    }
    ~ChildApplication() { setColorPalette(nullptr); }
    ChildApplication(const ChildApplication &) = delete;
    ChildApplication &operator=(const ChildApplication &) = delete;

private:
    int m_argc = 1;
    char m_name[12] = "listgrid";
    char *m_argv[2] = {m_name, nullptr};
    QPalette m_palette;
    std::optional<QApplication> m_application;
};

// A shown form filled by the grid of the kind, bound to the form's data source.
class GridForm
{
public:
    explicit GridForm(Grid kind)
    {
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, kWidth, kHeight);
        source = TKIVDataSource::Create(form.get());
        TCustomControl *control = nullptr;
        if (kind == Grid::List) {
            auto *grid = TKIVDBGrid::Create(static_cast<TComponent *>(form.get()));
            grid->SetDataSource(source);
            control = grid;
        } else {
            auto *grid = TDBGrid::Create(form.get());
            grid->SetDataSource(source);
            control = grid;
        }
        shownGrid = control;
        control->SetBounds(0, 0, kWidth, kHeight);
        control->SetParent(form.get());
        form->Show();
        QCoreApplication::processEvents();
        viewport = static_cast<QAbstractScrollArea *>(control->Handle())->viewport();
        // The grid's font loaded now, as on any form showing text before a list opens: an empty
        // grid has drawn none yet.
        control->Canvas()->SetFont(control->Font());
        benchmark::DoNotOptimize(control->Canvas()->TextWidth(QStringLiteral("0")));
        // The target's pages resident now: they are the benchmark's, not the grid's.
        m_image.fill(0);
    }

    // One page as the grid paints it.
    void render()
    {
        viewport->render(&m_image, QPoint(), QRegion(), QWidget::RenderFlags());
        benchmark::DoNotOptimize(m_image.bits());
    }

    OwnedPtr<TForm> form;
    TKIVDataSource *source = nullptr;
    TCustomControl *shownGrid = nullptr;
    QWidget *viewport = nullptr;

private:
    QImage m_image {kWidth, kHeight, QImage::Format_RGB32};
};

// The list; a shorter one is its last rows, filtered by the function itself, so that its texts
// are as long as those at the long list's end and a page differs only by where it is.
TDataSet *newBenchList(ListProgram &program, int rows)
{
    TDataSet *list = program.newList(false, QStringLiteral("List%1").arg(rows));
    if (list && rows < kListRows)
        SetParamValue(list, QStringLiteral("FILTER"),
            Variant(QStringLiteral("id > %1").arg(kListRows - rows)), ftString);
    return list;
}

// Markers among the list's properties (a name "-" + letter + "C" closes a title over the columns
// since the previous marker; two in a row open the next level): "Документ" over ID, CODE and
// NAME, "Движение" over AMOUNT and DAY, "Карточка" over both, "Все сведения" over that; FLAG and
// NOTE stay outside. The same list is seen by every grid and by the fetch alone.
constexpr int kTitleLevels = 3;

void addTitleLevels(TDataSet *list)
{
    IListDesc *intf = nullptr;
    if (!list || !QueryObjectInterface(list, intf))
        return;
    TPropDescList *props = intf->GetListDescObject()->Props();
    if (props->PropByName(QStringLiteral("-AC")))
        return;
    const struct
    {
        const char *name;
        const char *label;
        int before;
    } markers[] = {{"-AC", "Документ", 3}, {"-BC", "Движение", 6}, {"-CC", "Карточка", 7},
        {"-DC", "Все сведения", 8}};
    for (const auto &marker : markers) {
        TPropDesc *prop = props->AddProp(QString::fromUtf8(marker.name));
        prop->SetDisplayLabel(QString::fromUtf8(marker.label));
        prop->SetIndex(marker.before);
    }
}

// The list grid shows the levels once its list is open.
bool levelsShown(GridForm &page)
{
    auto *grid = dynamic_cast<TKIVDBGrid *>(page.shownGrid);
    return !grid
        || (grid->ExtendedTitles() && grid->ExtendedTitles()->MaxLevel() == kTitleLevels - 1);
}

// In the child: the list opened alone (all its rows kept), or with a grid bound to it on a shown
// form until the first page is painted.
Measure openHere(Grid kind, int rows)
{
    std::optional<ChildApplication> application;
    std::optional<GridForm> page;
    ListProgram program;
    TDataSet *list = newBenchList(program, rows);
    if (!list)
        return {};
    addTitleLevels(list);
    if (kind != Grid::None) {
        application.emplace();
        page.emplace(kind);
        page->source->SetDataSet(list);
    }
    Measure m;
    m.baseKiB = startPeak();
    const Clock::time_point started = Clock::now();
    list->Open();
    m.openSeconds = secondsSince(started);
    if (page)
        page->render();
    m.seconds = secondsSince(started);
    m.peakKiB = procStatusKiB("VmHWM:");
    m.rows = list->RecordCount();
    m.ok = m.rows == rows && (!page || levelsShown(*page));
    if (page)
        page->source->SetDataSet(nullptr);
    return m;
}

Measure libpqHere()
{
    std::unique_ptr<PGconn, decltype(&PQfinish)> connection(
        PQconnectdb(connectionText()), &PQfinish);
    Measure m;
    m.baseKiB = startPeak();
    const Clock::time_point started = Clock::now();
    m.rows = libpqWholeResult(connection.get(), BenchFunction::instance().call());
    m.seconds = secondsSince(started);
    m.peakKiB = procStatusKiB("VmHWM:");
    m.ok = m.rows == kListRows;
    return m;
}

// Seconds per page at the top, in the middle and after Last of the long list, and at the top of
// the short one.
struct Pages
{
    double top = 0;
    double middle = 0;
    double end = 0;
    double small = 0;
    bool ok = false;
};

double secondsPerPage(GridForm &page)
{
    page.render();
    const Clock::time_point started = Clock::now();
    for (int i = 0; i < kPageRenders; ++i)
        page.render();
    return secondsSince(started) / kPageRenders;
}

// The short list on a grid of its own, and the long one's three places, measured in turns, so
// that a passing load on the machine meets all four alike; the medians of the turns.
Pages pagesHere(Grid kind)
{
    ChildApplication application;
    ListProgram program;
    GridForm shortPage(kind);
    GridForm longPage(kind);
    TDataSet *list = newBenchList(program, kListRows);
    TDataSet *shortList = newBenchList(program, kSmallRows);
    if (!list || !shortList)
        return {};
    addTitleLevels(list);
    shortPage.source->SetDataSet(shortList);
    shortList->Open();
    longPage.source->SetDataSet(list);
    list->Open();
    std::vector<double> small;
    std::vector<double> top;
    std::vector<double> middle;
    std::vector<double> end;
    for (int turn = 0; turn < kPageTurns; ++turn) {
        small.push_back(secondsPerPage(shortPage));
        list->First();
        top.push_back(secondsPerPage(longPage));
        list->MoveBy(kListRows / 2);
        middle.push_back(secondsPerPage(longPage));
        list->Last();
        end.push_back(secondsPerPage(longPage));
    }
    Pages pages;
    pages.small = median(small);
    pages.top = median(top);
    pages.middle = median(middle);
    pages.end = median(end);
    pages.ok = list->RecordCount() == kListRows && shortList->RecordCount() == kSmallRows
        && levelsShown(longPage) && levelsShown(shortPage);
    shortPage.source->SetDataSet(nullptr);
    longPage.source->SetDataSet(nullptr);
    return pages;
}

long growthKiB(const Measure &m)
{
    return m.peakKiB - m.baseKiB;
}

// Per iteration: libpq's whole result, the list's fetch and the fetch with the grid, for the
// long list and the short one, one after another so that all meet the same load.
void BM_GridOverListFetch(benchmark::State &state)
{
    const Grid kind = Grid(state.range(0));
    std::vector<double> gridVsFetch;
    std::vector<double> fetchVsLibpq;
    std::vector<double> extraMiB;
    std::vector<double> extraSmallMiB;
    std::vector<double> libpqSeconds;
    std::vector<double> fetchSeconds;
    std::vector<double> gridSeconds;
    for (auto _ : state) {
        if (!listReady(state))
            break;
        const Measure libpq = inChild([] { return libpqHere(); });
        const Measure fetch = inChild([] { return openHere(Grid::None, kListRows); });
        const Measure grid = inChild([kind] { return openHere(kind, kListRows); });
        const Measure fetchSmall = inChild([] { return openHere(Grid::None, kSmallRows); });
        const Measure gridSmall = inChild([kind] { return openHere(kind, kSmallRows); });
        if (!libpq.ok || !fetch.ok || !grid.ok || !fetchSmall.ok || !gridSmall.ok) {
            state.SkipWithError("a fetch failed or did not return every row");
            break;
        }
        state.SetIterationTime(grid.seconds);
        gridVsFetch.push_back(grid.seconds / fetch.seconds);
        fetchVsLibpq.push_back(fetch.seconds / libpq.seconds);
        extraMiB.push_back(double(growthKiB(grid) - growthKiB(fetch)) / 1024);
        extraSmallMiB.push_back(double(growthKiB(gridSmall) - growthKiB(fetchSmall)) / 1024);
        libpqSeconds.push_back(libpq.seconds);
        fetchSeconds.push_back(fetch.seconds);
        gridSeconds.push_back(grid.seconds);
    }
    if (gridVsFetch.empty())
        return;
    state.counters["grid_vs_fetch"] = median(gridVsFetch);
    state.counters["fetch_vs_libpq"] = median(fetchVsLibpq);
    state.counters["extra_peak_MiB"] = median(extraMiB);
    state.counters["extra_peak_100_MiB"] = median(extraSmallMiB);
    state.counters["libpq_s"] = median(libpqSeconds);
    state.counters["fetch_s"] = median(fetchSeconds);
    state.counters["grid_s"] = median(gridSeconds);
}

void BM_GridPages(benchmark::State &state)
{
    const Grid kind = Grid(state.range(0));
    std::vector<double> top;
    std::vector<double> middle;
    std::vector<double> end;
    std::vector<double> small;
    for (auto _ : state) {
        if (!listReady(state))
            break;
        const Pages pages = inChild([kind] { return pagesHere(kind); });
        if (!pages.ok) {
            state.SkipWithError("the pages could not be painted over the lists");
            break;
        }
        state.SetIterationTime(pages.end);
        top.push_back(pages.top / pages.small);
        middle.push_back(pages.middle / pages.small);
        end.push_back(pages.end / pages.small);
        small.push_back(pages.small);
    }
    if (top.empty())
        return;
    state.counters["top_vs_100"] = median(top);
    state.counters["middle_vs_100"] = median(middle);
    state.counters["end_vs_100"] = median(end);
    state.counters["page_100_ms"] = median(small) * 1000;
}

BENCHMARK(BM_GridOverListFetch)
    ->Arg(int(Grid::List))
    ->Arg(int(Grid::DBGrid))
    ->ArgName("list1_dbgrid2")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_GridPages)
    ->Arg(int(Grid::List))
    ->Arg(int(Grid::DBGrid))
    ->ArgName("list1_dbgrid2")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
} // namespace kiv
