/*
 * Checks where a panel puts its children: alignment to the sides, anchors, size limits, labels
 * that fit their text and splitter drags. The fixture makes a form with one bordered panel,
 * child() adds controls to it, and a test changes something and compares exact rectangles, written
 * left, top, right, bottom. The panel counts its alignment runs, so a test can also tell one
 * collected run from several. Only the splitter test shows the form, as it sends mouse events.
 */
#include "platform/classes/tobject.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tsplitter.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/formstesting.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tsizeconstraints.h"

#include <QTest>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;

// Counts the alignments it runs.
class TCountingPanel : public TPanel
{
    KIV_CLASS(TCountingPanel, TPanel)
public:
    int alignments = 0;

protected:
    using TPanel::TPanel;
    // Counts the run, then leaves the placing to TPanel, so the panel lays out its children as a
    // plain one does.
    void AlignControls(TControl *control, TRect &rect) override
    {
        ++alignments;
        TPanel::AlignControls(control, rect);
    }
};

namespace {

class Layout : public ::testing::Test
{
protected:
    // A 400 x 300 panel with a border of 4 and its one raised bevel: the client area for aligned
    // children is (5, 5) - (395, 295).
    Layout()
    {
        m_form.reset(TForm::CreateNew<TForm>(nullptr));
        m_form->SetBounds(0, 0, 600, 500);
        m_parent = TCountingPanel::Create(m_form.get());
        m_parent->SetParent(m_form.get());
        m_parent->SetBounds(0, 0, 400, 300);
        m_parent->SetBorderWidth(4);
    }

    // The parent is set last, so the bounds and the alignment are in place when the panel first
    // sees the control. The starting position counts: it decides the order among children aligned
    // to the same side.
    template<class T = TPanel> T *child(TRect bounds, TAlign align = alNone)
    {
        T *control = T::Create(m_form.get());
        control->SetBoundsRect(bounds);
        control->SetAlign(align);
        control->SetParent(m_parent);
        return control;
    }

    OwnedPtr<TForm> m_form;
    TCountingPanel *m_parent = nullptr;
};

// One child of a table row: how it starts and where it should end. A maximum of 0 sets no limit.
struct Placed
{
    const char *name;
    TAlign align;
    TRect bounds;
    bool visible;
    int maxWidth;
    int maxHeight;
    TRect expected;
};

// The children are listed in the order of their creation, which decides only between equal
// positions: leftA and leftB both start at 0, so leftA, made first, gets the outer place.
struct AlignCase
{
    const char *name;
    std::vector<Placed> children;
};

// GoogleTest finds this function by the argument's type and uses it to print the parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const AlignCase &c, std::ostream *os)
{
    *os << c.name;
}

class AlignTable : public Layout, public ::testing::WithParamInterface<AlignCase>
{ };

TEST_P(AlignTable, childrenTakeTheirPlacesInAlignOrder)
{
    std::vector<TPanel *> made;
    // Holds the alignment back until all the children are there with their limits. Otherwise each
    // new child would move the earlier ones, and the order would be decided by moved positions
    // instead of those in the table.
    m_parent->DisableAlign();
    for (const Placed &p : GetParam().children) {
        TPanel *control = child(p.bounds, p.align);
        control->SetName(QString::fromLatin1(p.name));
        control->SetVisible(p.visible);
        control->Constraints()->SetMaxWidth(p.maxWidth);
        control->Constraints()->SetMaxHeight(p.maxHeight);
        made.push_back(control);
    }
    // The first row, traced: the tops take 5 to 35 and 35 to 55, the bottoms 280 to 295 and 255 to
    // 280. Left and right share the height between, 55 to 255, right being cut from 60 to its
    // maximum of 50. The client gets what is left, 45 to 345 across, and its maximum height of 150
    // ends it at 205. The hidden child stays where it was and takes no room.
    m_parent->EnableAlign();
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(GetParam().children[i].name);
        EXPECT_EQ(made[i]->BoundsRect(), GetParam().children[i].expected);
    }
}

