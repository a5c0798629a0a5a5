/*
 * Computes gradient fills as one-pixel lines and paints them on a canvas. GradientLineMaker turns
 * a rectangle and a kind into lines, colours them through GradientColor and passes those that
 * touch the rectangle to a sink. GradientLines collects them and GradientFill draws them, so both
 * see the same lines in the same order. DrawGradient handles plain fills itself and splits the
 * centre kinds into parts with colours swapped and density mirrored. Lines leave out their end
 * point while the rectangle includes its right and bottom edges, which explains the many + 1
 * terms.
 */
#include "controls/kivutilslib.h"

#include "platform/forms/graphics/tbrush.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/tpen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kiv {

namespace {

int clampChannel(int value)
{
    return std::clamp(value, 0, 255);
}

// The step index reshaped by the density: the power k grows as the density moves away from 50,
// and 100 stands in for the limits, where 50 / 0 is undefined.
std::int64_t reshapedGradientIndex(int count, int index, int density)
{
    const int d = std::clamp(density, 0, 100);
    const int f = 100 - d;
    const long double n = count;
    // Density above 50: the result is n * (index / n)^k. With count 100, index 50 and density 75,
    // f is 25 and k is 2, giving step 25, so the colour stays near the first one longer.
    if (f < 50) {
        const long double k = f == 0 ? 100.0L : 50.0L / f;
        return std::int64_t(
            std::trunc(std::pow(static_cast<long double>(index), k) * n / std::pow(n, k)));
    }
    // Density below 50: the same curve measured from the far end. With count 100, index 50 and
    // density 25, k is 2 and the step is 100 - 25 = 75.
    if (f > 50) {
        const long double k = d == 0 ? 100.0L : 50.0L / d;
        return count
            - std::int64_t(std::trunc(
                std::pow(static_cast<long double>(count - index), k) * n / std::pow(n, k)));
    }
    // Density 50 is returned without floating point, so the linear case is exact.
    return index;
}

int gradientSign(int value)
{
    return (value > 0) - (value < 0);
}

// Emits the lines of a gradient fill in drawing order, each cut to the inclusive rectangle.
template<class Emit> class GradientLineMaker
{
public:
    GradientLineMaker(const TRect &rect, TColor color1, TColor color2, int density, Emit &sink)
        : L(rect.Left)
        , T(rect.Top)
        , R(rect.Right)
        , B(rect.Bottom)
        , W(rect.Right - rect.Left)
        , H(rect.Bottom - rect.Top)
        , m_color1(color1)
        , m_color2(color2)
        , m_density(density)
        , m_sink(sink)
    { }

    void make(TGradientKind kind)
    {
        // Zero is valid: it means a single column or row, which is still painted.
        if (W < 0 || H < 0)
            return;
        switch (kind) {
        case gkHorizontal:
            for (int i = 0; i <= W; ++i)
                line({L + i, T}, {L + i, B + 1}, colour(W, i));
            break;
        case gkVertical:
            for (int i = 0; i <= H; ++i)
                line({L, T + i}, {R + 1, T + i}, colour(H, i));
            break;
        case gkRightDown:
            for (int i = 0; i <= W + H; ++i)
                rightDown(i, colour(W + H, i));
            break;
        case gkRightUp:
            for (int i = 0; i <= W + H; ++i)
                rightUp(i, colour(W + H, i));
            break;
        case gkCenterSquare: {
            // Frames run from the border (0) inwards to n. In a narrow rectangle W / 2 + 1 reaches
            // one step past the middle column; line() cuts off what would leave the rectangle.
            const int n = std::min(W / 2 + 1, H / 2);
            for (int i = 0; i <= n; ++i) {
                const TColor c = colour(n, i);
                line({L + i, T + i}, {R - i + 1, T + i}, c);
                line({L + i, B - i}, {R - i + 1, B - i}, c);
            }
            // The sides follow after all top and bottom edges; merging the loops would change the
            // order GradientLines returns.
            for (int i = 0; i <= n; ++i) {
                const TColor c = colour(n, i);
                line({L + i, T + i}, {L + i, B - i + 1}, c);
                line({R - i, T + i}, {R - i, B - i + 1}, c);
            }
            break;
        }
        case gkDiagRightDown:
        case gkDiagRightUp: {
            const int n = (W + H) / 2;
            // The plain kinds are named after the way the colour moves, these after the way the
            // lines run: rightUp() draws lines that fall to the right, hence the apparent swap.
            const auto step = [&](int i, TColor c) {
                if (kind == gkDiagRightDown)
                    rightUp(i, c);
                else
                    rightDown(i, c);
            };
            for (int i = 0; i <= n; ++i)
                step(i, colour(n, i));
            // Back from the middle diagonal: the colours reversed and the density mirrored.
            for (int j = n + 1; j <= 2 * n + 1; ++j)
                step(j, GradientColor(m_color2, m_color1, n, j - n - 1, 100 - m_density));
            break;
        }
        case gkCornerLeftTop:
            // The shorter side is enough for all corner kinds: at step n the bend reaches the
            // opposite edge and the rectangle is covered.
            for (int i = 0, n = std::min(W, H); i <= n; ++i)
                bent({L + i, B}, {L + i, T + i}, {R + 1, T + i}, colour(n, i));
            break;
        case gkCornerRightTop:
            for (int i = 0, n = std::min(W, H); i <= n; ++i)
                bent({L, T + i}, {R - i, T + i}, {R - i, B + 1}, colour(n, i));
            break;
        case gkCornerRightBottom:
            for (int i = 0, n = std::min(W, H); i <= n; ++i)
                bent({R - i, T}, {R - i, B - i}, {L - 1, B - i}, colour(n, i));
            break;
        case gkCornerLeftBottom:
            for (int i = 0, n = std::min(W, H); i <= n; ++i)
                bent({L + i, T}, {L + i, B - i}, {R + 1, B - i}, colour(n, i));
            break;
        default:
            break;
        }
    }

private:
    TColor colour(int count, int index) const
    {
        return GradientColor(m_color1, m_color2, count, index, m_density);
    }

    // Anti-diagonals from the top-left corner (step 0) to the bottom-right one.
    void rightDown(int i, TColor c)
    {
        // The start slides down the left edge until step H, then along the bottom; the end lies
        // just outside the top or right edge. With L = T = 0, W = 4 and H = 2, step 3 runs from
        // (1, 2) to (4, -1) and covers (1, 2), (2, 1) and (3, 0).
        const TPoint from = i <= H ? TPoint {L, T + i} : TPoint {L + i - H, B};
        const TPoint to = i <= W ? TPoint {L + i + 1, T - 1} : TPoint {R + 1, T + i - W - 1};
        line(from, to, c);
    }

    // Diagonals from the bottom-left corner (step 0) to the top-right one.
    void rightUp(int i, TColor c)
    {
        // The same walk turned upside down: in that rectangle step 3 covers (1, 0), (2, 1) and (3,
        // 2).
        const TPoint from = i <= H ? TPoint {L, B - i} : TPoint {L + i - H, T};
        const TPoint to = i <= W ? TPoint {L + i + 1, B + 1} : TPoint {R + 1, B - (i - W) + 1};
        line(from, to, c);
    }

    // The corner b is painted by the second line, since the first leaves out its end point.
    void bent(TPoint a, TPoint b, TPoint c, TColor colour)
    {
        line(a, b, colour);
        line(b, c, colour);
    }

    // The pixels a line draws are from + k * step for k = 0 … n - 1 (the end point left out);
    // only those inside the rectangle are kept. Every line here is straight or at 45 degrees.
    void line(TPoint from, TPoint to, TColor c)
    {
        const int dx = to.X - from.X;
        const int dy = to.Y - from.Y;
        const int n = std::max(std::abs(dx), std::abs(dy));
        if (n == 0)
            return;
        const int sx = gradientSign(dx);
        const int sy = gradientSign(dy);
        int first = 0;
        int last = n - 1;
        // Narrows first..last to the steps that stay within low..high on one axis. A start of -2
        // moving up with low 0 raises first to 2. A fixed coordinate outside the range sets last
        // to -1, and as first never drops below 0, the line stays empty whatever the other axis
        // says.
        const auto keep = [&](int start, int s, int low, int high) {
            if (s == 0) {
                if (start < low || start > high)
                    last = -1;
            } else if (s > 0) {
                first = std::max(first, low - start);
                last = std::min(last, high - start);
            } else {
                first = std::max(first, start - high);
                last = std::min(last, start - low);
            }
        };
        keep(from.X, sx, L, R);
        keep(from.Y, sy, T, B);
        if (first > last)
            return;
        // The kept range is inclusive, so the end is taken at last + 1 to be left out again by
        // LineTo.
        m_sink(TGradientLine {{from.X + first * sx, from.Y + first * sy},
            {from.X + (last + 1) * sx, from.Y + (last + 1) * sy}, c});
    }

    // W and H are offsets of the last column and row, not sizes: Left 0 and Right 9 give W = 9 for
    // ten columns.
    const int L, T, R, B, W, H;
    const TColor m_color1;
    const TColor m_color2;
    const int m_density;
    Emit &m_sink;
};

// The sink is held by value here because the maker keeps only a reference to it.
template<class Emit>
void makeGradientLines(
    const TRect &rect, TColor color1, TColor color2, TGradientKind kind, int density, Emit sink)
{
    GradientLineMaker<Emit> maker(rect, color1, color2, density, sink);
    maker.make(kind);
}

} // namespace

