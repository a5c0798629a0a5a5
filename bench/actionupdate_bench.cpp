// The idle update of actions runs after every keystroke. One cycle over 1,000 actions on five
// visible forms, each action with a trivial OnUpdate and linked to a menu item and a button,
// against two yardsticks in the same run:
//   - nothing changes: a loop calling the same handlers directly, as C++ member calls and through
//     the actions' event values (target: within 2x);
//   - every action flips Enabled: a loop setting the same widget states directly (target: within
//     1.5x).
#include "platform/forms/actions/actionupdates.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tcustomactionlist.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/kernel/formsstartup.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

namespace kiv {

// Times the idle update of actions against direct calls, using one scene that scene() builds on
// its first call and keeps for the whole run. The form class supplies the handlers, and its flag
// decides what state an update gives the actions. A benchmark sets that flag through setAllEnabled
// and then calls UpdateActionsNow, which carries it to the actions. The yardsticks walk the flat
// list of BenchAction entries instead. The application object and the forms layer must exist
// before the scene is built, and main frees the forms before it closes the layer.
class TBenchForm : public TForm
{
    KIV_CLASS(TBenchForm, TForm)
public:
    static void describe(ClassBuilder<TBenchForm> &c)
    {
        c.method<&TBenchForm::ActionUpdate>(QStringLiteral("ActionUpdate"));
        c.method<&TBenchForm::ActionExecute>(QStringLiteral("ActionExecute"));
    }
    // One handler serves the 200 actions of a form because it works on the sender. The cast is
    // unchecked, so it may be attached to TAction objects only.
    void ActionUpdate(TObject *sender) { static_cast<TAction *>(sender)->SetEnabled(enabled); }
    void ActionExecute(TObject *) { }

