// The colour arithmetic and the gradient fills: colours as integers, the lines a fill draws, and
// the pixels they leave in an image one pixel larger than the rectangle all round.
#include "controls/kivutilslib.h"
#include "platform/forms/graphics/tbrush.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/tpen.h"
#include "platform/ui/tcolor.h"

#include <QImage>

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kiv::gradient_test {

// The unsigned cast keeps a colour with its top bit set readable: clBtnFace prints as $8000000F
// instead of a negative number. Eight digits keep the upper byte visible, so a result that differs
// only there still fails.
std::string hex(TColor color)
{
    return QStringLiteral("$%1")
        .arg(quint32(color), 8, 16, QLatin1Char('0'))
        .toUpper()
        .toStdString();
}

// Each of the three low bytes gets the delta on its own and is held within 0 to 255, with no carry
// into its neighbour. For 0x30CF30 and -64, 48 - 64 stops at 0 and 207 - 64 = 143 = 0x8F, which
// gives 0x008F00.
TEST(GradientColors, addColorBrightnessClampsEachChannelAndDropsTheUpperByte)
{
    struct Case
    {
        const char *name;
        TColor color;
        int delta;
        TColor expected;
    };
    // The last two rows use the ends of the int range. 0x30 + 2147483647 does not fit in an int,
    // so a plain int sum followed by a clamp would overflow. The smallest value is written as a
    // difference because 2147483648 is no int literal.
    const Case cases[] = {
        {"two channels below 0 clamped", 0x30CF30, -64, 0x008F00},
        {"all channels above 255 clamped", 0xF0F0F0, 32, 0xFFFFFF},
        {"one channel clamped, two raised", 0x00FF10, 5, 0x05FF15},
        {"red kept, green and blue clamped at 0", 0x102030, -32, 0x000010},
        {"upper byte dropped", 0x02102030, 0, 0x102030},
        {"the dialogs' darkening of a hot colour", 0xC0C0C0, -15, 0xB1B1B1},
        {"the largest delta", 0x102030, 2147483647, 0xFFFFFF},
        {"the smallest delta", 0x102030, -2147483647 - 1, 0x000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hex(AddColorBrightness(c.color, c.delta)), hex(c.expected));
    }
}

// Density 50 is the straight line: 255 * 5 / 10 = 127 = 0x7F. At the same step, density 25 gives
// 0xCC = 204, four fifths of the way, and density 75 gives 0x33 = 51, one fifth. Step 0 stays
// Color1 and the last step Color2 even at densities 0 and 100.
TEST(GradientColors, gradientColorReshapesTheStepByTheDensity)
{
    struct Case
    {
        const char *name;
        TColor color1;
        TColor color2;
        int count;
        int index;
        int density;
        TColor expected;
    };
    // Red to blue at step 1 of 2 pins the rounding: the change of -127.5 becomes -127, so red ends
    // at 255 - 127 = 0x80, while blue rises to 0x7F. Rounding down would give 0x7F for both. A
    // count of 0 or less returns Color1 with its upper byte intact, while steps and densities out
    // of range are moved to the nearest end.
    const Case cases[] = {
        {"black to white, step 5 of 10, linear", clBlack, clWhite, 10, 5, 50, 0x7F7F7F},
        {"density 25 moves early towards white", clBlack, clWhite, 10, 5, 25, 0xCCCCCC},
        {"density 75 stays near black", clBlack, clWhite, 10, 5, 75, 0x333333},
        {"density 0: the first step is white already", clBlack, clWhite, 4, 1, 0, clWhite},
        {"density 100: the first step is still black", clBlack, clWhite, 4, 1, 100, clBlack},
        {"density 100: the last step is white", clBlack, clWhite, 4, 4, 100, clWhite},
        {"density 0: step 0 is black", clBlack, clWhite, 4, 0, 0, clBlack},
        {"red to blue: the falling channel truncates toward zero", clRed, clBlue, 2, 1, 50,
            0x7F0080},
        {"count 0 answers a system colour as given", clBtnFace, clWhite, 0, 0, 50, clBtnFace},
        {"count 0 answers any colour as given", 0x01123456, clWhite, 0, 3, 50, 0x01123456},
        {"a density above 100 is taken as 100", clBlack, clWhite, 4, 1, 120, clBlack},
        {"a negative density is taken as 0", clBlack, clWhite, 4, 1, -20, clWhite},
        {"the largest stored density is taken as 100", clBlack, clWhite, 4, 3, 127, clBlack},
        {"a step beyond the count is the last", clBlack, clWhite, 4, 9, 30, clWhite},
        {"a negative step is the first", clBlack, clWhite, 4, -3, 30, clBlack},
        {"a negative count answers Color1 as given", clBtnFace, clWhite, -2, 1, 50, clBtnFace},
    };
    // The rows with clBtnFace show that the colour comes back unresolved only if the constant is a
    // system value and not a plain RGB colour, so its value is pinned first.
    EXPECT_EQ(quint32(clBtnFace), 0x8000000Fu);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            hex(GradientColor(c.color1, c.color2, c.count, c.index, c.density)), hex(c.expected));
    }
}

