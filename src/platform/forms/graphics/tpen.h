#pragma once

#include "platform/forms/graphics/graphicstypes.h"
#include "platform/forms/graphics/tgraphicsobject.h"

#include <QPen>

namespace kiv {

// The pen of a canvas or a shape: a psClear pen and a pmNop mode draw nothing.
class TPen : public TGraphicsObject
{
    KIV_CLASS(TPen, TGraphicsObject)

public:
    static void describe(ClassBuilder<TPen> &c);

    TPen() = default;

    TColor Color() const { return m_color; }
    void SetColor(TColor color) { change(m_color, color); }
    TPenMode Mode() const { return m_mode; }
    void SetMode(TPenMode mode) { change(m_mode, mode); }
    TPenStyle Style() const { return m_style; }
    void SetStyle(TPenStyle style) { change(m_style, style); }
    int Width() const { return m_width; }
    void SetWidth(int width) { change(m_width, width < 0 ? 0 : width); }

    void Assign(TPersistent *source) override;
    // Nothing is drawn with it.
    bool isClear() const { return m_style == psClear || m_mode == pmNop; }
    QPen toQPen() const;

private:
    TColor m_color = clBlack;
    TPenMode m_mode = pmCopy;
    TPenStyle m_style = psSolid;
    int m_width = 1;
};

} // namespace kiv
