/*
 * Drives the real options dialog and checks what reaches the rest of the program: the running
 * options, the three timers, the data module's save action and the store file read by the next
 * run. Tests set controls, click OK or Cancel, some inside the modal loop, then compare
 * ControlValues(), what is shown, with RunningOptions(), what is applied. The fixtures build the
 * data module before the dialog, and StoredOptions remakes the dialog over a store file. Message
 * handlers and the service probe write to one shared trail, while a presenter answers message
 * boxes and records their texts.
 */
#include "optionsstoretesting.h"
#include "platform/classes/tmessage.h"
#include "platform/classes/tstrings.h"
#include "platform/core/environment.h"
#include "platform/core/registry.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/containers/tcustomgroupbox.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/controls/tcustomradiogroup.h"
#include "platform/forms/kernel/controlwidget.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/ttimer.h"
#include "platform/ui/messagebox.h"
#include "shell/dialogs/kivopf.h"
#include "shell/modules/kivmdm.h"
#include "shell/windows/kivbasef.h"
#include "shell/windows/kivbrowf.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

namespace kiv::optionsform_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// The list is static because the form that writes to it is made by the application and gets no
// pointer to the test. It outlives a single test, so the fixture clears it first.
QStringList &trail()
{
    static QStringList log;
    return log;
}

// The main form: records the messages the timers perform on it.
class TTickedMainForm : public TForm
{
    KIV_CLASS(TTickedMainForm, TForm)

public:
    static void describe(ClassBuilder<TTickedMainForm> &c)
    {
        // Binds each message id to its method, so a message performed on the form by id ends up in
        // the matching handler below.
        c.message<&TTickedMainForm::RefreshTree>(AMRefreshTree);
        c.message<&TTickedMainForm::RefreshLookups>(AMRefreshLookups);
        c.message<&TTickedMainForm::Autosave>(AMAutosave);
    }
    // Each handler ignores the message's content and leaves its own text, so the trail shows which
    // message came, how often and in what order.
    void RefreshTree(TMessage &) { trail().append(u"refresh tree"_s); }
    void RefreshLookups(TMessage &) { trail().append(u"refresh lookups"_s); }
    void Autosave(TMessage &) { trail().append(u"autosave"_s); }

protected:
    using TForm::TForm;
};

// The dialog over the real main data module, as the main window makes it at start-up.
class OptionsForm : public ShellTest
{
protected:
    // The module must exist before the dialog, because creating the dialog applies the options at
    // once and that sets the visibility of the module's CommitAction.
    OptionsForm()
    {
        trail().clear();
        module.reset(TMainDM::Create(nullptr));
        form = CreateOpForm();
    }
    ~OptionsForm() override
    {
        // Asks OpForm() instead of using the stored pointer, since it gives null once the dialog
        // is gone. The dialog is freed before the module, the reverse of how they were made.
        if (OpForm())
            OpForm()->Free();
        module.reset();
    }

    // The dialog shown modally by its action; `act` runs inside its loop, as a user would.
    void showAndDo(const std::function<void()> &act)
    {
        // The zero timer only fires when an event loop turns, which is the dialog's own loop
        // started by Execute(). Holding `act` by reference works because Execute() returns only
        // after the dialog closes; so `act` has to close it, or the test hangs.
        QTimer::singleShot(0, [&act] { act(); });
        module->OpAction->Execute();
    }

    // Declared before the scoped presenter that refers to it, so it is built first and destroyed
    // last. Both exist before the constructor body runs, so messages shown while the dialog is
    // created are caught as well.
    AnsweringPresenter presenter;
    ScopedMessagePresenter scopedPresenter {presenter};
    OwnedPtr<TMainDM> module;
    // Not an owning pointer: the application owns the dialog. Whoever frees and remakes the dialog
    // must set this again.
    TOpForm *form = nullptr;
};

