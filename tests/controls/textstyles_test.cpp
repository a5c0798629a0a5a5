/*
 * Checks the set of text styles that TextStyles() returns: its default contents, the lookup by
 * name, the pointer fields, the ownership and the start and stop that create and drop it. A table
 * of expected rows drives the main test, which walks the set by index, so the table and the
 * creation order must change together. The fixture tests work on a set that already has one user.
 * The script test at the end runs without the fixture and brings up the root environment, the
 * declaration model and the control classes itself, so it can also see the set disappear.
 */
#include "controlstesting.h"
#include "env/trootenv.h"
#include "foundation/kivsys.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/graphics/tpen.h"
#include "script/declarations/tcls.h"
#include "script/declarations/tconstitem.h"
#include "script/declarations/trootcls.h"

#include <optional>

namespace kiv::textstyles_test {
using namespace Qt::StringLiterals;

using TextStyles_ = ControlsTest;

// How the borders of a style are expected to look. Unset means that none of the four sides is
// assigned, Plain means no bevel and pens that draw nothing (pmNop), and Raised means a raised
// bevel with side colours derived from the row's own colour.
enum class Look { Unset, Plain, Raised };

// One expected style. The position of a row in kRows is the component index at which the style
// must be found.
struct StyleRow
{
    const char *name;
    // Empty means the format must leave fvColor unassigned, as for Tree1, which differs from being
    // assigned some default colour. A Raised row must have a value, because the border check
    // dereferences it.
    std::optional<TColor> color;
    // Dereferenced without a test for every row, so a new row has to give a font colour even
    // though the type would allow none.
    std::optional<TColor> fontColor;
    // An empty set is an expectation too: the font must then have no style at all.
    TFontStyles fontStyle;
    Look look;
};

const TFontStyles B {fsBold};
const TFontStyles I {fsItalic};
const TFontStyles S {fsStrikeOut};
const TFontStyles BI {fsBold, fsItalic};
const TFontStyles BS {fsBold, fsStrikeOut};
const TFontStyles IS {fsItalic, fsStrikeOut};
const TFontStyles BIS {fsBold, fsItalic, fsStrikeOut};

// The default set in creation order; copies (ABF, AFF, ASF, AHF) are checked against sources.
const std::vector<StyleRow> kRows {
    {"BaseFormat", 0xE1FFFF, clBlack, {}, Look::Plain},
    {"AltBaseFormat", 0x00FFFF, clBlack, {}, Look::Plain},
    {"ABF", 0x00FFFF, clBlack, {}, Look::Plain},
    {"FixedFormat", 0xF0CAA6, clBlack, {}, Look::Raised},
    {"AltFixedFormat", 0xC0DCC0, clCaptionText, {}, Look::Raised},
    {"SumFixedFormat", 0xFEEAC9, clBlack, {}, Look::Plain},
    {"AFF", 0xC0DCC0, clCaptionText, {}, Look::Raised},
    {"GroupFormat", clWindow, clMaroon, {}, Look::Plain},
    {"GroupFixedFormat", 0xF0CAA6, clMaroon, {}, Look::Raised},
    {"SunkFormat", 0xE1FFFF, clBlack, {}, Look::Plain},
    {"AltSunkFormat", 0xE1FFFF, clBlack, {}, Look::Plain},
    {"ASF", 0xE1FFFF, clBlack, {}, Look::Plain},
    {"SunkFixedFormat", 0xE1FFFF, clBlack, {}, Look::Raised},
    {"HighlightFormat", clHighlight, clHighlightText, {}, Look::Plain},
    {"AltHighlightFormat", clHighlight, clHighlightText, {}, Look::Plain},
    {"AHF", clHighlight, clHighlightText, {}, Look::Plain},
    {"Tree1", {}, clWindowText, B, Look::Unset},
    {"TreeS1", clHighlight, clHighlightText, B, Look::Unset},
    {"Tree2", {}, clWindowText, I, Look::Unset},
    {"TreeS2", clHighlight, clHighlightText, I, Look::Unset},
    {"Tree3", {}, clWindowText, BI, Look::Unset},
    {"TreeS3", clHighlight, clHighlightText, BI, Look::Unset},
    {"Tree4", {}, clWindowText, S, Look::Unset},
    {"TreeS4", clHighlight, clHighlightText, S, Look::Unset},
    {"Tree5", {}, clWindowText, BS, Look::Unset},
    {"TreeS5", clHighlight, clHighlightText, BS, Look::Unset},
    {"Tree6", {}, clWindowText, IS, Look::Unset},
    {"TreeS6", clHighlight, clHighlightText, IS, Look::Unset},
    {"Tree7", {}, clWindowText, BIS, Look::Unset},
    {"TreeS7", clHighlight, clHighlightText, BIS, Look::Unset},
    {"Tree8", {}, clGray, {}, Look::Unset},
    {"TreeS8", clHighlight, clHighlightText, {}, Look::Unset},
    {"Tree9", {}, clNavy, {}, Look::Unset},
    {"TreeS9", clHighlight, clHighlightText, {}, Look::Unset},
};

// Compares by position, not by name lookup, so a style that is inserted, dropped or moved fails
// here even when every single style is still correct.
TEST_F(TextStyles_, theDefaultSetHasEveryStyleInOrderWithItsLook)
{
    TTextStyles *styles = TextStyles();
    ASSERT_NE(styles, nullptr);
    // Stops the test on a different count, because the loop uses the table's indices on the set.
    // It also catches an extra style at the end, which the loop would never reach.
    ASSERT_EQ(styles->ComponentCount(), int(kRows.size()));
    for (int i = 0; i < int(kRows.size()); ++i) {
        const StyleRow &row = kRows[std::size_t(i)];
        // Adds the style's name to each failure message; without it a failed check in the loop
        // would not tell which row it belongs to.
        SCOPED_TRACE(row.name);
        // The cast is unchecked and relies on the set having nothing but text styles as
        // components.
        auto *style = static_cast<TTextStyle *>(styles->Components(i));
        EXPECT_EQ(style->Name(), QString::fromLatin1(row.name));
        const TTextFormat *format = style->Format();
        // Checks both directions: a row with a colour needs the assigned flag, and a row without
        // one must not have it. The colour itself is compared only in the first case.
        EXPECT_EQ(format->IsAssigned(fvColor), row.color.has_value());
        if (row.color) {
            EXPECT_EQ(format->Color(), *row.color);
        }
        EXPECT_TRUE(format->IsAssigned(fvFont));
        EXPECT_EQ(format->Font()->Color(), *row.fontColor);
        EXPECT_EQ(format->Font()->Style(), row.fontStyle);
        switch (row.look) {
        case Look::Unset:
            // The product of two sets is their intersection, so this is empty only when none of
            // the four sides is assigned. Other assigned values, such as the font, do not disturb
            // it.
            EXPECT_TRUE(
                (format->AssignedValues() * TFormatValues {fvLeft, fvTop, fvRight, fvBottom})
                    .isEmpty());
            break;
        case Look::Plain:
            EXPECT_EQ(format->Bevel(), TGraphicsBevelCut::bvNone);
            // Indices 0 to 3 cover the four border pens. The style is checked as well as the mode,
            // so a pen that draws nothing must still be solid.
            for (int p = 0; p < 4; ++p) {
                EXPECT_EQ(format->Pens(p)->Mode(), pmNop);
                EXPECT_EQ(format->Pens(p)->Style(), psSolid);
            }
            break;
        case Look::Raised:
            EXPECT_EQ(format->Bevel(), TGraphicsBevelCut::bvRaised);
            // Light falls from the upper left: left and top are the lightened background, right
            // and bottom the darkened one. For FixedFormat both are computed from 0xF0CAA6, so
            // changing a row's colour moves its expected border colours along.
            EXPECT_EQ(format->Left()->Color(), LightenColor(*row.color));
            EXPECT_EQ(format->Top()->Color(), LightenColor(*row.color));
            EXPECT_EQ(format->Right()->Color(), DarkenColor(*row.color));
            EXPECT_EQ(format->Bottom()->Color(), DarkenColor(*row.color));
            for (int p = 0; p < 4; ++p) {
                EXPECT_EQ(format->Pens(p)->Mode(), pmCopy);
                EXPECT_EQ(format->Pens(p)->Style(), psSolid);
                EXPECT_EQ(format->Pens(p)->Width(), 1);
            }
            break;
        }
    }
}

// Compares the copies with the live source styles, not with the table, so values the table does
// not list, such as the set of assigned values, have to agree too.
TEST_F(TextStyles_, copiesAreEqualToTheirSources)
{
    // std::pair deduces const char * from the literals, so all four pairs have one type despite
    // the different text lengths, and the braced list can be iterated.
    for (const auto &[copy, source] :
        {std::pair {"ABF", "AltBaseFormat"}, std::pair {"AFF", "AltFixedFormat"},
            std::pair {"ASF", "AltSunkFormat"}, std::pair {"AHF", "AltHighlightFormat"}}) {
        SCOPED_TRACE(copy);
        const TTextFormat *a = style(copy);
        const TTextFormat *b = style(source);
        // Both lookups must succeed before the comparisons below dereference them.
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->AssignedValues(), b->AssignedValues());
        // The overall comparison comes with separate checks of font, bevel and pens, which show
        // what differs and do not depend on IsSameLook noticing it.
        EXPECT_TRUE(a->IsSameLook(b));
        EXPECT_TRUE(a->Font()->Equals(*b->Font()));
        EXPECT_EQ(a->Bevel(), b->Bevel());
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(a->Pens(p)->Color(), b->Pens(p)->Color());
            EXPECT_EQ(a->Pens(p)->Mode(), b->Pens(p)->Mode());
            EXPECT_EQ(a->Pens(p)->Style(), b->Pens(p)->Style());
        }
    }
}

