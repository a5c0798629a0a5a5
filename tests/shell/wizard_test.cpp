/*
 * Runs scenarios (TWiz) and their step forms (TWizForm) through real modal loops and checks what
 * is offered, shown, logged and left behind. The Wizard fixture registers an application object
 * whose access rights can be refused by text, and a recording bar that owns the scenarios. The
 * probe plays both the scripts and the user: it answers the script events and the steps' enabled
 * questions, logs them, and posts the next queued move each time a step is shown. Its moves, codes
 * and refusals must therefore be set before ExecuteSteps is called, and a run uses the moves up
 * from the front.
 */
#include "controls/grids/kivdbgrids.h"
#include "controls/kivaccessctrls.h"
#include "controls/kivctrls.h"
#include "controls/kivdbtreeview.h"
#include "controls/kivpanel.h"
#include "controls/xkivformrefs.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/tobjectlist.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tmemdataset.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tcustomactionlist.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/graphics/tshape.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/ui/messagebox.h"
#include "script/args/tya.h"
#include "script/args/tyrholders.h"
#include "script/forms/scriptforms.h"
#include "shell/modules/kivobjdm.h"
#include "shell/windows/kivwizf.h"
#include "shell/windows/kivwiztreef.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

namespace kiv::wizard_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// The action bar of a browser frame: records what it is offered.
class TRecordingBar : public TComponent, public IXKIVActionBar
{
    KIV_CLASS(TRecordingBar, TComponent)

public:
    static void describe(ClassBuilder<TRecordingBar> &c) { c.implements<IXKIVActionBar>(); }

    // Writes down the offer as "category | caption" and makes a menu item just when a test asked
    // for one. The cast is unchecked, so whatever is offered must be a TCustomAction.
    void AddAction(TBasicAction *action, TObjectList *items) override
    {
        auto *shown = static_cast<TCustomAction *>(action);
        offered.append(shown->Category() + u" | "_s + shown->Caption());
        // The pointer is kept even when it is null or no item gets made. It does not follow the
        // list's lifetime, so use it for comparison with a living scenario's Items() and do not
        // read through it later.
        lists.push_back(items);
        // As the browser frame does: the bar owns the item, placed in its hidden and disabled
        // sub-menu; the list only names it.
        if (makeItems && items && !items->OwnsObjects()) {
            // Made once per bar and shared by the scenarios that follow. It starts hidden and
            // disabled, so a test that finds it visible knows the scenario switched it on.
            if (!submenu) {
                menu = TMenuItem::Create(this);
                submenu = TMenuItem::Create(this);
                submenu->SetVisible(false);
                submenu->SetEnabled(false);
                menu->Add(submenu);
            }
            TMenuItem *item = TMenuItem::Create(this);
            submenu->Add(item);
            items->Add(item);
            // A weak reference turns empty when the item is freed, whoever frees it, which lets a
            // test ask about an item after its scenario has gone.
            made.emplace_back(item);
        }
    }

    QStringList offered;
    std::vector<TObjectList *> lists;
    bool makeItems = false;
    std::vector<WeakRef<TMenuItem>> made;
    TMenuItem *menu = nullptr;
    TMenuItem *submenu = nullptr;

protected:
    using TComponent::TComponent;
};

// The access rights: every question is written down; the texts listed are refused.
class TListedAccess : public TComponent, public IAccessObjects
{
    KIV_CLASS(TListedAccess, TComponent)

public:
    static void describe(ClassBuilder<TListedAccess> &c) { c.implements<IAccessObjects>(); }

    // Finds no record, as FindChild does, and the two wider questions below allow everything. Just
    // IsAllowed consults the refused texts.
    TKIVAccessObject *FindRecord(TComponent *, const QString &, int) override { return nullptr; }
    bool IsAllowed(TComponent *control, const QString &text, int kind) override
    {
        // Logged before the answer, so refused questions appear too. A line reads "control text
        // kind", with "nil" for a missing control and the kind as a signed decimal.
        asked.append(u"%1 %2 %3"_s.arg(control ? control->Name() : u"nil"_s, text).arg(kind));
        return !denied.contains(text);
    }
    TKIVAccessObject *FindChild(TKIVAccessObject *, const QString &, int) override
    {
        return nullptr;
    }
    bool IsAllowedInContext(TComponent *, const QString &, int) override { return true; }
    bool IsAllowedByText(const QString &, const QString &, int, int) override { return true; }

    QStringList asked;
    // Matched against the whole text: refusing "Новый" does not refuse "Новый - First".
    std::set<QString> denied;

protected:
    using TComponent::TComponent;
};

// The application object as the access rights are asked of it.
class TWizApp : public TComponent, public IrApp, public IRootApp
{
    KIV_CLASS(TWizApp, TComponent)

public:
    static void describe(ClassBuilder<TWizApp> &c)
    {
        c.implements<IrApp>();
        c.implements<IRootApp>();
    }
    void RunObjScript(Variant &, TObject *, const QString &, const QString &, TField *) override { }
    IrAppRoot *GetCurrentRoot() override { return nullptr; }
    IrAppRoot *GetComponentRoot(TComponent *) override { return nullptr; }
    IAccessObjects *GetAccessObjects() override { return access; }

    // Not owned through this pointer. The fixture creates the rights object with this application
    // as its owner, so the two go together.
    IAccessObjects *access = nullptr;

protected:
    using TComponent::TComponent;
};

// The scenario's script events, the steps' enabled state and what the user does at each shown
// step. A step runs the next move once its modal loop is running (a posted call); a move that
// leaves the step open is followed by the next one, and with no move left the step is aborted.
class TScenarioProbe : public TComponent
{
    KIV_CLASS(TScenarioProbe, TComponent)

public:
    using Move = std::function<void(TWizForm *)>;

    // "Owner.Event" → the codes its runs answer, in order (0 once they run out).
    std::map<QString, std::deque<int>> codes;
    // Names of the steps, or of the scenario itself, that answer "not enabled".
    std::set<QString> disabled;
    // Taken from the front, one for each turn of a shown step. Moves left over after a run stay
    // here until a test assigns a new queue.
    std::deque<Move> moves;
    QStringList log;
    // Set while a step is shown: the calling form's Enabled.
    std::function<void(TWizForm *)> onShown;
    // Stays set once raised. It makes Enabled raise for the step named in throwingStep and leaves
    // other names alone.
    bool throwOnEnabledOf = false;
    QString throwingStep;

