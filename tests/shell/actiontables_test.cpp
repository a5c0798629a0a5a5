// The shell's actions and their keys as their definitions give them, on the offscreen platform:
// each table row against the action the real form or module holds, what an update leaves
// enabled, what a command without work of its own does, and which key reaches what in the
// browser window for a plain and a privileged user.
#include "platform/forms/actions/actionupdates.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tcustomactionlist.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/ui/keyboard.h"
#include "shell/login/kivusers.h"
#include "shell/modules/kivmdm.h"
#include "shell/windows/kivbrowf.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <map>
#include <set>

namespace kiv::actiontables_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

constexpr Word fKey(int number)
{
    return Word(VK_F1 + number - 1);
}

// What the handler column says: real work, a handler that does nothing ("no effect"), or no
// handler at all ("none").
enum class Handler { Works, NoEffect, None };

struct DefinedAction
{
    const char16_t *name;
    const char16_t *category;
    const char16_t *caption;
    const char16_t *hint;
    int image;
    TShortCut shortCut;
    bool enabled;
    bool visible;
    bool checked;
    Handler handler;
};

TCustomAction *actionNamed(TComponent *owner, const QString &name)
{
    return dynamic_cast<TCustomAction *>(owner->FindComponent(name));
}

// Every row against the action of that name in the list; then, after an update, a handler
// keeps its action as defined, and one without any is disabled (the class library's rule).
void expectDefined(
    const std::vector<DefinedAction> &rows, TComponent *owner, TCustomActionList *list)
{
    for (const DefinedAction &row : rows) {
        const QString name = QString::fromUtf16(row.name);
        SCOPED_TRACE(qPrintable(name));
        TCustomAction *action = actionNamed(owner, name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->ActionList(), list);
        EXPECT_EQ(action->Category(), QString::fromUtf16(row.category));
        EXPECT_EQ(action->Caption(), QString::fromUtf16(row.caption));
        EXPECT_EQ(action->Hint(), QString::fromUtf16(row.hint));
        EXPECT_EQ(action->ImageIndex(), row.image);
        EXPECT_EQ(action->ShortCut(), row.shortCut);
        EXPECT_EQ(action->Enabled(), row.enabled);
        EXPECT_EQ(action->Visible(), row.visible);
        EXPECT_EQ(action->Checked(), row.checked);
        EXPECT_EQ(action->HasExecuteHandler(), row.handler != Handler::None);
    }
    UpdateActionsOf(owner);
    for (const DefinedAction &row : rows) {
        SCOPED_TRACE(qPrintable(QString::fromUtf16(row.name)) + std::string(" after an update"));
        TCustomAction *action = actionNamed(owner, QString::fromUtf16(row.name));
        EXPECT_EQ(action->Enabled(), row.enabled && row.handler != Handler::None);
        EXPECT_EQ(action->Visible(), row.visible);
    }
}

class ActionTables : public BrowserWindowTest
{
protected:
    // A command without work of its own: it runs, asks nothing and opens no window.
    void expectNoEffect(TCustomAction *action)
    {
        SCOPED_TRACE(qPrintable(action->Name()));
        const int forms = Screen()->FormCount();
        const qsizetype asked = presenter.requests.size();
        EXPECT_TRUE(action->Execute());
        EXPECT_EQ(presenter.requests.size(), asked);
        EXPECT_EQ(Screen()->FormCount(), forms);
    }
};

