/*
 * Throws from slots, from a timer and from directly guarded calls, and checks that nothing
 * escapes: the application's handler gets each error as an Exception, while Abort() ends without a
 * report. The fixture installs a handler that appends messages to m_handled, and removes it after
 * the test. WarningCapture collects Qt's warnings for the case where the handler itself throws,
 * and the last test runs without a handler, so the message goes to the installed message
 * presenter.
 */
#include "platform/core/varianttesting.h"
#include "platform/ui/exceptionboundary.h"
#include "support/answeringpresenter.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>
#include <stdexcept>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Records what reaches the application's handler.
class ExceptionBoundary : public testing::Test
{
protected:
    void SetUp() override
    {
        setApplicationExceptionHandler(
            [this](const Exception &e) { m_handled.append(e.message()); });
    }
    // The handler captures this, so it must be gone before the fixture is destroyed.
    void TearDown() override { setApplicationExceptionHandler({}); }

    QStringList m_handled;
};

TEST_F(ExceptionBoundary, exceptionFromASlotReachesTheHandlerOnceAndLaterSlotsStillRun)
{
    auto *sender = new QObject;
    QObject *received = nullptr;
    int after = 0;
    // The QObject destructor emits destroyed, so delete runs both slots synchronously, in the
    // order they were connected. An exception that got past guarded would leave a destructor and
    // end the process.
    QObject::connect(sender, &QObject::destroyed, guarded([&](QObject *gone) {
        received = gone;
        throw EConvertError(u"Неверное число"_s);
    }));
    QObject::connect(sender, &QObject::destroyed, [&] { ++after; });
    delete sender;
    // Holds only if guarded passes the signal's argument on to the wrapped slot.
    EXPECT_EQ(received, sender);
    EXPECT_EQ(m_handled, QStringList {u"Неверное число"_s});
    EXPECT_EQ(after, 1);
}

TEST_F(ExceptionBoundary, exceptionFromATimerReachesTheHandlerAndTheLoopGoesOn)
{
    QTimer::singleShot(0, guarded([] { throw EDatabaseError(u"Нет связи"_s); }));
    bool later = false;
    QTimer::singleShot(0, [&] { later = true; });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_handled, QStringList {u"Нет связи"_s});
    EXPECT_TRUE(later);
}

TEST_F(ExceptionBoundary, abortEndsSilently)
{
    auto *sender = new QObject;
    bool ran = false;
    QObject::connect(sender, &QObject::destroyed, guarded([&] {
        // Set before Abort(), so an empty m_handled means a silent end and not a slot that never
        // ran.
        ran = true;
        Abort();
    }));
    delete sender;
    EXPECT_TRUE(ran);
    EXPECT_TRUE(m_handled.isEmpty());
}

TEST_F(ExceptionBoundary, foreignExceptionsArriveAsExceptions)
{
    guardEntryPoint([] { throw std::runtime_error("disk full"); });
    // An int carries no text, so a fixed message stands in for it; the runtime_error above keeps
    // its what() text.
    guardEntryPoint([] { throw 42; });
    EXPECT_EQ(m_handled, (QStringList {u"disk full"_s, u"Неизвестная ошибка"_s}));
}

// Collects Qt's warnings while it lives.
class WarningCapture
{
public:
    WarningCapture() { m_previous = qInstallMessageHandler(&WarningCapture::collect); }
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    WarningCapture(const WarningCapture &) = delete;
    WarningCapture &operator=(const WarningCapture &) = delete;

    // Qt takes a plain function pointer as message handler, which can't capture an object, so the
    // lines are static. They outlive each capture, and a test has to clear them first.
    static QStringList &lines()
    {
        static QStringList collected;
        return collected;
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg)
            lines().append(text);
    }

    QtMessageHandler m_previous;
};

TEST_F(ExceptionBoundary, anExceptionOfTheHandlerStopsThereWithAWarning)
{
    WarningCapture::lines().clear();
    const WarningCapture capture;
    setApplicationExceptionHandler([this](const Exception &e) {
        m_handled.append(e.message());
        throw EInvalidOperation(u"handler broke"_s);
    });
    // The handler records "first" and then throws; the second exception must end inside
    // guardEntryPoint, leaving one warning with its text.
    guardEntryPoint([] { throw EConvertError(u"first"_s); });
    EXPECT_EQ(m_handled, QStringList {u"first"_s});
    EXPECT_EQ(WarningCapture::lines(), QStringList {u"Exception handler failed: handler broke"_s});

    // An abort from the handler ends silently, and the boundary keeps working after both.
    setApplicationExceptionHandler([this](const Exception &e) {
        m_handled.append(e.message());
        Abort();
    });
    guardEntryPoint([] { throw EConvertError(u"second"_s); });
    EXPECT_EQ(m_handled, (QStringList {u"first"_s, u"second"_s}));
    // Still the one warning from the first handler: the abort added none.
    EXPECT_EQ(WarningCapture::lines().size(), 1);
}

TEST(ExceptionBoundaryDefault, withoutAHandlerAnErrorBoxShowsTheMessage)
{
    AnsweringPresenter presenter({IDOK});
    const ScopedMessagePresenter scope(presenter);
    // No fixture and so no handler here; the error takes the default path to the presenter.
    guardEntryPoint([] { throw EConvertError(u"Неверная дата"_s); });
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_EQ(presenter.requests[0].text, u"Неверная дата"_s);
    EXPECT_EQ(presenter.requests[0].caption, QCoreApplication::applicationName());
    EXPECT_EQ(presenter.requests[0].flags, MB_OK | MB_ICONERROR);
}

} // namespace
} // namespace kiv
