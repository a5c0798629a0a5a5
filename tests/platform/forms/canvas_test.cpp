/*
 * Checks, pixel by pixel, what canvas calls leave on an image, and what a panel's bevels and a
 * masked image list produce. The fixture lets a canvas paint through a QPainter on a small white
 * image; a test draws, calls done() to finish painting, and then counts or samples pixels of the
 * returned copy. The two tests at the end work without the fixture: one grabs the widget of a
 * shown panel, the other reads back an image stored in a list.
 */
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/graphics/tbrush.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/forms/graphics/tpen.h"
#include "platform/forms/graphics/trasterimage.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/tcolor.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// A white image with a canvas painting on it.
class CanvasPaint : public ::testing::Test
{
protected:
    CanvasPaint()
        : m_image(40, 30, QImage::Format_ARGB32)
    {
        // A new QImage has uninitialised pixels, so without the fill the pixel counts would depend
        // on leftover memory.
        m_image.fill(Qt::white);
        m_painter.begin(&m_image);
        m_canvas.setPainter(&m_painter);
    }
    // Takes the painter from the canvas before ending it, so that the canvas is not left with a
    // painter that can no longer paint. Call it after the last drawing call.
    QImage done()
    {
        m_canvas.setPainter(nullptr);
        m_painter.end();
        return m_image;
    }
    // The pixels of the colour, as a set of points.
    static QList<QPoint> pixelsOf(const QImage &image, QColor color)
    {
        QList<QPoint> points;
        // rgb() leaves alpha out of the comparison, and a pixel blended with its surroundings does
        // not match.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).rgb() == color.rgb())
                    points.append({x, y});
        return points;
    }
    // True for an empty list as well, so a caller has to check the number of points too.
    static bool inside(const QList<QPoint> &points, const QRect &rect)
    {
        for (const QPoint &p : points)
            if (!rect.contains(p))
                return false;
        return true;
    }

    // Members are destroyed in reverse order: the canvas, then the painter, then the image. A
    // painter must not outlive the image it paints on.
    QImage m_image;
    QPainter m_painter;
    TCanvas m_canvas;
};

TEST_F(CanvasPaint, fillRectExcludesTheRightAndBottomEdges)
{
    m_canvas.Brush()->SetColor(clRed);
    m_canvas.FillRect({2, 3, 10, 8});
    const QList<QPoint> red = pixelsOf(done(), Qt::red);
    // The rectangle is left, top, right, bottom: 10 - 2 = 8 columns by 8 - 3 = 5 rows.
    EXPECT_EQ(red.size(), 8 * 5);
    // A QRect made from two points includes both, hence 9 and 7 rather than 10 and 8.
    EXPECT_TRUE(inside(red, QRect(QPoint(2, 3), QPoint(9, 7))));
}

TEST_F(CanvasPaint, frameRectDrawsOnlyTheBorder)
{
    m_canvas.Brush()->SetColor(clBlue);
    m_canvas.FrameRect({2, 2, 12, 10});
    const QImage image = done();
    const QList<QPoint> blue = pixelsOf(image, Qt::blue);
    // The frame is one pixel thick around 10 by 8 pixels: two rows of 10, and two columns of 8 - 2
    // = 6 so that the corners count once.
    EXPECT_EQ(blue.size(), 2 * 10 + 2 * 6);
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(11, 9), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(6, 5), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(12, 10), QColor(Qt::white));
}

TEST_F(CanvasPaint, lineToLeavesOutItsEndPoint)
{
    m_canvas.Pen()->SetColor(clBlack);
    m_canvas.MoveTo(5, 5);
    m_canvas.LineTo(15, 5);
    m_canvas.MoveTo(20, 2);
    m_canvas.LineTo(20, 12);
    const QImage image = done();
    const QList<QPoint> black = pixelsOf(image, Qt::black);
    // Ten pixels for each line: x from 5 to 14, and y from 2 to 11.
    EXPECT_EQ(black.size(), 20);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(14, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(15, 5), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(20, 12), QColor(Qt::white));
    // The pen still moves to the end point that it left unpainted.
    EXPECT_EQ(m_canvas.PenPos(), (TPoint {20, 12}));
}

