#include "foundation/kivlog.h"
#include "foundation/kivmsg.h"
#include "platform/forms/kernel/formsstartup.h"
#include "platform/forms/kernel/tapplication.h"
#include "support/answeringpresenter.h"
#include "support/probeform.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The foundation's question after an error, asked in a run of the forms layer: its No ends the
// program through the application object. The run is started again afterwards, and the log
// goes to a temporary folder.
class AskContinueInAFormsRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        registerProbes();
        probeLog().clear();
        Application()->CreateForm(m_main);
    }
    void TearDown() override
    {
        DoneFormsLayer();
        InitFormsLayer();
    }

    QString logText() const
    {
        QFile file(m_log.fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_folder;
    DiagnosticLog m_log {[this] { return m_folder.path(); }};
    ScopedDiagnosticLog m_scopedLog {m_log};
    TProbeForm *m_main = nullptr;
};

TEST_F(AskContinueInAFormsRun, answeredNoTerminatesAndRunReturnsAtOnce)
{
    AnsweringPresenter presenter({IDNO});
    const ScopedMessagePresenter scope(presenter);
    const Exception error(u"Нет связи с сервером"_s);
    EXPECT_FALSE(Application()->Terminated());
    EXPECT_EQ(AskContinue(u"Отчёт"_s, &error), IDNO);
    EXPECT_TRUE(Application()->Terminated());
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_EQ(presenter.requests[0].operation, AnsweringPresenter::Operation::MessageBox);
    EXPECT_EQ(presenter.requests[0].flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_TRUE(presenter.requests[0].text.contains(u"Нет связи с сервером"_s));
    EXPECT_TRUE(logText().contains(u"(36 -> 7)"_s)) << logText().toStdString();
    // Should Run not see the request, closing the main form ends it and the test fails.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [this] {
        ADD_FAILURE() << "Run did not return at once";
        m_main->Close();
    });
    guard.start(5000);
    Application()->Run();
    EXPECT_TRUE(guard.isActive());
}

TEST_F(AskContinueInAFormsRun, answeredNoInsideAModalFormEndsItsLoop)
{
    AnsweringPresenter presenter({IDNO});
    const ScopedMessagePresenter scope(presenter);
    OwnedPtr<TProbeForm> modal(TForm::CreateNew<TProbeForm>(nullptr));
    int answer = 0;
    QTimer::singleShot(0, [&] {
        const Exception error(u"Сбой"_s);
        answer = AskContinue(u"Расчёт"_s, &error);
    });
    // The guard dies with the test, so it cannot fire into a later one.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&modal] {
        ADD_FAILURE() << "the modal loop went on";
        modal->SetModalResult(mrAbort);
    });
    guard.start(5000);
    modal->ShowModal();
    EXPECT_EQ(answer, IDNO);
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_FALSE(modal->Visible());
}

TEST_F(AskContinueInAFormsRun, answeredYesGoesOn)
{
    AnsweringPresenter presenter({IDYES});
    const ScopedMessagePresenter scope(presenter);
    EXPECT_EQ(AskContinue(u"Отчёт"_s, nullptr), IDYES);
    EXPECT_FALSE(Application()->Terminated());
}

} // namespace
} // namespace kiv
