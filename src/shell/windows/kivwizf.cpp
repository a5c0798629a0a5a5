/*
 * Runs a scenario as a chain of modal steps. Starting the scenario's action disables the calling
 * window, and ExecuteSteps shows one form after another: a step closes with mrYes to go forward or
 * mrNo to go back, and another result ends the run. Handlers and script events are called around
 * the steps and may free the forms or the scenario itself, so weak references are checked before
 * members are touched again. A hold on the client module, begun when a step asks whether it is the
 * last, is ended with the run. Script buttons on a step's bottom panel run their own lines when
 * clicked.
 */
#include "shell/windows/kivwizf.h"

#include "controls/accesscontrols.h"
#include "controls/grids/kivdbgrid.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/kivaccessctrls.h"
#include "controls/kivdbtreeview.h"
#include "controls/kivpanel.h"
#include "controls/xkivformrefs.h"
#include "foundation/kivco.h"
#include "foundation/kivlib.h"
#include "foundation/kivmsg.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/tmessage.h"
#include "platform/classes/tobjectlist.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tcustomactionlist.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/graphics/tshape.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/ui/messagebox.h"
#include "script/args/tya.h"
#include "script/events/tyfailures.h"
#include "script/forms/scriptforms.h"
#include "shell/modules/kivobjdm.h"

#include <QEvent>

#include <cstdint>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace kiv {

namespace kivwizf {

constexpr char16_t kAccessGroup[] = u"Сценарии";
constexpr char16_t kCloseQuestion[] = u"Закрыть окно?";
constexpr char16_t kDeleteQuestion[] = u"Удалить и выйти?";
constexpr char16_t kPrintPrefix[] = u"Печать ";

// With no access objects in the application the answer is yes, so scenarios stay usable without
// access control.
bool allowed(TComponent *control, const QString &text)
{
    IAccessObjects *access = ApplicationAccessObjects();
    return !access || access->IsAllowed(control, text, AccessKindScenario);
}

void processMessages()
{
    if (TApplication *application = Application())
        application->ProcessMessages();
}

TYA *argsOf(TObject *object)
{
    return TYA::CreateArgs(nullptr, {object});
}

// Runs the named script event of the component: true when it said "handled".
bool handledBy(TComponent *owner, const QString &name, TObject *argument)
{
    return RunFormEvent(owner, name, argsOf(argument)) > 0;
}

// A sub-menu path of the bar's menu (not its root), up to the root.
void showMenuPath(TMenuItem *item, bool show)
{
    // Showing climbs to the root, as an item is reachable only when the menus above it are visible
    // too; hiding stops after the given item, whose ancestors may hold other entries. For root > A
    // > B, showing B touches B and A, hiding B touches B alone. The root has no parent, which ends
    // the loop before it is changed.
    for (; item && item->Parent(); item = show ? item->Parent() : nullptr) {
        item->SetVisible(show);
        item->SetEnabled(show);
    }
}

// Depth first, a control before its own children. The walk goes by index, so a visit must not add
// or remove controls.
template<class Visit> void forEachControl(TWinControl *control, const Visit &visit)
{
    for (int i = 0; i < control->ControlCount(); ++i) {
        TControl *child = control->Controls(i);
        visit(child);
        if (auto *inner = dynamic_cast<TWinControl *>(child))
            forEachControl(inner, visit);
    }
}

// The client module's data sets that were not editing when a script event began. The language
// cannot catch an error, so after the event failed an edit or insert it began is cancelled: no
// half-changed record stays for the grid to post. An edit begun before is left alone.
class EditsBegunBy
{
public:
    // Must be constructed before the event runs, since both the failure count and the list of idle
    // data sets are compared with what is found afterwards. A null module gives an empty list, and
    // cancelling then does nothing.
    explicit EditsBegunBy(TComponent *module)
        : m_failures(TYFailedRuns())
    {
        for (int i = 0; module && i < module->ComponentCount(); ++i)
            if (auto *data = dynamic_cast<TDataSet *>(module->Components(i));
                data && !editing(data))
                m_idle.emplace_back(data);
    }

    void cancelAfterFailure() const
    {
        // The same count means that no script run has failed since construction, so whatever edits
        // the event began are kept.
        if (TYFailedRuns() == m_failures)
            return;
        // Weak references, because the event may have freed a data set that was noted as idle.
        for (const WeakRef<TDataSet> &kept : m_idle)
            if (TDataSet *data = kept.get(); data && editing(data))
                data->Cancel();
    }

private:
    static bool editing(const TDataSet *data)
    {
        return data->State() == dsEdit || data->State() == dsInsert;
    }

    // The count of failed runs at construction, compared by cancelAfterFailure.
    std::uint64_t m_failures;
    std::vector<WeakRef<TDataSet>> m_idle;
};

} // namespace kivwizf

