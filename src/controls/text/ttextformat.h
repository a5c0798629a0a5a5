#pragma once

#include "foundation/tnamedcollectionitem.h"
#include "platform/classes/event.h"
#include "platform/classes/setof.h"
#include "platform/classes/talignment.h"
#include "platform/forms/graphics/graphicstypes.h"
#include "platform/forms/kernel/formstypes.h"
#include "platform/ui/tcolor.h"

#include <array>
#include <memory>

namespace kiv {

class TFont;
class TPen;

// The members are also the bits of AssignedValues; the pen members share their ordinals with the
// pen indices (0 left, 1 top, 2 right, 3 bottom).
KIV_ENUM(TFormatValue, fvLeft, fvTop, fvRight, fvBottom, fvAlignment, fvColor, fvFont, fvLayout)
KIV_SET(TFormatValues, TFormatValue)

// Scoped: its member names are those of TPanelBevel.
enum class TGraphicsBevelCut : int { bvNone, bvLowered, bvRaised, bvSpace };
KIV_ENUM_INFO(TGraphicsBevelCut, bvNone, bvLowered, bvRaised, bvSpace)

// The look of a cell, a title or a tree node: alignment, colour, font, vertical layout, a bevel
// and four border pens. A format remembers which values were set on it (AssignedValues); an
// unset colour or layout falls through to ParentFormat, an unset font was copied from
// GetBaseFormat, so a column format says only what differs from its grid's format.
class TTextFormat : public TNamedCollectionItem
{
    KIV_CLASS(TTextFormat, TNamedCollectionItem)

public:
    static void describe(ClassBuilder<TTextFormat> &c);

    static constexpr int kPenCount = 4;

    TAlignment Alignment() const;
    virtual void SetAlignment(TAlignment alignment);
    TFormatValues AssignedValues() const { return m_assignedValues; }
    void SetAssignedValues(TFormatValues values) { m_assignedValues = values; }
    bool IsAssigned(TFormatValue value) const { return m_assignedValues.contains(value); }
    // The assigned colour, else the parent's, else clBtnFace. Writing fires no change.
    TColor Color() const;
    void SetColor(TColor color);
    TFont *Font() const { return m_font.get(); }
    void SetFont(TFont *font);
    // The assigned layout, else the parent's, else tlBottom.
    TTextLayout Layout() const;
    void SetLayout(TTextLayout layout);
    // Nil once the parent was freed (the format then inherits clBtnFace and tlBottom).
    TTextFormat *ParentFormat() const;
    // 0 left, 1 top, 2 right, 3 bottom; nil out of range.
    TPen *Pens(int index) const;
    TPen *Left() const { return m_pens[0].get(); }
    TPen *Top() const { return m_pens[1].get(); }
    TPen *Right() const { return m_pens[2].get(); }
    TPen *Bottom() const { return m_pens[3].get(); }
    void SetLeft(TPen *pen) { setPen(0, pen); }
    void SetTop(TPen *pen) { setPen(1, pen); }
    void SetRight(TPen *pen) { setPen(2, pen); }
    void SetBottom(TPen *pen) { setPen(3, pen); }
    TGraphicsBevelCut Bevel() const { return m_bevel; }
    void SetBevel(TGraphicsBevelCut bevel);

    void SetBevelColor(TGraphicsBevelCut bevel, TColor color);
    // The form the style set uses for fixed styles.
    void SetLook(TColor fontColor, TGraphicsBevelCut bevel, TColor color);
    void SetBevelColors(TGraphicsBevelCut bevel, TColor first, TColor second);
    void SetBevelFrame(TGraphicsBevelCut bevel, TColor firstEdge, TColor color, TColor secondEdge);
    void SetLookColors(TColor fontColor, TGraphicsBevelCut bevel, TColor first, TColor second);
    void SetLookFrame(TColor fontColor, TGraphicsBevelCut bevel, TColor firstEdge, TColor color,
        TColor secondEdge);
    void SetPensColor(TColor color);
    void SetPensMode(TPenMode mode);
    void SetPensStyle(TPenStyle style);
    void SetPensWidth(int width);

    // Alignment, colour, font colour and layout as read (inherited values count).
    bool IsSameLook(const TTextFormat *other) const;
    bool IsAnyValueStored() const;
    bool IsAlignmentStored() const;
    bool IsColorStored() const;
    bool IsFontStored() const { return IsAssigned(fvFont); }
    bool IsLayoutStored() const;
    bool IsPenStored(int index) const;

    // Copies only what the source assigned; the bevel goes with any assigned pen.
    void AssignValues(const TTextFormat *source);
    void Assign(TPersistent *source) override;

    // The format a cell in that drawing state is drawn with: 0 the fixed style, 3 the highlight
    // style, 4 the sum fixed style, any other the base style.
    virtual TTextFormat *GetStateFormat(int kind);
    virtual TAlignment GetDefaultAlignment() const;
    // The format whose font an unassigned font copies.
    virtual TTextFormat *GetBaseFormat();
    // Forgets every assigned value and takes the base format's font again.
    virtual void ResetValues();

    TNotifyEvent OnChange;

    // The item notification (TCollection::Update) for those that may not reach it.
    void NotifyChanged(bool allItems) { Changed(allItems); }

    // The handlers of the owned font and pens.
    void FontChanged(TObject *sender);
    void PenChanged(TObject *sender);

protected:
    explicit TTextFormat(TCollection *collection);
    TTextFormat(TCollection *collection, TTextFormat *parent);
    ~TTextFormat() override;

    void Init() override;
    void runDestruction() override;
    // The format's own OnChange, then its TTextFormats' OnChange, with the sender.
    void DoChange(TObject *sender);
    // Takes the base format's font unless a font was assigned; the font's handler is
    // suspended meanwhile.
    void ResetFont();
    void markAssigned(TFormatValue value) { m_assignedValues.include(value); }
    void unmarkAssigned(TFormatValue value) { m_assignedValues.exclude(value); }

private:
    void InitValues();
    void setPen(int index, TPen *pen);
    void setBevelPens(TColor color);
    void clearPens();

    TAlignment m_alignment = taLeftJustify;
    TFormatValues m_assignedValues;
    TColor m_color = clBtnFace;
    std::unique_ptr<TFont> m_font;
    TTextLayout m_layout = tlBottom;
    WeakObjectRef m_parentFormat;
    std::array<std::unique_ptr<TPen>, kPenCount> m_pens;
    TGraphicsBevelCut m_bevel = TGraphicsBevelCut::bvNone;
};

} // namespace kiv
