// Panels that fill themselves are painted without their parents beneath; what the window shows
// must be exactly what painting every level in full gives.
#include "platform/forms/containers/tbevel.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/tpen.h"
#include "platform/forms/graphics/tshape.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/tcolor.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>

namespace kiv {

// Draws a diagonal and nothing else: what lies beneath must show through it.
class TPanelPaintLineOnly : public TPanel
{
    KIV_CLASS(TPanelPaintLineOnly, TPanel)
protected:
    using TPanel::TPanel;
    void Paint(TCanvas *canvas) override
    {
        canvas->Pen()->SetColor(clBlue);
        canvas->MoveTo(0, 0);
        canvas->LineTo(Width(), Height());
    }
};

// The panel's own painting with a mark over it.
class TPanelPaintMarked : public TPanel
{
    KIV_CLASS(TPanelPaintMarked, TPanel)
protected:
    using TPanel::TPanel;
    // The inherited painting comes first, so the mark lies on a panel that has already filled
    // itself. An override that paints more than the panel does can therefore still hide its
    // parent, and the test further down expects this class to be opaque.
    void Paint(TCanvas *canvas) override
    {
        TPanel::Paint(canvas);
        canvas->Brush()->SetColor(clRed);
        canvas->FillRect(TRect {4, 4, 14, 14});
    }
};

// The panel's own painting, moved off its place.
class TPanelPaintShifted : public TPanel
{
    KIV_CLASS(TPanelPaintShifted, TPanel)
protected:
    using TPanel::TPanel;
    // The offset moves the inherited fill as well: what would start at (0, 0) starts at (6, 6),
    // which leaves a strip of 6 pixels at the left and the top where the parent has to show
    // through. Calling the inherited painting is thus no proof that the whole panel was covered.
    void Paint(TCanvas *canvas) override
    {
        canvas->painter()->translate(6, 6);
        TPanel::Paint(canvas);
    }
};

namespace panelpaint_test {

using namespace Qt::StringLiterals;

// A colour no control here paints: left wherever nothing painted.
const QColor kUnpainted(255, 0, 255);

// Handling one event can post others, as a resize leads to alignment and then to painting, so a
// single pass could stop halfway. Three passes let such chains run out before pixels are compared.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

// The size serves as both width and height, and the alignment then overrides what it governs: with
// alTop and 50 the height stays 50 while the width follows the parent, and alClient can pass 0
// because it takes the room left over. The parent is also passed as the owner.
template<class T = TPanel>
T *panel(TWinControl *parent, TAlign align, int size = 40, const QString &caption = {})
{
    T *made = T::Create(parent);
    made->SetParent(parent);
    made->SetBounds(0, 0, size, size);
    made->SetAlign(align);
    made->SetCaption(caption);
    return made;
}

TLabel *label(TWinControl *parent, int left, int top, bool transparent)
{
    TLabel *made = TLabel::Create(parent);
    made->SetParent(parent);
    // Automatic sizing goes off before the bounds are set, so that the caption cannot change the
    // 60 by 16 rectangle and the scenes keep the same layout whatever the font.
    made->SetAutoSize(false);
    made->SetBounds(left, top, 60, 16);
    made->SetCaption(u"Метка"_s);
    made->SetTransparent(transparent);
    return made;
}

// What the window shows: the pixels of its backing store.
QImage shown(QWidget *window)
{
    // The format is the same as that of the image in layered(), so pixel() values from both can be
    // compared directly.
    return QApplication::primaryScreen()
        ->grabWindow(window->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The window painted as before panels were marked opaque: every level paints all of itself,
// children over it.
QImage layered(QWidget *window)
{
    // The attribute is cleared on the live widgets and not put back here, so the call affects the
    // window as well as the picture it returns.
    for (QWidget *child : window->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_OpaquePaintEvent, false);
    QImage image(window->size(), QImage::Format_RGB32);
    image.fill(kUnpainted);
    window->render(&image);
    return image;
}

// Fills the backing store with the unpainted colour, then paints every widget again, at once: a
// parent's repaint alone leaves its opaque children's pixels as they are.
void repaintOverUnpainted(QWidget *window)
{
    // The backing store belongs to a window that has been shown, so call show() first.
    QBackingStore *store = window->backingStore();
    const QRect all(QPoint(), window->size());
    store->beginPaint(all);
    {
        // The inner block destroys the painter before endPaint(): a painter must not be active on
        // the store's device when painting on it ends.
        QPainter painter(store->paintDevice());
        painter.fillRect(all, kUnpainted);
    }
    store->endPaint();
    // update() only marks the children as needing paint; the window's repaint() after the loop
    // then paints them in the same synchronous pass. A child that wrongly claims to be opaque
    // leaves the magenta visible.
    for (QWidget *child : window->findChildren<QWidget *>())
        child->update();
    window->repaint();
}

// How many pixels differ, and where the first is.
QString difference(const QImage &actual, const QImage &expected)
{
    // Sizes are compared first because the loops below use the coordinates of one image to read
    // both.
    if (actual.size() != expected.size())
        return u"size %1x%2, expected %3x%4"_s.arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    int count = 0;
    QString first;
    // Goes row by row from the top. The counter is raised only at a differing pixel, and its old
    // value is 0 just once, so the position and both colours are kept for the first difference
    // alone while the others are only counted.
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y) && count++ == 0)
                first = u" first at (%1, %2): %3, expected %4"_s.arg(x).arg(y).arg(
                    actual.pixelColor(x, y).name(), expected.pixelColor(x, y).name());
    // An empty string means equal images, which is why the tests compare the result with
    // QString(): a failure then prints the count and the first position by itself.
    return count == 0 ? QString() : u"%1 pixels differ;"_s.arg(count) + first;
}

// One layout for the parameterized test. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores; build receives the form before it is
// shown.
struct Scene
{
    const char *name;
    std::function<void(TForm *)> build;
};

// GoogleTest finds this overload through the argument's namespace and prints the scene's name in
// messages instead of the raw bytes of the structure.
void PrintTo(const Scene &scene, std::ostream *os)
{
    *os << scene.name;
}

const Scene kScenes[] = {
    {"captionsBevelsAndBorders",
        [](TForm *form) {
            TPanel *top = panel(form, alTop, 50, u"Сверху"_s);
            top->SetAlignment(taLeftJustify);
            top->SetBevelInner(bvLowered);
            top->SetBevelWidth(2);
            TPanel *client = panel(form, alClient, 0, u"Середина"_s);
            client->SetBorderStyle(bsSingle);
            client->SetBorderWidth(3);
            TPanel *right = panel(client, alRight, 70, u"Справа"_s);
            right->SetAlignment(taRightJustify);
            right->SetBevelOuter(bvLowered);
            TPanel *inner = panel(right, alBottom, 40, u"Низ"_s);
            inner->SetBevelOuter(bvNone);
            panel(client, alLeft, 50)->SetBevelInner(bvRaised);
        }},
    {"coloursAndParentColor",
        [](TForm *form) {
            TPanel *red = panel(form, alLeft, 110, u"Красная"_s);
            red->SetColor(clRed);
            TPanel *inherits = panel(red, alTop, 60, u"Как у родителя"_s);
            // The colour comes from the red parent, so this panel fills itself without a colour of
            // its own, while the yellow panel inside it covers part of that fill again.
            inherits->SetParentColor(true);
            panel(inherits, alRight, 30)->SetColor(clYellow);
            panel(red, alClient)->SetColor(clBtnFace);
            TPanel *teal = panel(form, alClient, 0, u"Бирюзовая"_s);
            teal->SetColor(clTeal);
            panel(teal, alBottom, 30)->SetParentColor(true);
        }},
    {"transparentAndGraphicChildren",
        [](TForm *form) {
            TPanel *aqua = panel(form, alClient);
            aqua->SetColor(clAqua);
            // The transparent label needs the aqua beneath it although the panel is painted
            // without its own parent. The ellipse below asks the same of the panel, at the corners
            // of its rectangle.
            label(aqua, 8, 8, true);
            label(aqua, 8, 30, false);
            TShape *shape = TShape::Create(aqua);
            shape->SetParent(aqua);
            shape->SetBounds(80, 8, 40, 30);
            shape->SetShape(stEllipse);
            TBevel *bevel = TBevel::Create(aqua);
            bevel->SetParent(aqua);
            bevel->SetBounds(130, 8, 50, 30);
            TPanel *plain = panel(aqua, alBottom, 60);
            label(plain, 4, 4, true);
            panel(plain, alRight, 50)->SetParentColor(true);
        }},
    {"paintOverridesAndNoColour",
        [](TForm *form) {
            TPanel *lime = panel(form, alClient);
            lime->SetColor(clLime);
            panel<TPanelPaintLineOnly>(lime, alLeft, 60);
            panel<TPanelPaintMarked>(lime, alTop, 50, u"С меткой"_s);
            // With clNone the panel has nothing to fill itself with, so the lime of its parent
            // must show around the caption.
            panel(lime, alBottom, 40, u"Без цвета"_s)->SetColor(clNone);
            // The line-only panel sits inside an ordinary one here, so what must show through it
            // is that panel's fill and not the lime further down.
            panel<TPanelPaintLineOnly>(panel(lime, alRight, 60), alClient);
            panel<TPanelPaintShifted>(lime, alClient, 0, u"Сдвинута"_s);
        }},
};

class PanelPaint : public ::testing::Test
{
protected:
    PanelPaint()
        : form(TForm::CreateNew<TForm>(nullptr))
    {
        form->SetClientWidth(260);
        form->SetClientHeight(180);
    }
    // The tests read opaque() and compare pixels only after this, since the panels must have been
    // painted once for either to mean anything.
    void show()
    {
        form->Show();
        settle();
    }
    QWidget *window() { return form->Handle(); }
    void expectShownAsLayered(const char *when)
    {
        // Puts the step's name in the failure message; the scene test runs the same check five
        // times and could not be told apart otherwise.
        SCOPED_TRACE(when);
        const QImage actual = shown(window());
        EXPECT_EQ(difference(actual, layered(window())), QString());
    }

