#pragma once

#include <QFont>
#include <QSize>
#include <QString>

namespace kiv {

// Measures text for auto-sizing and canvases, at a fixed 96 dots per inch (fonts are sized in
// pixels, so no screen changes the results). Tests install a measurer of their own to get
// widths that do not depend on the fonts of the machine.
class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;
    // One line of text: its advance width and the font's line height.
    virtual QSize textExtent(const QFont &font, const QString &text) = 0;
    virtual int lineHeight(const QFont &font) = 0;

    // The text broken at line breaks and, when width > 0, wrapped at blanks to the width (a word
    // longer than the width stands on a line of its own): the widest line and the total height.
    QSize wrappedExtent(const QFont &font, const QString &text, int width);
};

// QFontMetrics under a 96 dpi device.
class FontMetricsMeasurer : public TextMeasurer
{
public:
    QSize textExtent(const QFont &font, const QString &text) override;
    int lineHeight(const QFont &font) override;
};

// The installed measurer (the font-metrics one unless a test replaced it).
TextMeasurer &textMeasurer();
// Not owned; nullptr restores the font-metrics measurer.
void setTextMeasurer(TextMeasurer *measurer);

class ScopedTextMeasurer
{
public:
    explicit ScopedTextMeasurer(TextMeasurer &measurer);
    ~ScopedTextMeasurer();
    ScopedTextMeasurer(const ScopedTextMeasurer &) = delete;
    ScopedTextMeasurer &operator=(const ScopedTextMeasurer &) = delete;

private:
    TextMeasurer *m_previous;
};

} // namespace kiv
