/*
 * Turns the exception in flight at an entry point into one call of the installed handler, or an
 * error box when there is none; EAbort is swallowed.
 */
#include "platform/ui/exceptionboundary.h"

#include "platform/ui/messagebox.h"

#include <QCoreApplication>
#include <QtDebug>

#include <exception>

namespace kiv {

namespace {

ApplicationExceptionHandler &installed()
{
    // Built on first use, so that a handler set during static initialization finds it ready.
    static ApplicationExceptionHandler handler;
    return handler;
}

void showError(const Exception &e)
{
    MessageBox(e.message(), QCoreApplication::applicationName(), MB_OK | MB_ICONERROR);
}

void deliver(const Exception &e)
{
    const ApplicationExceptionHandler &handler = installed();
    if (handler)
        handler(e);
    else
        showError(e);
}

} // namespace

void setApplicationExceptionHandler(ApplicationExceptionHandler handler)
{
    installed() = std::move(handler);
}

void HandleException() noexcept
{
    // The outer try takes what the handler itself raises: an exception leaving a noexcept function
    // ends the program.
    try {
        try {
            // Rethrows the exception in flight to sort it by type; without one, the program ends.
            throw;
        } catch (const EAbort &) {
            return;
        } catch (const Exception &e) {
            deliver(e);
        } catch (const std::exception &e) {
            deliver(Exception(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            deliver(Exception(QStringLiteral("Неизвестная ошибка")));
        }
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        qWarning("Exception handler failed: %s", e.what());
    } catch (...) {
        qWarning("Exception handler failed");
    }
}

} // namespace kiv
