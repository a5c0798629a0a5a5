/*
 * Answers questions about the running process: arguments, program path, user and environment. A
 * list set by setProgramArguments wins over the one from QCoreApplication; with neither, the list
 * holds just the target of /proc/self/exe. The parameter and path functions all follow this
 * choice, so setting a list changes the program folder as well.
 */
#include "platform/core/environment.h"

#include "platform/core/filepath.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace kiv {

namespace {

std::optional<QStringList> &explicitArguments()
{
    static std::optional<QStringList> arguments;
    return arguments;
}

QStringList arguments()
{
    if (explicitArguments())
        return *explicitArguments();
    if (QCoreApplication::instance())
        return QCoreApplication::arguments();
    return {QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()};
}

} // namespace

QString GetEnvironmentVariable(const QString &name)
{
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

void setProgramArguments(const QStringList &arguments)
{
    if (arguments.isEmpty())
        explicitArguments().reset();
    else
        explicitArguments() = arguments;
}

int ParamCount()
{
    // Element 0 is the program, so it is not counted; an empty list gives 0, not -1.
    return std::max(int(arguments().size()) - 1, 0);
}

QString ParamStr(int index)
{
    if (index == 0)
        return programPath();
    const QStringList list = arguments();
    return index > 0 && index < list.size() ? list.at(index) : QString();
}

QString programPath()
{
    if (!explicitArguments() && QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    const QStringList list = arguments();
    // A relative element 0 is resolved against the current directory at the time of the call.
    return list.isEmpty() ? QString() : ExpandFileName(list.first());
}

QString programFolder()
{
    return ExtractFilePath(programPath());
}

qint64 processId()
{
    return ::getpid();
}

QString userName()
{
    if (const passwd *entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace kiv
