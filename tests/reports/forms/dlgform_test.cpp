/*
 * Runs dialog texts through the report driver and checks both the variables they leave and the
 * controls they build. A test first sets a window factory with showInWindows or
 * showInMemoryPressingNext, then starts the text with run or look; each dialog shown asks the
 * factory for a window, and the user's action is played inside that window's modal loop. The
 * variables are collected in the driver's callback while the run still exists. The tests at the
 * end call the control routines directly on bare forms and need no report environment.
 */
#include "controls/panelgrad.h"
#include "env/iclsroot.h"
#include "env/trootenv.h"
#include "platform/classes/tstrings.h"
#include "platform/core/registry.h"
#include "platform/forms/containers/tscrollbox.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tchecklistbox.h"
#include "platform/forms/controls/tcustomcombobox.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/controls/tmaskedit.h"
#include "platform/forms/controls/trichedit.h"
#include "platform/forms/controls/tspeedbutton.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/graphics/tshape.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/ui/messagebox.h"
#include "reports/dlgtestenv.h"
#include "reports/forms/kivvorncontrols.h"
#include "reports/forms/kivvorndlgform.h"
#include "reports/language/kivvorndlghistory.h"
#include "reports/language/kivvorndlgkeys.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/trootcls.h"
#include "support/answeringpresenter.h"
#include "support/testenv.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QListWidget>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace kiv;
using namespace Qt::StringLiterals;

namespace {

using Vars = std::map<std::string, std::string>;
// What the user does with a shown dialog window; the window is closed after it when still open.
using UserAction = std::function<void(TDlgFormWindow &window, TDlgController &controller)>;

// The dialog window whose modal showing hands the window to the test's user once its loop runs.
class UserWindow : public TDlgFormWindow
{
public:
    UserWindow(TDlgRep &rep, TDlgController &controller, UserAction action)
        : TDlgFormWindow(rep, controller)
        , m_controller(controller)
        , m_action(std::move(action))
    { }
    void ShowModal() override
    {
        // The base ShowModal does not return until the dialog is closed, so the action has to be
        // posted before it is called. The queued call is then delivered by the modal loop, when
        // the form is already on screen.
        QMetaObject::invokeMethod(
            qApp,
            [this] {
                // The offscreen platform activates no window by itself.
                QApplication::setActiveWindow(Form()->Handle());
                if (m_action)
                    m_action(*this, m_controller);
                // Ends the modal loop when the action left the window open. This also covers an
                // action cut short by a failed ASSERT, which returns from the action alone and
                // would otherwise leave the test waiting. After an action that pressed Next the
                // form is no longer showing and nothing is closed twice.
                if (Form()->Visible() && Form()->Modal())
                    Form()->Close();
            },
            Qt::QueuedConnection);
        TDlgFormWindow::ShowModal();
    }

private:
    TDlgController &m_controller;
    UserAction m_action;
};

class DlgFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The store lives in the fixture's temporary folder. As a member the folder outlasts
        // TearDown, which drops the store first, so the store is never left without its folder.
        m_procs = reporttest::InstallDialogTestEnv(m_dir.filePath(u"store.xml"_s));
    }
    void TearDown() override { reporttest::RemoveDialogTestEnv(); }

    // Each showing gets the next action; showings beyond them are closed at once.
    void showInWindows(std::vector<UserAction> actions)
    {
        // The actions are kept in the fixture because the factory runs later, during run. The
        // counter starts again at 0, so a second call in the same test begins with its own first
        // action.
        m_actions = std::move(actions);
        m_shown = 0;
        SetDlgWindowFactory([this](TDlgRep &rep, TDlgController &controller) {
            // Showings are counted, not dialogs: a dialog reached again through Back takes a
            // further action. With two actions the third showing has n = 2 and gets an empty one.
            const std::size_t n = m_shown++;
            return std::make_unique<UserWindow>(
                rep, controller, n < m_actions.size() ? m_actions[n] : UserAction());
        });
    }
    // The same with the controls kept in memory, Next pressed on every showing.
    void showInMemoryPressingNext()
    {
        // Replaces a factory set earlier, so a test can compare both kinds of window by running
        // the same text twice. The press happens in OnShow, which needs no event loop or widget.
        SetDlgWindowFactory([](TDlgRep &rep, TDlgController &controller) {
            auto window = std::make_unique<TDlgMemoryWindow>(rep, &controller);
            window->OnShow
                = [&controller](TDlgMemoryWindow &) { controller.PressButton(buttForward); };
            return window;
        });
    }

    // Returns the variables as they stand when the driver calls back, without the system ones. A
    // caller that cares how the run ended passes stopped, which receives the run's StopRequested.
    Vars run(const QString &text, bool *stopped = nullptr)
    {
        Vars vars;
        std::unique_ptr<TReports> reports;
        RunReportByKey(
            toAnsi(text), reports, [](const AnsiString &) {}, &m_procs,
            [&](TRF &run) {
                // Values are copied out here, since the definitions belong to the run. If a name
                // occurred twice, the later definition would win in the map.
                for (int i = 0; i < run.Pars->Defs.Count(); ++i) {
                    const TDef &def = *run.Pars->Defs.GetItem(i);
                    if (def.VarKind != vkSystem)
                        vars[def.Name] = def.Value;
                }
                if (stopped)
                    *stopped = run.StopRequested;
            });
        return vars;
    }

    // The window of one dialog text, looked at while shown.
    void look(const QString &text, const std::function<void(TDlgForm &)> &check)
    {
        // Without this flag a text that shows no dialog would pass, because the checks inside the
        // action would not be reached. The form exists just for the length of the action;
        // afterwards the window is closed as by its close box.
        bool seen = false;
        showInWindows({[&](TDlgFormWindow &window, TDlgController &) {
            seen = true;
            check(*window.Form());
        }});
        run(text);
        EXPECT_TRUE(seen) << text.toStdString();
    }

    static QString corpus(const char *name)
    {
        // The corpus is looked up beside the test executable, so the working directory does not
        // matter. A file that can't be opened fails the expectation and yields an empty text,
        // which the caller has to test for.
        QFile file(
            kivtest::besideExecutable(KIV_REPORT_CORPUS) + u"/run/"_s + QString::fromLatin1(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return fromAnsi(file.readAll().toStdString());
    }

    // The left edge of a control in the window's client area.
    static int leftInForm(TControl *control)
    {
        // Adds up the offsets of the control and its parents, stopping before the form, whose own
        // Left is a screen position. An edit at 90 in a panel at 10 gives 100. This makes controls
        // in different panels comparable.
        int left = 0;
        for (TControl *c = control; c && !dynamic_cast<TDlgForm *>(c); c = c->Parent())
            left += c->Left();
        return left;
    }

    TKeyProcArray m_procs {};
    QTemporaryDir m_dir;
    std::vector<UserAction> m_actions;
    std::size_t m_shown = 0;
};

// The assertions come before the click, so a missing or disabled button is reported and not
// pressed. A failure returns from this function alone; UserWindow still closes the dialog and the
// test goes on.
void pressNext(TDlgFormWindow &window, TDlgController &)
{
    TButton *next = window.Form()->ButtonOf(buttForward);
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->Enabled());
    next->Click();
}

} // namespace

