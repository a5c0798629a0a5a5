/*
 * Tests how actions run, how their properties reach the clients, when they are updated, and which
 * holder of a shortcut gets a key. The fixture binds one action to a button, a menu item and a
 * tool button, with its handlers on the form, so results are read from the form's log and update
 * counter. Keys and clicks are sent to the real Qt widgets, which must first be shown and focused
 * through showAndFocus. A data module is added by the tests that need one, and frames or further
 * actions are made on the spot.
 */
#include "actionprobe.h"
#include "platform/classes/tstrings.h"
#include "platform/forms/actions/actionupdates.h"
#include "platform/forms/containers/ttoolbar.h"
#include "platform/forms/containers/ttoolbutton.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomframe.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// A form with an action list, an edit, a button, a main menu item and a tool button, all bound
// to one action.
class Actions : public ActionProbeTest
{
protected:
    // The base runs first, because the components below take the new form as their owner.
    void SetUp() override
    {
        ActionProbeTest::SetUp();
        m_list = TActionList::Create(m_form.get());
        m_list->SetName(u"List"_s);
        // The handlers are on the form, so executions of this action land in m_form->log and its
        // updates in m_form->updates.
        m_action = makeAction(m_list, m_form.get(), u"Save"_s);
        m_edit = TEdit::Create(m_form.get());
        m_edit->SetName(u"Edit1"_s);
        m_edit->SetParent(m_form.get());
        m_edit->SetBounds(8, 40, 120, 21);
        m_button = TButton::Create(m_form.get());
        m_button->SetName(u"Button1"_s);
        m_button->SetParent(m_form.get());
        m_button->SetBounds(8, 70, 75, 25);
        m_button->SetAction(m_action);
        m_menu = TMainMenu::Create(m_form.get());
        m_item = TMenuItem::Create(m_form.get());
        m_item->SetName(u"SaveItem"_s);
        // Added at the top level of the main menu as its first item, which is why tests find its
        // QAction at index 0 of the menu bar.
        m_menu->Items()->Add(m_item);
        m_item->SetAction(m_action);
        m_bar = TToolBar::Create(m_form.get());
        m_bar->SetParent(m_form.get());
        m_tool = TToolButton::Create(m_form.get());
        m_tool->SetName(u"SaveTool"_s);
        // Owner and parent differ here: the form frees the button, while the toolbar shows it.
        m_tool->SetParent(m_bar);
        m_tool->SetAction(m_action);
        m_form->SetMenu(m_menu);
    }
    void TearDown() override
    {
        // The form is freed before the module, since a button on the form may still be bound to
        // one of the module's actions.
        ActionProbeTest::TearDown();
        m_module.reset();
    }

    // Shows the form, makes it the active window and then focuses the control; the order matters
    // because Qt gives keyboard focus within the active window. The passes let the resulting
    // events run before a test sends input.
    void showAndFocus(TWinControl *control)
    {
        m_form->Show();
        QApplication::setActiveWindow(m_form->Handle());
        control->SetFocus();
        eventLoopPasses(3);
    }

    // Creates the module on first use and returns the same one afterwards. Tests that do not call
    // it run without a module, so no module action competes for their keys.
    TActionProbeModule *module()
    {
        if (!m_module) {
            m_module.reset(TDataModule::CreateNew<TActionProbeModule>(nullptr));
            m_module->SetName(u"Module"_s);
        }
        return m_module.get();
    }

    OwnedPtr<TActionProbeModule> m_module;
    // This and the pointers below are not owning: the objects belong to m_form and are freed with
    // it.
    TActionList *m_list = nullptr;
    TAction *m_action = nullptr;
    TEdit *m_edit = nullptr;
    TButton *m_button = nullptr;
    TMainMenu *m_menu = nullptr;
    TMenuItem *m_item = nullptr;
    TToolBar *m_bar = nullptr;
    TToolButton *m_tool = nullptr;
};

