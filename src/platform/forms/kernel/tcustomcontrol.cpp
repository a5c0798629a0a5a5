/*
 * Routes widget painting through a canvas that the control owns.
 */
#include "platform/forms/kernel/tcustomcontrol.h"

namespace kiv {

TCustomControl::TCustomControl(TComponent *owner)
    : TWinControl(owner)
    , m_canvas(std::make_unique<TCanvas>())
{ }

TCustomControl::~TCustomControl() = default;

void TCustomControl::paintWidget(QPainter &painter)
{
    // The same canvas serves each paint, so Canvas() pointers stay valid between paints.
    paintOn(*m_canvas, painter);
}

} // namespace kiv