TEST(GradientColors, gradientColorResolvesSystemColoursBeforeMixing)
{
    const TColor face = ColorToRGB(clBtnFace);
    // If the resolved colour were still a system colour, the comparisons below could pass without
    // any resolving having taken place.
    ASSERT_FALSE(IsSystemColor(face));
    // Step 0 and step 3 of 3 are the pure end colours, so each line tests the resolving of one
    // argument without any mixing.
    EXPECT_EQ(hex(GradientColor(clBtnFace, clWhite, 3, 0, 50)), hex(face));
    EXPECT_EQ(hex(GradientColor(clBlack, clBtnFace, 3, 3, 50)), hex(face));
}

// Steps of black to a red of 252: N = 1, 2, 3 and 5 give exact thirds and fifths.
constexpr TColor kFrom = 0x000000;
// The tables below hold these values with the fraction dropped: 252 / 3 = 84, 252 / 2 = 126, and
// for fifths 50.4, 100.8, 151.2 and 201.6 become 50, 100, 151 and 201.
constexpr TColor kTo = 0x0000FC;
constexpr TColor red(int value)
{
    return TColor(value);
}

// Lines are compared by index, so their order counts as well as their ends. In the centre square
// the columns follow the rows and paint over them where they cross.
TEST(GradientLines, eachKindDrawsThePartsLinesWithTheirStepColours)
{
    // W = 3, H = 2.
    const TRect r {10, 20, 13, 22};
    using L = TGradientLine;
    struct Case
    {
        const char *name;
        TGradientKind kind;
        std::vector<L> expected;
    };
    // The rectangle includes its right and bottom edges, columns 10 to 13 and rows 20 to 22, while
    // a line leaves out its To point. A full column therefore runs from row 20 to 23, and a line
    // going left to the edge ends at column 9. In a bend, the first part stops short of the corner
    // pixel and the second part starts on it.
    const Case cases[] = {
        {"horizontal: columns, N = W", gkHorizontal,
            {L {{10, 20}, {10, 23}, red(0)}, L {{11, 20}, {11, 23}, red(84)},
                L {{12, 20}, {12, 23}, red(168)}, L {{13, 20}, {13, 23}, red(252)}}},
        {"vertical: rows, N = H", gkVertical,
            {L {{10, 20}, {14, 20}, red(0)}, L {{10, 21}, {14, 21}, red(126)},
                L {{10, 22}, {14, 22}, red(252)}}},
        {"right down: anti-diagonals from the top-left corner, N = W + H", gkRightDown,
            {L {{10, 20}, {11, 19}, red(0)}, L {{10, 21}, {12, 19}, red(50)},
                L {{10, 22}, {13, 19}, red(100)}, L {{11, 22}, {14, 19}, red(151)},
                L {{12, 22}, {14, 20}, red(201)}, L {{13, 22}, {14, 21}, red(252)}}},
        {"right up: diagonals from the bottom-left corner", gkRightUp,
            {L {{10, 22}, {11, 23}, red(0)}, L {{10, 21}, {12, 23}, red(50)},
                L {{10, 20}, {13, 23}, red(100)}, L {{11, 20}, {14, 23}, red(151)},
                L {{12, 20}, {14, 22}, red(201)}, L {{13, 20}, {14, 21}, red(252)}}},
        {"centre square: rows in, then columns in, N = min(W div 2 + 1, H div 2)", gkCenterSquare,
            {L {{10, 20}, {14, 20}, red(0)}, L {{10, 22}, {14, 22}, red(0)},
                L {{11, 21}, {13, 21}, red(252)}, L {{11, 21}, {13, 21}, red(252)},
                L {{10, 20}, {10, 23}, red(0)}, L {{13, 20}, {13, 23}, red(0)},
                L {{11, 21}, {11, 22}, red(252)}, L {{12, 21}, {12, 22}, red(252)}}},
        {"diagonal right down: right-up lines to the middle and back, N = (W + H) div 2",
            gkDiagRightDown,
            {L {{10, 22}, {11, 23}, red(0)}, L {{10, 21}, {12, 23}, red(126)},
                L {{10, 20}, {13, 23}, red(252)}, L {{11, 20}, {14, 23}, red(252)},
                L {{12, 20}, {14, 22}, red(126)}, L {{13, 20}, {14, 21}, red(0)}}},
        {"diagonal right up: right-down lines to the middle and back", gkDiagRightUp,
            {L {{10, 20}, {11, 19}, red(0)}, L {{10, 21}, {12, 19}, red(126)},
                L {{10, 22}, {13, 19}, red(252)}, L {{11, 22}, {14, 19}, red(252)},
                L {{12, 22}, {14, 20}, red(126)}, L {{13, 22}, {14, 21}, red(0)}}},
        // The last bend starts on the bottom edge: its upward part draws nothing.
        {"corner left top: bends along the left and top edges, N = min(W, H)", gkCornerLeftTop,
            {L {{10, 22}, {10, 20}, red(0)}, L {{10, 20}, {14, 20}, red(0)},
                L {{11, 22}, {11, 21}, red(126)}, L {{11, 21}, {14, 21}, red(126)},
                L {{12, 22}, {14, 22}, red(252)}}},
        {"corner right top", gkCornerRightTop,
            {L {{10, 20}, {13, 20}, red(0)}, L {{13, 20}, {13, 23}, red(0)},
                L {{10, 21}, {12, 21}, red(126)}, L {{12, 21}, {12, 23}, red(126)},
                L {{10, 22}, {11, 22}, red(252)}, L {{11, 22}, {11, 23}, red(252)}}},
        {"corner right bottom", gkCornerRightBottom,
            {L {{13, 20}, {13, 22}, red(0)}, L {{13, 22}, {9, 22}, red(0)},
                L {{12, 20}, {12, 21}, red(126)}, L {{12, 21}, {9, 21}, red(126)},
                L {{11, 20}, {9, 20}, red(252)}}},
        {"corner left bottom", gkCornerLeftBottom,
            {L {{10, 20}, {10, 22}, red(0)}, L {{10, 22}, {14, 22}, red(0)},
                L {{11, 20}, {11, 21}, red(126)}, L {{11, 21}, {14, 21}, red(126)},
                L {{12, 20}, {14, 20}, red(252)}}},
        {"none: nothing here (DrawGradient fills)", gkNone, {}},
        {"centre horizontal: nothing here (DrawGradient splits it)", gkCenterHor, {}},
        {"centre vertical: nothing here", gkCenterVer, {}},
        {"centre rhomb: nothing here", gkCenterRhomb, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<L> lines = GradientLines(r, kFrom, kTo, c.kind, 50);
        // Must stop the test on a mismatch, because the loop below indexes both lists by the size
        // of one.
        ASSERT_EQ(lines.size(), c.expected.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i].From, c.expected[i].From);
            EXPECT_EQ(lines[i].To, c.expected[i].To);
            EXPECT_EQ(hex(lines[i].Color), hex(c.expected[i].Color));
        }
    }
}

