#pragma once

#include <QString>

#include <functional>

namespace kiv {

// Asks for the user name and password before a connect that needs them (a password "?" in the
// connection text). Answers false when the user cancels; the connect then raises EAbort.
using LoginPromptHandler
    = std::function<bool(const QString &database, QString &user, QString &password)>;

// The shell installs its login dialog here, tests a fixed answer. An empty handler removes it.
void setLoginPromptHandler(LoginPromptHandler handler);
const LoginPromptHandler &loginPromptHandler();

} // namespace kiv
