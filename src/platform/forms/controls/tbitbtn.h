#pragma once

#include "platform/forms/controls/tbuttoncontrol.h"

#include <QPixmap>

#include <algorithm>
#include <memory>

namespace kiv {

class TBitmap;

// A push button with a picture. A stock Kind gives the button its modal result (and makes it
// the Default or Cancel button) unless those were set.
class TBitBtn : public TButton
{
    KIV_CLASS(TBitBtn, TButton)

public:
    static void describe(ClassBuilder<TBitBtn> &c);

    TBitmap *Glyph() const { return m_glyph.get(); }
    void SetGlyph(TBitmap *glyph);
    TBitBtnKind Kind() const { return m_kind; }
    void SetKind(TBitBtnKind kind);
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout layout);
    int Margin() const { return m_margin; }
    void SetMargin(int margin) { m_margin = margin; }
    int Spacing() const { return m_spacing; }
    void SetSpacing(int spacing) { m_spacing = spacing; }
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count) { m_numGlyphs = std::clamp(count, 1, 4); }

protected:
    explicit TBitBtn(TComponent *owner);
    ~TBitBtn() override;

    void WidgetCreated() override;

private:
    void glyphChanged(TObject *sender);
    void applyGlyph();

    std::unique_ptr<TBitmap> m_glyph;
    TBitBtnKind m_kind = bkCustom;
    TButtonLayout m_layout = blGlyphLeft;
    int m_margin = -1;
    int m_spacing = 4;
    int m_numGlyphs = 1;
};

// The picture of a button with NumGlyphs images side by side: the first one.
QPixmap FirstGlyph(const TBitmap *glyph, int numGlyphs);

} // namespace kiv