// Works out where the action goes on the bar. The printing test comes first, so a caption with the
// print prefix lands there whatever its image. Text before an '@' then becomes a further category
// level: "A@B@C" with image 10 gives the category "*\Сценарии\A\B" and the caption "C".
TWizActionPlace WizActionPlace(const QString &caption, int imageIndex)
{
    TWizActionPlace place;
    if (imageIndex == 54 || caption.startsWith(QString::fromUtf16(kivwizf::kPrintPrefix)))
        place.category = u"0\\Печать"_s;
    else if (imageIndex == -1)
        place.category = u"0\\Сценарии"_s;
    else
        place.category = u"*\\Сценарии"_s;
    place.caption = caption;
    // One '@' is removed per pass, so the loop ends, and a caption without one is left as it is.
    for (qsizetype at = place.caption.indexOf(u'@'); at >= 0; at = place.caption.indexOf(u'@')) {
        place.category += u'\\' + place.caption.left(at);
        place.caption.remove(0, at + 1);
    }
    return place;
}

// TWiz

void TWiz::describe(ClassBuilder<TWiz> &c)
{
    c.prop(u"Caption"_s, &TWiz::Caption, &TWiz::SetCaption);
    c.prop(u"Hint"_s, &TWiz::Hint, &TWiz::SetHint);
    c.prop(u"ImageIndex"_s, &TWiz::ImageIndex, &TWiz::SetImageIndex);
    c.prop(u"ShortCut"_s, &TWiz::ShortCut, &TWiz::SetShortCut);
    c.prop(u"ShowCaption"_s, &TWiz::ShowCaption, &TWiz::SetShowCaption);
    c.prop(u"ClientModule"_s, &TWiz::ClientModule, &TWiz::SetClientModule);
    c.prop(u"OnGetWizEnabled"_s, &TWiz::OnGetWizEnabled);
    c.prop(u"OnlyForward"_s, &TWiz::OnlyForward, &TWiz::SetOnlyForward);
    c.prop(u"WizEnabled"_s, &TWiz::WizEnabled);
    c.method<&TWiz::RunAction>(u"RunAction"_s);
}

TWiz::TWiz(TComponent *owner)
    : TKIVPack(owner)
{
    // Created without an owner: BeforeDestruction takes a missing owner as the sign that no step
    // adopted the action and frees it. AdoptAction gives it to the first step.
    TAction *action = TAction::Create(nullptr);
    action->OnExecute = MakeMethod<&TWiz::RunAction>(this);
    action->FreeNotification(this);
    m_action = action;
}

TWiz::~TWiz() = default;

void TWiz::BeforeDestruction()
{
    // An action no step adopted is the scenario's own.
    if (TAction *action = m_action.get()) {
        action->RemoveFreeNotification(this);
        // An adopted action belongs to its step and is not freed here. Its handler is cut only if
        // it still points to this scenario, so that a later click cannot call into a destroyed
        // object.
        if (!action->Owner())
            action->Free();
        else if (action->OnExecute.method().Data == this)
            action->OnExecute.clear();
    }
    m_action = nullptr;
    // The items the action bar made for the action go with it: left behind they would show a
    // scenario that is gone, and each new reading of the scenario would add one more.
    if (std::unique_ptr<TObjectList> items = std::move(m_items)) {
        // The list was moved out of m_items first, so notifications raised by these frees find no
        // list to change while the loop goes through it.
        for (int i = items->Count() - 1; i >= 0; --i)
            if (auto *item = dynamic_cast<TComponent *>(items->Items(i))) {
                item->RemoveFreeNotification(this);
                auto *menuItem = dynamic_cast<TMenuItem *>(item);
                // Read before the item is freed, since afterwards the item can no longer be asked
                // for it.
                TMenuItem *parent = menuItem ? menuItem->Parent() : nullptr;
                item->Free();
                // A sub-menu emptied by this is hidden again, undoing what AdoptAction showed; one
                // that still has items stays.
                if (parent && parent->Count() == 0)
                    kivwizf::showMenuPath(parent, false);
            }
    }
    TKIVPack::BeforeDestruction();
}

void TWiz::Notification(TComponent *component, TOperation operation)
{
    TKIVPack::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == m_clientModule)
        m_clientModule = nullptr;
    // An item freed by the bar leaves the list here; otherwise BeforeDestruction would free it a
    // second time.
    if (m_items)
        m_items->Remove(component);
}

QString TWiz::Caption() const
{
    return m_action ? m_action->Caption() : QString();
}