// The fields are shortcuts to styles in the set. The copies and the Tree styles have no entry here
// and are reached by name.
TEST_F(TextStyles_, theTwelveFieldsPointAtTheirStyles)
{
    TTextStyles *styles = TextStyles();
    // Holds the pointers as they are at this moment; a style freed later would leave a stale
    // pointer in the array.
    const std::pair<TTextStyle *, const char *> fields[] {{styles->FixedFormat, "FixedFormat"},
        {styles->SumFixedFormat, "SumFixedFormat"}, {styles->BaseFormat, "BaseFormat"},
        {styles->SunkFormat, "SunkFormat"}, {styles->HighlightFormat, "HighlightFormat"},
        {styles->GroupFormat, "GroupFormat"}, {styles->GroupFixedFormat, "GroupFixedFormat"},
        {styles->SunkFixedFormat, "SunkFixedFormat"}, {styles->AltBaseFormat, "AltBaseFormat"},
        {styles->AltFixedFormat, "AltFixedFormat"}, {styles->AltSunkFormat, "AltSunkFormat"},
        {styles->AltHighlightFormat, "AltHighlightFormat"}};
    for (const auto &[field, name] : fields) {
        SCOPED_TRACE(name);
        ASSERT_NE(field, nullptr);
        // Compares addresses: the field must point at the very object the lookup finds, not at an
        // equal style.
        EXPECT_EQ(field, styles->FindStyle(QString::fromLatin1(name)));
    }
}