// Each channel is limited on its own: 200 with delta 100 becomes 255 and does not carry into its
// neighbour.
TColor AddColorBrightness(TColor color, int delta)
{
    // Beyond a whole channel every delta gives the same colour (and no overflow).
    delta = std::clamp(delta, -255, 255);
    return RGBToColor(clampChannel(GetRValue(color) + delta),
        clampChannel(GetGValue(color) + delta), clampChannel(GetBValue(color) + delta));
}

TColor GradientColor(TColor color1, TColor color2, int count, int index, int density)
{
    const TColor rgb1 = ColorToRGB(color1);
    const TColor rgb2 = ColorToRGB(color2);
    // Returns before the divisions by count; a one-pixel rectangle ends up here and gets color1.
    if (count <= 0)
        return color1;
    // Steps outside 0..count would take powers of negative numbers.
    const std::int64_t step = reshapedGradientIndex(count, std::clamp(index, 0, count), density);
    // The step lies in 0..count, so the result stays between c1 and c2 and needs no clamping. The
    // division truncates towards zero: from 200 to 0 with count 3, step 1 gives 200 - 66 = 134.
    const auto channel
        = [&](int c1, int c2) { return int(c1 + (std::int64_t(c2) - c1) * step / count); };
    return RGBToColor(channel(GetRValue(rgb1), GetRValue(rgb2)),
        channel(GetGValue(rgb1), GetGValue(rgb2)), channel(GetBValue(rgb1), GetBValue(rgb2)));
}

