/*
 * Publishes the brush's properties, copies one brush into another and converts the colour and
 * style for Qt.
 */
#include "platform/forms/graphics/tbrush.h"

namespace kiv {

void TBrush::describe(ClassBuilder<TBrush> &c)
{
    c.prop(QStringLiteral("Color"), &TBrush::Color, &TBrush::SetColor)
        .type(TypeInfoOfColor())
        .defaultValue(clWhite);
    c.prop(QStringLiteral("Style"), &TBrush::Style, &TBrush::SetStyle).defaultValue(bsSolid);
}

void TBrush::Assign(TPersistent *source)
{
    if (source && source->InheritsFrom(TBrush::classInfo())) {
        const auto *brush = static_cast<TBrush *>(source);
        m_color = brush->m_color;
        m_style = brush->m_style;
        // Called once, after both fields are set, so whatever it triggers finds the complete
        // brush.
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

QBrush TBrush::toQBrush() const
{
    // Indexed by the style's ordinal, so the order must follow TBrushStyle: bsBDiagonal is 5 and
    // picks Qt::BDiagPattern.
    static constexpr Qt::BrushStyle kStyles[] = {Qt::SolidPattern, Qt::NoBrush, Qt::HorPattern,
        Qt::VerPattern, Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    if (m_style == bsClear || m_color == clNone)
        return QBrush(Qt::NoBrush);
    return QBrush(ColorToQColor(m_color), kStyles[m_style]);
}

} // namespace kiv
