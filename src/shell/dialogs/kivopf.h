#pragma once

#include "platform/forms/kernel/formstypes.h"
#include "platform/forms/kernel/tcustomform.h"

#include <array>

namespace kiv {

class TButton;
class TCheckBox;
class TGroupBox;
class TRadioGroup;
class TTimer;

// The options are the OS user's: they live in the user's registry store under this key (read
// when the dialog is made at start-up, before anyone logs in), one integer value each: a check
// box's state (0 unchecked, 1 checked, 2 grey) or a period's item index.
inline constexpr char16_t kOptionsStoreKey[] = u"\\Software\\Tellmar\\KIV\\Options";
inline constexpr char16_t kOptAutosaveTran[] = u"AutosaveTran";
inline constexpr char16_t kOptAutosaveConfirm[] = u"AutosaveConfirm";
inline constexpr char16_t kOptRefreshTree[] = u"ASRefreshTree";
inline constexpr char16_t kOptRefreshLookups[] = u"ASRefreshLookups";
inline constexpr char16_t kOptAutosaveTime[] = u"AutosaveTemplateTime";
inline constexpr char16_t kOptRefreshTreeTime[] = u"RefreshTreeTemplateTime";
inline constexpr char16_t kOptRefreshLookupsTime[] = u"RefreshLookupsTemplateTime";

// The minutes of the period items 1 to 5 ("1 мин" … "1 час"); item 0 is "Вручную".
inline constexpr std::array<int, 5> kOptPeriodMinutes {1, 5, 10, 30, 60};
// The timer interval of a period item; 0 for "Вручную" and an item outside the list.
int OptPeriodInterval(int itemIndex);

// The option values as the dialog's controls hold them.
struct TOpValues
{
    TCheckBoxState Autosave = cbChecked;
    TCheckBoxState AutosaveConfirm = cbUnchecked;
    TCheckBoxState RefreshTree = cbUnchecked;
    TCheckBoxState RefreshLookups = cbUnchecked;
    int AutosavePeriod = 0;
    int RefreshTreePeriod = 0;
    int RefreshLookupsPeriod = 0;

    // The questions the commit and rollback ask of the options.
    bool AlwaysSave() const { return Autosave == cbChecked; }
    bool SaveWithConfirmation() const { return AutosaveConfirm != cbUnchecked; }
    bool RefreshTreeOnSave() const { return RefreshTree == cbChecked; }
    bool RefreshLookupsOnSave() const { return RefreshLookups == cbChecked; }
    bool operator==(const TOpValues &) const = default;
};

// For tests, each with a store of its own (ReplaceUserRegistryFile): the store's next fault is
// reported again, as the first in a run is.
void ReportOptionsStoreFaultsAgain();

// The stored options: a value missing, not an integer or out of its range gives its default; a
// store that cannot be read gives every default and, the first time in the run, a warning.
TOpValues ReadStoredOptions();
// Stores every option; false (with a warning the first time in the run) when the store cannot
// be read or written. A store file that does not read is never written over.
bool StoreOptions(const TOpValues &values);

// The values last applied (the defaults before any): what the program runs by. The dialog's
// controls may show other values until OK applies them.
const TOpValues &RunningOptions();
// For the dialog's apply step and for tests; ResetRunningOptions returns to the defaults.
void SetRunningOptions(const TOpValues &values);
void ResetRunningOptions();

// The options dialog "Параметры": saving the transaction, refreshing the tree and the lookup
// lists, and the three timers that act on them. Made once at start-up from the stored options;
// OK stores and applies what the controls hold, Cancel puts back the values last applied (those
// stored, unless storing failed).
class TOpForm : public TForm
{
    KIV_CLASS(TOpForm, TForm)

public:
    static void describe(ClassBuilder<TOpForm> &c);

    void FormCreate(TObject *sender);
    void OkBtnClick(TObject *sender);
    void CancelBtnClick(TObject *sender);
    void AutosaveTimerTimer(TObject *sender);
    void RefreshTreeTimerTimer(TObject *sender);
    void RefreshLookupsTimerTimer(TObject *sender);

    // The controls' values, and putting values into them.
    TOpValues ControlValues() const;
    void ShowValues(const TOpValues &values);
    // ReadStoredOptions and StoreOptions of the controls' values.
    TOpValues LoadOptions() const;
    void SaveOptions() const;
    // The commit action shown in manual saving, then the timers: tree, lookups, autosave.
    void ApplyOptions();

    TGroupBox *BottomGroupBox = nullptr;
    TGroupBox *TopGroupBox = nullptr;
    TGroupBox *ClientGroupBox = nullptr;
    TCheckBox *AutosaveCB = nullptr;
    TCheckBox *AutosaveConfirmCB = nullptr;
    TRadioGroup *AutosaveRG = nullptr;
    TCheckBox *RefreshTreeCB = nullptr;
    TRadioGroup *RefreshTreeRG = nullptr;
    TCheckBox *RefreshLookupsCB = nullptr;
    TRadioGroup *RefreshLookupsRG = nullptr;
    TButton *OkBtn = nullptr;
    TButton *CancelBtn = nullptr;
    TTimer *AutosaveTimer = nullptr;
    TTimer *RefreshTreeTimer = nullptr;
    TTimer *RefreshLookupsTimer = nullptr;

protected:
    using TForm::TForm;

    void Init() override;
    void BeforeDestruction() override;
    // Each showing starts at the first control, as the first did.
    void DoShow() override;

private:
    void performOnMainForm(std::uint32_t message, std::intptr_t wParam = 0);
};

// The options dialog of the run; nil outside its life.
TOpForm *OpForm();
// The main window's start-up step: the options dialog, owned by the application (made here, not
// through CreateForm, which would make it the main form when it comes first). Nothing when one
// exists.
TOpForm *CreateOpForm();

} // namespace kiv
