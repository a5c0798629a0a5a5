/*
 * Checks pop-up and main menus: the tree of items, the Qt menus made from it, and the ways a menu
 * opens or an item runs. The tests build their items with the fixture's form as owner, and the
 * form's handlers log clicks and showings by component name. Qt's side is reached through menu()
 * and menuBar(), then compared with the items or driven by triggering actions, sending events and
 * pressing keys. For a menu attached to the form, the tests also follow the space it takes: the
 * form grows by the bar's height while its client area stays the same.
 */
#include "actionprobe.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/controls/tcustomedit.h"
#include "platform/ui/exceptionboundary.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

class Menus : public ActionProbeTest
{
protected:
    void TearDown() override
    {
        ActionProbeTest::TearDown();
        // The handler is application-wide, and one test installs a lambda that refers to its own
        // local list. Clearing it here keeps later tests from calling into a list that is gone.
        setApplicationExceptionHandler({});
    }

    // Adds an item whose click is logged under its name. The form owns the item and parent only
    // holds it in the tree, so the caller must not delete the result. The name may be empty when
    // no test line depends on it.
    TMenuItem *item(TMenuItem *parent, const QString &name, const QString &caption)
    {
        TMenuItem *made = TMenuItem::Create(m_form.get());
        made->SetName(name);
        made->SetCaption(caption);
        made->OnClick = MakeMethod<&TActionProbeForm::ItemClick>(m_form.get());
        parent->Add(made);
        return made;
    }
    // "Popup" with the one item "Копировать", logging its showing.
    TPopupMenu *copyPopup()
    {
        TPopupMenu *popup = TPopupMenu::Create(m_form.get());
        popup->SetName(u"Popup"_s);
        // The log line names both the menu and the control it opened for, such as "popup Popup for
        // Panel1", so both need their names set.
        popup->OnPopup = MakeMethod<&TActionProbeForm::MenuPopup>(m_form.get());
        item(popup->Items(), u"Copy"_s, u"Копировать"_s);
        return popup;
    }
    // "Panel1" on the shown form, with the pop-up menu.
    TPanel *shownPanelWith(TPopupMenu *popup)
    {
        TPanel *panel = TPanel::Create(m_form.get());
        panel->SetName(u"Panel1"_s);
        panel->SetParent(m_form.get());
        panel->SetBounds(10, 10, 100, 50);
        // Attached before the form is shown; the tests then act on a panel that already has its
        // menu.
        panel->SetPopupMenu(popup);
        m_form->Show();
        return panel;
    }
};

TEST_F(Menus, captionsKeepMnemonicsAmpersandsAndSeparators)
{
    TPopupMenu *popup = TPopupMenu::Create(m_form.get());
    // A doubled ampersand stands for a literal one and a single one marks the mnemonic. Qt reads
    // captions the same way, so both pass through unchanged.
    const struct
    {
        const char16_t *caption;
        const char16_t *text;
        bool separator;
    } rows[] = {
        {u"&Файл", u"&Файл", false},
        {u"Поиск && замена", u"Поиск && замена", false},
        // A separator carries no text the style could draw beside its line.
        {u"-", u"", true},
        {u"Без мнемоники", u"Без мнемоники", false},
    };
    for (const auto &row : rows)
        item(popup->Items(), {}, QString::fromUtf16(row.caption));
    popup->Items()->Items(0)->SetDefault(true);
    // Opens the menu and returns while it is still open, so its actions can be examined straight
    // away. They are looked up only after this call.
    popup->Popup(0, 0);
    ASSERT_NE(popup->menu(), nullptr);
    const QList<QAction *> actions = popup->menu()->actions();
    // The loop indexes actions by row, so a difference in size has to stop the test here.
    ASSERT_EQ(actions.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(QString::fromUtf16(rows[i].caption).toStdString());
        EXPECT_EQ(actions[i]->isSeparator(), rows[i].separator);
        EXPECT_EQ(actions[i]->text(), QString::fromUtf16(rows[i].text));
        EXPECT_EQ(popup->Items()->Items(int(i))->IsLine(), rows[i].separator);
        // The default item shows in bold.
        EXPECT_EQ(actions[i]->font().bold(), i == 0);
    }
    // An open pop-up takes mouse and keyboard input, so it is closed before the test ends.
    popup->menu()->hide();
}

