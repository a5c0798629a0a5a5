/*
 * Implements a check box and a radio button whose state lives in the control, so it can be set
 * before a widget exists. A setter stores the value, writes it to the widget and then calls Click;
 * a user's click arrives by the widget's signal and goes through the same setter. m_applying marks
 * the control's own writes, so their signals are not taken for a user's click. Radio buttons also
 * uncheck their siblings under the same parent.
 */
#include "platform/forms/controls/tcustomcheckbox.h"

#include "platform/ui/exceptionboundary.h"

#include <QCheckBox>
#include <QRadioButton>

namespace kiv {

namespace {

Qt::LayoutDirection directionOf(TAlignment alignment)
{
    // The text on the left of the box reads as a right-to-left button.
    return alignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight;
}

} // namespace

void TCustomCheckBox::describe(ClassBuilder<TCustomCheckBox> &c)
{
    c.prop(QStringLiteral("Alignment"), &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment)
        .defaultValue(taRightJustify);
    c.prop(QStringLiteral("AllowGrayed"), &TCustomCheckBox::AllowGrayed,
         &TCustomCheckBox::SetAllowGrayed)
        .defaultValue(false);
    c.prop(QStringLiteral("Caption"), &TCustomCheckBox::Caption, &TCustomCheckBox::SetCaption);
    // Streams say Checked; only a grayed box needs its State.
    c.prop(QStringLiteral("Checked"), &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked)
        .defaultValue(false)
        .stored([](TCustomCheckBox &box) { return box.m_state != cbGrayed; });
    // The two stored tests are opposites, so a grayed box goes to State and the other two states
    // to Checked, never both.
    c.prop(QStringLiteral("State"), &TCustomCheckBox::State, &TCustomCheckBox::SetState)
        .defaultValue(cbUnchecked)
        .stored([](TCustomCheckBox &box) { return box.m_state == cbGrayed; });
}

TCustomCheckBox::TCustomCheckBox(TComponent *owner)
    : TButtonControl(owner)
{
    SetBounds(0, 0, 97, 17);
}

void TCustomCheckBox::SetState(TCheckBoxState state)
{
    // Setting the present state again does nothing, so Click runs on real changes alone.
    if (m_state == state)
        return;
    m_state = state;
    if (auto *box = qobject_cast<QCheckBox *>(widget())) {
        m_applying = true;
        box->setCheckState(state == cbChecked ? Qt::Checked
                : state == cbGrayed           ? Qt::PartiallyChecked
                                              : Qt::Unchecked);
        m_applying = false;
    }
    // Click runs for a change made by code as well as by the user, but not while the control is
    // loading, when the state is just being restored.
    if (!isLoading())
        Click();
}

void TCustomCheckBox::SetAllowGrayed(bool allow)
{
    m_allowGrayed = allow;
    if (auto *box = qobject_cast<QCheckBox *>(widget()))
        box->setTristate(allow);
}

void TCustomCheckBox::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    if (widget())
        widget()->setLayoutDirection(directionOf(alignment));
}

QWidget *TCustomCheckBox::CreateWidget(QWidget *parentWidget)
{
    return new QCheckBox(parentWidget);
}

void TCustomCheckBox::WidgetCreated()
{
    TButtonControl::WidgetCreated();
    auto *box = static_cast<QCheckBox *>(widget());
    box->setText(Caption());
    box->setTristate(m_allowGrayed);
    box->setLayoutDirection(directionOf(m_alignment));
    m_applying = true;
    box->setCheckState(m_state == cbChecked ? Qt::Checked
            : m_state == cbGrayed           ? Qt::PartiallyChecked
                                            : Qt::Unchecked);
    m_applying = false;
    // Connected once the initial state is in place. After a user's toggle the box already shows
    // the new state, so SetState's write to it changes nothing, and what remains is to store the
    // state and call Click.
    QObject::connect(box, &QCheckBox::stateChanged, guarded([this](int state) {
        if (m_applying)
            return;
        SetState(state == Qt::Checked           ? cbChecked
                : state == Qt::PartiallyChecked ? cbGrayed
                                                : cbUnchecked);
    }));
}

void TCustomCheckBox::TextChanged()
{
    if (auto *box = qobject_cast<QCheckBox *>(widget()))
        box->setText(Caption());
    TButtonControl::TextChanged();
}

void TRadioButton::describe(ClassBuilder<TRadioButton> &c)
{
    c.prop(QStringLiteral("Alignment"), &TRadioButton::Alignment, &TRadioButton::SetAlignment)
        .defaultValue(taRightJustify);
    c.prop(QStringLiteral("Caption"), &TRadioButton::Caption, &TRadioButton::SetCaption);
    c.prop(QStringLiteral("Checked"), &TRadioButton::Checked, &TRadioButton::SetChecked)
        .defaultValue(false);
}

TRadioButton::TRadioButton(TComponent *owner)
    : TButtonControl(owner)
{
    SetBounds(0, 0, 113, 17);
}

// Checks or unchecks the button and keeps one checked button per parent. If A is checked and B
// gets SetChecked(true), B stores true and updates its widget, then calls A.SetChecked(false),
// which stores false, updates A's widget and returns; last, B calls Click.
void TRadioButton::SetChecked(bool checked)
{
    if (m_checked == checked)
        return;
    m_checked = checked;
    if (auto *button = qobject_cast<QRadioButton *>(widget())) {
        m_applying = true;
        button->setChecked(checked);
        m_applying = false;
    }
    // Unchecking stops here, without a Click. This also ends the recursion, since the loop below
    // calls SetChecked with false.
    if (!checked)
        return;
    // The siblings are unchecked before Click, so a handler already finds them off.
    if (TWinControl *parent = Parent()) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl *sibling = parent->Controls(i);
            // The class test is what makes the cast below valid, as the parent may hold controls
            // of other kinds.
            if (sibling != this && sibling->InheritsFrom(TRadioButton::classInfo()))
                static_cast<TRadioButton *>(sibling)->SetChecked(false);
        }
    }
    if (!isLoading())
        Click();
}

void TRadioButton::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    if (widget())
        widget()->setLayoutDirection(directionOf(alignment));
}

QWidget *TRadioButton::CreateWidget(QWidget *parentWidget)
{
    return new QRadioButton(parentWidget);
}

void TRadioButton::WidgetCreated()
{
    TButtonControl::WidgetCreated();
    auto *button = static_cast<QRadioButton *>(widget());
    button->setText(Caption());
    button->setLayoutDirection(directionOf(m_alignment));
    // The control unchecks its siblings itself, widgets or not.
    button->setAutoExclusive(false);
    m_applying = true;
    button->setChecked(m_checked);
    m_applying = false;
    QObject::connect(button, &QRadioButton::toggled, guarded([this](bool checked) {
        if (m_applying)
            return;
        // With auto-exclusive off, Qt lets a click switch a checked button off. m_checked is still
        // true then, so the widget is checked again and no Click follows. When SetChecked unchecks
        // the button for a sibling, m_applying is set and the handler has already returned.
        if (!checked && m_checked) {
            // A radio button is unchecked only by checking another.
            m_applying = true;
            static_cast<QRadioButton *>(widget())->setChecked(true);
            m_applying = false;
            return;
        }
        SetChecked(checked);
    }));
}

void TRadioButton::TextChanged()
{
    // Before the widget exists the cast gives null; WidgetCreated sets the caption then.
    if (auto *button = qobject_cast<QRadioButton *>(widget()))
        button->setText(Caption());
    TButtonControl::TextChanged();
}

} // namespace kiv
