#pragma once

#include "platform/classes/weakref.h"
#include "platform/forms/kernel/formstypes.h"
#include "platform/ui/keyboard.h"
#include "script/app/tkivpack.h"
#include "shell/dialogs/kivutilf.h"

#include <cstdint>
#include <memory>

namespace kiv {

class TAction;
class TKIVSpeedButton;
class TObjectList;
class TShape;
class TAlignedSpeedButton;
class TMenuItem;
class TObjDM;
struct TWMKey;
class TWinControl;
struct TMessage;
class TWizForm;

// The access kind of scenarios and their steps ($FF67732F).
inline constexpr int AccessKindScenario = -9997521;
// A step form's grids drop their editors (sent to itself when it is shown).
inline constexpr std::uint32_t AMResetGrids = 0x2B43;

// A scenario: a pack whose forms are the steps shown one after another as modal dialogs. The
// user runs it through its action, which the first step adopts and offers to the action bar.
class TWiz : public TKIVPack
{
    KIV_CLASS(TWiz, TKIVPack)
    KIV_TY_STEPS(TWiz)

public:
    static void describe(ClassBuilder<TWiz> &c);

    // Nil once something freed it.
    TAction *Action() const { return m_action.get(); }
    // Made when the first step joins; the action bar puts the items it makes here. They are
    // freed with the scenario; one freed before leaves the list.
    TObjectList *Items() const { return m_items.get(); }

    QString Caption() const;
    void SetCaption(const QString &caption);
    QString Hint() const;
    void SetHint(const QString &hint);
    int ImageIndex() const;
    void SetImageIndex(int index);
    // A text that names no key gives no shortcut.
    QString ShortCut() const;
    void SetShortCut(const QString &text);
    // The action's Tag 1.
    bool ShowCaption() const;
    void SetShowCaption(bool show);
    TComponent *ClientModule() const { return m_clientModule; }
    void SetClientModule(TComponent *module);
    bool OnlyForward() const { return m_onlyForward; }
    void SetOnlyForward(bool on) { m_onlyForward = on; }
    virtual bool WizEnabled();

    TAcceptEvent OnGetWizEnabled;

    // The action's execute handler: the calling form is held disabled while the steps run.
    void RunAction(TObject *sender);
    // The steps: 0 when none can be shown, the result of "WizStart" when it handled the start,
    // -1 after a run.
    std::int32_t ExecuteSteps();
    // The client module's hold counter (a rebuild happens only while its content is not shown).
    void RefreshClientOnce();
    void RefreshClient();

    // Whether the step is an allowed, enabled wizard step (other forms always are).
    static bool StepAllowed(TComponent *form);

    // The first step joins here: it takes the action over and offers it to the action bar.
    void AdoptAction(TWizForm *form);

    std::int32_t ScanIt(TYA *args, std::int32_t code) override;

protected:
    explicit TWiz(TComponent *owner);
    ~TWiz() override;

    void BeforeDestruction() override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    // The client module when it is an object data module, else its owner when that is one.
    TObjDM *clientDM() const;

    WeakRef<TAction> m_action;
    std::unique_ptr<TObjectList> m_items;
    TComponent *m_clientModule = nullptr;
    bool m_onlyForward = false;
};

// The category and caption the scenario action is shown under: the print group for image 54 or
// a caption beginning "Печать ", the scenarios of the main menu for image -1, else the scenarios
// of every bar; each "A@" of the caption moves A into the path.
struct TWizActionPlace
{
    QString category;
    QString caption;
};
TWizActionPlace WizActionPlace(const QString &caption, int imageIndex);

// A step of a scenario: "Назад", "Далее", "Выход" and "Выбрать" at the bottom; the modal result
// of each showing says where the scenario goes (Yes next, No back, anything else ends).
class TWizForm : public TUtilForm
{
    KIV_CLASS(TWizForm, TUtilForm)

public:
    static void describe(ClassBuilder<TWizForm> &c);