// --- the same variables with and without widgets

TEST_F(DlgFormTest, TheWindowGivesTheVariablesOfTheHeadlessDialog)
{
    // The in-memory run supplies the expected values, so no list of variables is kept here. Both
    // runs get the same text and the same presses of Next.
    for (const char *name : {"vars_dialog_items.key", "vars_dialog_close.key"}) {
        // Shown dialogs: the DIALOGSHOWING line of the corpus is left out.
        QString text = corpus(name);
        text.replace(u"-DIALOGSHOWING Off"_s, QString());
        ASSERT_FALSE(text.isEmpty());
        showInMemoryPressingNext();
        const Vars memory = run(text);
        // Three presses are supplied for either text; actions beyond the number of showings are
        // simply left unused.
        showInWindows({pressNext, pressNext, pressNext});
        const Vars widgets = run(text);
        EXPECT_EQ(widgets, memory) << name;
        // Two empty maps would also be equal. Requiring Done shows that the run set the variable
        // and did not merely fail in the same way twice.
        EXPECT_EQ(widgets.count("Done"), 1u) << name;
    }
}

// Plays one session at the keyboard over four items, checking focus, validation and button state
// on the way, and then the variables after Next. Done is set by the line behind the dialog, so it
// proves that the run went on.
TEST_F(DlgFormTest, TypedValuesReachTheVariables)
{
    const QString text = u"-DIALOG EDIT VAR Sum TYPE Float DEF 0 "
                         "EDIT VAR Count TYPE Integer DEF 1 "
                         "COMBOBOX VAR Store ITEM 10 Склад ITEM 20 Магазин "
                         "CHECKLISTBOX VAR Deps ITEM a Первый ITEM b Второй SHOW\n"
                         "-LET Done yes"_s;
    showInWindows({[](TDlgFormWindow &window, TDlgController &controller) {
        TDlgForm &form = *window.Form();
        TMaskEdit *sum = form.Items[0].Edit;
        TMaskEdit *count = form.Items[1].Edit;
        // A comma or a slash typed into a Float edit becomes a point.
        sum->SetFocus();
        // Selecting the whole text makes the typing replace the default 0. The typed comma and
        // slash both turn into points, giving "1.5.", and the Backspace leaves 1.5 as a valid
        // number.
        sum->SelectAll();
        QTest::keyClicks(sum->Handle(), u"1,5/"_s);
        EXPECT_EQ(sum->Text(), u"1.5."_s);
        QTest::keyClick(sum->Handle(), Qt::Key_Backspace);
        // Enter moves on to the next item.
        QTest::keyClick(sum->Handle(), Qt::Key_Return);
        EXPECT_TRUE(count->Focused());
        // The controller's focus index has to follow the widget focus, here from item 0 to item 1.
        EXPECT_EQ(controller.Rep.Cells.FocusIndex, 1);
        // An invalid integer keeps Next disabled and marks the edit.
        count->SelectAll();
        // The default 1 is replaced by "5x", which is no integer. Removing the x leaves 5, and
        // Next must become available again without leaving the edit.
        QTest::keyClicks(count->Handle(), u"5x"_s);
        EXPECT_FALSE(form.ButtonOf(buttForward)->Enabled());
        EXPECT_EQ(count->Color(), TColor(kDlgInvalidColor));
        QTest::keyClick(count->Handle(), Qt::Key_Backspace);
        EXPECT_TRUE(form.ButtonOf(buttForward)->Enabled());
        // Up goes back to the previous item, Down on again.
        QTest::keyClick(count->Handle(), Qt::Key_Up);
        EXPECT_TRUE(sum->Focused());
        QTest::keyClick(sum->Handle(), Qt::Key_Down);
        EXPECT_TRUE(count->Focused());
        // The choice is made from code, so the change handler is called explicitly to pass it on
        // as a user's choice would be. Index 1 is the second item, whose key 20 is what the
        // variable receives, not its text.
        form.Items[2].Combo->SetItemIndex(1);
        form.Items[2].Combo->OnChange(form.Items[2].Combo);
        form.Items[3].List->SetChecked(1, true);
        // The same for the check list: the handler reports row 1 as switched, and the variable
        // gets that row's key, b.
        form.Items[3].List->OnClickCheck(form.Items[3].List);
        // Ctrl+Enter presses Next.
        QTest::keyClick(count->Handle(), Qt::Key_Return, Qt::ControlModifier);
    }});
    const Vars vars = run(text);
    EXPECT_EQ(vars.at("Sum"), "1.5");
    EXPECT_EQ(vars.at("Count"), "5");
    EXPECT_EQ(vars.at("Store"), "20");
    EXPECT_EQ(vars.at("Deps"), "b");
    EXPECT_EQ(vars.at("Done"), "yes");
}

