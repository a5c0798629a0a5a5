// One visible page (1280 x 800: 40 rows of 12 columns of generated texts, default drawing) of a
// 1,000,000-row grid painted into an image at the top, the middle and the end, beside two
// yardsticks in the same run: a plain QPainter loop drawing the same texts and lines into the
// same image, and a QTableView over a 1,000,000-row model rendering the same page. Targets: a
// grid page at most 1.5x the plain loop and no slower than the table view; the middle and the
// end within 1.1x of the top.
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/grids/tcustomgrid.h"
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

constexpr int kRows = 1'000'000;
constexpr int kCols = 12;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kColWidth = 105;
constexpr int kRowHeight = 19;

// Texts of one length wherever the page is, so that only the position differs.
QString cellText(int col, int row)
{
    return QStringLiteral("%1/%2").arg(row, 7, 10, QChar(u'0')).arg(col, 2, 10, QChar(u'0'));
}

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

// A shown form with the grid filling it, no frame and no bars: the viewport is the page.
struct GridPage
{
    kiv::OwnedPtr<kiv::TForm> form;
    TBenchGrid *grid = nullptr;

    GridPage()
    {
        form.reset(kiv::TCustomForm::CreateNew<kiv::TForm>(nullptr));
        form->SetBounds(0, 0, kWidth, kHeight);
        grid = TBenchGrid::Create(form.get());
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
    }
};

int topRowOf(int where, int maxTop)
{
    return where == 0 ? 1 : where == 1 ? kRows / 2 : maxTop;
}

void BM_GridPage(benchmark::State &state)
{
    GridPage page;
    page.grid->SetTopRow(topRowOf(int(state.range(0)), page.grid->Geometry().MaxTopRow()));
    QWidget *viewport = static_cast<QAbstractScrollArea *>(page.grid->Handle())->viewport();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        // The grid paints every pixel of its viewport: no background first.
        viewport->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_GridPage)->Arg(0)->Arg(1)->Arg(2)->ArgName("top_middle_end");

// The same texts and lines, drawn straight: background, fixed cells, lines, texts.
void BM_PlainPainterPage(benchmark::State &state)
{
    const QFont font(QStringLiteral("DejaVu Sans"), 8);
    const QColor window = kiv::ColorToQColor(kiv::clWindow);
    const QColor face = kiv::ColorToQColor(kiv::clBtnFace);
    const QColor silver = kiv::ColorToQColor(kiv::clSilver);
    const QColor text = kiv::ColorToQColor(kiv::clWindowText);
    const int top = topRowOf(int(state.range(0)), kRows - 39);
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
            const int row = r == 0 ? 0 : top + r - 1;
            for (int c = 0; c < std::min(shownCols, kCols); ++c) {
                const QRect cell(c * pitchX, r * pitchY, kColWidth, kRowHeight);
                painter.save();
                painter.setClipRect(cell);
                painter.drawText(
                    QPoint(cell.x() + 2, cell.y() + 2 + metrics.ascent()), cellText(c, row));
                painter.restore();
            }
        }
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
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
