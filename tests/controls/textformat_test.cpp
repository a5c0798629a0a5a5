/*
 * Checks a text format on its own, in a collection and below a parent format: what it reads when
 * nothing is assigned, what each write marks as assigned, who is told, and what counts as stored.
 * The fixture keeps one format in a collection, with one listener on both, so a single list shows
 * the order in which the two report. Children are made outside any collection, with a parent
 * format as second argument, and read through to it until they get values of their own. The later
 * tests cover how a bevel turns the format's colour into four pen colours, and the byte arithmetic
 * of the colour routines.
 */
#include "controls/text/ttextformats.h"
#include "controlstesting.h"
#include "foundation/kivsys.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/graphics/tpen.h"

namespace kiv::textformat_test {
using namespace Qt::StringLiterals;

// Records who heard what from a format and its collection.
class ListenerObject : public TObject
{
    KIV_CLASS(ListenerObject, TObject)

public:
    ListenerObject() = default;
    QStringList heard;
    // Keeps the sender's class name instead of the pointer, so the expected lists can tell whether
    // the format itself, its font or one of its pens was passed on as the cause.
    void formatChanged(TObject *sender) { heard.append(u"format:"_s + sender->ClassName()); }
    void collectionChanged(TObject *sender)
    {
        heard.append(u"collection:"_s + sender->ClassName());
    }
};

class TextFormat : public ControlsTest
{
protected:
    // The handlers are attached after Add, so nothing that adding the format announces can reach
    // the listener. Tests start with an empty list.
    void SetUp() override
    {
        ControlsTest::SetUp();
        formats.reset(TTextFormats::Create(TTextFormat::classInfo()));
        format = static_cast<TTextFormat *>(formats->Add());
        format->OnChange = MakeMethod<&ListenerObject::formatChanged>(&listener);
        formats->OnChange = MakeMethod<&ListenerObject::collectionChanged>(&listener);
    }
    // Freeing the collection frees the format too, and does so before the base fixture takes down
    // what it set up.
    void TearDown() override
    {
        formats.reset();
        ControlsTest::TearDown();
    }