// Runs the dialog once for each OPENRESULT setting, with a presenter that answers the file request
// with the chosen path. Each round checks two things: which part of the answer ends up in the
// variable, and that the item's settings arrived in the request.
TEST_F(DlgFormTest, TheFileButtonAsksWithTheItemsSettingsAndSetsTheResult)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString chosen = files.filePath(u"отчёт.txt"_s);
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content matters to the FileText case alone, where the variable takes the text of the
    // file and not its path.
    file.write("first\nsecond");
    file.close();
    // Each case takes another part of the same path. Dir ends with a slash, DirName keeps the
    // folder but drops the extension, and Name drops both.
    const struct
    {
        const char16_t *result;
        QString value;
    } cases[] = {
        {u"Name", u"отчёт"_s},
        {u"NameExt", u"отчёт.txt"_s},
        {u"Dir", files.path() + u"/"_s},
        {u"DirName", files.filePath(u"отчёт"_s)},
        {u"DirNameExt", chosen},
        {u"FileText", u"first\nsecond"_s},
    };
    for (const auto &c : cases) {
        // The presenter holds one answer and is made anew for each case, so the request count
        // below starts from zero and must come to exactly one.
        AnsweringPresenter presenter({AnsweringPresenter::Answer(chosen)});
        ScopedMessagePresenter shown(presenter);
        showInWindows({[](TDlgFormWindow &window, TDlgController &controller) {
            window.Form()->Items[0].Button->Click();
            pressNext(window, controller);
        }});
        const Vars vars = run(u"-DIALOG EDIT VAR F OPENFILE On OPENTYPE Save OPENRESULT "_s
            + QString::fromUtf16(c.result)
            + u" DEFAULTEXT txt INITIALDIR \"/tmp\" OPTION OverwritePrompt OPTION NoChangeDir"
              u" SHOW"_s);
        EXPECT_EQ(fromAnsi(vars.at("F")), c.value) << QString::fromUtf16(c.result).toStdString();
        ASSERT_EQ(presenter.requests.size(), 1);
        const FileDialogRequest &asked = presenter.requests[0].file;
        EXPECT_TRUE(asked.save);
        EXPECT_EQ(asked.defaultExt, u"txt"_s);
        EXPECT_EQ(asked.initialDir, u"/tmp"_s);
        // Compared as a whole set: both OPTION words must arrive, and no further option may be
        // added to them.
        EXPECT_EQ(asked.options, (TOpenOptions {ofOverwritePrompt, ofNoChangeDir}));
    }
}