TEST_F(Actions, executePassesTheActionAsSenderAndAnswersWhetherHandled)
{
    EXPECT_TRUE(m_action->Execute());
    EXPECT_EQ(m_form->log, QStringList {u"execute Save"_s});

    // Run through its clients, the sender is still the action; the client is ActionComponent.
    TComponent *runBy = nullptr;
    // ActionComponent is read inside the handler, because it is set just for the run and is null
    // again afterwards. The hook replaces runBy on each of the three clicks, so the tool button,
    // clicked last, is what remains.
    m_form->onExecute
        = [&](TObject *sender) { runBy = static_cast<TBasicAction *>(sender)->ActionComponent(); };
    m_form->log.clear();
    m_button->Click();
    m_item->Click();
    m_tool->Click();
    EXPECT_EQ(m_form->log, (QStringList {u"execute Save"_s, u"execute Save"_s, u"execute Save"_s}));
    EXPECT_EQ(runBy, m_tool);
    EXPECT_EQ(m_action->ActionComponent(), nullptr);

    // Nothing to run: not handled.
    TAction *bare = TAction::Create(m_form.get());
    // Neither this action nor its list has an execute handler, so there is nothing to run and
    // Execute answers false.
    bare->SetActionList(m_list);
    EXPECT_FALSE(bare->Execute());
}

TEST_F(Actions, aHandlingListTakesTheActionBeforeItsOwnHandler)
{
    m_list->OnExecute = MakeMethod<&TActionProbeForm::ListExecute>(m_form.get());
    // With the list answering "handled", the action's own handler must not run, so its "execute"
    // entry is missing from the log.
    m_form->listHandles = true;
    EXPECT_TRUE(m_action->Execute());
    EXPECT_EQ(m_form->log, QStringList {u"list Save"_s});

    m_form->log.clear();
    m_form->listHandles = false;
    // Still true although the list declined, since the action's own handler ran.
    EXPECT_TRUE(m_action->Execute());
    EXPECT_EQ(m_form->log, (QStringList {u"list Save"_s, u"execute Save"_s}));
}

TEST_F(Actions, anActionWithoutAHandlerIsDisabledByTheUpdate)
{
    TAction *bare = TAction::Create(m_form.get());
    bare->SetActionList(m_list);
    m_item->SetAction(bare);
    // Makes sure the item starts enabled, so that the disabled state below is the work of the
    // update.
    ASSERT_TRUE(m_item->Enabled());
    m_list->UpdateActions();
    // The disabling passes from the action to its menu item, while m_action stays enabled because
    // it has an execute handler.
    EXPECT_FALSE(bare->Enabled());
    EXPECT_FALSE(m_item->Enabled());
    EXPECT_TRUE(m_action->Enabled());

    // A list that handles execution counts as a handler.
    TAction *listed = TAction::Create(m_form.get());
    listed->SetActionList(m_list);
    m_list->OnExecute = MakeMethod<&TActionProbeForm::ListExecute>(m_form.get());
    m_list->UpdateActions();
    // listHandles is still false here: it is enough that the list has a handler assigned, whatever
    // that handler would answer.
    EXPECT_TRUE(listed->Enabled());
}