// Does nothing once the action is gone, as the caption is stored only there. The hint follows the
// caption only while it is empty, so a hint already set is kept.
void TWiz::SetCaption(const QString &caption)
{
    TAction *action = m_action.get();
    if (!action)
        return;
    action->SetCaption(caption);
    if (action->Hint().isEmpty())
        action->SetHint(caption);
    // The step titles begin with the scenario's caption, so they are built again from each step's
    // own part, after the action has the new text.
    for (int i = 0; i < FormCount(); ++i)
        if (auto *step = dynamic_cast<TWizForm *>(FormAt(i)))
            step->SetWizCaption(step->WizCaption());
}

QString TWiz::Hint() const
{
    return m_action ? m_action->Hint() : QString();
}

void TWiz::SetHint(const QString &hint)
{
    if (m_action)
        m_action->SetHint(hint);
}

// Gives -1 when the action is gone, the value WizActionPlace treats as having no image.
int TWiz::ImageIndex() const
{
    return m_action ? m_action->ImageIndex() : -1;
}

void TWiz::SetImageIndex(int index)
{
    if (m_action)
        m_action->SetImageIndex(index);
}

QString TWiz::ShortCut() const
{
    return m_action ? ShortCutToText(m_action->ShortCut()) : QString();
}

void TWiz::SetShortCut(const QString &text)
{
    if (m_action)
        m_action->SetShortCut(TextToShortCut(text));
}

// The flag has no field of its own: it is kept as 1 or 0 in the action's Tag, so other code must
// not use that Tag.
bool TWiz::ShowCaption() const
{
    return m_action && m_action->Tag() == 1;
}

void TWiz::SetShowCaption(bool show)
{
    if (m_action)
        m_action->SetTag(show ? 1 : 0);
}

// The free notification moves from the old module to the new one; through it Notification clears
// the pointer when the module is destroyed first.
void TWiz::SetClientModule(TComponent *module)
{
    if (module == m_clientModule)
        return;
    if (m_clientModule)
        m_clientModule->RemoveFreeNotification(this);
    m_clientModule = module;
    if (module)
        module->FreeNotification(this);
}

// Enabled unless a handler says otherwise.
bool TWiz::WizEnabled()
{
    bool enabled = true;
    if (OnGetWizEnabled)
        OnGetWizEnabled(this, enabled);
    return enabled;
}

// A form that is not a TWizForm has no conditions and is always allowed. For a step the enabling
// handlers are asked first, and the access right, looked up by the window caption, only if they
// agree.
bool TWiz::StepAllowed(TComponent *form)
{
    auto *step = dynamic_cast<TWizForm *>(form);
    if (!step)
        return true;
    return step->WizEnabled() && kivwizf::allowed(step, step->Caption());
}

// Called by the step that is first to join the scenario. The action passes into that form's
// ownership and action list, gets its category and short caption, and is offered to the action
// bar.
void TWiz::AdoptAction(TWizForm *form)
{
    TAction *action = m_action.get();
    if (!action || !form)
        return;
    // The list holds what the bar made without owning it: the bar's owner may free it first.
    if (!m_items)
        m_items.reset(TObjectList::Create(false));
    ChangeOwner(action, form);
    action->SetActionList(form->ActionList);
    // Computed from the full caption before it is overwritten below. From then on Caption()
    // returns only the part after the last '@'.
    const TWizActionPlace place = WizActionPlace(action->Caption(), action->ImageIndex());
    action->SetCategory(place.category);
    action->SetCaption(place.caption);
    IXKIVActionBar *bar = nullptr;
    // Without a bar among the owners the action still belongs to the step, but no items are made
    // for it.
    if (FindOwnerInterface(this, bar) && bar) {
        bar->AddAction(action, m_items.get());
        for (int i = 0; i < m_items->Count(); ++i)
            if (auto *item = dynamic_cast<TComponent *>(m_items->Items(i))) {
                item->FreeNotification(this);
                // The bar's "Сценарии" sub-menu starts hidden and disabled: shown with an item.
                if (auto *menuItem = dynamic_cast<TMenuItem *>(item))
                    kivwizf::showMenuPath(menuItem->Parent(), true);
            }
    }
    // Two rights are needed: one for the scenarios group as a whole and one for this action by its
    // caption.
    action->SetEnabled(
        kivwizf::allowed(action->ActionList(), QString::fromUtf16(kivwizf::kAccessGroup))
        && kivwizf::allowed(action, action->Caption()));
}

// The client module may be the data module itself or a component owned by it; otherwise the result
// is null and the hold calls do nothing.
TObjDM *TWiz::clientDM() const
{
    if (auto *module = dynamic_cast<TObjDM *>(m_clientModule))
        return module;
    return m_clientModule ? dynamic_cast<TObjDM *>(m_clientModule->Owner()) : nullptr;
}

