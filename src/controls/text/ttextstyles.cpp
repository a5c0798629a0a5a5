/*
 * Builds and keeps the shared set of named text styles, and offers two colour helpers. The first
 * InitTextStyles call creates the set and walks a table of default rows; each row becomes a style
 * through AddStyle and is then filled from its own values or copied from an earlier style. Naming
 * a style runs ValidateRename, which points the published field of that name, if there is one, at
 * it; renaming or removal clears the field again. A user count decides when the set is freed, so
 * each InitTextStyles needs its DoneTextStyles.
 */
#include "controls/text/ttextstyles.h"

#include "controls/text/ttextformat.h"
#include "controls/text/ttextstyle.h"
#include "platform/classes/classbuilder.h"
#include "platform/forms/graphics/tfont.h"

#include <algorithm>
#include <array>
#include <optional>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

TTextStyles *g_textStyles = nullptr;
int g_textStylesUsers = 0;

enum class Pens { Unset, Plain, Raised, PlainThenRaised };

struct StyleDefault
{
    const char16_t *name;
    // A copy of that style's assigned values; the rest of the row is then unused.
    const char16_t *copyOf;
    // A Raised row must give both colours, because fillStyle reads them without a test.
    std::optional<TColor> color;
    std::optional<TColor> fontColor;
    TFontStyles fontStyle;
    Pens pens;
};

// TColor keeps blue in the high byte: 0xE1FFFF is red 255, green 255, blue 225.
constexpr TColor kPaleYellow = 0xE1FFFF;
constexpr TColor kSumFixed = 0xFEEAC9;
const TFontStyles kBold {fsBold};
const TFontStyles kItalic {fsItalic};
const TFontStyles kStrike {fsStrikeOut};

std::vector<StyleDefault> defaultStyles()
{
    // Order matters: a row that copies must come after its source, as ABF after AltBaseFormat,
    // because CreateDefaultTextStyles looks the source up among the styles already made.
    std::vector<StyleDefault> rows {
        {u"BaseFormat", nullptr, kPaleYellow, clBlack, {}, Pens::Plain},
        {u"AltBaseFormat", nullptr, clYellow, clBlack, {}, Pens::Plain},
        {u"ABF", u"AltBaseFormat", {}, {}, {}, Pens::Unset},
        {u"FixedFormat", nullptr, clSkyBlue, clBlack, {}, Pens::Raised},
        {u"AltFixedFormat", nullptr, clMoneyGreen, clCaptionText, {}, Pens::Raised},
        {u"SumFixedFormat", nullptr, kSumFixed, clBlack, {}, Pens::Plain},
        {u"AFF", u"AltFixedFormat", {}, {}, {}, Pens::Unset},
        {u"GroupFormat", nullptr, clWindow, clMaroon, {}, Pens::Plain},
        {u"GroupFixedFormat", nullptr, clSkyBlue, clMaroon, {}, Pens::Raised},
        {u"SunkFormat", nullptr, kPaleYellow, clBlack, {}, Pens::Plain},
        {u"AltSunkFormat", nullptr, kPaleYellow, clBlack, {}, Pens::Plain},
        {u"ASF", u"AltSunkFormat", {}, {}, {}, Pens::Unset},
        {u"SunkFixedFormat", nullptr, kPaleYellow, clBlack, {}, Pens::PlainThenRaised},
        {u"HighlightFormat", nullptr, clHighlight, clHighlightText, {}, Pens::Plain},
        {u"AltHighlightFormat", nullptr, clHighlight, clHighlightText, {}, Pens::Plain},
        {u"AHF", u"AltHighlightFormat", {}, {}, {}, Pens::Unset},
    };
    // Tree1..Tree7 combine bold, italic and strike-out as the bits of their number.
    static const std::array<const char16_t *, 9> kTree {
        u"Tree1", u"Tree2", u"Tree3", u"Tree4", u"Tree5", u"Tree6", u"Tree7", u"Tree8", u"Tree9"};
    static const std::array<const char16_t *, 9> kTreeSelected {u"TreeS1", u"TreeS2", u"TreeS3",
        u"TreeS4", u"TreeS5", u"TreeS6", u"TreeS7", u"TreeS8", u"TreeS9"};
    // Number 5 has bits 1 and 4, so Tree5 and TreeS5 are bold and struck out. The plain tree style
    // leaves its colour unset; the selected one uses the highlight colours.
    for (int n = 1; n <= 7; ++n) {
        TFontStyles style;
        if (n & 1)
            style = style + kBold;
        if (n & 2)
            style = style + kItalic;
        if (n & 4)
            style = style + kStrike;
        rows.push_back({kTree[n - 1], nullptr, {}, clWindowText, style, Pens::Unset});
        rows.push_back(
            {kTreeSelected[n - 1], nullptr, clHighlight, clHighlightText, style, Pens::Unset});
    }
    rows.push_back({kTree[7], nullptr, {}, clGray, {}, Pens::Unset});
    rows.push_back({kTreeSelected[7], nullptr, clHighlight, clHighlightText, {}, Pens::Unset});
    rows.push_back({kTree[8], nullptr, {}, clNavy, {}, Pens::Unset});
    rows.push_back({kTreeSelected[8], nullptr, clHighlight, clHighlightText, {}, Pens::Unset});
    return rows;
}

