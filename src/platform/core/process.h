#pragma once

#include <QString>
#include <QStringList>

namespace kiv {

enum class ProcessWait {
    UntilExit, // returns the exit code
    NoWait, // returns 0 once the program has started
};

// Starts the program (found through PATH when the name has no "/") with the arguments exactly as
// given: no shell splits or expands them. An empty working folder keeps the current one. A
// program killed by a signal gives 128 + the signal number. A failure to start raises EOSError
// `Failed to execute "%s", error code: %d` with the operating system's error number.
int ExecuteProcess(const QString &program, const QStringList &arguments,
    const QString &workingFolder = QString(), ProcessWait wait = ProcessWait::UntilExit);

// Runs a command line through "sh -c": the one service that hands text to a shell, for commands
// whose text is written as a shell command by the user who runs them.
int ExecuteShellCommand(const QString &commandLine, const QString &workingFolder = QString(),
    ProcessWait wait = ProcessWait::UntilExit);

} // namespace kiv