TEST_F(CanvasPaint, aClearPenDrawsNothing)
{
    m_canvas.Pen()->SetStyle(psClear);
    // With the brush clear too, Rectangle has neither an outline nor an interior to paint.
    m_canvas.Brush()->SetStyle(bsClear);
    m_canvas.MoveTo(0, 0);
    m_canvas.LineTo(30, 20);
    m_canvas.Rectangle(2, 2, 20, 20);
    const QImage image = done();
    EXPECT_EQ(pixelsOf(image, Qt::white).size(), image.width() * image.height());
}

TEST_F(CanvasPaint, textRectLeavesNoInkOutsideItsRectangle)
{
    m_canvas.Brush()->SetStyle(bsClear);
    m_canvas.Font()->SetColor(clBlack);
    m_canvas.Font()->SetHeight(-20);
    const TRect clip {5, 5, 25, 15};
    // The text starts above and left of the clip and, at a height of 20, is taller than its 10
    // rows, so unclipped ink would show outside.
    m_canvas.TextRect(clip, 0, 0, u"ЖЖЖЖЖЖ"_s);
    const QImage image = done();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Antialiased greys count as ink here, which a search for pure black would miss.
            if (image.pixelColor(x, y) == QColor(Qt::white))
                continue;
            ++ink;
            EXPECT_TRUE(clip.Contains({x, y})) << x << "," << y;
        }
    // Without any ink the loop above would pass without having checked a thing.
    EXPECT_GT(ink, 0);
}

TEST(CanvasControls, aPanelsBevelsUseThePalettesHighlightAndShadow)
{
    OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
    TPanel *panel = TPanel::Create(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 40, 30);
    panel->SetColor(clWhite);
    form->Show();
    const QImage image = panel->Handle()->grab().toImage();
    // The coordinates below assume one image pixel for one widget pixel.
    ASSERT_EQ(image.size(), QSize(40, 30));
    const QColor highlight = ColorToQColor(clBtnHighlight);
    const QColor shadow = ColorToQColor(clBtnShadow);
    // With equal colours a raised bevel could not be told from a lowered one.
    ASSERT_NE(highlight, shadow);
    // Raised: light at the top and left, shadow at the bottom and right.
    EXPECT_EQ(image.pixelColor(5, 0), highlight);
    EXPECT_EQ(image.pixelColor(0, 5), highlight);
    EXPECT_EQ(image.pixelColor(5, 29), shadow);
    EXPECT_EQ(image.pixelColor(39, 5), shadow);
    EXPECT_EQ(image.pixelColor(20, 15), QColor(Qt::white));
}

TEST(CanvasControls, anImageListsMaskColourPixelsAreTransparent)
{
    TBitmap bitmap;
    bitmap.SetSize(16, 16);
    bitmap.Canvas()->Brush()->SetColor(clOlive);
    bitmap.Canvas()->FillRect({0, 0, 16, 16});
    bitmap.Canvas()->Brush()->SetColor(clRed);
    // Red covers 4 to 7 both ways, so (5, 5) is red while the corners keep the mask colour.
    bitmap.Canvas()->FillRect({4, 4, 8, 8});
    OwnedPtr<TImageList> list(TImageList::Create(nullptr));
    list->SetWidth(16);
    list->SetHeight(16);
    ASSERT_EQ(list->AddMasked(&bitmap, clOlive), 0);
    const QImage &stored = list->image(0);
    EXPECT_EQ(stored.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(stored.pixelColor(15, 15).alpha(), 0);
    // QColor's comparison includes alpha, so the red pixel must also be opaque.
    EXPECT_EQ(stored.pixelColor(5, 5), QColor(Qt::red));
}

} // namespace
} // namespace kiv
