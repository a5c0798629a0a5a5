#include "platform/forms/tgraphiccontrol.h"

#include "platform/forms/controlwidget.h"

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
