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

} // namespace

int ExecuteProcess(const QString &program, const QStringList &arguments,
    const QString &workingFolder, ProcessWait wait)
{
    reapFinished();
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &bytes : storage)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    FileActions actions;
    const QByteArray folder = QFile::encodeName(workingFolder);
    if (!workingFolder.isEmpty())
        ::posix_spawn_file_actions_addchdir_np(actions.get(), folder.constData());

    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ);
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