TEST_F(ActionTables, theMainDataModulesActions)
{
    const TShortCut none = 0;
    const std::vector<DefinedAction> rows {
        {u"DesignAction", u"Окно", u"Дизайнер", u"", 58, ShortCut(VK_SPACE, {ssCtrl, ssShift}),
            false, true, false, Handler::Works},
        {u"RefreshSetupAction", u"Операции", u"Обновить настройки", u"", 149, none, true, true,
            false, Handler::NoEffect},
        {u"CommitAction", u"Операции", u"Сохранить", u"Сохранить изменения", 13,
            ShortCut(VK_RETURN, {ssAlt}), false, false, false, Handler::Works},
        {u"RollbackAction", u"Операции", u"Отменить", u"Отменить сделанные изменения", 8,
            ShortCut(VK_BACK, {ssAlt}), false, true, false, Handler::Works},
        {u"VerCtrlAction", u"Операции", u"Версии", u"Включение/выключение контроля версий", 458,
            none, true, false, true, Handler::Works},
        {u"SaveTranBeforePrint", u"Операции", u"Сохранять перед печатью", u"", -1, none, true, true,
            false, Handler::None},
        {u"AccessFormAction", u"Окно", u"Доступ", u"", 440, ShortCut(u'U', {ssCtrl, ssShift}), true,
            true, false, Handler::Works},
        {u"AboutAction", u"Справка", u"О программе...", u"", -1, none, true, true, false,
            Handler::NoEffect},
        {u"HelpAction", u"Справка", u"Справка", u"", 16, none, true, true, false, Handler::Works},
        {u"CalcAction", u"Окно", u"Калькулятор", u"", 187, ShortCut(u'C', {ssCtrl, ssShift}), true,
            true, false, Handler::Works},
        {u"CalendarAction", u"Окно", u"Календарь", u"", 189, ShortCut(u'D', {ssCtrl, ssShift}),
            true, true, false, Handler::Works},
        {u"OpAction", u"Окно", u"Параметры", u"", 555, ShortCut(VK_SPACE, {ssCtrl, ssShift, ssAlt}),
            true, true, false, Handler::Works},
        {u"JScriptAction", u"Окно", u"JScript", u"", 592, ShortCut(u'C', {ssCtrl, ssShift, ssAlt}),
            true, true, false, Handler::NoEffect},
    };
    TMainDM *dm = mainModule.get();
    EXPECT_EQ(dm->ActionList->ActionCount(), int(rows.size()));
    expectDefined(rows, dm, dm->ActionList);
    for (const DefinedAction &row : rows) {
        if (row.handler == Handler::NoEffect)
            expectNoEffect(actionNamed(dm, QString::fromUtf16(row.name)));
    }
}

// Both classes' tables, on the concrete window: the base window's "Окно" actions and the ones
// the browser window adds.
TEST_F(ActionTables, theBrowserWindowsActions)
{
    const TShortCut none = 0;
    const std::vector<DefinedAction> rows {
        {u"NewWinAction", u"Окно", u"Новое", u"Открыть новое окно", 11, ShortCut(u'N', {ssCtrl}),
            true, true, false, Handler::Works},
        {u"NextWinAction", u"Окно", u"Следующее", u"", 1, ShortCut(VK_TAB, {ssCtrl}), true, true,
            false, Handler::Works},
        {u"PrevWinAction", u"Окно", u"Предыдущее", u"", 0, ShortCut(VK_TAB, {ssCtrl, ssShift}),
            true, true, false, Handler::Works},
        {u"CloseAllAction", u"Окно", u"Закрыть все", u"", -1, none, true, true, false,
            Handler::Works},
        {u"ExitAction", u"Окно", u"Выйти", u"", 84, ShortCut(fKey(4), {ssAlt}), true, true, false,
            Handler::Works},
        {u"PrintSetupAction", u"Печать", u"Настройка", u"Настройка печати", 57, none, true, true,
            false, Handler::NoEffect},
        {u"CloseAction", u"Окно", u"Закрыть", u"Закрыть окно", 49, ShortCut(fKey(4), {ssCtrl}),
            true, true, false, Handler::Works},
        {u"CutAction", u"Операции", u"Вырезать", u"Вырезать элемент", 5, none, true, false, false,
            Handler::NoEffect},
        {u"CopyAction", u"Операции", u"Копировать", u"Копировать элемент", 6, none, true, false,
            false, Handler::NoEffect},
        {u"PasteAction", u"Операции", u"Вставить", u"Вставить элемент", 7, none, false, false,
            false, Handler::NoEffect},
        {u"SearchAllAction", u"Поиск", u"Искать везде", u"Найти по заданному условию", 52,
            ShortCut(fKey(7), {ssCtrl}), true, false, false, Handler::NoEffect},
        {u"CopyContAction", u"Операции", u"Полная копия", u"Сделать полную копию", 7, none, true,
            false, false, Handler::Works},
    };
    TBrowForm *form = open();
    expectDefined(rows, form, form->ActionList);
    for (TCustomAction *action : {static_cast<TCustomAction *>(form->PrintSetupAction),
             static_cast<TCustomAction *>(form->CutAction),
             static_cast<TCustomAction *>(form->CopyAction),
             static_cast<TCustomAction *>(form->SearchAllAction)})
        expectNoEffect(action);
}

