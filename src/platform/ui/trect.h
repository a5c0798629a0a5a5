#pragma once

#include <QPoint>
#include <QRect>

namespace kiv {

// A point and a rectangle as the system computes with them: Right and Bottom lie just outside
// the rectangle, so Right - Left is its width.
struct TPoint
{
    int X = 0;
    int Y = 0;

    QPoint toQPoint() const { return QPoint(X, Y); }
    static TPoint fromQPoint(const QPoint &p) { return {p.x(), p.y()}; }
    friend bool operator==(const TPoint &, const TPoint &) = default;
};

struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    static TRect ofBounds(int left, int top, int width, int height)
    {
        return {left, top, left + width, top + height};
    }
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool isEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(TPoint p) const
    {
        return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom;
    }
    TPoint TopLeft() const { return {Left, Top}; }

    QRect toQRect() const { return QRect(Left, Top, Width(), Height()); }
    static TRect fromQRect(const QRect &r) { return ofBounds(r.x(), r.y(), r.width(), r.height()); }
    friend bool operator==(const TRect &, const TRect &) = default;
};

} // namespace kiv