// Only begins a hold on the client's data module; RefreshClient is the call that ends it.
void TWiz::RefreshClientOnce()
{
    if (TObjDM *module = clientDM())
        module->BeginHold();
}

void TWiz::RefreshClient()
{
    if (TObjDM *module = clientDM())
        module->EndHold();
}

// Started from the action. A calling window that is not itself a step is disabled for the length
// of the run and gets its focus back afterwards; a calling step is left enabled.
void TWiz::RunAction(TObject *sender)
{
    TScreen *screen = Screen();
    TCustomForm *form = screen ? screen->ActiveForm() : nullptr;
    TWinControl *control = form ? form->ActiveControl() : nullptr;
    const WeakRef<TCustomForm> caller(form);
    const WeakRef<TWinControl> callerControl(control);
    const bool callerIsStep = dynamic_cast<TWizForm *>(form) != nullptr;
    if (form && !callerIsStep) {
        form->SetEnabled(false);
        kivwizf::processMessages();
    }
    const WeakRef<TAction> action(m_action.get());
    // Disabled during the run so that the same action cannot start the scenario again from inside
    // it.
    if (action)
        action->SetEnabled(false);
    // Whatever the run did, the action and the calling form come back.
    struct Restore
    {
        // References to locals declared before this object, which are therefore still alive when
        // its destructor runs, on a normal return or an exception.
        const WeakRef<TAction> &action;
        const WeakRef<TCustomForm> &caller;
        const WeakRef<TWinControl> &control;
        bool callerIsStep;
        ~Restore()
        {
            if (action)
                action->SetEnabled(true);
            if (TCustomForm *form = caller.get(); form && !callerIsStep) {
                form->SetEnabled(true);
                // The window was enabled just above, because focus is given back only in a
                // visible, enabled form. The control may have been freed or have lost its owner
                // during the run, and is then skipped.
                if (TWinControl *focused = control.get(); focused && focused->Owner()) {
                    if (form->Visible() && form->Enabled() && focused->CanFocus())
                        focused->SetFocus();
                }
            }
            kivwizf::processMessages();
        }
    } restore {action, caller, callerControl, callerIsStep};
    RunArgs(kivwizf::argsOf(sender));
}

// The arguments are not used: running the scenario means running its steps.
std::int32_t TWiz::ScanIt(TYA *, std::int32_t)
{
    return ExecuteSteps();
}

// Returns 0 when there is no step to show, the script's own answer when WizStart took over, and -1
// once the steps have been run.
std::int32_t TWiz::ExecuteSteps()
{
    if (FormCount() == 0)
        return 0;
    // A first step that is not allowed is passed over through NextForm, which may find nothing;
    // then the run ends before WizStart is called.
    TComponent *step = FirstForm();
    if (auto *first = dynamic_cast<TWizForm *>(step); first && !StepAllowed(first))
        step = first->NextForm();
    if (!step)
        return 0;
    const kivwizf::EditsBegunBy startEdits(clientDM());
    // An answer of 1 or more means the script did the whole job: no step is shown, WizFinal is not
    // run, and the answer is returned.
    if (const std::int32_t started = RunFormEvent(this, u"WizStart"_s, kivwizf::argsOf(this));
        started >= 1) {
        startEdits.cancelAfterFailure();
        return started;
    }
    // Tested after the modal loop, RefreshClient and WizFinal, since the scripts they run may
    // destroy the scenario.
    const TYRunGuard self(this);
    try {
        while (step) {
            auto *form = dynamic_cast<TCustomForm *>(step);
            // An MDI child or a component that is not a form cannot be shown as a modal step, so
            // the run stops there.
            if (!form || form->FormStyle() == fsMDIChild)
                break;
            const WeakRef<TCustomForm> shown(form);
            form->Hide();
            const int result = form->ShowModal();
            // A step freed while it was shown (a script closed the pack) ends the run.
            if (!shown || !self)
                break;
            form->SetActiveControl(nullptr);
            // mrOk from the last step and mrCancel from the exit both leave the loop here.
            if (result != mrYes && result != mrNo)
                break;
            // Steps choose their neighbour themselves, skipping those not allowed; a null answer
            // ends the loop. Other forms go by position: one at index 2 that closes with mrNo is
            // followed by the form at index 1, with no check.
            if (auto *wizStep = dynamic_cast<TWizForm *>(form))
                step = result == mrYes ? wizStep->NextForm() : wizStep->PriorForm();
            else
                step = FormAt(IndexOfForm(form) + (result == mrYes ? 1 : -1));
        }
    } catch (...) {
        // The hold is ended before the exception goes on, or the client module would stay held
        // after a failed run.
        if (self)
            RefreshClient();
        throw;
    }
    if (!self)
        return -1;
    RefreshClient();
    if (!self)
        return -1;
    // Taken afresh after the steps, so edits they left open count as begun earlier and are not
    // cancelled if WizFinal fails.
    const kivwizf::EditsBegunBy finalEdits(clientDM());
    RunFormEvent(this, u"WizFinal"_s, kivwizf::argsOf(this));
    // Works from its own weak references, so it may run before the check that the scenario still
    // exists.
    finalEdits.cancelAfterFailure();
    if (!self)
        return -1;
    // Steps that ask for it have their trees put back on the first root, ready for the next run.
    for (int i = 0; i < FormCount(); ++i)
        if (auto *wizStep = dynamic_cast<TWizForm *>(FormAt(i));
            wizStep && wizStep->SelectRootOnTrees())
            SelectFirstTreeRoots(wizStep);
    return -1;
}

