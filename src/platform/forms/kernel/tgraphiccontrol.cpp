/*
 * Gives a control that never takes the focus a canvas of its own and a plain widget, whose painter
 * the canvas borrows for one paint at a time.
 */
#include "platform/forms/kernel/tgraphiccontrol.h"

#include "platform/forms/kernel/controlwidget.h"

namespace kiv {

TGraphicControl::TGraphicControl(TComponent *owner)
    : TControl(owner)
    , m_canvas(std::make_unique<TCanvas>())
{ }

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::paintWidget(QPainter &painter)
{
    paintOn(*m_canvas, painter);
}

QWidget *TGraphicControl::CreateWidget(QWidget *parentWidget)
{
    auto *widget = new TControlWidget(this, parentWidget);
    widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

} // namespace kiv