    // The scenario (published as Parent); the control's own Parent stays what it is.
    TWiz *WizParent() const { return m_parent; }
    bool ExitOnDelete() const { return m_exitOnDelete; }
    void SetExitOnDelete(bool on) { m_exitOnDelete = on; }
    bool ExitOnEscape() const { return m_exitOnEscape; }
    void SetExitOnEscape(bool on) { m_exitOnEscape = on; }
    bool LinksRequired() const { return m_linksRequired; }
    void SetLinksRequired(bool on) { m_linksRequired = on; }
    bool OnlyForward() const { return m_onlyForward; }
    void SetOnlyForward(bool on) { m_onlyForward = on; }
    bool SelectRootOnTrees() const { return m_selectRootOnTrees; }
    void SetSelectRootOnTrees(bool on) { m_selectRootOnTrees = on; }
    const QString &WizCaption() const { return m_wizCaption; }
    void SetWizCaption(const QString &caption);
    bool WizEnabled() { return GetWizEnabled(); }

    virtual QString AccessGroup();
    virtual bool GetWizEnabled();

    // The nearest enabled and allowed step after or before this one; nil at the ends.
    TWizForm *NextForm();
    TWizForm *PriorForm();
    bool IsFirstStep();
    bool IsLastStep();

    void FormShow(TObject *sender) override;
    void FormClose(TObject *sender, TCloseAction &action);
    void FormDeactivate(TObject *sender);
    void FormDestroy(TObject *sender);
    void FormKeyDown(TObject *sender, Word &key, TShiftState shift);
    void FormKeyPress(TObject *sender, QChar &key);
    void FormShortCut(TWMKey &msg, bool &handled);
    void WizActionExecute(TObject *sender);
    void WizNextMIClick(TObject *sender);
    void WizBackMIClick(TObject *sender);
    void WizCancelMIClick(TObject *sender);
    void WizSelectedFieldMIClick(TObject *sender);
    void ResetGrids();

    // Joins the scenario when the parent is a TWiz.
    void SetParentComponent(TComponent *parent) override;
    bool widgetEvent(QObject *watched, QEvent *event) override;

    TNotifyEvent OnBackMIClick;
    TNotifyEvent OnCancelMIClick;
    TNotifyEvent OnFormShow;
    TNotifyEvent OnNextMIClick;
    TAcceptEvent OnGetWizEnabled;

    TAlignedSpeedButton *CancelSpeedBtn = nullptr;
    TShape *Shape1 = nullptr;
    TAlignedSpeedButton *OkSpeedBtn = nullptr;
    TShape *Shape2 = nullptr;
    TAlignedSpeedButton *BackBtn = nullptr;
    TShape *Shape3 = nullptr;
    TAlignedSpeedButton *SelectBtn = nullptr;
    TShape *Shape4 = nullptr;
    TAction *WizAction = nullptr;
    TMenuItem *WizCommitMI = nullptr;
    TMenuItem *WizRollbackMI = nullptr;
    TMenuItem *WizCommitDivMI = nullptr;

protected:
    using TUtilForm::TUtilForm;

    void AfterConstruction() override;
    void Notification(TComponent *component, TOperation operation) override;
    void AMResetGridsMessage(TMessage &message);

private:
    TWiz *m_parent = nullptr;
    // The window's close button was pressed; FormClose asks before the step ends.
    bool m_closeButton = false;
    // WizCancelMIClick ended the step with Cancel.
    bool m_cancelled = false;
    QString m_wizCaption;
    bool m_exitOnDelete = true;
    bool m_exitOnEscape = true;
    bool m_linksRequired = false;
    bool m_onlyForward = false;
    bool m_selectRootOnTrees = false;
};

// Every data-aware tree inside the control that has nodes selects its first one.
void SelectFirstTreeRoots(TWinControl *control);

// A script button of a step: hidden until it has a caption; a click asks RequestText (when set)
// and runs the component with itself as the argument.
class tyButton : public TY
{
    KIV_CLASS(tyButton, TY)

public:
    static void describe(ClassBuilder<tyButton> &c);

    TKIVSpeedButton *Button() const { return m_button; }
    QString Caption() const;
    void SetCaption(const QString &caption);
    QString Hint() const;
    void SetHint(const QString &hint);
    const QString &RequestText() const { return m_requestText; }
    void SetRequestText(const QString &text) { m_requestText = text; }
    // Kept for stored texts; it does nothing.
    QString ShortCut() const { return {}; }
    void SetShortCut(const QString &) { }

    void Click(TObject *sender);
    void SetParentComponent(TComponent *parent) override;

protected:
    using TY::TY;

    void BeforeDestruction() override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    TKIVSpeedButton *m_button = nullptr;
    QString m_requestText;
};

} // namespace kiv