// TWizForm

void TWizForm::describe(ClassBuilder<TWizForm> &c)
{
    // The defaults declared here and the values set in AfterConstruction must be kept the same.
    c.prop(u"ExitOnDelete"_s, &TWizForm::ExitOnDelete, &TWizForm::SetExitOnDelete)
        .defaultValue(true);
    c.prop(u"ExitOnEscape"_s, &TWizForm::ExitOnEscape, &TWizForm::SetExitOnEscape)
        .defaultValue(true);
    c.prop(u"LinksRequired"_s, &TWizForm::LinksRequired, &TWizForm::SetLinksRequired)
        .defaultValue(false);
    c.prop(u"NextForm"_s, &TWizForm::NextForm);
    c.prop(u"PriorForm"_s, &TWizForm::PriorForm);
    c.prop(u"OnBackMIClick"_s, &TWizForm::OnBackMIClick);
    c.prop(u"OnCancelMIClick"_s, &TWizForm::OnCancelMIClick);
    c.prop(u"OnFormShow"_s, &TWizForm::OnFormShow);
    c.prop(u"OnNextMIClick"_s, &TWizForm::OnNextMIClick);
    c.prop(u"OnGetWizEnabled"_s, &TWizForm::OnGetWizEnabled);
    c.prop(u"OnlyForward"_s, &TWizForm::OnlyForward, &TWizForm::SetOnlyForward).defaultValue(false);
    c.prop(u"Parent"_s, &TWizForm::WizParent);
    c.prop(u"SelectRootOnTrees"_s, &TWizForm::SelectRootOnTrees, &TWizForm::SetSelectRootOnTrees);
    c.prop(u"WizCaption"_s, &TWizForm::WizCaption, &TWizForm::SetWizCaption);
    c.prop(u"WizEnabled"_s, &TWizForm::WizEnabled);
    c.method<&TWizForm::FormShow>(u"FormShow"_s);
    c.method<&TWizForm::FormClose>(u"FormClose"_s);
    c.method<&TWizForm::FormDeactivate>(u"FormDeactivate"_s);
    c.method<&TWizForm::FormDestroy>(u"FormDestroy"_s);
    c.method<&TWizForm::FormKeyDown>(u"FormKeyDown"_s);
    c.method<&TWizForm::FormKeyPress>(u"FormKeyPress"_s);
    c.method<&TWizForm::FormShortCut>(u"FormShortCut"_s);
    c.method<&TWizForm::WizActionExecute>(u"WizActionExecute"_s);
    c.method<&TWizForm::WizNextMIClick>(u"WizNextMIClick"_s);
    c.method<&TWizForm::WizBackMIClick>(u"WizBackMIClick"_s);
    c.method<&TWizForm::WizCancelMIClick>(u"WizCancelMIClick"_s);
    c.method<&TWizForm::WizSelectedFieldMIClick>(u"WizSelectedFieldMIClick"_s);
    c.field(u"CancelSpeedBtn"_s, &TWizForm::CancelSpeedBtn);
    c.field(u"Shape1"_s, &TWizForm::Shape1);
    c.field(u"OkSpeedBtn"_s, &TWizForm::OkSpeedBtn);
    c.field(u"Shape2"_s, &TWizForm::Shape2);
    c.field(u"BackBtn"_s, &TWizForm::BackBtn);
    c.field(u"Shape3"_s, &TWizForm::Shape3);
    c.field(u"SelectBtn"_s, &TWizForm::SelectBtn);
    c.field(u"Shape4"_s, &TWizForm::Shape4);
    c.field(u"WizAction"_s, &TWizForm::WizAction);
    c.field(u"WizCommitMI"_s, &TWizForm::WizCommitMI);
    c.field(u"WizRollbackMI"_s, &TWizForm::WizRollbackMI);
    c.field(u"WizCommitDivMI"_s, &TWizForm::WizCommitDivMI);
    c.message<&TWizForm::AMResetGridsMessage>(AMResetGrids);
}

