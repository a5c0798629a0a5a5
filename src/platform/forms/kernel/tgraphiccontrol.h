#pragma once

#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/kernel/tcontrol.h"

#include <memory>

namespace kiv {

// A control that only paints itself (labels, shapes, bevels, paint boxes): its widget takes no
// focus and shows the parent's background where it does not paint.
class TGraphicControl : public TControl
{
    KIV_CLASS(TGraphicControl, TControl)

public:
    // The canvas Paint draws on; it draws only while the control paints.
    TCanvas *Canvas() const { return m_canvas.get(); }
    void paintWidget(QPainter &painter) override;

protected:
    explicit TGraphicControl(TComponent *owner);
    ~TGraphicControl() override;

    QWidget *CreateWidget(QWidget *parentWidget) override;

private:
    std::unique_ptr<TCanvas> m_canvas;
};

} // namespace kiv
