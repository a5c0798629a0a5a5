#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tpersistent.h"
#include "platform/forms/graphics/tbrush.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/graphics/tpen.h"
#include "platform/ui/trect.h"

#include <QFont>
#include <QSize>

#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QImage;

namespace kiv {

class TGraphic;

// Drawing with a pen, a brush and a font, as the system's painting code does it: over the
// QPainter of a paint handler (setPainter) or over an image of its own (a bitmap's canvas).
// Colours become QColors only here, when drawn. Without either, drawing does nothing.
//
// Rectangles exclude their right and bottom edges; LineTo leaves out its end point (gradient
// fills draw line after line and rely on it); TextOut and TextRect fill the text's background
// with the brush unless its style is bsClear; TextRect draws nothing outside its rectangle.
class TCanvas : public TPersistent
{
    KIV_CLASS(TCanvas, TPersistent)

public:
    TCanvas();
    ~TCanvas() override;

    TFont *Font() const { return m_font.get(); }
    TPen *Pen() const { return m_pen.get(); }
    TBrush *Brush() const { return m_brush.get(); }
    void SetFont(TFont *font) { m_font->Assign(font); }
    void SetPen(TPen *pen) { m_pen->Assign(pen); }
    void SetBrush(TBrush *brush) { m_brush->Assign(brush); }
    TPoint PenPos() const { return m_penPos; }
    void SetPenPos(TPoint pos) { m_penPos = pos; }

    void FillRect(const TRect &rect);
    void FrameRect(const TRect &rect);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect &rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    void Ellipse(int left, int top, int right, int bottom);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(const std::vector<TPoint> &points);
    void TextOut(int x, int y, const QString &text);
    void TextRect(const TRect &rect, int x, int y, const QString &text);
    int TextWidth(const QString &text) const;
    int TextHeight(const QString &text) const;
    QSize TextExtent(const QString &text) const;
    void DrawFocusRect(const TRect &rect);
    void Draw(int x, int y, TGraphic *graphic);
    void StretchDraw(const TRect &rect, TGraphic *graphic);
    // The area drawing reaches: the painter's clip, else the whole device.
    TRect ClipRect() const;
    TColor Pixels(int x, int y) const;
    void SetPixels(int x, int y, TColor color);

    void Lock() { ++m_lockCount; }
    void Unlock() { --m_lockCount; }
    int LockCount() const { return m_lockCount; }

    // Drawing goes to this painter until it is reset (a paint handler's); not owned.
    void setPainter(QPainter *painter) { m_painter = painter; }
    QPainter *painter() const { return m_painter; }
    // Drawing goes to this image (a bitmap's); not owned.
    void setImage(QImage *image) { m_image = image; }
    bool canDraw() const { return m_painter || m_image; }

    // Fired after each drawing into the canvas's image.
    TNotifyEvent OnChange;

private:
    class Drawing;

    // The Qt font of Font, made again only when what it is made of changes: a new QFont finds
    // its font engine again on every use, which cost more than the text drawn in a grid's cell.
    const QFont &qtFont() const;

    std::unique_ptr<TFont> m_font;
    std::unique_ptr<TPen> m_pen;
    std::unique_ptr<TBrush> m_brush;
    QPainter *m_painter = nullptr;
    QImage *m_image = nullptr;
    TPoint m_penPos;
    int m_lockCount = 0;
    struct QtFontCache
    {
        QFont font;
        QFont base;
        QString name;
        int height = 0;
        TFontStyles style;
        TFontPitch pitch = fpDefault;
        bool valid = false;
        // The font's ascent on devices of this resolution (measuring builds the engine again).
        int ascentDpi = -1;
        int ascent = 0;
    };
    mutable QtFontCache m_qtFont;
};

} // namespace kiv
