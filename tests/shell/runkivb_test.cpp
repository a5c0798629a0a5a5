#include "app/forms/runkivb.h"
#include "data/registry/tkivdesclist.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivlog.h"
#include "platform/classes/findglobalcomponent.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tcustomcombobox.h"
#include "platform/forms/controls/tcustomedit.h"
#include "platform/forms/kernel/formsstartup.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/sql/loginprompt.h"
#include "platform/ui/messagebox.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "script/declarations/trootcls.h"
#include "shell/modules/kivmdm.h"
#include "shell/windows/kivbasef.h"
#include "shell/windows/kivbrowf.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"
#include "support/demodatabase.h"

#include <QAbstractButton>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace kiv::runkivb_test {
using namespace Qt::StringLiterals;

// What the program showed once its event loop ran.
struct Seen
{
    bool window = false;
    QString title;
    QString caption;
    QString user;
    QString password;
    bool debugLogging = false;
    bool mainForm = false;
    bool imageModule = false;
    bool mainModule = false;
    bool loginPrompt = false;
};

// The program as the binary runs it, over the test's own QApplication (the forms layer of the
// test main is shut down around it): once its loop runs, what it shows is noted and Cancel on
// the login panel ends it.
class RunKivb : public ::testing::Test
{
protected:
    RunKivb() { DoneFormsLayer(); }
    ~RunKivb() override { InitFormsLayer(); }

    // Runs the program with the arguments; once its loop runs, act is called with the main
    // window (the run is ended when there is none).
    int runWith(QList<QByteArray> arguments, const std::function<void(TBrowForm *)> &act)
    {
        arguments.prepend("kivb");
        std::vector<char *> argv;
        for (QByteArray &argument : arguments)
            argv.push_back(argument.data());
        QTimer::singleShot(0, [&act] {
            if (TBrowForm *form = BrowForm()) {
                act(form);
                // Cancel ends the run only while the login panel shows; a work window puts the
                // panel away.
                if (BrowForm() && !BrowForm()->FormPanel->Visible())
                    Application()->Terminate();
            } else {
                Application()->Terminate();
            }
        });
        return kiv::RunKivb(int(argv.size()), argv.data());
    }

    int run(const QList<QByteArray> &arguments, Seen &seen)
    {
        return runWith(arguments, [&seen](TBrowForm *form) {
            seen.window = true;
            seen.title = Application()->Title();
            seen.caption = form->Caption();
            seen.user = form->UserNameComboBox->Text();
            seen.password = form->PasswordEdit->Text();
            seen.debugLogging = IsDebugLogging();
            seen.mainForm = Application()->MainForm() == form;
            seen.imageModule = FindGlobalComponent(u"KIVMainDM"_s) != nullptr;
            seen.mainModule = MainDM() != nullptr;
            seen.loginPrompt = bool(loginPromptHandler());
            form->CancelBtn->Click();
        });
    }

    AnsweringPresenter presenter;
    ScopedMessagePresenter scoped {presenter};
};

TEST_F(RunKivb, startsAtTheLoginPanelWithBothBoxesFilledAndCancelEndsIt)
{
    Seen seen;
    EXPECT_EQ(
        run({"Protocol=postgresql-8;HostName=127.0.0.1;Database=kivb_demo", "operator/demo123"},
            seen),
        0);
    EXPECT_TRUE(seen.window);
    EXPECT_EQ(seen.title, u"KIV"_s);
    EXPECT_EQ(seen.caption, u"Идентификация пользователя"_s);
    EXPECT_EQ(seen.user, u"operator"_s);
    EXPECT_EQ(seen.password, u"demo123"_s);
    EXPECT_TRUE(seen.mainForm);
    EXPECT_TRUE(seen.imageModule);
    EXPECT_TRUE(seen.mainModule);
    EXPECT_TRUE(seen.loginPrompt) << "a \"?\" password is asked in the shell's dialog";
    EXPECT_TRUE(presenter.requests.isEmpty());
    // Everything the run set up is gone.
    EXPECT_FALSE(loginPromptHandler());
    EXPECT_EQ(Application(), nullptr);
    EXPECT_EQ(BrowForm(), nullptr);
    EXPECT_EQ(MainDM(), nullptr);
}

