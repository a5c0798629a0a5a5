/*
 * Drives controls from the outside and checks what reaches their Qt widgets: published methods
 * called by name, Qt events turned into notification messages, the password echo, and a font
 * colour that has to outlast background changes. The tests on the Controls fixture create their
 * controls with a probe form as owner, and the form's handlers and TNotifiedPanel write to one
 * shared log. That log is compared as a whole, so both its entries and their order matter.
 */
#include "platform/classes/methodinfo.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/kernel/controlmessages.h"
#include "support/probeform.h"

#include <QEnterEvent>
#include <QEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;

// Logs the notifications that Qt's events become, then lets the control handle them.
class TNotifiedPanel : public TPanel
{
    KIV_CLASS(TNotifiedPanel, TPanel)
public:
    static void describe(ClassBuilder<TNotifiedPanel> &c)
    {
        c.message<&TNotifiedPanel::CMColorChangedLogged>(CM_COLORCHANGED);
        c.message<&TNotifiedPanel::CMMouseLeaveLogged>(CM_MOUSELEAVE);
    }
    void CMColorChangedLogged(TMessage &message)
    {
        // Logged before the inherited handler runs, so that the message stands ahead of whatever
        // that handler causes. The same holds for the mouse message below.
        probeLog().append(u"CM_COLORCHANGED"_s);
        CMColorChanged(message);
    }
    void CMMouseLeaveLogged(TMessage &message)
    {
        probeLog().append(u"CM_MOUSELEAVE"_s);
        CMMouseLeave(message);
    }

protected:
    using TPanel::TPanel;
};

namespace {

class Controls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerProbes();
        // The log is shared between tests, and entries left by an earlier one would break the
        // exact comparisons.
        probeLog().clear();
        m_form.reset(TForm::CreateNew<TProbeForm>(nullptr));
        m_form->SetBounds(0, 0, 200, 100);
    }
    OwnedPtr<TProbeForm> m_form;
};

// Scripts reach these through the published methods, by name.
TEST_F(Controls, publishedMethodsAreCallableByName)
{
    TPanel *panel = TPanel::Create(m_form.get());
    TButton *button = TButton::Create(m_form.get());
    button->SetName(u"Button1"_s);
    button->OnClick = MakeMethod<&TProbeForm::ButtonClick>(m_form.get());

    const MethodInfo *setParent = panel->MethodAddress(u"SetParent"_s);
    ASSERT_NE(setParent, nullptr);
    // The signature is spelled out as the template argument and has to fit the method; the
    // instance comes first, then the arguments.
    setParent->invoke<void(TWinControl *)>(panel, m_form.get());
    setParent->invoke<void(TWinControl *)>(button, panel);
    EXPECT_EQ(button->Parent(), panel);

    const MethodInfo *createHandle = panel->MethodAddress(u"CreateHandle"_s);
    ASSERT_NE(createHandle, nullptr);
    createHandle->invoke<void()>(panel);
    EXPECT_TRUE(panel->HandleAllocated());
    // The form has not been shown yet: making the panel's handle made its parent's as well.
    EXPECT_TRUE(m_form->HandleAllocated());

    const MethodInfo *click = button->MethodAddress(u"Click"_s);
    ASSERT_NE(click, nullptr);
    click->invoke<void()>(button);
    // The whole log is compared, so the click must have reached the handler exactly once.
    EXPECT_EQ(probeLog(), QStringList {u"click Button1"_s});

    TEdit *first = TEdit::Create(m_form.get());
    first->SetParent(m_form.get());
    TEdit *second = TEdit::Create(m_form.get());
    second->SetParent(m_form.get());
    m_form->Show();
    // Qt gives keyboard focus within the active window, so the form is made active before
    // SetFocus.
    QApplication::setActiveWindow(m_form->Handle());
    first->SetFocus();
    const MethodInfo *selectNext = m_form->MethodAddress(u"SelectNext"_s);
    ASSERT_NE(selectNext, nullptr);
    selectNext->invoke<void(TWinControl *, bool, bool)>(m_form.get(), first, true, true);
    EXPECT_TRUE(second->Focused());
}

