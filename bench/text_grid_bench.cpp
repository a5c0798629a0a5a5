// The text grid's painting beside its yardsticks, in one run:
// - FitText of texts of 10, 1,000 and 100,000 characters into a 120-pixel cell, beside
//   QFontMetrics::elidedText of the same text and width. Target: at most 2x at every length.
// - One visible page (1280 x 800, 40 rows of 12 columns) of a text grid with the default formats,
//   raised frames on the fixed cells and DrawTextCell in every data cell, beside the base grid's
//   page and the plain QPainter loop of grid_paint_bench.cpp drawing the same texts, fills and
//   lines. Target: at most 2x the plain loop.
#include "controls/grids/ttextgrid.h"
#include "controls/text/fittext.h"
#include "controls/text/ttextstyles.h"
#include "gridpage.h"
#include "platform/ui/tcolor.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

using namespace gridpage;

constexpr int kRows = 1000;

QString longText(int length)
{
    QString text;
    text.reserve(length);
    const QString words = QStringLiteral("Наименование товара на складе ");
    while (text.size() < length)
        text += words;
    text.truncate(length);
    return text;
}

void BM_FitText(benchmark::State &state)
{
    kiv::TCanvas canvas;
    canvas.Font()->SetName(QStringLiteral("DejaVu Sans"));
    canvas.Font()->SetSize(8);
    const QString text = longText(int(state.range(0)));
    for (auto _ : state) {
        int margin = 0;
        bool truncated = false;
        QString fitted = kiv::FitText(text, 120, 0, margin, truncated,
            [&canvas](const QString &part) { return canvas.TextWidth(part); });
        benchmark::DoNotOptimize(fitted);
    }
}
BENCHMARK(BM_FitText)->Arg(10)->Arg(1000)->Arg(100000)->ArgName("chars");

void BM_ElidedText(benchmark::State &state)
{
    kiv::TCanvas canvas;
    canvas.Font()->SetName(QStringLiteral("DejaVu Sans"));
    canvas.Font()->SetSize(8);
    QImage device(1, 1, QImage::Format_RGB32);
    const QFontMetrics metrics(canvas.Font()->toQFont(), &device);
    const QString text = longText(int(state.range(0)));
    for (auto _ : state) {
        QString fitted = metrics.elidedText(text, Qt::ElideRight, 120);
        benchmark::DoNotOptimize(fitted);
    }
}
BENCHMARK(BM_ElidedText)->Arg(10)->Arg(1000)->Arg(100000)->ArgName("chars");

class TBenchTextGrid : public kiv::TTextGrid
{
    KIV_CLASS(TBenchTextGrid, kiv::TTextGrid)

public:
    int GetEditState() override { return 0; }

protected:
    explicit TBenchTextGrid(kiv::TComponent *owner)
        : kiv::TTextGrid(owner)
    {
        SetDefaultDrawing(false);
    }

    void DrawCell(int col, int row, const kiv::TRect &rect, kiv::TGridDrawState state) override
    {
        if (state.contains(kiv::gdFixed)) {
            DrawFixedCell(rect, FixedFormat(), cellText(col, row), -1, -1);
            return;
        }
        DrawTextCell(rect, Format(), Format(), cellText(col, row), -1, -1, -1, kiv::taLeftJustify);
    }
};

void BM_TextGridPage(benchmark::State &state)
{
    GridPage<TBenchTextGrid>(kRows).paint(state);
}
BENCHMARK(BM_TextGridPage);

void BM_BaseGridPage(benchmark::State &state)
{
    GridPage<TBenchGrid>(kRows).paint(state);
}
BENCHMARK(BM_BaseGridPage);

void BM_PlainPainterPage(benchmark::State &state)
{
    paintPlainPage(state, 1);
}
BENCHMARK(BM_PlainPainterPage);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    Q_INIT_RESOURCE(controlsglyphs);
    const QPalette palette = kiv::classicPalette();
    kiv::setColorPalette(&palette);
    QApplication::setPalette(palette);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    kiv::InitTextStyles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kiv::DoneTextStyles();
    kiv::setColorPalette(nullptr);
    return 0;
}