TEST_F(OptionsForm, itsComponentsCaptionsAndStates)
{
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(OpForm(), form);
    EXPECT_EQ(form->Owner(), Application());
    EXPECT_NE(Application()->MainForm(), form) << "never the main form";
    EXPECT_EQ(form->Caption(), u"Параметры"_s);
    EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsDialog);
    EXPECT_EQ(form->Position(), poScreenCenter);
    EXPECT_EQ(form->Color(), TColor(16250312));
    EXPECT_EQ(form->ShowInTaskBar(), stNever);
    EXPECT_FALSE(form->Visible());

    // One row per check box: its caption, whether it allows the grey state, its state by default
    // and the group box it must sit in.
    struct Box
    {
        TCheckBox *box;
        QString caption;
        bool grey;
        TCheckBoxState state;
        TGroupBox *group;
    };
    // AutosaveCB is the only box that starts checked and the only one without a grey state.
    const Box boxes[] {
        {form->AutosaveCB, u"Всегда сохранять транзакцию"_s, false, cbChecked,
            form->BottomGroupBox},
        {form->AutosaveConfirmCB, u"Сохранять с подтверждением"_s, true, cbUnchecked,
            form->BottomGroupBox},
        {form->RefreshTreeCB, u"Обновлять дерево при сохранении"_s, true, cbUnchecked,
            form->TopGroupBox},
        {form->RefreshLookupsCB, u"Обновлять справочники при сохранении"_s, true, cbUnchecked,
            form->ClientGroupBox},
    };
    for (const Box &b : boxes) {
        SCOPED_TRACE(qPrintable(b.caption));
        ASSERT_NE(b.box, nullptr);
        EXPECT_EQ(b.box->Caption(), b.caption);
        EXPECT_EQ(b.box->AllowGrayed(), b.grey);
        EXPECT_EQ(b.box->State(), b.state);
        EXPECT_EQ(b.box->Parent(), b.group);
    }
    EXPECT_EQ(form->BottomGroupBox->Align(), alBottom);
    EXPECT_EQ(form->TopGroupBox->Align(), alTop);
    EXPECT_EQ(form->ClientGroupBox->Align(), alClient);

    // The position in this list is the period number used everywhere else: 0 is manual, 3 is ten
    // minutes and 5 is one hour.
    const QStringList items {
        u"Вручную"_s, u"1 мин"_s, u"5 мин"_s, u"10 мин"_s, u"30 мин"_s, u"1 час"_s};
    const std::pair<TRadioGroup *, QString> groups[] {
        {form->AutosaveRG, u"Сохранять:"_s},
        {form->RefreshTreeRG, u"Обновлять дерево:"_s},
        {form->RefreshLookupsRG, u"Обновлять справочники:"_s},
    };
    for (const auto &[group, caption] : groups) {
        SCOPED_TRACE(qPrintable(caption));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->Caption(), caption);
        EXPECT_EQ(group->Columns(), 2);
        EXPECT_EQ(group->ItemIndex(), 0);
        QStringList seen;
        // Collects the captions into one list so that a wrong count, order or text all fail in a
        // single comparison that prints both lists.
        for (int i = 0; i < group->Items()->Count(); ++i)
            seen.append(group->Items()->Strings(i));
        EXPECT_EQ(seen, items);
    }

    EXPECT_EQ(form->OkBtn->Caption(), u"OK"_s);
    EXPECT_TRUE(form->OkBtn->Default());
    EXPECT_EQ(form->OkBtn->ModalResult(), mrOk);
    EXPECT_EQ(form->CancelBtn->Caption(), u"Отмена"_s);
    EXPECT_TRUE(form->CancelBtn->Cancel());
    EXPECT_EQ(form->CancelBtn->ModalResult(), mrCancel);

    // Applied on creation: saving always, the save action hidden, every timer off.
    EXPECT_EQ(RunningOptions(), TOpValues {});
    EXPECT_FALSE(module->CommitAction->Visible());
    EXPECT_FALSE(form->AutosaveTimer->Enabled());
    // With period 0 the timer is off and still has an interval of 10000, which is not one of the
    // period intervals.
    EXPECT_EQ(form->AutosaveTimer->Interval(), 10000);
    EXPECT_FALSE(form->RefreshTreeTimer->Enabled());
    EXPECT_FALSE(form->RefreshLookupsTimer->Enabled());
}