// Clicks with real mouse events at row positions, on the text and on the box separately, because
// both places must switch a row exactly once. The state is carried from step to step, so the order
// of the clicks matters.
TEST_F(DlgFormTest, AClickOnACheckListRowSwitchesItOnce)
{
    const QString text = u"-DIALOG CHECKLISTBOX VAR Deps ITEM a Первый ITEM b Второй "
                         "ITEM c Третий DISABLES c SHOW"_s;
    showInWindows({[](TDlgFormWindow &window, TDlgController &controller) {
        TCheckListBox *list = window.Form()->Items[0].List;
        auto *view = qobject_cast<QListWidget *>(list->Handle());
        ASSERT_NE(view, nullptr);
        auto rowPoint = [&](int row) {
            const QRect rect = view->visualItemRect(view->item(row));
            return QPoint(rect.right() - 4, rect.center().y()); // on the text, off the box
        };
        auto click = [&](int row) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowPoint(row));
            // Delivers events that were posted during the click, so a queued change is in place
            // before the state is read.
            QCoreApplication::sendPostedEvents();
        };
        click(1);
        EXPECT_FALSE(list->Checked(0));
        EXPECT_TRUE(list->Checked(1));
        click(1);
        EXPECT_FALSE(list->Checked(1));
        click(0);
        EXPECT_TRUE(list->Checked(0));
        // On the check box itself the list switches it, and nothing switches it back.
        for (const bool expected : {true, false}) {
            const QRect rect = view->visualItemRect(view->item(1));
            // The point lies half a row height in from the left edge, which puts it on the box: in
            // a row 20 pixels high that is 10 pixels in. Row 1 is off before the loop, hence on
            // after the first click and off after the second.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                QPoint(rect.left() + rect.height() / 2, rect.center().y()));
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(list->Checked(1), expected);
        }
        // A disabled alternative keeps its state; a press moved off its row switches nothing.
        click(2);
        // Alternative c is disabled by its own DISABLES setting, so the click must leave it
        // unchecked.
        EXPECT_FALSE(list->Checked(2));
        // Pressed on row 1 and released on row 0. Row 0 was on and row 1 off, and both must stay
        // so; a switch on press or on release alone would show here.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, rowPoint(1));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, rowPoint(0));
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(list->Checked(0));
        EXPECT_FALSE(list->Checked(1));
        pressNext(window, controller);
    }});
    // Row 0 is the one row still checked when Next is pressed.
    EXPECT_EQ(run(text).at("Deps"), "a");
}

// The four showings are the first dialog, the second, the first again and the second again. Along
// the way the text found in the first dialog is recorded, to tell a kept value from a fresh
// default.
TEST_F(DlgFormTest, BackRunsTheEarlierDialogAgainWithItsValues)
{
    const QString text = u"-DIALOG EDIT VAR A DEF first SHOW\n"
                         "-DIALOG EDIT VAR B DEF second SHOW\n"
                         "-LET Done yes"_s;
    std::vector<QString> seenA;
    auto typeInA = [&](const QString &typed) {
        // The typed text is captured by value because this action runs long after typeInA has
        // returned. The list of seen texts is captured by reference and lives until the end of the
        // test.
        return [&, typed](TDlgFormWindow &window, TDlgController &controller) {
            TMaskEdit *edit = window.Form()->Items[0].Edit;
            seenA.push_back(edit->Text());
            edit->SetText(typed);
            pressNext(window, controller);
        };
    };
    auto back = [](TDlgFormWindow &window, TDlgController &) {
        TButton *button = window.Form()->ButtonOf(buttBack);
        ASSERT_TRUE(button->Enabled());
        button->Click();
    };
    showInWindows({typeInA(u"typed"_s), back, typeInA(u"again"_s), pressNext});
    const Vars vars = run(text);
    // Asserted before the elements are read, since indexing a shorter vector would be undefined.
    // Exactly two entries also means that the first dialog was shown once more and no oftener.
    ASSERT_EQ(seenA.size(), 2u);
    EXPECT_EQ(seenA[0], u"first"_s);
    // The second showing opens with what was typed before Back, not with the DEF text.
    EXPECT_EQ(seenA[1], u"typed"_s);
    EXPECT_EQ(vars.at("A"), "again");
    EXPECT_EQ(vars.at("B"), "second");
    EXPECT_EQ(vars.at("Done"), "yes");
}

// The line after the dialog would set Done. Its absence, together with the stop request, shows
// that closing ends the whole run and not just the dialog.
TEST_F(DlgFormTest, TheCloseBoxEndsTheRunLikeExit)
{
    bool stopped = false;
    showInWindows({[](TDlgFormWindow &window, TDlgController &) { window.Form()->Close(); }});
    const Vars vars = run(u"-DIALOG EDIT VAR A DEF 1 SHOW\n-LET Done yes"_s, &stopped);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(vars.count("Done"), 0u);
}

TEST_F(DlgFormTest, TwoDialogWindowsStandTogether)
{
    TDlgRep *kept = nullptr;
    std::unique_ptr<TReports> reports;
    // The dialogs are held by locals, so they are destroyed before TearDown takes the environment
    // away.
    std::unique_ptr<TDlgRep> first;
    showInWindows({});
    // A kept window outlives its run; a second run's window stands beside it.
    auto runKept = [&](std::unique_ptr<TDlgRep> &out) {
        // DialogOut is set in the callback, while the run still exists. Once the driver returns,
        // the given pointer owns the dialog and the window stays open.
        RunReportByKey(
            toAnsi(u"-DIALOG EDIT DEF 1 SHOW KIND ПоказатьНеОстанавливаясь"_s), reports,
            [](const AnsiString &) {}, &m_procs, [&](TRF &run) { run.DialogOut = &out; });
    };
    runKept(first);
    ASSERT_TRUE(first && first->Form);
    kept = first.get();
    std::unique_ptr<TDlgRep> second;
    EXPECT_NO_THROW(runKept(second));
    ASSERT_TRUE(second && second->Form);
    // The cast needs no check because the factory set by showInWindows makes windows derived from
    // TDlgFormWindow. The first window is tested after the second run, which must not have closed
    // it.
    EXPECT_TRUE(static_cast<TDlgFormWindow *>(kept->Form.get())->Form()->Visible());
    EXPECT_TRUE(static_cast<TDlgFormWindow *>(second->Form.get())->Form()->Visible());
}