TEST_F(Controls, qtEventsBecomeTheNotificationMessages)
{
    RegisterClasses<TNotifiedPanel>();
    TNotifiedPanel *panel = TNotifiedPanel::Create(m_form.get());
    panel->SetName(u"Panel1"_s);
    panel->SetParent(m_form.get());
    panel->SetBounds(0, 0, 50, 50);
    panel->OnMouseLeave = MakeMethod<&TProbeForm::MouseLeft>(m_form.get());
    m_form->Show();

    // The events are made by hand and sent directly, so they are handled before sendEvent returns
    // and no real mouse is needed.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(panel->Handle(), &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(panel->Handle(), &leave);
    // The enter event leaves no entry, and the message comes before the OnMouseLeave handler that
    // logs "left Panel1".
    EXPECT_EQ(probeLog(), (QStringList {u"CM_MOUSELEAVE"_s, u"left Panel1"_s}));

    // Emptied so that the colour change is compared on its own.
    probeLog().clear();
    panel->SetColor(clRed);
    EXPECT_EQ(probeLog(), QStringList {u"CM_COLORCHANGED"_s});
    EXPECT_EQ(panel->Handle()->palette().color(QPalette::Window), QColor(Qt::red));
    // Name is mirrored into the widget's objectName.
    EXPECT_EQ(panel->Handle()->objectName(), u"Panel1"_s);
}

// The masked text shows the control's own character, not the style's, whether the character
// is set before or after the widget exists.
TEST_F(Controls, aPasswordEchoesItsOwnCharacter)
{
    struct Case
    {
        const char *name;
        // A null QChar stands for no masking: the last row goes from '*' to QChar() and shows
        // "abc" again.
        QChar before;
        QChar after;
        QString shown;
    };
    const Case cases[] {
        {"star before the widget", u'*', u'*', u"***"_s},
        {"hash before the widget", u'#', u'#', u"###"_s},
        {"star set on the widget", QChar(), u'*', u"***"_s},
        {"changed on the widget", u'*', u'x', u"xxx"_s},
        {"cleared on the widget", u'*', QChar(), u"abc"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TEdit *edit = TEdit::Create(m_form.get());
        edit->SetParent(m_form.get());
        edit->SetText(u"abc"_s);
        edit->SetPasswordChar(c.before);
        // The widget is asked for between the two calls, so the first character has to be carried
        // over to a new widget and the second has to change an existing one.
        auto *widget = qobject_cast<QLineEdit *>(edit->Handle());
        ASSERT_NE(widget, nullptr);
        edit->SetPasswordChar(c.after);
        EXPECT_EQ(widget->displayText(), c.shown);
        EXPECT_EQ(edit->Text(), u"abc"_s) << "only the echo changes";
        // Freed here rather than with the form, so that the edits of earlier cases do not pile up
        // on it.
        edit->Free();
    }
}

} // namespace
} // namespace kiv

namespace kiv {
namespace {

// A control's own text colour survives a change of its background: following the parent's
// colour, or going back to the default, resets the widget's palette, which held the text colour.
TEST(ControlColours, TheFontsColourOutlivesABackgroundChange)
{
    struct Case
    {
        const char *what;
        // Runs once the form is shown, so it acts on a widget whose palette already holds the red
        // text. The lambdas capture nothing, which lets them convert to a plain function pointer.
        void (*change)(TPanel *panel, TWinControl *control);
    };
    const Case cases[] = {
        {"the parent's colour followed",
            [](TPanel *panel, TWinControl *control) {
                // The box follows its parent first, so that the panel's new colour then reaches it
                // through the parent.
                control->SetParentColor(true);
                panel->SetColor(clNavy);
            }},
        {"the own colour back to the default",
            [](TPanel *, TWinControl *control) {
                // Yellow comes first so that clWindow is a real change and not a repeat of the
                // current colour.
                control->SetColor(clYellow);
                control->SetColor(clWindow);
            }},
        {"an own colour", [](TPanel *, TWinControl *control) { control->SetColor(clYellow); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
        TPanel *panel = TPanel::Create(form.get());
        panel->SetParent(form.get());
        TCheckBox *box = TCheckBox::Create(form.get());
        box->SetParent(panel);
        box->Font()->SetColor(clRed);
        // The red is the box's own, so the box must not take its font from the panel.
        box->SetParentFont(false);
        form->Show();
        // Confirms the starting state, so that a failure further down can be put down to the
        // change.
        ASSERT_EQ(box->Handle()->palette().color(QPalette::WindowText), QColor(Qt::red));
        c.change(panel, box);
        EXPECT_EQ(box->Handle()->palette().color(QPalette::WindowText), QColor(Qt::red));
        // Widgets draw their text with one role or the other, so both have to keep the colour.
        EXPECT_EQ(box->Handle()->palette().color(QPalette::ButtonText), QColor(Qt::red));
    }
}

} // namespace
} // namespace kiv