std::vector<TGradientLine> GradientLines(
    const TRect &rect, TColor color1, TColor color2, TGradientKind kind, int density)
{
    std::vector<TGradientLine> lines;
    makeGradientLines(rect, color1, color2, kind, density,
        [&lines](const TGradientLine &line) { lines.push_back(line); });
    return lines;
}

void GradientFill(TCanvas *canvas, const TRect &rect, TColor color1, TColor color2,
    TGradientKind kind, int density)
{
    TPen *pen = canvas->Pen();
    // Only the colour is saved and restored. The pen's width and style are used as they stand, and
    // the canvas position ends up wherever the last line left it.
    const TColor saved = pen->Color();
    makeGradientLines(
        rect, color1, color2, kind, density, [canvas, pen](const TGradientLine &line) {
            pen->SetColor(line.Color);
            canvas->MoveTo(line.From.X, line.From.Y);
            canvas->LineTo(line.To.X, line.To.Y);
        });
    pen->SetColor(saved);
}

void DrawGradient(TCanvas *canvas, const TRect &rect, TColor color1, TColor color2,
    TGradientKind kind, int density)
{
    // Tested before the equal colours, so gkNone keeps the brush's own colour.
    if (kind == gkNone) {
        canvas->FillRect(rect);
        return;
    }
    if (color1 == color2) {
        // The brush keeps color1 afterwards; unlike the pen in GradientFill it is not restored.
        canvas->Brush()->SetColor(color1);
        canvas->FillRect(rect);
        return;
    }
    // The middle column and row belong to the left and upper parts: 0 to 9 splits into 0..4 and
    // 5..9. With a single column the right part is inverted and draws nothing.
    const int cx = (rect.Left + rect.Right) / 2;
    const int cy = (rect.Top + rect.Bottom) / 2;
    // The second half runs from color2 back to color1, so its density has to be turned round for
    // symmetry: 75 lingers near color1 in the first half, and 25 does so in the swapped one.
    const int mirrored = 100 - density;
    switch (kind) {
    case gkCenterHor:
        GradientFill(
            canvas, {rect.Left, rect.Top, cx, rect.Bottom}, color1, color2, gkHorizontal, density);
        GradientFill(canvas, {cx + 1, rect.Top, rect.Right, rect.Bottom}, color2, color1,
            gkHorizontal, mirrored);
        break;
    case gkCenterVer:
        GradientFill(
            canvas, {rect.Left, rect.Top, rect.Right, cy}, color1, color2, gkVertical, density);
        GradientFill(canvas, {rect.Left, cy + 1, rect.Right, rect.Bottom}, color2, color1,
            gkVertical, mirrored);
        break;
    // Each quarter has color1 at its outer corner and color2 at the centre. The right-hand
    // quarters start their steps at the centre, hence the swapped colours and mirrored density
    // there.
    case gkCenterRhomb:
        GradientFill(canvas, {rect.Left, rect.Top, cx, cy}, color1, color2, gkRightDown, density);
        GradientFill(
            canvas, {cx + 1, rect.Top, rect.Right, cy}, color2, color1, gkRightUp, mirrored);
        GradientFill(
            canvas, {rect.Left, cy + 1, cx, rect.Bottom}, color1, color2, gkRightUp, density);
        GradientFill(canvas, {cx + 1, cy + 1, rect.Right, rect.Bottom}, color2, color1, gkRightDown,
            mirrored);
        break;
    default:
        GradientFill(canvas, rect, color1, color2, kind, density);
        break;
    }
}

} // namespace kiv