TEST_F(DlgFormTest, AShowAndGoWindowStaysWithoutButtonsAndRefusesItsCloseBox)
{
    showInWindows({});
    bool checked = false;
    std::unique_ptr<TReports> reports;
    RunReportByKey(
        toAnsi(u"-DIALOG EDIT VAR A DEF 1 SHOW KIND ПоказатьНеОстанавливаясь\n-LET Done yes"_s),
        reports, [](const AnsiString &) {}, &m_procs,
        [&](TRF &run) {
            // The checks are made inside the callback, where the run still holds its dialog. A
            // failed ASSERT leaves just this callback, so the checked flag is set at its very end
            // and tested outside.
            ASSERT_TRUE(run.Dialog && run.Dialog->Form);
            auto *window = dynamic_cast<TDlgFormWindow *>(run.Dialog->Form.get());
            ASSERT_NE(window, nullptr);
            TDlgForm &form = *window->Form();
            EXPECT_TRUE(form.Visible());
            EXPECT_FALSE(form.Modal());
            EXPECT_TRUE(form.Buttons.empty());
            // The window has no buttons and the close request must have no effect, so it is still
            // visible afterwards.
            form.Close();
            EXPECT_TRUE(form.Visible());
            // The line after the dialog has already run while the window is open: this kind of
            // showing does not wait for the user.
            EXPECT_EQ(run.Pars->Defs.FindVar("Done")->Value, "yes");
            checked = true;
        });
    EXPECT_TRUE(checked);
}

// --- layout

TEST_F(DlgFormTest, ASingleOkIsCentred)
{
    // The caption is the same for the three kinds, so the Tag is what tells which button the Ok
    // stands for.
    const struct
    {
        const char16_t *kind;
        TButType type;
    } cases[]
        = {{u"Ok_и_Назад", buttBack}, {u"Ok_и_Далее", buttForward}, {u"Ok_и_Выход", buttClose}};
    for (const auto &c : cases) {
        look(u"-DIALOG EDIT CAP \"Сумма\" SHOW KIND "_s + QString::fromUtf16(c.kind),
            [&](TDlgForm &form) {
                ASSERT_EQ(form.Buttons.size(), 1u);
                TButton *ok = form.Buttons.front();
                EXPECT_EQ(ok->Caption(), u"Ok"_s);
                EXPECT_EQ(ok->Tag(), c.type);
                // The space on the right is compared with Left. One pixel of difference is allowed
                // for an odd remainder: 75 in a width of 300 leaves 225, split into 112 and 113.
                const int right = form.pnBottom->ClientWidth() - ok->Left() - ok->Width();
                EXPECT_LE(std::abs(ok->Left() - right), 1) << ok->Left() << " " << right;
                EXPECT_EQ(ok->Width(), 75);
                EXPECT_EQ(ok->Height(), 25);
            });
    }
}

TEST_F(DlgFormTest, BottomButtonsStandFromTheRightInTheirOrder)
{
    look(u"-DIALOG EDIT CAP \"Сумма\" SHOW"_s, [](TDlgForm &form) {
        ASSERT_EQ(form.Buttons.size(), 3u);
        TButton *back = form.ButtonOf(buttBack);
        TButton *next = form.ButtonOf(buttForward);
        TButton *exit = form.ButtonOf(buttClose);
        EXPECT_EQ(back->Name(), u"buttBack"_s);
        EXPECT_EQ(next->Caption(), u"Далее >>"_s);
        EXPECT_EQ(exit->Caption(), u"Выход"_s);
        // Positions are checked from the right edge inwards: a margin of 13, then gaps of 10. In a
        // panel 400 wide, an exit button of 75 starts at 312 and the next button ends at 302.
        // Widths are read from the buttons, as they may exceed 75 with the caption.
        EXPECT_EQ(form.pnBottom->ClientWidth() - (exit->Left() + exit->Width()), 13);
        EXPECT_EQ(exit->Left() - (next->Left() + next->Width()), 10);
        EXPECT_EQ(next->Left() - (back->Left() + back->Width()), 10);
        EXPECT_FALSE(back->Enabled()); // no earlier page
        EXPECT_EQ(form.pnBottom->Top() + form.pnBottom->Height(), form.ClientHeight());
        for (TButton *b : form.Buttons) {
            EXPECT_GE(b->Width(), 75);
            EXPECT_EQ(b->Top(), (form.pnBottom->ClientHeight() - 25) / 2);
        }
    });
}

TEST_F(DlgFormTest, ACheckListTallerThanItsLimitIsCut)
{
    QString many = u"-DIALOG CHECKLISTBOX CAP \"Отделы\""_s;
    // Forty rows pass the limit of 300 as soon as a row is 8 pixels high, since 40 times 8 is 320,
    // so the test hardly depends on the font.
    for (int i = 0; i < 40; ++i)
        many += u" ITEM %1 Отдел%1"_s.arg(i);
    look(many + u" SHOW"_s, [](TDlgForm &form) {
        TCheckListBox *list = form.Items[0].List;
        EXPECT_EQ(list->Height(), 300);
        // ListBoxItemsHeight gives the height the rows would need, not the height the list got;
        // ListFits records that the two differ.
        EXPECT_GT(ListBoxItemsHeight(list), 300);
        EXPECT_FALSE(form.Rep->Cells.Cell(0)->ListFits);
    });
    look(u"-DIALOG CHECKLISTBOX ITEM a Первый ITEM b Второй SHOW"_s, [](TDlgForm &form) {
        TCheckListBox *list = form.Items[0].List;
        EXPECT_EQ(list->Height(), ListBoxItemsHeight(list));
        EXPECT_EQ(list->Height(), 2 * list->ItemHeight()); // no border unless BORDER Single
        EXPECT_TRUE(form.Rep->Cells.Cell(0)->ListFits);
    });
}

