/*
 * Gives each named style its own format for life: assignment copies values into it and never swaps
 * the object.
 */
#include "controls/text/ttextstyle.h"

#include "controls/text/ttextformat.h"
#include "controls/text/ttextstyles.h"
#include "platform/classes/classbuilder.h"

namespace kiv {

void TTextStyle::describe(ClassBuilder<TTextStyle> &c)
{
    c.prop(QStringLiteral("Format"), &TTextStyle::Format, &TTextStyle::SetFormat);
}

TTextStyle::TTextStyle(TComponent *)
    : TComponent(TextStyles())
    , m_format(TTextFormat::Create(static_cast<TCollection *>(nullptr)))
{ }

TTextStyle::~TTextStyle() = default;

void TTextStyle::runDestruction()
{
    TComponent::runDestruction();
    // The format is in no collection, so the style must free it itself.
    FreeAndNil(m_format);
}

void TTextStyle::SetFormat(TTextFormat *format)
{
    if (format && format != m_format)
        m_format->Assign(format);
}

} // namespace kiv
