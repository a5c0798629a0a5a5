#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include <optional>

namespace kiv {

class TCanvas;

// Widths and heights of cell texts in a canvas's font, as the canvas measures them. With the
// program's own measurer the font's metrics are kept while the canvas's font stays the same: the
// measurer builds them for every text, which cost a grid page as much as drawing it. An installed
// measurer of another kind (the tests' fixed one) is asked every time.
class CellTextMetrics
{
public:
    int textWidth(const TCanvas *canvas, const QString &text);
    int textHeight(const TCanvas *canvas, const QString &text);

private:
    const QFontMetrics *metricsFor(const TCanvas *canvas);

    struct Key
    {
        QString name;
        int height = 0;
        unsigned long long style = 0;
        int pitch = 0;
        QFont base;
    };
    std::optional<Key> m_key;
    std::optional<QFontMetrics> m_metrics;
};

} // namespace kiv