void fillStyle(TTextFormat *format, const StyleDefault &row)
{
    // SetLook takes font colour, bevel and colour in one call, so a raised row ends here and a
    // font style in it would be ignored.
    if (row.pens == Pens::Raised) {
        format->SetLook(*row.fontColor, TGraphicsBevelCut::bvRaised, *row.color);
        return;
    }
    if (row.color)
        format->SetColor(*row.color);
    if (row.fontColor)
        format->Font()->SetColor(*row.fontColor);
    if (!row.fontStyle.isEmpty())
        format->Font()->SetStyle(row.fontStyle);
    if (row.pens == Pens::Plain || row.pens == Pens::PlainThenRaised) {
        format->SetPensMode(pmNop);
        format->SetPensStyle(psSolid);
    }
    if (row.pens == Pens::PlainThenRaised)
        format->SetBevel(TGraphicsBevelCut::bvRaised);
}

} // namespace

void TTextStyles::describe(ClassBuilder<TTextStyles> &c)
{
    // bindField and ValidateRename find a field by the name given here, so it must equal the
    // style's name; styles such as ABF or Tree1 have no field and are reached through FindStyle.
    c.field(u"FixedFormat"_s, &TTextStyles::FixedFormat);
    c.field(u"SumFixedFormat"_s, &TTextStyles::SumFixedFormat);
    c.field(u"BaseFormat"_s, &TTextStyles::BaseFormat);
    c.field(u"SunkFormat"_s, &TTextStyles::SunkFormat);
    c.field(u"HighlightFormat"_s, &TTextStyles::HighlightFormat);
    c.field(u"GroupFormat"_s, &TTextStyles::GroupFormat);
    c.field(u"GroupFixedFormat"_s, &TTextStyles::GroupFixedFormat);
    c.field(u"SunkFixedFormat"_s, &TTextStyles::SunkFixedFormat);
    c.field(u"AltBaseFormat"_s, &TTextStyles::AltBaseFormat);
    c.field(u"AltFixedFormat"_s, &TTextStyles::AltFixedFormat);
    c.field(u"AltSunkFormat"_s, &TTextStyles::AltSunkFormat);
    c.field(u"AltHighlightFormat"_s, &TTextStyles::AltHighlightFormat);
}

TTextStyles::TTextStyles(TComponent *owner)
    : TComponent(owner)
{ }

TTextStyle *TTextStyles::FindStyle(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    TComponent *found = FindComponent(name);
    return found && found->InheritsFrom(TTextStyle::classInfo()) ? static_cast<TTextStyle *>(found)
                                                                 : nullptr;
}

