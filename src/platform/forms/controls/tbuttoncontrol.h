#pragma once

#include "platform/forms/kernel/twincontrol.h"

namespace kiv {

class TBitmap;

// The base of push buttons, check boxes and radio buttons.
class TButtonControl : public TWinControl
{
    KIV_CLASS(TButtonControl, TWinControl)

protected:
    explicit TButtonControl(TComponent *owner);
};

// A push button. Click (by code, Enter on a Default button, Escape on a Cancel button, or the
// mouse) sets the form's ModalResult to the button's when it has one, then fires OnClick.
class TCustomButton : public TButtonControl
{
    KIV_CLASS(TCustomButton, TButtonControl)

public:
    static void describe(ClassBuilder<TCustomButton> &c);

    bool Default() const { return m_default; }
    void SetDefault(bool value);
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool value) { m_cancel = value; }
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result) { m_modalResult = result; }

    void Click() override;

protected:
    explicit TCustomButton(TComponent *owner);

    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;
    void TextChanged() override;
    bool clicksFromMouse() const override { return false; }

private:
    bool m_default = false;
    bool m_cancel = false;
    int m_modalResult = 0;
};

class TButton : public TCustomButton
{
    KIV_CLASS(TButton, TCustomButton)

protected:
    using TCustomButton::TCustomButton;
};

} // namespace kiv