    // Run first by every script event with its "Owner.Event" (it may change data or raise).
    std::function<void(const QString &)> onEvent;

    // Answers a script event in three stages: the test's hook, the log line, then the next code. A
    // hook that raises therefore leaves neither a log line nor a used code behind.
    std::int32_t Event(TY *sender, TYA *args, std::int32_t)
    {
        const QString key = sender->Owner()->Name() + u'.' + sender->Name();
        if (onEvent)
            onEvent(key);
        // The top argument is the component the event was raised for, such as WizNextAction for a
        // Next. Missing arguments or a value that is no component are logged as "?".
        auto *argument = args ? dynamic_cast<tyrObject *>(args->Top()) : nullptr;
        auto *component = argument ? dynamic_cast<TComponent *>(argument->Value()) : nullptr;
        log.append(key + u'(' + (component ? component->Name() : u"?"_s) + u')');
        // Indexing adds an empty queue for a key the test did not list, so an unlisted event
        // answers 0.
        std::deque<int> &queue = codes[key];
        if (queue.empty())
            return 0;
        // The code is copied out before the pop, which destroys the element the queue held.
        const int code = queue.front();
        queue.pop_front();
        return code;
    }

    // Can only lower the answer: accept is left as the caller set it unless the name is listed.
    // The scenario's own event may use this handler too, since it goes by the sender's name.
    void Enabled(TObject *sender, bool &accept)
    {
        const QString name = static_cast<TComponent *>(sender)->Name();
        if (throwOnEnabledOf && name == throwingStep)
            throw std::runtime_error("step failed");
        if (disabled.contains(name))
            accept = false;
    }

    // Logs the showing, with "назад" added when Back is enabled at that moment, so the Back state
    // has to be settled before OnFormShow runs. The test's hook comes next, and the user's move is
    // posted last.
    void Shown(TObject *sender)
    {
        auto *step = static_cast<TWizForm *>(sender);
        log.append(
            u"показ "_s + step->Name() + (step->WizBackAction->Enabled() ? u" назад"_s : u""_s));
        if (onShown)
            onShown(step);
        postMove(step);
    }

    // Queues the user's next move for the step's modal loop. The call is posted because a direct
    // one would run inside the show event, before the loop could react to it. The weak reference
    // covers a step freed in between; the probe itself is captured as a plain pointer and must
    // outlive the posted call.
    void postMove(TWizForm *step)
    {
        const WeakRef<TWizForm> form(step);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, form] {
                TWizForm *shown = form.get();
                // A call that arrives late, for a step that is gone, no longer modal or already
                // has its result, drops out before touching the queue. Otherwise it would use up a
                // move meant for the following step.
                if (!shown || !shown->Modal() || shown->ModalResult() != mrNone)
                    return;
                // OnShow runs before the window shows, and the step's show handling lets the
                // loop run: a move waits for the window, as a person's would.
                if (!shown->Showing()) {
                    // Posted again without taking a move, so waiting costs the scenario nothing.
                    postMove(shown);
                    return;
                }
                // Running out of moves ends the step with mrAbort instead of leaving the test in a
                // modal loop for good. Cases use this on purpose: two Next moves with the first
                // one refused by a script stop at B with "прервано".
                if (moves.empty()) {
                    log.append(u"прервано"_s);
                    shown->SetModalResult(mrAbort);
                    return;
                }
                // Copied and popped before it runs: popping destroys the queued function, and a
                // move that raises must not be found again at the front.
                const Move move = moves.front();
                moves.pop_front();
                // Checked again once the loop has seen the move: a step that stays open (a
                // refused exit, a failed move) takes the next one.
                struct Again
                {
                    TScenarioProbe *probe;
                    const WeakRef<TWizForm> &form;
                    // Being a destructor, it also runs when the move raises. The reference is
                    // checked again because the move may have freed the step.
                    ~Again()
                    {
                        if (form)
                            probe->postMove(form.get());
                    }
                } again {this, form};
                move(shown);
            },
            Qt::QueuedConnection);
    }

protected:
    using TComponent::TComponent;
};

// Goes through the step's action, which is also the action of its button, so the script event
// receives the action as its argument.
const TScenarioProbe::Move next = [](TWizForm *step) { step->WizNextAction->Execute(); };
const TScenarioProbe::Move back = [](TWizForm *step) { step->WizBackAction->Execute(); };
const TScenarioProbe::Move exitStep = [](TWizForm *step) { step->WizCancelAction->Execute(); };
// Next, and the step after it fails as the run looks for it.
TScenarioProbe::Move failAfterNext(TScenarioProbe *probe)
{
    // The flag is raised after Execute returns, so questions asked during the move itself are
    // still answered normally. The step that fails is the one the test put in throwingStep.
    return [probe](TWizForm *step) {
        step->WizNextAction->Execute();
        probe->throwOnEnabledOf = true;
    };
}
// The window's close button.
const TScenarioProbe::Move closeWindow = [](TWizForm *step) { step->Handle()->close(); };

class Wizard : public ShellTest
{
protected:
    // Builds the surroundings before any scenario exists: the script forms, the application with
    // its rights as a service, then the bar and the probe. The bar and the probe have no owner and
    // are freed by the destructor.
    Wizard()
    {
        InstallScriptForms();
        app.reset(TWizApp::Create(nullptr));
        access = TListedAccess::Create(app.get());
        access->SetName(u"Access"_s);
        app->access = access;
        RootEnv()->setService<IrApp>(app.get());
        bar.reset(TRecordingBar::Create(nullptr));
        bar->SetName(u"Bar"_s);
        probe.reset(TScenarioProbe::Create(nullptr));
    }
    // The bar goes first, taking along scenarios it still owns, because their steps hold handlers
    // that point to the probe. The service is withdrawn before the application is freed, so no
    // lookup can return a dead object.
    ~Wizard() override
    {
        bar.reset();
        probe.reset();
        RootEnv()->setService<IrApp>(nullptr);
        app.reset();
        RemoveScriptForms();
    }