// Here n = 4 and there are 10 lines: 0 to 4 go from kFrom to kTo, 5 to 9 go back. The way back
// swaps the colours and takes 100 - density, so density 20 becomes 80 there. Density 50 is its own
// mirror and would not show a missing swap, hence 20 and 90 beside it.
TEST(GradientLines, theSecondDiagonalPassMirrorsTheDensity)
{
    const TRect r {0, 0, 6, 3};
    const int n = (6 + 3) / 2;
    for (int density : {20, 50, 90}) {
        SCOPED_TRACE(density);
        const std::vector<TGradientLine> lines
            = GradientLines(r, kFrom, kTo, gkDiagRightDown, density);
        ASSERT_EQ(lines.size(), size_t(2 * n + 2));
        for (int i = 0; i <= n; ++i)
            EXPECT_EQ(hex(lines[size_t(i)].Color), hex(GradientColor(kFrom, kTo, n, i, density)));
        for (int j = n + 1; j <= 2 * n + 1; ++j)
            EXPECT_EQ(hex(lines[size_t(j)].Color),
                hex(GradientColor(kTo, kFrom, n, j - n - 1, 100 - density)));
    }
}

TEST(GradientLines, badRectanglesDrawNothingOutside)
{
    for (int kind = gkNone; kind <= gkCornerLeftBottom; ++kind) {
        SCOPED_TRACE(kind);
        // Right below Left, Bottom below Top, and both at once: each must give an empty list.
        for (const TRect &r : {TRect {5, 5, 4, 9}, TRect {5, 5, 9, 4}, TRect {5, 5, 3, 2}})
            EXPECT_TRUE(GradientLines(r, kFrom, kTo, TGradientKind(kind), 50).empty());
        // One pixel wide or high, and densities outside 0..100: every drawn pixel inside.
        for (const TRect &r :
            {TRect {5, 5, 5, 9}, TRect {5, 5, 9, 5}, TRect {5, 5, 5, 5}, TRect {5, 5, 6, 12}}) {
            // -128 and 127 are the ends of a signed byte; the colour tests pin that such densities
            // are taken as 0 and 100.
            for (int density : {-128, 0, 50, 100, 127}) {
                for (const TGradientLine &line :
                    GradientLines(r, kFrom, kTo, TGradientKind(kind), density)) {
                    // Steps back one pixel from To towards From on each axis, the comparisons
                    // counting as 0 or 1. For (10, 20) to (11, 19) this gives (10, 20), a line of
                    // one pixel. With both end pixels inside the rectangle, the straight line
                    // between them is inside too.
                    const TPoint last {
                        line.To.X - (line.To.X > line.From.X) + (line.To.X < line.From.X),
                        line.To.Y - (line.To.Y > line.From.Y) + (line.To.Y < line.From.Y)};
                    for (const TPoint p : {line.From, last}) {
                        EXPECT_TRUE(
                            p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom)
                            << "(" << p.X << ", " << p.Y << ") density " << density;
                    }
                }
            }
        }
    }
}