TTextStyle *TTextStyles::AddStyle(const QString &name)
{
    TTextStyle *style = TTextStyle::Create(static_cast<TComponent *>(this));
    try {
        style->SetName(name);
    } catch (...) {
        // A name the component refuses must not leave a nameless style behind in the set.
        style->Free();
        throw;
    }
    return style;
}

// The class library binds an owner's published field to the component of its name.
void TTextStyles::bindField(const QString &name, TComponent *component, TComponent *expected)
{
    if (name.isEmpty())
        return;
    // The field is changed only while it still holds the expected component, so a style that goes
    // cannot clear a field that already points to another.
    const FieldInfo *field = FieldAddress(name);
    if (field && field->get(this) == expected)
        field->set(this, component);
}

void TTextStyles::ValidateRename(
    TComponent *component, const QString &currentName, const QString &newName)
{
    // The base check comes first: if it throws, no field has been touched.
    TComponent::ValidateRename(component, currentName, newName);
    if (!component || !component->InheritsFrom(TTextStyle::classInfo()))
        return;
    // The old name's field is released before the new one's is set; an empty new name only
    // releases.
    bindField(currentName, nullptr, component);
    if (const FieldInfo *field = newName.isEmpty() ? nullptr : FieldAddress(newName))
        field->set(this, component);
}

void TTextStyles::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component && component->Owner() == this)
        bindField(component->Name(), nullptr, component);
}

TTextStyles *TextStyles()
{
    return g_textStyles;
}

void InitTextStyles()
{
    if (g_textStylesUsers++ > 0)
        return;
    // The global must be set before the default styles are made, because TTextStyle's constructor
    // takes its owner from TextStyles().
    g_textStyles = TTextStyles::Create(static_cast<TComponent *>(nullptr));
    try {
        CreateDefaultTextStyles(g_textStyles);
    } catch (...) {
        // A failed start drops the half-filled set and the count, so the next call begins afresh.
        FreeAndNil(g_textStyles);
        g_textStylesUsers = 0;
        throw;
    }
}

void DoneTextStyles()
{
    // A call with the count at zero is ignored; after two InitTextStyles calls the first
    // DoneTextStyles lowers 2 to 1 and the second frees the set.
    if (g_textStylesUsers == 0 || --g_textStylesUsers > 0)
        return;
    FreeAndNil(g_textStyles);
}

void CreateDefaultTextStyles(TTextStyles *styles)
{
    for (const StyleDefault &row : defaultStyles()) {
        TTextStyle *style = styles->AddStyle(QString::fromUtf16(row.name));
        if (row.copyOf) {
            if (TTextStyle *source = styles->FindStyle(QString::fromUtf16(row.copyOf)))
                style->Format()->AssignValues(source->Format());
            continue;
        }
        fillStyle(style->Format(), row);
    }
}

TColor BlendColors(TColor a, TColor b)
{
    // Zero counts as no colour here rather than as black: blending 0 with 0xFFFFFF gives 0xFFFFFF,
    // not grey. Otherwise each mean is rounded down, so channels of 255 and 0 give 127.
    TColor x = ColorToRGB(a);
    if (x == 0)
        x = b;
    TColor y = ColorToRGB(b);
    if (y == 0)
        y = x;
    return RGBToColor((GetRValue(x) + GetRValue(y)) >> 1, (GetGValue(x) + GetGValue(y)) >> 1,
        (GetBValue(x) + GetBValue(y)) >> 1);
}

TColor BrightenColor(TColor color)
{
    const TColor c = ColorToRGB(color);
    // The cap keeps a channel within its byte: 100 becomes 116, while 250 would be 266 and becomes
    // 255.
    const auto up = [](int v) { return std::min(v + 16, 255); };
    return RGBToColor(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c)));
}

} // namespace kiv
