#pragma once

#include "controls/grids/celltextmetrics.h"
#include "controls/grids/tflippedgrid.h"
#include "controls/text/ttextformat.h"

#include <QString>

namespace kiv {

class TCustomImageList;
class TFont;
class TNamedCollection;
class TTextFormats;
class TTextTitle;
class TTextVector;
class TTextVectors;

// A grid of formatted text, the base of the data grids: seven named formats taken from the style
// set, the vectors with their titles, ten built-in glyphs, an optional image list for vectors
// that show pictures, and the painting primitives the cell drawing of the grids above uses
// (frames, glyphs, fitted text). Nobody makes one directly.
class TTextGrid : public TFlippedGrid
{
    KIV_CLASS(TTextGrid, TFlippedGrid)

public:
    static void describe(ClassBuilder<TTextGrid> &c);

    // The formats by index.
    enum FormatIndex : int {
        kFormat,
        kFixedFormat,
        kGroupFormat,
        kGroupFixedFormat,
        kSunkFormat,
        kSunkFixedFormat,
        kHighlightFormat,
        kFormatCount
    };
    // The glyphs by index, in the order they are loaded.
    enum Glyph : int {
        kGlyphPlus,
        kGlyphMinus,
        kGlyphArrow,
        kGlyphEdit,
        kGlyphInsert,
        kGlyphMultiDot,
        kGlyphMultiArrow,
        kGlyphUnsorted,
        kGlyphSortedAZ,
        kGlyphSortedZA,
        kGlyphCount
    };
    static const char16_t *const kGlyphResources[kGlyphCount];

    TTextFormats *Formats() const { return m_formats; }
    // Nil for an index outside 0..6 or before the formats exist.
    TTextFormat *GetFormat(int index) const;
    void SetFormat(int index, TTextFormat *format);
    // Named formats are stored when they do not look like their style; others when any value is.
    bool IsFormatStored(int index) const;
    TColor GetFormatColor(int index) const;
    void SetFormatColor(int index, TColor color);
    TFont *GetFormatFont(int index) const;
    void SetFormatFont(int index, TFont *font);

    TTextFormat *Format() const { return GetFormat(kFormat); }
    TTextFormat *FixedFormat() const { return GetFormat(kFixedFormat); }
    TTextFormat *GroupFormat() const { return GetFormat(kGroupFormat); }
    TTextFormat *GroupFixedFormat() const { return GetFormat(kGroupFixedFormat); }
    TTextFormat *SunkFormat() const { return GetFormat(kSunkFormat); }
    TTextFormat *SunkFixedFormat() const { return GetFormat(kSunkFixedFormat); }
    TTextFormat *HighlightFormat() const { return GetFormat(kHighlightFormat); }

    TCustomImageList *Images() const { return m_images; }
    void SetImages(TCustomImageList *images);
    TCustomImageList *Glyphs() const { return m_glyphs; }
    bool ReadOnly() const { return m_readOnly; }
    virtual bool GetReadOnly() const;
    virtual void SetReadOnly(bool on);
    TTextVectors *Vectors() const { return m_vectors; }
    bool CustomVisibleUpdate() const { return m_customVisibleUpdate; }
    void SetCustomVisibleUpdate(bool on) { m_customVisibleUpdate = on; }
    int RowLines() const { return m_rowLines; }
    void SetRowLines(int lines);
    int TitleLines() const { return m_titleLines; }
    void SetTitleLines(int lines);
    TNamedCollection *Titles() const { return m_titles; }

    // The row height for text in the format's font: "Fj" + 5, + the grid line with goHorzLine.
    int LineHeightFor(TTextFormat *format);
    bool HasCustomVectors() const;
    void AddGlyph(const QString &resourceName);

    // The bracket descendants use while vectors are added or rebuilt; empty here.
    virtual void BeginLayout();
    virtual void ApplyLayout();
    virtual TTextVectors *CreateVectors();
    // Every format's OnChange: a font change lays out (with fixed records) or repaints.
    virtual void FontChanged(TObject *sender);
    using TFlippedGrid::FontChanged;
    virtual void VectorWidthChanged(TTextVector *vector);
    void LayoutChanged() override;
    // The record's edit state for the indicator (the data grids answer it).
    virtual int GetEditState() = 0;

    // The painting primitives. Each does nothing while the grid may not paint.
    // Fills the cell, frames it and draws glyph G of the list at the indent; the rectangle's left
    // edge moves past what was drawn. A non-zero `measured` only asks for the glyph width.
    virtual void DrawCellImage(TRect &rect, TTextFormat *format, int glyph, int indent,
        TCustomImageList *list, int &measured, int extra, int margin);
    // The bevel's edges; the rectangle shrinks by each drawn edge.
    void DrawCellFrame(TRect &rect, TTextFormat *format);
    void DrawFixedCell(TRect rect, TTextFormat *format, const QString &text, int glyph, int indent);
    void DrawTextCell(TRect rect, TTextFormat *stateFormat, TTextFormat *vectorFormat,
        const QString &text, int glyph, int indent, TColor textColor, TAlignment alignment);
    void DrawTitleText(TRect rect, TTextFormat *cellFormat, TTextFormat *textFormat,
        const QString &text, int glyph, int indent, TColor textColor, TAlignment alignment);
    void DrawCellTextV(
        const TRect &rect, TTextFormat *format, const QString &text, TAlignment alignment);
    // The canvas brush from the format's colour, the font colour from `color` (-1: the format's
    // font colour).
    void SetCellColors(TTextFormat *format, TColor color);
    // The text cut to the width with the canvas font (see FitText in fittext.h).
    QString FitText(
        const QString &text, int width, int reserved, int &margin, bool &truncated) const;

protected:
    explicit TTextGrid(TComponent *owner);
    ~TTextGrid() override;

    void Init() override;
    void runDestruction() override;
    void ColorChanged() override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    void createFormats();

    TTextFormats *m_formats = nullptr;
    TCustomImageList *m_images = nullptr;
    TCustomImageList *m_glyphs = nullptr;
    bool m_readOnly = false;
    TTextVectors *m_vectors = nullptr;
    bool m_customVisibleUpdate = false;
    int m_rowLines = 1;
    int m_titleLines = 1;
    TNamedCollection *m_titles = nullptr;
    bool m_bitmapAcquired = false;
    mutable CellTextMetrics m_textMetrics;
};

} // namespace kiv