    // Creates a scenario owned by the bar, which is the only link the tests make between the two.
    // Most callers put the result in an OwnedPtr so that it is freed earlier than the bar.
    TWiz *scenario(const QString &caption, int image = -1)
    {
        TWiz *wiz = TWiz::Create(bar.get());
        wiz->SetName(u"Wiz"_s);
        wiz->SetImageIndex(image);
        wiz->SetCaption(caption);
        return wiz;
    }
    // Creates a step owned by the scenario; the order of creation is the order of the steps. A
    // class passed in cls must descend from TWizForm, since the cast is not checked.
    TWizForm *step(TWiz *wiz, const QString &name, const ClassInfo *cls = TWizForm::classInfo())
    {
        auto *form = static_cast<TWizForm *>(cls->create(wiz));
        form->SetName(name);
        // The name doubles as the step's text, so step C of "Сценарий" gets the caption "Сценарий
        // - C", which is also the text its right is refused by.
        form->SetWizCaption(name);
        form->OnFormShow = MakeMethod<&TScenarioProbe::Shown>(probe.get());
        form->OnGetWizEnabled = MakeMethod<&TScenarioProbe::Enabled>(probe.get());
        return form;
    }
    // A script event of the component, answered by the probe.
    TY *event(TComponent *owner, const QString &name)
    {
        // The owner's name and the event's name together form the probe's key: an event WizStart
        // of the scenario Wiz is "Wiz.WizStart". Both must match the keys used in codes.
        TY *made = TY::Create(owner);
        made->SetName(name);
        made->BeforeIt = MakeMethod<&TScenarioProbe::Event>(probe.get());
        return made;
    }
    // Three steps with every script event.
    TWiz *threeSteps()
    {
        TWiz *wiz = scenario(u"Новый контрагент"_s);
        event(wiz, u"WizStart"_s);
        event(wiz, u"WizFinal"_s);
        // Every step gets the same four scripts, and with no codes set each of them answers 0,
        // which lets the step's own behaviour go on.
        for (const QString &name : {u"A"_s, u"B"_s, u"C"_s}) {
            TWizForm *form = step(wiz, name);
            for (const QString &script :
                {u"FormShow"_s, u"NextMIClick"_s, u"BackMIClick"_s, u"CancelMIClick"_s})
                event(form, script);
        }
        return wiz;
    }
    // Leaves out the FormShow scripts, so each showing of a step counts as one line, the "показ"
    // one written by Shown.
    QStringList shownAndScripts() const
    {
        QStringList kept;
        for (const QString &line : probe->log)
            if (!line.contains(u".FormShow"_s))
                kept.append(line);
        return kept;
    }

    OwnedPtr<TWizApp> app;
    // Owned by app; the pointer is valid until app is reset.
    TListedAccess *access = nullptr;
    OwnedPtr<TRecordingBar> bar;
    OwnedPtr<TScenarioProbe> probe;
};

TEST_F(Wizard, theActionsCategoryAndCaption)
{
    struct Case
    {
        QString caption;
        int image;
        QString category;
        QString shown;
    };
    // The text after the last "@" becomes the caption and the parts before it become levels of the
    // category: "A@B@C" gives levels A and B and caption "C". Empty parts are kept, so "@@" ends
    // the category with two separators and leaves the caption empty. Image 7 goes with a leading
    // "*", the other images here with "0".
    const Case cases[] {
        {u"Печать отчёта"_s, 3, u"0\\Печать"_s, u"Печать отчёта"_s},
        {u"Отчёт"_s, 54, u"0\\Печать"_s, u"Отчёт"_s},
        {u"Печатать"_s, -1, u"0\\Сценарии"_s, u"Печатать"_s},
        {u"Новый"_s, 7, u"*\\Сценарии"_s, u"Новый"_s},
        {u"A@B@C"_s, -1, u"0\\Сценарии\\A\\B"_s, u"C"_s},
        {u"@@"_s, 7, u"*\\Сценарии\\\\"_s, u""_s},
        {u"A@"_s, -1, u"0\\Сценарии\\A"_s, u""_s},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(qPrintable(row.caption));
        // The bar outlives the rows, so its records must be emptied for the single-offer check
        // below to hold.
        bar->offered.clear();
        bar->lists.clear();
        OwnedPtr<TWiz> wiz(scenario(row.caption, row.image));
        TAction *action = wiz->Action();
        ASSERT_NE(action, nullptr);
        // Until a step exists the action belongs to nobody and there is no item list. The first
        // step then adopts it into its own action list, and the second step must change nothing.
        EXPECT_EQ(action->Owner(), nullptr);
        EXPECT_EQ(wiz->Items(), nullptr);
        TWizForm *first = step(wiz.get(), u"First"_s);
        step(wiz.get(), u"Second"_s);
        EXPECT_EQ(action->Owner(), first);
        EXPECT_EQ(action->ActionList(), first->ActionList);
        EXPECT_EQ(action->Category(), row.category);
        EXPECT_EQ(action->Caption(), row.shown);
        ASSERT_NE(wiz->Items(), nullptr);
        // Offered once, by the first step, with the scenario's item list.
        EXPECT_EQ(bar->offered, QStringList {row.category + u" | "_s + row.shown});
        EXPECT_EQ(bar->lists, std::vector<TObjectList *> {wiz->Items()});
        EXPECT_TRUE(action->Enabled());
    }
}

