#pragma once

#include "data/descriptors/tviewedfielddesc.h"
#include "foundation/kivdbintf.h"

#include <array>
#include <memory>

namespace kiv {

class TDisplayedFieldDesc;

// The descriptor seen by one kind of grid: its style names are piece `Piece` of the style texts.
// Other queries go to the descriptor.
template<class Cell, int Piece> class TDisplayedCellDesc final : public Cell
{
public:
    explicit TDisplayedCellDesc(TDisplayedFieldDesc *desc)
        : m_desc(desc)
    { }

    HRESULT QueryInterface(const InterfaceId &id, void **obj) override;
    QString GetName() override;
    QString GetCaption() override;
    QString GetDisplayLabel() override;
    QString GetStyleName(TCellDisplayType kind) override;

private:
    TDisplayedFieldDesc *m_desc;
};

using TFlippedCellDesc = TDisplayedCellDesc<IrFlippedCellDesc, 1>;
using TSearchCellDesc = TDisplayedCellDesc<IrSearchCellDesc, 3>;

// A property with its column title, hint, format, colours and text styles.
class TDisplayedFieldDesc : public TViewedFieldDesc, public IrDisplayedFieldDesc, public IrCellDesc
{
    KIV_CLASS(TDisplayedFieldDesc, TViewedFieldDesc)

public:
    static constexpr int StyleCount = 4;

    static void describe(ClassBuilder<TDisplayedFieldDesc> &c);

    // The stored label, else the caption. A character 13 starts a new title line.
    QString DisplayLabel() const;
    // A non-empty value different from the stored one is stored and reported as a change.
    void SetDisplayLabel(const QString &label);
    // Stored only when non-empty and different from the caption.
    bool IsDisplayLabelStored() const;
    QString FieldHint() const;
    void SetFieldHint(const QString &hint);
    bool IsFieldHintStored() const;
    const QString &DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format) { m_displayFormat = format; }
    int Color() const { return m_color; }
    void SetColor(int color) { m_color = color; }
    int TitleColor() const { return m_titleColor; }
    void SetTitleColor(int color) { m_titleColor = color; }
    bool ImageDisplay() const { return m_imageDisplay; }
    void SetImageDisplay(bool image) { m_imageDisplay = image; }

    // Index 0 title, 1 standard, 2 selected row, 3 selected cell; empty beyond.
    QString StyleText(int index) const;
    void SetStyleText(int index, const QString &text);
    QString TitleStyleName() const { return StyleText(0); }
    void SetTitleStyleName(const QString &text) { SetStyleText(0, text); }
    QString StandardStyleName() const { return StyleText(1); }
    void SetStandardStyleName(const QString &text) { SetStyleText(1, text); }
    QString SelectedRowStyleName() const { return StyleText(2); }
    void SetSelectedRowStyleName(const QString &text) { SetStyleText(2, text); }
    QString SelectedCellStyleName() const { return StyleText(3); }
    void SetSelectedCellStyleName(const QString &text) { SetStyleText(3, text); }
    // Piece 1 (flipped grid), 2 (ordinary grid) or 3 (search grid) of a style text; empty when
    // missing.
    QString StylePiece(int index, int piece) const;

    // A label and a hint that equal the caption follow it.
    void SetDisplayName(const QString &caption) override;
    void SetTexts(const QString &caption, const QString &label, const QString &hint);
    void CopyTexts(TDisplayedFieldDesc *other);

    QString GetName() override { return TViewedFieldDesc::GetName(); }
    QString GetCaption() override { return GetDisplayName(); }
    // The flipped grid's variant when flipped, else the descriptor itself (the ordinary grid's).
    IrCellDesc *GetCellDesc(bool flipped) override;
    // Made on first use, then the same for the descriptor's life.
    IrSearchCellDesc *SearchCellDesc() const;
    QString GetHint() override { return FieldHint(); }
    bool GetImageDisplay() override { return m_imageDisplay; }
    TStrings *GetParamValues() override;
    QString GetDisplayLabel() override { return DisplayLabel(); }
    QString GetStyleName(TCellDisplayType kind) override { return StylePiece(int(kind), 2); }
    using TViewedFieldDesc::GetName;

protected:
    explicit TDisplayedFieldDesc(TCollection *collection)
        : TViewedFieldDesc(collection)
    { }

private:
    QString m_displayLabel;
    QString m_fieldHint;
    QString m_displayFormat;
    int m_color = 0;
    int m_titleColor = 0;
    bool m_imageDisplay = false;
    // Made by the first style text that is not empty: most properties have none.
    std::unique_ptr<std::array<QString, StyleCount>> m_styles;
    // Most descriptors never meet a flipped or search grid.
    mutable std::unique_ptr<TFlippedCellDesc> m_flippedCell;
    mutable std::unique_ptr<TSearchCellDesc> m_searchCell;
};

} // namespace kiv
