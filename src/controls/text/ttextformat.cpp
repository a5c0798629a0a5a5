/*
 * Keeps a text format's alignment, colour, font, layout and four edge pens, with a set of flags
 * telling which of them were assigned here. An unflagged colour or layout is looked up through the
 * parent formats, while the font is an own copy of the base format's. Setters flag simple values
 * directly; the font and pens do it through their change events, so editing them in place counts
 * too. Reports go to the format's own OnChange, then to its collection, and the handlers also tell
 * the parent. The same flags decide what is streamed and what AssignValues copies. Init must run
 * before the font or pens are used.
 */
#include "controls/text/ttextformat.h"

#include "controls/text/ttextformats.h"
#include "controls/text/ttextstyle.h"
#include "controls/text/ttextstyles.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/graphics/tpen.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TTextFormat::describe(ClassBuilder<TTextFormat> &c)
{
    // The value to compare with can depend on other formats, so no fixed default is registered and
    // the stored function decides at writing time.
    c.prop(u"Alignment"_s, &TTextFormat::Alignment, &TTextFormat::SetAlignment)
        .noDefault()
        .stored(&TTextFormat::IsAlignmentStored);
    c.prop(u"AssignedValues"_s, &TTextFormat::AssignedValues, &TTextFormat::SetAssignedValues)
        .stored(false);
    c.prop(u"Bevel"_s, &TTextFormat::Bevel, &TTextFormat::SetBevel).stored(false);
    c.prop(u"Bottom"_s, &TTextFormat::Bottom, &TTextFormat::SetBottom).stored([](TTextFormat &f) {
        return f.IsPenStored(3);
    });
    c.prop(u"Color"_s, &TTextFormat::Color, &TTextFormat::SetColor)
        .type(TypeInfoOfColor())
        .noDefault()
        .stored(&TTextFormat::IsColorStored);
    c.prop(u"Font"_s, &TTextFormat::Font, &TTextFormat::SetFont).stored(&TTextFormat::IsFontStored);
    c.prop(u"Layout"_s, &TTextFormat::Layout, &TTextFormat::SetLayout)
        .noDefault()
        .stored(&TTextFormat::IsLayoutStored);
    c.prop(u"Left"_s, &TTextFormat::Left, &TTextFormat::SetLeft).stored([](TTextFormat &f) {
        return f.IsPenStored(0);
    });
    c.prop(u"Right"_s, &TTextFormat::Right, &TTextFormat::SetRight).stored([](TTextFormat &f) {
        return f.IsPenStored(2);
    });
    c.prop(u"Top"_s, &TTextFormat::Top, &TTextFormat::SetTop).stored([](TTextFormat &f) {
        return f.IsPenStored(1);
    });
}

TTextFormat::TTextFormat(TCollection *collection)
    : TNamedCollectionItem(collection)
{ }

TTextFormat::TTextFormat(TCollection *collection, TTextFormat *parent)
    : TNamedCollectionItem(collection)
{
    // The parent is held weakly: this format neither owns it nor keeps it alive, and without one
    // the getters fall back to fixed defaults.
    if (parent)
        m_parentFormat = parent->weakRef();
}

TTextFormat::~TTextFormat() = default;

void TTextFormat::Init()
{
    TNamedCollectionItem::Init();
    InitValues();
}

void TTextFormat::runDestruction()
{
    // The owned font and pens report to nobody while the format goes.
    if (m_font)
        m_font->OnChange.clear();
    // The null checks cover a format that goes before InitValues has made its font and pens.
    for (const auto &pen : m_pens) {
        if (pen)
            pen->OnChange.clear();
    }
    TNamedCollectionItem::runDestruction();
}

// Creates the owned objects and leaves every value unassigned. The order matters: each handler is
// attached only after its object has its starting state, so this setup is not taken for an
// assignment by FontChanged or PenChanged.
void TTextFormat::InitValues()
{
    m_font = std::make_unique<TFont>();
    for (auto &pen : m_pens) {
        pen = std::make_unique<TPen>();
        pen->SetStyle(psClear);
        pen->OnChange = MakeMethod<&TTextFormat::PenChanged>(this);
    }
    m_bevel = TGraphicsBevelCut::bvNone;
    // GetBaseFormat returns the format itself when there is no parent, hence the second test; the
    // new font then keeps its initial state.
    if (TTextFormat *base = GetBaseFormat(); base && base != this)
        m_font->Assign(base->Font());
    m_assignedValues = {};
    m_font->OnChange = MakeMethod<&TTextFormat::FontChanged>(this);
    m_layout = tlBottom;
}

