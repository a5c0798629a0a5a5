#include "platform/core/process.h"

#include "platform/core/exceptions.h"
#include "platform/core/servicemessages.h"

#include <QFile>

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace kiv {

namespace {

// Children started without waiting, reaped on later calls so that none stays a zombie for long.
std::vector<pid_t> &unreaped()
{
    static std::vector<pid_t> pids;
    return pids;
}

void reapFinished()
{
    std::erase_if(unreaped(), [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

int waitForExit(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Owns the spawn file actions for one call.
class FileActions
{
public:
    FileActions() { ::posix_spawn_file_actions_init(&m_actions); }
    ~FileActions() { ::posix_spawn_file_actions_destroy(&m_actions); }
    FileActions(const FileActions &) = delete;
    FileActions &operator=(const FileActions &) = delete;

    posix_spawn_file_actions_t *get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

// The program and its arguments as the NULL-terminated array execve wants.
class ArgumentVector
{
public:
    ArgumentVector(const QString &program, const QStringList &arguments)
    {
        m_storage.push_back(QFile::encodeName(program));
        for (const QString &argument : arguments)
            m_storage.push_back(argument.toUtf8());
        for (QByteArray &bytes : m_storage)
            m_pointers.push_back(bytes.data());
        m_pointers.push_back(nullptr);
    }

    const char *program() const { return m_pointers.front(); }
    char *const *get() const { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char *> m_pointers;
};

} // namespace

int ExecuteProcess(const QString &program, const QStringList &arguments,
    const QString &workingFolder, ProcessWait wait)
{
    reapFinished();
    ArgumentVector argv(program, arguments);
    FileActions actions;
    const QByteArray folder = QFile::encodeName(workingFolder);
    if (!workingFolder.isEmpty())
        ::posix_spawn_file_actions_addchdir_np(actions.get(), folder.constData());

    pid_t pid = 0;
    const int error
        = ::posix_spawnp(&pid, argv.program(), actions.get(), nullptr, argv.get(), environ);
    if (error != 0) {
        throw EOSError(servicemsg::text(servicemsg::kExecuteFailed).arg(program).arg(error), error);
    }
    if (wait == ProcessWait::NoWait) {
        unreaped().push_back(pid);
        return 0;
    }
    return waitForExit(pid);
}

int ExecuteShellCommand(const QString &commandLine, const QString &workingFolder, ProcessWait wait)
{
    return ExecuteProcess(
        QStringLiteral("sh"), {QStringLiteral("-c"), commandLine}, workingFolder, wait);
}

} // namespace kiv
