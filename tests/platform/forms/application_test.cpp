#include "platform/forms/kernel/formsstartup.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/ui/terminateapplication.h"
#include "support/probeform.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>

#include <csignal>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Tests that end the application object's run start the forms layer again after them.
class ApplicationRun : public ::testing::Test
{
protected:
    void TearDown() override
    {
        DoneFormsLayer();
        InitFormsLayer();
    }
};

TEST(Application, qtsOwnButtonsSpeakRussianAfterStartUp)
{
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove(u'&'), u"Да"_s);
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text().remove(u'&'), u"Нет"_s);
}

// Regression: every window title, message boxes included, carried " — KIV": the title was kept
// as Qt's display name, which the window system appends to the title of every window. The
// display name stays unset (Qt then answers the application's name for it).
TEST(Application, theTitleReachesNoWindowTitle)
{
    TApplication *application = Application();
    for (const QString &title : {u"KIV"_s, u"operator@KIV"_s}) {
        SCOPED_TRACE(qPrintable(title));
        application->SetTitle(title);
        EXPECT_EQ(application->Title(), title);
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    }
    application->SetTitle(QString());
    EXPECT_EQ(application->Title(), QCoreApplication::applicationName()) << "unset: the name";
}

TEST(Application, haltClampsTheExitCode)
{
    EXPECT_EXIT(Halt(300), ::testing::ExitedWithCode(255), "");
    EXPECT_EXIT(Halt(7), ::testing::ExitedWithCode(7), "");
}

TEST(Application, screenFormsFollowTheOrderOfActivation)
{
    registerProbes();
    OwnedPtr<TProbeForm> first(TForm::CreateNew<TProbeForm>(nullptr));
    OwnedPtr<TProbeForm> second(TForm::CreateNew<TProbeForm>(nullptr));
    first->SetName(u"First"_s);
    second->SetName(u"Second"_s);
    first->Show();
    second->Show();
    // Showing asks for activation too; let that settle first.
    QCoreApplication::processEvents();
    TScreen *screen = Screen();
    const auto order = [&] {
        QStringList names;
        for (int i = 0; i < screen->FormCount(); ++i) {
            if (screen->Forms(i) == first.get() || screen->Forms(i) == second.get())
                names.append(screen->Forms(i)->Name());
        }
        return names;
    };
    for (TProbeForm *form : {first.get(), second.get(), first.get()}) {
        SCOPED_TRACE(form->Name().toStdString());
        QApplication::setActiveWindow(form->Handle());
        QCoreApplication::processEvents();
        EXPECT_EQ(screen->ActiveForm(), form);
        EXPECT_EQ(order().first(), form->Name());
    }
    EXPECT_EQ(order(), (QStringList {u"First"_s, u"Second"_s}));
}

TEST_F(ApplicationRun, terminateBeforeRunMakesRunReturnAtOnce)
{
    registerProbes();
    TProbeForm *main = nullptr;
    Application()->CreateForm(main);
    // What AskContinue's No does from the headless layers.
    TerminateApplication();
    EXPECT_TRUE(Application()->Terminated());
    Application()->Run();
    EXPECT_TRUE(Application()->Terminated());
}

// The session manager as a test drives it: whether the program may ask, and what it was told.
struct RecordingSessionEnd : ISessionEnd
{
    bool interaction = false;
    int asked = 0;
    int cancelled = 0;
    int released = 0;
    bool allowsInteraction() override
    {
        ++asked;
        return interaction;
    }
    void cancel() override { ++cancelled; }
    void release() override { ++released; }
};

// The desktop session's end asks the main form as the user's close does: its refusal (the
// question's "Отмена") cancels the end; without interaction allowed nothing is asked. The form
// stays open either way: the session's quit ends the program later.
TEST_F(ApplicationRun, theSessionsEndAsksTheMainFormWhereTheManagerLetsIt)
{
    registerProbes();
    TProbeForm *main = nullptr;
    Application()->CreateForm(main);
    main->OnCloseQuery = MakeMethod<&TProbeForm::FormCloseQuery>(main);
    main->OnClose = MakeMethod<&TProbeForm::FormClose>(main);
    const struct
    {
        const char *name;
        bool interaction;
        bool formAgrees;
        bool agreed;
        QStringList log;
        int cancelled;
        int released;
    } cases[] = {
        {"asked, the user agrees", true, true, true, {u"closequery"_s}, 0, 1},
        {"asked, the user cancels", true, false, false, {u"closequery"_s}, 1, 1},
        {"no interaction: nothing asked", false, false, true, {}, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        probeLog().clear();
        main->allowClose = c.formAgrees;
        RecordingSessionEnd session;
        session.interaction = c.interaction;
        EXPECT_EQ(Application()->QueryEndSession(session), c.agreed);
        EXPECT_EQ(probeLog(), c.log);
        EXPECT_EQ(session.cancelled, c.cancelled);
        EXPECT_EQ(session.released, c.released);
        EXPECT_FALSE(Application()->Terminated());
        EXPECT_FALSE(Application()->EndingWithoutAsking());
    }
}

// Ended from outside, the program closes its main form as the user's close would (its OnClose
// runs: the shell frees its windows and connections there) but asks nothing, even where the
// form would refuse.
TEST_F(ApplicationRun, anEndFromOutsideClosesTheMainFormWithoutAsking)
{
    registerProbes();
    const struct
    {
        const char *name;
        std::function<void()> end;
    } cases[] = {
        {"SIGTERM", [] { std::raise(SIGTERM); }},
        {"the session's quit",
            [] {
                QEvent quit(QEvent::Quit);
                EXPECT_TRUE(QCoreApplication::sendEvent(QCoreApplication::instance(), &quit));
            }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TProbeForm *main = nullptr;
        Application()->CreateForm(main);
        main->OnCloseQuery = MakeMethod<&TProbeForm::FormCloseQuery>(main);
        main->OnClose = MakeMethod<&TProbeForm::FormClose>(main);
        main->allowClose = false;
        probeLog().clear();
        {
            const SessionEndHandling handling;
            c.end();
            QCoreApplication::processEvents();
            EXPECT_TRUE(Application()->EndingWithoutAsking());
            EXPECT_TRUE(Application()->Terminated());
            Application()->Run();
        }
        EXPECT_EQ(probeLog(), QStringList {u"close"_s});
        // The next case gets an application of its own.
        DoneFormsLayer();
        InitFormsLayer();
        registerProbes();
    }
}

TEST(Application, startUpAndShutDownTwiceLeaveOneApplicationAndScreenEachTime)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        DoneFormsLayer();
        EXPECT_EQ(Application(), nullptr);
        EXPECT_EQ(Screen(), nullptr);
        EXPECT_EQ(GetClass(u"TPanel"_s), nullptr);
        InitFormsLayer();
        InitFormsLayer();
        ASSERT_NE(Application(), nullptr);
        ASSERT_NE(Screen(), nullptr);
        EXPECT_NE(GetClass(u"TPanel"_s), nullptr);
        // Forms the application owns go with it.
        registerProbes();
        TProbeForm *owned = nullptr;
        Application()->CreateForm(owned);
        EXPECT_EQ(Application()->MainForm(), owned);
    }
    flushDeletes();
}

} // namespace
} // namespace kiv
