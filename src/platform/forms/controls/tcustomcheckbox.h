/*
 * Declares check boxes and radio buttons as controls that keep their own state beside a Qt widget.
 * State and alignment are held in members, so they can be read and set whether or not the widget
 * exists; CreateWidget and WidgetCreated are the overrides that build and set up that widget.
 * SetChecked of a check box goes through SetState, which leaves one path for its changes of state.
 */
#pragma once

#include "platform/classes/talignment.h"
#include "platform/forms/controls/tbuttoncontrol.h"

namespace kiv {

// A check box: Checked and State (cbGrayed only with AllowGrayed). A change of state, by the
// user or by code, fires OnClick.
class TCustomCheckBox : public TButtonControl
{
    KIV_CLASS(TCustomCheckBox, TButtonControl)

public:
    static void describe(ClassBuilder<TCustomCheckBox> &c);

    // A grayed box counts as not checked, so code that must tell cbGrayed from cbUnchecked has to
    // read State().
    bool Checked() const { return m_state == cbChecked; }
    void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return m_state; }
    void SetState(TCheckBoxState state);
    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool allow);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);

protected:
    explicit TCustomCheckBox(TComponent *owner);

    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;
    void TextChanged() override;
    // OnClick follows the change of state here, not the mouse press.
    bool clicksFromMouse() const override { return false; }

private:
    TCheckBoxState m_state = cbUnchecked;
    bool m_allowGrayed = false;
    TAlignment m_alignment = taRightJustify;
    bool m_applying = false;
};

class TCheckBox : public TCustomCheckBox
{
    KIV_CLASS(TCheckBox, TCustomCheckBox)

protected:
    using TCustomCheckBox::TCustomCheckBox;
};

// A radio button: checking it unchecks the other radio buttons of the same parent.
class TRadioButton : public TButtonControl
{
    KIV_CLASS(TRadioButton, TButtonControl)

public:
    static void describe(ClassBuilder<TRadioButton> &c);

    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);

protected:
    explicit TRadioButton(TComponent *owner);

    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;
    void TextChanged() override;
    bool clicksFromMouse() const override { return false; }

private:
    // Each button holds its own flag; there is no group object.
    bool m_checked = false;
    TAlignment m_alignment = taRightJustify;
    bool m_applying = false;
};

} // namespace kiv