void TWizForm::AfterConstruction()
{
    TUtilForm::AfterConstruction();
    m_exitOnEscape = true;
    m_exitOnDelete = true;
    // A form created with a scenario as its owner joins it at once, without waiting for a parent
    // to be set.
    if (auto *wiz = dynamic_cast<TWiz *>(Owner()))
        SetParentComponent(wiz);
}

// A scenario as parent makes the form a step and is not passed to the inherited method; other
// parents are.
void TWizForm::SetParentComponent(TComponent *parent)
{
    auto *wiz = dynamic_cast<TWiz *>(parent);
    if (!wiz) {
        TUtilForm::SetParentComponent(parent);
        return;
    }
    if (wiz == m_parent)
        return;
    // The step is tied to the scenario's owner pack. If that is not a TWiz, the form stays as it
    // was.
    auto *pack = dynamic_cast<TWiz *>(wiz->OwnerPack());
    if (!pack)
        return;
    if (m_parent)
        m_parent->RemoveFreeNotification(this);
    m_parent = pack;
    pack->FreeNotification(this);
    // Only the first step takes the action: when a second one joins, FormCount() is 2 and the
    // action stays where it is.
    if (pack->FormCount() == 1 && pack->FirstForm() == this)
        pack->AdoptAction(this);
}

void TWizForm::Notification(TComponent *component, TOperation operation)
{
    TUtilForm::Notification(component, operation);
    if (operation == opRemove) {
        if (component == m_parent)
            m_parent = nullptr;
        return;
    }
    // Reached on insertion: a grid added to the form gets the step's key handlers, which is how
    // Escape and Ctrl+Delete come to FormKeyDown.
    if (auto *grid = dynamic_cast<TKIVCustomDBGrid *>(component)) {
        grid->OnKeyDown = MakeMethod<&TWizForm::FormKeyDown>(this);
        grid->OnKeyPress = MakeMethod<&TWizForm::FormKeyPress>(this);
    }
}

QString TWizForm::AccessGroup()
{
    return QString::fromUtf16(kivwizf::kAccessGroup);
}

// A step outside a scenario is disabled. Its own handler is asked only when the scenario is
// enabled, so it can forbid the step but cannot open one of a disabled scenario.
bool TWizForm::GetWizEnabled()
{
    if (!m_parent)
        return false;
    bool enabled = m_parent->WizEnabled();
    if (enabled && OnGetWizEnabled)
        OnGetWizEnabled(this, enabled);
    return enabled;
}

void TWizForm::SetWizCaption(const QString &caption)
{
    // The step's own part is kept apart from the title. With the scenario "Заявка" and the step
    // "Выбор" the title is "Заявка - Выбор", and setting it again does not repeat the prefix.
    m_wizCaption = caption;
    SetCaption(m_parent ? m_parent->Caption() + u" - "_s + caption : caption);
}

TWizForm *TWizForm::NextForm()
{
    TWiz *pack = m_parent;
    if (!pack || pack->LastForm() == this)
        return nullptr;
    // The conditions are asked anew at each call, so the path can depend on what was entered in
    // earlier steps. Of steps 0, 1 and 2 with 1 refused, step 0 is followed by 2.
    for (int i = pack->IndexOfForm(this) + 1; i < pack->FormCount(); ++i)
        if (auto *step = dynamic_cast<TWizForm *>(pack->FormAt(i)); step && TWiz::StepAllowed(step))
            return step;
    return nullptr;
}

TWizForm *TWizForm::PriorForm()
{
    TWiz *pack = m_parent;
    if (!pack || pack->FirstForm() == this)
        return nullptr;
    const int index = pack->IndexOfForm(this);
    // A form not found in the pack starts the search from the end. Index 2 starts at 1; index -1
    // in a pack of three starts at 2.
    for (int i = (index < 0 ? pack->FormCount() : index) - 1; i >= 0; --i)
        if (auto *step = dynamic_cast<TWizForm *>(pack->FormAt(i)); step && TWiz::StepAllowed(step))
            return step;
    return nullptr;
}

bool TWizForm::IsFirstStep()
{
    return PriorForm() == nullptr;
}

// Not a plain question: it begins the hold on the client module before the conditions of later
// steps are evaluated. ExecuteSteps ends that hold through RefreshClient.
bool TWizForm::IsLastStep()
{
    if (m_parent)
        m_parent->RefreshClientOnce();
    return NextForm() == nullptr;
}