TEST_F(DlgFormTest, ADateEditShowsItsHintAboveUnlessSwitchedOff)
{
    look(u"-DIALOG EDIT CAP \"Дата\" TYPE Date DEF 05.03.2024 SHOW"_s, [](TDlgForm &form) {
        const TDlgItemControls &it = form.Items[0];
        ASSERT_NE(it.HintLabel, nullptr);
        EXPECT_TRUE(it.HintLabel->Visible());
        // The hint repeats the date and adds the weekday in brackets; 5 March 2024 was a Tuesday.
        EXPECT_TRUE(it.HintLabel->Caption().startsWith(u"05.03.2024 ("_s));
        EXPECT_TRUE(it.HintLabel->Caption().endsWith(u"вторник)"_s))
            << it.HintLabel->Caption().toStdString();
        // The hint sits above the edit, overlapping it by one pixel.
        EXPECT_EQ(it.Edit->Top(), it.HintLabel->Top() + it.HintLabel->Height() - 1);
        EXPECT_EQ(it.HintLabel->Left(), it.Edit->Left() + 4);
    });
    // Three ways to have no hint: switched off on the item, switched off for the whole form, or an
    // edit that is not a date. No label is made at all, so the pointer is null and not just
    // hidden.
    for (const char16_t *off : {u"-DIALOG EDIT TYPE Date NODATEHINT DEF 05.03.2024 SHOW",
             u"-DIALOG FORM NODATEHINT EDIT TYPE Date DEF 05.03.2024 SHOW",
             u"-DIALOG EDIT TYPE Integer DEF 5 SHOW"}) {
        look(QString::fromUtf16(off),
            [](TDlgForm &form) { EXPECT_EQ(form.Items[0].HintLabel, nullptr); });
    }
}

TEST_F(DlgFormTest, RelatedItemsLineUpTheirControls)
{
    look(u"-DIALOG EDIT CAP \"Сумма\" EDIT CAP \"Очень длинная подпись поля\" "
         "COMBOBOX CAP \"Склад\" ITEM 1 a SHOW"_s,
        [](TDlgForm &form) {
            // Measured from the form, because each item has a panel of its own and Left is
            // relative to the parent. The long second caption must push the other controls to the
            // right as well.
            const int left = leftInForm(form.Items[0].Edit);
            EXPECT_EQ(leftInForm(form.Items[1].Edit), left);
            EXPECT_EQ(leftInForm(form.Items[2].Combo), left);
            // A left caption is right-aligned against its control and centred on it.
            for (const TDlgItemControls &it : form.Items) {
                EXPECT_EQ(it.CapLabel->Alignment(), taRightJustify);
                EXPECT_EQ(it.CapLabel->Left() + it.CapLabel->Width() + 4, it.Control->Left());
                // Twice the middle is compared, which avoids halves. A label at 5 with height 13
                // and an edit at 1 with height 21 both give 23. The tolerance of 2 is therefore
                // one pixel.
                const int capMiddle = it.CapLabel->Top() * 2 + it.CapLabel->Height();
                const int ctlMiddle = it.Control->Top() * 2 + it.Control->Height();
                EXPECT_LE(std::abs(capMiddle - ctlMiddle), 2);
            }
        });
}

TEST_F(DlgFormTest, ALongCaptionWrapsWithinItsWidth)
{
    // Thirty words of six characters, counting the space, make 180 characters, far more than fit
    // in 250 pixels. The label must grow in height instead, to more than one and a half edits.
    const QString caption = u"Слово "_s.repeated(30);
    look(u"-DIALOG EDIT CAP \""_s + caption + u"\" SHOW"_s, [](TDlgForm &form) {
        TLabel *label = form.Items[0].CapLabel;
        EXPECT_LE(label->Width(), 250);
        EXPECT_GT(label->Height(), 3 * form.Items[0].Edit->Height() / 2);
        EXPECT_TRUE(label->WordWrap());
    });
}

