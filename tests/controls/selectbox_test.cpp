// The selection box on offscreen forms: where it places itself, and that it paints its eight
// grips and nothing between them.
#include "controls/selectbox.h"
#include "platform/classes/classbuilder.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>
#include <vector>

namespace kiv::selectbox_test {
using namespace Qt::StringLiterals;

// Hears the box's resizes, with whether its canvas was locked then.
class TBoxForm : public TForm
{
    KIV_CLASS(TBoxForm, TForm)

public:
    void BoxResize(TObject *sender)
    {
        const auto *box = static_cast<TSelectBox *>(sender);
        // The values are copied at once, because the box changes size again before the test looks
        // at them.
        sizes.push_back({box->Width(), box->Height(), box->Canvas()->LockCount()});
    }
    struct Size
    {
        int width;
        int height;
        int locks;
        friend bool operator==(const Size &, const Size &) = default;
    };
    std::vector<Size> sizes;

protected:
    using TForm::TForm;
};

// Runs three rounds, because handling one batch of events can post further ones, such as the
// paints that follow a resize.
void selectbox_settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

TEST(SelectBox, startsAsAFrameOfWhiteToBlueRhombs)
{
    OwnedPtr<TSelectBox> box(TSelectBox::Create(nullptr));
    EXPECT_EQ(box->BorderStyle(), bsNone);
    EXPECT_EQ(box->BorderWidth(), 6);
    EXPECT_EQ(box->BevelInner(), bvNone);
    EXPECT_EQ(box->BevelOuter(), bvNone);
    // A TColor keeps blue in its high byte, so 0xFF0000 is the blue of the test's name and not
    // red.
    EXPECT_EQ(box->Color(), 0xFF0000);
    EXPECT_EQ(box->Color1(), 0xFFFFFF);
    EXPECT_EQ(box->Color2(), 0xFF0000);
    EXPECT_EQ(box->GradKind(), gkCenterRhomb);
    EXPECT_EQ(box->GradDensityPercent(), 50);
    EXPECT_EQ(box->HotColor1(), 0xFFFFFF);
    EXPECT_EQ(box->HotColor2(), 0x30CF30);
    EXPECT_EQ(box->HotColor(), clNone);
    EXPECT_EQ(box->HotFontColor(), clNone);
    EXPECT_TRUE(box->RoundBlock());
    box->SetRoundBlock(false);
    EXPECT_FALSE(box->RoundBlock());

    // The lookup by name proves that each property is published in the class information, not
    // merely that an accessor exists.
    for (const QString &name :
        {u"RoundBlock"_s, u"Anchors"_s, u"BorderWidth"_s, u"Color"_s, u"Constraints"_s,
            u"Enabled"_s, u"PopupMenu"_s, u"ShowHint"_s, u"TabOrder"_s, u"TabStop"_s, u"Visible"_s,
            u"DragMode"_s, u"OnClick"_s, u"OnDblClick"_s, u"OnMouseDown"_s, u"OnMouseMove"_s,
            u"OnMouseUp"_s, u"OnDragDrop"_s, u"OnDragOver"_s, u"OnEndDrag"_s, u"OnStartDrag"_s,
            u"OnEnter"_s, u"OnExit"_s, u"OnResize"_s, u"GradKind"_s})
        EXPECT_NE(TSelectBox::classInfo()->findProperty(name), nullptr) << name.toStdString();
}

TEST(SelectBox, placesItselfOnOrAroundARectangleFromNothing)
{
    struct Case
    {
        const char *name;
        bool surround;
        int borderWidth;
        TRect given;
        TRect expected;
    };
    // Around a rectangle the box moves out by half the border in whole pixels and grows by the
    // full border. Border 5 takes 10, 20 to 8, 18 and 30 x 40 to 35 x 45, which leaves 2 pixels at
    // the left and top and 3 at the right and bottom.
    const Case cases[] = {
        {"around, border 8: 4 out on each side", true, 8, TRect::ofBounds(10, 20, 30, 40),
            TRect::ofBounds(6, 16, 38, 48)},
        {"around, border 5: 2 out, 5 larger", true, 5, TRect::ofBounds(10, 20, 30, 40),
            TRect::ofBounds(8, 18, 35, 45)},
        {"around, border 6", true, 6, TRect::ofBounds(100, 50, 200, 80),
            TRect::ofBounds(97, 47, 206, 86)},
        {"on the rectangle", false, 8, TRect::ofBounds(10, 20, 30, 40),
            TRect::ofBounds(10, 20, 30, 40)},
    };
    OwnedPtr<TBoxForm> form(TForm::CreateNew<TBoxForm>(nullptr));
    form->SetBounds(0, 0, 400, 300);
    TSelectBox *box = TSelectBox::Create(form.get());
    box->SetParent(form.get());
    // Neither side starts at zero, so shrinking the box to nothing gives one resize for the width
    // and one for the height.
    box->SetBounds(50, 60, 70, 80);
    form->Show();
    // Bound only now, so the resizes from setting up and showing the form are not recorded.
    box->OnResize = MakeMethod<&TBoxForm::BoxResize>(form.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        box->SetBorderWidth(c.borderWidth);
        // Cleared after the border width is set, so that only the placement itself is counted.
        form->sizes.clear();
        // The width goes to zero first, so the first recorded size still has the old height: 80 in
        // the first case, 48 in the second.
        const int height = box->Height();
        const TRect &g = c.given;
        if (c.surround)
            box->SurroundRect(g.Left, g.Top, g.Width(), g.Height());
        else
            box->PlaceAtRect(g.Left, g.Top, g.Width(), g.Height());
        EXPECT_EQ(box->BoundsRect(), c.expected);
        EXPECT_EQ(box->Handle()->geometry(), c.expected.toQRect());
        // The lock taken for the steps has to be released again, or later painting would still
        // find the canvas locked.
        EXPECT_EQ(box->Canvas()->LockCount(), 0);
        // Shrunk to nothing first, every step with the canvas locked.
        EXPECT_EQ(form->sizes,
            (std::vector<TBoxForm::Size> {{0, height, 1}, {0, 0, 1}, {c.expected.Width(), 0, 1},
                {c.expected.Width(), c.expected.Height(), 1}}));
    }
}

// A box over a label of a colour no grip paints: where no grip is, the label shows.
class SelectBoxOverLabel : public testing::Test
{
protected:
    // From white to blue the blue part stays full, while it is zero here, so no step of the grips'
    // gradient can equal this colour.
    static constexpr TColor kLabel = 0x00FFFF;