void TWizForm::FormShow(TObject *sender)
{
    TUtilForm::FormShow(sender);
    const WeakRef<TWizForm> self(this);
    // Going back is closed on the first allowed step and when either the step or its scenario is
    // forward only.
    if (m_parent && WizBackAction)
        WizBackAction->SetEnabled(!m_onlyForward && !m_parent->OnlyForward() && !IsFirstStep());
    if (OnFormShow)
        OnFormShow(this);
    if (!self)
        return;
    RunFormEvent(this, u"FormShow"_s, kivwizf::argsOf(sender));
    if (!self)
        return;
    Perform(AMResetGrids, 0, 0);
    // Applied after the handlers and the script, so that the access rights have the last word over
    // what those enabled.
    ApplyAccessRights(this);
}

void TWizForm::AMResetGridsMessage(TMessage &)
{
    ResetGrids();
}

void TWizForm::ResetGrids()
{
    kivwizf::forEachControl(this, [](TControl *control) {
        auto *grid = dynamic_cast<TKIVCustomDBGrid *>(control);
        if (!grid)
            return;
        // An open cell editor is closed first. In a new record the cursor then goes to the first
        // column that is not fixed: with one fixed column, number 0, that is column 1.
        grid->HideEditor();
        TDataSource *source = grid->GetDataSource();
        TDataSet *dataSet = source ? source->DataSet() : nullptr;
        if (dataSet && dataSet->State() == dsInsert)
            grid->SetCol(grid->FixedCols());
    });
}

void TWizForm::WizNextMIClick(TObject *sender)
{
    TUtilForm::WizNextMIClick(sender);
    const WeakRef<TWizForm> self(this);
    if (OnNextMIClick)
        OnNextMIClick(sender);
    // The handler and the script may each free the form, hence a check after both. A script that
    // answers "handled" keeps the step open.
    if (!self || kivwizf::handledBy(this, u"NextMIClick"_s, sender) || !self)
        return;
    // mrYes makes ExecuteSteps look for the next step; mrOk ends the run normally.
    SetModalResult(IsLastStep() ? mrOk : mrYes);
}

void TWizForm::WizBackMIClick(TObject *sender)
{
    TUtilForm::WizBackMIClick(sender);
    const WeakRef<TWizForm> self(this);
    if (OnBackMIClick)
        OnBackMIClick(sender);
    if (!self || kivwizf::handledBy(this, u"BackMIClick"_s, sender) || !self)
        return;
    // ExecuteSteps finds the earlier step; if there is none, the run ends.
    SetModalResult(mrNo);
}

void TWizForm::WizCancelMIClick(TObject *sender)
{
    TUtilForm::WizCancelMIClick(sender);
    if (!ConfirmYesNo(QString::fromUtf16(kivwizf::kCloseQuestion)))
        return;
    const WeakRef<TWizForm> self(this);
    if (OnCancelMIClick)
        OnCancelMIClick(sender);
    if (!self || kivwizf::handledBy(this, u"CancelMIClick"_s, sender) || !self)
        return;
    // Reached only after the user agreed and the script did not take over: records in edit in
    // grids placed directly on the form are given up.
    for (int i = ControlCount() - 1; i >= 0; --i) {
        auto *grid = dynamic_cast<TKIVCustomDBGrid *>(Controls(i));
        TDataSource *source = grid ? grid->GetDataSource() : nullptr;
        if (TDataSet *dataSet = source ? source->DataSet() : nullptr)
            dataSet->Cancel();
    }
    // Tells FormClose that the exit went through; the returns above leave it unset.
    m_cancelled = true;
    SetModalResult(mrCancel);
}

void TWizForm::WizSelectedFieldMIClick(TObject *sender)
{
    TUtilForm::WizSelectedFieldMIClick(sender);
}

void TWizForm::WizActionExecute(TObject *) { }
void TWizForm::FormDeactivate(TObject *) { }
void TWizForm::FormKeyPress(TObject *, QChar &) { }
void TWizForm::FormShortCut(TWMKey &, bool &) { }

void TWizForm::FormDestroy(TObject *)
{
    if (m_parent)
        m_parent->RemoveFreeNotification(this);
    m_parent = nullptr;
}

// Only notes that the window got a close event, then passes the event on. FormClose reads the flag
// and clears it.
bool TWizForm::widgetEvent(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == widget())
        m_closeButton = true;
    return TUtilForm::widgetEvent(watched, event);
}

void TWizForm::FormClose(TObject *, TCloseAction &action)
{
    // The window's close button reaches a modal form as a Cancel already given; it is asked
    // about like "Выход" all the same, and the form stays unless that exit went through.
    const bool closeButton = std::exchange(m_closeButton, false);
    // A form being freed, or one closed with a result from the step's own commands, is not asked
    // about again.
    if (action == caFree || (ModalResult() != mrNone && !closeButton))
        return;
    // Cleared before the question, so that an earlier exit cannot count as the answer. If the user
    // says No or a script handles the cancel, the flag stays false and caNone keeps the window
    // open, even though ModalResult may already be mrCancel.
    m_cancelled = false;
    WizCancelMIClick(this);
    if (!m_cancelled || ModalResult() != mrCancel)
        action = caNone;
}

