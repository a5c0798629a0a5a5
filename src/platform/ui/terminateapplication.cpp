#include "platform/ui/terminateapplication.h"

#include <QCoreApplication>

namespace kiv {

namespace {

std::function<void()> &installed()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void TerminateApplication()
{
    if (const std::function<void()> &hook = installed())
        hook();
    else
        QCoreApplication::quit();
}

void setTerminateHook(std::function<void()> hook)
{
    installed() = std::move(hook);
}

} // namespace kiv