TTextFormat *TTextFormat::ParentFormat() const
{
    return static_cast<TTextFormat *>(m_parentFormat.get());
}

// Index 0 is left, 1 top, 2 right and 3 bottom, the same numbers as the pens' TFormatValue flags.
// Any other index gives null.
TPen *TTextFormat::Pens(int index) const
{
    return index >= 0 && index < kPenCount ? m_pens[std::size_t(index)].get() : nullptr;
}

TAlignment TTextFormat::Alignment() const
{
    return IsAssigned(fvAlignment) ? m_alignment : GetDefaultAlignment();
}

void TTextFormat::SetAlignment(TAlignment alignment)
{
    // An equal value is skipped only if already assigned. Setting the value that is currently
    // inherited still has to flag it, so that it no longer follows the default.
    if (IsAssigned(fvAlignment) && m_alignment == alignment)
        return;
    m_alignment = alignment;
    markAssigned(fvAlignment);
    DoChange(this);
    if (TTextFormat *parent = ParentFormat())
        parent->Changed(false);
}

// Climbs the parents until one has the colour assigned; a format without a parent ends the search
// with clBtnFace. A change in a parent therefore shows here at once, with nothing to copy.
TColor TTextFormat::Color() const
{
    if (IsAssigned(fvColor))
        return m_color;
    const TTextFormat *parent = ParentFormat();
    return parent ? parent->Color() : clBtnFace;
}

void TTextFormat::SetColor(TColor color)
{
    if (IsAssigned(fvColor) && m_color == color)
        return;
    m_color = color;
    markAssigned(fvColor);
}

// Copies the contents and leaves the passed font with its caller. Flagging and reporting are left
// to FontChanged, the handler of the owned font.
void TTextFormat::SetFont(TFont *font)
{
    if (font && font != m_font.get())
        m_font->Assign(font);
}

TTextLayout TTextFormat::Layout() const
{
    if (IsAssigned(fvLayout))
        return m_layout;
    const TTextFormat *parent = ParentFormat();
    return parent ? parent->Layout() : tlBottom;
}

void TTextFormat::SetLayout(TTextLayout layout)
{
    if (IsAssigned(fvLayout) && m_layout == layout)
        return;
    m_layout = layout;
    markAssigned(fvLayout);
    DoChange(this);
    if (TTextFormat *parent = ParentFormat())
        parent->Changed(false);
}

// A null pen, a bad index or the format's own pen is ignored.
void TTextFormat::setPen(int index, TPen *pen)
{
    if (TPen *own = Pens(index); own && pen && pen != own)
        own->Assign(pen);
}

void TTextFormat::DoChange(TObject *sender)
{
    OnChange(sender);
    // The class check guards the cast, as a format may sit in another kind of collection or in
    // none.
    if (TCollection *collection = Collection();
        collection && collection->InheritsFrom(TTextFormats::classInfo()))
        static_cast<TTextFormats *>(collection)->OnChange(sender);
}

void TTextFormat::FontChanged(TObject *sender)
{
    markAssigned(fvFont);
    DoChange(sender);
    if (TTextFormat *parent = ParentFormat())
        parent->Changed(true);
}

// Finds the edge by comparing addresses, and its index becomes the flag. This relies on the first
// four TFormatValue members keeping the order of the pens. The parent gets true here and from
// FontChanged, but false for alignment and layout.
void TTextFormat::PenChanged(TObject *sender)
{
    for (int i = 0; i < kPenCount; ++i) {
        if (m_pens[std::size_t(i)].get() == sender)
            markAssigned(TFormatValue(i));
    }
    DoChange(sender);
    if (TTextFormat *parent = ParentFormat())
        parent->Changed(true);
}

void TTextFormat::clearPens()
{
    for (const auto &pen : m_pens)
        pen->SetStyle(psClear);
}

// Left and top take the first colour of the pair, right and bottom the second.
void TTextFormat::setBevelPens(TColor color)
{
    TPen *left = Left();
    left->SetWidth(1);
    left->SetMode(pmCopy);
    left->SetStyle(psSolid);
    // Right is copied before any colour is set, to share width, mode and style. Top and Bottom are
    // copied last, so they take over the finished edges, colour included.
    Right()->Assign(left);
    // Every bevel but bvLowered is shaded as raised: light on the left and top, dark on the right
    // and bottom. Callers handle bvNone themselves.
    const bool lowered = m_bevel == TGraphicsBevelCut::bvLowered;
    left->SetColor(lowered ? DarkenColor(color) : LightenColor(color));
    Right()->SetColor(lowered ? LightenColor(color) : DarkenColor(color));
    Top()->Assign(left);
    Bottom()->Assign(Right());
}