TEST_F(OptionsForm, eachPeriodSetsItsTimerAndManualStopsIt)
{
    const std::pair<TRadioGroup *, TTimer *> pairs[] {
        {form->RefreshTreeRG, form->RefreshTreeTimer},
        {form->RefreshLookupsRG, form->RefreshLookupsTimer},
        {form->AutosaveRG, form->AutosaveTimer},
    };
    // Minutes by radio index, written out apart from the program's own table. Index 5 gives 60 *
    // 60000 = 3600000 ms.
    const int minutes[] {0, 1, 5, 10, 30, 60};
    for (const auto &[group, timer] : pairs) {
        SCOPED_TRACE(qPrintable(group->Name()));
        // Counts down so that index 0 comes while the timer is running and has to stop it.
        // Counting up, manual would be tried first on a timer that is already off and would prove
        // nothing.
        for (int index = 5; index >= 0; --index) {
            SCOPED_TRACE(index);
            group->SetItemIndex(index);
            form->OkBtn->Click();
            EXPECT_EQ(timer->Enabled(), index > 0);
            if (index > 0) {
                EXPECT_EQ(timer->Interval(), minutes[index] * 60000);
            }
        }
    }
    EXPECT_EQ(OptPeriodInterval(2), 300000) << "\"5 мин\": every 300000 ms";
    // Six is one past the last index and -1 is one below the first; both give an interval of 0
    // instead of reading outside the table.
    EXPECT_EQ(OptPeriodInterval(6), 0);
    EXPECT_EQ(OptPeriodInterval(-1), 0);
}

// The transaction service as the apply step reaches it: notes the visibility it is given and
// what the timers were at that moment.
class TrnProbe : public IrTrnCtrl
{
public:
    // The probe keeps a plain pointer to the dialog and reads its timer on each SetState(), so the
    // dialog must be alive whenever the service is called.
    explicit TrnProbe(TOpForm *form)
        : m_form(form)
    { }
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        // Offers no other interface: the out pointer is cleared before the failure is returned, as
        // COM callers expect.
        return E_NOINTERFACE;
    }
    bool GetState() override { return false; }
    bool Start() override { return false; }
    bool Stop() override { return false; }
    void SetState(bool visible) override
    {
        // Reads the timer at the moment of the call, which is what turns the trail into a proof of
        // order. Applying the options too late or too early would change "off" to "on".
        trail().append(u"visible %1, tree timer %2"_s.arg(visible ? u"yes"_s : u"no"_s,
            m_form->RefreshTreeTimer->Enabled() ? u"on"_s : u"off"_s));
    }
    bool Commit() override { return false; }
    bool Rollback() override { return false; }
    void SetPending(bool) override { }

private:
    TOpForm *m_form;
};

TEST_F(OptionsForm, applyingShowsTheSaveActionBeforeTheTimersChange)
{
    // Registered after the fixture has created the dialog, so the apply step run at creation
    // leaves no entry and the trail holds the OK click alone.
    RootEnv()->setService<IrTrnCtrl>(std::make_shared<TrnProbe>(form));
    form->AutosaveCB->SetChecked(false);
    form->RefreshTreeRG->SetItemIndex(2);
    form->OkBtn->Click();
    // A single entry with the timer still off, followed by a running timer on the next line, shows
    // that SetState() was called once and before the timers were set.
    EXPECT_EQ(trail(), QStringList {u"visible yes, tree timer off"_s});
    EXPECT_TRUE(form->RefreshTreeTimer->Enabled());
}

