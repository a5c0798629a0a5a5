// The page the grid benchmarks paint (1280 x 800: 40 rows of 12 columns of generated texts), the
// grids' form around it and the plain QPainter loop that is their yardstick.
#pragma once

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

#include <algorithm>
#include <benchmark/benchmark.h>

namespace gridpage {

constexpr int kCols = 12;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kColWidth = 105;
constexpr int kRowHeight = 19;

// Texts of one length wherever the page is, so that only the position differs.
inline QString cellText(int col, int row)
{
    return QStringLiteral("%1/%2").arg(row, 7, 10, QChar(u'0')).arg(col, 2, 10, QChar(u'0'));
}

// The base grid drawing the page's texts with default drawing.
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
template<class Grid> struct GridPage
{
    kiv::OwnedPtr<kiv::TForm> form;
    Grid *grid = nullptr;

    explicit GridPage(int rows)
    {
        form.reset(kiv::TCustomForm::CreateNew<kiv::TForm>(nullptr));
        form->SetBounds(0, 0, kWidth, kHeight);
        grid = Grid::Create(static_cast<kiv::TComponent *>(form.get()));
        grid->SetBorderStyle(kiv::bsNone);
        grid->SetScrollBars(kiv::ssNone);
        grid->SetBounds(0, 0, kWidth, kHeight);
        grid->SetColCount(kCols);
        grid->SetRowCount(rows);
        grid->SetDefaultColWidth(kColWidth);
        grid->SetDefaultRowHeight(kRowHeight);
        grid->SetParent(form.get());
        form->Show();
        QCoreApplication::processEvents();
    }

    // Renders the viewport into the image once per iteration (the grid paints every pixel).
    void paint(benchmark::State &state)
    {
        QWidget *viewport = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        for (auto _ : state) {
            viewport->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
            benchmark::DoNotOptimize(image.bits());
        }
    }
};

// The same texts and lines drawn straight, the data rows from the top one given: background,
// fixed cells, lines, clipped texts.
inline void paintPlainPage(benchmark::State &state, int top)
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

} // namespace gridpage