    // Declared before formats because both handlers point to it: members are destroyed in reverse
    // order, so the listener outlives the collection even where TearDown did not run.
    ListenerObject listener;
    OwnedPtr<TTextFormats> formats;
    // Owned by the collection, so it must not be freed here and dangles once formats is reset.
    TTextFormat *format = nullptr;
};

TEST_F(TextFormat, aNewFormatReadsTheDefaults)
{
    EXPECT_EQ(format->Color(), clBtnFace);
    EXPECT_EQ(format->Layout(), tlBottom);
    EXPECT_EQ(format->Alignment(), taLeftJustify);
    EXPECT_TRUE(format->AssignedValues().isEmpty());
    EXPECT_EQ(format->Bevel(), TGraphicsBevelCut::bvNone);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(format->Pens(i)->Style(), psClear) << i;
    // The pens are numbered 0 to 3. An index on either side of that range answers null instead of
    // raising, so callers that compute an index have to test the result.
    EXPECT_EQ(format->Pens(4), nullptr);
    EXPECT_EQ(format->Pens(-1), nullptr);
    EXPECT_FALSE(format->IsAnyValueStored());
}

// A first write notifies even when it writes the value already read, because it turns an inherited
// or default value into an assigned one. Later writes of the same value are silent.
TEST_F(TextFormat, notificationsFollowTheWriteRules)
{
    struct Case
    {
        const char *name;
        std::function<void(TTextFormat *)> write;
        QStringList heard;
    };
    // The cases run in this order on one format, and each builds on the state the earlier ones
    // left. The silent alignment case, for example, holds only because the case before it has
    // already assigned taLeftJustify. Moving or removing a case changes what the next ones should
    // hear.
    const Case cases[] {
        {"first alignment write of the default notifies",
            [](TTextFormat *f) { f->SetAlignment(taLeftJustify); },
            {u"format:TTextFormat"_s, u"collection:TTextFormat"_s}},
        {"equal assigned alignment is silent",
            [](TTextFormat *f) { f->SetAlignment(taLeftJustify); }, {}},
        {"another alignment notifies", [](TTextFormat *f) { f->SetAlignment(taCenter); },
            {u"format:TTextFormat"_s, u"collection:TTextFormat"_s}},
        {"layout first write notifies", [](TTextFormat *f) { f->SetLayout(tlBottom); },
            {u"format:TTextFormat"_s, u"collection:TTextFormat"_s}},
        {"equal assigned layout is silent", [](TTextFormat *f) { f->SetLayout(tlBottom); }, {}},
        {"colour never notifies", [](TTextFormat *f) { f->SetColor(clRed); }, {}},
        {"a font change once, with the font", [](TTextFormat *f) { f->Font()->SetColor(clRed); },
            {u"format:TFont"_s, u"collection:TFont"_s}},
        {"a pen change once, with the pen", [](TTextFormat *f) { f->Top()->SetColor(clRed); },
            {u"format:TPen"_s, u"collection:TPen"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each write, so a case sees its own notifications and not those of the
        // case before.
        listener.heard.clear();
        c.write(format);
        EXPECT_EQ(listener.heard, c.heard);
    }
    // The colour was written without any notification, yet it is marked as assigned: marking and
    // notifying are separate. The left pen was not touched, which shows that changing the top pen
    // marks that pen alone.
    EXPECT_TRUE(format->IsAssigned(fvColor));
    EXPECT_TRUE(format->IsAssigned(fvFont));
    EXPECT_TRUE(format->IsAssigned(fvTop));
    EXPECT_FALSE(format->IsAssigned(fvLeft));
}

// A child whose parent lives in a collection that counts its updates.
class CountingFormats : public TTextFormats
{
    KIV_CLASS(CountingFormats, TTextFormats)

public:
    QStringList updates;

protected:
    using TTextFormats::TTextFormats;
    // A collection passes the changed item, or null when the change concerns the collection as a
    // whole. The list keeps that difference as "item" and "all".
    void Update(TCollectionItem *item) override { updates.append(item ? u"item"_s : u"all"_s); }
};

// The child is in no collection, so whatever the counting collection hears must have come through
// the parent. Font and pen changes arrive as a change of everything, alignment and layout as a
// change of one item, and the colour not at all: five writes give four entries.
TEST_F(TextFormat, childChangesReachTheParentAsItemChanges)
{
    OwnedPtr<CountingFormats> parents(CountingFormats::Create(TTextFormat::classInfo()));
    auto *parent = static_cast<TTextFormat *>(parents->Add());
    // Adding the parent may itself have caused updates, and those are not part of the count.
    parents->updates.clear();
    // The cast gives the null a type, so that the call means "no collection" and not some other
    // pointer. Without a collection nobody else owns the child, hence the OwnedPtr.
    OwnedPtr<TTextFormat> child(TTextFormat::Create(static_cast<TCollection *>(nullptr), parent));
    child->Font()->SetColor(clRed);
    child->Left()->SetWidth(2);
    child->SetAlignment(taCenter);
    child->SetLayout(tlTop);
    child->SetColor(clRed);
    EXPECT_EQ(parents->updates, (QStringList {u"all"_s, u"all"_s, u"item"_s, u"item"_s}));
}

// Follows one child through the sources of a value: its parent, then its own assignment, then the
// defaults after the parent is gone.
TEST_F(TextFormat, unassignedColourAndLayoutComeFromTheParentUntilItIsFreed)
{
    TTextFormat *parent = static_cast<TTextFormat *>(formats->Add());
    parent->SetColor(clRed);
    parent->SetLayout(tlCenter);
    OwnedPtr<TTextFormat> child(TTextFormat::Create(static_cast<TCollection *>(nullptr), parent));
    EXPECT_EQ(child->Color(), clRed);
    EXPECT_EQ(child->Layout(), tlCenter);
    EXPECT_FALSE(child->IsColorStored());
    // Stored means different from what would be read without the assignment. Red is now assigned
    // in the child but equals the parent's red, so writing it out would add nothing.
    child->SetColor(clRed);
    EXPECT_FALSE(child->IsColorStored()) << "equal to the inherited colour";
    child->SetColor(clBlue);
    EXPECT_TRUE(child->IsColorStored());
    // The child is still alive here and must drop its link, or the next read would go through a
    // freed parent. Layout, which the child never assigned, falls from the parent's tlCenter back
    // to tlBottom.
    parent->Free();
    EXPECT_EQ(child->ParentFormat(), nullptr);
    EXPECT_EQ(child->Layout(), tlBottom);
    // The child's own blue outlives the parent. Only after the reset does the colour fall through
    // to the default, as there is no parent left to ask.
    child->ResetValues();
    EXPECT_EQ(child->Color(), clBtnFace);
}

// Assigned and stored are different questions. The first three writes assign the default values,
// and still nothing is stored. With a parent, the comparison is made against the parent's values
// instead of the defaults.
TEST_F(TextFormat, storageTestsWithAndWithoutParent)
{
    format->SetAlignment(taLeftJustify);
    format->SetColor(clBtnFace);
    format->SetLayout(tlBottom);
    EXPECT_FALSE(format->IsAlignmentStored()) << "the default alignment";
    EXPECT_FALSE(format->IsColorStored()) << "clBtnFace without parent";
    EXPECT_FALSE(format->IsLayoutStored()) << "tlBottom without parent";
    EXPECT_FALSE(format->IsAnyValueStored());
    format->SetLayout(tlTop);
    EXPECT_TRUE(format->IsLayoutStored());
    // The left pen is pen 0. Its own red makes it stored, but a bevel chosen afterwards decides
    // the pens, so storing the bevel is enough to get them back.
    format->Left()->SetColor(clRed);
    EXPECT_TRUE(format->IsPenStored(0));
    format->SetBevel(TGraphicsBevelCut::bvRaised);
    EXPECT_FALSE(format->IsPenStored(0)) << "bevel pens are never stored";

    TTextFormat *parent = static_cast<TTextFormat *>(formats->Add());
    parent->SetLayout(tlTop);
    parent->SetColor(clRed);
    OwnedPtr<TTextFormat> child(TTextFormat::Create(static_cast<TCollection *>(nullptr), parent));
    // The same values as above now give the opposite answers: tlTop is not stored because the
    // parent has it, while clBtnFace is stored because the parent is red.
    child->SetLayout(tlTop);
    child->SetColor(clBtnFace);
    EXPECT_FALSE(child->IsLayoutStored()) << "the parent's layout";
    EXPECT_TRUE(child->IsColorStored()) << "clBtnFace differs from the parent's colour";
    EXPECT_FALSE(child->IsFontStored());
    child->Font()->SetSize(12);
    EXPECT_TRUE(child->IsFontStored());
    EXPECT_TRUE(child->IsAnyValueStored());
}

TEST_F(TextFormat, assignValuesCopiesOnlyWhatTheSourceAssigned)
{
    OwnedPtr<TTextFormat> source(TTextFormat::Create(static_cast<TCollection *>(nullptr)));
    source->SetColor(clRed);
    // The font's OnChange is how the format learns of the change and marks fvFont. With the
    // handler cleared, the source holds a blue font that it does not count as assigned, which is
    // the state this test needs.
    source->Font()->OnChange.clear();
    source->Font()->SetColor(clBlue);
    format->SetAlignment(taCenter);
    format->AssignValues(source.get());
    EXPECT_EQ(format->Color(), clRed);
    // The copy adds to the target. The alignment assigned before the call keeps its mark and its
    // value, since the source had none to give.
    EXPECT_EQ(format->AssignedValues(), (TFormatValues {fvAlignment, fvColor}));
    EXPECT_NE(format->Font()->Color(), clBlue) << "the source never assigned its font";
    EXPECT_EQ(format->Alignment(), taCenter);

    // Takes over a style with a bevel. The pens must end up solid and in the style's own colours,
    // not merely in the colours some bevel would give.
    format->AssignValues(style("FixedFormat"));
    EXPECT_EQ(format->Bevel(), TGraphicsBevelCut::bvRaised);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(format->Pens(i)->Style(), psSolid) << i;
        EXPECT_EQ(format->Pens(i)->Color(), style("FixedFormat")->Pens(i)->Color()) << i;
    }
    EXPECT_EQ(format->Color(), clSkyBlue);

    // No bevel does not always mean clear pens. This style has solid pens in mode pmNop, and both
    // settings have to replace the raised pens left by the style before it.
    format->AssignValues(style("BaseFormat"));
    EXPECT_EQ(format->Bevel(), TGraphicsBevelCut::bvNone);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(format->Pens(i)->Mode(), pmNop) << i;
        EXPECT_EQ(format->Pens(i)->Style(), psSolid) << i;
    }
}

// A new child takes over its parent's font without marking it. A reset has to repeat that copy,
// although changing the font would otherwise mark fvFont, so the values must be empty after it.
TEST_F(TextFormat, resetValuesTakesTheBaseFontAgain)
{
    TTextFormat *parent = static_cast<TTextFormat *>(formats->Add());
    parent->Font()->SetName(u"Arial"_s);
    OwnedPtr<TTextFormat> child(TTextFormat::Create(static_cast<TCollection *>(nullptr), parent));
    EXPECT_EQ(child->Font()->Name(), u"Arial"_s) << "a new format copies its base font";
    EXPECT_TRUE(child->AssignedValues().isEmpty());
    child->Font()->SetName(u"Courier New"_s);
    child->SetAlignment(taCenter);
    child->ResetValues();
    EXPECT_EQ(child->Font()->Name(), u"Arial"_s);
    EXPECT_TRUE(child->AssignedValues().isEmpty()) << "the font came back without marking";
}

TEST_F(TextFormat, bevelPensComeFromTheLighterAndDarkerRoutines)
{
    // A middle grey leaves room in both directions, so lighter and darker give different colours.
    // With black or white one pair of edges could equal the face, and swapped edges might pass
    // unnoticed. The check after the loop confirms the difference.
    const TColor grey = 0x808080;
    struct Case
    {
        TGraphicsBevelCut bevel;
        TColor leftTop;
        TColor rightBottom;
    };
    const Case cases[] {
        {TGraphicsBevelCut::bvLowered, DarkenColor(grey), LightenColor(grey)},
        {TGraphicsBevelCut::bvRaised, LightenColor(grey), DarkenColor(grey)},
        {TGraphicsBevelCut::bvSpace, LightenColor(grey), DarkenColor(grey)},
    };
    // The colour is set before any bevel, because the pen colours are worked out from it.
    format->SetColor(grey);
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.bevel));
        format->SetBevel(c.bevel);
        EXPECT_EQ(format->Left()->Color(), c.leftTop);
        EXPECT_EQ(format->Top()->Color(), c.leftTop);
        EXPECT_EQ(format->Right()->Color(), c.rightBottom);
        EXPECT_EQ(format->Bottom()->Color(), c.rightBottom);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(format->Pens(i)->Width(), 1);
            EXPECT_EQ(format->Pens(i)->Mode(), pmCopy);
            EXPECT_EQ(format->Pens(i)->Style(), psSolid);
        }
    }
    EXPECT_NE(LightenColor(grey), DarkenColor(grey));
    // Leaving the bevel clears the pens again; the solid style of the last case must not stay
    // behind.
    format->SetBevel(TGraphicsBevelCut::bvNone);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(format->Pens(i)->Style(), psClear);
    // Repeats the check with a colour whose three bytes differ, where grey would hide a mix-up
    // between them.
    format->SetColor(0xF0CAA6);
    format->SetBevel(TGraphicsBevelCut::bvLowered);
    EXPECT_EQ(format->Left()->Color(), DarkenColor(0xF0CAA6));
    EXPECT_EQ(format->Bottom()->Color(), LightenColor(0xF0CAA6));
}

