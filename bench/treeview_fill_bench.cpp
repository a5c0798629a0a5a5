// Filling a tree view with 100,000 nodes (1,000 roots of 99 children each) inside
// BeginUpdate/EndUpdate, against the yardstick measured in the same run: the same nodes put
// straight into a QTreeWidget set up the same way, with its updates off while it fills. The
// tree view's widget exists (as on a form being built), so both fill a live model. Target: the
// tree view within 1.5x of the yardstick.
#include "platform/forms/controls/ttreeview.h"
#include "platform/forms/kernel/formsstartup.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using namespace kiv;

constexpr int kRoots = 1000;
constexpr int kChildren = 99;

const std::vector<QString> &fillTexts()
{
    static const std::vector<QString> all = [] {
        std::vector<QString> made;
        made.reserve(kRoots * (kChildren + 1));
        for (int i = 0; i < kRoots * (kChildren + 1); ++i)
            made.push_back(QStringLiteral("Узел номер %1").arg(i));
        return made;
    }();
    return all;
}

void configure(QTreeWidget *tree)
{
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
}

// The yardstick: a tree widget of its own, filled directly.
struct WidgetFill
{
    QWidget window;
    QTreeWidget *tree = new QTreeWidget(&window);
    WidgetFill()
    {
        configure(tree);
        tree->setGeometry(0, 0, 300, 400);
    }
    void fill()
    {
        const std::vector<QString> &names = fillTexts();
        tree->setUpdatesEnabled(false);
        size_t next = 0;
        for (int r = 0; r < kRoots; ++r) {
            auto *root = new QTreeWidgetItem(QStringList {names[next++]});
            tree->addTopLevelItem(root);
            for (int c = 0; c < kChildren; ++c)
                root->addChild(new QTreeWidgetItem(QStringList {names[next++]}));
        }
        tree->setUpdatesEnabled(true);
        benchmark::DoNotOptimize(tree->topLevelItemCount());
    }
};

// A tree view on a form, its widget made.
struct ViewFill
{
    TForm *form = TForm::CreateNew<TForm>(nullptr);
    TTreeView *view = TTreeView::Create(form);
    ViewFill()
    {
        view->SetParent(form);
        view->SetBounds(0, 0, 300, 400);
        view->HandleNeeded();
    }
    ~ViewFill()
    {
        form->Free();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void fill()
    {
        const std::vector<QString> &names = fillTexts();
        TTreeNodes *items = view->Items();
        items->BeginUpdate();
        size_t next = 0;
        for (int r = 0; r < kRoots; ++r) {
            TTreeNode *root = items->AddChild(nullptr, names[next++]);
            for (int c = 0; c < kChildren; ++c)
                items->AddChild(root, names[next++]);
        }
        items->EndUpdate();
        benchmark::DoNotOptimize(items->Count());
    }
};

template<class Fill> void BM_Fill(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto *fill = new Fill;
        state.ResumeTiming();
        fill->fill();
        state.PauseTiming();
        delete fill;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRoots * (kChildren + 1));
}
BENCHMARK(BM_Fill<WidgetFill>)
    ->Name("BM_QTreeWidgetFill")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_Fill<ViewFill>)->Name("BM_TTreeViewFill")->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Both fills in turn in each iteration, so that the load of a shared machine falls on both
// alike: the ratio of the summed times is the figure to check.
void BM_FillRatio(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration yardstick {};
    Clock::duration view {};
    for (auto _ : state) {
        {
            WidgetFill fill;
            const auto start = Clock::now();
            fill.fill();
            yardstick += Clock::now() - start;
        }
        {
            ViewFill fill;
            const auto start = Clock::now();
            fill.fill();
            view += Clock::now() - start;
        }
    }
    const auto ms = [&](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / double(state.iterations());
    };
    state.counters["yardstick_ms"] = ms(yardstick);
    state.counters["treeview_ms"] = ms(view);
    state.counters["ratio"] = ms(view) / ms(yardstick);
}
BENCHMARK(BM_FillRatio)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    InitFormsLayer();
    // The texts are made once, before anything is timed.
    fillTexts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DoneFormsLayer();
    return 0;
}