TEST_F(Wizard, theActionIsEnabledOnlyWhereTheRightsAllowIt)
{
    struct Case
    {
        const char *name;
        std::set<QString> denied;
        bool enabled;
    };
    // Either refusal is enough on its own: the text of the group or the text of the scenario.
    const Case cases[] {
        {"allowed", {}, true},
        {"the scenarios' group refused", {u"Сценарии"_s}, false},
        {"the scenario refused", {u"Новый"_s}, false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // Set before the scenario and its step are made, because the action's enabled state is
        // read straight after the first step joins.
        access->denied = row.denied;
        access->asked.clear();
        OwnedPtr<TWiz> wiz(scenario(u"Новый"_s));
        step(wiz.get(), u"First"_s);
        EXPECT_EQ(wiz->Action()->Enabled(), row.enabled);
        const QString kind = QString::number(AccessKindScenario);
        // Looked up with contains because other questions may be logged as well. The group is
        // asked for in every row, on behalf of the component named ActionList.
        EXPECT_TRUE(access->asked.contains(u"ActionList Сценарии "_s + kind))
            << access->asked.join(u'\n').toStdString();
    }
    // The constant is compared as a signed 32-bit value, -9997521 in decimal, which is also how it
    // appears in the logged questions.
    EXPECT_EQ(AccessKindScenario, std::int32_t(0xFF67732Fu));
}

TEST_F(Wizard, captionsPropertiesAndTheActionsLifetime)
{
    OwnedPtr<TWiz> wiz(scenario(u"Сценарий"_s));
    EXPECT_EQ(wiz->Hint(), u"Сценарий"_s) << "an empty hint follows the caption";
    // A hint of its own ends the following: the later change of caption reaches the step's caption
    // but leaves this hint as it is.
    wiz->SetHint(u"Подсказка"_s);
    TWizForm *first = step(wiz.get(), u"First"_s);
    EXPECT_EQ(first->Caption(), u"Сценарий - First"_s);
    EXPECT_EQ(first->WizParent(), wiz.get());
    EXPECT_TRUE(first->ExitOnEscape());
    EXPECT_TRUE(first->ExitOnDelete());
    wiz->SetCaption(u"Другой"_s);
    EXPECT_EQ(first->Caption(), u"Другой - First"_s);
    EXPECT_EQ(wiz->Hint(), u"Подсказка"_s);
    wiz->SetShortCut(u"Ctrl+N"_s);
    EXPECT_EQ(wiz->ShortCut(), u"Ctrl+N"_s);
    wiz->SetShortCut(u"не клавиша"_s);
    // Text that is no key clears the shortcut; the earlier Ctrl+N does not survive.
    EXPECT_EQ(wiz->Action()->ShortCut(), TShortCut(0));
    wiz->SetShowCaption(true);
    // The switch is kept in the action's Tag, so other code must not use that Tag for its own
    // purposes.
    EXPECT_EQ(wiz->Action()->Tag(), 1);
    EXPECT_TRUE(wiz->ShowCaption());
    // A form without a scenario shows its text alone and is never enabled.
    OwnedPtr<TWizForm> alone(TWizForm::Create(nullptr));
    alone->SetWizCaption(u"Один"_s);
    EXPECT_EQ(alone->Caption(), u"Один"_s);
    EXPECT_FALSE(alone->WizEnabled());
    EXPECT_EQ(alone->AccessGroup(), u"Сценарии"_s);
    // The adopted action goes with its step; the scenario forgets it.
    first->Free();
    EXPECT_EQ(wiz->Action(), nullptr);
    // The caption reads as empty without the action, so a scenario's caption lasts no longer than
    // the step that adopted the action.
    EXPECT_EQ(wiz->Caption(), QString());
}

// The items the bar made for the scenario's action go with the scenario (a folder read again
// would otherwise add one more each time); an item the bar freed first is forgotten. The
// sub-menu holding the item is shown and enabled while it holds one.
TEST_F(Wizard, theBarsItemsGoWithTheScenario)
{
    bar->makeItems = true;
    // Both rows share one bar and one sub-menu. The first row has to leave the sub-menu hidden and
    // disabled, and the second row's scenario has to switch it on again.
    for (const bool barFreesFirst : {false, true}) {
        SCOPED_TRACE(barFreesFirst ? "the item freed first" : "the scenario freed first");
        bar->made.clear();
        OwnedPtr<TWiz> wiz(scenario(u"Новый"_s));
        step(wiz.get(), u"First"_s);
        step(wiz.get(), u"Second"_s);
        // Two steps but one item, since only the first step offers the action.
        ASSERT_EQ(bar->made.size(), 1u);
        ASSERT_NE(wiz->Items(), nullptr);
        EXPECT_FALSE(wiz->Items()->OwnsObjects());
        EXPECT_EQ(wiz->Items()->Count(), 1);
        ASSERT_NE(bar->submenu, nullptr);
        EXPECT_TRUE(bar->submenu->Visible());
        EXPECT_TRUE(bar->submenu->Enabled());
        if (barFreesFirst) {
            // The list does not own the item, yet it must drop the entry; otherwise the scenario's
            // end would free the item a second time.
            bar->made.front()->Free();
            EXPECT_EQ(wiz->Items()->Count(), 0);
        }
        wiz.reset();
        EXPECT_FALSE(bar->made.front());
        EXPECT_EQ(bar->submenu->Count(), 0);
        if (!barFreesFirst) {
            // Emptied by the scenario: hidden and disabled again.
            EXPECT_FALSE(bar->submenu->Visible());
            EXPECT_FALSE(bar->submenu->Enabled());
        }
    }
}

TEST_F(Wizard, theStepFormsLooks)
{
    OwnedPtr<TWiz> wiz(scenario(u"Новый контрагент"_s));
    TWizForm *form = step(wiz.get(), u"Шаг"_s);
    EXPECT_EQ(form->ClientWidth(), 800);
    EXPECT_EQ(form->ClientHeight(), 480);
    EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsSizeable);
    EXPECT_EQ(form->BorderIcons(), TBorderIcons {biMaximize});
    EXPECT_EQ(form->Color(), TColor(0xE6FFE6));
    EXPECT_EQ(form->ClientPanel->Color(), clSkyBlue);
    EXPECT_EQ(form->ButtomPanel->Height(), 80);
    struct Row
    {
        TAlignedSpeedButton *button;
        TAction *action;
        int width;
        QString caption;
    };
    // Listed from right to left, the order in which the loop below walks along the panel.
    const Row rows[] {{form->CancelSpeedBtn, form->WizCancelAction, 80, u"Выход"_s},
        {form->OkSpeedBtn, form->WizNextAction, 88, u"Далее"_s},
        {form->BackBtn, form->WizBackAction, 88, u"Назад"_s},
        {form->SelectBtn, form->SelectAction, 88, u"Выбрать"_s}};
    int right = form->ButtomPanel->ClientWidth();
    for (const Row &row : rows) {
        ASSERT_NE(row.button, nullptr);
        SCOPED_TRACE(qPrintable(row.caption));
        EXPECT_EQ(row.button->Action(), row.action);
        EXPECT_EQ(row.button->Caption(), row.caption);
        EXPECT_EQ(row.button->Width(), row.width);
        EXPECT_EQ(row.button->Align(), alRight);
        EXPECT_TRUE(row.button->ShowHint());
        // Each button must end at or before the left edge of the previous one. In a panel 800
        // wide, an 80-wide exit button ending at 800 starts at 720, so the Next button has to end
        // at 720 or less.
        EXPECT_LT(row.button->Left() + row.button->Width(), right + 1) << "from the right";
        right = row.button->Left();
    }
    EXPECT_TRUE(form->WizBackAction->Visible());
    EXPECT_TRUE(form->WizNextAction->Visible() && form->WizNextAction->Enabled());
    EXPECT_TRUE(form->WizCancelAction->Visible() && form->WizCancelAction->Enabled());
    ASSERT_NE(form->WizAction, nullptr);
    ASSERT_NE(form->WizCommitMI, nullptr);
    ASSERT_NE(form->WizRollbackMI, nullptr);
    ASSERT_NE(form->WizCommitDivMI, nullptr);
    // A picture for a person to look at.
    form->Show();
    // Lets the window lay itself out and paint before it is grabbed.
    QCoreApplication::processEvents();
    const QString folder
        = QCoreApplication::applicationDirPath() + u"/"_s + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
    // Saving does not create folders, so the folder has to exist first.
    QDir().mkpath(folder);
    EXPECT_TRUE(form->Handle()->grab().save(folder + u"/wizard-step.png"_s));
    form->Hide();
}

