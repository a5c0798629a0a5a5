/*
 * Declares a graphic control whose whole state is a shape and a style, both published as
 * properties with the same defaults as the fields' initial values; its look comes from its Paint
 * override.
 */
#pragma once

#include "platform/forms/kernel/tgraphiccontrol.h"

namespace kiv {

// A sunken or raised frame or line.
class TBevel : public TGraphicControl
{
    KIV_CLASS(TBevel, TGraphicControl)

public:
    static void describe(ClassBuilder<TBevel> &c);

    TBevelShape Shape() const { return m_shape; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return m_style; }
    void SetStyle(TBevelStyle style);

protected:
    explicit TBevel(TComponent *owner);

    void Paint(TCanvas *canvas) override;

private:
    TBevelShape m_shape = bsBox;
    TBevelStyle m_style = bsLowered;
};

} // namespace kiv
