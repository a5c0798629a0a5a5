#pragma once

#include "controls/panelgrad.h"

namespace kiv {

// The frame of a selection: eight gradient grips at the corners and edge middles of the box and
// nothing between them, so what lies behind shows through. It places itself on a rectangle or
// around one, the grips then straddling the rectangle's edges.
class TSelectBox : public TPanelGrad
{
    KIV_CLASS(TSelectBox, TPanelGrad)

public:
    static void describe(ClassBuilder<TSelectBox> &c);

    bool RoundBlock() const { return m_roundBlock; }
    // Kept and repainted; no drawing depends on it.
    void SetRoundBlock(bool roundBlock);

    // Around the rectangle: BorderWidth div 2 out on each side, BorderWidth larger.
    void SurroundRect(int x, int y, int width, int height);
    // On the rectangle exactly.
    void PlaceAtRect(int x, int y, int width, int height);

protected:
    explicit TSelectBox(TComponent *owner);

    void Paint(TCanvas *canvas) override;

private:
    // Shrinks the box to nothing first, so that no step between shows it in a mixed place.
    void placeLocked(int left, int top, int width, int height);

    bool m_roundBlock = true;
};

} // namespace kiv
