#pragma once

#include "platform/classes/typeinfo.h"
#include "platform/ui/tcolor.h"
#include "platform/ui/trect.h"

#include <vector>

namespace kiv {

class TCanvas;

// How a gradient runs across its rectangle (the ordinals are stored in form texts).
KIV_ENUM(TGradientKind, gkNone, gkHorizontal, gkVertical, gkRightDown, gkRightUp, gkCenterHor,
    gkCenterVer, gkCenterSquare, gkCenterRhomb, gkDiagRightDown, gkDiagRightUp, gkCornerLeftTop,
    gkCornerRightTop, gkCornerRightBottom, gkCornerLeftBottom)

// Adds delta to each channel of a plain RGB colour, clamped to 0..255; the upper byte of the
// result is 0. System colours must be resolved first (ColorToRGB).
TColor AddColorBrightness(TColor color, int delta);

// The colour of step index (0..count) of a gradient from color1 to color2. The density (0..100,
// taken clamped) says where the change concentrates: 50 is linear, less moves towards color2
// early, more stays near color1 longer. Count 0 answers color1 as given, a system colour too
// (a negative count too); an index outside 0..count is taken clamped.
TColor GradientColor(TColor color1, TColor color2, int count, int index, int density);

// One line of a gradient fill: drawn from From towards To, To itself left out, as LineTo does.
struct TGradientLine
{
    TPoint From;
    TPoint To;
    TColor Color = clBlack;
    friend bool operator==(const TGradientLine &, const TGradientLine &) = default;
};

// The lines GradientFill draws, in drawing order (a corner kind's bent line is two lines; a line
// that would draw nothing is left out). The rectangle is inclusive: Right and Bottom are painted.
// An inverted one gives none; a line that would leave the rectangle (a one-pixel-wide centre
// square) is cut to it.
std::vector<TGradientLine> GradientLines(
    const TRect &rect, TColor color1, TColor color2, TGradientKind kind, int density);

// Paints the gradient with one-pixel lines of the canvas's pen, the rectangle inclusive; the
// pen keeps its colour. The compound kinds (centre horizontal, vertical and rhomb) and gkNone
// draw nothing here: DrawGradient splits them.
void GradientFill(TCanvas *canvas, const TRect &rect, TColor color1, TColor color2,
    TGradientKind kind, int density);

// Paints the rectangle: gkNone with the canvas's brush and equal colours plainly in color1 (both
// as FillRect, right and bottom edges left out); the centre kinds as two or four GradientFill
// parts meeting in color2; every other kind through GradientFill.
void DrawGradient(TCanvas *canvas, const TRect &rect, TColor color1, TColor color2,
    TGradientKind kind, int density);

} // namespace kiv