TEST_F(DlgFormTest, TheCaptionGoesToTheHeaderOrTheTitleByLook)
{
    // Without a STYLE the form draws its own frame: no system border, eight frame lines and the
    // caption in a tall header label. With STYLE Default the caption moves to the window title,
    // the header shrinks to 20 and the frame lines are gone.
    look(u"-DIALOG FORM CAP \"Параметры\" EDIT SHOW"_s, [](TDlgForm &form) {
        EXPECT_EQ(form.lbTop->Caption(), u"Параметры"_s);
        EXPECT_TRUE(form.Caption().isEmpty());
        EXPECT_EQ(form.lbTop->Height(), 49);
        EXPECT_EQ(form.BorderStyle(), TFormBorderStyle::bsNone);
        EXPECT_EQ(form.FrameLines.size(), 8u);
    });
    look(u"-DIALOG FORM CAP \"Параметры\" STYLE Default EDIT SHOW"_s, [](TDlgForm &form) {
        EXPECT_TRUE(form.lbTop->Caption().isEmpty());
        EXPECT_EQ(form.Caption(), u"Параметры"_s);
        EXPECT_EQ(form.lbTop->Height(), 20);
        EXPECT_EQ(form.BorderStyle(), TFormBorderStyle::bsDialog);
        EXPECT_TRUE(form.FrameLines.empty());
    });
}

TEST_F(DlgFormTest, WidthLimitsAndButtonsSetTheClientWidth)
{
    // An explicit WIDTH wins over a smaller MAXWIDTH, so the second case stays at 300. In the last
    // case the minimum of 50 is less than the buttons take, and they set the lower bound.
    const struct
    {
        const char16_t *form;
        int width; // -1: at least the buttons' sum
    } cases[] = {
        {u"MINWIDTH 600", 600},
        {u"WIDTH 300 MAXWIDTH 200", 300},
        {u"MINWIDTH 50", -1},
    };
    for (const auto &c : cases) {
        // The edit is kept 20 wide so that the item does not decide the width of the window.
        look(u"-DIALOG FORM "_s + QString::fromUtf16(c.form) + u" EDIT WIDTH 20 SHOW"_s,
            [&](TDlgForm &form) {
                if (c.width >= 0) {
                    EXPECT_EQ(form.ClientWidth(), c.width)
                        << QString::fromUtf16(c.form).toStdString();
                } else {
                    int sum = 0;
                    // A button's share is its text width plus the gaps on both sides, taken from
                    // the dialog's description and not from the finished widgets.
                    for (const TDlgButton &b : form.Rep->Buttons)
                        sum += b.TextWidth + b.GapLeft + b.GapRight;
                    EXPECT_GE(form.ClientWidth(), sum);
                }
                EXPECT_EQ(form.pnBottom->Width(), form.ClientWidth());
            });
    }
}

TEST_F(DlgFormTest, TextAndListBordersOnlyWithASingleBorder)
{
    const struct
    {
        const char16_t *border;
        bool framed;
    } cases[] = {{u"", false}, {u"BORDER None", false}, {u"BORDER Single", true}};
    // The same border words go to both items, so one run covers the text and the list. An omitted
    // BORDER must act like None.
    for (const auto &c : cases) {
        const QString border = QString::fromUtf16(c.border);
        look(u"-DIALOG TEXT DEF \"Строка\" "_s + border + u" CHECKLISTBOX ITEM a Один "_s + border
                + u" SHOW"_s,
            [&](TDlgForm &form) {
                auto *memo = qobject_cast<QFrame *>(form.Items[0].Memo->Handle());
                auto *list = qobject_cast<QFrame *>(form.Items[1].List->Handle());
                ASSERT_TRUE(memo && list);
                EXPECT_EQ(memo->frameShape() != QFrame::NoFrame, c.framed) << border.toStdString();
                EXPECT_EQ(list->frameShape() != QFrame::NoFrame, c.framed) << border.toStdString();
                // With one row the needed height is that row, plus 2 pixels when the frame is
                // drawn.
                EXPECT_EQ(ListBoxItemsHeight(form.Items[1].List),
                    form.Items[1].List->ItemHeight() + (c.framed ? 2 : 0));
            });
    }
}

TEST_F(DlgFormTest, ManyItemsScrollAboveTheButtons)
{
    QString text = u"-DIALOG"_s;
    // Captions, variables and defaults are numbered to keep the 200 edits distinct; together with
    // the long radio group they need far more height than a window offers.
    for (int i = 0; i < 200; ++i)
        text += u" EDIT CAP \"Поле номер %1 с подписью\" VAR V%1 DEF %1"_s.arg(i);
    text += u" RADIOGROUP CAP \"Много\""_s;
    for (int i = 0; i < 256; ++i)
        text += u" ITEM %1 Вариант%1"_s.arg(i);
    look(text + u" SHOW"_s, [](TDlgForm &form) {
        ASSERT_NE(form.sbItems, nullptr);
        const int buttonsTop = form.pnBottom->Top();
        // The scroll box must end above the button panel, and the panel must reach the bottom of
        // the client area. The buttons thus stay in view however many items there are, with the
        // same right margin of 13 as in a short dialog.
        EXPECT_LE(form.sbItems->Top() + form.sbItems->Height(), buttonsTop);
        EXPECT_EQ(buttonsTop + form.pnBottom->Height(), form.ClientHeight());
        EXPECT_EQ(form.sbItems->Width(), form.ClientWidth());
        TButton *exit = form.ButtonOf(buttClose);
        EXPECT_EQ(form.pnBottom->ClientWidth() - (exit->Left() + exit->Width()), 13);
        // Checked for each item: one whose panel hung on the form itself would not move with the
        // rest.
        for (const TDlgItemControls &it : form.Items)
            EXPECT_EQ(it.Panel->Parent(), form.sbItems);
    });
}

// --- control routines