// Fills through the canvas into an image of the rectangle (inclusive) and a margin of one pixel
// in a colour no gradient here makes.
class GradientFills : public testing::Test
{
protected:
    static constexpr TColor kMargin = 0x00FF00;
    // A grey ramp: red, green and blue always equal, never the margin's lime.
    static constexpr TColor kColor1 = 0x101010;
    // The ramp spans 0xF0 - 0x10 = 224 levels. At density 50 and the largest step count used here,
    // 14, neighbouring steps still differ by 16, so a line placed one step off changes the colour.
    static constexpr TColor kColor2 = 0xF0F0F0;

    // The rectangle (0, 0, w, h) drawn at (1, 1).
    QImage draw(int w, int h, const std::function<void(TCanvas &, TRect)> &paint)
    {
        // An inclusive width of w covers w + 1 columns, and the margin adds one on each side. For
        // w = 10 the image has 13 columns: the rectangle takes 1 to 11, the margin 0 and 12.
        QImage image(w + 3, h + 3, QImage::Format_RGB32);
        image.fill(ColorToQColor(kMargin));
        TCanvas canvas;
        canvas.setImage(&image);
        // A colour outside the grey ramp, so a fill that leaves its last line colour in the pen is
        // caught after paint returns.
        canvas.Pen()->SetColor(0x123456);
        paint(canvas, TRect {1, 1, 1 + w, 1 + h});
        EXPECT_EQ(hex(canvas.Pen()->Color()), hex(0x123456)) << "the pen keeps its colour";
        return image;
    }
    QImage fill(int w, int h, TGradientKind kind, int density = 50)
    {
        // Capturing by reference is sound because draw runs the lambda before it returns.
        return draw(w, h, [&](TCanvas &canvas, TRect r) {
            DrawGradient(&canvas, r, kColor1, kColor2, kind, density);
        });
    }
    // The pixel at (x, y) of the rectangle.
    static TColor at(const QImage &image, int x, int y)
    {
        // Undoes the shift by one that draw applies, so the tests count from the rectangle's own
        // corner.
        return QColorToColor(image.pixelColor(x + 1, y + 1));
    }
    // ASSERT_EQ leaves only this helper: the first wrong pixel is reported and the calling test
    // goes on. The same holds for expectEachPixel.
    static void expectMarginUntouched(const QImage &image)
    {
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1) {
                    ASSERT_EQ(hex(QColorToColor(image.pixelColor(x, y))), hex(kMargin))
                        << "margin at (" << x << ", " << y << ")";
                }
            }
        }
    }
    // Every pixel of the inclusive rectangle against the colour the rule gives.
    static void expectEachPixel(
        const QImage &image, int w, int h, const std::function<TColor(int, int)> &expected)
    {
        // The bounds are inclusive, so a rectangle of w by h has (w + 1) * (h + 1) pixels to
        // check.
        for (int x = 0; x <= w; ++x) {
            for (int y = 0; y <= h; ++y)
                ASSERT_EQ(hex(at(image, x, y)), hex(expected(x, y)))
                    << "(" << x << ", " << y << ")";
        }
    }
    // Expected colours come from GradientColor itself, whose arithmetic the GradientColors tests
    // pin with literal values. What is tested with them here is which step lands on which pixel.
    static TColor step(int n, int i, int density = 50)
    {
        return GradientColor(kColor1, kColor2, n, i, density);
    }
    // The returning half of a two-way gradient: step 0 is Color2 and step n is Color1. The density
    // is mirrored to match, so a caller passes the same density as for step.
    static TColor back(int n, int i, int density = 50)
    {
        return GradientColor(kColor2, kColor1, n, i, 100 - density);
    }
};

