/*
 * Publishes a pen's settings, copies them between pens and turns them into a Qt pen for painting.
 */
#include "platform/forms/graphics/tpen.h"

namespace kiv {

void TPen::describe(ClassBuilder<TPen> &c)
{
    c.prop(QStringLiteral("Color"), &TPen::Color, &TPen::SetColor)
        .type(TypeInfoOfColor())
        .defaultValue(clBlack);
    c.prop(QStringLiteral("Mode"), &TPen::Mode, &TPen::SetMode).defaultValue(pmCopy);
    c.prop(QStringLiteral("Style"), &TPen::Style, &TPen::SetStyle).defaultValue(psSolid);
    c.prop(QStringLiteral("Width"), &TPen::Width, &TPen::SetWidth).defaultValue(1);
}

void TPen::Assign(TPersistent *source)
{
    if (source && source->InheritsFrom(TPen::classInfo())) {
        const auto *pen = static_cast<TPen *>(source);
        m_color = pen->m_color;
        m_mode = pen->m_mode;
        m_style = pen->m_style;
        m_width = pen->m_width;
        // The fields are copied directly, not through the setters, so one notification covers all
        // four.
        Changed();
        return;
    }
    // A nil source or one of another class is left to the base class.
    TGraphicsObject::Assign(source);
}

QPen TPen::toQPen() const
{
    if (isClear())
        return QPen(Qt::NoPen);
    QPen pen(ColorToQColor(m_color));
    pen.setWidth(m_width);
    // Qt's default square cap would lengthen a line by half its width at both ends.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    switch (m_style) {
    case psDash:
        pen.setStyle(Qt::DashLine);
        break;
    case psDot:
        pen.setStyle(Qt::DotLine);
        break;
    case psDashDot:
        pen.setStyle(Qt::DashDotLine);
        break;
    case psDashDotDot:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    // Solid needs no case: a QPen made from a colour is solid already.
    default:
        break;
    }
    return pen;
}

} // namespace kiv