// Step B is off by its own event and C by the rights, which are asked with the full caption. Both
// must be passed over in either direction.
TEST_F(Wizard, navigationSkipsDisabledAndRefusedSteps)
{
    OwnedPtr<TWiz> wiz(scenario(u"Сценарий"_s));
    TWizForm *a = step(wiz.get(), u"A"_s);
    TWizForm *b = step(wiz.get(), u"B"_s);
    TWizForm *c = step(wiz.get(), u"C"_s);
    TWizForm *d = step(wiz.get(), u"D"_s);
    probe->disabled = {u"B"_s};
    access->denied = {u"Сценарий - C"_s};
    struct Case
    {
        TWizForm *form;
        TWizForm *next;
        TWizForm *prior;
    };
    // The steps that are off still know their neighbours: from B the next is D, because C is
    // refused, and the prior is A.
    const Case cases[] {{a, d, nullptr}, {b, d, a}, {c, d, a}, {d, nullptr, a}};
    for (const Case &row : cases) {
        SCOPED_TRACE(qPrintable(row.form->Name()));
        EXPECT_EQ(row.form->NextForm(), row.next);
        EXPECT_EQ(row.form->PriorForm(), row.prior);
        EXPECT_EQ(row.form->IsFirstStep(), row.prior == nullptr);
        EXPECT_EQ(row.form->IsLastStep(), row.next == nullptr);
    }
    // The scenario's own switch turns every step off.
    wiz->OnGetWizEnabled = MakeMethod<&TScenarioProbe::Enabled>(probe.get());
    // The scenario asks through the same handler under its own name, "Wiz". Once it is off, a step
    // answers "not enabled" whatever its own event says.
    probe->disabled.insert(u"Wiz"_s);
    EXPECT_FALSE(wiz->WizEnabled());
    EXPECT_FALSE(a->WizEnabled());
    EXPECT_EQ(a->NextForm(), nullptr);
}

TEST_F(Wizard, runsAsTheUserMoves)
{
    struct Case
    {
        const char *name;
        std::deque<TScenarioProbe::Move> moves;
        std::map<QString, std::deque<int>> codes;
        int answer; // to "Закрыть окно?"
        QStringList log;
        // The run's answer is -1 once steps were shown, whether it was finished, left or aborted.
        // When the start script answers 1, that 1 is returned, no step is shown and WizFinal does
        // not run.
        std::int32_t result;
    };
    // The question about closing comes before the cancel script, so an exit answered No leaves no
    // CancelMIClick line. The window's close button takes the same path, but its script receives
    // the step itself: "A.CancelMIClick(A)" in place of the action. WizFinal runs after an exit or
    // an abort too.
    const Case cases[] {
        {"next to the end", {next, next, next}, {}, 0,
            {u"Wiz.WizStart(Wiz)"_s, u"показ A"_s, u"A.NextMIClick(WizNextAction)"_s,
                u"показ B назад"_s, u"B.NextMIClick(WizNextAction)"_s, u"показ C назад"_s,
                u"C.NextMIClick(WizNextAction)"_s, u"Wiz.WizFinal(Wiz)"_s},
            -1},
        {"back and forth", {next, back, next, next, next}, {}, 0,
            {u"Wiz.WizStart(Wiz)"_s, u"показ A"_s, u"A.NextMIClick(WizNextAction)"_s,
                u"показ B назад"_s, u"B.BackMIClick(WizBackAction)"_s, u"показ A"_s,
                u"A.NextMIClick(WizNextAction)"_s, u"показ B назад"_s,
                u"B.NextMIClick(WizNextAction)"_s, u"показ C назад"_s,
                u"C.NextMIClick(WizNextAction)"_s, u"Wiz.WizFinal(Wiz)"_s},
            -1},
        {"the start handled by its script", {next}, {{u"Wiz.WizStart"_s, {1}}}, 0,
            {u"Wiz.WizStart(Wiz)"_s}, 1},
        {"a script keeps the step", {next, next}, {{u"A.NextMIClick"_s, {1}}}, 0,
            {u"Wiz.WizStart(Wiz)"_s, u"показ A"_s, u"A.NextMIClick(WizNextAction)"_s,
                u"A.NextMIClick(WizNextAction)"_s, u"показ B назад"_s, u"прервано"_s,
                u"Wiz.WizFinal(Wiz)"_s},
            -1},
        {"exit confirmed", {next, exitStep}, {}, IDYES,
            {u"Wiz.WizStart(Wiz)"_s, u"показ A"_s, u"A.NextMIClick(WizNextAction)"_s,
                u"показ B назад"_s, u"B.CancelMIClick(WizCancelAction)"_s, u"Wiz.WizFinal(Wiz)"_s},
            -1},
        {"exit refused keeps the step", {exitStep}, {}, IDNO,
            {u"Wiz.WizStart(Wiz)"_s, u"показ A"_s, u"прервано"_s, u"Wiz.WizFinal(Wiz)"_s}, -1},
        {"the close button refused keeps the step", {closeWindow, next, next, next}, {}, IDNO,
            {u"Wiz.WizStart(Wiz)"_s, u"показ A"_s, u"A.NextMIClick(WizNextAction)"_s,
                u"показ B назад"_s, u"B.NextMIClick(WizNextAction)"_s, u"показ C назад"_s,
                u"C.NextMIClick(WizNextAction)"_s, u"Wiz.WizFinal(Wiz)"_s},
            -1},
        {"the close button confirmed ends", {closeWindow}, {}, IDYES,
            {u"Wiz.WizStart(Wiz)"_s, u"показ A"_s, u"A.CancelMIClick(A)"_s, u"Wiz.WizFinal(Wiz)"_s},
            -1},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        probe->log.clear();
        probe->moves = row.moves;
        probe->codes = row.codes;
        // Eight equal answers are more than any row here asks for. Rows that expect no question
        // carry 0.
        AnsweringPresenter presenter(std::deque<int>(8, row.answer));
        ScopedMessagePresenter scoped(presenter);
        OwnedPtr<TWiz> wiz(threeSteps());
        EXPECT_EQ(wiz->ExecuteSteps(), row.result);
        EXPECT_EQ(shownAndScripts(), row.log) << shownAndScripts().join(u'\n').toStdString();
        for (const AnsweringPresenter::Request &request : presenter.requests)
            EXPECT_EQ(request.text, u"Закрыть окно?"_s);
        // No step may stay on screen once the run is over, however it ended.
        for (int i = 0; i < wiz->FormCount(); ++i)
            EXPECT_FALSE(static_cast<TWizForm *>(wiz->FormAt(i))->Visible());
    }
}

