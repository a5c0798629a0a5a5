#pragma once

#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/kernel/twincontrol.h"

#include <memory>

namespace kiv {

// A windowed control that paints itself (panels, frames, forms).
class TCustomControl : public TWinControl
{
    KIV_CLASS(TCustomControl, TWinControl)

public:
    TCanvas *Canvas() const { return m_canvas.get(); }
    void paintWidget(QPainter &painter) override;

protected:
    explicit TCustomControl(TComponent *owner);
    ~TCustomControl() override;

private:
    std::unique_ptr<TCanvas> m_canvas;
};

} // namespace kiv
