// The gradient panel on offscreen forms: its properties and setters, the leaving step, and the
// alignment pass that keeps the order of its aligned children.
#include "controls/panelgrad.h"
#include "platform/classes/classbuilder.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/controlmessages.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tsizeconstraints.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace kiv::panelgrad_test {
using namespace Qt::StringLiterals;

// Counts the colour-changed messages the panel hears, and lets a test light it up as hot
// tracking would (nothing in the system does).
class TCountingPanelGrad : public TPanelGrad
{
    KIV_CLASS(TCountingPanelGrad, TPanelGrad)

public:
    // The comparison adds 0 or 1 to the counter, and the message then goes on to the base class,
    // so counting changes nothing in how the panel reacts.
    void WndProc(TMessage &message) override
    {
        colorChanges += message.Msg == CM_COLORCHANGED;
        TPanelGrad::WndProc(message);
    }
    // Writes the protected state directly and not through a setter, so lighting up sends no
    // message and exchanges no colours: a test must set the colours as they would stand after the
    // swap. The flags go in the order Color, Color1, Color2, font colour.
    void lightUp(std::array<bool, 4> swapped)
    {
        m_isHot = true;
        m_swapped = swapped;
    }
    std::array<bool, 4> swapped() const { return m_swapped; }

    int colorChanges = 0;

protected:
    using TPanelGrad::TPanelGrad;
};

// A child that takes no more height than its limit, set without an alignment pass: it does not
// take the size a pass gives it.
class TLimitedPanel : public TPanel
{
    KIV_CLASS(TLimitedPanel, TPanel)

public:
    // A limit of 0 means no limit. With a limit of 20, a pass that asks for 30 leaves the child 20
    // high. The limit acts inside this call, so assigning heightLimit moves nothing until bounds
    // are set again.
    void SetBounds(int left, int top, int width, int height) override
    {
        TPanel::SetBounds(
            left, top, width, heightLimit > 0 ? std::min(height, heightLimit) : height);
    }
    int heightLimit = 0;

protected:
    using TPanel::TPanel;
};

// Hears OnHot.
class THotForm : public TForm
{
    KIV_CLASS(THotForm, TForm)

public:
    // The call is recorded before refuse is applied, so the stored allow is what the panel
    // proposed and not what the handler answered. The handler can turn a true into false but never
    // the other way.
    void PanelHot(TObject *sender, THotType type, bool &allow)
    {
        calls.push_back({sender, type, allow});
        if (refuse)
            allow = false;
    }
    struct Call
    {
        TObject *sender;
        THotType type;
        bool allow;
    };
    std::vector<Call> calls;
    bool refuse = false;

protected:
    using TForm::TForm;
};