    OwnedPtr<TForm> form;
};

class PanelPaintScenes : public PanelPaint, public ::testing::WithParamInterface<Scene>
{ };

TEST_P(PanelPaintScenes, theWindowShowsWhatPaintingEveryLevelGives)
{
    GetParam().build(form.get());
    show();
    // Starts from a store full of magenta to find places nobody paints. The resizing steps that
    // follow leave the repainting to Qt, so they find stale pixels instead, and the last step
    // looks for unpainted places again at the final size.
    repaintOverUnpainted(window());
    expectShownAsLayered("repainted");
    form->SetClientWidth(330);
    form->SetClientHeight(230);
    settle();
    expectShownAsLayered("grown");
    // Panels at the bottom move without changing size: Qt moves opaque ones' pixels.
    form->SetClientHeight(260);
    settle();
    expectShownAsLayered("moved");
    form->SetClientWidth(200);
    form->SetClientHeight(150);
    settle();
    expectShownAsLayered("shrunk");
    repaintOverUnpainted(window());
    expectShownAsLayered("repainted after resizing");
}

INSTANTIATE_TEST_SUITE_P(Scenes, PanelPaintScenes, ::testing::ValuesIn(kScenes),
    [](const auto &sceneInfo) { return std::string(sceneInfo.param.name); });

bool opaque(TControl *control)
{
    return control->widget()->testAttribute(Qt::WA_OpaquePaintEvent);
}

// Records the region of each paint event of one widget.
class PanelPaintRegions : public QObject
{
public:
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        // Returning false lets the event go on to the widget, so recording does not stop the
        // painting.
        return false;
    }
};

TEST_F(PanelPaint, onlyPanelsThatFilledThemselvesHideWhatIsBeneath)
{
    TPanel *filled = panel(form.get(), alTop, 60);
    TPanel *lineOnly = panel<TPanelPaintLineOnly>(form.get(), alLeft, 60);
    TPanel *marked = panel<TPanelPaintMarked>(form.get(), alClient);
    TPanel *noColour = panel(marked, alBottom, 30);
    noColour->SetColor(clNone);
    show();
    EXPECT_TRUE(opaque(filled));
    EXPECT_TRUE(opaque(marked));
    EXPECT_FALSE(opaque(lineOnly));
    EXPECT_FALSE(opaque(noColour));

    PanelPaintRegions regions;
    // The filter sits on the form's widget alone, and repaint() is synchronous, so the region
    // holds just what the form itself was asked to paint in this one call.
    window()->installEventFilter(&regions);
    window()->repaint();
    window()->removeEventFilter(&regions);
    // Qt leaves the area of opaque children out of the parent's paint region, so the form is not
    // asked to paint under the filled panel but is under the one that draws only a line.
    EXPECT_FALSE(regions.painted.intersects(filled->widget()->geometry()));
    EXPECT_TRUE(regions.painted.intersects(lineOnly->widget()->geometry()));
}

TEST_F(PanelPaint, aColourThatStopsFillingShowsWhatIsBeneathAtOnce)
{
    TPanel *outer = panel(form.get(), alClient, 0, u"Снаружи"_s);
    outer->SetColor(clYellow);
    TPanel *own = panel(outer, alTop, 60, u"Своя"_s);
    TPanel *inherits = panel(outer, alBottom, 60, u"Родителя"_s);
    inherits->SetParentColor(true);
    show();
    ASSERT_TRUE(opaque(own));
    ASSERT_TRUE(opaque(inherits));

    own->SetColor(clNone);
    // The outer panel's change also reaches the inheriting panel through ParentColor, so one panel
    // loses its fill by its own colour and the other by its parent's.
    outer->SetColor(clNone);
    // One paint, without a second pass to mend it.
    repaintOverUnpainted(window());
    EXPECT_FALSE(opaque(own));
    EXPECT_FALSE(opaque(inherits));
    EXPECT_EQ(difference(shown(window()), layered(window())), QString());

    // The way back uses settle() instead of a forced repaint, so the change of colour has to bring
    // about the new painting itself.
    own->SetColor(clBlue);
    settle();
    EXPECT_TRUE(opaque(own));
    EXPECT_EQ(difference(shown(window()), layered(window())), QString());
}

} // namespace panelpaint_test
} // namespace kiv
