/*
 * Shared support for the action and menu tests: a form and a data module that publish the same set
 * of handlers, a helper that makes actions wired to them, and a fixture holding a fresh form.
 * KIV_ACTION_HANDLERS puts the handlers and their state into a class. When an event fires, its
 * handler adds an entry to that object's log, or counts it in the case of an update, and for
 * execute, update and click then calls the hook if a test has set one. Tests steer the outcome
 * through the hooks and the two flags, and read the log and the counter afterwards.
 */
#pragma once

#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tcustomactionlist.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tstatusbar.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tdatamodule.h"
#include "support/probeform.h"

#include <QStringList>

#include <functional>
#include <gtest/gtest.h>

namespace kiv {

// Gives the text that stands for a sender in the logs: "nil" for null, the class name for a
// component without a name, and the name otherwise. The sender must be a TComponent, because the
// cast is not checked.
inline QString nameOfSender(TObject *sender)
{
    if (!sender)
        return QStringLiteral("nil");
    auto *component = static_cast<TComponent *>(sender);
    return component->Name().isEmpty() ? component->ClassName() : component->Name();
}

// Handlers of actions, menus and bars, published so that stored forms bind them. Each logs
// "<what> <sender>" into `log`; a hook may act as well.
#define KIV_ACTION_HANDLERS(Cls)                                                                   \
    static void describeHandlers(ClassBuilder<Cls> &c)                                             \
    {                                                                                              \
        c.method<&Cls::ActionExecute>(QStringLiteral("ActionExecute"));                            \
        c.method<&Cls::ActionUpdate>(QStringLiteral("ActionUpdate"));                              \
        c.method<&Cls::ItemClick>(QStringLiteral("ItemClick"));                                    \
        c.method<&Cls::MenuPopup>(QStringLiteral("MenuPopup"));                                    \
        c.method<&Cls::ListExecute>(QStringLiteral("ListExecute"));                                \
        c.method<&Cls::DrawPanel>(QStringLiteral("DrawPanel"));                                    \
        c.method<&Cls::FormShortCut>(QStringLiteral("FormShortCut"));                              \
    }                                                                                              \
    void ActionExecute(TObject *sender)                                                            \
    {                                                                                              \
        log.append(QStringLiteral("execute ") + nameOfSender(sender));                             \
        if (onExecute)                                                                             \
            onExecute(sender);                                                                     \
    }                                                                                              \
    void ActionUpdate(TObject *sender)                                                             \
    {                                                                                              \
        ++updates;                                                                                 \
        if (onUpdate)                                                                              \
            onUpdate(sender);                                                                      \
    }                                                                                              \
    void ItemClick(TObject *sender)                                                                \
    {                                                                                              \
        log.append(QStringLiteral("click ") + nameOfSender(sender));                               \
        if (onClick)                                                                               \
            onClick(sender);                                                                       \
    }                                                                                              \
    void MenuPopup(TObject *sender)                                                                \
    {                                                                                              \
        auto *menu = static_cast<TPopupMenu *>(sender);                                            \
        log.append(QStringLiteral("popup %1 for %2")                                               \
                       .arg(nameOfSender(sender), nameOfSender(menu->PopupComponent())));          \
    }                                                                                              \
    void ListExecute(TBasicAction *action, bool &handled)                                          \
    {                                                                                              \
        log.append(QStringLiteral("list ") + nameOfSender(action));                                \
        handled = listHandles;                                                                     \
    }                                                                                              \
    void DrawPanel(TStatusBar *bar, TStatusPanel *panel, TRect rect)                               \
    {                                                                                              \
        log.append(QStringLiteral("draw %1 %2 %3-%4")                                              \
                       .arg(bar->Name())                                                           \
                       .arg(panel->Index())                                                        \
                       .arg(rect.Left)                                                             \
                       .arg(rect.Right));                                                          \
    }                                                                                              \
    void FormShortCut(TWMKey &key, bool &handled)                                                  \
    {                                                                                              \
        log.append(QStringLiteral("shortcut %1").arg(key.CharCode));                               \
        handled = swallowShortCuts;                                                                \
    }                                                                                              \
    QStringList log;                                                                               \
    int updates = 0;                                                                               \
    bool listHandles = false;                                                                      \
    bool swallowShortCuts = false;                                                                 \
    std::function<void(TObject *)> onExecute;                                                      \
    std::function<void(TObject *)> onUpdate;                                                       \
    std::function<void(TObject *)> onClick;

// The form that tests read from stored text or create empty. Its log belongs to the instance, so
// entries made here are told apart from those of a data module by where they are found.
class TActionProbeForm : public TForm
{
    KIV_CLASS(TActionProbeForm, TForm)
public:
    // Can call describeHandlers although the macro that defines it comes further down, because
    // member function bodies are compiled once the class is complete.
    static void describe(ClassBuilder<TActionProbeForm> &c) { describeHandlers(c); }
    // Expands to complete member definitions, so no semicolon follows. It adds the fields as well
    // as the handlers, and has to stand in the public part because tests set the hooks and flags
    // directly. ActionUpdate raises the counter and writes nothing to the log, so background
    // updates do not disturb log comparisons. ListExecute and FormShortCut answer through their
    // handled argument with listHandles and swallowShortCuts, both false until a test sets them.
    KIV_ACTION_HANDLERS(TActionProbeForm)

protected:
    using TForm::TForm;
};

// The same handlers on a data module, for actions that live outside the form. A test compares the
// two logs to see whose action took a shortcut.
class TActionProbeModule : public TDataModule
{
    KIV_CLASS(TActionProbeModule, TDataModule)
public:
    static void describe(ClassBuilder<TActionProbeModule> &c) { describeHandlers(c); }
    // Passes its own class name because the macro publishes member pointers of that class; the
    // handlers are defined separately in each class and have no common base.
    KIV_ACTION_HANDLERS(TActionProbeModule)

protected:
    using TDataModule::TDataModule;
};

// An action of the list, its handlers on the receiver.
template<class R> TAction *makeAction(TActionList *list, R *receiver, const QString &name)
{
    // The action is owned by whoever owns the list, not by the list itself, and is freed with that
    // owner. The list must therefore have been created with an owner.
    TAction *action = TAction::Create(list->Owner());
    action->SetName(name);
    // Makes the action a member of the list. Actions added one after another keep that order,
    // which decides between two with the same shortcut.
    action->SetActionList(list);
    action->SetCaption(name);
    // The receiver need not be the owner of the list: a list on a frame can have its handlers on
    // the form. Both must outlive the last event of the action.
    action->OnExecute = MakeMethod<&R::ActionExecute>(receiver);
    // Because of this handler an update cycle raises the receiver's counter once for each such
    // action in the list, so tests that count updates have to know how many there are.
    action->OnUpdate = MakeMethod<&R::ActionUpdate>(receiver);
    return action;
}

// A test with a fresh probe form named "Form", 300 by 200.
class ActionProbeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both classes are registered, although the form alone is created here, so that derived
        // fixtures can make the module. This runs before each test, so registering again has to be
        // harmless.
        RegisterClasses<TActionProbeForm, TActionProbeModule>();
        // Created without an owner, so m_form alone is responsible for freeing it.
        m_form.reset(TForm::CreateNew<TActionProbeForm>(nullptr));
        m_form->SetName(QStringLiteral("Form"));
        m_form->SetBounds(0, 0, 300, 200);
    }
    void TearDown() override
    {
        // The form goes first, so that deletions it leaves pending are carried out by the flush
        // and do not run into the next test.
        m_form.reset();
        flushDeletes();
    }

    // Components created with this form as owner are freed with it, so raw pointers to them are
    // dead after TearDown.
    OwnedPtr<TActionProbeForm> m_form;
};

// Runs the event loop's pending work once per pass, as often as asked.
inline void eventLoopPasses(int passes)
{
    // processEvents handles what is pending and returns without waiting for more, so the loop ends
    // even when nothing happens. Zero passes do nothing.
    for (int i = 0; i < passes; ++i)
        QCoreApplication::processEvents();
}

} // namespace kiv
