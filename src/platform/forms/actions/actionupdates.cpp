#include "platform/forms/actions/actionupdates.h"

#include "platform/classes/weakref.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tcustomactionlist.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tcustomframe.h"
#include "platform/forms/kernel/tdatamodule.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/ui/exceptionboundary.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace kiv {

namespace {

// Input events re-arm the update.
class ActionUpdateWatch : public QObject
{
    Q_OBJECT

public:
    ActionUpdateWatch()
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, guarded([] { UpdateActionsNow(); }));
    }
    void arm()
    {
        if (!m_timer.isActive())
            m_timer.start();
    }
    bool armed() const { return m_timer.isActive(); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchEnd:
            arm();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QTimer m_timer;
};

struct ActionUpdateState
{
    std::unique_ptr<ActionUpdateWatch> watch;
    int shortCutHandler = 0;
};

ActionUpdateState &actionUpdateState()
{
    static ActionUpdateState state;
    return state;
}

void collectActionLists(TComponent *root, std::vector<WeakRef<TCustomActionList>> &lists)
{
    for (int i = 0; i < root->ComponentCount(); ++i) {
        TComponent *component = root->Components(i);
        if (component->InheritsFrom(TCustomActionList::classInfo()))
            lists.emplace_back(static_cast<TCustomActionList *>(component));
        else if (component->ComponentCount() > 0)
            collectActionLists(component, lists);
    }
}

// Handlers may free lists, forms and modules: the lists are taken first and held weakly.
void updateActionLists(const std::vector<WeakRef<TCustomActionList>> &lists)
{
    for (const auto &list : lists) {
        if (list)
            list->UpdateActions();
    }
}

bool ownedBy(const TComponent *component, const TComponent *owner)
{
    for (const TComponent *at = component; at; at = at->Owner())
        if (at == owner)
            return true;
    return false;
}

// The action lists of the frames shown inside the form that another owner holds (a frame read
// into a panel of the form): their shortcuts act as the form's own, each list once.
void collectShownFrameLists(const TWinControl *control, const TComponent *form,
    std::vector<WeakRef<TCustomActionList>> &lists)
{
    for (int i = 0; i < control->ControlCount(); ++i) {
        auto *child = dynamic_cast<TWinControl *>(control->Controls(i));
        if (!child || !child->Showing())
            continue;
        if (dynamic_cast<TCustomFrame *>(child) && !ownedBy(child, form)) {
            std::vector<WeakRef<TCustomActionList>> own;
            collectActionLists(child, own);
            for (const auto &list : own)
                if (std::find(lists.begin(), lists.end(), list) == lists.end())
                    lists.push_back(list);
        }
        collectShownFrameLists(child, form, lists);
    }
}

bool isActionShortCut(TComponent *root, TShortCut shortCut)
{
    std::vector<WeakRef<TCustomActionList>> lists;
    collectActionLists(root, lists);
    if (auto *form = dynamic_cast<TCustomForm *>(root))
        collectShownFrameLists(form, form, lists);
    for (const auto &list : lists) {
        if (list && list->IsShortCut(shortCut))
            return true;
    }
    return false;
}

// The actions of the controls the form shows (buttons, tool buttons), each once, in the order
// of the controls.
void collectShownActions(const TWinControl *parent, std::vector<WeakRef<TCustomAction>> &actions)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl *control = parent->Controls(i);
        if (!control->Showing())
            continue;
        if (auto *action = dynamic_cast<TCustomAction *>(control->Action());
            action && std::find(actions.begin(), actions.end(), action) == actions.end())
            actions.emplace_back(action);
        if (auto *child = dynamic_cast<TWinControl *>(control))
            collectShownActions(child, actions);
    }
}

// A key reaches the action a person sees on the form before any other of the same key: a
// module built into a panel may hold a hidden namesake of a shown action (the object area's
// "content" switch), and another page's frame the same actions as the shown one.
bool isShownActionShortCut(TCustomForm *form, TShortCut shortCut)
{
    std::vector<WeakRef<TCustomAction>> actions;
    collectShownActions(form, actions);
    for (const auto &action : actions) {
        if (action && action->HandlesShortCut(shortCut) && action->Execute())
            return true;
    }
    return false;
}

// A list is updated when the component at the top of its owners is a visible form or a data
// module (frames and their lists belong to their form). The application owns what it made
// (CreateForm) without being their top: its main data module's actions went without updates.
bool isUpdateDue(const TCustomActionList *list)
{
    const TComponent *top = list;
    while (top->Owner() && !top->Owner()->InheritsFrom(TApplication::classInfo()))
        top = top->Owner();
    if (top->InheritsFrom(TCustomForm::classInfo()))
        return static_cast<const TCustomForm *>(top)->Visible();
    return top->InheritsFrom(TDataModule::classInfo());
}

// The pop-up menus of the focused control and its parents up to the form (a form's designer
// menu has shortcuts of its own).
bool isPopupShortCut(TCustomForm *form, TShortCut shortCut)
{
    TControl *control = form->ActiveControl();
    if (!control)
        control = form;
    for (; control; control = control->Parent()) {
        if (TPopupMenu *popup = control->PopupMenu(); popup && popup->IsShortCut(shortCut))
            return true;
    }
    return false;
}

} // namespace

void InitActionUpdates()
{
    auto &state = actionUpdateState();
    if (state.watch)
        return;
    state.watch = std::make_unique<ActionUpdateWatch>();
    QCoreApplication::instance()->installEventFilter(state.watch.get());
    state.shortCutHandler = RegisterShortCutHandler(&DispatchShortCut);
}

void DoneActionUpdates()
{
    auto &state = actionUpdateState();
    if (!state.watch)
        return;
    UnregisterShortCutHandler(state.shortCutHandler);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(state.watch.get());
    state.watch.reset();
}

void ScheduleActionUpdate()
{
    if (auto &watch = actionUpdateState().watch)
        watch->arm();
}

bool ActionUpdatePending()
{
    const auto &watch = actionUpdateState().watch;
    return watch && watch->armed();
}

void UpdateActionsOf(TComponent *root)
{
    std::vector<WeakRef<TCustomActionList>> lists;
    collectActionLists(root, lists);
    updateActionLists(lists);
}

void UpdateActionsNow()
{
    std::vector<WeakRef<TCustomActionList>> lists;
    for (TCustomActionList *list : TCustomActionList::allLists()) {
        if (isUpdateDue(list))
            lists.emplace_back(list);
    }
    updateActionLists(lists);
}

bool DispatchShortCut(TCustomForm *form, TShortCut shortCut)
{
    if (shortCut == 0)
        return false;
    if (form) {
        if (TMainMenu *menu = form->Menu(); menu && menu->IsShortCut(shortCut))
            return true;
        if (isPopupShortCut(form, shortCut))
            return true;
        if (isShownActionShortCut(form, shortCut))
            return true;
        if (isActionShortCut(form, shortCut))
            return true;
    }
    TScreen *screen = Screen();
    if (!screen)
        return false;
    std::vector<WeakRef<TDataModule>> modules;
    for (int i = 0; i < screen->DataModuleCount(); ++i)
        modules.emplace_back(screen->DataModules(i));
    for (const auto &module : modules) {
        if (module && isActionShortCut(module.get(), shortCut))
            return true;
    }
    return false;
}

} // namespace kiv

#include "actionupdates.moc"
