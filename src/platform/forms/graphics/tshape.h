#pragma once

#include "platform/forms/kernel/tgraphiccontrol.h"

#include <memory>

namespace kiv {

// A rectangle, square, rounded rectangle or square, ellipse or circle drawn with a pen and a
// brush.
class TShape : public TGraphicControl
{
    KIV_CLASS(TShape, TGraphicControl)

public:
    static void describe(ClassBuilder<TShape> &c);

    TShapeType Shape() const { return m_shape; }
    void SetShape(TShapeType shape);
    TPen *Pen() const { return m_pen.get(); }
    void SetPen(TPen *pen) { m_pen->Assign(pen); }
    TBrush *Brush() const { return m_brush.get(); }
    void SetBrush(TBrush *brush) { m_brush->Assign(brush); }
    // Repaints after a change of the pen or the brush (scripts call it by name).
    void StyleChanged(TObject *sender);

protected:
    explicit TShape(TComponent *owner);
    ~TShape() override;

    void Paint(TCanvas *canvas) override;

private:
    TShapeType m_shape = stRectangle;
    std::unique_ptr<TPen> m_pen;
    std::unique_ptr<TBrush> m_brush;
};

} // namespace kiv