// Which key reaches what in the browser window of a session (its menu bar shown), once the
// actions are updated: each key is taken by the one holder its definition names, a disabled one
// by nobody, for a plain and a privileged user. The lists' OnExecute records and handles each
// action, so no window opens.
TEST_F(ActionTables, eachKeyOfTheBrowserWindowReachesItsOneHolder)
{
    struct Key
    {
        const char *text;
        TShortCut shortCut;
        // The action that takes it; "menu" for a menu item of its own; empty for nothing.
        QString plain;
        QString privileged;
    };
    const QString menu = u"menu"_s;
    const std::vector<Key> keys {
        {"Ctrl+N", ShortCut(u'N', {ssCtrl}), u"NewWinAction"_s, u"NewWinAction"_s},
        {"Ctrl+Tab", ShortCut(VK_TAB, {ssCtrl}), u"NextWinAction"_s, u"NextWinAction"_s},
        {"Ctrl+Shift+Tab", ShortCut(VK_TAB, {ssCtrl, ssShift}), u"PrevWinAction"_s,
            u"PrevWinAction"_s},
        {"Alt+F4", ShortCut(fKey(4), {ssAlt}), u"ExitAction"_s, u"ExitAction"_s},
        // The base form's "Выход" holds it too, disabled and hidden outside a wizard step.
        {"Ctrl+F4", ShortCut(fKey(4), {ssCtrl}), u"CloseAction"_s, u"CloseAction"_s},
        {"Ctrl+F7", ShortCut(fKey(7), {ssCtrl}), u"SearchAllAction"_s, u"SearchAllAction"_s},
        {"F4", ShortCut(fKey(4), {}), u"SearchAction"_s, u"SearchAction"_s},
        {"F5", ShortCut(fKey(5), {}), u"CopyRecAction"_s, u"CopyRecAction"_s},
        {"F7", ShortCut(fKey(7), {}), QString(), QString()},
        {"Ctrl+Backspace", ShortCut(VK_BACK, {ssCtrl}), QString(), QString()},
        {"Ctrl+Enter", ShortCut(VK_RETURN, {ssCtrl}), QString(), QString()},
        {"Alt+Enter", ShortCut(VK_RETURN, {ssAlt}), QString(), QString()},
        {"Alt+Backspace", ShortCut(VK_BACK, {ssAlt}), QString(), QString()},
        {"F3", ShortCut(fKey(3), {}), QString(), QString()},
        {"Shift+F3", ShortCut(fKey(3), {ssShift}), QString(), QString()},
        {"Ctrl+F", ShortCut(u'F', {ssCtrl}), menu, menu},
        {"Ctrl+Shift+Alt+X", ShortCut(u'X', {ssCtrl, ssShift, ssAlt}), menu, menu},
        {"Ctrl+Shift+C", ShortCut(u'C', {ssCtrl, ssShift}), u"CalcAction"_s, u"CalcAction"_s},
        {"Ctrl+Shift+D", ShortCut(u'D', {ssCtrl, ssShift}), u"CalendarAction"_s,
            u"CalendarAction"_s},
        {"Ctrl+Shift+U", ShortCut(u'U', {ssCtrl, ssShift}), u"AccessFormAction"_s,
            u"AccessFormAction"_s},
        {"Ctrl+Shift+Alt+Space", ShortCut(VK_SPACE, {ssCtrl, ssShift, ssAlt}), u"OpAction"_s,
            u"OpAction"_s},
        {"Ctrl+Shift+Alt+C", ShortCut(u'C', {ssCtrl, ssShift, ssAlt}), u"JScriptAction"_s,
            u"JScriptAction"_s},
        // The designer: nobody's for a plain user; a privileged one has it from the pop-up's
        // "Дизайнер ..." and the module's "Дизайнер" alike (below), so it is not dispatched.
        {"Ctrl+Shift+Space", ShortCut(VK_SPACE, {ssCtrl, ssShift}), QString(), u"-"_s},
        {"Shift+F11", ShortCut(fKey(11), {ssShift}), QString(), u"-"_s},
        {"Ctrl+F11", ShortCut(fKey(11), {ssCtrl}), QString(), u"-"_s},
        {"Ctrl+F12", ShortCut(fKey(12), {ssCtrl}), QString(), u"-"_s},
    };
    for (const bool privileged : {false, true}) {
        SCOPED_TRACE(privileged ? "privileged" : "plain");
        SetLoginFlags({privileged, false});
        TBrowForm *form = open();
        form->LeaveLoginPanel();
        OwnedPtr<TTakenActions> recorder(TTakenActions::Create(nullptr));
        QStringList &taken = recorder->names;
        form->ActionList->OnExecute = MakeMethod<&TTakenActions::ListExecute>(recorder.get());
        mainModule->ActionList->OnExecute = MakeMethod<&TTakenActions::ListExecute>(recorder.get());
        UpdateActionsOf(form);
        UpdateActionsOf(mainModule.get());
        // Every holder of a key that could take it now, an item standing for its action.
        std::map<TShortCut, std::set<QString>> holders;
        const auto addAction = [&holders](TCustomAction *action) {
            if (action->ShortCut() && action->Enabled())
                holders[action->ShortCut()].insert(action->Name());
        };
        std::function<void(TMenuItem *)> addItems = [&](TMenuItem *parent) {
            for (int i = 0; i < parent->Count(); ++i) {
                TMenuItem *item = parent->Items(i);
                if (auto *action = dynamic_cast<TCustomAction *>(item->Action()))
                    addAction(action);
                else if (item->ShortCut() && item->Enabled())
                    holders[item->ShortCut()].insert(item->Name());
                addItems(item);
            }
        };
        ASSERT_NE(form->Menu(), nullptr);
        addItems(form->Menu()->Items());
        addItems(form->RootPopupMenu->Items());
        for (TCustomActionList *list : {static_cast<TCustomActionList *>(form->ActionList),
                 static_cast<TCustomActionList *>(mainModule->ActionList)})
            for (int i = 0; i < list->ActionCount(); ++i)
                if (auto *action = dynamic_cast<TCustomAction *>(list->Actions(i)))
                    addAction(action);
        for (const Key &key : keys) {
            SCOPED_TRACE(key.text);
            const QString expected = privileged ? key.privileged : key.plain;
            const std::set<QString> &held = holders[key.shortCut];
            if (expected == u"-"_s) {
                // The designer's keys: the pop-up's items and the module's action, all enabled.
                EXPECT_FALSE(held.empty());
                continue;
            }
            EXPECT_EQ(held.size(), expected.isEmpty() ? 0u : 1u)
                << qPrintable(QStringList(held.begin(), held.end()).join(u", "_s));
            taken.clear();
            EXPECT_EQ(DispatchShortCut(form, key.shortCut), !expected.isEmpty());
            EXPECT_EQ(taken,
                expected.isEmpty() || expected == menu ? QStringList() : QStringList {expected});
        }
        EXPECT_EQ(holders[ShortCut(VK_SPACE, {ssCtrl, ssShift})],
            privileged ? (std::set<QString> {u"DesignAction"_s, u"PopUpDesignerMI"_s})
                       : std::set<QString> {});
        // Every key held twice is one of the designer's.
        for (const auto &[shortCut, held] : holders) {
            if (held.size() > 1) {
                EXPECT_EQ(shortCut, ShortCut(VK_SPACE, {ssCtrl, ssShift}))
                    << qPrintable(QStringList(held.begin(), held.end()).join(u", "_s));
            }
        }
        form->ActionList->OnExecute = {};
        mainModule->ActionList->OnExecute = {};
        window->Free();
        flushDeletes();
    }
    SetLoginFlags({});
}

} // namespace kiv::actiontables_test

