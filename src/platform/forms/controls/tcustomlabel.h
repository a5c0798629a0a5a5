#pragma once

#include "platform/classes/talignment.h"
#include "platform/classes/weakref.h"
#include "platform/forms/kernel/tgraphiccontrol.h"
#include "platform/forms/kernel/twincontrol.h"

namespace kiv {

// A text on a form. With AutoSize (the default) it takes the size of its text: one line unless
// WordWrap, which keeps the width and grows the height. "&" marks the accelerator letter unless
// ShowAccelChar is off; FocusControl is the control that letter focuses.
class TCustomLabel : public TGraphicControl
{
    KIV_CLASS(TCustomLabel, TGraphicControl)

public:
    static void describe(ClassBuilder<TCustomLabel> &c);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    TTextLayout Layout() const { return m_layout; }
    void SetLayout(TTextLayout layout);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wordWrap);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    TWinControl *FocusControl() const { return m_focusControl.get(); }
    void SetFocusControl(TWinControl *control) { m_focusControl = control; }
    bool ShowAccelChar() const { return m_showAccelChar; }
    void SetShowAccelChar(bool show);

    // The text as drawn: "&&" as "&", a single "&" left out, when ShowAccelChar.
    QString displayText() const;

protected:
    explicit TCustomLabel(TComponent *owner);

    void AdjustSize() override;
    void Paint(TCanvas *canvas) override;

private:
    TAlignment m_alignment = taLeftJustify;
    TTextLayout m_layout = tlTop;
    bool m_wordWrap = false;
    bool m_transparent = false;
    bool m_showAccelChar = true;
    WeakRef<TWinControl> m_focusControl;
};

class TLabel : public TCustomLabel
{
    KIV_CLASS(TLabel, TCustomLabel)

protected:
    using TCustomLabel::TCustomLabel;
};

} // namespace kiv
