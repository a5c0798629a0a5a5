#pragma once

#include <QString>

namespace kiv {

class IInterface;

// The application-server mode named by a connection text's "APPSERVER" value, by its first
// letter in any case: "S" 1, "D" 2, "L" 3; anything else, an empty value or no key 0.
int ParseAppServerMode(const QString &connectionText);
// Stores the mode of the text for the process (the shell calls it once at start).
void SetAppServerMode(const QString &connectionText);
int AppServerMode();
bool AppServerActive();
// Mode 1 or 2.
bool AppServerModeSD();
// The application-server object as a plain interface: nothing registers one, so always nil.
IInterface *AppServerAsInterface();
// Back to no mode (shut-down, tests).
void ResetAppServerMode();

} // namespace kiv