namespace kiv::actiontables_test {

// One line of an opened menu as a person reads it: the text (a short cut after a tab), and
// whether it is greyed; a separator reads "-". Hidden lines are left out.
QStringList shownLines(QMenu *menu)
{
    QStringList lines;
    for (QAction *action : menu->actions()) {
        if (!action->isVisible())
            continue;
        if (action->isSeparator()) {
            lines << u"-"_s;
            continue;
        }
        lines << action->text().remove(u'&') + (action->isEnabled() ? QString() : u" (серое)"_s)
                + (action->menu() ? u" >"_s : QString());
    }
    return lines;
}

QString picturesFolder()
{
    const QString folder
        = QCoreApplication::applicationDirPath() + u"/"_s + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
    QDir().mkpath(folder);
    return folder;
}

// The session's menus of the browser window opened, each as its definition gives it for a plain
// user once the actions are updated, and saved as pictures for a person to look at.
TEST_F(ActionTables, theBrowserWindowsMenusOpenedAsAPersonReadsThem)
{
    const auto line = [](const char16_t *caption, TShortCut shortCut, bool enabled = true) {
        return QString::fromUtf16(caption)
            + (shortCut ? u"\t"_s + ShortCutToText(shortCut) : QString())
            + (enabled ? QString() : u" (серое)"_s);
    };
    struct Menu
    {
        const char *picture;
        QStringList lines;
    };
    const std::vector<Menu> barMenus {
        {"browser-menu-operations",
            {line(u"Копировать", ShortCut(fKey(5), {})),
                line(u"Выбрать", ShortCut(fKey(7), {}), false),
                line(u"Обмен", ShortCut(u'X', {ssCtrl, ssAlt, ssShift}))}},
        {"browser-menu-search",
            {line(u"Отбор", ShortCut(fKey(4), {})),
                line(u"Найти элемент", ShortCut(u'F', {ssCtrl})),
                line(u"Следующий", ShortCut(fKey(3), {}), false),
                line(u"Предыдущий", ShortCut(fKey(3), {ssShift}), false)}},
        {"browser-menu-print", {line(u"Настройка", 0)}},
    };
    SetLoginFlags({false, false});
    TBrowForm *form = open();
    form->LeaveLoginPanel();
    form->SetWindowState(wsNormal);
    form->SetBounds(0, 0, 900, 600);
    form->Show();
    UpdateActionsOf(form);
    UpdateActionsOf(mainModule.get());
    QMenuBar *bar = form->Menu()->menuBar();
    ASSERT_NE(bar, nullptr);
    QList<QAction *> shown;
    for (QAction *action : bar->actions())
        if (action->isVisible())
            shown << action;
    ASSERT_EQ(shown.size(), qsizetype(barMenus.size()));
    const QString folder = picturesFolder();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(barMenus[i].picture);
        QMenu *menu = shown[i]->menu();
        ASSERT_NE(menu, nullptr);
        bar->setActiveAction(shown[i]);
        EXPECT_EQ(shownLines(menu), barMenus[i].lines);
        EXPECT_TRUE(form->Handle()->grab().save(
            folder + u"/"_s + QLatin1String(barMenus[i].picture) + u"-bar.png"_s));
        EXPECT_TRUE(
            menu->grab().save(folder + u"/"_s + QLatin1String(barMenus[i].picture) + u".png"_s));
        menu->hide();
    }

