/*
 * Paints a shown grid into an image and checks where colours and dark pixels end up. The probe
 * grid hands each cell to onDraw, where a test calls the drawing method it is interested in and
 * keeps the cell's rectangle; the rectangle is valid only after render has run. Edges and pictures
 * are checked by exact colour, texts by the position or the amount of their ink. The last test
 * draws a whole grid with titles, glyphs, pictures and each of the formats, and saves the image.
 */
#include "controls/text/ttexttitle.h"
#include "controls/text/ttextvector.h"
#include "controls/text/ttextvectors.h"
#include "controlstesting.h"
#include "foundation/kivsys.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/forms/graphics/trasterimage.h"
#include "support/testenv.h"

#include <QAbstractScrollArea>
#include <QDir>

namespace kiv::textgridpaint_test {
using namespace Qt::StringLiterals;

QColor qcolor(TColor color)
{
    return ColorToQColor(color);
}

// The background colour inside the glyph pictures. It has to be left out when a glyph is drawn, so
// no painted cell may show it.
const QColor kOlive(0x80, 0x80, 0x00);

// A shown text grid on a form, painted into an image; the cells draw what onDraw says. Real
// fonts: these tests look at where things are drawn, never at glyph shapes.
class TextGridPaint : public ::testing::Test
{
protected:
    // Registers the control classes itself, as this fixture does not derive from the controls
    // fixture. Border and scroll bars are switched off, so cell rectangles can be used directly as
    // positions in the viewport's image.
    void SetUp() override
    {
        RegisterControlsClasses();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetName(u"PaintForm"_s);
        form->SetBounds(0, 0, 560, 320);
        grid = TProbeTextGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetName(u"Grid"_s);
        grid->SetBorderStyle(bsNone);
        grid->SetScrollBars(ssNone);
        grid->SetBounds(0, 0, 520, 300);
        grid->SetColCount(4);
        grid->SetRowCount(9);
        grid->SetDefaultColWidth(60);
        grid->SetDefaultRowHeight(20);
        grid->SetParent(form.get());
        form->Show();
        // Lets the pending show and resize events run, so that the viewport has its final size
        // before the first render.
        QCoreApplication::processEvents();
    }
    // The form and its grid go first, while their classes are still registered.
    void TearDown() override
    {
        form.reset();
        UnregisterControlsClasses();
    }

