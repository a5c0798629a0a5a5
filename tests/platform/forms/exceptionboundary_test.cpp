/*
 * Checks that exceptions thrown in slots, timers and other entry points stop at the boundary
 * instead of escaping into Qt's event code. `guarded` wraps a callable for a later connection,
 * while `guardEntryPoint` runs one at once; both pass the error to the application's handler. The
 * fixture installs a handler that collects messages, and the last test runs without one to see the
 * message box.
 */
#include "platform/core/varianttesting.h"
#include "platform/forms/answeringpresenter.h"
#include "platform/forms/exceptionboundary.h"

#include <QCoreApplication>
#include <QPushButton>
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
    // The handler captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { setApplicationExceptionHandler({}); }

    QStringList m_handled;
};

TEST_F(ExceptionBoundary, exceptionFromAClickedSlotReachesTheHandlerOnce)
{
    QPushButton button(u"Пуск"_s);
    button.setObjectName(u"runButton"_s);
    int after = 0;
    QObject::connect(&button, &QPushButton::clicked,
        guarded([](bool) { throw EConvertError(u"Неверное число"_s); }));
    // Connected second and therefore called second; it runs only if the first slot's exception
    // does not leave the wrapper.
    QObject::connect(&button, &QPushButton::clicked, [&] { ++after; });
    button.click();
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
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, guarded([] { Abort(); }));
    button.click();
    EXPECT_TRUE(m_handled.isEmpty());
}

TEST_F(ExceptionBoundary, foreignExceptionsArriveAsExceptions)
{
    guardEntryPoint([] { throw std::runtime_error("disk full"); });
    // An `int` carries no message, so a fixed text stands in for it, while the `runtime_error`
    // keeps its own.
    guardEntryPoint([] { throw 42; });
    EXPECT_EQ(m_handled, (QStringList {u"disk full"_s, u"Неизвестная ошибка"_s}));
}

TEST_F(ExceptionBoundary, anExceptionOfTheHandlerStopsThere)
{
    setApplicationExceptionHandler([](const Exception &) { throw EInvalidOperation(u"x"_s); });
    bool returned = false;
    guardEntryPoint([] { throw EConvertError(u"first"_s); });
    // Reached only if the exception thrown by the handler does not come out of `guardEntryPoint`.
    returned = true;
    EXPECT_TRUE(returned);
    setApplicationExceptionHandler([](const Exception &) { Abort(); });
    guardEntryPoint([] { throw EConvertError(u"second"_s); });
}

TEST(ExceptionBoundaryDefault, withoutAHandlerAnErrorBoxShowsTheMessage)
{
    // Answers the box with OK and records the request, so the test does not wait for a user.
    AnsweringPresenter presenter({IDOK});
    const ScopedMessagePresenter scope(presenter);
    guardEntryPoint([] { throw EConvertError(u"Неверная дата"_s); });
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_EQ(presenter.requests[0].text, u"Неверная дата"_s);
    EXPECT_EQ(presenter.requests[0].caption, QCoreApplication::applicationName());
    EXPECT_EQ(presenter.requests[0].flags, MB_OK | MB_ICONERROR);
}

} // namespace
} // namespace kiv
