#include "platform/forms/controls/tbuttoncontrol.h"

#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/exceptionboundary.h"

#include <QPushButton>

namespace kiv {

TButtonControl::TButtonControl(TComponent *owner)
    : TWinControl(owner)
{
    m_defaultTabStop = true;
    SetTabStop(true);
}

void TCustomButton::describe(ClassBuilder<TCustomButton> &c)
{
    c.prop(QStringLiteral("Caption"), &TCustomButton::Caption, &TCustomButton::SetCaption);
    c.prop(QStringLiteral("Cancel"), &TCustomButton::Cancel, &TCustomButton::SetCancel)
        .defaultValue(false);
    c.prop(QStringLiteral("Default"), &TCustomButton::Default, &TCustomButton::SetDefault)
        .defaultValue(false);
    c.prop(
         QStringLiteral("ModalResult"), &TCustomButton::ModalResult, &TCustomButton::SetModalResult)
        .defaultValue(0);
}

TCustomButton::TCustomButton(TComponent *owner)
    : TButtonControl(owner)
{
    SetBounds(0, 0, 75, 25);
}

void TCustomButton::SetDefault(bool value)
{
    m_default = value;
    if (auto *button = qobject_cast<QPushButton *>(widget()))
        button->setDefault(value);
}

void TCustomButton::Click()
{
    if (m_modalResult != 0) {
        if (TCustomForm *form = GetParentForm())
            form->SetModalResult(m_modalResult);
    }
    TButtonControl::Click();
}

QWidget *TCustomButton::CreateWidget(QWidget *parentWidget)
{
    return new QPushButton(parentWidget);
}

void TCustomButton::WidgetCreated()
{
    TButtonControl::WidgetCreated();
    auto *button = static_cast<QPushButton *>(widget());
    button->setText(Caption());
    button->setAutoDefault(false);
    button->setDefault(m_default);
    QObject::connect(button, &QPushButton::clicked, guarded([this] { Click(); }));
}

void TCustomButton::TextChanged()
{
    if (auto *button = qobject_cast<QPushButton *>(widget()))
        button->setText(Caption());
    TButtonControl::TextChanged();
}

} // namespace kiv
