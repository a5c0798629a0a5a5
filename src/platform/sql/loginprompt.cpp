/*
 * Keeps one login prompt handler for the whole process; setting replaces it, reading returns a
 * reference to it.
 */
#include "platform/sql/loginprompt.h"

namespace kiv {
namespace {

LoginPromptHandler &installedHandler()
{
    static LoginPromptHandler handler;
    return handler;
}

} // namespace

void setLoginPromptHandler(LoginPromptHandler handler)
{
    installedHandler() = std::move(handler);
}

const LoginPromptHandler &loginPromptHandler()
{
    return installedHandler();
}

} // namespace kiv