TEST_F(TextStyles_, findStyleIgnoresCaseAndAnswersNilForUnknownNames)
{
    TTextStyles *styles = TextStyles();
    // The lookup is asked in another case than the stored name, and the next line shows that the
    // style keeps its own spelling, TreeS4.
    ASSERT_NE(styles->FindStyle(u"treeS4"_s), nullptr);
    EXPECT_EQ(styles->FindStyle(u"treeS4"_s)->Name(), u"TreeS4"_s);
    EXPECT_EQ(styles->FindStyle(u"tree1"_s)->Name(), u"Tree1"_s);
    // An empty name is answered like an unknown one, with null, so callers have to test the
    // result.
    EXPECT_EQ(styles->FindStyle(u""_s), nullptr);
    EXPECT_EQ(styles->FindStyle(u"NoSuchStyle"_s), nullptr);
}

// The field follows the life of the style: freeing must reset it, or it would dangle, and adding a
// style of the same name must fill it again.
TEST_F(TextStyles_, freeingAStyleClearsItsFieldAndANewOneSetsIt)
{
    TTextStyles *styles = TextStyles();
    styles->GroupFormat->Free();
    EXPECT_EQ(styles->GroupFormat, nullptr);
    EXPECT_EQ(styles->FindStyle(u"GroupFormat"_s), nullptr);
    // The name alone connects the new object to the field; nothing here assigns GroupFormat
    // directly.
    TTextStyle *again = styles->AddStyle(u"GroupFormat"_s);
    EXPECT_EQ(styles->GroupFormat, again);
}

