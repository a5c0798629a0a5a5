#pragma once

#include "platform/forms/kernel/tgraphiccontrol.h"

#include <memory>

namespace kiv {

class TBitmap;

// A flat tool button that takes no focus. Buttons of one GroupIndex (above 0) on one parent
// work as a group: clicking one puts it Down and the others up; with AllowAllUp a down button
// clicked again goes up.
class TSpeedButton : public TGraphicControl
{
    KIV_CLASS(TSpeedButton, TGraphicControl)

public:
    static void describe(ClassBuilder<TSpeedButton> &c);

    bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool allow) { m_allowAllUp = allow; }
    bool Down() const { return m_down; }
    void SetDown(bool down);
    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    TBitmap *Glyph() const { return m_glyph.get(); }
    void SetGlyph(TBitmap *glyph);
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index);
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout layout) { m_layout = layout; }
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count);

    void Click() override;

protected:
    explicit TSpeedButton(TComponent *owner);
    ~TSpeedButton() override;

    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;
    void TextChanged() override;
    bool clicksFromMouse() const override { return false; }

private:
    void glyphChanged(TObject *sender);
    void applyToWidget();

    bool m_allowAllUp = false;
    bool m_down = false;
    bool m_flat = false;
    std::unique_ptr<TBitmap> m_glyph;
    int m_groupIndex = 0;
    TButtonLayout m_layout = blGlyphLeft;
    int m_numGlyphs = 1;
};

} // namespace kiv