// Top and bottom pairs listed in creation order; their positions decide the aligned order.
const AlignCase kAlignCases[] = {
    {"createdInPositionOrder",
        {{"top1", alTop, {0, 0, 10, 30}, true, 0, 0, {5, 5, 395, 35}},
            {"top2", alTop, {0, 50, 10, 70}, true, 0, 0, {5, 35, 395, 55}},
            {"bottom1", alBottom, {0, 250, 10, 265}, true, 0, 0, {5, 280, 395, 295}},
            {"bottom2", alBottom, {0, 200, 10, 225}, true, 0, 0, {5, 255, 395, 280}},
            {"hidden", alLeft, {1, 2, 51, 12}, false, 0, 0, {1, 2, 51, 12}},
            {"left", alLeft, {100, 0, 140, 10}, true, 0, 0, {5, 55, 45, 255}},
            {"right", alRight, {0, 0, 60, 10}, true, 50, 0, {345, 55, 395, 255}},
            {"client", alClient, {0, 0, 10, 10}, true, 0, 150, {45, 55, 345, 205}}}},
    {"createdAgainstPositionOrder",
        {{"top2", alTop, {0, 50, 10, 70}, true, 0, 0, {5, 35, 395, 55}},
            {"top1", alTop, {0, 0, 10, 30}, true, 0, 0, {5, 5, 395, 35}},
            {"bottom2", alBottom, {0, 200, 10, 225}, true, 0, 0, {5, 255, 395, 280}},
            {"bottom1", alBottom, {0, 250, 10, 265}, true, 0, 0, {5, 280, 395, 295}},
            {"client", alClient, {0, 0, 10, 10}, true, 0, 150, {5, 55, 395, 205}}}},
    {"sameSidesTieByCreation",
        {{"leftA", alLeft, {0, 0, 30, 10}, true, 0, 0, {5, 5, 35, 295}},
            {"leftB", alLeft, {0, 0, 20, 10}, true, 0, 0, {35, 5, 55, 295}},
            {"rightA", alRight, {0, 0, 30, 10}, true, 0, 0, {365, 5, 395, 295}},
            {"rightB", alRight, {0, 0, 20, 10}, true, 0, 0, {345, 5, 365, 295}}}},
    {"minimumsHoldAgainstTheSpaceLeft",
        {{"top", alTop, {0, 0, 10, 280}, true, 0, 0, {5, 5, 395, 285}},
            {"client", alClient, {0, 0, 10, 10}, true, 0, 0, {5, 285, 395, 295}}}},
};

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores, without spaces.
INSTANTIATE_TEST_SUITE_P(Layout, AlignTable, ::testing::ValuesIn(kAlignCases),
    [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(Layout, aControlMovedInFrontOfAnotherKeepsItsPlaceAfterARealign)
{
    TPanel *first = child({0, 0, 10, 20}, alTop);
    TPanel *second = child({0, 200, 10, 230}, alTop);
    EXPECT_EQ(first->BoundsRect(), (TRect {5, 5, 395, 25}));
    EXPECT_EQ(second->BoundsRect(), (TRect {5, 25, 395, 55}));

    // The first child now stands at 5, so a top of 0 puts the second before it: 30 high, it takes
    // 5 to 35, and the first follows with its 20.
    second->SetTop(0);
    EXPECT_EQ(second->BoundsRect(), (TRect {5, 5, 395, 35}));
    EXPECT_EQ(first->BoundsRect(), (TRect {5, 35, 395, 55}));
    // A fresh run starts from the aligned positions, 5 and 35, which give the same order, so
    // nothing swaps back.
    m_parent->Realign();
    EXPECT_EQ(second->BoundsRect(), (TRect {5, 5, 395, 35}));
    EXPECT_EQ(first->BoundsRect(), (TRect {5, 35, 395, 55}));
}

TEST_F(Layout, hidingAndShowingAChildRealignsTheOthers)
{
    TPanel *top = child({0, 0, 10, 20}, alTop);
    TPanel *client = child({0, 0, 10, 10}, alClient);
    // A hidden child gives up its room: the client grows by the 20 pixels of the top one and loses
    // them again when it shows.
    top->SetVisible(false);
    EXPECT_EQ(client->BoundsRect(), (TRect {5, 5, 395, 295}));
    top->SetVisible(true);
    EXPECT_EQ(client->BoundsRect(), (TRect {5, 25, 395, 295}));
}

TEST_F(Layout, anchorsKeepTheirDistancesAfterAResize)
{
    const struct
    {
        const char *name;
        TAnchors anchors;
        TRect expected;
    } rows[] = {
        {"leftTop", {akLeft, akTop}, {20, 30, 120, 80}},
        {"rightBottom", {akRight, akBottom}, {120, 80, 220, 130}},
        {"allFour", {akLeft, akTop, akRight, akBottom}, {20, 30, 220, 130}},
        {"noneCentres", {}, {70, 55, 170, 105}},
        {"leftRightCentresVertically", {akLeft, akRight}, {20, 55, 220, 105}},
    };
    std::vector<TPanel *> made;
    for (const auto &row : rows) {
        TPanel *control = child({20, 30, 120, 80});
        control->SetAnchors(row.anchors);
        made.push_back(control);
    }
    // The parent grows by 100 across and 50 down. A child held at the right alone moves by 100,
    // one held at both sides gets 100 wider, and one held at neither moves by half, 20 to 70
    // across and 30 to 55 down.
    m_parent->SetBounds(0, 0, 500, 350);
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(made[i]->BoundsRect(), rows[i].expected);
    }
    // Back to the first size: the distances come back exactly.
    m_parent->SetBounds(0, 0, 400, 300);
    for (TPanel *control : made)
        EXPECT_EQ(control->BoundsRect(), (TRect {20, 30, 120, 80}));
}

TEST_F(Layout, negativeSizesBecomeZeroAndConstraintsClampTheRest)
{
    TPanel *control = child({10, 10, 20, 20});
    control->SetBounds(10, 10, -5, -7);
    EXPECT_EQ(control->Width(), 0);
    EXPECT_EQ(control->Height(), 0);
    control->Constraints()->SetMinWidth(15);
    control->Constraints()->SetMaxHeight(40);
    // The width of 5 is raised to the minimum of 15 and the height of 100 cut to the maximum of
    // 40; the left and top stay at 10, so the result ends at 25 and 50.
    control->SetBounds(10, 10, 5, 100);
    EXPECT_EQ(control->BoundsRect(), (TRect {10, 10, 25, 50}));
}

// A huge number typed for a place or a size (a developer's inspector takes any integer) is held
// to the widget layer's bound, so that the layout's sums stay within int.
TEST_F(Layout, hugePlacesAndSizesStayWithinTheWidgetBound)
{
    // The largest int: adding even the control's own size of 20 to it would overflow. Places are
    // held to the bound on both sides of zero, sizes between zero and the bound.
    constexpr int huge = 2147483647;
    constexpr int bound = 16777215;
    struct Case
    {
        const char *name;
        std::function<void(TPanel *)> set;
        TRect bounds;
    };
    const Case cases[] {
        {"Left", [](TPanel *p) { p->SetLeft(huge); }, {bound, 10, bound + 20, 30}},
        {"Top", [](TPanel *p) { p->SetTop(-huge); }, {10, -bound, 30, -bound + 20}},
        {"Width", [](TPanel *p) { p->SetWidth(huge); }, {10, 10, 10 + bound, 30}},
        {"ClientHeight", [](TPanel *p) { p->SetClientHeight(huge); }, {10, 10, 30, 10 + bound}},
        {"ClientWidthBelowZero", [](TPanel *p) { p->SetClientWidth(-huge); }, {10, 10, 10, 30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a new control of 20 x 20 and frees it at the end, so one row's huge
        // value can't reach the next.
        TPanel *control = child({10, 10, 30, 30});
        control->SetBorderWidth(1);
        c.set(control);
        EXPECT_EQ(control->BoundsRect(), c.bounds);
        control->Free();
    }
    TPanel *framed = child({10, 10, 30, 30});
    framed->SetBevelWidth(huge);
    framed->SetBorderWidth(huge);
    EXPECT_EQ(framed->BevelWidth(), bound);
    EXPECT_EQ(framed->BorderWidth(), bound);
    // The frame is now far wider than the control's 20 pixels. The client width may shrink to
    // nothing or below, but the subtraction must not wrap round to a large number.
    EXPECT_LE(framed->ClientRect().Width(), 20);
}

TEST_F(Layout, autoSizeLabelsFollowTheirText)
{
    // A fixed measurer makes the sizes independent of the fonts installed: 7 for a character and
    // 13 for a line. It is declared before the scoped object that uses it and is therefore
    // destroyed after it.
    FixedMeasurer measurer;
    ScopedTextMeasurer scoped(measurer);
    TLabel *plain = child<TLabel>({10, 10, 20, 20});
    plain->SetCaption(u"Сумма"_s);
    EXPECT_EQ(plain->BoundsRect(), (TRect {10, 10, 45, 23}));
    plain->SetCaption(u"Две\nстроки"_s);
    EXPECT_EQ(plain->BoundsRect(), (TRect {10, 10, 52, 36}));

    TLabel *wrapped = child<TLabel>({10, 50, 80, 60});
    wrapped->SetWordWrap(true);
    wrapped->SetCaption(u"один два три"_s);
    // "один два" is 56 wide and fits in 70; "три" goes on a line of its own.
    EXPECT_EQ(wrapped->Width(), 70);
    // With word wrap the width stays as given and only the height follows the text: two lines of
    // 13.
    EXPECT_EQ(wrapped->Height(), 26);

    TLabel *fixed = child<TLabel>({10, 100, 30, 120});
    // With AutoSize off, the new text leaves the bounds alone, though it would need more than the
    // 20 pixels of width.
    fixed->SetAutoSize(false);
    fixed->SetCaption(u"длинный текст"_s);
    EXPECT_EQ(fixed->BoundsRect(), (TRect {10, 100, 30, 120}));
}

TEST_F(Layout, disableAlignCollectsChangesIntoOneAlignmentAtTheEnd)
{
    TPanel *top = child({0, 0, 10, 20}, alTop);
    // Adding the first child has already run alignments, so the count starts again here.
    m_parent->alignments = 0;
    m_parent->DisableAlign();
    // The calls nest: two DisableAlign need two EnableAlign, and the first of these must neither
    // align nor move the client from the bounds it was created with.
    m_parent->DisableAlign();
    TPanel *client = child({0, 0, 10, 10}, alClient);
    top->SetHeight(40);
    child({0, 0, 30, 10}, alLeft);
    m_parent->EnableAlign();
    EXPECT_EQ(m_parent->alignments, 0);
    EXPECT_EQ(client->BoundsRect(), (TRect {0, 0, 10, 10}));
    m_parent->EnableAlign();
    EXPECT_EQ(m_parent->alignments, 1);
    // One run takes in all three changes: the top's new height of 40 puts the client at 45, and
    // the left child's 30 puts it at 35.
    EXPECT_EQ(client->BoundsRect(), (TRect {35, 45, 395, 295}));
    // Nothing changed meanwhile: nothing to align.
    m_parent->DisableAlign();
    m_parent->EnableAlign();
    EXPECT_EQ(m_parent->alignments, 1);
}

// The parent's border and bevel used to count as room for the splitter's controls.
TEST_F(Layout, aSplitterDragStopsAtMinSizeInsideTheParentsBorder)
{
    TPanel *left = child({0, 0, 100, 10}, alLeft);
    auto *splitter = child<TSplitter>({100, 0, 105, 10}, alLeft);
    splitter->SetMinSize(30);
    TPanel *client = child({0, 0, 10, 10}, alClient);
    // The left panel takes 5 to 105, the splitter the 5 pixels up to 110, and the client the rest
    // to 395.
    ASSERT_EQ(splitter->Left(), 105);
    m_form->Show();
    QWidget *handle = splitter->Handle();
    ASSERT_TRUE(handle->isVisible());

    const int y = 50;
    // Mouse positions are relative to the splitter, and 2 lies within its width of 5. Moving by 40
    // to the left takes the panel from 100 to 60.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, y));
    QTest::mouseMove(handle, QPoint(2 - 40, y));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(2 - 40, y));
    EXPECT_EQ(left->Width(), 60);

    // Far to the left: the left panel keeps MinSize.
    handle = splitter->Handle();
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, y));
    QTest::mouseMove(handle, QPoint(2 - 200, y));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(2 - 200, y));
    // 60 less 200 would be below zero, so the drag stops at the MinSize of 30.
    EXPECT_EQ(left->Width(), 30);

    // Far to the right: MinSize is left for the client control.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, y));
    QTest::mouseMove(handle, QPoint(2 + 600, y));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(2 + 600, y));
    EXPECT_EQ(client->Width(), 30);
    // The room inside the border is 390. Less the splitter's 5 and the client's 30, the left panel
    // can get 355.
    EXPECT_EQ(left->Width(), 390 - 5 - 30);
}

} // namespace
} // namespace kiv