// The owner passed to Create is replaced by the set, even when it is a live form.
TEST_F(TextStyles_, aStyleIsAlwaysOwnedByTheSet)
{
    OwnedPtr<TForm> form(TCustomForm::CreateNew<TForm>(nullptr));
    TTextStyle *style = TTextStyle::Create(static_cast<TComponent *>(form.get()));
    EXPECT_EQ(style->Owner(), TextStyles());
    // Freed by hand, since the form does not own the style and would not take it along; left
    // alone, it would stay in the set.
    style->Free();
}

// Start and stop have to come in pairs. The fixture's use keeps the count above zero throughout,
// so the set is never destroyed here and its address must stay the same.
TEST_F(TextStyles_, theStartUpStepCountsItsUsersAndFillsTheRootSlot)
{
    TTextStyles *styles = TextStyles();
    RegisterControlsClasses();
    EXPECT_EQ(TextStyles(), styles) << "a second start keeps the set";
    UnregisterControlsClasses();
    EXPECT_EQ(TextStyles(), styles) << "the first user still holds it";
    // Remembers whether the environment was created here, so that the end of the test takes down
    // only what the test itself brought up.
    const bool ownEnv = RootEnv() == nullptr;
    if (ownEnv)
        InitRootEnv();
    // Started again now that an environment surely exists. The set was created earlier, so the
    // slot has to be filled even by a start that creates no new set.
    RegisterControlsClasses();
    EXPECT_EQ(RootEnv()->TextStylesService().get(), static_cast<TObject *>(styles));
    UnregisterControlsClasses();
    if (ownEnv)
        DoneRootEnv();
}

} // namespace kiv::textstyles_test

namespace kiv::textstyles_test {

// With the script host installed, the step registers the style classes and the enumerations'
// members as constants.
TEST(TextStylesScripts, theStepRegistersClassesAndConstantsForScripts)
{
    // The environment and the declaration model must exist before the classes are registered,
    // because the step puts its declarations and the service into them. The end of the test takes
    // the three down in reverse order.
    InitRootEnv();
    InitDeclarationModel();
    RegisterControlsClasses();
    EXPECT_NE(FindClsByName(u"TTextStyles"_s), nullptr);
    EXPECT_NE(FindClsByName(u"TTextVector"_s), nullptr);
    // One member from each of three enumerations, with the number a script must see for it; a
    // reordered enumeration would change these values.
    for (const auto &[name, value] : {std::pair {u"fvLayout"_s, 7}, std::pair {u"bvSpace"_s, 3},
             std::pair {u"vvImageDisplay"_s, 5}}) {
        SCOPED_TRACE(name.toStdString());
        // The cast gives null for a missing name and also for an item of another kind, so the
        // assertion below covers both.
        auto *item = dynamic_cast<TConstItem *>(RootCls()->FindItem(name));
        ASSERT_NE(item, nullptr);
        Variant result;
        item->GetValue(result, nullptr);
        EXPECT_EQ(result, Variant(value));
    }
    EXPECT_EQ(RootEnv()->TextStylesService().get(), static_cast<TObject *>(TextStyles()));
    UnregisterControlsClasses();
    // With no fixture holding the set, this was its only user, so the stop destroys it.
    EXPECT_EQ(TextStyles(), nullptr);
    // Has to be read while the environment is still there, hence before DoneRootEnv.
    EXPECT_EQ(RootEnv()->TextStylesService().get(), nullptr) << "the slot is cleared";
    DoneDeclarationModel();
    DoneRootEnv();
}

} // namespace kiv::textstyles_test
