/*
 * Measures text for layout, through whichever measurer is installed. Callers go through
 * textMeasurer(), which hands out the installed object or else a built-in one using QFontMetrics.
 * wrappedExtent does the line breaking on top of the virtual textExtent and lineHeight, so a
 * replacement measurer changes wrapping as well as widths.
 */
#include "platform/forms/graphics/textmeasurer.h"

#include <QFontMetrics>
#include <QImage>
#include <QStringList>

#include <algorithm>

namespace kiv {

namespace {

TextMeasurer *&installed()
{
    static TextMeasurer *measurer = nullptr;
    return measurer;
}

// A paint device of 96 dots per inch for the font metrics.
const QImage &device96()
{
    // Built once, on first use; 96 / 0.0254 is 3779.5, rounded up because the setters take whole
    // dots per metre.
    static const QImage image = [] {
        QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = 3780; // 96 / 0.0254
        device.setDotsPerMeterX(dotsPerMeter);
        device.setDotsPerMeterY(dotsPerMeter);
        return device;
    }();
    return image;
}

} // namespace

QSize TextMeasurer::wrappedExtent(const QFont &font, const QString &text, int width)
{
    int lines = 0;
    int widest = 0;
    // Splitting keeps empty parts, so an empty text still counts as one line and a trailing line
    // break adds another.
    const QStringList paragraphs
        = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (const QString &paragraph : paragraphs) {
        if (width <= 0) {
            widest = std::max(widest, textExtent(font, paragraph).width());
            ++lines;
            continue;
        }
        QString line;
        for (const QString &word : paragraph.split(u' ')) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            // Breaks greedily: with width 50 and two words 30 wide, the joined candidate is too
            // wide, so the first word is closed as a line and the second starts the next. The
            // isEmpty test keeps an overlong first word from leaving an empty line before it.
            if (!line.isEmpty() && textExtent(font, candidate).width() > width) {
                widest = std::max(widest, textExtent(font, line).width());
                ++lines;
                line = word;
            } else {
                line = candidate;
            }
        }
        // The last line of a paragraph is still open when the words run out.
        widest = std::max(widest, textExtent(font, line).width());
        ++lines;
    }
    return QSize(widest, lines * lineHeight(font));
}

QSize FontMetricsMeasurer::textExtent(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font, &device96());
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

int FontMetricsMeasurer::lineHeight(const QFont &font)
{
    return QFontMetrics(font, &device96()).height();
}

TextMeasurer &textMeasurer()
{
    static FontMetricsMeasurer metrics;
    TextMeasurer *measurer = installed();
    return measurer ? *measurer : metrics;
}

void setTextMeasurer(TextMeasurer *measurer)
{
    installed() = measurer;
}

ScopedTextMeasurer::ScopedTextMeasurer(TextMeasurer &measurer)
    : m_previous(installed())
{
    // The measurer is held by address and must outlive this scope. Scopes nest, each restoring the
    // one it found, so they have to end in reverse order.
    installed() = &measurer;
}

ScopedTextMeasurer::~ScopedTextMeasurer()
{
    installed() = m_previous;
}

} // namespace kiv
