// One visible page (1280 x 800: 40 rows of 12 columns of generated texts, default drawing) of a
// 1,000,000-row grid painted into an image at the top, the middle and the end, beside two
// yardsticks in the same run: a plain QPainter loop drawing the same texts and lines into the
// same image, and a QTableView over a 1,000,000-row model rendering the same page. Targets: a
// grid page at most 1.5x the plain loop and no slower than the table view; the middle and the
// end within 1.1x of the top.
#include "gridpage.h"
#include "platform/ui/tcolor.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

using namespace gridpage;

constexpr int kRows = 1'000'000;

int topRowOf(int where, int maxTop)
{
    return where == 0 ? 1 : where == 1 ? kRows / 2 : maxTop;
}

void BM_GridPage(benchmark::State &state)
{
    GridPage<TBenchGrid> page(kRows);
    page.grid->SetTopRow(topRowOf(int(state.range(0)), page.grid->Geometry().MaxTopRow()));
    page.paint(state);
}
BENCHMARK(BM_GridPage)->Arg(0)->Arg(1)->Arg(2)->ArgName("top_middle_end");

void BM_PlainPainterPage(benchmark::State &state)
{
    paintPlainPage(state, topRowOf(int(state.range(0)), kRows - 39));
}
BENCHMARK(BM_PlainPainterPage)->Arg(0)->Arg(1)->Arg(2)->ArgName("top_middle_end");

class PageModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : kRows - 1;
    }
    int columnCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : kCols - 1;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return cellText(index.column() + 1, index.row() + 1);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return orientation == Qt::Horizontal ? cellText(section + 1, 0) : cellText(0, section + 1);
    }
};

void BM_TableViewPage(benchmark::State &state)
{
    PageModel model;
    QTableView view;
    view.setModel(&model);
    view.setFrameStyle(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(kRowHeight + 1);
    view.verticalHeader()->setFixedWidth(kColWidth + 1);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.horizontalHeader()->setDefaultSectionSize(kColWidth + 1);
    view.horizontalHeader()->setFixedHeight(kRowHeight + 1);
    view.resize(kWidth, kHeight);
    view.show();
    QCoreApplication::processEvents();
    const int where = int(state.range(0));
    view.verticalScrollBar()->setValue(where == 0 ? 0
            : where == 1                          ? kRows / 2
                                                  : view.verticalScrollBar()->maximum());
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        view.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_TableViewPage)->Arg(0)->Arg(1)->Arg(2)->ArgName("top_middle_end");

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const QPalette palette = kiv::classicPalette();
    kiv::setColorPalette(&palette);
    QApplication::setPalette(palette);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kiv::setColorPalette(nullptr);
    return 0;
}