TEST_F(Wizard, aRunEndsWithOkOnTheLastStepAndCancelOnExit)
{
    OwnedPtr<TWiz> wiz(threeSteps());
    auto *last = static_cast<TWizForm *>(wiz->LastForm());
    probe->moves = {next, next, next};
    wiz->ExecuteSteps();
    EXPECT_EQ(last->ModalResult(), mrOk);
    AnsweringPresenter presenter(std::deque<int> {IDYES});
    ScopedMessagePresenter scoped(presenter);
    // The same scenario runs a second time and begins at the first step again, so a single exit
    // move is enough. The result stays readable on the form after the run.
    probe->moves = {exitStep};
    wiz->ExecuteSteps();
    EXPECT_EQ(static_cast<TWizForm *>(wiz->FirstForm())->ModalResult(), mrCancel);
}

TEST_F(Wizard, noStepToShow)
{
    struct Case
    {
        const char *name;
        int steps;
        std::set<QString> disabled;
    };
    const Case cases[] {{"no forms", 0, {}}, {"every step off", 2, {u"S0"_s, u"S1"_s}}};
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        probe->log.clear();
        probe->disabled = row.disabled;
        OwnedPtr<TWiz> wiz(scenario(u"Пусто"_s));
        event(wiz.get(), u"WizStart"_s);
        for (int i = 0; i < row.steps; ++i)
            step(wiz.get(), u"S%1"_s.arg(i));
        // With no step allowed the answer is 0, not -1, and the empty log shows that the start
        // script was not run either.
        EXPECT_EQ(wiz->ExecuteSteps(), 0);
        EXPECT_EQ(probe->log, QStringList {});
    }
}

