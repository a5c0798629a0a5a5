/*
 * Draws lines, shapes, text and pictures with the canvas's own pen, brush and font, either on a
 * painter it holds or on an image. Painting goes through a Drawing, which picks the target, saves
 * the painter's state and restores it at the end, so colours, clips and modes set by one operation
 * do not reach the next. Without a usable target the Drawing tests false and nothing is painted,
 * yet LineTo and TextOut still move the pen position. Pixel access works on the image alone.
 */
#include "platform/forms/graphics/tcanvas.h"

#include "platform/forms/graphics/textmeasurer.h"
#include "platform/forms/graphics/tgraphic.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace kiv {

namespace {

QPainter::CompositionMode compositionOf(TPenMode mode)
{
    switch (mode) {
    case pmNot:
        return QPainter::RasterOp_NotDestination;
    case pmNotCopy:
        return QPainter::RasterOp_NotSource;
    case pmMerge:
        return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge:
        return QPainter::RasterOp_NotSourceOrDestination;
    case pmMask:
        return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask:
        return QPainter::RasterOp_NotSourceAndDestination;
    case pmXor:
        return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor:
        return QPainter::RasterOp_NotSourceXorDestination;
    // pmCopy ends up here: an opaque pen simply covers what lies below it.
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// The last point a line from `from` to `to` draws when it leaves out `to` (the same rule
// whatever the line's direction).
QPoint pointBefore(QPoint from, QPoint to)
{
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    // Goes one pixel back along the longer axis and rounds the other coordinate. From (0,0) to
    // (10,4): x is 9, t is 0.9, y is 3.6 rounded to 4, giving (9,4). The two points must differ,
    // otherwise the division is by zero; LineTo checks this first.
    if (std::abs(dx) >= std::abs(dy)) {
        const int x = to.x() - (dx > 0 ? 1 : -1);
        const double t = double(x - from.x()) / dx;
        return QPoint(x, from.y() + int(std::lround(t * dy)));
    }
    const int y = to.y() - (dy > 0 ? 1 : -1);
    const double t = double(y - from.y()) / dy;
    return QPoint(from.x() + int(std::lround(t * dx)), y);
}

} // namespace

// The painter of one drawing operation: the canvas's own, or one opened on its image for the
// operation's length.
class TCanvas::Drawing
{
public:
    explicit Drawing(const TCanvas &canvas)
        : m_canvas(canvas)
        , m_painter(canvas.m_painter)
    {
        // The canvas's painter takes precedence; the image gets a painter only when there is none.
        if (!m_painter && canvas.m_image && !canvas.m_image->isNull()) {
            m_own = std::make_unique<QPainter>(canvas.m_image);
            m_painter = m_own.get();
        }
        if (m_painter)
            m_painter->save();
    }
    ~Drawing()
    {
        if (!m_painter)
            return;
        m_painter->restore();
        if (m_own) {
            // The painter has to end before OnChange is raised, because a QImage takes one active
            // painter at a time and a handler may want to paint on or copy the image.
            m_own.reset();
            m_canvas.OnChange(const_cast<TCanvas *>(&m_canvas));
        }
    }
    Drawing(const Drawing &) = delete;
    Drawing &operator=(const Drawing &) = delete;

    // Valid only after the bool test has succeeded.
    QPainter *operator->() const { return m_painter; }
    QPainter &painter() const { return *m_painter; }
    explicit operator bool() const { return m_painter != nullptr; }

private:
    const TCanvas &m_canvas;
    std::unique_ptr<QPainter> m_own;
    QPainter *m_painter;
};

TCanvas::TCanvas()
    : m_font(std::make_unique<TFont>())
    , m_pen(std::make_unique<TPen>())
    , m_brush(std::make_unique<TBrush>())
{ }

TCanvas::~TCanvas() = default;

const QFont &TCanvas::qtFont() const
{
    QtFontCache &cache = m_qtFont;
    const QFont base = QGuiApplication::font();
    // The application font is compared too, so a change of it rebuilds the cached font. Colour is
    // left out because a QFont carries none.
    if (!cache.valid || cache.name != m_font->Name() || cache.height != m_font->Height()
        || cache.style != m_font->Style() || cache.pitch != m_font->Pitch() || cache.base != base) {
        // Replaces the remembered ascent along with the font it was measured for.
        cache = {m_font->toQFont(), base, m_font->Name(), m_font->Height(), m_font->Style(),
            m_font->Pitch(), true};
    }
    return cache.font;
}

void TCanvas::FillRect(const TRect &rect)
{
    Drawing d(*this);
    if (!d || rect.isEmpty())
        return;
    d->fillRect(rect.toQRect(), m_brush->toQBrush());
}

void TCanvas::FrameRect(const TRect &rect)
{
    Drawing d(*this);
    if (!d || rect.isEmpty() || m_brush->Style() == bsClear)
        return;
    const QColor color = ColorToQColor(m_brush->Color());
    const QRect r = rect.toQRect();
    // The frame is one pixel wide, lies inside the rectangle and uses the brush, not the pen. For
    // a 10 by 5 QRect at the origin the lines are at y 0 and 4 and at x 0 and 9.
    d->fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
    d->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
    d->fillRect(QRect(r.left(), r.top(), 1, r.height()), color);
    d->fillRect(QRect(r.right(), r.top(), 1, r.height()), color);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    Drawing d(*this);
    if (!d || right <= left || bottom <= top)
        return;
    // Filled before the composition mode is set, so the pen mode affects the outline only.
    if (m_brush->Style() != bsClear)
        d->fillRect(QRect(left, top, right - left, bottom - top), m_brush->toQBrush());
    if (m_pen->isClear())
        return;
    d->setCompositionMode(compositionOf(m_pen->Mode()));
    d->setPen(m_pen->toQPen());
    d->setBrush(Qt::NoBrush);
    // Qt centres a wide outline on its path, so the path moves inwards to keep it within the
    // bounds. For 0,0,10,10 and a width of 3 the inset is 1 and the path runs from 1 to 8,
    // covering pixels 0 to 9.
    const int inset = m_pen->Width() / 2;
    d->drawRect(QRect(
        left + inset, top + inset, right - left - 1 - 2 * inset, bottom - top - 1 - 2 * inset));
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    Drawing d(*this);
    if (!d || right <= left || bottom <= top)
        return;
    d->setPen(m_pen->toQPen());
    d->setBrush(m_brush->toQBrush());
    // Fill and outline come from one call, so the mode applies to both, unlike in Rectangle.
    d->setCompositionMode(compositionOf(m_pen->Mode()));
    d->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void TCanvas::MoveTo(int x, int y)
{
    m_penPos = {x, y};
}

void TCanvas::LineTo(int x, int y)
{
    const QPoint from = m_penPos.toQPoint();
    const QPoint to(x, y);
    // Moved before the early return, so the next line starts at the right place even when this one
    // is not drawn.
    m_penPos = {x, y};
    Drawing d(*this);
    if (!d || m_pen->isClear() || from == to)
        return;
    QPen pen = m_pen->toQPen();
    // A flat cap would not cover the end point, which pointBefore has already pulled back by one
    // pixel.
    pen.setCapStyle(Qt::SquareCap);
    d->setPen(pen);
    d->setCompositionMode(compositionOf(m_pen->Mode()));
    d->drawLine(from, pointBefore(from, to));
}

void TCanvas::Polyline(const std::vector<TPoint> &points)
{
    if (points.empty())
        return;
    // LineTo moves the pen position, so it is kept here and put back at the end.
    const TPoint saved = m_penPos;
    MoveTo(points.front().X, points.front().Y);
    for (size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].X, points[i].Y);
    // The class library draws the last point of a polyline as well.
    Drawing d(*this);
    if (d && !m_pen->isClear() && points.size() > 1) {
        d->setPen(m_pen->toQPen());
        d->drawPoint(points.back().toQPoint());
    }
    m_penPos = saved;
}

void TCanvas::TextOut(int x, int y, const QString &text)
{
    const QSize extent = TextExtent(text);
    TextRect(TRect::ofBounds(x, y, extent.width(), extent.height()), x, y, text);
    // The position ends up at the right edge of the text, so a following LineTo starts there.
    m_penPos = {x + extent.width(), y};
}

void TCanvas::TextRect(const TRect &rect, int x, int y, const QString &text)
{
    Drawing d(*this);
    if (!d || rect.isEmpty())
        return;
    // Intersecting narrows a clip already set on the painter instead of replacing it.
    d->setClipRect(rect.toQRect(), Qt::IntersectClip);
    if (m_brush->Style() != bsClear)
        d->fillRect(rect.toQRect(), m_brush->toQBrush());
    // Must come before the ascent is read, since it may replace the cache.
    const QFont &font = qtFont();
    d->setFont(font);
    const TColor color = m_font->Color() == clDefault ? clWindowText : m_font->Color();
    d->setPen(ColorToQColor(color));
    // The ascent in pixels depends on the device's resolution, so it is measured again when the
    // dpi differs from the last one used.
    if (const int dpi = d->device()->logicalDpiY(); m_qtFont.ascentDpi != dpi) {
        m_qtFont.ascent = QFontMetrics(font, d->device()).ascent();
        m_qtFont.ascentDpi = dpi;
    }
    // Qt places text by its baseline while y is the top: with y 20 and an ascent of 12 the
    // baseline is at 32.
    d->drawText(QPoint(x, y + m_qtFont.ascent), text);
}

int TCanvas::TextWidth(const QString &text) const
{
    return TextExtent(text).width();
}

int TCanvas::TextHeight(const QString &text) const
{
    return TextExtent(text).height();
}

QSize TCanvas::TextExtent(const QString &text) const
{
    return textMeasurer().textExtent(qtFont(), text);
}

void TCanvas::DrawFocusRect(const TRect &rect)
{
    Drawing d(*this);
    if (!d || rect.isEmpty())
        return;
    QPen pen(Qt::white);
    pen.setStyle(Qt::DotLine);
    d->setPen(pen);
    d->setBrush(Qt::NoBrush);
    // XOR with white inverts the pixels, so drawing the same rectangle again removes it.
    d->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    d->drawRect(rect.toQRect().adjusted(0, 0, -1, -1));
}

void TCanvas::Draw(int x, int y, TGraphic *graphic)
{
    if (!graphic || graphic->Empty())
        return;
    StretchDraw(TRect::ofBounds(x, y, graphic->Width(), graphic->Height()), graphic);
}

void TCanvas::StretchDraw(const TRect &rect, TGraphic *graphic)
{
    Drawing d(*this);
    if (!d || !graphic || graphic->Empty())
        return;
    graphic->Draw(d.painter(), rect.toQRect());
}

TRect TCanvas::ClipRect() const
{
    if (m_painter) {
        // An active clip comes first, rounded outwards to whole pixels, then the full area of the
        // device, then that of the image.
        if (m_painter->hasClipping())
            return TRect::fromQRect(m_painter->clipBoundingRect().toAlignedRect());
        if (const QPaintDevice *device = m_painter->device())
            return TRect::ofBounds(0, 0, device->width(), device->height());
    }
    if (m_image)
        return TRect::ofBounds(0, 0, m_image->width(), m_image->height());
    return {};
}

TColor TCanvas::Pixels(int x, int y) const
{
    // A canvas that has only a painter cannot be read, so it answers clNone just as a point
    // outside the image does.
    if (!m_image || !m_image->valid(x, y))
        return clNone;
    return QColorToColor(m_image->pixelColor(x, y));
}

void TCanvas::SetPixels(int x, int y, TColor color)
{
    // Points outside the image are ignored.
    if (m_image && m_image->valid(x, y))
        m_image->setPixelColor(x, y, ColorToQColor(color));
}

} // namespace kiv
