/*
 * Offers file and folder operations in two styles. One group answers true or false and leaves the
 * system's error number for IOResult; the other, which reads, writes and prepares folders, throws
 * exceptions that carry the file name. CopyFile joins the two by catching EInOutError from the
 * shared replace routine and recording its number. Replacing a file goes through a temporary
 * neighbour and a rename, and the per-user folders go through ensurePrivateFolder, which checks
 * type, owner and permissions.
 */
#include "platform/core/fileutils.h"

#include "platform/core/exceptions.h"
#include "platform/core/posixfile.h"
#include "platform/core/servicemessages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kiv {

namespace {

// Holds the latest recorded failure. A success does not reset it; reading it through IOResult
// does.
int g_ioResult = 0;

QByteArray nativeName(const QString &fileName)
{
    return QFile::encodeName(fileName);
}

// Records a failure for IOResult and passes the answer through.
bool recorded(bool ok, int error)
{
    if (!ok)
        g_ioResult = error;
    return ok;
}

// The argument must be the system call itself, so that errno is read before another call can
// change it.
bool posixOk(int rc)
{
    return recorded(rc == 0, errno);
}

// Writes data through a new owner-only file beside the target and renames it over the target.
void replaceThroughTemporary(const QString &fileName, QByteArrayView data, mode_t mode)
{
    // The temporary lies in the target's folder because rename cannot cross file systems. mkostemp
    // fills in the X's in place, so temp holds the real name afterwards.
    QByteArray temp = nativeName(fileName) + ".XXXXXX";
    PosixFile file(fileName, PosixFile::Adopted {::mkostemp(temp.data(), O_CLOEXEC)});
    if (!file.isOpen())
        raiseFileError<EInOutError>(servicemsg::kFileCreate, fileName, file.openError());
    try {
        file.writeAll(data);
        // mkostemp creates the file with mode 0600, so the wanted mode is set here. fsync comes
        // before the rename, or a crash could leave the target's name on data that never reached
        // the disk.
        if (::fchmod(file.descriptor(), mode) != 0 || ::fsync(file.descriptor()) != 0)
            raiseFileError<EInOutError>(servicemsg::kFileWrite, fileName, errno);
        file.close();
        // The rename swaps the file in one step: others see the old content or the whole new one.
        // A failure in this block removes the temporary and leaves the target as it was.
        if (::rename(temp.constData(), nativeName(fileName).constData()) != 0)
            raiseFileError<EInOutError>(servicemsg::kFileReplace, fileName, errno);
    } catch (...) {
        ::unlink(temp.constData());
        throw;
    }
}

QString closed(const QString &dir)
{
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

QString userFolder(QStandardPaths::StandardLocation location)
{
    const QString base = QStandardPaths::writableLocation(location);
    // The result is not checked: if the base is still absent, mkdir in ensurePrivateFolder fails
    // and throws.
    ForceDirectories(base);
    return ensurePrivateFolder(closed(base) + QStringLiteral("kiv"));
}

} // namespace

bool FileExists(const QString &fileName)
{
    struct stat st;
    // Pipes and devices count as files too. stat follows links, so a link to nothing does not
    // exist.
    return ::stat(nativeName(fileName).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const QString &dir)
{
    struct stat st;
    return ::stat(nativeName(dir).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const QString &dir)
{
    if (dir.isEmpty())
        return recorded(false, ENOENT);
    if (DirectoryExists(dir))
        return true;
    const QString parent = QFileInfo(QDir::cleanPath(dir)).path();
    // Parents are made first: with only /a present, /a/b/c creates /a/b and then c. A path that is
    // its own parent, such as the root, ends the recursion.
    if (parent != dir && !ForceDirectories(parent))
        return false;
    // Another process may create the folder between the check and mkdir; that still counts as
    // success.
    return CreateDir(dir) || DirectoryExists(dir);
}

bool CreateDir(const QString &dir)
{
    return posixOk(::mkdir(nativeName(dir).constData(), 0777));
}

bool RemoveDir(const QString &dir)
{
    return posixOk(::rmdir(nativeName(dir).constData()));
}

bool DeleteFile(const QString &fileName)
{
    return posixOk(::unlink(nativeName(fileName).constData()));
}

bool RenameFile(const QString &oldName, const QString &newName)
{
    return posixOk(::rename(nativeName(oldName).constData(), nativeName(newName).constData()));
}

bool CopyFile(const QString &source, const QString &target)
{
    try {
        PosixFile file(source, O_RDONLY);
        struct stat st;
        if (!file.isOpen())
            return recorded(false, file.openError());
        if (::fstat(file.descriptor(), &st) != 0)
            return recorded(false, errno);
        // The source is read into memory in full before the target is touched. The mask keeps the
        // permission bits, with setuid, setgid and sticky, and drops the file type.
        replaceThroughTemporary(target, file.readAll(), st.st_mode & 07777);
        return true;
    } catch (const EInOutError &e) {
        return recorded(false, e.errorCode());
    }
}

QDateTime FileAge(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.exists() ? info.lastModified() : QDateTime();
}

qint64 FileSize(const QString &fileName)
{
    struct stat st;
    if (::stat(nativeName(fileName).constData(), &st) != 0)
        return -1;
    return st.st_size;
}

QString GetCurrentDir()
{
    return QDir::currentPath();
}

bool SetCurrentDir(const QString &dir)
{
    return posixOk(::chdir(nativeName(dir).constData()));
}

int IOResult()
{
    return std::exchange(g_ioResult, 0);
}

QByteArray readFileBytes(const QString &fileName)
{
    PosixFile file(fileName, O_RDONLY);
    if (!file.isOpen())
        raiseFileError<EFOpenError>(servicemsg::kFileOpen, fileName, file.openError());
    return file.readAll();
}

RegularFileContent readRegularFile(const QString &fileName)
{
    // O_NONBLOCK keeps a pipe without a writer from blocking the open, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    PosixFile file(fileName, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    struct stat st;
    if (!file.isOpen()) {
        const int error = file.openError();
        if (error == ENOENT || error == ENOTDIR)
            return {FileKind::Missing, {}};
        // A socket exists but does not open.
        if (::stat(nativeName(fileName).constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return {FileKind::Other, {}};
        raiseFileError<EFOpenError>(servicemsg::kFileOpen, fileName, error);
    }
    // The type is asked of the open descriptor, so it describes the very file that is then read,
    // even if the name has since been given to another.
    if (::fstat(file.descriptor(), &st) != 0)
        raiseFileError<EFOpenError>(servicemsg::kFileOpen, fileName, errno);
    if (!S_ISREG(st.st_mode))
        return {FileKind::Other, {}};
    return {FileKind::Regular, file.readAll()};
}

void writeFileBytes(const QString &fileName, QByteArrayView data)
{
    // O_TRUNC empties an existing file at once, so a failed write leaves it incomplete;
    // writeFileAtomically keeps the old content in that case.
    PosixFile file(fileName, O_WRONLY | O_CREAT | O_TRUNC);
    if (!file.isOpen())
        raiseFileError<EFCreateError>(servicemsg::kFileCreate, fileName, file.openError());
    file.writeAll(data);
    file.close();
}

void writeFileAtomically(const QString &fileName, QByteArrayView data)
{
    // The result is readable and writable by its owner alone, whatever mode the old file had.
    replaceThroughTemporary(fileName, data, 0600);
}

bool canOpenFile(const QString &fileName, FileAccess access)
{
    // Indexed by the value of FileAccess, so the order here must match that enumeration.
    static constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    // No O_CREAT and no O_TRUNC: the test must leave the file as it is. O_NONBLOCK keeps a pipe
    // without a peer from blocking.
    const PosixFile file(fileName, kFlags[int(access)] | O_NONBLOCK | O_NOCTTY);
    if (!file.isOpen())
        return recorded(false, file.openError());
    // A folder opens for reading, but it is no file.
    struct stat st;
    return recorded(::fstat(file.descriptor(), &st) == 0 && !S_ISDIR(st.st_mode), EISDIR);
}

QString temporaryFolder()
{
    // The first variable that is set and not empty wins, in this order.
    for (const char *name : {"TEMP", "TMP", "TMPDIR"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return closed(value);
    }
    return QStringLiteral("/tmp/");
}

namespace {

std::mutex g_uniqueFileLock;
QRandomGenerator &uniqueFileSource()
{
    static QRandomGenerator source(QRandomGenerator::system()->generate());
    return source;
}

int nextUniqueFileNumber()
{
    const std::lock_guard lock(g_uniqueFileLock);
    // The bound is exclusive, so the largest number is 2147483646 and fits an int. The lock is
    // needed because the threads share one generator.
    return int(uniqueFileSource().bounded(2147483647u));
}

} // namespace

void setUniqueFileSeed(quint64 seed)
{
    const std::lock_guard lock(g_uniqueFileLock);
    // Folds both halves of the seed into the 32 bits used. The same seed gives the same sequence
    // of numbers.
    uniqueFileSource().seed(quint32(seed ^ (seed >> 32)));
}

QString createUniqueFile(const QString &folder, const QString &prefix, const QString &extension)
{
    // Enough tries that only a folder we cannot write to, or one filled on purpose, fails.
    constexpr int kAttempts = 1000;
    const QString dir = folder.isEmpty() ? QString() : closed(folder);
    int error = EEXIST;
    for (int i = 0; i < kAttempts && error == EEXIST; ++i) {
        const QString name
            = dir + prefix + QString::number(nextUniqueFileNumber(), 16).toUpper() + extension;
        // O_EXCL makes the test for a free name and the creation one step. A taken name gives
        // EEXIST and another try; a different error ends the loop and is reported below.
        const PosixFile file(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (file.isOpen())
            return name;
        error = file.openError();
    }
    throw EInOutError(
        servicemsg::text(servicemsg::kUniqueFile).arg(folder, qt_error_string(error)), error);
}

QString ensurePrivateFolder(const QString &dir)
{
    // The final separator has to go: with it, lstat would follow a link to its folder and the link
    // test below would miss it.
    const QByteArray native = nativeName(dir.endsWith(u'/') ? dir.chopped(1) : dir);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        raiseFileError<EInOutError>(servicemsg::kFolderCreate, dir, errno);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        raiseFileError<EInOutError>(servicemsg::kFolderCreate, dir, errno);
    if (S_ISLNK(st.st_mode))
        throw EInOutError(servicemsg::text(servicemsg::kFolderIsLink).arg(dir), ELOOP);
    if (!S_ISDIR(st.st_mode))
        throw EInOutError(servicemsg::text(servicemsg::kNotAFolder).arg(dir), ENOTDIR);
    // Ownership is tested before chmod, so permissions are changed just on a folder that belongs
    // to the effective user.
    if (st.st_uid != ::geteuid())
        throw EInOutError(servicemsg::text(servicemsg::kFolderForeign).arg(dir), EPERM);
    // A folder of ours left open to others (an older version, a copied home) is closed again.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), st.st_mode & 0700) != 0)
        raiseFileError<EInOutError>(servicemsg::kFolderTighten, dir, errno);
    return closed(dir);
}

QString userConfigFolder()
{
    return userFolder(QStandardPaths::GenericConfigLocation);
}

QString userCacheFolder()
{
    return userFolder(QStandardPaths::GenericCacheLocation);
}

} // namespace kiv