// A derived form's text names inherited items again: each keeps its parent and place.
TEST_F(Menus, anItemGivenItsOwnParentAgainKeepsItsPlace)
{
    TPopupMenu *popup = TPopupMenu::Create(m_form.get());
    TMenuItem *first = item(popup->Items(), u"First"_s, u"Первый"_s);
    TMenuItem *sub = item(popup->Items(), u"Sub"_s, u"Подменю"_s);
    TMenuItem *inner = item(sub, u"Inner"_s, u"Внутри"_s);
    item(sub, u"Last"_s, u"Последний"_s);
    // Naming the pop-up menu as parent means its root item, popup->Items(). Had the item been
    // removed and appended again, First would now be at index 1, and likewise Inner within Sub.
    first->SetParentComponent(popup);
    inner->SetParentComponent(sub);
    EXPECT_EQ(popup->Items()->Count(), 2);
    EXPECT_EQ(first->MenuIndex(), 0);
    EXPECT_EQ(sub->Count(), 2);
    EXPECT_EQ(inner->MenuIndex(), 0);
    // Another parent still takes the item.
    inner->SetParentComponent(popup);
    EXPECT_EQ(inner->Parent(), popup->Items());
    EXPECT_EQ(sub->Count(), 1);
    EXPECT_EQ(popup->Items()->Count(), 3);
}

TEST_F(Menus, radioItemsOfAGroupCheckOneAtATime)
{
    TPopupMenu *popup = TPopupMenu::Create(m_form.get());
    TMenuItem *a = item(popup->Items(), u"A"_s, u"А"_s);
    TMenuItem *b = item(popup->Items(), u"B"_s, u"Б"_s);
    TMenuItem *other = item(popup->Items(), u"Other"_s, u"В"_s);
    for (TMenuItem *radio : {a, b, other})
        radio->SetRadioItem(true);
    // Leaves a and b together in the default group and puts the third item in a group of its own.
    other->SetGroupIndex(2);
    // Checked before the other two, so that a rule ignoring groups would clear it when a or b is
    // checked.
    other->SetChecked(true);
    a->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    // Another group is not touched.
    EXPECT_TRUE(other->Checked());
}

TEST_F(Menus, aClonedItemRunsTheOriginalsHandler)
{
    TPopupMenu *popup = TPopupMenu::Create(m_form.get());
    TMenuItem *original = item(popup->Items(), u"Original"_s, u"Открыть"_s);
    original->SetHint(u"Открыть запись"_s);
    TMainMenu *main = TMainMenu::Create(m_form.get());
    TMenuItem *clone = TMenuItem::Create(m_form.get());
    clone->SetName(u"Clone"_s);
    clone->SetCaption(original->Caption());
    clone->SetHint(original->Hint());
    // Copies the binding and not the sender: the handler still belongs to the form, but it is
    // called with the clone, so the log says "Clone" and not "Original".
    clone->OnClick = original->OnClick;
    main->Items()->Add(clone);
    clone->Click();
    EXPECT_EQ(m_form->log, QStringList {u"click Clone"_s});
    EXPECT_EQ(clone->Hint(), u"Открыть запись"_s);
}

