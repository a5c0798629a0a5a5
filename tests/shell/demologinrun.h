#pragma once

#include "app/forms/runkivb.h"
#include "controls/kivdbtreeview.h"
#include "data/datasets/kivdshelpers.h"
#include "env/trootenv.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/kernel/formsstartup.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/ttimer.h"
#include "platform/ui/messagebox.h"
#include "shell/dialogs/kivopf.h"
#include "shell/frames/kivclnfr.h"
#include "shell/frames/kivgridfr.h"
#include "shell/modules/kivtreedm.h"
#include "shell/windows/kivbasef.h"
#include "shell/windows/kivbrowf.h"
#include "support/answeringpresenter.h"
#include "support/demodatabase.h"
#include "support/pgsession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace kiv::shelltest {

// The program as the binary runs it, its own application object included, on a private copy of
// the demo database, logged in through its panel (as "operator" unless `login` says otherwise);
// a second session watches what is committed. Keys and clicks go where a person's would.
class DemoLoginRun : public ::testing::Test
{
protected:
    DemoLoginRun()
    {
        DoneFormsLayer();
        InitRootEnv();
    }
    ~DemoLoginRun() override
    {
        DoneRootEnv();
        InitFormsLayer();
    }

    // Runs the program logged in; `act` gets the main window inside its event loop.
    void runLoggedIn(const std::function<void(TBrowForm *)> &act)
    {
        ASSERT_TRUE(demo.isReady());
        QList<QByteArray> arguments {
            "kivb", QByteArray::fromStdString(demo.connectionText()), login};
        arguments.append(extraArguments);
        std::vector<char *> argv;
        for (QByteArray &argument : arguments)
            argv.push_back(argument.data());
        QTimer::singleShot(0, [this, &act] {
            TBrowForm *form = BrowForm();
            if (!form) {
                Application()->Terminate();
                return;
            }
            if (atLoginPanel)
                atLoginPanel(form);
            press(form->OKBtn);
            loggedIn = Application()->Title().endsWith(QStringLiteral("@KIV"));
            if (loggedIn)
                act(form);
            if (BrowForm())
                Application()->Terminate();
        });
        EXPECT_EQ(RunKivb(int(argv.size()), argv.data()), 0);
        EXPECT_TRUE(loggedIn) << qPrintable(shown().join(u'\n'));
    }

    // The newest work window's frame.
    static TClientFrame *lastFrame()
    {
        return BrowserFrames().empty() ? nullptr
                                       : dynamic_cast<TClientFrame *>(BrowserFrames().back());
    }

    // The list frame "Перечень" the newest work window shows for the node, after going there.
    static TGridFrame *listFrameFor(int node)
    {
        TClientFrame *frame = lastFrame();
        if (!frame)
            return nullptr;
        frame->Perform(AMGotoObject, node, 0);
        QCoreApplication::processEvents();
        TTreeDM *dm = frame->TreeData();
        TWinControl *panel = dm ? dm->ContentPanel() : nullptr;
        return panel ? dynamic_cast<TGridFrame *>(panel->FindComponent(QStringLiteral("Перечень")))
                     : nullptr;
    }

    static TTreeNode *node(TCustomBrowFrame *frame, int key)
    {
        return frame->DBTreeView->FindNodeByKey(Variant(key));
    }
    // The user's click on a node, then what it queued (the object area's rebuild).
    static void click(TCustomBrowFrame *frame, TTreeNode *target)
    {
        frame->DBTreeView->treeWidget()->setCurrentItem(target->item());
        QCoreApplication::processEvents();
    }

    // Ctrl+Shift+Alt+Space; `choose` sets the dialog's controls; OK. False when no dialog showed.
    bool setOptions(TBrowForm *form, const std::function<void(TOpForm *)> &choose)
    {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            TOpForm *options = OpForm();
            opened = options && options->Visible();
            if (!opened)
                return;
            choose(options);
            press(options->OkBtn);
        });
        keys(form, Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        return opened;
    }
    // In the dialog: "Всегда сохранять транзакцию" off.
    bool switchToManualSaving(TBrowForm *form)
    {
        return setOptions(form, [](TOpForm *options) { press(options->AutosaveCB); });
    }

    // A demo list as the forms bind it, opened.
    static TDataSet *openList(TComponent *owner, const QString &name, const QString &listID)
    {
        TDataSet *made
            = CreateProcList(owner, name, listID, QStringLiteral(":FILTER, :ORDER"), {}, nullptr);
        made->Open();
        return made;
    }
    // The timer's handler, as its period would run it.
    static void tick(TTimer *timer) { timer->OnTimer()(timer); }

    static void press(TWinControl *control)
    {
        qobject_cast<QAbstractButton *>(control->Handle())->click();
    }
    // The keys where the focus is in the main window.
    static void keys(TBrowForm *form, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QApplication::setActiveWindow(form->Handle());
        QWidget *target
            = QApplication::focusWidget() ? QApplication::focusWidget() : form->Handle();
        QTest::keyClick(target, key, modifiers);
    }
    // A deferred check of this copy, through the owner's session: a COMMIT with a counterparty in
    // the town "Нигде" fails with "город Нигде не принимается" until the trigger
    // "проверка_города" is dropped.
    static void refuseTownNowhereAtCommit(kivtest::PgSession &owner)
    {
        owner.query("create function отказ_города() returns trigger language plpgsql as $$ "
                    "begin if new.town = 'Нигде' then raise exception 'город Нигде не "
                    "принимается'; end if; return new; end $$");
        owner.query("create constraint trigger проверка_города after update on counterparties "
                    "deferrable initially deferred for each row execute function отказ_города()");
    }
    // The texts of the messages shown so far.
    QStringList shown() const
    {
        QStringList texts;
        for (const AnsweringPresenter::Request &request : presenter.requests)
            texts.append(request.text);
        return texts;
    }

    kivtest::DemoDatabase demo;
    kivtest::PgSession watcher {demo.pgConnectionText()};
    AnsweringPresenter presenter;
    ScopedMessagePresenter scoped {presenter};
    bool loggedIn = false;
    // Program parameters after the login ("DEBUG=Y").
    QList<QByteArray> extraArguments;
    // The user and password the panel is filled with.
    QByteArray login = "operator/demo123";
    // Looks at the main window before OK is pressed on its login panel.
    std::function<void(TBrowForm *)> atLoginPanel;
};

} // namespace kiv::shelltest
