/*
 * Sends key strokes to the widgets of a small form and checks which controls hear them, which
 * button they click and where the focus goes. The fixture builds a form with one edit; their key
 * events and the clicks of the buttons go to the shared probeLog(), which the tests compare or
 * filter by a word such as "click". A test adds the controls it needs, calls showAndFocus and then
 * types. The log is cleared between steps, after the focus has moved, so that an expectation sees
 * the current key alone.
 */
#include "platform/forms/controls/tcalendar.h"
#include "platform/forms/controls/tcustommemo.h"
#include "platform/forms/controls/tcustomradiogroup.h"
#include "platform/forms/kernel/controlwidget.h"
#include "platform/ui/exceptionboundary.h"
#include "support/probeform.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The form is held by an owning pointer and passed to Create for the controls; the controls are
// kept as raw pointers that the tests never free, so m_edit is for use only while m_form lives.
class Keys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerProbes();
        // The log is not part of the fixture, so lines left by an earlier test would spoil the
        // first comparison.
        probeLog().clear();
        m_form.reset(TForm::CreateNew<TProbeForm>(nullptr));
        m_form->SetName(u"Form"_s);
        m_form->SetBounds(0, 0, 300, 200);
        m_edit = TEdit::Create(m_form.get());
        m_edit->SetName(u"Edit1"_s);
        m_edit->SetParent(m_form.get());
        m_edit->SetBounds(8, 8, 120, 21);
        // The form and the edit get the same three handlers, all bound to the form. A log line
        // carries the name of the control that had the event ("down Edit1 65"), which is how a
        // test tells who heard a key and in what order.
        for (TWinControl *control :
            {static_cast<TWinControl *>(m_form.get()), static_cast<TWinControl *>(m_edit)}) {
            control->OnKeyDown = MakeMethod<&TProbeForm::KeyDownLog>(m_form.get());
            control->OnKeyPress = MakeMethod<&TProbeForm::KeyPressLog>(m_form.get());
            control->OnKeyUp = MakeMethod<&TProbeForm::KeyUpLog>(m_form.get());
        }
    }

    // The order matters: a widget gets the keyboard focus only in the active window, so the form
    // is shown and activated before SetFocus. The pending events are then processed, so that the
    // keys a test sends meet a settled form.
    void showAndFocus(TWinControl *control)
    {
        m_form->Show();
        QApplication::setActiveWindow(m_form->Handle());
        control->SetFocus();
        QCoreApplication::processEvents();
    }

    QString editText() const { return static_cast<QLineEdit *>(m_edit->Handle())->text(); }

    // Each button starts on the same rectangle, (8, 100) and 75 x 25; a test that needs them apart
    // moves them afterwards. A click is logged as "click" and the button's name.
    TButton *button(const QString &name, bool isDefault, bool isCancel)
    {
        TButton *made = TButton::Create(m_form.get());
        made->SetName(name);
        made->SetParent(m_form.get());
        made->SetBounds(8, 100, 75, 25);
        made->SetDefault(isDefault);
        made->SetCancel(isCancel);
        made->OnClick = MakeMethod<&TProbeForm::ButtonClick>(m_form.get());
        return made;
    }

    OwnedPtr<TProbeForm> m_form;
    TEdit *m_edit = nullptr;
};

TEST_F(Keys, downPressUpInOrderAndASwallowedKeyDownGivesNoPress)
{
    showAndFocus(m_edit);
    QTest::keyClick(m_edit->Handle(), Qt::Key_A);
    // The down and up lines carry the key code, 65 for the A key in either case; the press line
    // carries the character, a small "a" as no Shift is held.
    EXPECT_EQ(probeLog(), (QStringList {u"down Edit1 65"_s, u"press Edit1 a"_s, u"up Edit1 65"_s}));
    EXPECT_EQ(editText(), u"a"_s);

    probeLog().clear();
    // The swallowed key is named by its code, the capital letter, though the character it would
    // type is "b".
    m_form->swallowKeys = {Word('B')};
    QTest::keyClick(m_edit->Handle(), Qt::Key_B);
    // The log may still hold other lines for this key, so just the press lines are looked at. The
    // edit keeping its "a" shows that the character was not inserted either.
    EXPECT_EQ(probeLog().filter(u"press"_s), QStringList {});
    EXPECT_EQ(editText(), u"a"_s);
}