// The first colour belongs to the left and top edges of a raised bevel and the last one to the
// right and bottom; lowering swaps them. SetBevelFrame also takes the face colour, while
// SetBevelColors blends it from the two edge colours.
TEST_F(TextFormat, bevelColoursAndFramesPutTheEdgesInBevelOrder)
{
    struct Case
    {
        TGraphicsBevelCut bevel;
        bool frame;
        TColor leftTop;
        TColor rightBottom;
    };
    const Case cases[] {
        {TGraphicsBevelCut::bvLowered, false, clBlue, clRed},
        {TGraphicsBevelCut::bvRaised, false, clRed, clBlue},
        {TGraphicsBevelCut::bvLowered, true, clBlue, clRed},
        {TGraphicsBevelCut::bvRaised, true, clRed, clBlue},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.bevel) << (c.frame ? " frame" : " colours"));
        if (c.frame) {
            format->SetBevelFrame(c.bevel, clRed, clGreen, clBlue);
            EXPECT_EQ(format->Color(), clGreen);
        } else {
            format->SetBevelColors(c.bevel, clRed, clBlue);
            EXPECT_EQ(format->Color(), BlendColors(clBlue, clRed));
        }
        EXPECT_EQ(format->Bevel(), c.bevel);
        EXPECT_EQ(format->Left()->Color(), c.leftTop);
        EXPECT_EQ(format->Top()->Color(), c.leftTop);
        EXPECT_EQ(format->Right()->Color(), c.rightBottom);
        EXPECT_EQ(format->Bottom()->Color(), c.rightBottom);
    }
    // Without a bevel the edge colours have no effect: the pens become clear, although the last
    // case left them solid. The font colour is applied all the same.
    format->SetLookFrame(clMaroon, TGraphicsBevelCut::bvNone, clRed, clGreen, clBlue);
    EXPECT_EQ(format->Font()->Color(), clMaroon);
    EXPECT_EQ(format->Left()->Style(), psClear);
}

