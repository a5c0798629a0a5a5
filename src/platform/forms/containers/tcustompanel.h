#pragma once

#include "platform/classes/talignment.h"
#include "platform/forms/kernel/tcustomcontrol.h"

namespace kiv {

// A panel: an outer and an inner bevel around a border, and a caption. The bevels and the
// border take room from the area its children align in. With AutoSize it wraps its children.
class TCustomPanel : public TCustomControl
{
    KIV_CLASS(TCustomPanel, TCustomControl)

public:
    static void describe(ClassBuilder<TCustomPanel> &c);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    TPanelBevel BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TPanelBevel bevel);
    TPanelBevel BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TPanelBevel bevel);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int width);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);

    void paintWidget(QPainter &painter) override;

protected:
    explicit TCustomPanel(TComponent *owner);

    void AdjustClientRect(TRect &rect) const override;
    void AdjustSize() override;
    void Paint(TCanvas *canvas) override;
    void ColorChanged() override;
    void ParentColorChanged() override;

private:
    void relayout();
    void dropOpaque();

    TAlignment m_alignment = taCenter;
    TPanelBevel m_bevelInner = bvNone;
    TPanelBevel m_bevelOuter = bvRaised;
    int m_bevelWidth = 1;
    TBorderStyle m_borderStyle = bsNone;
    // Whether the last Paint filled the whole widget with an opaque colour.
    bool m_paintFilled = false;
};

class TPanel : public TCustomPanel
{
    KIV_CLASS(TPanel, TCustomPanel)

protected:
    using TCustomPanel::TCustomPanel;
};

// Draws a bevel of the width along the rectangle's edges: raised in the highlight colour on top
// and left and the shadow colour on bottom and right, lowered the other way; answers the
// rectangle inside it.
TRect DrawBevel(TCanvas *canvas, TRect rect, TPanelBevel bevel, int width);

} // namespace kiv
