/*
 * Holds a fill colour and style, and builds a QBrush from them on demand. The setters go through
 * the inherited change, while Assign writes both fields directly and then reports once.
 */
#pragma once

#include "platform/forms/graphics/graphicstypes.h"
#include "platform/forms/graphics/tgraphicsobject.h"

#include <QBrush>

namespace kiv {

// The brush of a canvas or a shape: bsClear fills nothing.
class TBrush : public TGraphicsObject
{
    KIV_CLASS(TBrush, TGraphicsObject)

public:
    static void describe(ClassBuilder<TBrush> &c);

    TBrush() = default;

    TColor Color() const { return m_color; }
    void SetColor(TColor color) { change(m_color, color); }
    TBrushStyle Style() const { return m_style; }
    void SetStyle(TBrushStyle style) { change(m_style, style); }

    void Assign(TPersistent *source) override;
    QBrush toQBrush() const;

private:
    // Must agree with the default declared in describe.
    TColor m_color = clWhite;
    TBrushStyle m_style = bsSolid;
};

} // namespace kiv