TEST_F(Keys, aReplacedCharacterReachesTheEdit)
{
    showAndFocus(m_edit);
    // The form's key press handler swaps the character before the edit inserts it, so the text
    // shows "ж" though the X key was struck.
    m_form->replaceChars.insert(u'x', u'ж');
    QTest::keyClick(m_edit->Handle(), Qt::Key_X);
    EXPECT_EQ(editText(), u"ж"_s);
}

TEST_F(Keys, keyPreviewGivesTheFormTheKeysFirst)
{
    m_form->SetKeyPreview(true);
    showAndFocus(m_edit);
    QTest::keyClick(m_edit->Handle(), Qt::Key_C);
    // The two controls alternate stage by stage: the form hears the down just before the edit
    // does, then likewise the press and the up. The form does not get all three events ahead of
    // the edit.
    EXPECT_EQ(probeLog(),
        (QStringList {u"down Form 67"_s, u"down Edit1 67"_s, u"press Form c"_s, u"press Edit1 c"_s,
            u"up Form 67"_s, u"up Edit1 67"_s}));

    // Without it the form hears nothing of the edit's keys.
    probeLog().clear();
    m_form->SetKeyPreview(false);
    QTest::keyClick(m_edit->Handle(), Qt::Key_C);
    EXPECT_EQ(probeLog().filter(u"Form"_s), QStringList {});
}

TEST_F(Keys, enterAndEscapeClickTheDefaultAndCancelButtons)
{
    // The focus stays in the edit throughout, so a click can come only from the form's own
    // handling of Enter and Escape, not from a button that has the focus.
    button(u"Ok"_s, true, false);
    button(u"Cancel"_s, false, true);
    showAndFocus(m_edit);
    QTest::keyClick(m_edit->Handle(), Qt::Key_Return);
    EXPECT_EQ(probeLog().filter(u"click"_s), QStringList {u"click Ok"_s});
    probeLog().clear();
    QTest::keyClick(m_edit->Handle(), Qt::Key_Escape);
    EXPECT_EQ(probeLog().filter(u"click"_s), QStringList {u"click Cancel"_s});
}

// Regression: the calendar's day grid took Enter itself, so the calendar dialog stayed open and
// its OK button never ran; the form's keys now reach a control's inner widgets too.
TEST_F(Keys, enterAndEscapeInACalendarClickTheDefaultAndCancelButtons)
{
    button(u"Ok"_s, true, false);
    button(u"Cancel"_s, false, true);
    TCalendar *calendar = TCalendar::Create(m_form.get());
    calendar->SetName(u"Calendar1"_s);
    calendar->SetParent(m_form.get());
    calendar->SetBounds(8, 40, 220, 160);
    showAndFocus(calendar);
    ASSERT_TRUE(calendar->Focused());
    // Qt has two Enter keys, Key_Return on the main block and Key_Enter on the keypad; both have
    // to reach the Default button.
    for (const auto &[key, click] : {std::pair {Qt::Key_Return, u"click Ok"_s},
             {Qt::Key_Enter, u"click Ok"_s}, {Qt::Key_Escape, u"click Cancel"_s}}) {
        SCOPED_TRACE(click.toStdString());
        probeLog().clear();
        // The key goes to whichever widget really has the focus. That can be a widget inside the
        // calendar, and sending the key to the calendar's own handle would pass that path by.
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(probeLog().filter(u"click"_s), QStringList {click});
    }
}

