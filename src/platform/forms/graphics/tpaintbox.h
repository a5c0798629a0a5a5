#pragma once

#include "platform/forms/kernel/tgraphiccontrol.h"

namespace kiv {

// An area its OnPaint handler draws on Canvas.
class TPaintBox : public TGraphicControl
{
    KIV_CLASS(TPaintBox, TGraphicControl)

public:
    static void describe(ClassBuilder<TPaintBox> &c);

    TNotifyEvent OnPaint;

protected:
    explicit TPaintBox(TComponent *owner);

    void Paint(TCanvas *canvas) override;
};

} // namespace kiv
