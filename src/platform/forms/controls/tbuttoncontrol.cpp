/*
 * Wraps QPushButton as a form control. Caption and Default are held by the control and copied to
 * the widget when it is created and whenever they change later. A press comes back through the
 * clicked signal into Click, which passes the modal result to the form. One proxy style, shared by
 * the buttons, adds the keyboard focus frame.
 */
#include "platform/forms/controls/tbuttoncontrol.h"

#include "platform/forms/controls/sharedproxystyle.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/exceptionboundary.h"

#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>

namespace kiv {

namespace {

// Draws a dotted frame inside a button that has the focus from the keyboard: the styles draw a
// focused button like the Default one, so the focus on the Default button did not show.
class ButtonFocusStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override
    {
        // The base style paints the whole button first, so the frame ends up on top.
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element != CE_PushButton || !option->state.testFlag(State_HasFocus)
            || !option->state.testFlag(State_KeyboardFocusChange))
            return;
        const QRect frame = subElementRect(SE_PushButtonFocusRect, option, widget);
        painter->save();
        painter->setPen(QPen(option->palette.buttonText().color(), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        // A one pixel outline reaches one pixel past the rectangle's width and height, hence -4
        // against 3. A 75 by 25 area at 0,0 becomes 68 by 18 at 3,3; its outline spans pixels 3 to
        // 71 across and leaves 3 free on both sides.
        painter->drawRect(frame.adjusted(3, 3, -4, -4));
        painter->restore();
    }
};

} // namespace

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
    // The form gets the result before the base Click fires OnClick, so a handler can still change
    // or clear it.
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
    // In a dialog Qt makes an auto-default button the default one when it takes the focus; with
    // that off, m_default decides.
    button->setAutoDefault(false);
    button->setDefault(m_default);
    // A widget does not own the style set on it, so one instance can serve many buttons.
    button->setStyle(SharedProxyStyle<ButtonFocusStyle>());
    QObject::connect(button, &QPushButton::clicked, guarded([this] { Click(); }));
}

void TCustomButton::TextChanged()
{
    if (auto *button = qobject_cast<QPushButton *>(widget()))
        button->setText(Caption());
    TButtonControl::TextChanged();
}

} // namespace kiv