TEST_F(GradientFills, eachKindPaintsItsStepsAcrossTheWholeRectangleAndNothingOutside)
{
    // (0, 0, 10, 4): W = 10, H = 4; the diagonal kinds on 10 x 5, where W + H is odd and both
    // far corners come back to Color1.
    struct Case
    {
        const char *name;
        TGradientKind kind;
        int w;
        int h;
        std::function<TColor(int, int)> expected;
    };
    // Each rule gives the step number of a pixel, and the count in step or back is the N of that
    // kind: W or H for straight lines, W + H for diagonals, the smaller side for corners. The
    // centre square has no row here; its pixels are checked by name in the next test.
    const Case cases[] = {
        {"horizontal: column i in step i, column 10 included", gkHorizontal, 10, 4,
            [](int x, int) { return step(10, x); }},
        {"vertical: row i in step i, row 4 included", gkVertical, 10, 4,
            [](int, int y) { return step(4, y); }},
        {"right down: from the top-left corner", gkRightDown, 10, 4,
            [](int x, int y) { return step(14, x + y); }},
        {"right up: from the bottom-left corner", gkRightUp, 10, 4,
            [](int x, int y) { return step(14, x + 4 - y); }},
        {"diagonal right down: Color1 bottom-left and top-right, Color2 in the middle",
            gkDiagRightDown, 10, 5,
            [](int x, int y) {
                // s counts the diagonals from the bottom-left corner: 0 at (0, 5) and 15 at (10,
                // 0). With n = (10 + 5) / 2 = 7, the values 0 to 7 climb to Color2 and 8 to 15
                // return, ending in back(7, 7) = Color1.
                const int s = x + 5 - y;
                return s <= 7 ? step(7, s) : back(7, s - 8);
            }},
        {"diagonal right up: Color1 top-left and bottom-right", gkDiagRightUp, 10, 5,
            [](int x, int y) {
                // The same count, started from the top-left corner: 0 at (0, 0) and 15 at (10, 5).
                const int s = x + y;
                return s <= 7 ? step(7, s) : back(7, s - 8);
            }},
        {"corner left top: Color1 along the left and top edges", gkCornerLeftTop, 10, 4,
            [](int x, int y) { return step(4, std::min(x, y)); }},
        {"corner right top", gkCornerRightTop, 10, 4,
            [](int x, int y) { return step(4, std::min(10 - x, y)); }},
        {"corner right bottom", gkCornerRightBottom, 10, 4,
            [](int x, int y) { return step(4, std::min(10 - x, 4 - y)); }},
        {"corner left bottom", gkCornerLeftBottom, 10, 4,
            [](int x, int y) { return step(4, std::min(x, 4 - y)); }},
        {"centre horizontal: halves meeting in Color2 at columns 5 and 6", gkCenterHor, 10, 4,
            [](int x, int) { return x <= 5 ? step(5, x) : back(4, x - 6); }},
        {"centre vertical: halves meeting in Color2 at rows 2 and 3", gkCenterVer, 10, 4,
            [](int, int y) { return y <= 2 ? step(2, y) : back(1, y - 3); }},
        {"centre rhomb: four quarters, Color1 in the corners", gkCenterRhomb, 10, 4,
            [](int x, int y) {
                // Columns split into 0 to 5 and 6 to 10, rows into 0 to 2 and 3 to 4. Each quarter
                // is a diagonal fill with N as the sum of its own width and height: 5 + 2 = 7
                // here, then 4 + 2 = 6, 5 + 1 = 6 and 4 + 1 = 5.
                if (x <= 5 && y <= 2)
                    return step(7, x + y);
                // The upper right quarter starts in Color2 at (6, 2) and reaches Color1 at (10,
                // 0), where (10 - 6) + (2 - 0) = 6 is its last step.
                if (x >= 6 && y <= 2)
                    return back(6, (x - 6) + (2 - y));
                if (x <= 5)
                    return step(6, x + (4 - y));
                // From Color2 at (6, 3) to Color1 at (10, 4), where 4 + 1 = 5 is the last step.
                return back(5, (x - 6) + (y - 3));
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = fill(c.w, c.h, c.kind);
        expectMarginUntouched(image);
        expectEachPixel(image, c.w, c.h, c.expected);
        // Both colours show.
        bool first = false;
        bool second = false;
        for (int x = 0; x <= c.w; ++x) {
            for (int y = 0; y <= c.h; ++y) {
                first = first || at(image, x, y) == kColor1;
                second = second || at(image, x, y) == kColor2;
            }
        }
        // Guards the table as well as the fill: a rule and a fill that both stopped one step short
        // would agree on every pixel but miss an end colour.
        EXPECT_TRUE(first && second);
    }
}

// Compares with the two colours directly instead of with GradientColor, so these checks hold apart
// from the colour arithmetic.
TEST_F(GradientFills, namedPixelsOfTheCentreAndSquareKinds)
{
    const QImage hor = fill(10, 4, gkCenterHor);
    for (int y = 0; y <= 4; ++y) {
        EXPECT_EQ(at(hor, 0, y), kColor1);
        EXPECT_EQ(at(hor, 5, y), kColor2);
        EXPECT_EQ(at(hor, 6, y), kColor2);
        EXPECT_EQ(at(hor, 10, y), kColor1);
    }
    const QImage rhomb = fill(10, 4, gkCenterRhomb);
    for (const auto &[x, y] :
        {std::pair {0, 0}, std::pair {10, 0}, std::pair {0, 4}, std::pair {10, 4}})
        EXPECT_EQ(at(rhomb, x, y), kColor1) << x << ", " << y;
    for (const auto &[x, y] :
        {std::pair {5, 2}, std::pair {6, 2}, std::pair {5, 3}, std::pair {6, 3}})
        EXPECT_EQ(at(rhomb, x, y), kColor2) << x << ", " << y;
    // N = min(10 div 2 + 1, 4 div 2) = 2, so there are three nested rings. Ring 0 is the border in
    // Color1, and ring 2 shrinks to row 2, columns 2 to 8, in Color2.
    const QImage square = fill(10, 4, gkCenterSquare);
    expectMarginUntouched(square);
    for (int x = 0; x <= 10; ++x) {
        EXPECT_EQ(at(square, x, 0), kColor1);
        EXPECT_EQ(at(square, x, 4), kColor1);
    }
    for (int y = 0; y <= 4; ++y) {
        EXPECT_EQ(at(square, 0, y), kColor1);
        EXPECT_EQ(at(square, 10, y), kColor1);
    }
    for (int x = 2; x <= 8; ++x)
        EXPECT_EQ(at(square, x, 2), kColor2) << x;
}

// A gradient covers its right and bottom edges, but a fill in one colour does not. For the 10 by 4
// rectangle, column 10 and row 4 must therefore keep the margin's colour.
TEST_F(GradientFills, plainFillsLeaveOutTheRightAndBottomEdges)
{
    struct Case
    {
        const char *name;
        TGradientKind kind;
        TColor color1;
        TColor color2;
        TColor expected;
    };
    const Case cases[] = {
        {"none: the canvas's brush", gkNone, kColor1, kColor2, 0x445566},
        {"equal colours, a gradient kind", gkHorizontal, kColor2, kColor2, kColor2},
        {"equal colours, a compound kind", gkCenterRhomb, kColor1, kColor1, kColor1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = draw(10, 4, [&](TCanvas &canvas, TRect r) {
            // Set for every row, so the rows with equal colours also show that the gradient's
            // colour is used and not the brush's.
            canvas.Brush()->SetColor(0x445566);
            DrawGradient(&canvas, r, c.color1, c.color2, c.kind, 50);
        });
        expectMarginUntouched(image);
        expectEachPixel(
            image, 10, 4, [&](int x, int y) { return x < 10 && y < 4 ? c.expected : kMargin; });
    }
}

TEST_F(GradientFills, invertedAndThinRectanglesStayInside)
{
    for (int kind = gkNone; kind <= gkCornerLeftBottom; ++kind) {
        SCOPED_TRACE(kind);
        // Inverted: nothing at all.
        const QImage inverted = draw(4, 4, [&](TCanvas &canvas, TRect) {
            // The first rectangle has Right below Left, the second Bottom below Top. Both lie
            // within the image, so any drawing would show as a pixel that is no longer lime.
            DrawGradient(&canvas, TRect {4, 2, 2, 4}, kColor1, kColor2, TGradientKind(kind), 50);
            DrawGradient(&canvas, TRect {2, 4, 4, 2}, kColor1, kColor2, TGradientKind(kind), 50);
        });
        expectMarginUntouched(inverted);
        expectEachPixel(inverted, 4, 4, [](int, int) { return kMargin; });
        // One pixel wide: nothing left or right of the column.
        const QImage thin = draw(0, 6, [&](TCanvas &canvas, TRect r) {
            canvas.Brush()->SetColor(kColor1);
            DrawGradient(&canvas, r, kColor1, kColor2, TGradientKind(kind), 50);
        });
        expectMarginUntouched(thin);
    }
}

} // namespace kiv::gradient_test