void TWizForm::FormKeyDown(TObject *sender, Word &key, TShiftState shift)
{
    auto *grid = dynamic_cast<TKIVDBRecGrid *>(sender);
    if (!grid)
        return;
    TDataSource *source = grid->GetDataSource();
    TDataSet *dataSet = source ? source->DataSet() : nullptr;
    // Escape leaves the step only from browsing or a new record; while an existing record is
    // edited the key is left to the grid. It is zeroed before the exit so that the grid does not
    // act on it too.
    if (key == VK_ESCAPE && m_exitOnEscape && dataSet
        && (dataSet->State() == dsBrowse || dataSet->State() == dsInsert)) {
        key = 0;
        WizCancelMIClick(sender);
        return;
    }
    if (key == VK_DELETE && shift.contains(ssCtrl) && m_exitOnDelete && grid->CanDelete()) {
        // The question below stands for the grid's own: every Ctrl+Delete here asks it.
        TKIVDBGridOptions options = grid->Options();
        options.exclude(dgConfirmDelete);
        grid->SetOptions(options);
        // Yes closes the step and leaves the key for the grid; another answer clears the key, so
        // the grid does not see it.
        if (AskYesNo(QString::fromUtf16(kivwizf::kDeleteQuestion)) == IDYES)
            Close();
        else
            key = 0;
    }
}

// Looks at the controls inside the given one, at whatever depth, but not at the control itself. An
// empty tree has no first node and keeps its selection.
void SelectFirstTreeRoots(TWinControl *control)
{
    if (!control)
        return;
    kivwizf::forEachControl(control, [](TControl *child) {
        if (auto *tree = dynamic_cast<TDBTreeView *>(child))
            if (TTreeNode *first = tree->Items()->GetFirstNode())
                tree->SetSelected(first);
    });
}

// tyButton

void tyButton::describe(ClassBuilder<tyButton> &c)
{
    c.prop(u"Caption"_s, &tyButton::Caption, &tyButton::SetCaption);
    c.prop(u"Hint"_s, &tyButton::Hint, &tyButton::SetHint);
    c.prop(u"RequestText"_s, &tyButton::RequestText, &tyButton::SetRequestText);
    c.prop(u"ShortCut"_s, &tyButton::ShortCut, &tyButton::SetShortCut);
    c.method<&tyButton::Click>(u"Click"_s);
}

// The visible button is made when the component is first given a step as its parent, and only
// once. The step owns it, so a free notification is needed to learn that it has gone.
void tyButton::SetParentComponent(TComponent *parent)
{
    TY::SetParentComponent(parent);
    auto *form = dynamic_cast<TWizForm *>(parent);
    if (!form || m_button)
        return;
    TKIVSpeedButton *button = TKIVSpeedButton::Create(form);
    // Stays hidden until SetCaption gives it a text.
    button->SetVisible(false);
    button->SetWidth(88);
    button->SetAlign(alRight);
    if (form->ButtomPanel)
        button->SetParent(form->ButtomPanel);
    button->OnClick = MakeMethod<&tyButton::Click>(this);
    button->FreeNotification(this);
    m_button = button;
}

void tyButton::BeforeDestruction()
{
    if (TKIVSpeedButton *button = m_button) {
        // Cleared before the free, so nothing called during it can reach the button through this
        // field.
        m_button = nullptr;
        button->RemoveFreeNotification(this);
        button->Free();
    }
    TY::BeforeDestruction();
}

void tyButton::Notification(TComponent *component, TOperation operation)
{
    TY::Notification(component, operation);
    if (operation == opRemove && component == m_button)
        m_button = nullptr;
}

QString tyButton::Caption() const
{
    return m_button ? m_button->Caption() : QString();
}

// The text lives only in the button, so a caption set before the parent is lost. An empty caption
// hides the button.
void tyButton::SetCaption(const QString &caption)
{
    if (!m_button)
        return;
    m_button->SetCaption(caption);
    m_button->SetVisible(!caption.isEmpty());
}

QString tyButton::Hint() const
{
    return m_button ? m_button->Hint() : QString();
}

void tyButton::SetHint(const QString &hint)
{
    if (!m_button)
        return;
    m_button->SetHint(hint);
    m_button->SetShowHint(!hint.isEmpty());
}

void tyButton::Click(TObject *)
{
    // With a request text set, the script runs only after a Yes; without one it runs at once.
    if (!m_requestText.isEmpty() && AskYesNo(m_requestText) != IDYES)
        return;
    RunArgs(kivwizf::argsOf(this));
}

} // namespace kiv