    // The window menu, as the work window's button drops it down: the module's tools among the
    // window's own commands, "Дизайнер" greyed for a plain user.
    TMainDM *dm = mainModule.get();
    form->WinToolMenu->Popup(10, 10);
    QMenu *windows = form->WinToolMenu->menu();
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(shownLines(windows),
        (QStringList {line(u"Новое", ShortCut(u'N', {ssCtrl})), line(u"Закрыть все", 0), u"-"_s,
            line(u"Следующее", ShortCut(VK_TAB, {ssCtrl})),
            line(u"Предыдущее", ShortCut(VK_TAB, {ssCtrl, ssShift})), u"-"_s,
            line(u"Калькулятор", dm->CalcAction->ShortCut()),
            line(u"Календарь", dm->CalendarAction->ShortCut()),
            line(u"Доступ", dm->AccessFormAction->ShortCut()),
            line(u"JScript", dm->JScriptAction->ShortCut()),
            line(u"Параметры", dm->OpAction->ShortCut()),
            line(u"Дизайнер", dm->DesignAction->ShortCut(), false), u"Размер ... >"_s, u"-"_s}));
    EXPECT_TRUE(windows->grab().save(folder + u"/browser-window-menu.png"_s));
    windows->hide();
    SetLoginFlags({});
}

} // namespace kiv::actiontables_test

namespace kiv::actiontables_test {

// The session's own commands on the login panel before anyone logged in: a new work window
// (Ctrl+N, the add-tab button) and the access-rights editor (Ctrl+Shift+U) do nothing and say
// nothing; once a login is accepted a new work window opens.
TEST_F(ActionTables, theSessionsCommandsWaitForALogin)
{
    TBrowForm *form = open();
    ASSERT_TRUE(form->FormPanel->Visible());
    ASSERT_FALSE(LoginAccepted());
    UpdateActionsOf(form);
    UpdateActionsOf(mainModule.get());
    struct Case
    {
        const char *name;
        std::function<void()> act;
    };
    const Case cases[] {
        {"Ctrl+N", [form] { DispatchShortCut(form, ShortCut(u'N', {ssCtrl})); }},
        {"the add-tab button", [form] { form->PageControlAddTabClicked(form->PageControl); }},
        {"Ctrl+Shift+U",
            [form] {
                DispatchShortCut(form, ShortCut(u'U', {ssCtrl, ssShift}));
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_TRUE(app->opened.isEmpty());
        EXPECT_TRUE(presenter.requests.isEmpty());
        EXPECT_EQ(mainModule->AccessForm(), nullptr);
        EXPECT_TRUE(form->FormPanel->Visible());
    }
    SetLoginAccepted(true);
    EXPECT_TRUE(DispatchShortCut(form, ShortCut(u'N', {ssCtrl})));
    EXPECT_EQ(app->opened.size(), 1);
}

} // namespace kiv::actiontables_test
