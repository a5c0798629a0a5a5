#include "app/forms/runkivb.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivlog.h"
#include "platform/classes/findglobalcomponent.h"
#include "platform/forms/formsstartup.h"
#include "platform/forms/tapplication.h"
#include "platform/forms/tbuttoncontrol.h"
#include "platform/forms/tcustomcombobox.h"
#include "platform/forms/tcustomedit.h"
#include "platform/ui/messagebox.h"
#include "shell/kivbrowf.h"
#include "shell/kivmdm.h"
#include "support/answeringpresenter.h"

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
};

// The program as the binary runs it, over the test's own QApplication (the forms layer of the
// test main is shut down around it): once its loop runs, what it shows is noted and Cancel on
// the login panel ends it.
class RunKivb : public ::testing::Test
{
protected:
    RunKivb() { DoneFormsLayer(); }
    ~RunKivb() override { InitFormsLayer(); }

    int run(QList<QByteArray> arguments, Seen &seen)
    {
        arguments.prepend("kivb");
        std::vector<char *> argv;
        for (QByteArray &argument : arguments)
            argv.push_back(argument.data());
        QTimer::singleShot(0, [&seen] {
            TBrowForm *form = BrowForm();
            seen.window = form != nullptr;
            if (!form)
                return Application()->Terminate();
            seen.title = Application()->Title();
            seen.caption = form->Caption();
            seen.user = form->UserNameComboBox->Text();
            seen.password = form->PasswordEdit->Text();
            seen.debugLogging = IsDebugLogging();
            seen.mainForm = Application()->MainForm() == form;
            seen.imageModule = FindGlobalComponent(u"KIVMainDM"_s) != nullptr;
            seen.mainModule = MainDM() != nullptr;
            form->CancelBtn->Click();
        });
        return kiv::RunKivb(int(argv.size()), argv.data());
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
    EXPECT_TRUE(presenter.requests.isEmpty());
    // Everything the run set up is gone.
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

} // namespace kiv::runkivb_test