TEST_F(Actions, clientsMirrorTheActionsProperties)
{
    m_form->Show();
    // The widgets and the menu bar have to exist before the pointers below are taken.
    eventLoopPasses(2);
    auto *pushButton = static_cast<QPushButton *>(m_button->Handle());
    auto *toolButton = static_cast<QToolButton *>(m_tool->Handle());
    // value() gives null for an index that is out of range, so an empty menu bar fails the assert
    // below and does not crash.
    QAction *menuAction = m_menu->menuBar()->actions().value(0);
    ASSERT_NE(menuAction, nullptr);

    m_action->SetCaption(u"&Записать"_s);
    EXPECT_EQ(m_button->Caption(), u"&Записать"_s);
    EXPECT_EQ(pushButton->text(), u"&Записать"_s);
    EXPECT_EQ(m_item->Caption(), u"&Записать"_s);
    EXPECT_EQ(menuAction->text(), u"&Записать"_s);
    EXPECT_EQ(toolButton->text(), u"&Записать"_s);

    // The text with its bar reaches the clients whole; it is not split into a short and a long
    // part on the way.
    m_action->SetHint(u"Записать запись|Подробно"_s);
    EXPECT_EQ(m_button->Hint(), u"Записать запись|Подробно"_s);
    EXPECT_EQ(m_item->Hint(), u"Записать запись|Подробно"_s);
    EXPECT_EQ(m_tool->Hint(), u"Записать запись|Подробно"_s);

    m_action->SetEnabled(false);
    EXPECT_FALSE(pushButton->isEnabled());
    EXPECT_FALSE(menuAction->isEnabled());
    EXPECT_FALSE(toolButton->isEnabled());

    m_action->SetChecked(true);
    EXPECT_TRUE(m_item->Checked());
    EXPECT_TRUE(menuAction->isChecked());
    // A tool button shows the checked state as being pressed down, so the property has another
    // name there.
    EXPECT_TRUE(m_tool->Down());

    m_action->SetShortCut(TextToShortCut(u"Ctrl+S"_s));
    EXPECT_EQ(m_item->ShortCut(), TextToShortCut(u"Ctrl+S"_s));
    // Once a shortcut is set, the menu text is the caption, a tab and the shortcut's text, so it
    // no longer equals the caption alone as it did above.
    EXPECT_EQ(menuAction->text(), u"&Записать\tCtrl+S"_s);

    m_action->SetImageIndex(3);
    EXPECT_EQ(m_item->ImageIndex(), 3);
    EXPECT_EQ(m_tool->ImageIndex(), 3);

    m_action->SetVisible(false);
    EXPECT_FALSE(m_button->Visible());
    EXPECT_FALSE(pushButton->isVisible());
    EXPECT_FALSE(menuAction->isVisible());
    EXPECT_FALSE(m_tool->Visible());
}

TEST_F(Actions, anUpdateThatChangesNothingTouchesNoWidget)
{
    m_form->Show();
    eventLoopPasses(2);
    QAction *menuAction = m_menu->menuBar()->actions().value(0);
    ASSERT_NE(menuAction, nullptr);
    // The spy is attached after the form is shown, so changes made while the menu was being built
    // are not counted.
    QSignalSpy changes(menuAction, &QAction::changed);
    // Sets the value the action already has. The update runs, as the counter shows, but must cause
    // no change signal on the menu's QAction.
    m_form->onUpdate = [&](TObject *) { m_action->SetEnabled(true); };
    UpdateActionsNow();
    EXPECT_EQ(m_form->updates, 1);
    EXPECT_EQ(changes.count(), 0);

    m_form->onUpdate = [&](TObject *) { m_action->SetEnabled(false); };
    UpdateActionsNow();
    // Greater than zero and not exactly one, because the number of signals for one change is up to
    // Qt.
    EXPECT_GT(changes.count(), 0);
    EXPECT_FALSE(menuAction->isEnabled());
}