    bool enabled = true;

protected:
    using TForm::TForm;
};

namespace {

constexpr int kForms = 5;
constexpr int kActionsPerForm = 200;

// Plain pointers that nothing deletes through this struct. The two widget pointers are null until
// makeForm has shown the form and looked them up.
struct BenchAction
{
    TBenchForm *form;
    TAction *action;
    QAction *menuAction;
    QWidget *button;
};

struct Scene
{
    std::vector<TBenchForm *> forms;
    std::vector<BenchAction> actions;
};

// Appends kActionsPerForm entries in creation order and fills in their widgets in later passes.
// The form's own entries are therefore the last 200 of the vector: for the third form the size is
// 600, so i = 0 gives entry 400 and i = 199 gives entry 599.
TBenchForm *makeForm(int index, std::vector<BenchAction> &actions)
{
    auto *form = TForm::CreateNew<TBenchForm>(nullptr);
    form->SetName(QStringLiteral("Form%1").arg(index));
    form->SetBounds(0, 0, 640, 480);
    TActionList *list = TActionList::Create(form);
    TMainMenu *menu = TMainMenu::Create(form);
    TMenuItem *top = TMenuItem::Create(form);
    top->SetCaption(QStringLiteral("&Действия"));
    menu->Items()->Add(top);
    for (int i = 0; i < kActionsPerForm; ++i) {
        TAction *action = TAction::Create(form);
        action->SetActionList(list);
        action->SetCaption(QStringLiteral("Действие %1").arg(i));
        action->OnUpdate = MakeMethod<&TBenchForm::ActionUpdate>(form);
        action->OnExecute = MakeMethod<&TBenchForm::ActionExecute>(form);
        TMenuItem *item = TMenuItem::Create(form);
        top->Add(item);
        item->SetAction(action);
        TButton *button = TButton::Create(form);
        button->SetParent(form);
        // Eight columns by 25 rows. The last button, i = 199, stands in column 7 of row 24 at 550,
        // 436 and ends at 625, 452, inside the form's 640 by 480.
        button->SetBounds(4 + (i % 8) * 78, 4 + (i / 8) * 18, 75, 16);
        button->SetAction(action);
        actions.push_back({form, action, nullptr, nullptr});
    }
    form->SetMenu(menu);
    form->Show();
    QMenu *submenu = menu->menuBar()->actions().value(0)->menu();
    const QList<QAction *> menuActions = submenu->actions();
    for (int i = 0; i < kActionsPerForm; ++i)
        actions[actions.size() - std::size_t(kActionsPerForm - i)].menuAction
            = menuActions.value(i);
    // The buttons in creation order, after the widgets exist.
    int buttonIndex = 0;
    for (int i = 0; i < form->ControlCount(); ++i) {
        TControl *control = form->Controls(i);
        // Skipping other controls keeps buttonIndex in step with the actions. The match holds as
        // long as each action has exactly one button, created in the same order.
        if (!control->InheritsFrom(TButton::classInfo()))
            continue;
        actions[actions.size() - std::size_t(kActionsPerForm - buttonIndex)].button
            = control->Handle();
        ++buttonIndex;
    }
    return form;
}

Scene &scene()
{
    static Scene built = [] {
        Scene s;
        for (int i = 0; i < kForms; ++i)
            s.forms.push_back(makeForm(i, s.actions));
        // Handles the events left by showing the forms here, so that they do not fall into the
        // first measured loop.
        QCoreApplication::processEvents();
        return s;
    }();
    return built;
}

// Changes the forms' flags only. Actions and widgets keep their state until an update cycle calls
// the handlers.
void setAllEnabled(bool enabled)
{
    for (TBenchForm *form : scene().forms)
        form->enabled = enabled;
}

void BM_UpdateCycle_NothingChanges(benchmark::State &state)
{
    scene();
    setAllEnabled(true);
    // Brings the actions to the enabled state before timing, so that the timed cycles find nothing
    // to change.
    UpdateActionsNow();
    for (auto _ : state)
        UpdateActionsNow();
    state.SetItemsProcessed(state.iterations() * kForms * kActionsPerForm);
}
BENCHMARK(BM_UpdateCycle_NothingChanges);

void BM_Yardstick_HandlersCalledDirectly(benchmark::State &state)
{
    Scene &s = scene();
    setAllEnabled(true);
    UpdateActionsNow();
    for (auto _ : state) {
        for (const BenchAction &entry : s.actions)
            entry.form->ActionUpdate(entry.action);
    }
    state.SetItemsProcessed(state.iterations() * kForms * kActionsPerForm);
}
BENCHMARK(BM_Yardstick_HandlersCalledDirectly);

// The same handlers through the event values the actions hold, as any caller reaches a handler.
void BM_Yardstick_HandlerEventsCalledDirectly(benchmark::State &state)
{
    Scene &s = scene();
    setAllEnabled(true);
    UpdateActionsNow();
    for (auto _ : state) {
        for (const BenchAction &entry : s.actions)
            entry.action->OnUpdate(entry.action);
    }
    state.SetItemsProcessed(state.iterations() * kForms * kActionsPerForm);
}
BENCHMARK(BM_Yardstick_HandlerEventsCalledDirectly);

void BM_UpdateCycle_EveryActionFlipsEnabled(benchmark::State &state)
{
    scene();
    bool enabled = true;
    for (auto _ : state) {
        enabled = !enabled;
        setAllEnabled(enabled);
        UpdateActionsNow();
    }
    // Ends in the enabled state whatever the number of flips. After an odd number the actions
    // would stay disabled, and a next run, which starts by disabling, would change nothing in its
    // first cycle.
    setAllEnabled(true);
    UpdateActionsNow();
    state.SetItemsProcessed(state.iterations() * kForms * kActionsPerForm);
}
BENCHMARK(BM_UpdateCycle_EveryActionFlipsEnabled);

void BM_Yardstick_WidgetStatesSetDirectly(benchmark::State &state)
{
    Scene &s = scene();
    bool enabled = true;
    for (auto _ : state) {
        enabled = !enabled;
        for (const BenchAction &entry : s.actions) {
            entry.menuAction->setEnabled(enabled);
            entry.button->setEnabled(enabled);
        }
    }
    // The loop went past the actions, whose own state did not follow the widgets. Enabling the
    // widgets again brings both back together for whatever runs next.
    for (const BenchAction &entry : s.actions) {
        entry.menuAction->setEnabled(true);
        entry.button->setEnabled(true);
    }
    state.SetItemsProcessed(state.iterations() * kForms * kActionsPerForm);
}
BENCHMARK(BM_Yardstick_WidgetStatesSetDirectly);

} // namespace
} // namespace kiv

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so the default must be set
    // before that. A value already in the environment wins.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    kiv::InitFormsLayer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (kiv::TBenchForm *form : kiv::scene().forms)
        form->Free();
    kiv::DoneFormsLayer();
    return 0;
}