TEST_F(Menus, aContextMenuRequestOpensTheControlsPopupMenu)
{
    TPopupMenu *popup = copyPopup();
    TPanel *panel = shownPanelWith(popup);
    QWidget *widget = panel->Handle();
    // The event carries the same point twice, in the widget's coordinates and in the screen's.
    QContextMenuEvent request(
        QContextMenuEvent::Mouse, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
    // sendEvent() delivers at once, so the log can be read without processing events.
    QCoreApplication::sendEvent(widget, &request);
    EXPECT_EQ(m_form->log, QStringList {u"popup Popup for Panel1"_s});
    EXPECT_EQ(popup->PopupComponent(), panel);
    ASSERT_NE(popup->menu(), nullptr);
    EXPECT_TRUE(popup->menu()->isVisible());
    // Triggers the entry as a user's choice would, which must lead back to the OnClick of the
    // matching item.
    popup->menu()->actions().value(0)->trigger();
    EXPECT_EQ(m_form->log.last(), u"click Copy"_s);
    popup->menu()->hide();

    // Without AutoPopup the request is not taken.
    m_form->log.clear();
    popup->SetAutoPopup(false);
    // A new event, because the first one already carries the accepted state left by its delivery.
    QContextMenuEvent again(
        QContextMenuEvent::Mouse, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(widget, &again);
    EXPECT_EQ(m_form->log, QStringList {});
}

// Regression: X11 asks for the menu as the right button goes down. The menu opened at once, so a
// right-button drag (the work window's tree moves folders so) never began, and the release
// picked the item under the pointer ("Открыть" opened a window). The menu now waits for the
// release and stays shut when a drag began meanwhile.
TEST_F(Menus, aRightPressOpensTheMenuOnReleaseUnlessADragBegan)
{
    TPopupMenu *popup = copyPopup();
    TPanel *panel = shownPanelWith(popup);
    // The press goes to the native window and not to a widget, so the window has to be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_form->Handle()));
    // Through the window, as the platform delivers a press: Qt asks for the menu there.
    QWindow *window = m_form->Handle()->windowHandle();
    ASSERT_NE(window, nullptr);
    // The point (5, 5) of the panel, expressed in the form's coordinates, because the mouse events
    // are sent to the form's window.
    const QPoint at = panel->Handle()->mapTo(m_form->Handle(), QPoint(5, 5));
    const struct
    {
        const char *name;
        bool drags;
        QStringList afterRelease;
    } cases[] = {
        {"a click", false, {u"popup Popup for Panel1"_s}},
        {"a drag", true, {}},
        {"a click after a drag", false, {u"popup Popup for Panel1"_s}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        m_form->log.clear();
        QTest::mousePress(window, Qt::RightButton, {}, at);
        EXPECT_EQ(m_form->log, QStringList {}) << "nothing opens while the button is down";
        if (row.drags) {
            // Passing true starts the drag at once, without waiting for the pointer to move, as
            // the next check confirms.
            panel->BeginDrag(true);
            ASSERT_TRUE(panel->Dragging());
        }
        // Released one pixel away from the press: so small a movement must still count as a click.
        QTest::mouseRelease(window, Qt::RightButton, {}, at + QPoint(1, 1));
        // Gives a menu whose opening was put off until after the release the chance to open before
        // the log is read.
        QCoreApplication::processEvents();
        EXPECT_FALSE(panel->Dragging());
        EXPECT_EQ(m_form->log, row.afterRelease);
        // Closes the menu so that the next press reaches the form's window. A menu that has not
        // been opened may have no Qt menu yet, hence the test.
        if (popup->menu())
            popup->menu()->hide();
    }
}

// Regression: Shift+F10, the keyboard's other pop-up menu key, did nothing on X11 (Qt turns only
// the Menu key into a request); it now opens the focused control's menu as the Menu key does.
TEST_F(Menus, shiftF10OpensTheFocusedControlsPopupMenu)
{
    TPopupMenu *popup = copyPopup();
    TEdit *edit = TEdit::Create(m_form.get());
    edit->SetName(u"Edit1"_s);
    edit->SetParent(m_form.get());
    edit->SetBounds(10, 10, 100, 21);
    edit->SetPopupMenu(popup);
    m_form->Show();
    // A widget gets keyboard focus only in the active window, so the form is activated before the
    // edit is focused.
    QApplication::setActiveWindow(m_form->Handle());
    edit->SetFocus();
    QCoreApplication::processEvents();
    const struct
    {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } cases[] = {
        {"Shift+F10", Qt::ShiftModifier, true},
        {"F10", Qt::NoModifier, false},
        {"Ctrl+Shift+F10", Qt::ShiftModifier | Qt::ControlModifier, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_form->log.clear();
        QTest::keyClick(edit->Handle(), Qt::Key_F10, c.modifiers);
        EXPECT_EQ(m_form->log, c.opens ? QStringList {u"popup Popup for Edit1"_s} : QStringList {});
        if (popup->menu())
            popup->menu()->hide();
    }
}

TEST_F(Menus, aThrowingOnClickReachesOnExceptionOnce)
{
    QStringList handled;
    // Collects each message, so the comparison with a one-element list at the end proves that the
    // exception was reported exactly once.
    setApplicationExceptionHandler([&](const Exception &e) { handled.append(e.message()); });
    TMainMenu *main = TMainMenu::Create(m_form.get());
    item(main->Items(), u"Fail"_s, u"Сбой"_s);
    m_form->onClick = [](TObject *) { throw EConvertError(u"сбой пункта"_s); };
    m_form->SetMenu(main);
    m_form->Show();
    QAction *action = main->menuBar()->actions().value(0);
    ASSERT_NE(action, nullptr);
    // Called directly, so an exception that got past the menu's own handling would come out of
    // this line and fail the test.
    action->trigger();
    EXPECT_EQ(handled, QStringList {u"сбой пункта"_s});
}

TEST_F(Menus, aMainMenuLeavesClientHeightToTheAreaBelowIt)
{
    m_form->SetClientHeight(200);
    TPanel *panel = TPanel::Create(m_form.get());
    panel->SetParent(m_form.get());
    // Fills the client area, so the panel's height shows how much room the menu has left.
    panel->SetAlign(alClient);
    TMainMenu *main = TMainMenu::Create(m_form.get());
    item(main->Items(), u"File"_s, u"&Файл"_s);
    m_form->Show();
    // Taken while the form has no menu, as the base for the growth of 20 expected below.
    const int height = m_form->Height();
    m_form->SetMenu(main);
    EXPECT_EQ(m_form->ClientHeight(), 200);
    EXPECT_EQ(m_form->Height(), height + 20);
    // Client coordinates start below the bar: Top() stays 0 while the panel's widget really sits
    // 20 pixels down in the form's widget.
    EXPECT_EQ(panel->Top(), 0);
    EXPECT_EQ(panel->Height(), 200);
    // The panel's widget starts below the bar.
    QWidget *panelWidget = panel->Handle();
    EXPECT_EQ(panelWidget->mapTo(m_form->Handle(), QPoint(0, 0)), QPoint(0, 20));
    ASSERT_NE(main->menuBar(), nullptr);
    EXPECT_EQ(main->menuBar()->geometry(), QRect(0, 0, m_form->Width(), 20));

    // Taking the menu away keeps the client height as well.
    m_form->SetMenu(nullptr);
    EXPECT_EQ(m_form->ClientHeight(), 200);
    EXPECT_EQ(panelWidget->mapTo(m_form->Handle(), QPoint(0, 0)), QPoint(0, 0));
}

// A font taller than the bar's fixed height (a machine without the program's font): every item
// stays on the bar instead of behind its extension button, and the client area keeps its height.
TEST_F(Menus, aTallFontKeepsTheMainMenusItemsOnTheBar)
{
    // Puts the application font back however the test ends, including the early return of a failed
    // ASSERT. Without it the tall font would leak into later tests.
    struct FontGuard
    {
        QFont saved = QApplication::font();
        ~FontGuard() { QApplication::setFont(saved); }
    } guard;
    QFont tall = guard.saved;
    // At 24 pixels the text alone is taller than the usual 20-pixel bar, so the bar has to grow.
    tall.setPixelSize(24);
    QApplication::setFont(tall);
    m_form->SetClientHeight(200);
    // The difference between outer and client height before any menu; the bar's real height is
    // later expected on top of it.
    const int frame = m_form->Height() - m_form->ClientHeight();
    TMainMenu *main = TMainMenu::Create(m_form.get());
    item(main->Items(), u"Operations"_s, u"Операции"_s);
    item(main->Items(), u"Search"_s, u"Поиск"_s);
    m_form->SetMenu(main);
    m_form->Show();
    QMenuBar *bar = main->menuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(bar->height(), 20);
    for (QAction *action : bar->actions())
        EXPECT_TRUE(bar->rect().contains(bar->actionGeometry(action)))
            << action->text().toStdString() << " is hidden behind the extension button";
    // The name Qt itself gives to the menu bar's extension button. The button may be missing or
    // merely hidden; both mean that the items fit.
    const auto *extension = bar->findChild<QWidget *>(u"qt_menubar_ext_button"_s);
    EXPECT_TRUE(extension == nullptr || !extension->isVisible());
    EXPECT_EQ(m_form->ClientHeight(), 200);
    EXPECT_EQ(m_form->Height() - m_form->ClientHeight(), frame + bar->height());
}

TEST_F(Menus, aFreedMainMenuLeavesTheForm)
{
    TMainMenu *main = TMainMenu::Create(m_form.get());
    item(main->Items(), u"File"_s, u"&Файл"_s);
    m_form->SetMenu(main);
    m_form->Show();
    const int clientHeight = m_form->ClientHeight();
    // The form still refers to the menu at this point, so freeing it must clear that reference and
    // give up the bar's space without changing the client height.
    main->Free();
    EXPECT_EQ(m_form->Menu(), nullptr);
    EXPECT_EQ(m_form->ClientHeight(), clientHeight);
}

TEST_F(Menus, theMainMenusShortCutRunsAnEnabledItemOnly)
{
    TMainMenu *main = TMainMenu::Create(m_form.get());
    TMenuItem *file = item(main->Items(), u"File"_s, u"&Файл"_s);
    TMenuItem *open = item(file, u"Open"_s, u"&Открыть"_s);
    // Set on an item below "File", so the search for a shortcut has to go beyond the top level of
    // the menu.
    open->SetShortCut(TextToShortCut(u"Ctrl+O"_s));
    m_form->SetMenu(main);
    // IsShortCut() does more than ask: on a match it runs the item and returns true. The form need
    // not be shown for this.
    EXPECT_TRUE(m_form->IsShortCut(Word('O'), TShiftState {ssCtrl}));
    EXPECT_EQ(m_form->log, QStringList {u"click Open"_s});
    open->SetEnabled(false);
    // A disabled item counts as no match: the result is false, and the log keeps its single line
    // from before.
    EXPECT_FALSE(m_form->IsShortCut(Word('O'), TShiftState {ssCtrl}));
    EXPECT_EQ(m_form->log.size(), 1);
}

TEST_F(Menus, itemTreeMembersAndIndexErrors)
{
    TPopupMenu *popup = TPopupMenu::Create(m_form.get());
    TMenuItem *root = popup->Items();
    TMenuItem *a = item(root, u"A"_s, u"А"_s);
    TMenuItem *c = item(root, u"C"_s, u"В"_s);
    TMenuItem *b = TMenuItem::Create(m_form.get());
    // Placed between the two existing items, so c moves from index 1 to 2.
    root->Insert(1, b);
    EXPECT_EQ(root->Count(), 3);
    EXPECT_EQ(root->IndexOf(b), 1);
    EXPECT_EQ(b->Parent(), root);
    EXPECT_EQ(b->GetParentMenu(), popup);
    EXPECT_EQ(c->MenuIndex(), 2);
    root->Delete(0);
    EXPECT_EQ(root->IndexOf(a), -1);
    // Delete() frees the item and does not just unlink it, so its owner can no longer find it by
    // name.
    EXPECT_EQ(m_form->FindComponent(u"A"_s), nullptr);
    // Two items are left, so 0 and 1 are valid: -1 lies just below the range, 2 just above it and
    // 7 well outside.
    for (int bad : {-1, 2, 7}) {
        SCOPED_TRACE(bad);
        try {
            root->Items(bad);
            ADD_FAILURE() << "no error";
        } catch (const EListError &e) {
            EXPECT_TRUE(e.message().contains(QString::number(bad))) << e.message().toStdString();
        }
    }
    root->Clear();
    EXPECT_EQ(root->Count(), 0);
}

TEST_F(Menus, movingItemsAndAnInsertOutOfRangeLeavesTheItemWhereItWas)
{
    TPopupMenu *popup = TPopupMenu::Create(m_form.get());
    TMenuItem *root = popup->Items();
    TMenuItem *a = item(root, u"A"_s, u"А"_s);
    TMenuItem *b = item(root, u"B"_s, u"Б"_s);
    b->SetMenuIndex(0);
    EXPECT_EQ(root->IndexOf(b), 0);
    EXPECT_EQ(root->IndexOf(a), 1);
    // The item is already in this menu, so its own place does not count: without it one item
    // remains and only 0 and 1 are valid targets. The refusal must come before the item is taken
    // out, or it would be lost from the tree.
    EXPECT_THROW(root->Insert(2, a), EListError);
    EXPECT_EQ(root->IndexOf(a), 1);

    TPopupMenu *other = TPopupMenu::Create(m_form.get());
    TMenuItem *stranger = item(other->Items(), u"Stranger"_s, u"Чужой"_s);
    // Two items are present, so a newcomer may go to 0, 1 or 2, and 3 is refused. The stranger
    // must still be in its old menu afterwards.
    EXPECT_THROW(root->Insert(3, stranger), EListError);
    EXPECT_EQ(stranger->Parent(), other->Items());
    // Index 2 appends. Inserting an item that has a parent moves it, so the other menu ends up
    // empty.
    root->Insert(2, stranger);
    EXPECT_EQ(stranger->GetParentMenu(), popup);
    EXPECT_EQ(other->Items()->Count(), 0);
}

TEST_F(Menus, aSubmenuUpdatesTheActionsAsItOpens)
{
    TActionList *list = TActionList::Create(m_form.get());
    TAction *action = makeAction(list, m_form.get(), u"Act"_s);
    TMainMenu *main = TMainMenu::Create(m_form.get());
    TMenuItem *file = item(main->Items(), u"File"_s, u"&Файл"_s);
    TMenuItem *run = TMenuItem::Create(m_form.get());
    file->Add(run);
    // The item gets its action after it has been added, so the link must also work for an item
    // already in the tree.
    run->SetAction(action);
    m_form->SetMenu(main);
    m_form->Show();
    QMenu *submenu = main->menuBar()->actions().value(0)->menu();
    ASSERT_NE(submenu, nullptr);
    // Showing the form may already have updated the action, so only the increase from here on
    // counts.
    const int before = m_form->updates;
    // Sends the signal Qt gives just before a menu opens, which tests the update without putting a
    // menu on screen.
    emit submenu->aboutToShow();
    EXPECT_EQ(m_form->updates, before + 1);
}

} // namespace
} // namespace kiv