TEST_F(Keys, aMemoWantingReturnsKeepsEnterAndTabReachesAControlThatWantsIt)
{
    // The Default button is there to catch a leak: if the memo let Enter through, the log would
    // show a click.
    button(u"Ok"_s, true, false);
    TMemo *memo = TMemo::Create(m_form.get());
    memo->SetName(u"Memo1"_s);
    memo->SetParent(m_form.get());
    memo->SetBounds(8, 40, 200, 50);
    // Tab has to be asked for, or it would move the focus away. WantReturns is left as created,
    // and the first half of the test relies on that being true.
    memo->SetWantTabs(true);
    showAndFocus(memo);
    auto *editor = static_cast<QPlainTextEdit *>(memo->Handle());
    QTest::keyClicks(editor, u"ab"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::keyClick(editor, Qt::Key_C);
    // The text shows the keys in order: "ab", the line break from Enter, the tab character, then
    // "c". That "c" lands in the memo also proves that Tab did not move the focus.
    EXPECT_EQ(memo->Text(), u"ab\n\tc"_s);
    EXPECT_EQ(probeLog().filter(u"click"_s), QStringList {});
    EXPECT_TRUE(memo->Focused());

    // Not wanting returns: Enter goes to the Default button.
    memo->SetWantReturns(false);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(probeLog().filter(u"click"_s), QStringList {u"click Ok"_s});
}

// A form shown as a panel inside the window: its own Default and Cancel buttons answer Enter and
// Escape typed in it, before the window's; a memo that wants returns keeps Enter.
TEST_F(Keys, anEmbeddedFormsDefaultAndCancelButtonsAnswerItsKeys)
{
    // The window has a Default and a Cancel button of its own, so a key typed in the panel could
    // be answered by the wrong pair; the names tell which pair ran.
    button(u"OuterOk"_s, true, false);
    button(u"OuterCancel"_s, false, true);
    TProbeForm *inner = TForm::CreateNew<TProbeForm>(m_form.get());
    inner->SetName(u"Inner"_s);
    // Without a border and with a parent set, the second form sits inside the window as a panel,
    // yet remains a form with its own Default and Cancel buttons.
    inner->SetBorderStyle(TFormBorderStyle::bsNone);
    inner->SetParent(m_form.get());
    inner->SetBounds(140, 0, 150, 190);
    // The control's type is left open so that the caller gets back the type it passed in, a TEdit
    // or a TMemo, and needs no cast.
    const auto innerControl = [inner](auto *control, const QString &name, int top) {
        control->SetName(name);
        control->SetParent(inner);
        control->SetBounds(4, top, 120, 25);
        return control;
    };
    TEdit *edit = innerControl(TEdit::Create(inner), u"InnerEdit"_s, 4);
    TMemo *memo = innerControl(TMemo::Create(inner), u"InnerMemo"_s, 34);
    for (const auto &[name, isDefault] :
        {std::pair {u"InnerOk"_s, true}, {u"InnerCancel"_s, false}}) {
        TButton *made = innerControl(TButton::Create(inner), name, isDefault ? 100 : 130);
        made->SetDefault(isDefault);
        made->SetCancel(!isDefault);
        // The handler belongs to the outer form, but the log is shared, so the clicks of both
        // pairs of buttons can be checked in one place.
        made->OnClick = MakeMethod<&TProbeForm::ButtonClick>(m_form.get());
    }
    inner->Show();

    struct Case
    {
        const char *name;
        TWinControl *control;
        Qt::Key key;
        QStringList clicks;
    };
    // The rows share one form, and the order of the focus moves goes from the panel to the
    // window's own edit. An empty list of clicks means that the control keeps the key for itself.
    const Case cases[] {
        {"Enter in the panel's edit", edit, Qt::Key_Return, {u"click InnerOk"_s}},
        {"Enter on the keypad", edit, Qt::Key_Enter, {u"click InnerOk"_s}},
        {"Escape in the panel's edit", edit, Qt::Key_Escape, {u"click InnerCancel"_s}},
        {"Enter in the panel's memo", memo, Qt::Key_Return, {}},
        {"Escape in the panel's memo", memo, Qt::Key_Escape, {u"click InnerCancel"_s}},
        {"Enter in the window's own edit", m_edit, Qt::Key_Return, {u"click OuterOk"_s}},
        {"Escape in the window's own edit", m_edit, Qt::Key_Escape, {u"click OuterCancel"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showAndFocus(c.control);
        // Cleared after the focus has moved, so that the log holds what this one key caused.
        probeLog().clear();
        QTest::keyClick(c.control->Handle(), c.key);
        EXPECT_EQ(probeLog().filter(u"click"_s), c.clicks);
    }
    // An empty memo has one block, and the single Enter sent to it adds the second. Escape adds
    // none.
    EXPECT_EQ(static_cast<QPlainTextEdit *>(memo->Handle())->blockCount(), 2)
        << "the memo kept its Enter as a line break";
}

// Regression: a Default or Cancel button whose click raised left its key unused, so the key went
// on to every parent widget of the edit, and each ran the button again.
TEST_F(Keys, aButtonThatRaisesRunsOncePerKey)
{
    // A row gives the key, whether the click ends by Abort() or by an error, the clicks expected
    // and the messages the application's handler should get.
    struct Case
    {
        const char *name;
        Qt::Key key;
        bool abort;
        QStringList clicks;
        QStringList handled;
    };
    const Case cases[] {
        {"Enter, an error", Qt::Key_Return, false, {u"click Ok"_s}, {u"refused"_s}},
        {"Enter, a cancel", Qt::Key_Return, true, {u"click Ok"_s}, {}},
        {"Escape, an error", Qt::Key_Escape, false, {u"click Cancel"_s}, {u"refused"_s}},
        {"Escape, a cancel", Qt::Key_Escape, true, {u"click Cancel"_s}, {}},
    };
    // The edit is put two panels deep, edit in inner in outer in form, so that a key left unused
    // would have several parents to climb through. Each further run would add another "click Ok",
    // and the exact comparison below would fail.
    TPanel *outer = TPanel::Create(m_form.get());
    outer->SetParent(m_form.get());
    outer->SetBounds(0, 0, 300, 90);
    TPanel *inner = TPanel::Create(m_form.get());
    inner->SetParent(outer);
    inner->SetBounds(0, 0, 280, 60);
    m_edit->SetParent(inner);
    button(u"Ok"_s, true, false);
    // Moved clear of Ok, which spans 8 to 83 across.
    button(u"Cancel"_s, false, true)->SetLeft(100);
    QStringList handled;
    setApplicationExceptionHandler([&](const Exception &e) { handled.append(e.message()); });
    bool abort = false;
    m_form->onClickAction = [&] {
        // Abort() leaves the click by an exception too, so the throw below is not reached. It is a
        // silent cancel: those rows expect nothing in handled, while the plain error arrives as
        // "refused".
        if (abort)
            Abort();
        throw Exception(u"refused"_s);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        abort = c.abort;
        showAndFocus(m_edit);
        probeLog().clear();
        handled.clear();
        QTest::keyClick(m_edit->Handle(), c.key);
        EXPECT_EQ(probeLog().filter(u"click"_s), c.clicks);
        EXPECT_EQ(handled, c.handled);
    }
    // The handler holds a reference to the local list, so it has to be removed before the test
    // returns.
    setApplicationExceptionHandler({});
}

TEST_F(Keys, tabMovesInTabOrderAndSetFocusWhereItCannotGoRaises)
{
    TEdit *second = TEdit::Create(m_form.get());
    second->SetName(u"Edit2"_s);
    second->SetParent(m_form.get());
    second->SetBounds(8, 40, 120, 21);
    showAndFocus(m_edit);
    // The second edit was created after the first and is the next stop.
    QTest::keyClick(m_edit->Handle(), Qt::Key_Tab);
    EXPECT_TRUE(second->Focused());

    second->SetEnabled(false);
    try {
        // A disabled control can't take the focus. The call raises instead of doing nothing, and
        // the message has to name the control. FAIL() returns from the test if no exception comes.
        second->SetFocus();
        FAIL() << "focus on a disabled control";
    } catch (const EInvalidOperation &e) {
        EXPECT_TRUE(e.message().contains(u"Edit2"_s)) << e.message().toStdString();
    }
}

// Tab passes over a control that shows nothing, the box itself or a parent squeezed to no width
// or height. Where it stops a person sees the focus: the Default button it stops at looks other
// than without the focus (the style draws both alike unless told the focus came by keyboard,
// and draws a focused button like the Default one).
TEST_F(Keys, tabSkipsWhatShowsNothingAndTheFocusShowsWhereItStops)
{
    struct Case
    {
        const char *name;
        TRect box;
        TRect panel;
    };
    // The rectangles are left, top, right, bottom, the box being relative to its panel. So {0, 40,
    // 0, 70} is a panel 0 wide and {0, 40, 200, 40} one 0 high; in both, the box itself keeps its
    // 120 x 21.
    const Case cases[] {
        {"a box of no width", {0, 0, 0, 21}, {0, 40, 200, 70}},
        {"a panel of no width", {0, 0, 120, 21}, {0, 40, 0, 70}},
        {"a panel of no height", {0, 0, 120, 21}, {0, 40, 200, 40}},
    };
    TPanel *panel = TPanel::Create(m_form.get());
    panel->SetParent(m_form.get());
    TEdit *squeezed = TEdit::Create(m_form.get());
    squeezed->SetName(u"Squeezed"_s);
    squeezed->SetParent(panel);
    // Created after the panel, so it is the next stop once the squeezed edit is passed over.
    TButton *ok = button(u"Ok"_s, true, false);
    showAndFocus(m_edit);
    // Taken while the edit has the focus, as the picture that the grabs in the loop must differ
    // from.
    const QImage unfocused = ok->Handle()->grab().toImage();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        panel->SetBoundsRect(c.panel);
        squeezed->SetBoundsRect(c.box);
        showAndFocus(m_edit);
        QTest::keyClick(m_edit->Handle(), Qt::Key_Tab);
        EXPECT_TRUE(ok->Focused());
        EXPECT_NE(ok->Handle()->grab().toImage(), unfocused) << "the focus shows";
        // Shift+Tab reaches a widget as Key_Backtab with Shift held, so both are sent.
        QTest::keyClick(ok->Handle(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(m_edit->Focused()) << "back over it too";
    }
    squeezed->SetBounds(0, 0, 120, 21);
    // SetBounds takes a width and a height where the rows above give right and bottom: this panel
    // is the rectangle (0, 40) - (200, 70).
    panel->SetBounds(0, 40, 200, 30);
    showAndFocus(m_edit);
    QTest::keyClick(m_edit->Handle(), Qt::Key_Tab);
    EXPECT_TRUE(squeezed->Focused()) << "once it shows, it is a stop";
}

// A panel laid over another hides it: Tab passes over what lies wholly under a visible control
// above it (later among its parent's controls), however deep, and stops there once it shows.
TEST_F(Keys, tabSkipsWhatAControlAboveItCoversWhole)
{
    struct Case
    {
        const char *name;
        TRect cover;
        bool coverVisible;
        bool coverBelow;
        QString stop;
    };
    // The lower panel is (0, 40) - (200, 110) and Under lies at (8, 48) - (128, 69) of the form. A
    // cover ending at 100 leaves its last 28 pixels showing, so it stays a stop. In the last row
    // the roles turn: Top, at the same place in the cover, is what lies hidden.
    const Case cases[] {
        {"covered whole", {0, 40, 300, 140}, true, false, u"Top"_s},
        {"covered exactly", {0, 40, 200, 110}, true, false, u"Top"_s},
        {"covered in part", {0, 40, 100, 110}, true, false, u"Under"_s},
        {"the cover hidden", {0, 40, 300, 140}, false, false, u"Under"_s},
        {"the cover below it", {0, 40, 300, 140}, true, true, u"Under"_s},
    };
    TPanel *lower = TPanel::Create(m_form.get());
    lower->SetParent(m_form.get());
    lower->SetBounds(0, 40, 200, 70);
    TEdit *under = TEdit::Create(m_form.get());
    under->SetName(u"Under"_s);
    under->SetParent(lower);
    under->SetBounds(8, 8, 120, 21);
    TPanel *cover = TPanel::Create(m_form.get());
    cover->SetParent(m_form.get());
    TEdit *top = TEdit::Create(m_form.get());
    top->SetName(u"Top"_s);
    top->SetParent(cover);
    top->SetBounds(8, 8, 120, 21);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row sets the cover's bounds, visibility and order anew, so nothing carries over
        // from the row before.
        cover->SetBoundsRect(c.cover);
        cover->SetVisible(c.coverVisible);
        c.coverBelow ? cover->SendToBack() : cover->BringToFront();
        showAndFocus(m_edit);
        QTest::keyClick(m_edit->Handle(), Qt::Key_Tab);
        // Turns the Qt widget that has the focus back into its control. With no control there, the
        // row fails with the word "nothing" instead of reading through a null pointer.
        const auto *focused = ControlEventFilter::controlOf(QApplication::focusWidget());
        EXPECT_EQ(focused ? focused->Name() : u"nothing"_s, c.stop);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(m_edit->Focused()) << "back over it too";
    }
}

// Regression: Tab stopped at each button of a radio group in turn. A group is one stop, at its
// checked button (the first when none is checked); the arrows move within it, wrapping at the
// ends, and check the button they reach, which then is the group's stop.
TEST_F(Keys, tabEntersARadioGroupOnceAndTheArrowsMoveAndCheckWithinIt)
{
    // An itemIndex of -1 makes a group with no button checked. The tops passed below leave gaps
    // (30 to 90, 95 to 155, Ok from 165), so no control covers another, which would change the
    // stops of Tab.
    const auto group = [this](const QString &name, int top, int itemIndex) {
        TRadioGroup *made = TRadioGroup::Create(m_form.get());
        made->SetName(name);
        made->SetParent(m_form.get());
        made->SetBounds(8, top, 200, 60);
        made->Items()->SetText(u"a\nb\nc"_s);
        made->SetItemIndex(itemIndex);
        return made;
    };
    TRadioGroup *first = group(u"First"_s, 30, 1);
    TRadioGroup *second = group(u"Second"_s, 95, -1);
    TButton *ok = button(u"Ok"_s, false, false);
    ok->SetTop(165);
    // Names the stop as "First/1" for button 1 of the group First, or by the control's plain name
    // for the edit and Ok.
    const auto focused = [&]() -> QString {
        for (TRadioGroup *g : {first, second}) {
            for (int i = 0; i < g->ButtonCount(); ++i) {
                if (g->Buttons(i)->Focused())
                    return g->Name() + u"/"_s + QString::number(i);
            }
        }
        for (TWinControl *c :
            {static_cast<TWinControl *>(m_edit), static_cast<TWinControl *>(ok)}) {
            if (c->Focused())
                return c->Name();
        }
        return u"nothing"_s;
    };
    // Sends each key to the widget focused at that moment and notes where the focus lands, so the
    // result is the path walked.
    const auto walk = [&](Qt::Key key, Qt::KeyboardModifiers modifiers, int steps) {
        QStringList stops;
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            stops.append(focused());
        }
        return stops;
    };
    showAndFocus(m_edit);
    // Four steps make a full round back to the edit. First is entered at its checked button 1,
    // Second at button 0 as none is checked; Shift+Tab then makes the same round backwards.
    EXPECT_EQ(walk(Qt::Key_Tab, Qt::NoModifier, 4),
        (QStringList {u"First/1"_s, u"Second/0"_s, u"Ok"_s, u"Edit1"_s}));
    EXPECT_EQ(walk(Qt::Key_Backtab, Qt::ShiftModifier, 4),
        (QStringList {u"Ok"_s, u"Second/0"_s, u"First/1"_s, u"Edit1"_s}));

    struct Step
    {
        Qt::Key key;
        int reached;
    };
    // Down and Right go on, Up and Left go back, and both wrap among the three buttons: from 1 to
    // 2, over the end to 0, back over the start to 2, then 1, 0, 1, 2. It ends on 2, not on the
    // first checked button, which the last expectation needs.
    const Step steps[] {{Qt::Key_Down, 2}, {Qt::Key_Right, 0}, {Qt::Key_Up, 2}, {Qt::Key_Left, 1},
        {Qt::Key_Left, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 2}};
    showAndFocus(first->Buttons(1));
    for (const Step &step : steps) {
        SCOPED_TRACE(step.reached);
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(focused(), u"First/"_s + QString::number(step.reached));
        EXPECT_EQ(first->ItemIndex(), step.reached);
        EXPECT_TRUE(first->Buttons(step.reached)->Checked());
    }
    // The walks with Tab above stopped at Second's first button as well, so this also shows that
    // taking the focus by Tab checks nothing.
    EXPECT_EQ(second->ItemIndex(), -1) << "the arrows stay in their group";
    EXPECT_EQ(walk(Qt::Key_Tab, Qt::NoModifier, 2), (QStringList {u"Second/0"_s, u"Ok"_s}));
    EXPECT_EQ(
        walk(Qt::Key_Backtab, Qt::ShiftModifier, 2), (QStringList {u"Second/0"_s, u"First/2"_s}))
        << "the group's stop follows its checked button";
}

} // namespace
} // namespace kiv
