// The data-aware tree against the forms layer it stands on, each pair measured in turn in the same
// run. Expanding a node whose children query answers 100,000 rows, against adding the same
// 100,000 nodes (text, image index) to a TTreeView inside BeginUpdate/EndUpdate: target 1.5x.
// GotoNodeId to a loaded node among 100,000, against a plain walk over the tree widget's items
// comparing keys: target 2x. Widgets on the offscreen platform.
#include "benchstats.h"
#include "controls/kivdbtreeview.h"
#include "platform/db/recordstore.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "platform/forms/kernel/formsstartup.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <malloc.h>
#include <vector>

namespace kiv {
namespace {

constexpr int kRows = 100000;

const std::vector<QString> &rowTexts()
{
    static const std::vector<QString> all = [] {
        std::vector<QString> made;
        made.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            made.push_back(QStringLiteral("Узел номер %1").arg(i));
        return made;
    }();
    return all;
}

// A query whose open reads the rows at once: the root (key 0), or the root's 100,000 children.
class TBenchQuery : public TMemDataSet
{
    KIV_CLASS(TBenchQuery, TMemDataSet)

public:
    bool children = false;

protected:
    explicit TBenchQuery(TComponent *owner)
        : TMemDataSet(owner)
    {
        FieldDefs()->Add(QStringLiteral("NAME"), ftString, 40);
        FieldDefs()->Add(QStringLiteral("IMAGEINDEX"), ftInteger);
        FieldDefs()->Add(QStringLiteral("COUNT"), ftInteger);
        FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    }
    void InternalOpen() override
    {
        TMemDataSet::InternalOpen();
        TRecordStore &store = recordStore();
        const int name = FieldByName(QStringLiteral("NAME"))->storeColumn();
        const int image = FieldByName(QStringLiteral("IMAGEINDEX"))->storeColumn();
        const int count = FieldByName(QStringLiteral("COUNT"))->storeColumn();
        const int id = FieldByName(QStringLiteral("ID"))->storeColumn();
        const int rows = children ? kRows : 1;
        for (int i = 0; i < rows; ++i) {
            TRowWriter row = store.writer(store.appendRow());
            row.setText(name, children ? rowTexts()[std::size_t(i)] : QStringLiteral("Корень"));
            row.setInt32(image, i % 7);
            row.setInt32(count, 0);
            row.setInt32(id, children ? i + 1 : 0);
        }
        rowsLoaded();
    }
};

// A data-aware tree on a form with its root loaded and collapsed.
struct DataTree
{
    TForm *form = TForm::CreateNew<TForm>(nullptr);
    TDBTreeView *tree = TDBTreeView::Create(form);
    DataTree()
    {
        TBenchQuery *roots = TBenchQuery::Create(form);
        TBenchQuery *children = TBenchQuery::Create(form);
        children->children = true;
        TDataSource *rootSource = TDataSource::Create(form);
        rootSource->SetDataSet(roots);
        TDataSource *childSource = TDataSource::Create(form);
        childSource->SetDataSet(children);
        tree->SetParent(form);
        tree->SetBounds(0, 0, 300, 400);
        tree->SetFieldNames(QStringLiteral("NAME;;IMAGEINDEX;;;COUNT;ID"));
        tree->SetRootSource(rootSource);
        tree->SetNodeDataSource(childSource);
        tree->HandleNeeded();
        tree->GotoNodeId(Variant(0));
    }
    ~DataTree()
    {
        form->Free();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Not inlined, so that an instruction count can take this step alone.
    [[gnu::noinline]] void expand()
    {
        tree->Items()->GetFirstNode()->Expand(false);
        benchmark::DoNotOptimize(tree->Items()->Count());
    }
};

// The yardstick of expanding: the same nodes added to a plain tree view.
struct PlainTree
{
    TForm *form = TForm::CreateNew<TForm>(nullptr);
    TTreeView *view = TTreeView::Create(form);
    TTreeNode *root = nullptr;
    PlainTree()
    {
        view->SetParent(form);
        view->SetBounds(0, 0, 300, 400);
        view->HandleNeeded();
        root = view->Items()->AddChild(nullptr, QStringLiteral("Корень"));
    }
    ~PlainTree()
    {
        form->Free();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    [[gnu::noinline]] void fill()
    {
        TTreeNodes *items = view->Items();
        items->BeginUpdate();
        for (int i = 0; i < kRows; ++i)
            items->AddChild(root, rowTexts()[std::size_t(i)])->SetImageIndex(i % 7);
        items->EndUpdate();
        benchmark::DoNotOptimize(items->Count());
    }
};

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d, std::int64_t iterations)
{
    return std::chrono::duration<double, std::milli>(d).count() / double(iterations);
}

void BM_ExpandRatio(benchmark::State &state)
{
    Clock::duration yardstick {};
    Clock::duration expanding {};
    Clock::duration showing {};
    // Each iteration's own ratios, of wall time and of the thread's processor time: on a busy
    // machine the wall time also holds the waits for a core, which fall on either side at random.
    std::vector<double> wallRatios;
    std::vector<double> cpuRatios;
    {
        // One unmeasured round, so that both steps find a heap that has held them.
        DataTree data;
        data.expand();
        PlainTree plain;
        plain.fill();
    }
    for (auto _ : state) {
        Clock::duration expandWall {};
        Clock::duration fillWall {};
        double expandCpu = 0;
        double fillCpu = 0;
        {
            DataTree data;
            const double cpu = benchstats::threadCpuMs();
            const auto start = Clock::now();
            data.expand();
            expandWall = Clock::now() - start;
            expandCpu = benchstats::threadCpuMs() - cpu;
        }
        {
            PlainTree plain;
            const double cpu = benchstats::threadCpuMs();
            auto start = Clock::now();
            plain.fill();
            fillWall = Clock::now() - start;
            fillCpu = benchstats::threadCpuMs() - cpu;
            // Not in the ratio: what showing the filled children costs the widget.
            start = Clock::now();
            plain.root->Expand(false);
            showing += Clock::now() - start;
        }
        expanding += expandWall;
        yardstick += fillWall;
        wallRatios.push_back(double(expandWall.count()) / double(fillWall.count()));
        cpuRatios.push_back(expandCpu / fillCpu);
    }
    state.counters["yardstick_ms"] = ms(yardstick, state.iterations());
    state.counters["expand_ms"] = ms(expanding, state.iterations());
    state.counters["plain_show_ms"] = ms(showing, state.iterations());
    state.counters["ratio"] = benchstats::median(wallRatios);
    state.counters["cpu_ratio"] = benchstats::median(cpuRatios);
    state.counters["ratio_min"] = *std::min_element(wallRatios.begin(), wallRatios.end());
    state.counters["ratio_max"] = *std::max_element(wallRatios.begin(), wallRatios.end());
}
BENCHMARK(BM_ExpandRatio)->Unit(benchmark::kMillisecond)->Iterations(9);

// What of the expansion is the query itself: the children opened and read row by row, as the
// tree reads them, without making a node.
void BM_ChildrenQueryRead(benchmark::State &state)
{
    DataTree data;
    TDataSet *query = data.tree->NodeDataSource()->DataSet();
    for (auto _ : state) {
        query->Open();
        std::int64_t sum = 0;
        for (query->First(); !query->Eof(); query->Next()) {
            sum += data.tree->ReadNodeKey(query, false).toInt64();
            sum += query->FieldByName(QStringLiteral("NAME"))->AsString().size();
            sum += ReadIntColumn(query, QStringLiteral("IMAGEINDEX"), -1);
            sum += ReadBoolColumn(query, QStringLiteral("COUNT"), true);
        }
        query->Close();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ChildrenQueryRead)->Unit(benchmark::kMillisecond)->Iterations(5);

// Navigation among 100,000 loaded nodes: to the last child and back to the first, against two
// walks over the widget's items for the same keys.
void BM_GotoRatio(benchmark::State &state)
{
    DataTree data;
    data.expand();
    QTreeWidget *widget = data.tree->treeWidget();
    // The yardstick's keys ride on the items, as a plain program would keep them.
    for (QTreeWidgetItemIterator it(widget); *it; ++it) {
        TTreeNode *node = TCustomTreeView::nodeOf(*it);
        (*it)->setData(0, Qt::UserRole, TreeNodeKey(node).toInt());
    }
    const auto walk = [widget](int key) {
        for (QTreeWidgetItemIterator it(widget); *it; ++it) {
            if ((*it)->data(0, Qt::UserRole).toInt() == key)
                return *it;
        }
        return static_cast<QTreeWidgetItem *>(nullptr);
    };
    Clock::duration yardstick {};
    Clock::duration going {};
    Clock::duration indexing {};
    QTreeWidgetItem *last = data.tree->FindNodeByKey(Variant(kRows))->item();
    QTreeWidgetItem *first = data.tree->FindNodeByKey(Variant(1))->item();
    for (auto _ : state) {
        auto start = Clock::now();
        // Not in the ratio: the widget's own lookup of the two items' indexes, which selecting
        // them needs.
        benchmark::DoNotOptimize(widget->indexFromItem(last));
        benchmark::DoNotOptimize(widget->indexFromItem(first));
        indexing += Clock::now() - start;
        start = Clock::now();
        benchmark::DoNotOptimize(walk(kRows));
        benchmark::DoNotOptimize(walk(1));
        yardstick += Clock::now() - start;
        start = Clock::now();
        data.tree->GotoNodeId(Variant(kRows));
        data.tree->GotoNodeId(Variant(1));
        going += Clock::now() - start;
    }
    if (TreeNodeKey(data.tree->Selected()).toInt() != 1)
        state.SkipWithError("the navigation did not reach its node");
    state.counters["yardstick_ms"] = ms(yardstick, state.iterations());
    state.counters["goto_ms"] = ms(going, state.iterations());
    state.counters["qt_index_ms"] = ms(indexing, state.iterations());
    state.counters["ratio"] = ms(going, state.iterations()) / ms(yardstick, state.iterations());
}
BENCHMARK(BM_GotoRatio)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace kiv

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The heap keeps what it is given back: otherwise whichever step runs after the larger one
    // reuses its pages and the other pays the system for fresh ones, which on a virtual machine
    // costs more than the steps themselves.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    QApplication app(argc, argv);
    kiv::InitFormsLayer();
    kiv::rowTexts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kiv::DoneFormsLayer();
    return 0;
}
