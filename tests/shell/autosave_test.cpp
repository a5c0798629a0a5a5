#include "platform/classes/tmessage.h"
#include "platform/core/environment.h"
#include "platform/core/exceptions.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/controls/tcustomradiogroup.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/ttimer.h"
#include "platform/ui/messagebox.h"
#include "shell/dialogs/kivopf.h"
#include "shell/modules/kivmdm.h"
#include "shell/windows/kivbrowf.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"

#include <functional>

namespace kiv::autosave_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// Answers as scripted; while a box is up, `during` runs once, as a timer's tick in the box's
// own loop would.
class TickingPresenter : public AnsweringPresenter
{
public:
    std::function<void()> during;

    int messageBox(const QString &text, const QString &caption, int flags) override
    {
        if (std::function<void()> tick = std::exchange(during, {}))
            tick();
        return AnsweringPresenter::messageBox(text, caption, flags);
    }
};

// The main window with its options dialog and the main data module; the aliases' commit is
// noted (or refused) instead of reaching a server.
class Autosave : public ShellTest
{
protected:
    Autosave()
    {
        setProgramArguments({u"kivb"_s});
        TBrowForm *made = nullptr;
        Application()->CreateForm(made);
        window = made;
        window->HandleNeeded();
        options = OpForm();
        setAliasTransactions({[this] {
                                  ++commits;
                                  if (refuse)
                                      throw EDatabaseError(u"город Нигде не принимается"_s);
                                  module->SetPending(false);
                              },
            {}});
    }
    ~Autosave() override
    {
        setAliasTransactions({});
        if (window.get())
            window->Free();
        module.reset();
        setProgramArguments({});
    }

    // "Всегда сохранять транзакцию" off, the confirmation as given, saving every minute.
    void chooseManualSaving(TCheckBoxState confirm)
    {
        options->AutosaveCB->SetChecked(false);
        options->AutosaveConfirmCB->SetState(confirm);
        options->AutosaveRG->SetItemIndex(1);
        options->OkBtn->Click();
    }
    void tick() { options->AutosaveTimer->OnTimer()(options->AutosaveTimer); }
    QStringList shown() const
    {
        QStringList texts;
        for (const AnsweringPresenter::Request &request : presenter.requests)
            texts.append(request.text);
        return texts;
    }

    OwnedPtr<TMainDM> module {TMainDM::Create(nullptr)};
    TickingPresenter presenter;
    ScopedMessagePresenter scoped {presenter};
    WeakRef<TBrowForm> window;
    TOpForm *options = nullptr;
    int commits = 0;
    bool refuse = false;
};

TEST_F(Autosave, theTickSavesThroughTheCommitActionAsTheTimer)
{
    struct Case
    {
        const char *name;
        bool pending;
        TCheckBoxState confirm;
        int answer; // 0: no question expected
        int commits;
    };
    const Case cases[] {
        {"nothing to save", false, cbUnchecked, 0, 0},
        {"nothing to save, asking", false, cbChecked, 0, 0},
        {"silently", true, cbUnchecked, 0, 1},
        {"asked, yes", true, cbChecked, IDYES, 1},
        {"grey asks too, no", true, cbGrayed, IDNO, 0},
    };
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(Application()->MainForm(), window.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        chooseManualSaving(c.confirm);
        ASSERT_TRUE(options->AutosaveTimer->Enabled());
        presenter.requests.clear();
        commits = 0;
        module->SetPending(c.pending);
        if (c.answer)
            presenter.addAnswer(c.answer);
        tick();
        EXPECT_EQ(commits, c.commits);
        EXPECT_EQ(shown(), c.answer ? QStringList {u"Сохранить изменения?"_s} : QStringList {});
        EXPECT_EQ(module->CommitAction->Enabled(), c.pending && c.commits == 0);
    }
}

// A refused save: its one box, the work still waiting, and no second box from the window's
// exception handler; ticks while the box is up add none.
TEST_F(Autosave, aRefusedSaveShowsOneBoxAndKeepsTheWork)
{
    chooseManualSaving(cbUnchecked);
    module->SetPending(true);
    refuse = true;
    presenter.during = [this] { tick(); };
    tick();
    EXPECT_EQ(commits, 1) << "the tick inside the box did nothing";
    const QStringList boxes = shown();
    ASSERT_EQ(boxes.size(), 1) << qPrintable(boxes.join(u'\n'));
    EXPECT_TRUE(boxes[0].startsWith(u"Ошибка сохранения"_s)) << qPrintable(boxes[0]);
    EXPECT_TRUE(boxes[0].contains(u"город Нигде не принимается"_s)) << qPrintable(boxes[0]);
    EXPECT_TRUE(module->CommitAction->Enabled()) << "still to be saved";

    // The next tick tries again, and once the cause is gone saves.
    refuse = false;
    tick();
    EXPECT_EQ(commits, 2);
    EXPECT_FALSE(module->CommitAction->Enabled());
    EXPECT_EQ(shown().size(), 1);
}

// While the question is up, further ticks neither ask again nor save.
TEST_F(Autosave, aTickWhileTheQuestionIsUpDoesNothing)
{
    chooseManualSaving(cbChecked);
    module->SetPending(true);
    presenter.during = [this] { tick(); };
    presenter.addAnswer(IDYES);
    tick();
    EXPECT_EQ(shown(), QStringList {u"Сохранить изменения?"_s});
    EXPECT_EQ(commits, 1);
}

// A tick while a cancel's question is up does not save the work being dropped.
TEST_F(Autosave, aTickDuringTheCancelQuestionDoesNotSave)
{
    chooseManualSaving(cbUnchecked);
    module->SetPending(true);
    presenter.during = [this] { tick(); };
    presenter.addAnswer(IDNO);
    module->RollbackAction->Execute();
    EXPECT_EQ(shown(), QStringList {u"Отменить изменения?"_s});
    EXPECT_EQ(commits, 0);
    EXPECT_TRUE(module->CommitAction->Enabled());
}

} // namespace kiv::autosave_test