// Counts the paint events an object receives.
class PaintCounter : public QObject
{
public:
    int count = 0;

protected:
    // Returning false lets the event go on to the watched object, so the widget still paints as
    // usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

// Handling one event may post another, such as a resize that asks for a repaint, so the queues are
// run through three times before a test looks at the outcome.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

TEST(PanelGrad, publishesItsPropertiesInOrderWithTheirCreationValues)
{
    QStringList own;
    for (const PropInfo *prop : TPanelGrad::classInfo()->properties()) {
        // The class info lists inherited properties too. Filtering by the declaring class leaves
        // those TPanelGrad adds, still in their published order, which the comparison below checks
        // along with the names.
        if (prop->declaringClass() == TPanelGrad::classInfo())
            own.append(prop->name());
    }
    EXPECT_EQ(own,
        (QStringList {u"GradKind"_s, u"Color1"_s, u"Color2"_s, u"GradDensityPercent"_s,
            u"ResizeParent"_s, u"SaveSelfWidth"_s, u"SaveSelfHeight"_s, u"SaveParentWidth"_s,
            u"SaveParentHeight"_s, u"HotColor"_s, u"HotColor1"_s, u"HotColor2"_s, u"HotFontColor"_s,
            u"OnHot"_s}));

    OwnedPtr<TPanelGrad> panel(TPanelGrad::Create(nullptr));
    EXPECT_EQ(panel->GradKind(), gkNone);
    EXPECT_EQ(panel->Color1(), panel->Color());
    EXPECT_EQ(panel->Color2(), panel->Color());
    EXPECT_EQ(panel->Color(), clBtnFace);
    EXPECT_EQ(panel->GradDensityPercent(), 50);
    EXPECT_FALSE(panel->ResizeParent());
    // The saved sizes hold -1 until SetResizeParent records real ones.
    for (int size : {panel->SaveSelfWidth(), panel->SaveSelfHeight(), panel->SaveParentWidth(),
             panel->SaveParentHeight()})
        EXPECT_EQ(size, -1);
    for (TColor hot :
        {panel->HotColor(), panel->HotColor1(), panel->HotColor2(), panel->HotFontColor()})
        EXPECT_EQ(hot, TColor(0x1FFFFFFF));
    EXPECT_FALSE(panel->OnHot.isAssigned());
    EXPECT_FALSE(panel->IsHot());
    // The four lists exist from creation, merely empty, so they can be asked for their count
    // before any pass has built them.
    EXPECT_FALSE(panel->AlignListsBuilt());
    for (TAlignControls *list : {panel->LeftControls(), panel->RightControls(),
             panel->TopControls(), panel->BottomControls()})
        EXPECT_EQ(list->Count(), 0);
    // The null pointer serves just to pick the type information by its type. Looking up 14 by
    // value and gkCenterRhomb by name pins the numbering as well: an enumerator inserted before
    // either one would shift it and fail here.
    EXPECT_EQ(GetEnumName(typeInfoOf(static_cast<TGradientKind *>(nullptr)), 14),
        u"gkCornerLeftBottom"_s);
    EXPECT_EQ(
        GetEnumValue(typeInfoOf(static_cast<TGradientKind *>(nullptr)), u"gkCenterRhomb"_s), 8);
}

TEST(PanelGrad, gradientSettersRepaintOnlyWhenTheValueChanges)
{
    OwnedPtr<TCountingPanelGrad> panel(TCountingPanelGrad::Create(nullptr));
    // One row per setter: same stores the value already held, other stores a different one, and
    // changed reads the property back.
    struct Case
    {
        const char *name;
        std::function<void()> same;
        std::function<void()> other;
        std::function<bool()> changed;
    };
    TCountingPanelGrad *p = panel.get();
    const Case cases[] = {
        {"Color1", [p] { p->SetColor1(p->Color1()); }, [p] { p->SetColor1(0x123456); },
            [p] { return p->Color1() == 0x123456; }},
        {"Color2", [p] { p->SetColor2(p->Color2()); }, [p] { p->SetColor2(clRed); },
            [p] { return p->Color2() == clRed; }},
        {"GradKind", [p] { p->SetGradKind(gkNone); }, [p] { p->SetGradKind(gkCenterSquare); },
            [p] { return p->GradKind() == gkCenterSquare; }},
        {"GradDensityPercent", [p] { p->SetGradDensityPercent(50); },
            [p] { p->SetGradDensityPercent(-20); }, [p] { return p->GradDensityPercent() == -20; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one panel, so the count starts again from zero for each setter.
        p->colorChanges = 0;
        c.same();
        EXPECT_EQ(p->colorChanges, 0);
        c.other();
        EXPECT_EQ(p->colorChanges, 1);
        EXPECT_TRUE(c.changed());
        // The second call stores the value the first one left, so it counts as unchanged and the
        // counter stays at 1.
        c.other();
        EXPECT_EQ(p->colorChanges, 1);
    }
    // A density outside 0..100 is kept as given.
    p->SetGradDensityPercent(120);
    EXPECT_EQ(p->GradDensityPercent(), 120);
}

// Its gradient settings are for descendants to draw.
TEST(PanelGrad, paintsAsAPlainPanelOfItsColour)
{
    OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
    form->SetBounds(0, 0, 200, 150);
    TPanelGrad *panel = TPanelGrad::Create(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(10, 10, 60, 40);
    // Without the bevel the whole 60 x 40 area is fill, so the loop below can expect one colour up
    // to the edges.
    panel->SetBevelOuter(bvNone);
    panel->SetColor(0x00AA00);
    panel->SetColor1(clWhite);
    panel->SetColor2(clBlue);
    // White, blue and a gradient kind are set so that a gradient, if one were drawn, would differ
    // from the plain colour.
    panel->SetGradKind(gkHorizontal);
    form->Show();
    settle();
    QImage image(panel->Handle()->size(), QImage::Format_RGB32);
    // Magenta marks what the panel does not paint: a pixel left untouched by render fails the
    // comparison instead of passing by chance.
    image.fill(Qt::magenta);
    panel->Handle()->render(&image);
    for (int x = 0; x < 60; ++x) {
        // The assertion ends the test at the first wrong pixel, where an expectation could report
        // up to 2400 of them.
        for (int y = 0; y < 40; ++y)
            ASSERT_EQ(QColorToColor(image.pixelColor(x, y)), 0x00AA00) << x << ", " << y;
    }
}

TEST(PanelGrad, resizeParentRecordsTheSizes)
{
    OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
    form->SetBounds(0, 0, 500, 400);
    TPanelGrad *panel = TPanelGrad::Create(form.get());
    panel->SetBounds(0, 0, 120, 80);
    // The property is already false, yet the call still records the sizes: the setter does not
    // return early on an equal value. Without a parent just the panel's own size can be taken, and
    // the parent's stays at -1.
    panel->SetResizeParent(false);
    EXPECT_EQ(panel->SaveSelfWidth(), 120);
    EXPECT_EQ(panel->SaveSelfHeight(), 80);
    EXPECT_EQ(panel->SaveParentWidth(), -1) << "no parent yet";
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 150, 90);
    // The second call writes over the first: 150 x 90 replaces 120 x 80, and with a parent set its
    // 500 x 400 is recorded too.
    panel->SetResizeParent(true);
    EXPECT_TRUE(panel->ResizeParent());
    EXPECT_EQ(panel->SaveSelfWidth(), 150);
    EXPECT_EQ(panel->SaveSelfHeight(), 90);
    EXPECT_EQ(panel->SaveParentWidth(), 500);
    EXPECT_EQ(panel->SaveParentHeight(), 400);
}

class PanelGradHot : public testing::Test
{
protected:
    void SetUp() override
    {
        form->SetBounds(0, 0, 300, 200);
        panel = TCountingPanelGrad::Create(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(10, 10, 100, 60);
        panel->OnHot = MakeMethod<&THotForm::PanelHot>(form.get());
        form->Show();
        settle();
        // The filter goes in after the form is shown and settled, since the widget's first paints
        // would otherwise be counted. The colour counter is cleared for the same reason: the setup
        // may have raised it.
        panel->Handle()->installEventFilter(&paints);
        panel->colorChanges = 0;
    }
    // Sends the Leave event straight to the widget, so no real mouse is needed and the handler has
    // run when sendEvent returns. Settling afterwards delivers a repaint that was merely
    // requested, so that the counter sees it.
    void leave()
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(panel->Handle(), &event);
        settle();
    }

    OwnedPtr<THotForm> form {TForm::CreateNew<THotForm>(nullptr)};
    // Owned by the form, which frees it; this is a plain pointer for the tests.
    TCountingPanelGrad *panel = nullptr;
    // Declared after the form and so destroyed before it; Qt drops a destroyed filter from the
    // objects it was watching.
    PaintCounter paints;
};

TEST_F(PanelGradHot, leavingACoolPanelTellsOnHotAndRepaintsNothing)
{
    leave();
    ASSERT_EQ(form->calls.size(), 1u);
    EXPECT_EQ(form->calls[0].sender, panel);
    EXPECT_EQ(form->calls[0].type, htLeave);
    // The handler is told of the leaving even when there is nothing to undo, but allow then comes
    // in as false.
    EXPECT_FALSE(form->calls[0].allow);
    EXPECT_EQ(paints.count, 0);
    EXPECT_EQ(panel->colorChanges, 0);
}

TEST_F(PanelGradHot, leavingAHotPanelExchangesTheSwappedPairsBack)
{
    // As if hot tracking had swapped Color and Color2 and the font colour.
    panel->SetColor(0x0000AA);
    panel->SetHotColor(0x00AA00);
    panel->SetColor1(0x111111);
    panel->SetHotColor1(0x222222);
    panel->SetColor2(0x333333);
    panel->SetHotColor2(0x444444);
    panel->Font()->SetColor(0x555555);
    panel->SetHotFontColor(0x666666);
    // The second flag is false, so Color1 and HotColor1 are the pair that must stay as they are
    // while the other three change places.
    panel->lightUp({true, false, true, true});
    // The setters above have asked for repaints of their own. They are delivered here, before the
    // counter is cleared, so that what is counted later comes from the leaving.
    settle();
    paints.count = 0;
    leave();
    ASSERT_EQ(form->calls.size(), 1u);
    EXPECT_TRUE(form->calls[0].allow);
    EXPECT_FALSE(panel->IsHot());
    // A value-initialised array is all false: the flags are cleared along with the hot state.
    EXPECT_EQ(panel->swapped(), (std::array<bool, 4> {}));
    EXPECT_EQ(panel->Color(), 0x00AA00);
    EXPECT_EQ(panel->HotColor(), 0x0000AA);
    EXPECT_EQ(panel->Color1(), 0x111111) << "not swapped: left alone";
    EXPECT_EQ(panel->HotColor1(), 0x222222);
    EXPECT_EQ(panel->Color2(), 0x444444);
    EXPECT_EQ(panel->HotColor2(), 0x333333);
    EXPECT_EQ(panel->Font()->Color(), 0x666666);
    EXPECT_EQ(panel->HotFontColor(), 0x555555);
    // At least one and not exactly one, since Qt may join or split repaints.
    EXPECT_GE(paints.count, 1);

    // A refusing handler, or a disabled panel, keeps the hot state.
    for (const bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "disabled" : "refused");
        form->calls.clear();
        // One cause at a time: the first round refuses on an enabled panel, the second disables
        // the panel while the handler agrees.
        form->refuse = !disabled;
        panel->SetEnabled(!disabled);
        panel->lightUp({true, true, true, true});
        leave();
        ASSERT_EQ(form->calls.size(), 1u);
        // In the refused round the panel proposes true and the handler turns it down; in the
        // disabled round the panel itself already proposes false.
        EXPECT_EQ(form->calls[0].allow, !disabled);
        EXPECT_TRUE(panel->IsHot());
        // These are the colours left by the exchange above. With all four flags set, an exchange
        // in this round would have brought back 0x0000AA for Color and put 0x222222 into Color1.
        EXPECT_EQ(panel->Color(), 0x00AA00);
        EXPECT_EQ(panel->Color1(), 0x111111);
    }
}

// Rectangles of the children as the pass leaves them.
struct Placed
{
    // Set in the expected entries, where it labels a failure; placed() leaves it null.
    const char *name;
    TRect bounds;
};

// Where a child is put before the pass: left, top, width, height.
struct Put
{
    int left;
    int top;
    int width;
    int height;
};

// A 300 x 200 panel with BorderWidth 4 (no bevels): the children align in (4, 4, 296, 196).
template<class Panel> class Aligned
{
public:
    Aligned()
    {
        form->SetBounds(0, 0, 400, 300);
        panel = Panel::Create(form.get());
        panel->SetParent(form.get());
        panel->SetBevelOuter(bvNone);
        panel->SetBorderWidth(4);
        panel->SetBounds(0, 0, 300, 200);
        // Made with the alignment held, so that each starts where it is put.
        panel->DisableAlign();
        // The starting tops decide the order within a side: 10 before 50 for the top pair, 100
        // above 170 for the bottom pair. Of the sizes, a pass keeps the height of top and bottom
        // children and the width of left and right ones; the rest is stretched to fit.
        top1 = child(u"Top1"_s, alTop, {0, 10, 50, 20});
        top2 = child(u"Top2"_s, alTop, {0, 50, 50, 30});
        upperBottom = child(u"UpperBottom"_s, alBottom, {0, 100, 50, 25});
        lowerBottom = child(u"LowerBottom"_s, alBottom, {0, 170, 50, 15});
        left = child(u"Left"_s, alLeft, {0, 0, 40, 10});
        right = child(u"Right"_s, alRight, {0, 0, 50, 10});
        client = child(u"Client"_s, alClient, {0, 0, 10, 10});
        // Lets the held alignment run, now that the children are in place.
        panel->EnableAlign();
    }

    // The bounds are set before the alignment, so the pass that SetAlign brings on finds the child
    // where it was put and can order it by that position. The form owns the child, while the panel
    // is its parent.
    template<class Child = TPanel> Child *child(const QString &name, TAlign align, Put put)
    {
        Child *made = Child::Create(form.get());
        made->SetName(name);
        made->SetParent(panel);
        made->SetBounds(put.left, put.top, put.width, put.height);
        made->SetAlign(align);
        return made;
    }
    // The order of this list is fixed, and expectPlaced compares by index, so expected lists must
    // name the children in the same order.
    std::vector<Placed> placed() const
    {
        std::vector<Placed> all;
        for (const TControl *c : {top1, top2, upperBottom, lowerBottom, left, right, client})
            all.push_back({nullptr, c->BoundsRect()});
        return all;
    }

    OwnedPtr<TForm> form {TForm::CreateNew<TForm>(nullptr)};
    Panel *panel = nullptr;
    TPanel *top1 = nullptr;
    TPanel *top2 = nullptr;
    TPanel *upperBottom = nullptr;
    TPanel *lowerBottom = nullptr;
    TPanel *left = nullptr;
    TPanel *right = nullptr;
    TPanel *client = nullptr;
};

void expectPlaced(const std::vector<Placed> &actual, const std::vector<Placed> &expected)
{
    // Guards the indexing below. A failed assertion leaves this function but not the test that
    // called it.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(actual[i].bounds, expected[i].bounds)
            << actual[i].bounds.Left << ", " << actual[i].bounds.Top << ", "
            << actual[i].bounds.Right << ", " << actual[i].bounds.Bottom;
    }
}

TEST(PanelGradAlign, theFirstPassWithTheWidgetFixesTheOrderOfTheAlignedChildren)
{
    Aligned<TPanelGrad> a;
    // The tops stack down from 4: 20 high to 24, then 30 high to 54. The bottoms stack up from
    // 196: 15 high to 181, then 25 high to 156. Left and right share the band from 54 to 156, 40
    // and 50 wide, and the client gets what remains, 44 to 246.
    const std::vector<Placed> first {
        {"top 1", {4, 4, 296, 24}},
        {"top 2", {4, 24, 296, 54}},
        {"upper bottom", {4, 156, 296, 181}},
        {"lower bottom, placed first", {4, 181, 296, 196}},
        {"left", {4, 54, 44, 156}},
        {"right", {246, 54, 296, 156}},
        {"client", {44, 54, 246, 156}},
    };
    expectPlaced(a.placed(), first);
    EXPECT_FALSE(a.panel->AlignListsBuilt()) << "no widget yet: ordered by position";

    a.form->Show();
    // Showing the form creates the widget, and the pass that follows builds the lists. As they are
    // filled from the current positions, the rectangles do not change.
    ASSERT_TRUE(a.panel->AlignListsBuilt());
    expectPlaced(a.placed(), first);
    TAlignControls *bottoms = a.panel->BottomControls();
    ASSERT_EQ(bottoms->Count(), 2);
    EXPECT_EQ(bottoms->Items(0)->Control(), a.upperBottom) << "ordered by Top";
    // The key is the Top after placing, 156, and not the 100 at which the child was put.
    EXPECT_EQ(bottoms->Items(0)->Key(), 156);
    EXPECT_EQ(bottoms->Items(1)->Control(), a.lowerBottom);
    ASSERT_EQ(a.panel->TopControls()->Count(), 2);
    EXPECT_EQ(a.panel->TopControls()->Items(0)->Control(), a.top1);
    EXPECT_EQ(a.panel->LeftControls()->Count(), 1);
    EXPECT_EQ(a.panel->RightControls()->Count(), 1);
    EXPECT_EQ(a.panel->RightControls()->Items(0)->Key(), 246) << "keyed by Left";

    // The upper one moved below the other, then the panel taller: the order stays.
    a.upperBottom->SetTop(190);
    // The inner bottom edge is now 240 - 4 = 236. The lower child takes 221 to 236 and the upper
    // one 196 to 221, although its Top was just set to 190, below the other's 181.
    a.panel->SetHeight(240);
    expectPlaced(a.placed(),
        {
            {"top 1", {4, 4, 296, 24}},
            {"top 2", {4, 24, 296, 54}},
            {"upper bottom, still above", {4, 196, 296, 221}},
            {"lower bottom, still at the bottom", {4, 221, 296, 236}},
            {"left", {4, 54, 44, 196}},
            {"right", {246, 54, 296, 196}},
            {"client", {44, 54, 246, 196}},
        });
    // The child now stands at 196, but its key still holds the value from when the list was built.
    EXPECT_EQ(bottoms->Items(0)->Key(), 156) << "never rebuilt";
}

TEST(PanelGradAlign, aPlainPanelOrdersByPositionInstead)
{
    Aligned<TPanel> a;
    a.form->Show();
    a.upperBottom->SetTop(190);
    a.panel->SetHeight(240);
    // At 190 the moved child lies below the other's 181, so this panel places it first, at the
    // bottom edge: 236 - 25 = 211. The former lowest one follows above it, 15 high, from 196.
    EXPECT_EQ(a.upperBottom->BoundsRect(), (TRect {4, 211, 296, 236}));
    EXPECT_EQ(a.lowerBottom->BoundsRect(), (TRect {4, 196, 296, 211}));
}

TEST(PanelGradAlign, aChildThatDoesNotTakeItsSizeGivesTheDifferenceBack)
{
    // Constraints clamp at once: the rest moves up by the 10 pixels the child gave up.
    Aligned<TPanelGrad> a;
    a.form->Show();
    // The first child now ends at 4 + 30 = 34, where the second begins.
    a.top1->SetHeight(30);
    EXPECT_EQ(a.top2->Top(), 34);
    a.top1->Constraints()->SetMaxHeight(20);
    EXPECT_EQ(a.top1->BoundsRect(), (TRect {4, 4, 296, 24}));
    EXPECT_EQ(a.top2->BoundsRect(), (TRect {4, 24, 296, 54}));
    EXPECT_EQ(a.left->BoundsRect(), (TRect {4, 54, 44, 156}));

    // A child that refuses the height the pass gives it: the pass corrects its rectangle.
    Aligned<TPanelGrad> b;
    b.form->Show();
    // Held so that the new child joins in one pass. Put at Top 0, it comes before Top1, which
    // stands at 4.
    b.panel->DisableAlign();
    auto *limited = b.template child<TLimitedPanel>(u"Limited"_s, alTop, {0, 0, 50, 30});
    b.panel->EnableAlign();
    EXPECT_EQ(limited->BoundsRect(), (TRect {4, 4, 296, 34}));
    EXPECT_EQ(b.top1->Top(), 34);
    limited->heightLimit = 20;
    // Changing the limit is a plain assignment the panel does not hear of, so the pass has to be
    // asked for.
    b.panel->Realign();
    EXPECT_EQ(limited->BoundsRect(), (TRect {4, 4, 296, 24}));
    EXPECT_EQ(b.top1->BoundsRect(), (TRect {4, 24, 296, 44})) << "placed where the child ended";
    // The tops now end at 4 + 20 + 20 + 30 = 74, so the client gains the 10 pixels the limited
    // child gave up.
    EXPECT_EQ(b.client->BoundsRect(), (TRect {44, 74, 246, 156}));
}

TEST(PanelGradAlign, childrenAddedLaterAreOrderedByPosition)
{
    Aligned<TPanelGrad> a;
    a.form->Show();
    TPanel *above = a.child(u"Above"_s, alTop, {0, 0, 50, 10});
    EXPECT_EQ(a.panel->TopControls()->Count(), 2) << "not listed";
    // Top 0 lies before the first listed child at 4, so the new one goes in front and pushes the
    // others down by its height of 10.
    EXPECT_EQ(above->BoundsRect(), (TRect {4, 4, 296, 14}));
    EXPECT_EQ(a.top1->BoundsRect(), (TRect {4, 14, 296, 34}));
    TPanel *below = a.child(u"Below"_s, alTop, {0, 100, 50, 10});
    // Top 100 lies past both listed children, so this one comes last, where they end: 4 + 10 + 20
    // + 30 = 64.
    EXPECT_EQ(below->BoundsRect(), (TRect {4, 64, 296, 74}));
    EXPECT_EQ(a.top2->BoundsRect(), (TRect {4, 34, 296, 64}));
}

TEST(PanelGradAlign, freedChildrenLeaveTheListsRealignedOnesStay)
{
    Aligned<TPanelGrad> a;
    a.form->Show();
    a.top2->SetAlign(alNone);
    ASSERT_EQ(a.panel->TopControls()->Count(), 2);
    // Its alignment is gone, but the entry keeps its place in the list.
    EXPECT_EQ(a.panel->TopControls()->IndexOfControl(a.top2), 1);
    a.top1->Free();
    ASSERT_EQ(a.panel->TopControls()->Count(), 1);
    // Freeing the first child removes its entry, and the second moves up to index 0.
    EXPECT_EQ(a.panel->TopControls()->Items(0)->Control(), a.top2);
    a.lowerBottom->SetParent(a.form.get());
    EXPECT_EQ(a.panel->BottomControls()->IndexOfControl(a.lowerBottom), 1) << "re-parented: kept";
    // Freed while it belongs to another parent, the child still leaves this panel's list: the
    // entry follows the child's lifetime and not its parent.
    a.lowerBottom->Free();
    EXPECT_EQ(a.panel->BottomControls()->Count(), 1);
    // With the lower child gone the upper one drops to the inner edge: 196 - 25 = 171.
    EXPECT_EQ(a.upperBottom->BoundsRect(), (TRect {4, 171, 296, 196}));
}

TEST(PanelGradAlign, childrenAlignedNoneAreNeitherMovedNorAnchored)
{
    for (const bool gradient : {false, true}) {
        SCOPED_TRACE(gradient ? "gradient panel" : "plain panel");
        OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
        // The cast gives both branches of the conditional a common type; the two panel pointers
        // would not convert to each other.
        TCustomPanel *panel = gradient ? static_cast<TCustomPanel *>(TPanelGrad::Create(form.get()))
                                       : TPanel::Create(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(0, 0, 300, 200);
        TPanel *anchored = TPanel::Create(form.get());
        anchored->SetParent(panel);
        anchored->SetBounds(200, 20, 50, 30);
        anchored->SetAnchors({akTop, akRight});
        form->Show();
        panel->SetWidth(350);
        // Anchored to the right and not to the left, the child would keep its distance of 50 from
        // the right edge: widening by 50 takes it from 200 to 250 on the plain panel. The gradient
        // panel's pass leaves it at 200.
        EXPECT_EQ(anchored->Left(), gradient ? 200 : 250);
    }
}

} // namespace kiv::panelgrad_test
