/*
 * Measures cell texts for the grids and keeps one set of font metrics between calls. metricsFor
 * decides the way: it returns the kept metrics, rebuilt when the canvas's font or the
 * application's font has changed, or null, and then the canvas measures the text itself.
 */
#include "controls/grids/celltextmetrics.h"

#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/textmeasurer.h"

#include <QGuiApplication>
#include <QImage>

#include <typeinfo>

namespace kiv {

namespace {

// The measurer's device: 96 dots per inch.
const QImage &device96()
{
    static const QImage image = [] {
        QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 3780 dots per metre times 0.0254 metres per inch is 96.01, which rounds to 96.
        const int dotsPerMeter = 3780;
        device.setDotsPerMeterX(dotsPerMeter);
        device.setDotsPerMeterY(dotsPerMeter);
        return device;
    }();
    return image;
}

} // namespace

const QFontMetrics *CellTextMetrics::metricsFor(const TCanvas *canvas)
{
    const TextMeasurer &measurer = textMeasurer();
    // The exact type is compared, so a class derived from FontMetricsMeasurer is also asked
    // through the canvas.
    if (typeid(measurer) != typeid(FontMetricsMeasurer))
        return nullptr;
    const TFont *font = canvas->Font();
    const QFont base = QGuiApplication::font();
    if (!m_key || m_key->name != font->Name() || m_key->height != font->Height()
        || m_key->style != font->Style().bits() || m_key->pitch != int(font->Pitch())
        || m_key->base != base) {
        m_metrics.emplace(font->toQFont(), &device96());
        m_key = Key {font->Name(), font->Height(), font->Style().bits(), int(font->Pitch()), base};
    }
    return &*m_metrics;
}

int CellTextMetrics::textWidth(const TCanvas *canvas, const QString &text)
{
    const QFontMetrics *metrics = metricsFor(canvas);
    return metrics ? metrics->horizontalAdvance(text) : canvas->TextWidth(text);
}

int CellTextMetrics::textHeight(const TCanvas *canvas, const QString &text)
{
    const QFontMetrics *metrics = metricsFor(canvas);
    // With kept metrics the height is the font's line height, whatever the text holds.
    return metrics ? metrics->height() : canvas->TextHeight(text);
}

} // namespace kiv