// Regression: Cancel put the defaults back into the controls without applying them, so after an
// OK that chose manual saving the dialog showed "always save" while the program saved by hand.
TEST_F(OptionsForm, cancelShowsTheValuesLastAppliedAndAppliesNothing)
{
    // First showing: OK applies manual saving and a tree refresh every ten minutes, values that
    // differ from the defaults.
    showAndDo([this] {
        form->AutosaveCB->SetChecked(false);
        form->RefreshTreeRG->SetItemIndex(3);
        form->OkBtn->Click();
    });
    // A copy, so the checks after Cancel compare with the options as they stood here and would
    // notice if the running ones changed.
    const TOpValues applied = RunningOptions();
    EXPECT_FALSE(applied.AlwaysSave());
    EXPECT_TRUE(module->CommitAction->Visible()) << "manual saving shows the save action";
    EXPECT_TRUE(form->RefreshTreeTimer->Enabled());

    // Second showing: four controls are changed and then cancelled. Each change would be visible
    // below if it leaked into the controls, the timers or the save action.
    showAndDo([this] {
        form->AutosaveCB->SetChecked(true);
        form->AutosaveConfirmCB->SetState(cbGrayed);
        form->RefreshTreeRG->SetItemIndex(0);
        form->RefreshLookupsRG->SetItemIndex(4);
        form->CancelBtn->Click();
    });
    EXPECT_EQ(form->ControlValues(), applied) << "still manual";
    EXPECT_FALSE(form->AutosaveCB->Checked());
    EXPECT_EQ(RunningOptions(), applied);
    EXPECT_TRUE(module->CommitAction->Visible());
    EXPECT_TRUE(form->RefreshTreeTimer->Enabled());
    // Index 3 is 10 minutes, so 10 * 60000 = 600000 ms: the cancelled choice of manual refresh did
    // not touch the timer.
    EXPECT_EQ(form->RefreshTreeTimer->Interval(), 600000);
    EXPECT_FALSE(form->RefreshLookupsTimer->Enabled());
    EXPECT_TRUE(presenter.requests.isEmpty());
}

TEST_F(OptionsForm, cancelBeforeAnyChangeOfOptionsGivesTheDefaults)
{
    // Nothing has been applied since creation, so the values Cancel returns to are the defaults
    // themselves.
    form->AutosaveCB->SetChecked(false);
    form->RefreshLookupsCB->SetChecked(true);
    form->CancelBtn->Click();
    EXPECT_EQ(form->ControlValues(), TOpValues {});
}

TEST_F(OptionsForm, switchingToManualSavingWithPendingWorkAsksToSaveFirst)
{
    QStringList saved;
    // The first callback plays the commit: it notes that it was called and clears the pending
    // state, as a finished save would. The second is left empty because this path does not use it.
    setAliasTransactions({[this, &saved] {
                              saved.append(u"commitAll"_s);
                              module->SetPending(false);
                          },
        {}});
    module->SetPending(true);
    // The answer is queued before the click, because the question is asked while OK is being
    // handled.
    presenter.addAnswer(IDYES);
    form->AutosaveCB->SetChecked(false);
    form->OkBtn->Click();
    // Drops the callback, which refers to the local list, before any ASSERT can leave the test
    // early.
    setAliasTransactions({});
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_EQ(presenter.requests[0].text, u"Сохранить изменения?"_s);
    EXPECT_EQ(saved, QStringList {u"commitAll"_s});
    EXPECT_TRUE(module->CommitAction->Visible());
    // The action is visible because saving is now manual, but disabled because the commit left
    // nothing pending.
    EXPECT_FALSE(module->CommitAction->Enabled());
}