TEST_F(DlgFormTest, ScriptsFindTheMemoClassByName)
{
    // The host comes from the root environment, which the fixture's SetUp has installed. The
    // classes have to be registered before the lookups below, which expect both a description and
    // the native class under the same name.
    IClsRoot *host = RootEnv()->Host();
    ASSERT_NE(host, nullptr);
    RegisterVornControlClasses();
    EXPECT_NE(host->FindClassDesc(u"TRichEdit"_s), nullptr);
    EXPECT_EQ(host->NativeClassOf(u"TRichEdit"_s), TRichEdit::classInfo());
}

TEST(DlgControls, LoadRichTextKeepsOnlyTheLines)
{
    // Line breaks of the three kinds are accepted, also mixed in one text. A break at the end adds
    // no empty line, an empty line in the middle is kept, and an empty text gives no lines.
    const struct
    {
        QString text;
        QStringList lines;
    } cases[] = {
        {u"один\r\nдва\r\nтри"_s, {u"один"_s, u"два"_s, u"три"_s}},
        {u"a\nb\rc\r\n"_s, {u"a"_s, u"b"_s, u"c"_s}},
        {u"a\r\n\r\nb"_s, {u"a"_s, QString(), u"b"_s}},
        {QString(), {}},
    };
    TForm *form = TCustomForm::CreateNew<TForm>(Application());
    TRichEdit *memo = TRichEdit::Create(form);
    memo->SetParent(form);
    for (const auto &c : cases) {
        for (const bool bold : {false, true}) {
            // The same memo is loaded again and again, so the comparison also fails if lines of an
            // earlier text remain. Bold must not change the lines.
            LoadRichText(memo, c.text, bold);
            QStringList got;
            for (int i = 0; i < memo->Lines()->Count(); ++i)
                got << memo->Lines()->Strings(i);
            EXPECT_EQ(got, c.lines) << c.text.toStdString() << " bold " << bold;
            // The memo must show plain text, with no formatting markup left in it.
            EXPECT_FALSE(memo->Text().contains(u"rtf"_s));
        }
    }
    form->Free();
}

TEST(DlgControls, ListBoxItemsHeightAddsTheBorderAndEachItem)
{
    TForm *form = TCustomForm::CreateNew<TForm>(Application());
    TCheckListBox *list = TCheckListBox::Create(form);
    list->SetParent(form);
    // An empty list still needs 2 pixels for its default border, and nothing once the border is
    // off.
    EXPECT_EQ(ListBoxItemsHeight(list), 2);
    list->SetBorderStyle(bsNone);
    EXPECT_EQ(ListBoxItemsHeight(list), 0);
    list->Items()->Add(u"a"_s);
    list->Items()->Add(u"b"_s);
    list->Items()->Add(u"c"_s);
    // A fixed row height makes the sums independent of the font: 3 times 17 is 51, and 53 with the
    // border.
    list->SetItemHeight(17);
    EXPECT_EQ(ListBoxItemsHeight(list), 51);
    list->SetBorderStyle(bsSingle);
    EXPECT_EQ(ListBoxItemsHeight(list), 53);
    form->Free();
}

// The search begins at the parent and climbs, and a parent of a derived class counts as a match:
// asking for TCustomForm finds the TForm. The panel asked for its own class gives null, because
// the control itself is not considered, and so does a null control.
TEST(DlgControls, FindParentControlOfClassLooksAtParentsOnly)
{
    TForm *form = TCustomForm::CreateNew<TForm>(Application());
    TPanelGrad *panel = TPanelGrad::Create(form);
    panel->SetParent(form);
    TMaskEdit *edit = TMaskEdit::Create(form);
    edit->SetParent(panel);
    TLabel *label = TLabel::Create(form);
    label->SetParent(form);
    EXPECT_EQ(FindParentControlOfClass(edit, TCustomForm::classInfo()), form);
    EXPECT_EQ(FindParentControlOfClass(edit, TCustomPanel::classInfo()), panel);
    EXPECT_EQ(FindParentControlOfClass(label, TForm::classInfo()), form);
    EXPECT_EQ(FindParentControlOfClass(label, TCheckListBox::classInfo()), nullptr);
    EXPECT_EQ(FindParentControlOfClass(panel, TPanelGrad::classInfo()), nullptr);
    EXPECT_EQ(FindParentControlOfClass(nullptr, TForm::classInfo()), nullptr);
    form->Free();
}

TEST(DlgControls, TextExtentWithFontMeasuresWithTheFont)
{
    TCanvas canvas;
    TFont plain;
    plain.SetSize(8);
    TFont big;
    big.SetSize(24);
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    TextExtentWithFont(&canvas, &plain, u"Выход"_s, w1, h1);
    TextExtentWithFont(&canvas, &big, u"Выход"_s, w2, h2);
    EXPECT_GT(w1, 0);
    // The size is tripled, but just more than double is asked for, which leaves room for rounding
    // and hinting in the font.
    EXPECT_GT(w2, 2 * w1);
    EXPECT_GT(h2, 2 * h1);
    // The canvas keeps the font of the last measurement, so a caller that draws afterwards has to
    // set its own font again.
    EXPECT_EQ(canvas.Font()->Size(), big.Size());
}
