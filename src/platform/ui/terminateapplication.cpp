/*
 * Routes a request to end the run to one process-wide callback, kept in a function-local static so
 * that it exists before its first use.
 */
#include "platform/ui/terminateapplication.h"

#include <QCoreApplication>

namespace kiv {

namespace {

std::function<void()> &installedTerminateHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void TerminateApplication()
{
    if (const std::function<void()> &hook = installedTerminateHook())
        hook();
    else
        QCoreApplication::quit();
}

void setTerminateHook(std::function<void()> hook)
{
    installedTerminateHook() = std::move(hook);
}

} // namespace kiv
