#pragma once

#include <string>

namespace kiv {

// The system's own message texts (strerror and so qt_error_string in file messages, libpq's
// words for a refused connection or a lost server) follow LC_MESSAGES, which Qt's application
// object takes from the environment: on a German machine they came in German inside the
// program's Russian messages. Switches LC_MESSAGES to an installed Russian locale and answers
// the one it replaced; "" (nothing changed) where no Russian locale is installed.
std::string UseRussianSystemMessages();
// Puts back what UseRussianSystemMessages answered; "" does nothing.
void RestoreSystemMessages(const std::string &previous);

} // namespace kiv