TEST_F(RunKivb, debugTextsGoToTheLogOnlyForDebugExactlyY)
{
    struct Case
    {
        const char *name;
        QList<QByteArray> arguments;
        bool logging;
    };
    const Case cases[] {
        {"DEBUG=Y", {"DEBUG=Y", "u/p"}, true},
        {"after the connection text", {"Protocol=postgresql-8", "DEBUG=Y"}, true},
        {"lower case", {"DEBUG=y"}, false},
        {"N", {"DEBUG=N"}, false},
        {"empty", {"DEBUG="}, false},
        {"none", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        EXPECT_EQ(run(c.arguments, seen), 0);
        EXPECT_TRUE(seen.window);
        EXPECT_EQ(seen.debugLogging, c.logging);
        EXPECT_FALSE(IsDebugLogging()) << "undone at shut-down";
    }
}

// A factory that fails: the main window cannot prepare its commit query.
class TFailingDataSets : public TComponent, public IrDataSets
{
    KIV_CLASS(TFailingDataSets, TComponent)

public:
    static void describe(ClassBuilder<TFailingDataSets> &c) { c.implements<IrDataSets>(); }
    TDataSet *CreateDataSet(TDataSetKind, TObject *, TComponent *) override
    {
        throw EDatabaseError(u"фабрика отказала"_s);
    }

protected:
    using TComponent::TComponent;
};

TEST_F(RunKivb, aFailureWhileTheWindowIsMadeIsShownAndTheRunEndsWithZero)
{
    // The run takes the environment published before it, with this factory in it.
    InitRootEnv();
    OwnedPtr<TFailingDataSets> factory(TFailingDataSets::Create(nullptr));
    RootEnv()->setService<IrDataSets>(factory.get());
    QByteArray name("kivb");
    char *argv[] {name.data()};
    EXPECT_EQ(kiv::RunKivb(1, argv), 0);
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_EQ(presenter.requests[0].text, u"фабрика отказала"_s);
    EXPECT_EQ(presenter.requests[0].caption, u"Внимание!"_s);
    EXPECT_EQ(BrowForm(), nullptr);
    EXPECT_EQ(MainDM(), nullptr);
    factory.reset();
    DoneRootEnv();
}

// The program on the demo database, as a person starts it: the connection text, the debug switch
// and a demo user on the command line. A wrong password is refused with the attention text; the
// right one logs in and the main window opens the work window as a root of the program's
// application object; the user check's select goes to the diagnostic log with its duration.
class DbRunKivb : public RunKivb
{
protected:
    DbRunKivb() { InitRootEnv(); }
    ~DbRunKivb() override { DoneRootEnv(); }

    // Clicks the widget, so that a failure reaches the program's exception handler.
    static void press(TButton *button)
    {
        qobject_cast<QAbstractButton *>(button->Handle())->click();
    }

    QTemporaryDir folder;
    DiagnosticLog log {[this] { return folder.path(); }};
    ScopedDiagnosticLog scopedLog {log};
};

TEST_F(DbRunKivb, aDemoUserLogsInThroughThePanelsButton)
{
    const QByteArray connection = kivtest::demoConnectionText().c_str();
    ASSERT_FALSE(connection.isEmpty());
    struct Step
    {
        QString title;
        QString caption;
        int requests = 0;
        int failures = 0;
    };
    Step refused;
    Step accepted;
    QStringList opened;
    const int code = runWith({connection, "DEBUG=Y", "operator/demo124"}, [&](TBrowForm *form) {
        press(form->OKBtn);
        refused = {Application()->Title(), form->Caption(), int(presenter.requests.size()),
            form->FailureCount()};
        form->PasswordEdit->SetText(u"demo123"_s);
        press(form->OKBtn);
        accepted = {Application()->Title(), form->Caption(), int(presenter.requests.size()),
            form->FailureCount()};
        // The login opened the work window as a root; the main window's "new window" opens
        // another. Each root as "sender script list master".
        TKIVApp *app = KIVAppIfAny();
        form->Perform(AMOpenWorkWindow, 0, 0);
        for (int i = 0; app && i < app->RootCount(); ++i) {
            TKIVRoot *root = app->Root(i);
            auto *sender = dynamic_cast<TComponent *>(root->MasterSender());
            opened.append(
                u"%1 %2 %3 %4"_s.arg(sender ? sender->Name() : u"nil"_s, root->MasterScriptID(),
                    root->MasterListID(), root->MasterField() ? u"master"_s : u"nil"_s));
        }
        press(form->CancelBtn);
    });
    EXPECT_EQ(code, 0);
    QStringList shown;
    for (const AnsweringPresenter::Request &request : presenter.requests)
        shown.append(request.text);
    ASSERT_EQ(refused.requests, 1) << qPrintable(shown.join(u'\n'));
    EXPECT_EQ(presenter.requests[0].text, u"Пользователь или пароль не определен!"_s);
    EXPECT_EQ(refused.title, u"KIV"_s);
    EXPECT_EQ(refused.caption, u"Идентификация пользователя"_s);
    EXPECT_EQ(refused.failures, 1);
    EXPECT_EQ(accepted.title, u"operator@KIV"_s);
    // The work window the login opened names the window after the tree's root.
    EXPECT_EQ(accepted.caption, u"Демонстрационная база"_s);
    EXPECT_EQ(accepted.requests, 1) << qPrintable(shown.join(u'\n'));
    EXPECT_EQ(opened, QStringList(2, u"BrowForm .Дерево дерево_элемент nil"_s));

    QFile file(log.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(log.fileName());
    const QString text = QString::fromUtf8(file.readAll());
    const QString before
        = u"before ActiveQuery.DoBeforeOpen: SELECT * FROM XP_USER(:UNAME, :UPASS, :ID, :LICNAME)"_s;
    EXPECT_EQ(text.count(before), 4) << "two checks, each opened and timed\n" << qPrintable(text);
    const QRegularExpression timed(
        QRegularExpression::escape(before) + uR"(\s*\( duration = \d+,\d{3}s\))"_s);
    EXPECT_EQ(text.count(timed), 2) << qPrintable(text);
    EXPECT_FALSE(text.contains(u"demo123"_s)) << "no password in the log";
}

// The first login loads the demo's setup into the registry and the application object's script
// sources and compiles the packages; a second login in the same process adds no source.
TEST_F(DbRunKivb, theFirstLoginLoadsTheDemoSetupOnce)
{
    const QByteArray connection = kivtest::demoConnectionText().c_str();
    ASSERT_FALSE(connection.isEmpty());
    QString title;
    QStringList lists;
    int sources = 0;
    int sourcesAgain = -1;
    Variant square;
    Variant net;
    const int code = runWith({connection, "operator/demo123"}, [&](TBrowForm *form) {
        press(form->OKBtn);
        title = Application()->Title();
        for (const char16_t *name : {u"документы", u"контрагенты", u"единицы"})
            if (DescLists()->FindList(QString::fromUtf16(name)))
                lists << QString::fromUtf16(name);
        TKIVApp *app = KIVAppIfAny();
        sources = app ? app->SourceCount() : -1;
        // The packages' routines are compiled into the root class.
        RootCls()->CalcFormula(square, u"ДемоКвадрат(7)"_s);
        RootCls()->CalcFormula(net, u"БезНДС(1200)"_s);
        press(form->OKBtn);
        sourcesAgain = app ? app->SourceCount() : -1;
        press(form->CancelBtn);
    });
    EXPECT_EQ(code, 0);
    QStringList shown;
    for (const AnsweringPresenter::Request &request : presenter.requests)
        shown.append(request.text);
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(u'\n'));
    EXPECT_EQ(title, u"operator@KIV"_s);
    EXPECT_EQ(lists, (QStringList {u"документы"_s, u"контрагенты"_s, u"единицы"_s}));
    EXPECT_EQ(sources, 1);
    EXPECT_EQ(square.toInt(), 49);
    EXPECT_DOUBLE_EQ(net.toDouble(), 1000);
    EXPECT_EQ(sourcesAgain, 1);
}

} // namespace kiv::runkivb_test