    QImage render() const
    {
        QWidget *viewport = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
        QImage image(viewport->size(), QImage::Format_RGB32);
        // A spot that is not painted stays magenta, with a lightness of 127. That is above the ink
        // limit of 110, so it does not count as text.
        image.fill(Qt::magenta);
        viewport->render(&image);
        return image;
    }
    // The columns where a pixel darker than the cell's colours lies (text or glyph ink).
    static std::vector<int> inkColumns(const QImage &image, const TRect &rect)
    {
        std::vector<int> columns;
        for (int x = rect.Left; x < rect.Right; ++x) {
            for (int y = rect.Top; y < rect.Bottom; ++y) {
                // One dark pixel is enough for a column, and the inner loop ends there. Each
                // column appears at most once and in rising order, so front and back are the left
                // and right ends of the ink.
                if (image.pixelColor(x, y).lightness() < 110) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    }

    // The pixels darker than the cell's colours (text or glyph ink).
    static int inkCount(const QImage &image, const TRect &rect)
    {
        int count = 0;
        // Adds one for each dark pixel. Unlike the columns, this number does not depend on where
        // in the cell the text stands.
        for (int y = rect.Top; y < rect.Bottom; ++y)
            for (int x = rect.Left; x < rect.Right; ++x)
                count += image.pixelColor(x, y).lightness() < 110;
        return count;
    }

    OwnedPtr<TForm> form;
    TProbeTextGrid *grid = nullptr;
};

TEST_F(TextGridPaint, aRaisedFixedCellHasLightTopLeftAndDarkBottomRightEdges)
{
    TRect inner;
    TRect cell;
    // Called for every cell during render, so all but the top left one are turned away. Drawing
    // changes the rectangle it is given, so the cell is kept separately from the inner part.
    grid->onDraw = [&](TProbeTextGrid &g, int col, int row, const TRect &rect) {
        if (col != 0 || row != 0)
            return;
        cell = rect;
        inner = rect;
        int measured = 0;
        // Index -1 means no glyph, which leaves the frame and the fill.
        g.DrawCellImage(inner, g.FixedFormat(), -1, -1, g.Glyphs(), measured, 0, 0);
    };
    const QImage image = render();
    ASSERT_EQ(cell.Width(), 60);
    ASSERT_EQ(cell.Height(), 20);
    const TColor face = grid->FixedFormat()->Color();
    const QColor light = qcolor(LightenColor(face));
    const QColor dark = qcolor(DarkenColor(face));
    // The points lie in the middle of each edge, away from the corners where a light and a dark
    // line meet. Right and Bottom are just outside the cell, hence the - 1 on those sides.
    EXPECT_EQ(image.pixelColor(cell.Left, cell.Top + 10), light) << "left";
    EXPECT_EQ(image.pixelColor(cell.Left + 30, cell.Top), light) << "top";
    EXPECT_EQ(image.pixelColor(cell.Right - 1, cell.Top + 10), dark) << "right";
    EXPECT_EQ(image.pixelColor(cell.Left + 30, cell.Bottom - 1), dark) << "bottom";
    EXPECT_EQ(image.pixelColor(cell.Left + 30, cell.Top + 10), qcolor(face)) << "inside";
    // The frame takes one pixel on each side, so a cell of 60 by 20 leaves 58 by 18 for the
    // content. Text drawn into the whole cell would run over the edges.
    EXPECT_EQ(inner, (TRect {cell.Left + 1, cell.Top + 1, cell.Right - 1, cell.Bottom - 1}));
}

TEST_F(TextGridPaint, aCellWithoutBevelHasNoFrame)
{
    TRect inner;
    TRect cell;
    grid->onDraw = [&](TProbeTextGrid &g, int col, int row, const TRect &rect) {
        if (col != 1 || row != 1)
            return;
        cell = rect;
        inner = rect;
        int measured = 0;
        g.DrawCellImage(inner, g.Format(), -1, -1, g.Glyphs(), measured, 0, 0);
    };
    const QImage image = render();
    const QColor fill = qcolor(grid->Format()->Color());
    // Two opposite corners and a point on the left and bottom edges must show the plain fill.
    // Without a bevel the rectangle also keeps its full size.
    for (const QPoint p : {QPoint(cell.Left, cell.Top), QPoint(cell.Right - 1, cell.Bottom - 1),
             QPoint(cell.Left, cell.Top + 10), QPoint(cell.Left + 30, cell.Bottom - 1)})
        EXPECT_EQ(image.pixelColor(p), fill) << p.x() << "," << p.y();
    EXPECT_EQ(inner, cell);
}

TEST_F(TextGridPaint, aSortedTitleShowsItsGlyphAtTheRightAndItsCaptionLeftJustified)
{
    // Wide enough to leave a clear gap between a short caption and the glyph.
    grid->SetDefaultColWidth(120);
    auto *vector = static_cast<TTextVector *>(grid->Vectors()->Add());
    vector->Title()->SetCaption(u"Имя"_s);
    TRect cell;
    grid->onDraw = [&](TProbeTextGrid &g, int col, int row, const TRect &rect) {
        if (col != 1 || row != 0)
            return;
        cell = rect;
        TTextTitle *title = vector->Title();
        // Passes the title's own alignment, which is centred by default. With glyph 9 present the
        // caption must start at the left all the same, clear of the glyph's place.
        g.DrawTitleText(
            rect, g.FixedFormat(), title, title->Caption(), 9, -1, -1, title->Alignment());
    };
    const QImage image = render();
    const std::vector<int> ink = inkColumns(image, cell);
    ASSERT_FALSE(ink.empty());
    EXPECT_LE(ink.front(), cell.Left + 8) << "the caption starts at the left";
    EXPECT_GE(ink.back(), cell.Right - 16) << "the glyph sits at the right end";
    const int textEnd = cell.Left + 40;
    // With a width of 120 this looks at the columns from 41 to 102 within the cell. The caption
    // ends before them and the 16 pixel glyph starts after them, so ink there would mean that one
    // of the two is out of place.
    const bool gapBeforeGlyph = std::none_of(
        ink.begin(), ink.end(), [&](int x) { return x > textEnd && x < cell.Right - 17; });
    EXPECT_TRUE(gapBeforeGlyph) << "nothing between the caption and the glyph";
    // ASSERT ends the test at the first olive pixel; otherwise a wrong background would report
    // hundreds of them.
    for (int y = cell.Top; y < cell.Bottom; ++y)
        for (int x = cell.Left; x < cell.Right; ++x)
            ASSERT_NE(image.pixelColor(x, y), kOlive) << x << "," << y;
    // Where the glyph's olive background was, the cell's colour shows.
    EXPECT_EQ(
        image.pixelColor(cell.Right - 16, cell.Top + 3), qcolor(grid->FixedFormat()->Color()));
}

// The same right-justified text is drawn in both directions. It must touch the right side in a
// normal grid and the left side in a flipped one, with a few pixels allowed for the margin.
TEST_F(TextGridPaint, aFlippedGridDrawsRightAlignedTextLeftJustified)
{
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        grid->SetFlippedForTest(flipped);
        TRect cell;
        grid->onDraw = [&](TProbeTextGrid &g, int col, int row, const TRect &rect) {
            if (col != 2 || row != 2)
                return;
            cell = rect;
            // The colours are set before the fill that uses them, and the text comes last, as the
            // fill would cover it.
            g.SetCellColors(g.Format(), -1);
            g.Canvas()->FillRect(rect);
            g.DrawCellTextV(rect, g.Format(), u"12"_s, taRightJustify);
        };
        const QImage image = render();
        const std::vector<int> ink = inkColumns(image, cell);
        ASSERT_FALSE(ink.empty());
        if (flipped)
            EXPECT_LE(ink.front(), cell.Left + 5);
        else
            EXPECT_GE(ink.back(), cell.Right - 6);
    }
}

// A data cell keeps a glyph's place at its left even without a glyph. A text that does not fit
// beside it is cut at its end with "...": never shown without its first characters (a code
// of 100,01 read ".01" in a narrow column).
TEST_F(TextGridPaint, aTextTooWideForItsCellLosesItsEndNeverItsStart)
{
    auto *vector = static_cast<TTextVector *>(grid->Vectors()->Add());
    const QString text = u"100,01"_s;
    // The whole text, or its start with "..." (the very narrowest with fewer dots).
    QStringList shapes {text};
    // For a text of 6 characters this gives 6 starts with 3 to 0 dots each. With the whole text
    // that makes 25 shapes, the last of them empty.
    for (int n = int(text.size()) - 1; n >= 0; --n)
        for (int dots = 3; dots >= 0; --dots)
            shapes << text.left(n) + QString(dots, u'.');
    // The reference column is wide enough for each shape to be drawn whole.
    grid->SetColWidths(2, 200);
    form->SetBounds(0, 0, 560, 640);
    grid->SetBounds(0, 0, 520, 620);
    // One row for each shape, the title row and one to spare: 27 rows of 20 pixels, or 540 before
    // the grid lines. Form and grid were made taller for this, since a row outside the viewport
    // would not be painted.
    grid->SetRowCount(int(shapes.size()) + 2);
    for (int width = 24; width <= 90; width += 2) {
        SCOPED_TRACE(width);
        grid->SetColWidths(1, width);
        TRect cell;
        std::vector<TRect> references;
        grid->onDraw = [&](TProbeTextGrid &g, int col, int row, const TRect &rect) {
            if (col == 1 && row == 1) {
                cell = rect;
                g.DrawTextCell(rect, g.Format(), vector, text, -1, 0, -1, taRightJustify);
            } else if (col == 2 && row >= 1 && row <= int(shapes.size())) {
                // The list starts again with the first reference row, so a second paint of the
                // grid would not add the rectangles twice. Rows are expected from top to bottom,
                // which ties entry i to shape i.
                if (row == 1)
                    references.clear();
                references.push_back(rect);
                g.SetCellColors(g.Format(), -1);
                g.Canvas()->FillRect(rect);
                g.DrawCellTextV(rect, g.Format(), shapes[row - 1], taLeftJustify);
            }
        };
        const QImage image = render();
        // Fails if a reference row was not painted, before its missing rectangle can be used
        // below.
        ASSERT_EQ(references.size(), std::size_t(shapes.size()));
        const int shown = inkCount(image, cell);
        QStringList matching;
        for (std::size_t i = 0; i < references.size(); ++i)
            if (inkCount(image, references[i]) == shown)
                matching << shapes[int(i)];
        EXPECT_FALSE(matching.isEmpty())
            << "the cell shows neither the text nor its start: ink " << shown;
    }
}

// Four pictures of one colour each.
void fillImages(TCustomImageList *images)
{
    // The position in this array becomes the picture's number in the list, so picture 3 is the
    // fuchsia one.
    const TColor colours[] {clRed, clLime, clBlue, clFuchsia};
    for (const TColor colour : colours) {
        TBitmap bitmap;
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(qcolor(colour));
        bitmap.setImage(picture);
        images->Add(&bitmap, nullptr);
    }
}

TEST_F(TextGridPaint, anImageVectorDrawsThePictureOfItsNumberAndNoText)
{
    OwnedPtr<TImageList> images(TImageList::Create(static_cast<TComponent *>(nullptr)));
    fillImages(images.get());
    grid->SetImages(images.get());
    auto *vector = static_cast<TTextVector *>(grid->Vectors()->Add());
    // From here on the vector's text is taken as a picture number where it is one.
    vector->SetImageDisplay(true);
    struct Case
    {
        const char *name;
        QString text;
        bool picture;
        bool ink;
    };
    // The whole text has to be a number: "12a" does not count as 12 and is drawn as text. 99 and
    // -3 are numbers without a picture, and they leave the cell filled but empty instead of
    // showing their digits.
    const Case cases[] {{"3 draws picture 3", u"3"_s, true, false},
        {"12a is text", u"12a"_s, false, true},
        {"out of the list: fill only", u"99"_s, false, false},
        {"negative: fill only", u"-3"_s, false, false}, {"empty text", u""_s, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRect cell;
        grid->onDraw = [&](TProbeTextGrid &g, int col, int row, const TRect &rect) {
            if (col != 1 || row != 1)
                return;
            cell = rect;
            g.DrawTextCell(rect, g.Format(), vector, c.text, -1, 0, -1, taLeftJustify);
        };
        const QImage image = render();
        const QColor picture = qcolor(clFuchsia);
        // Half a picture width from the left and halfway down, so it lies inside a 16 pixel
        // picture drawn at the cell's left side.
        const QPoint inPicture(cell.Left + 8, (cell.Top + cell.Bottom) / 2);
        EXPECT_EQ(image.pixelColor(inPicture) == picture, c.picture);
        // The fuchsia picture has a lightness of 127 and is not taken for ink, so ink here means
        // that text was drawn.
        const std::vector<int> ink = inkColumns(image, cell);
        EXPECT_EQ(!ink.empty(), c.ink);
        EXPECT_EQ(image.pixelColor(cell.Right - 2, cell.Top + 1), qcolor(grid->Format()->Color()));
    }
    // The list is freed at the end of the test and the grid later, in TearDown. The grid lets go
    // of it first.
    grid->SetImages(nullptr);
}

// Calls the drawing methods directly, outside any paint. The fixed format has a raised bevel that
// would take a pixel from each side, so an unchanged rectangle shows that the methods returned at
// once.
TEST_F(TextGridPaint, anInvisibleGridDrawsNothing)
{
    grid->SetVisible(false);
    TRect rect {0, 0, 60, 20};
    grid->DrawCellFrame(rect, grid->FixedFormat());
    EXPECT_EQ(rect, (TRect {0, 0, 60, 20}));
    // Starts at 1 and not at 0, so that a method which cleared it would be noticed.
    int measured = 1;
    grid->DrawCellImage(rect, grid->FixedFormat(), 2, 0, grid->Glyphs(), measured, 0, 0);
    EXPECT_EQ(measured, 1) << "not even measured";
}

TEST_F(TextGridPaint, writesThePictureOfATextGrid)
{
    OwnedPtr<TImageList> images(TImageList::Create(static_cast<TComponent *>(nullptr)));
    fillImages(images.get());
    grid->SetImages(images.get());
    // One title row and then one row for each format.
    grid->SetRowCount(TTextGrid::kFormatCount + 1);
    grid->SetColWidths(0, 16);
    grid->SetColWidths(1, 150);
    grid->SetColWidths(2, 110);
    grid->SetColWidths(3, 60);
    const QString captions[] {u"Наименование товара на складе"_s, u"Кол-во"_s, u"Вид"_s};
    std::vector<TTextVector *> vectors;
    for (const QString &caption : captions) {
        auto *vector = static_cast<TTextVector *>(grid->Vectors()->Add());
        vector->Title()->SetCaption(caption);
        vectors.push_back(vector);
    }
    vectors[1]->SetAlignment(taRightJustify);
    vectors[1]->Title()->SetIndIndex(8);
    // Title 0 is too long for its column and also carries a glyph, so it shows a shortened caption
    // next to a glyph. Title 1 has the other sort glyph above right-justified numbers.
    vectors[0]->Title()->SetIndIndex(9);
    vectors[2]->SetImageDisplay(true);
    // One name for each format row. A further format needs a further name, as the row is used as
    // the index without a check.
    const QString names[] {u"Болт М8 оцинкованный с шайбой"_s, u"Гайка"_s, u"Шайба пружинная"_s,
        u"Винт"_s, u"Заклёпка вытяжная алюминиевая"_s, u"Дюбель"_s, u"Саморез"_s};
    grid->onDraw = [&](TProbeTextGrid &g, int col, int row, const TRect &rect) {
        // The leading column has no vector and has to be dealt with first: col - 1 would be -1
        // below.
        if (col == 0) {
            g.DrawFixedCell(rect, row == 0 ? g.FixedFormat() : g.SunkFixedFormat(), QString(),
                row == 2 ? TTextGrid::kGlyphArrow : -1, 0);
            return;
        }
        TTextVector *vector = vectors[std::size_t(col - 1)];
        if (row == 0) {
            TTextTitle *title = vector->Title();
            QString caption = title->Caption();
            int margin = 0;
            bool truncated = false;
            // FitText is given no font, so the canvas must have the title's font before the
            // caption is measured.
            g.Canvas()->SetFont(g.FixedFormat()->Font());
            // Keeps 16 pixels free for the glyph. The shortened text goes on to DrawTitleText in
            // place of the title's own caption, which is left unchanged.
            caption = g.FitText(caption, rect.Width() - 16, 0, margin, truncated);
            g.DrawTitleText(rect, g.FixedFormat(), title, caption, title->IndIndex(),
                title->IndOffset(), -1, title->Alignment());
            return;
        }
        if (row > TTextGrid::kFormatCount)
            return;
        // Row 1 shows format 0, row 2 format 1 and so on, so the picture has each look once.
        TTextFormat *state = g.GetFormat(row - 1);
        // Column 2 counts up in steps of 125, so row 3 shows 375. Column 3 goes round the four
        // pictures: rows 1 to 5 give 0, 1, 2, 3 and 0 again.
        const QString text = col == 1 ? names[row - 1]
            : col == 2                ? QString::number(row * 125)
                                      : QString::number((row - 1) % 4);
        g.DrawTextCell(rect, state, vector, text, -1, -1, -1, vector->Alignment());
    };
    const QImage image = render();
    // Looks at the whole image, so the arrow, both title glyphs and the pictures are covered at
    // once.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_NE(image.pixelColor(x, y), kOlive) << x << "," << y;
    const QString folder = kivtest::besideExecutable(KIV_CONTROLS_TEST_OUTPUT);
    QDir().mkpath(folder);
    // The image is there to be looked at. The test itself asks only that it could be saved, so a
    // changed look does not fail here.
    EXPECT_TRUE(image.save(folder + u"/text-grid.png"_s));
    grid->SetImages(nullptr);
}

} // namespace kiv::textgridpaint_test