TEST_F(Wizard, backIsOffOnTheFirstAllowedStepAndWhenOnlyForward)
{
    struct Case
    {
        const char *name;
        bool firstOff;
        bool formOnlyForward;
        bool wizOnlyForward;
        QStringList shown;
    };
    // With A off, B becomes the first step and loses Back, while C keeps it. The form's switch is
    // set on the second step and affects that step alone; the scenario's switch affects them all.
    const Case cases[] {
        {"plain", false, false, false, {u"показ A"_s, u"показ B назад"_s, u"показ C назад"_s}},
        {"first step off", true, false, false, {u"показ B"_s, u"показ C назад"_s}},
        {"form only forward", false, true, false, {u"показ A"_s, u"показ B"_s, u"показ C назад"_s}},
        {"scenario only forward", false, false, true, {u"показ A"_s, u"показ B"_s, u"показ C"_s}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        probe->log.clear();
        probe->disabled = row.firstOff ? std::set<QString> {u"A"_s} : std::set<QString> {};
        // With the first step off two moves are enough; the third stays unused and is replaced in
        // the next row.
        probe->moves = {next, next, next};
        OwnedPtr<TWiz> wiz(threeSteps());
        wiz->SetOnlyForward(row.wizOnlyForward);
        static_cast<TWizForm *>(wiz->FormAt(1))->SetOnlyForward(row.formOnlyForward);
        wiz->ExecuteSteps();
        QStringList shown = probe->log.filter(u"показ"_s);
        EXPECT_EQ(shown, row.shown);
    }
}

TEST_F(Wizard, theClientModuleIsHeldOnTheLastStepAndReleasedAfterAFailure)
{
    RootEnv()->setService<IrDataSets>(nullptr);
    OwnedPtr<TObjDM> module(TObjDM::Create(nullptr));
    OwnedPtr<TWiz> wiz(threeSteps());
    // A component owned by the module stands for it.
    TComponent *inside = TComponent::Create(module.get());
    wiz->SetClientModule(inside);
    // Stays at -1 if the last step is never shown, which makes the check below fail instead of
    // passing unnoticed.
    int heldOnLast = -1;
    probe->onShown = [&](TWizForm *form) {
        if (form->Name() == u"C"_s)
            heldOnLast = module->HoldCount();
    };
    probe->moves = {next, next, next};
    EXPECT_EQ(wiz->ExecuteSteps(), -1);
    // The hold is counted on the module although the scenario was given a component inside it, so
    // the owning module is the one held.
    EXPECT_GE(heldOnLast, 1) << "asking for the last step holds the module";
    EXPECT_EQ(module->HoldCount(), 0);
    // A failure in a step: the module is released all the same and the failure goes on.
    probe->throwingStep = u"B"_s;
    probe->moves = {failAfterNext(probe.get())};
    probe->disabled.clear();
    EXPECT_THROW(wiz->ExecuteSteps(), std::runtime_error);
    EXPECT_EQ(module->HoldCount(), 0);
    // The scenario must forget a client module that is freed before it, rather than keep a dead
    // pointer.
    inside->Free();
    EXPECT_EQ(wiz->ClientModule(), nullptr);
}

// The language has no way to catch an error: a start or an end that fails after it began to
// change a record of the client module leaves no half-changed record for the grid to post. An
// edit begun before the event, or by an event that ends without an error, is not touched.
TEST_F(Wizard, aFailingStartOrEndCancelsTheEditItBegan)
{
    RootEnv()->setService<IrDataSets>(nullptr);
    const struct
    {
        const char *name;
        QString failing; // the event that edits and then raises; empty: edits and returns 1
        bool editedBefore;
        TDataSetState state;
        QString value;
    } cases[] = {
        {"the start fails", u"Wiz.WizStart"_s, false, dsBrowse, u"старое"_s},
        {"the end fails", u"Wiz.WizFinal"_s, false, dsBrowse, u"старое"_s},
        {"the start refuses without an error", QString(), false, dsEdit, u"новое"_s},
        {"an edit from before the start", u"Wiz.WizStart"_s, true, dsEdit, u"новое"_s},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        OwnedPtr<TObjDM> module(TObjDM::Create(nullptr));
        auto *data = TMemDataSet::Create(module.get());
        data->FieldDefs()->Add(u"NAME"_s, ftString, 20);
        data->CreateDataSet();
        data->Append();
        // The posted value is what a cancelled edit has to bring back.
        data->FieldByName(u"NAME"_s)->SetAsString(u"старое"_s);
        data->Post();
        if (row.editedBefore)
            data->Edit();
        OwnedPtr<TWiz> wiz(threeSteps());
        wiz->SetClientModule(module.get());
        const QString editing = row.failing.isEmpty() ? u"Wiz.WizStart"_s : row.failing;
        // The code 1 is needed just for the row without an error. In the failing rows the hook
        // raises before the codes are reached, or the start has to answer 0 so that the run gets
        // to its end.
        probe->codes = {{u"Wiz.WizStart"_s, {row.failing.isEmpty() ? 1 : 0}}};
        probe->moves = {next, next, next};
        probe->onEvent = [&](const QString &key) {
            if (key != editing)
                return;
            // A record already being edited is not put into edit again; that is the row where the
            // edit is older than the event and must survive the failure.
            if (data->State() == dsBrowse)
                data->Edit();
            data->FieldByName(u"NAME"_s)->SetAsString(u"новое"_s);
            if (!row.failing.isEmpty())
                throw Exception(u"сбой сценария"_s);
        };
        AnsweringPresenter presenter(std::deque<int>(4, IDOK));
        ScopedMessagePresenter scoped(presenter);
        wiz->ExecuteSteps();
        // The hook refers to locals of this row, so it is removed before they go out of scope.
        probe->onEvent = nullptr;
        EXPECT_EQ(data->State(), row.state);
        EXPECT_EQ(data->FieldByName(u"NAME"_s)->AsString(), row.value);
        // A script's Exception is shown as one message and does not leave ExecuteSteps. A refusal
        // by code 1 shows nothing.
        EXPECT_EQ(presenter.requests.size(), row.failing.isEmpty() ? 0U : 1U);
    }
}

TEST_F(Wizard, theCallingFormIsHeldWhileTheScenarioRunsAndComesBackAfterAFailure)
{
    TForm *caller = nullptr;
    Application()->CreateForm(caller);
    OwnedPtr<TForm> kept(caller);
    caller->SetBounds(0, 0, 300, 200);
    caller->Show();
    caller->Handle()->activateWindow();
    QCoreApplication::processEvents();
    // The form held during the run is the one active when the action fires, so the test has no
    // meaning unless the caller really is active.
    ASSERT_EQ(Screen()->ActiveForm(), caller);
    OwnedPtr<TWiz> wiz(threeSteps());
    std::vector<bool> callerEnabled;
    std::vector<bool> actionEnabled;
    probe->onShown = [&](TWizForm *) {
        callerEnabled.push_back(caller->Enabled());
        actionEnabled.push_back(wiz->Action()->Enabled());
    };
    probe->moves = {next, next, next};
    wiz->Action()->Execute();
    // One entry for each shown step: the caller and the action are both off throughout, which
    // keeps the scenario from being started twice.
    EXPECT_EQ(callerEnabled, (std::vector<bool> {false, false, false}));
    EXPECT_EQ(actionEnabled, (std::vector<bool> {false, false, false}));
    EXPECT_TRUE(caller->Enabled());
    EXPECT_TRUE(wiz->Action()->Enabled());
    // A failing step: the run ends and the caller and the action come back.
    probe->throwingStep = u"B"_s;
    probe->moves = {failAfterNext(probe.get())};
    callerEnabled.clear();
    // The first run moved the activation to the steps, so the caller is made active again.
    caller->Handle()->activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(Screen()->ActiveForm(), caller);
    // Called directly, so the failure reaches the test.
    EXPECT_THROW(wiz->RunAction(wiz->Action()), std::runtime_error);
    // A single entry: A was shown, and B failed while the run was asking whether it is enabled,
    // before it could show.
    EXPECT_EQ(callerEnabled, std::vector<bool> {false});
    EXPECT_TRUE(caller->Enabled());
    EXPECT_TRUE(wiz->Action()->Enabled());
}

TEST_F(Wizard, escapeAndCtrlDeleteInARecordGrid)
{
    struct Case
    {
        const char *name;
        Word key;
        TShiftState shift;
        std::deque<int> answers;
        QStringList asked;
        int result; // of the step
        int rows;
    };
    // After a No the step stays open, so the second press asks again; with both presses used up
    // the probe aborts the step, hence mrAbort and all three records. After a Yes one of the three
    // is deleted, which leaves two.
    const Case cases[] {
        {"Escape exits after the question", VK_ESCAPE, {}, {IDYES}, {u"Закрыть окно?"_s}, mrCancel,
            3},
        {"Ctrl+Delete answered No neither deletes nor closes", VK_DELETE, {ssCtrl}, {IDNO, IDNO},
            {u"Удалить и выйти?"_s, u"Удалить и выйти?"_s}, mrAbort, 3},
        {"Ctrl+Delete answered Yes deletes once and closes", VK_DELETE, {ssCtrl}, {IDYES},
            {u"Удалить и выйти?"_s}, mrCancel, 2},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        OwnedPtr<TWiz> wiz(scenario(u"Сценарий"_s));
        TWizForm *form = step(wiz.get(), u"A"_s);
        TMemDataSet *rows = TMemDataSet::Create(form);
        rows->FieldDefs()->Add(u"NAME"_s, ftString, 40);
        rows->Open();
        for (const QString &name : {u"Альфа"_s, u"Бета"_s, u"Гамма"_s}) {
            rows->Append();
            rows->FieldByName(u"NAME"_s)->SetAsString(name);
            rows->Post();
        }
        // Puts the grid on a definite record, since adding left the cursor on the last one.
        rows->First();
        TDataSource *source = TDataSource::Create(form);
        source->SetDataSet(rows);
        TKIVDBRecGrid *grid = TKIVDBRecGrid::Create(form);
        grid->SetParent(form);
        grid->SetAlign(alClient);
        grid->SetDataSource(source);
        AnsweringPresenter presenter(row.answers);
        ScopedMessagePresenter scoped(presenter);
        const auto press = [grid, &row](TWizForm *) { grid->PressKey(row.key, row.shift); };
        // One press for each prepared answer, so the presenter does not run short.
        probe->moves = std::deque<TScenarioProbe::Move>(row.answers.size(), press);
        wiz->ExecuteSteps();
        EXPECT_EQ(form->ModalResult(), row.result);
        EXPECT_EQ(rows->RecordCount(), row.rows);
        QStringList asked;
        for (const AnsweringPresenter::Request &request : presenter.requests)
            asked.append(request.text);
        EXPECT_EQ(asked, row.asked);
    }
}

TEST_F(Wizard, aScriptButtonOfAStep)
{
    OwnedPtr<TWiz> wiz(scenario(u"Сценарий"_s));
    TWizForm *form = step(wiz.get(), u"A"_s);
    tyButton *button = tyButton::Create(form);
    button->SetName(u"Clear"_s);
    EXPECT_EQ(button->Caption(), QString()) << "no button before it joins";
    // Set while there is no button to carry it, this caption is lost: the button made on joining
    // starts out hidden.
    button->SetCaption(u"ничего"_s);
    button->SetParentComponent(form);
    TKIVSpeedButton *shown = button->Button();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Owner(), form);
    EXPECT_EQ(shown->Parent(), form->ButtomPanel);
    EXPECT_EQ(shown->Width(), 88);
    EXPECT_EQ(shown->Align(), alRight);
    EXPECT_FALSE(shown->Visible());
    button->SetParentComponent(form);
    EXPECT_EQ(button->Button(), shown) << "made once";
    // The caption governs visibility and the hint governs ShowHint: text switches them on, empty
    // text switches them off again.
    button->SetCaption(u"Очистить"_s);
    EXPECT_TRUE(shown->Visible());
    EXPECT_EQ(button->Caption(), u"Очистить"_s);
    button->SetHint(u"Очистить поля"_s);
    EXPECT_TRUE(shown->ShowHint());
    button->SetHint(QString());
    EXPECT_FALSE(shown->ShowHint());
    button->SetShortCut(u"Ctrl+K"_s);
    // The shortcut is not kept: reading it back gives empty text.
    EXPECT_EQ(button->ShortCut(), QString());
    // A click asks first; No runs nothing.
    button->BeforeIt = MakeMethod<&TScenarioProbe::Event>(probe.get());
    button->SetRequestText(u"Очистить поля?"_s);
    AnsweringPresenter presenter(std::deque<int> {IDNO, IDYES});
    ScopedMessagePresenter scoped(presenter);
    shown->Click();
    EXPECT_EQ(probe->log, QStringList {});
    // Answered Yes, the click runs the script once, with the script button itself as the argument.
    shown->Click();
    EXPECT_EQ(probe->log, QStringList {u"A.Clear(Clear)"_s});
    ASSERT_EQ(presenter.requests.size(), 2);
    EXPECT_EQ(presenter.requests[0].text, u"Очистить поля?"_s);
    shown->SetCaption(QString());
    button->SetCaption(QString());
    EXPECT_FALSE(shown->Visible());
    // The button goes with its component.
    const WeakRef<TKIVSpeedButton> gone(shown);
    button->Free();
    EXPECT_FALSE(gone);
}

