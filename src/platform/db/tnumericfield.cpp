#include "platform/db/tnumericfield.h"

namespace kiv {

void TNumericField::describe(ClassBuilder<TNumericField> &c)
{
    c.inheritedProp(QStringLiteral("Alignment")).defaultValue(taRightJustify);
    c.prop(QStringLiteral("DisplayFormat"), &TNumericField::DisplayFormat,
        &TNumericField::SetDisplayFormat);
    c.prop(QStringLiteral("EditFormat"), &TNumericField::EditFormat, &TNumericField::SetEditFormat);
}

TNumericField::TNumericField(TComponent *owner)
    : TField(owner)
{
    SetAlignment(taRightJustify);
}

void TNumericField::SetDisplayFormat(const QString &format)
{
    if (format != m_displayFormat) {
        m_displayFormat = format;
        PropertyChanged(false);
    }
}

void TNumericField::SetEditFormat(const QString &format)
{
    if (format != m_editFormat) {
        m_editFormat = format;
        PropertyChanged(false);
    }
}

} // namespace kiv