// The update is counted over passes of the event loop: it follows input and executed actions
// once, and nothing runs it again while nothing happens.
TEST_F(Actions, theUpdateRunsAfterInputAndExecutionAndStopsWhenNothingHappens)
{
    showAndFocus(m_edit);
    // Lets the updates caused by showing and focusing run out. The counts below are relative to
    // the total reached here, so they do not depend on how many there were.
    eventLoopPasses(5);
    const int settled = m_form->updates;
    eventLoopPasses(5);
    EXPECT_EQ(m_form->updates, settled) << "updates while nothing happens";
    EXPECT_FALSE(ActionUpdatePending());

    QTest::keyClick(m_edit->Handle(), Qt::Key_A);
    // The key has just marked an update as pending; the update itself runs in the passes that
    // follow.
    EXPECT_TRUE(ActionUpdatePending());
    eventLoopPasses(5);
    EXPECT_EQ(m_form->updates, settled + 1);

    // Execute updates the action itself before it runs it, then the cycle follows once.
    m_action->Execute();
    EXPECT_EQ(m_form->updates, settled + 2);
    eventLoopPasses(5);
    EXPECT_EQ(m_form->updates, settled + 3);

    // A click is a press and a release, yet the two lead to one update, because requests made
    // before the cycle runs are merged.
    QTest::mouseClick(m_edit->Handle(), Qt::LeftButton);
    eventLoopPasses(5);
    EXPECT_EQ(m_form->updates, settled + 4);

    // Hidden forms are left alone.
    m_form->Hide();
    // Called directly, so the unchanged counter is due to the hidden form and not to a missing
    // request.
    UpdateActionsNow();
    EXPECT_EQ(m_form->updates, settled + 4);
}

TEST_F(Actions, aPopupUpdatesTheActionsBeforeItShows)
{
    TPopupMenu *popup = TPopupMenu::Create(m_form.get());
    TMenuItem *item = TMenuItem::Create(m_form.get());
    popup->Items()->Add(item);
    // The action is still enabled when the item is bound; it is the update started by Popup that
    // disables it.
    item->SetAction(m_action);
    m_form->Show();
    m_form->onUpdate = [&](TObject *) { m_action->SetEnabled(false); };
    // Taken after Show, so that the one update counted below belongs to Popup.
    const int before = m_form->updates;
    popup->Popup(10, 10);
    EXPECT_EQ(m_form->updates, before + 1);
    ASSERT_NE(popup->menu(), nullptr);
    EXPECT_FALSE(popup->menu()->actions().value(0)->isEnabled());
    // Popup returned with the menu still open, so it is closed here and does not outlive the test
    // as an open pop-up.
    popup->menu()->hide();
}

