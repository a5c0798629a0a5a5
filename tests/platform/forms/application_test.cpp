#include "platform/forms/kernel/formsstartup.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/ui/terminateapplication.h"
#include "support/probeform.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>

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