TEST_F(Wizard, theTreeStepsLooks)
{
    OwnedPtr<TWiz> wiz(scenario(u"Новый контрагент"_s));
    // The cast holds because the step is created from the tree form's own class information.
    auto *form
        = static_cast<TWizTreeForm *>(step(wiz.get(), u"Папка"_s, TWizTreeForm::classInfo()));
    ASSERT_NE(form->DBTreeView, nullptr);
    ASSERT_NE(form->WizTreeSplitter, nullptr);
    EXPECT_TRUE(form->SelectRootOnTrees());
    EXPECT_EQ(form->DBTreeView->Align(), alLeft);
    EXPECT_EQ(form->DBTreeView->Width(), 284);
    EXPECT_EQ(form->DBTreeView->Color(), clMoneyGreen);
    EXPECT_TRUE(form->DBTreeView->ReadOnly());
    EXPECT_FALSE(form->DBTreeView->HideSelection());
    EXPECT_TRUE(form->DBTreeView->RightClickSelect());
    EXPECT_EQ(form->DBTreeView->FieldName(), u"NAME"_s);
    EXPECT_EQ(form->DBTreeView->FieldTextStyle(), u"TEXTSTYLE"_s);
    // The tree procedures have no enabled column.
    EXPECT_EQ(form->DBTreeView->FieldEnabled(), QString());
    EXPECT_EQ(form->DBTreeView->FieldImageIndex(), u"IMAGEINDEX"_s);
    // The list's text ends with a line break, which trimmed removes before the comparison.
    EXPECT_EQ(form->DBTreeView->FieldParentIds()->Text().trimmed(), u"PARENTID"_s);
    EXPECT_EQ(form->WizTreeSplitter->Width(), 4);
    // From left to right come the tree, the splitter 4 wide and the client panel, so the panel may
    // not start before the splitter ends.
    EXPECT_GE(form->ClientPanel->Left(), form->WizTreeSplitter->Left() + 4);
    // Without a tree module a change does nothing.
    form->DBTreeViewChange(form->DBTreeView, nullptr);
    EXPECT_EQ(form->TreeModule(), nullptr);
}

} // namespace kiv::wizard_test
