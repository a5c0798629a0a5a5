// The text grid's painting beside its yardsticks, in one run:
// - FitText of texts of 10, 1,000 and 100,000 characters into a 120-pixel cell, beside
//   QFontMetrics::elidedText of the same text and width. Target: at most 2x at every length.
// - One visible page (1280 x 800, 40 rows of 12 columns) of a text grid with the default formats,
//   raised frames on the fixed cells and DrawTextCell in every data cell, beside the base grid's
//   page and the plain QPainter loop of grid_paint_bench.cpp drawing the same texts, fills and
//   lines. Target: at most 2x the plain loop.
#include "controls/fittext.h"
#include "controls/ttextgrid.h"
#include "controls/ttextstyles.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/grids/tcustomgrid.h"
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

constexpr int kRows = 1000;
constexpr int kCols = 12;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kColWidth = 105;
constexpr int kRowHeight = 19;

QString cellText(int col, int row)
{
    return QStringLiteral("%1/%2").arg(row, 7, 10, QChar(u'0')).arg(col, 2, 10, QChar(u'0'));
}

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

class TBenchGrid : public kiv::TCustomGrid
{
    KIV_CLASS(TBenchGrid, kiv::TCustomGrid)

protected:
    using kiv::TCustomGrid::TCustomGrid;

    void DrawCell(int col, int row, const kiv::TRect &rect, kiv::TGridDrawState) override
    {
        kiv::TCanvas *canvas = Canvas();
        canvas->Brush()->SetStyle(kiv::bsClear);
        canvas->TextRect(rect, rect.Left + 2, rect.Top + 2, cellText(col, row));
    }
};

template<class Grid> void paintPage(benchmark::State &state)
{
    kiv::OwnedPtr<kiv::TForm> form(kiv::TCustomForm::CreateNew<kiv::TForm>(nullptr));
    form->SetBounds(0, 0, kWidth, kHeight);
    Grid *grid = Grid::Create(static_cast<kiv::TComponent *>(form.get()));
    grid->SetBorderStyle(kiv::bsNone);
    grid->SetScrollBars(kiv::ssNone);
    grid->SetBounds(0, 0, kWidth, kHeight);
    grid->SetColCount(kCols);
    grid->SetRowCount(kRows);
    grid->SetDefaultColWidth(kColWidth);
    grid->SetDefaultRowHeight(kRowHeight);
    grid->SetParent(form.get());
    form->Show();
    QCoreApplication::processEvents();
    QWidget *viewport = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        viewport->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        benchmark::DoNotOptimize(image.bits());
    }
}

void BM_TextGridPage(benchmark::State &state)
{
    paintPage<TBenchTextGrid>(state);
}
BENCHMARK(BM_TextGridPage);

void BM_BaseGridPage(benchmark::State &state)
{
    paintPage<TBenchGrid>(state);
}
BENCHMARK(BM_BaseGridPage);

// grid_paint_bench.cpp's yardstick: background, fixed cells, lines, clipped texts.
void BM_PlainPainterPage(benchmark::State &state)
{
    const QFont font(QStringLiteral("DejaVu Sans"), 8);
    const QColor window = kiv::ColorToQColor(kiv::clWindow);
    const QColor face = kiv::ColorToQColor(kiv::clBtnFace);
    const QColor silver = kiv::ColorToQColor(kiv::clSilver);
    const QColor text = kiv::ColorToQColor(kiv::clWindowText);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const int pitchX = kColWidth + 1;
    const int pitchY = kRowHeight + 1;
    const int shownCols = (kWidth + pitchX - 1) / pitchX;
    const int shownRows = (kHeight + pitchY - 1) / pitchY;
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setFont(font);
        const QFontMetrics metrics(font, &image);
        painter.fillRect(image.rect(), window);
        painter.fillRect(QRect(0, 0, kWidth, kRowHeight), face);
        painter.fillRect(QRect(0, 0, kColWidth, kHeight), face);
        for (int c = 0; c < shownCols; ++c)
            painter.fillRect(QRect(c * pitchX + kColWidth, 0, 1, kHeight), silver);
        for (int r = 0; r < shownRows; ++r)
            painter.fillRect(QRect(0, r * pitchY + kRowHeight, kWidth, 1), silver);
        painter.setPen(text);
        for (int r = 0; r < shownRows; ++r) {
            for (int c = 0; c < std::min(shownCols, kCols); ++c) {
                const QRect cell(c * pitchX, r * pitchY, kColWidth, kRowHeight);
                painter.save();
                painter.setClipRect(cell);
                painter.drawText(
                    QPoint(cell.x() + 2, cell.y() + 2 + metrics.ascent()), cellText(c, r));
                painter.restore();
            }
        }
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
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
