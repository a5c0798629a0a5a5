#pragma once

#include "platform/forms/kernel/tcustomcontrol.h"

namespace kiv {

// A frame with a caption around a group of controls; the caption's line and the frame take room
// from the area its children align in.
class TCustomGroupBox : public TCustomControl
{
    KIV_CLASS(TCustomGroupBox, TCustomControl)

public:
    static void describe(ClassBuilder<TCustomGroupBox> &c);

protected:
    explicit TCustomGroupBox(TComponent *owner);

    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;
    void TextChanged() override;
    void AdjustClientRect(TRect &rect) const override;
};

class TGroupBox : public TCustomGroupBox
{
    KIV_CLASS(TGroupBox, TCustomGroupBox)

protected:
    using TCustomGroupBox::TCustomGroupBox;
};

} // namespace kiv
