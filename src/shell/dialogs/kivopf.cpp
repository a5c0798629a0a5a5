/*
 * Keeps the user's options in three places: the registry store, the dialog's controls and the
 * running values the program works by. At creation the stored options go into the controls, and
 * ApplyOptions reads them back from there to set the running values, the transaction service and
 * the timers. OK stores and then applies what the controls hold, while Cancel copies the running
 * values back into the controls. The timers do no work themselves: each tick sends a message to
 * the main form.
 */
#include "shell/dialogs/kivopf.h"

#include "env/trootenv.h"
#include "foundation/kivmsg.h"
#include "platform/core/exceptions.h"
#include "platform/core/registry.h"
#include "platform/forms/containers/tcustomgroupbox.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/controls/tcustomradiogroup.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/ttimer.h"
#include "shell/modules/kivmdm.h"
#include "shell/windows/kivbasef.h"

#include <optional>
#include <utility>

namespace kiv {

namespace kivopf {

const char16_t kOptionsNotRead[] = u"Параметры не прочитаны, действуют параметры по умолчанию.\n%1";
const char16_t kOptionsNotStored[] = u"Параметры не сохранены.\n%1";

// Does not own the form: Init sets it and BeforeDestruction clears it.
TOpForm *g_opForm = nullptr;

TOpValues &running()
{
    static TOpValues values;
    return values;
}

TCheckBoxState stateOf(const TCheckBox *box, TCheckBoxState fallback)
{
    // The fallback stands in for a check box the form does not have.
    return box ? box->State() : fallback;
}

void showState(TCheckBox *box, TCheckBoxState state)
{
    if (!box)
        return;
    // A stored grey value for a box that allows none reads as unchecked.
    box->SetState(state == cbGrayed && !box->AllowGrayed() ? cbUnchecked : state);
}

int indexOf(const TRadioGroup *group)
{
    return group ? group->ItemIndex() : 0;
}

// An index outside the group's items gives the first item.
void showIndex(TRadioGroup *group, int index)
{
    // A positive interval doubles as the range check: items 1 to 5 pass, while 0, -1 or 6 select
    // item 0.
    if (group)
        group->SetItemIndex(OptPeriodInterval(index) > 0 ? index : 0);
}

bool &faultReported()
{
    static bool reported = false;
    return reported;
}

// Once a run: a store that fails at every tick of a dialog would otherwise say so every time.
void reportFault(const char16_t *what, const Exception &e)
{
    // The exchange sets the flag and returns its old value, so the first call goes on to the
    // warning and later ones stop here.
    if (std::exchange(faultReported(), true))
        return;
    ShowWarning(QString::fromUtf16(what).arg(e.message()));
}

// The stored integer when it is one within [low, high].
std::optional<int> readInteger(const TRegistry &store, const char16_t *name, int low, int high)
{
    const QString key = QString::fromUtf16(name);
    if (!store.ValueExists(key))
        return std::nullopt;
    // A value of the wrong type raises ERegistryException and counts as missing, so one bad entry
    // does not cost the other options. Other exceptions pass on to ReadStoredOptions, which drops
    // everything it has read.
    try {
        const int value = store.ReadInteger(key);
        if (value >= low && value <= high)
            return value;
    } catch (const ERegistryException &) { }
    return std::nullopt;
}

TCheckBoxState readState(const TRegistry &store, const char16_t *name, TCheckBoxState fallback)
{
    // The limits are the first and last check box states, so the cast below gets a valid one; a
    // stored 3 gives the fallback.
    const std::optional<int> value = readInteger(store, name, cbUnchecked, cbGrayed);
    return value ? TCheckBoxState(*value) : fallback;
}

int readPeriod(const TRegistry &store, const char16_t *name)
{
    // The upper limit is the number of periods, because item 0 comes before them: 5 is accepted
    // and 6 becomes 0, which keeps the timer off.
    return readInteger(store, name, 0, int(kOptPeriodMinutes.size())).value_or(0);
}

void applyPeriod(TTimer *timer, int index)
{
    if (!timer)
        return;
    const int interval = OptPeriodInterval(index);
    // A zero interval switches the timer off and leaves its previous interval in place.
    timer->SetEnabled(interval > 0);
    if (interval > 0)
        timer->SetInterval(interval);
}

} // namespace kivopf

int OptPeriodInterval(int itemIndex)
{
    if (itemIndex < 1 || itemIndex > int(kOptPeriodMinutes.size()))
        return 0;
    // Item 0 has no entry in the array, hence the shift by one: item 3 reads entry 2, 10 minutes,
    // and gives 600000 ms. The longest, 3600000 ms, fits an int easily.
    return kOptPeriodMinutes[std::size_t(itemIndex - 1)] * 60 * 1000;
}

void ReportOptionsStoreFaultsAgain()
{
    kivopf::faultReported() = false;
}

TOpValues ReadStoredOptions()
{
    using namespace kivopf;
    TOpValues values;
    try {
        const std::unique_ptr<TRegistry> store = OpenUserRegistry();
        // Opened without creating the key: a user who has never stored options gets the defaults
        // and no warning.
        if (!store->OpenKey(QString::fromUtf16(kOptionsStoreKey), false))
            return values;
        values.Autosave = readState(*store, kOptAutosaveTran, values.Autosave);
        values.AutosaveConfirm = readState(*store, kOptAutosaveConfirm, values.AutosaveConfirm);
        values.RefreshTree = readState(*store, kOptRefreshTree, values.RefreshTree);
        values.RefreshLookups = readState(*store, kOptRefreshLookups, values.RefreshLookups);
        values.AutosavePeriod = readPeriod(*store, kOptAutosaveTime);
        values.RefreshTreePeriod = readPeriod(*store, kOptRefreshTreeTime);
        values.RefreshLookupsPeriod = readPeriod(*store, kOptRefreshLookupsTime);
    } catch (const Exception &e) {
        reportFault(kOptionsNotRead, e);
        // Returns fresh defaults instead of the partly filled values, so a failure halfway never
        // mixes stored options with default ones.
        return {};
    }
    return values;
}

bool StoreOptions(const TOpValues &values)
{
    using namespace kivopf;
    try {
        const std::unique_ptr<TRegistry> store = OpenUserRegistry();
        // Here the key is created when absent, unlike when reading.
        store->OpenKey(QString::fromUtf16(kOptionsStoreKey), true);
        const std::pair<const char16_t *, int> items[] {
            {kOptAutosaveTran, values.Autosave},
            {kOptAutosaveConfirm, values.AutosaveConfirm},
            {kOptRefreshTree, values.RefreshTree},
            {kOptRefreshLookups, values.RefreshLookups},
            {kOptAutosaveTime, values.AutosavePeriod},
            {kOptRefreshTreeTime, values.RefreshTreePeriod},
            {kOptRefreshLookupsTime, values.RefreshLookupsPeriod},
        };
        // An exception ends the loop, so the options after the failing one are not written in this
        // call.
        for (const auto &[name, value] : items)
            store->WriteInteger(QString::fromUtf16(name), value);
    } catch (const Exception &e) {
        reportFault(kOptionsNotStored, e);
        return false;
    }
    return true;
}

const TOpValues &RunningOptions()
{
    return kivopf::running();
}

void SetRunningOptions(const TOpValues &values)
{
    kivopf::running() = values;
}

void ResetRunningOptions()
{
    kivopf::running() = {};
}

TOpForm *OpForm()
{
    return kivopf::g_opForm;
}

TOpForm *CreateOpForm()
{
    // Init records the form while it is being created, so a second call returns that one and
    // builds nothing.
    if (kivopf::g_opForm)
        return kivopf::g_opForm;
    return TOpForm::Create(Application());
}

void TOpForm::describe(ClassBuilder<TOpForm> &c)
{
    c.method<&TOpForm::FormCreate>(QStringLiteral("FormCreate"));
    c.method<&TOpForm::OkBtnClick>(QStringLiteral("OkBtnClick"));
    c.method<&TOpForm::CancelBtnClick>(QStringLiteral("CancelBtnClick"));
    c.method<&TOpForm::AutosaveTimerTimer>(QStringLiteral("AutosaveTimerTimer"));
    c.method<&TOpForm::RefreshTreeTimerTimer>(QStringLiteral("RefreshTreeTimerTimer"));
    c.method<&TOpForm::RefreshLookupsTimerTimer>(QStringLiteral("RefreshLookupsTimerTimer"));
    c.field(QStringLiteral("BottomGroupBox"), &TOpForm::BottomGroupBox);
    c.field(QStringLiteral("TopGroupBox"), &TOpForm::TopGroupBox);
    c.field(QStringLiteral("ClientGroupBox"), &TOpForm::ClientGroupBox);
    c.field(QStringLiteral("AutosaveCB"), &TOpForm::AutosaveCB);
    c.field(QStringLiteral("AutosaveConfirmCB"), &TOpForm::AutosaveConfirmCB);
    c.field(QStringLiteral("AutosaveRG"), &TOpForm::AutosaveRG);
    c.field(QStringLiteral("RefreshTreeCB"), &TOpForm::RefreshTreeCB);
    c.field(QStringLiteral("RefreshTreeRG"), &TOpForm::RefreshTreeRG);
    c.field(QStringLiteral("RefreshLookupsCB"), &TOpForm::RefreshLookupsCB);
    c.field(QStringLiteral("RefreshLookupsRG"), &TOpForm::RefreshLookupsRG);
    c.field(QStringLiteral("OkBtn"), &TOpForm::OkBtn);
    c.field(QStringLiteral("CancelBtn"), &TOpForm::CancelBtn);
    c.field(QStringLiteral("AutosaveTimer"), &TOpForm::AutosaveTimer);
    c.field(QStringLiteral("RefreshTreeTimer"), &TOpForm::RefreshTreeTimer);
    c.field(QStringLiteral("RefreshLookupsTimer"), &TOpForm::RefreshLookupsTimer);
}

void TOpForm::Init()
{
    // The first form keeps the place; another one made while it lives does not replace it.
    if (!kivopf::g_opForm)
        kivopf::g_opForm = this;
    inherited::Init();
}

void TOpForm::BeforeDestruction()
{
    // Just the recorded form resets the running options, so destroying a second instance leaves
    // the options in force alone.
    if (kivopf::g_opForm == this) {
        kivopf::g_opForm = nullptr;
        ResetRunningOptions();
    }
    inherited::BeforeDestruction();
}

void TOpForm::DoShow()
{
    SetActiveControl(FindNextControl(nullptr, true, true, false));
    inherited::DoShow();
}

TOpValues TOpForm::ControlValues() const
{
    using namespace kivopf;
    // Starts from the defaults, which remain for check boxes that are missing; a missing radio
    // group gives item 0.
    TOpValues values;
    values.Autosave = stateOf(AutosaveCB, values.Autosave);
    values.AutosaveConfirm = stateOf(AutosaveConfirmCB, values.AutosaveConfirm);
    values.RefreshTree = stateOf(RefreshTreeCB, values.RefreshTree);
    values.RefreshLookups = stateOf(RefreshLookupsCB, values.RefreshLookups);
    values.AutosavePeriod = indexOf(AutosaveRG);
    values.RefreshTreePeriod = indexOf(RefreshTreeRG);
    values.RefreshLookupsPeriod = indexOf(RefreshLookupsRG);
    return values;
}

void TOpForm::ShowValues(const TOpValues &values)
{
    using namespace kivopf;
    // Changes the controls and nothing else; the running values and timers follow when
    // ApplyOptions is called.
    showState(AutosaveCB, values.Autosave);
    showState(AutosaveConfirmCB, values.AutosaveConfirm);
    showState(RefreshTreeCB, values.RefreshTree);
    showState(RefreshLookupsCB, values.RefreshLookups);
    showIndex(AutosaveRG, values.AutosavePeriod);
    showIndex(RefreshTreeRG, values.RefreshTreePeriod);
    showIndex(RefreshLookupsRG, values.RefreshLookupsPeriod);
}

TOpValues TOpForm::LoadOptions() const
{
    return ReadStoredOptions();
}

void TOpForm::SaveOptions() const
{
    // The result is dropped on purpose of flow: StoreOptions has already handled the warning, and
    // OkBtnClick applies the values even when storing failed.
    StoreOptions(ControlValues());
}

void TOpForm::ApplyOptions()
{
    const TOpValues values = ControlValues();
    SetRunningOptions(values);
    // AlwaysSave is true for a checked box alone, so an unchecked or a grey one both switch the
    // service's state on. Without the service this step is skipped and the timers are still set.
    if (IrTrnCtrl *service = RootService<IrTrnCtrl>())
        service->SetState(!values.AlwaysSave());
    kivopf::applyPeriod(RefreshTreeTimer, values.RefreshTreePeriod);
    kivopf::applyPeriod(RefreshLookupsTimer, values.RefreshLookupsPeriod);
    kivopf::applyPeriod(AutosaveTimer, values.AutosavePeriod);
}

void TOpForm::FormCreate(TObject *)
{
    // The controls must be filled first, because ApplyOptions reads its values from them. A stored
    // grey state that a box does not allow therefore reaches the running options as unchecked.
    ShowValues(LoadOptions());
    ApplyOptions();
}

void TOpForm::OkBtnClick(TObject *)
{
    SaveOptions();
    ApplyOptions();
}

// The values the program runs by: those stored by the last OK (or read at start-up), unless
// storing failed, when the stored ones are not what the save action and the timers follow.
void TOpForm::CancelBtnClick(TObject *)
{
    // The timers and the service need no reset, since editing the controls has not touched them.
    ShowValues(RunningOptions());
}

void TOpForm::performOnMainForm(std::uint32_t message, std::intptr_t wParam)
{
    TCustomForm *main = Application() ? Application()->MainForm() : nullptr;
    // Without a main form, or before its window handle exists, the tick is dropped and not queued;
    // the next tick tries again.
    if (main && main->HandleAllocated())
        main->Perform(message, wParam, 0);
}

void TOpForm::AutosaveTimerTimer(TObject *)
{
    performOnMainForm(AMAutosave);
}

void TOpForm::RefreshTreeTimerTimer(TObject *)
{
    // The wParam marks the refresh as started by the timer; the autosave message carries the
    // default 0.
    performOnMainForm(AMRefreshTree, kRefreshByTimer);
}

void TOpForm::RefreshLookupsTimerTimer(TObject *)
{
    performOnMainForm(AMRefreshLookups, kRefreshByTimer);
}

} // namespace kiv
