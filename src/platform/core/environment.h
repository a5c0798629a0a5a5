#pragma once

#include <QString>
#include <QStringList>

namespace kiv {

// Empty when the variable is not set.
QString GetEnvironmentVariable(const QString &name);

// The command line: by default the application's arguments; main() or a test may set the list
// (element 0 is the program path). An empty list returns to the application's arguments.
void setProgramArguments(const QStringList &arguments);
int ParamCount();
// 0 gives the program path; an index outside 0 .. ParamCount() gives "".
QString ParamStr(int index);

// The running program's absolute path and its folder (up to and including the last "/").
QString programPath();
QString programFolder();

qint64 processId();
// The login name of the effective user; USER when the password database has no entry.
QString userName();

} // namespace kiv