// The dialog opens with its first check box focused, so a key acts at once; Tab enters each
// period group once, at its checked button, rather than stopping at all six.
TEST_F(OptionsForm, opensOnItsFirstCheckBoxAndTabEntersEachPeriodGroupOnce)
{
    // A button other than the first is checked, so the expected stop "RefreshLookupsRG/2" tells
    // entering at the checked button from entering at the first one.
    form->RefreshLookupsRG->SetItemIndex(2);
    // Names the focused control. Period groups are searched first, as the focus lies on one of
    // their inner buttons, giving "group/index"; otherwise the form's active control counts, but
    // only if it really holds the focus.
    const auto focused = [this]() -> QString {
        for (TRadioGroup *group : {form->RefreshTreeRG, form->RefreshLookupsRG, form->AutosaveRG}) {
            for (int i = 0; i < group->ButtonCount(); ++i) {
                if (group->Buttons(i)->Focused())
                    return group->Name() + u"/"_s + QString::number(i);
            }
        }
        const TWinControl *active = form->ActiveControl();
        return active && active->Focused() ? active->Name() : u"nothing"_s;
    };
    QStringList stops;
    showAndDo([&] {
        // Lets the events of showing and activating the dialog arrive before the first reading of
        // the focus.
        QCoreApplication::processEvents();
        stops.append(focused());
        // Nine tabs after the opening stop give ten entries: the nine stops of the dialog and the
        // return to the first. The focus test keeps a null widget from keyClick() and still lets
        // Cancel end the loop.
        for (int i = 0; i < 9 && QApplication::focusWidget(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops.append(focused());
        }
        form->CancelBtn->Click();
    });
    EXPECT_EQ(stops,
        (QStringList {u"RefreshTreeCB"_s, u"RefreshTreeRG/0"_s, u"RefreshLookupsCB"_s,
            u"RefreshLookupsRG/2"_s, u"AutosaveCB"_s, u"AutosaveConfirmCB"_s, u"AutosaveRG/0"_s,
            u"OkBtn"_s, u"CancelBtn"_s, u"RefreshTreeCB"_s}));
}

// Every showing opens on the first check box, whichever control held the focus when the dialog
// last closed and however it closed.
TEST_F(OptionsForm, everyShowingFocusesItsFirstCheckBox)
{
    const auto focusedName = []() -> QString {
        const TControl *control = ControlEventFilter::controlOf(QApplication::focusWidget());
        return control ? control->Name() : u"nothing"_s;
    };
    // How each showing ends. By the tab order checked above, the tabs leave the focus on the first
    // check box, the lookups group, AutosaveConfirmCB and OkBtn.
    const struct
    {
        const char *name;
        int tabs;
        bool byButton;
    } closings[] = {{"cancel at the first stop", 0, true}, {"cancel after three tabs", 3, true},
        {"closed after five tabs", 5, false}, {"cancel after seven tabs", 7, true}};
    QStringList opened;
    for (const auto &closing : closings) {
        SCOPED_TRACE(closing.name);
        showAndDo([&] {
            QCoreApplication::processEvents();
            opened.append(focusedName());
            for (int i = 0; i < closing.tabs && QApplication::focusWidget(); ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (closing.byButton)
                form->CancelBtn->Click();
            else
                form->Close();
        });
    }
    // Each showing tests what the closing before it left behind, so the last closing needs one
    // more: four closings make five entries.
    showAndDo([&] {
        QCoreApplication::processEvents();
        opened.append(focusedName());
        form->CancelBtn->Click();
    });
    EXPECT_EQ(opened, QStringList(5, u"RefreshTreeCB"_s));
}

TEST_F(OptionsForm, eachTickPerformsItsMessageOnceTheMainFormHasAWindow)
{
    TTickedMainForm *main = nullptr;
    // The application takes this form as its main form although the dialog was created earlier,
    // which the assertion below confirms.
    Application()->CreateForm(main);
    OwnedPtr<TCustomForm> holder(main);
    ASSERT_EQ(Application()->MainForm(), main);
    const std::pair<TTimer *, QString> ticks[] {
        {form->RefreshTreeTimer, u"refresh tree"_s},
        {form->RefreshLookupsTimer, u"refresh lookups"_s},
        {form->AutosaveTimer, u"autosave"_s},
    };
    for (const auto &[timer, message] : ticks) {
        ASSERT_TRUE(timer->OnTimer().isAssigned());
        // The handler is called directly with its timer as sender, so no real time has to pass.
        timer->OnTimer()(timer);
    }
    EXPECT_TRUE(trail().isEmpty()) << "no window yet: nothing";
    // Creates the form's window without showing it; from here on the same ticks reach the
    // handlers.
    main->HandleNeeded();
    for (const auto &[timer, message] : ticks) {
        SCOPED_TRACE(qPrintable(message));
        trail().clear();
        timer->OnTimer()(timer);
        EXPECT_EQ(trail(), QStringList {message});
    }
}

// The dialog over the test's own store file: made again, it reads what the last OK stored.
class StoredOptions : public OptionsForm
{
protected:
    // Frees the dialog and creates it again, which reads the store anew. The running options are
    // not reset here; a test that wants a fresh run does that first.
    void remake()
    {
        OpForm()->Free();
        form = CreateOpForm();
    }
    // Reads a value straight from the store, past the dialog. It returns -100 when the key is
    // absent and -200 when only the value is; neither can be a check state or a period, so a
    // failure tells which was missing.
    static int storedInteger(const char16_t *name)
    {
        TRegistry store(OptionsStoreFile());
        if (!store.OpenKey(QString::fromUtf16(kOptionsStoreKey), false))
            return -100;
        return store.ValueExists(QString::fromUtf16(name))
            ? store.ReadInteger(QString::fromUtf16(name))
            : -200;
    }
    QStringList warnings() const
    {
        QStringList texts;
        for (const AnsweringPresenter::Request &request : presenter.requests)
            texts.append(request.text);
        return texts;
    }
};

TEST_F(StoredOptions, okStoresTheControlsAndTheNextRunStartsWithThem)
{
    // All cases share one store file, so each OK must overwrite the values of the case before. The
    // last one writes the defaults over other values.
    const TOpValues cases[] {
        {cbUnchecked, cbGrayed, cbChecked, cbGrayed, 5, 2, 1},
        {cbChecked, cbChecked, cbGrayed, cbChecked, 1, 0, 4},
        {cbUnchecked, cbUnchecked, cbUnchecked, cbUnchecked, 3, 5, 0},
        {},
    };
    for (const TOpValues &values : cases) {
        // Makes a three-digit label from the periods, each a single digit: 5, 2 and 1 read as 521.
        SCOPED_TRACE(values.AutosavePeriod * 100 + values.RefreshTreePeriod * 10
            + values.RefreshLookupsPeriod);
        form->ShowValues(values);
        form->OkBtn->Click();
        const std::pair<const char16_t *, int> stored[] {
            {kOptAutosaveTran, values.Autosave},
            {kOptAutosaveConfirm, values.AutosaveConfirm},
            {kOptRefreshTree, values.RefreshTree},
            {kOptRefreshLookups, values.RefreshLookups},
            {kOptAutosaveTime, values.AutosavePeriod},
            {kOptRefreshTreeTime, values.RefreshTreePeriod},
            {kOptRefreshLookupsTime, values.RefreshLookupsPeriod},
        };
        for (const auto &[name, value] : stored)
            EXPECT_EQ(storedInteger(name), value) << qPrintable(QString::fromUtf16(name));

        // The next run: read, shown and applied at creation.
        ResetRunningOptions();
        // The running options were just reset, so the values found after this can only have come
        // from the file.
        remake();
        EXPECT_EQ(form->ControlValues(), values);
        EXPECT_EQ(RunningOptions(), values);
        EXPECT_EQ(module->CommitAction->Visible(), !values.AlwaysSave());
        EXPECT_EQ(form->AutosaveTimer->Enabled(), values.AutosavePeriod > 0);
        EXPECT_EQ(form->RefreshTreeTimer->Enabled(), values.RefreshTreePeriod > 0);
        if (values.RefreshTreePeriod > 0) {
            EXPECT_EQ(
                form->RefreshTreeTimer->Interval(), OptPeriodInterval(values.RefreshTreePeriod));
        }

        // Cancel after changes gives the stored values back, not the defaults.
        form->ShowValues({cbGrayed, cbChecked, cbChecked, cbUnchecked, 2, 3, 5});
        form->CancelBtn->Click();
        EXPECT_EQ(form->ControlValues(), values);
        EXPECT_EQ(RunningOptions(), values);
    }
    EXPECT_TRUE(presenter.requests.isEmpty());
}

// Each value alone: one the store holds wrongly gives its default, the others stay read.
TEST_F(StoredOptions, aMissingOrWrongValueGivesItsDefault)
{
    struct Case
    {
        const char16_t *name;
        QString text; // stored as a string when not empty
        int number;
        // Turns the expected values into those for this case. An empty body means the stored value
        // is refused and the default stays.
        void (*expect)(TOpValues &);
    };
    const Case cases[] {
        {kOptAutosaveTran, {}, 0, [](TOpValues &v) { v.Autosave = cbUnchecked; }},
        // The box allows no grey: shown and applied unchecked.
        {kOptAutosaveTran, {}, 2, [](TOpValues &v) { v.Autosave = cbUnchecked; }},
        {kOptAutosaveTran, {}, 3, [](TOpValues &) {}},
        {kOptAutosaveConfirm, {}, 2, [](TOpValues &v) { v.AutosaveConfirm = cbGrayed; }},
        {kOptAutosaveConfirm, {}, -1, [](TOpValues &) {}},
        {kOptRefreshTree, {}, 1, [](TOpValues &v) { v.RefreshTree = cbChecked; }},
        {kOptRefreshLookups, u"да"_s, 0, [](TOpValues &) {}},
        {kOptAutosaveTime, {}, 5, [](TOpValues &v) { v.AutosavePeriod = 5; }},
        {kOptAutosaveTime, {}, 6, [](TOpValues &) {}},
        // Written over the other values' 1 below.
        {kOptRefreshTreeTime, {}, -2, [](TOpValues &v) { v.RefreshTreePeriod = 0; }},
        {kOptRefreshLookupsTime, u"5 мин"_s, 0, [](TOpValues &) {}},
        {kOptRefreshLookupsTime, {}, 4, [](TOpValues &v) { v.RefreshLookupsPeriod = 4; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(
            QString::fromUtf16(c.name) + u' ' + c.text + u' ' + QString::number(c.number)));
        // Starts from no file, so values written for an earlier case cannot hide a missing one.
        QFile::remove(OptionsStoreFile());
        {
            // The block ends the store object's life before remake() opens the same file.
            TRegistry store(OptionsStoreFile());
            store.OpenKey(QString::fromUtf16(kOptionsStoreKey), true);
            // A good value beside the one under test, to show that a wrong neighbour does not
            // spoil it. It is written first so that the case for this same name can replace it.
            store.WriteInteger(QString::fromUtf16(kOptRefreshTreeTime), 1);
            if (!c.text.isEmpty())
                store.WriteString(QString::fromUtf16(c.name), c.text);
            else
                store.WriteInteger(QString::fromUtf16(c.name), c.number);
        }
        TOpValues expected;
        // Starts from the neighbour's 1 and then applies the case, so the -2 case can set the
        // period back to 0.
        expected.RefreshTreePeriod = 1;
        c.expect(expected);
        remake();
        EXPECT_EQ(form->ControlValues(), expected);
    }
    // Single wrong values are replaced silently, unlike a store that cannot be read as a whole.
    EXPECT_TRUE(presenter.requests.isEmpty());
}

// A store file that does not read: the defaults, one warning in the run, and the file is left
// as it is (it holds the user's other remembered values); OK still applies the choice.
TEST_F(StoredOptions, aBrokenStoreGivesTheDefaultsAndOneWarning)
{
    // An element that is never closed, and a folder standing where the file should be; the folder
    // case has no content.
    const std::pair<const char *, bool> cases[] {
        {"<registry><key name=\"Software\">", false},
        {"", true},
    };
    for (const auto &[content, folder] : cases) {
        SCOPED_TRACE(folder ? "a folder" : content);
        // The warning is given once in a run, so it is armed again here; otherwise the second case
        // would stay silent.
        ReportOptionsStoreFaultsAgain();
        QFile::remove(OptionsStoreFile());
        presenter.requests.clear();
        if (folder) {
            ASSERT_TRUE(QDir().mkpath(OptionsStoreFile()));
        } else {
            QFile file(OptionsStoreFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        remake();
        EXPECT_EQ(form->ControlValues(), TOpValues {});
        form->AutosaveCB->SetChecked(false);
        form->RefreshTreeRG->SetItemIndex(2);
        form->OkBtn->Click();
        EXPECT_FALSE(RunningOptions().AlwaysSave()) << "applied though not stored";
        EXPECT_TRUE(form->RefreshTreeTimer->Enabled());
        // The first creation, the OK click and this second creation all meet the broken store, yet
        // only one warning may be counted.
        remake();
        ASSERT_EQ(presenter.requests.size(), 1) << qPrintable(warnings().join(u'\n'));
        EXPECT_TRUE(warnings()[0].startsWith(
            u"Параметры не прочитаны, действуют параметры по умолчанию.\n"_s))
            << qPrintable(warnings()[0]);
        // The fixed sentence with its line break is 58 characters long, so a size over 60 means
        // that more text follows it.
        EXPECT_GT(warnings()[0].size(), 60) << "the store's own reason follows";
        if (folder) {
            EXPECT_TRUE(QFileInfo(OptionsStoreFile()).isDir());
            // Removed here because QFile::remove() does not delete a folder, and it would block
            // the store path for later tests.
            QDir(OptionsStoreFile()).removeRecursively();
        } else {
            QFile file(OptionsStoreFile());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray(content)) << "never written over";
        }
    }
}

// The main window makes the dialog once, owned by the application, and it goes with the window.
class OptionsOfTheMainWindow : public ShellTest
{
protected:
    // The members are built before this body runs, so the module already exists when the arguments
    // are set; the window is created later, in the test. The destructor clears the arguments for
    // the tests that follow.
    OptionsOfTheMainWindow() { setProgramArguments({u"kivb"_s}); }
    ~OptionsOfTheMainWindow() override { setProgramArguments({}); }

    OwnedPtr<TMainDM> module {TMainDM::Create(nullptr)};
    AnsweringPresenter presenter;
    ScopedMessagePresenter scoped {presenter};
};

TEST_F(OptionsOfTheMainWindow, madeAtStartUpAndFreedWithTheWindow)
{
    ASSERT_EQ(OpForm(), nullptr);
    // Created without an owner, so the test has to free the window itself; the weak reference does
    // not keep it alive.
    WeakRef<TBrowForm> window(TBrowForm::Create(nullptr));
    TOpForm *made = OpForm();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Owner(), Application());
    EXPECT_NE(Application()->MainForm(), made);
    // Watches the object itself. The application owns the dialog and lives on, so a null here
    // after the window is freed shows that the dialog was destroyed with it, not merely forgotten
    // by OpForm().
    WeakRef<TOpForm> watched(made);
    window->Free();
    EXPECT_EQ(watched.get(), nullptr);
    EXPECT_EQ(OpForm(), nullptr);
}

} // namespace kiv::optionsform_test
