/*
 * Declares a scrolling container that keeps its border style itself and overrides widget creation
 * and alignment, so that the scrolled content always fits its children.
 */
#pragma once

#include "platform/forms/kernel/tscrollingwincontrol.h"

namespace kiv {

// A framed area whose children scroll when they reach beyond it.
class TScrollBox : public TScrollingWinControl
{
    KIV_CLASS(TScrollBox, TScrollingWinControl)

public:
    static void describe(ClassBuilder<TScrollBox> &c);

    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    QWidget *clientWidget() const override;

protected:
    explicit TScrollBox(TComponent *owner);

    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;
    void AlignControls(TControl *control, TRect &rect) override;

private:
    void fitContent();

    // Kept here so the style can be set before a widget exists.
    TBorderStyle m_borderStyle = bsSingle;
};

} // namespace kiv