TEST(TextColours, blendAndBrightenWorkOnTheResolvedBytes)
{
    // Each byte is the average of the two, rounded down: (0xFF + 0) / 2 = 127 = 0x7F for the outer
    // bytes and 0 for the middle one.
    EXPECT_EQ(BlendColors(0x0000FF, 0xFF0000), 0x7F007F);
    // Black counts as "no colour" on either side. A plain average would have given 0x102030 here.
    EXPECT_EQ(BlendColors(0x204060, 0x000000), 0x204060) << "a black b takes a";
    EXPECT_EQ(BlendColors(0x000000, 0x204060), 0x204060) << "a black a takes b";
    EXPECT_EQ(BlendColors(clBtnFace, clBtnFace), ColorToRGB(clBtnFace));
    // Adds 0x10 to each byte and stops at 0xFF: 0x10 becomes 0x20, while 0xF8 and 0xF0 would pass
    // 0xFF and are held there. Without the stop a byte would carry into its neighbour.
    EXPECT_EQ(BrightenColor(0x10F8F0), 0x20FFFF);
    EXPECT_EQ(BrightenColor(clBlack), 0x101010);
}

// The result is compared by pointer, so callers get the shared style itself and a change to it
// would show wherever that style is used. The format asked has no influence, hence the red, and a
// state outside the known ones, such as -7, gets the base style.
TEST_F(TextFormat, stateFormatsComeFromTheStylesWhateverTheFormat)
{
    format->SetColor(clRed);
    EXPECT_EQ(format->GetStateFormat(0), style("FixedFormat"));
    EXPECT_EQ(format->GetStateFormat(1), style("BaseFormat"));
    EXPECT_EQ(format->GetStateFormat(2), style("BaseFormat"));
    EXPECT_EQ(format->GetStateFormat(3), style("HighlightFormat"));
    EXPECT_EQ(format->GetStateFormat(4), style("SumFixedFormat"));
    EXPECT_EQ(format->GetStateFormat(-7), style("BaseFormat"));
}

// The look is compared by the values read, not by what is assigned, so a format in a collection
// equals a free one as long as both read the same. Null is allowed and looks like nothing.
TEST_F(TextFormat, sameLookComparesWhatIsRead)
{
    OwnedPtr<TTextFormat> other(TTextFormat::Create(static_cast<TCollection *>(nullptr)));
    EXPECT_TRUE(format->IsSameLook(other.get()));
    other->Font()->SetName(u"Arial"_s);
    EXPECT_TRUE(format->IsSameLook(other.get())) << "the font name is not part of the look";
    other->Font()->SetColor(clRed);
    EXPECT_FALSE(format->IsSameLook(other.get()));
    EXPECT_FALSE(format->IsSameLook(nullptr));
}

TEST_F(TextFormat, formatsCollectionAnswersNilOutOfRange)
{
    EXPECT_EQ(formats->Items(0), format);
    EXPECT_EQ(formats->Items(1), nullptr);
    EXPECT_EQ(formats->Items(-1), nullptr);
}

} // namespace kiv::textformat_test
