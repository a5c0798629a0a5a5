#pragma once

#include <QByteArrayView>
#include <QString>

QT_BEGIN_NAMESPACE
class QDateTime;
QT_END_NAMESPACE

namespace kiv {

// File and folder services. Names are taken as given: "\" is an ordinary character here; the
// path routines (filepath.h) accept both separators and SetDirSeparators converts.
//
// The routines answering bool record the operating system's error number of a failure for
// IOResult; the others raise EInOutError (or EFOpenError/EFCreateError when a file cannot be
// opened or created) with that number.

bool FileExists(const QString &fileName); // an existing entry that is not a folder
bool DirectoryExists(const QString &dir);
bool ForceDirectories(const QString &dir);
bool CreateDir(const QString &dir);
bool RemoveDir(const QString &dir);
bool DeleteFile(const QString &fileName);
bool RenameFile(const QString &oldName, const QString &newName);
// Replaces an existing target; the target is never left half written.
bool CopyFile(const QString &source, const QString &target);
// The modification time; invalid when the file does not exist.
QDateTime FileAge(const QString &fileName);
// In bytes; -1 when the file does not exist.
qint64 FileSize(const QString &fileName);
QString GetCurrentDir();
bool SetCurrentDir(const QString &dir);

// The error number recorded by the last failing routine above; reading it resets it to 0.
int IOResult();

QByteArray readFileBytes(const QString &fileName);

// What readRegularFile found under a name.
enum class FileKind { Regular, Missing, Other };
struct RegularFileContent
{
    FileKind kind = FileKind::Missing;
    QByteArray bytes; // the whole file when kind is Regular
};
// Reads a regular file whole without ever waiting on what the name holds: the open does not wait
// for a FIFO's writer, and a FIFO, device, socket or folder answers Other before a byte is read.
// A missing name (or folder on its path) answers Missing; any other failure raises EFOpenError.
RegularFileContent readRegularFile(const QString &fileName);
// Replaces the whole file.
void writeFileBytes(const QString &fileName, QByteArrayView data);
// Writes a temporary file beside the target (owner-only), flushes it and renames it over the
// target: a reader sees the old file or the new one, never a part.
void writeFileAtomically(const QString &fileName, QByteArrayView data);

enum class FileAccess { Read, Write, ReadWrite };
// Whether the existing file opens for that access; it is closed at once and never created,
// truncated or otherwise changed.
bool canOpenFile(const QString &fileName, FileAccess access);

// TEMP, TMP or TMPDIR, the first that is set, else "/tmp"; closed with "/".
QString temporaryFolder();
// Creates a new empty owner-only file named prefix + hexadecimal number + extension in an
// existing folder and returns its full name. Names that exist (symbolic links included) are
// skipped, never opened. The numbers come from a generator of their own, seeded from the system
// at first use: the scripts' Random repeats its sequence in every run, so a folder holding the
// files of earlier runs would have refused every name it gave.
QString createUniqueFile(const QString &folder, const QString &prefix, const QString &extension);
// Seeds that generator (tests): a seed repeats its names.
void setUniqueFileSeed(quint64 seed);
// Creates the folder owner-only when missing; refuses a symbolic link, a non-folder and a folder
// owned by another user; takes group and other rights off an existing one. Returns the folder
// closed with "/".
QString ensurePrivateFolder(const QString &dir);
// The program's per-user folders (XDG configuration and cache), created owner-only, closed
// with "/".
QString userConfigFolder();
QString userCacheFolder();

} // namespace kiv
