/*
 * Wraps a QGroupBox whose title follows the Caption, and keeps the children's area clear of the
 * title and frame.
 */
#include "platform/forms/containers/tcustomgroupbox.h"

#include "platform/forms/graphics/textmeasurer.h"
#include "platform/forms/graphics/tfont.h"

#include <QGroupBox>

namespace kiv {

void TCustomGroupBox::describe(ClassBuilder<TCustomGroupBox> &c)
{
    c.prop(QStringLiteral("Caption"), &TCustomGroupBox::Caption, &TCustomGroupBox::SetCaption);
}

TCustomGroupBox::TCustomGroupBox(TComponent *owner)
    : TCustomControl(owner)
{
    SetBounds(0, 0, 185, 105);
}

QWidget *TCustomGroupBox::CreateWidget(QWidget *parentWidget)
{
    return new QGroupBox(parentWidget);
}

void TCustomGroupBox::WidgetCreated()
{
    TCustomControl::WidgetCreated();
    static_cast<QGroupBox *>(widget())->setTitle(Caption());
}

void TCustomGroupBox::TextChanged()
{
    // The cast gives null while there is no widget; WidgetCreated sets the title later.
    if (auto *box = qobject_cast<QGroupBox *>(widget()))
        box->setTitle(Caption());
    TCustomControl::TextChanged();
}

void TCustomGroupBox::AdjustClientRect(TRect &rect) const
{
    TCustomControl::AdjustClientRect(rect);
    // With a line height of 16, a rectangle of 0, 0, 185, 105 becomes 2, 18, 183, 103.
    rect.Top += textMeasurer().lineHeight(Font()->toQFont());
    rect = {rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
}

} // namespace kiv
