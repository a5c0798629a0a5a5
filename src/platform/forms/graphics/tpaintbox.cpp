/*
 * Hands painting to the OnPaint handler, which gets the control itself as sender and not the
 * canvas.
 */
#include "platform/forms/graphics/tpaintbox.h"

namespace kiv {

void TPaintBox::describe(ClassBuilder<TPaintBox> &c)
{
    c.prop(QStringLiteral("OnPaint"), &TPaintBox::OnPaint);
}

TPaintBox::TPaintBox(TComponent *owner)
    : TGraphicControl(owner)
{
    SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint(TCanvas *)
{
    OnPaint(this);
}

} // namespace kiv