// The shades are computed from the effective colour at this moment, inherited or own; a later
// SetColor leaves the pens as they are.
void TTextFormat::SetBevel(TGraphicsBevelCut bevel)
{
    m_bevel = bevel;
    if (bevel == TGraphicsBevelCut::bvNone)
        clearPens();
    else
        setBevelPens(Color());
}

void TTextFormat::SetBevelColor(TGraphicsBevelCut bevel, TColor color)
{
    m_bevel = bevel;
    SetColor(color);
    if (bevel == TGraphicsBevelCut::bvNone)
        clearPens();
    else
        setBevelPens(color);
}

void TTextFormat::SetLook(TColor fontColor, TGraphicsBevelCut bevel, TColor color)
{
    // Goes through the owned font, so FontChanged handles the flag and the reports.
    m_font->SetColor(fontColor);
    SetBevelColor(bevel, color);
}

void TTextFormat::SetBevelColors(TGraphicsBevelCut bevel, TColor first, TColor second)
{
    m_bevel = bevel;
    if (bevel == TGraphicsBevelCut::bvNone) {
        clearPens();
        return;
    }
    // Needed for the pens' width, mode and style; all four colours it sets are replaced below. The
    // background becomes a blend of the two edge colours, while with bvNone the method has
    // returned earlier and the background stays unchanged.
    setBevelPens(Color());
    SetColor(BlendColors(second, first));
    const bool lowered = bevel == TGraphicsBevelCut::bvLowered;
    Left()->SetColor(lowered ? second : first);
    Top()->SetColor(lowered ? second : first);
    Right()->SetColor(lowered ? first : second);
    Bottom()->SetColor(lowered ? first : second);
}

void TTextFormat::SetBevelFrame(
    TGraphicsBevelCut bevel, TColor firstEdge, TColor color, TColor secondEdge)
{
    m_bevel = bevel;
    // Set before the bvNone test, so unlike in SetBevelColors the background changes even when no
    // edges are drawn.
    SetColor(color);
    if (bevel == TGraphicsBevelCut::bvNone) {
        clearPens();
        return;
    }
    setBevelPens(color);
    // Raised puts firstEdge on the left and top and secondEdge on the right and bottom; lowered
    // swaps them.
    const bool lowered = bevel == TGraphicsBevelCut::bvLowered;
    Left()->SetColor(lowered ? secondEdge : firstEdge);
    Top()->SetColor(lowered ? secondEdge : firstEdge);
    Right()->SetColor(lowered ? firstEdge : secondEdge);
    Bottom()->SetColor(lowered ? firstEdge : secondEdge);
}

void TTextFormat::SetLookColors(
    TColor fontColor, TGraphicsBevelCut bevel, TColor first, TColor second)
{
    m_font->SetColor(fontColor);
    SetBevelColors(bevel, first, second);
}

void TTextFormat::SetLookFrame(
    TColor fontColor, TGraphicsBevelCut bevel, TColor firstEdge, TColor color, TColor secondEdge)
{
    m_font->SetColor(fontColor);
    SetBevelFrame(bevel, firstEdge, color, secondEdge);
}

void TTextFormat::SetPensColor(TColor color)
{
    for (const auto &pen : m_pens)
        pen->SetColor(color);
}

void TTextFormat::SetPensMode(TPenMode mode)
{
    for (const auto &pen : m_pens)
        pen->SetMode(mode);
}

void TTextFormat::SetPensStyle(TPenStyle style)
{
    for (const auto &pen : m_pens)
        pen->SetStyle(style);
}

void TTextFormat::SetPensWidth(int width)
{
    for (const auto &pen : m_pens)
        pen->SetWidth(width);
}

// Compares effective values, so an inherited colour equals the same colour assigned directly. Of
// the font only the colour counts, and pens are not compared. Null is never the same.
bool TTextFormat::IsSameLook(const TTextFormat *other) const
{
    return other && Alignment() == other->Alignment() && Color() == other->Color()
        && m_font->Color() == other->Font()->Color() && Layout() == other->Layout();
}

bool TTextFormat::IsAlignmentStored() const
{
    return IsAssigned(fvAlignment) && m_alignment != GetDefaultAlignment();
}