    void SetUp() override
    {
        form->SetBounds(0, 0, 300, 200);
        TLabel *label = TLabel::Create(form.get());
        label->SetParent(form.get());
        // Without automatic sizing the label keeps covering the whole form, and without
        // transparency it paints its own colour there.
        label->SetAutoSize(false);
        label->SetTransparent(false);
        label->SetColor(kLabel);
        label->SetBounds(0, 0, 300, 200);
        box = TSelectBox::Create(form.get());
        box->SetParent(form.get());
        form->Show();
    }

    // The window's pixels, and where the box's top-left corner is in them.
    QImage render(QPoint &origin)
    {
        selectbox_settle();
        QWidget *window = form->Handle();
        QImage image(window->size(), QImage::Format_RGB32);
        // A place that nothing paints stays magenta. That differs from the label's colour, so
        // between the grips it fails the comparison instead of passing for the label.
        image.fill(Qt::magenta);
        window->render(&image);
        origin = box->Handle()->mapTo(window, QPoint(0, 0));
        return image;
    }

    OwnedPtr<TForm> form {TForm::CreateNew<TForm>(nullptr)};
    // Created with the form as its owner, so it goes away with the form and must not be deleted
    // here.
    TSelectBox *box = nullptr;
};

TEST_F(SelectBoxOverLabel, paintsEightGripsInTheBoxsColoursAndNothingBetween)
{
    struct Case
    {
        const char *name;
        int width;
        int height;
        int borderWidth;
        TGradientKind kind;
        std::vector<int> xs;
        std::vector<int> ys;
        // A gradient grip paints its right and bottom edges too.
        int gripSize;
    };
    // The grips start at 0, at (size - border) / 2 and at size - border: for width 100 and border
    // 8 that is 0, 46 and 92, for height 50 it is 0, 21 and 42.
    const Case cases[] = {
        {"100 x 50, border 8", 100, 50, 8, gkCenterRhomb, {0, 46, 92}, {0, 21, 42}, 9},
        {"60 x 40, border 6", 60, 40, 6, gkCenterRhomb, {0, 27, 54}, {0, 17, 34}, 7},
        {"no gradient: the box's colour, a plain grip", 100, 50, 8, gkNone, {0, 46, 92},
            {0, 21, 42}, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        box->SetGradKind(c.kind);
        box->SetBorderWidth(c.borderWidth);
        box->PlaceAtRect(20, 30, c.width, c.height);
        QPoint origin;
        const QImage image = render(origin);
        const auto at = [&](int x, int y) {
            return QColorToColor(image.pixelColor(origin.x() + x, origin.y() + y));
        };
        const auto inGrip = [&](int x, int y) {
            for (int gx : c.xs) {
                for (int gy : c.ys) {
                    // Three columns by three rows give nine places; leaving out the middle one
                    // makes the eight grips.
                    const bool centre = gx == c.xs[1] && gy == c.ys[1];
                    if (!centre && x >= gx && x < gx + c.gripSize && y >= gy && y < gy + c.gripSize)
                        return true;
                }
            }
            return false;
        };
        // Two pixels beyond each side are checked as well, to catch painting outside the box.
        for (int x = -2; x < c.width + 2; ++x) {
            for (int y = -2; y < c.height + 2; ++y) {
                // The last gradient grip would reach past the box, 92 + 9 = 101 for width 100, so
                // what lies outside the box is not expected to be painted.
                const bool grip = x >= 0 && y >= 0 && x < c.width && y < c.height && inGrip(x, y);
                // An assertion that stops the test, since one misplaced grip would otherwise
                // report a failure for each of its pixels.
                ASSERT_EQ(at(x, y) != kLabel, grip) << "(" << x << ", " << y << ")";
            }
        }
        for (int gx : c.xs) {
            for (int gy : c.ys) {
                if (gx == c.xs[1] && gy == c.ys[1])
                    continue;
                // The middle of a gradient grip, which is one pixel larger than the border: offset
                // 4 of 9 pixels for border 8, offset 3 of 7 for border 6.
                const int half = c.borderWidth / 2;
                if (c.kind == gkNone) {
                    EXPECT_EQ(at(gx, gy), box->Color());
                    EXPECT_EQ(at(gx + half, gy + half), box->Color());
                } else {
                    // The rhomb gradient runs from the first colour at the grip's corner to the
                    // second at its centre.
                    EXPECT_EQ(at(gx, gy), box->Color1()) << gx << ", " << gy;
                    EXPECT_EQ(at(gx + half, gy + half), box->Color2()) << gx << ", " << gy;
                }
            }
        }
    }
}

TEST_F(SelectBoxOverLabel, aBoxSmallerThanTwoGripsIsCoveredByThemAndNothingOutside)
{
    // With border 8 a side of 10 pixels has its last grip at 2 while the first reaches past 7, so
    // they overlap and no label shows between them.
    for (const auto &[width, height] : {std::pair {10, 10}, std::pair {3, 12}, std::pair {1, 1}}) {
        // Puts both sides into one number that names the failing case: 1010, 312 or 101.
        SCOPED_TRACE(width * 100 + height);
        box->SetBorderWidth(8);
        box->PlaceAtRect(20, 30, width, height);
        QPoint origin;
        const QImage image = render(origin);
        for (int x = -3; x < width + 3; ++x) {
            for (int y = -3; y < height + 3; ++y) {
                const bool inside = x >= 0 && y >= 0 && x < width && y < height;
                ASSERT_EQ(QColorToColor(image.pixelColor(origin.x() + x, origin.y() + y)) != kLabel,
                    inside)
                    << "(" << x << ", " << y << ")";
            }
        }
    }
}

TEST_F(SelectBoxOverLabel, newColoursShowInTheGrips)
{
    box->SetBorderWidth(8);
    box->PlaceAtRect(20, 30, 100, 50);
    box->SetColor1(0x00AA00);
    box->SetColor2(0x0000AA);
    box->SetGradKind(gkHorizontal);
    QPoint origin;
    const QImage image = render(origin);
    const auto at = [&](int x, int y) {
        return QColorToColor(image.pixelColor(origin.x() + x, origin.y() + y));
    };
    // The grip at 0 ends at 8 and the one at 46 ends at 54. Both run from the first colour to the
    // second, so each grip has a gradient of its own and not a slice of one drawn across the box.
    EXPECT_EQ(at(0, 3), 0x00AA00);
    EXPECT_EQ(at(8, 3), 0x0000AA);
    EXPECT_EQ(at(46, 3), 0x00AA00);
    EXPECT_EQ(at(54, 3), 0x0000AA);
}

} // namespace kiv::selectbox_test