TEST_F(Actions, theShortCutOfADataModulesActionFiresFromAnotherForm)
{
    // The list belongs to the module and not to the form, so the key pressed in the form has to be
    // looked up beyond the form's own lists.
    TActionList *moduleList = TActionList::Create(module());
    TAction *commit = makeAction(moduleList, module(), u"Commit"_s);
    commit->SetShortCut(TextToShortCut(u"Alt+Enter"_s));
    showAndFocus(m_edit);
    QTest::keyClick(m_edit->Handle(), Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(module()->log, QStringList {u"execute Commit"_s});
    // It was updated before it ran.
    EXPECT_EQ(module()->updates, 1);
}

// A frame shown in the form but owned elsewhere (a frame read into a panel of the window by
// another root) gives its actions' shortcuts to the form, as the form's own; hidden, none.
TEST_F(Actions, theShortCutOfAShownFrameOwnedElsewhereFires)
{
    // Owns the frame in place of the form. As a local it is destroyed at the end of the test body,
    // while the form that parents the frame still exists.
    const OwnedPtr<TComponent> elsewhere(TComponent::Create(nullptr));
    TFrame *frame = TFrame::Create(elsewhere.get());
    frame->SetName(u"JobFrame"_s);
    TActionList *frameList = TActionList::Create(frame);
    // The frame owns the action, but the handlers are on the form, so a run is read from
    // m_form->log.
    makeAction(frameList, m_form.get(), u"Run"_s)->SetShortCut(TextToShortCut(u"Ctrl+R"_s));
    // Being shown inside the form is the link that makes the frame's shortcuts reachable, as the
    // form is not its owner.
    frame->SetParent(m_form.get());
    frame->SetBounds(140, 40, 150, 60);
    TEdit *inFrame = TEdit::Create(frame);
    inFrame->SetParent(frame);
    showAndFocus(inFrame);
    QTest::keyClick(inFrame->Handle(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(m_form->log, QStringList {u"execute Run"_s});

    frame->SetVisible(false);
    // Focus moves to the form's own edit, since a control in a hidden frame cannot hold it.
    showAndFocus(m_edit);
    QTest::keyClick(m_edit->Handle(), Qt::Key_R, Qt::ControlModifier);
    // The one entry is left from the first key press; a second one would mean that the hidden
    // frame's action had run.
    EXPECT_EQ(m_form->log, QStringList {u"execute Run"_s}) << "a hidden frame's action stays";
}

TEST_F(Actions, aDisabledActionsShortCutDoesNothing)
{
    m_action->SetShortCut(TextToShortCut(u"F7"_s));
    // Each update disables the action, so it is disabled by the time the shortcut is tried,
    // whether the update came from showing the form or from the key.
    m_form->onUpdate = [&](TObject *) { m_action->SetEnabled(false); };
    showAndFocus(m_edit);
    const int before = m_form->updates;
    QTest::keyClick(m_edit->Handle(), Qt::Key_F7);
    EXPECT_EQ(m_form->log, QStringList {});
    EXPECT_GT(m_form->updates, before);
}

// One shortcut held by a main-menu item, two actions of the form's list and an action of a data
// module, searched in that order: the first that runs takes the key. A disabled one does not run
// and leaves the key to the next (the browser window's "Закрыть" comes after a disabled base-form
// action with the same Ctrl+F4); an invisible one still runs. An action on a button the form
// shows comes before the lists' order (a panel's module may hold a hidden namesake of it).
TEST_F(Actions, theFirstHolderOfAShortCutThatRunsTakesTheKey)
{
    // For the menu item, none means that it does not hold the shortcut at all. The actions hold it
    // in each case and use the other three states.
    enum class Holder { none, enabled, disabled, invisible };
    // Which action the form's extra button is bound to; hiddenSecond binds the second action but
    // hides the button.
    enum class Button { none, second, moduleAction, hiddenSecond };
    struct Case
    {
        const char *name;
        Holder menuItem;
        Holder first;
        Holder second;
        Holder moduleAction;
        QStringList ran;
        // Has a default, so the cases about the search order alone can leave it out and run with
        // an unbound button.
        Button button = Button::none;
    };
    using enum Holder;
    // Plain state names belong to Holder, while Button values are written out in full, because
    // both enums have a none. Example: in "past a disabled main-menu item" the menu item and the
    // first action are disabled, so the key goes on to Second, and the module's enabled action is
    // not reached.
    const Case cases[] {
        {"the first action of the form", none, enabled, enabled, enabled, {u"execute First"_s}},
        {"past a disabled action of the same list", none, disabled, enabled, enabled,
            {u"execute Second"_s}},
        {"an invisible action still runs", none, invisible, enabled, enabled, {u"execute First"_s}},
        {"past the disabled form to the data module", none, disabled, disabled, enabled,
            {u"execute ModuleAction"_s}},
        {"the main menu before the actions", enabled, enabled, enabled, enabled,
            {u"click MenuItem"_s}},
        {"past a disabled main-menu item", disabled, disabled, enabled, enabled,
            {u"execute Second"_s}},
        {"all disabled: nothing", disabled, disabled, disabled, disabled, {}},
        {"the shown button's action before the list's first", none, enabled, enabled, enabled,
            {u"execute Second"_s}, Button::second},
        {"a module's action on a shown button before the form's", none, enabled, enabled, enabled,
            {u"execute ModuleAction"_s}, Button::moduleAction},
        {"a hidden button's action keeps its place", none, enabled, enabled, enabled,
            {u"execute First"_s}, Button::hiddenSecond},
        {"a disabled shown action leaves the key to the order", none, enabled, disabled, enabled,
            {u"execute First"_s}, Button::second},
        {"the main menu before a shown button", enabled, enabled, enabled, enabled,
            {u"click MenuItem"_s}, Button::second},
    };
    const TShortCut key = TextToShortCut(u"Ctrl+F4"_s);
    TMenuItem *item = TMenuItem::Create(m_form.get());
    item->SetName(u"MenuItem"_s);
    item->OnClick = MakeMethod<&TActionProbeForm::ItemClick>(m_form.get());
    // Goes after the fixture's SaveItem, whose action has no shortcut here and so does not compete
    // for the key.
    m_menu->Items()->Add(item);
    // First is made before Second, and that order in the list is what the cases rely on.
    TAction *first = makeAction(m_list, m_form.get(), u"First"_s);
    TAction *second = makeAction(m_list, m_form.get(), u"Second"_s);
    TActionList *moduleList = TActionList::Create(module());
    TAction *moduleAction = makeAction(moduleList, module(), u"ModuleAction"_s);
    for (TAction *action : {first, second, moduleAction})
        action->SetShortCut(key);
    // Sets both properties each time, so no state is carried over from the previous case. An
    // invisible holder stays enabled, which is why it still runs.
    const auto hold = [](auto *holder, Holder state) {
        holder->SetEnabled(state != disabled);
        holder->SetVisible(state != invisible);
    };
    TButton *button = TButton::Create(m_form.get());
    button->SetParent(m_form.get());
    button->SetBounds(100, 70, 75, 25);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Shortcut 0 means none, which takes the item out of the search although hold leaves it
        // enabled and visible.
        item->SetShortCut(c.menuItem == none ? 0 : key);
        hold(item, c.menuItem);
        hold(first, c.first);
        hold(second, c.second);
        hold(moduleAction, c.moduleAction);
        // The button is reused from case to case, so an unbound case has to clear the action left
        // by the one before.
        button->SetAction(c.button == Button::moduleAction ? moduleAction
                : c.button == Button::none                 ? nullptr
                                                           : second);
        // After the action's own visibility, which its button follows.
        button->SetVisible(c.button != Button::hiddenSecond);
        // Its passes may run an update, but these actions have execute handlers and no update hook
        // is set, so the enabled states chosen above remain.
        showAndFocus(m_edit);
        m_form->log.clear();
        module()->log.clear();
        QTest::keyClick(m_edit->Handle(), Qt::Key_F4, Qt::ControlModifier);
        // Both logs are compared as one list, so a second holder that ran as well would show up as
        // an extra entry.
        EXPECT_EQ(m_form->log + module()->log, c.ran);
    }
}

TEST_F(Actions, theFormsOnShortCutSwallowingAKeyKeepsEveryActionFromIt)
{
    m_action->SetShortCut(TextToShortCut(u"Ctrl+S"_s));
    TActionList *moduleList = TActionList::Create(module());
    // Holds the same shortcut as the form's action, so the test covers a form action and a module
    // action together.
    makeAction(moduleList, module(), u"Commit"_s)->SetShortCut(TextToShortCut(u"Ctrl+S"_s));
    m_form->OnShortCut = MakeMethod<&TActionProbeForm::FormShortCut>(m_form.get());
    m_form->swallowShortCuts = true;
    showAndFocus(m_edit);
    // OnShortCut hears every key down, the Ctrl key (17) itself too.
    QTest::keyClick(m_edit->Handle(), Qt::Key_S, Qt::ControlModifier);
    m_form->log.removeAll(u"shortcut 17"_s);
    EXPECT_EQ(m_form->log, QStringList {u"shortcut 83"_s});
    EXPECT_EQ(module()->log, QStringList {});

    // Let through, the form's own action takes it before the module's.
    m_form->log.clear();
    m_form->swallowShortCuts = false;
    QTest::keyClick(m_edit->Handle(), Qt::Key_S, Qt::ControlModifier);
    m_form->log.removeAll(u"shortcut 17"_s);
    // The order shows that OnShortCut is asked first, and that the action gets the key when the
    // handler leaves it unhandled.
    EXPECT_EQ(m_form->log, (QStringList {u"shortcut 83"_s, u"execute Save"_s}));
    EXPECT_EQ(module()->log, QStringList {});
}

TEST_F(Actions, thePopupMenusOfTheFocusedControlsParentsTakeTheirShortCuts)
{
    TPopupMenu *designer = TPopupMenu::Create(m_form.get());
    TMenuItem *item = TMenuItem::Create(m_form.get());
    item->SetName(u"DesignerItem"_s);
    item->SetShortCut(TextToShortCut(u"Shift+F11"_s));
    item->OnClick = MakeMethod<&TActionProbeForm::ItemClick>(m_form.get());
    designer->Items()->Add(item);
    // The menu is on the form while the focus is in the edit, so the search has to climb from the
    // focused control to its parent. The menu is not opened at any point.
    m_form->SetPopupMenu(designer);
    showAndFocus(m_edit);
    QTest::keyClick(m_edit->Handle(), Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_EQ(m_form->log, QStringList {u"click DesignerItem"_s});
}

TEST_F(Actions, ctrlTabReachesTheActionBeforeQtMovesTheFocus)
{
    // Secondary shortcuts are kept as text lines, so the key is given by its name and not through
    // TextToShortCut.
    m_action->SecondaryShortCuts()->Add(u"Ctrl+Tab"_s);
    showAndFocus(m_edit);
    QTest::keyClick(m_edit->Handle(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(m_form->log, QStringList {u"execute Save"_s});
    // Had Qt handled the key as well, the focus would have moved on from the edit.
    EXPECT_TRUE(m_edit->Focused());
}

TEST_F(Actions, autoCheckActionsOfAGroupCheckOneAtATime)
{
    TAction *left = makeAction(m_list, m_form.get(), u"Left"_s);
    TAction *right = makeAction(m_list, m_form.get(), u"Right"_s);
    for (TAction *action : {left, right}) {
        action->SetAutoCheck(true);
        // The shared non-zero index is what ties the two together: checking one unchecks the
        // other.
        action->SetGroupIndex(1);
    }
    left->Execute();
    EXPECT_TRUE(left->Checked());
    right->Execute();
    EXPECT_FALSE(left->Checked());
    EXPECT_TRUE(right->Checked());
    // Running the checked one again keeps it checked.
    right->Execute();
    EXPECT_TRUE(right->Checked());
}

TEST_F(Actions, aFreedActionLeavesItsClientsWithoutOne)
{
    // m_action is dangling from here on and is not used again in this test.
    m_action->Free();
    EXPECT_EQ(m_button->Action(), nullptr);
    EXPECT_EQ(m_item->Action(), nullptr);
    EXPECT_EQ(m_tool->Action(), nullptr);
    EXPECT_EQ(m_list->ActionCount(), 0);
    // The button has neither an action nor a click handler now, so the click must pass without an
    // entry in the log.
    m_button->Click();
    EXPECT_EQ(m_form->log, QStringList {});
}

TEST_F(Actions, aFreedClientNoLongerHearsItsAction)
{
    // The two are freed ahead of the form, so they must leave both their owner and the action's
    // list of clients.
    m_button->Free();
    m_item->Free();
    // Sends the change to the clients still registered; the surviving tool button shows that the
    // others were removed without cutting it off.
    m_action->SetCaption(u"Другое"_s);
    EXPECT_EQ(m_tool->Caption(), u"Другое"_s);
}

TEST_F(Actions, actionIndexOutOfRangeRaisesListErrorNamingIt)
{
    try {
        // The list holds one action, so 5 is out of range. The line after it is reached just when
        // no exception was thrown.
        m_list->Actions(5);
        FAIL() << "no error";
    } catch (const EListError &e) {
        EXPECT_TRUE(e.message().contains(u"5"_s)) << e.message().toStdString();
    }
}

} // namespace
} // namespace kiv