bool TTextFormat::IsColorStored() const
{
    const TTextFormat *parent = ParentFormat();
    return IsAssigned(fvColor) && m_color != (parent ? parent->Color() : clBtnFace);
}

// A flagged value equal to the inherited one is not written: tlTop under a parent giving tlBottom
// is stored, tlBottom is not.
bool TTextFormat::IsLayoutStored() const
{
    const TTextFormat *parent = ParentFormat();
    return IsAssigned(fvLayout) && m_layout != (parent ? parent->Layout() : tlBottom);
}

// Edges are written one by one and only without a bevel, since a bevel sets the pens itself.
bool TTextFormat::IsPenStored(int index) const
{
    return index >= 0 && index < kPenCount && m_bevel == TGraphicsBevelCut::bvNone
        && IsAssigned(TFormatValue(index));
}

bool TTextFormat::IsAnyValueStored() const
{
    if (IsAlignmentStored() || IsColorStored() || IsFontStored() || IsLayoutStored())
        return true;
    for (int i = 0; i < kPenCount; ++i) {
        if (IsPenStored(i))
            return true;
    }
    return false;
}

// Copies just what the source has assigned; the other values here keep both their content and
// their flags.
void TTextFormat::AssignValues(const TTextFormat *source)
{
    if (!source || source == this)
        return;
    const TFormatValues values = source->AssignedValues();
    if (values.contains(fvAlignment))
        SetAlignment(source->Alignment());
    if (values.contains(fvColor))
        SetColor(source->Color());
    if (values.contains(fvFont))
        SetFont(source->Font());
    if (values.contains(fvLayout))
        SetLayout(source->Layout());
    // The product is the intersection of the sets: with no edge assigned in the source, neither
    // bevel nor pens are touched.
    if ((values * TFormatValues {fvLeft, fvTop, fvRight, fvBottom}).isEmpty())
        return;
    // Written directly, because SetBevel would recolour or clear all four pens, including those
    // the source has not assigned.
    m_bevel = source->m_bevel;
    for (int i = 0; i < kPenCount; ++i) {
        if (values.contains(TFormatValue(i)))
            m_pens[std::size_t(i)]->Assign(source->Pens(i));
    }
}

void TTextFormat::Assign(TPersistent *source)
{
    if (source && source->InheritsFrom(TTextFormat::classInfo())) {
        AssignValues(static_cast<TTextFormat *>(source));
        return;
    }
    TNamedCollectionItem::Assign(source);
}

// Kinds 1, 2 and any unlisted number share the base format. The result is null when there are no
// styles or the chosen style is missing, so callers have to check.
TTextFormat *TTextFormat::GetStateFormat(int kind)
{
    TTextStyles *styles = TextStyles();
    if (!styles)
        return nullptr;
    TTextStyle *style = nullptr;
    switch (kind) {
    case 0:
        style = styles->FixedFormat;
        break;
    case 3:
        style = styles->HighlightFormat;
        break;
    case 4:
        style = styles->SumFixedFormat;
        break;
    default:
        style = styles->BaseFormat;
        break;
    }
    return style ? style->Format() : nullptr;
}

TAlignment TTextFormat::GetDefaultAlignment() const
{
    return taLeftJustify;
}

// Never null: a format without a parent is its own base, which is why callers compare the result
// with this before copying.
TTextFormat *TTextFormat::GetBaseFormat()
{
    TTextFormat *parent = ParentFormat();
    return parent ? parent : this;
}

void TTextFormat::ResetValues()
{
    // Read before the flags are cleared, since the parent is told at the end whether a font
    // assignment was dropped. Clearing must also precede ResetFont, which does nothing while
    // fvFont is set. The old alignment, colour and layout stay in their fields but no longer
    // count.
    const bool hadFont = IsAssigned(fvFont);
    m_assignedValues = {};
    ResetFont();
    DoChange(this);
    if (TTextFormat *parent = ParentFormat())
        parent->Changed(hadFont);
}

void TTextFormat::ResetFont()
{
    if (IsAssigned(fvFont))
        return;
    TTextFormat *base = GetBaseFormat();
    if (!base || base == this)
        return;
    // Holds the font's handler and puts it back on leaving, even by an exception. Without the
    // pause, copying the base font would reach FontChanged and flag the font as assigned again,
    // undoing the reset.
    struct Suspend
    {
        TFont *font;
        TNotifyEvent handler;
        ~Suspend() { font->OnChange = handler; }
    } suspend {m_font.get(), m_font->OnChange};
    m_font->OnChange.clear();
    m_font->Assign(base->Font());
}

} // namespace kiv
