/*
 * Reads and writes records of one fixed size through a descriptor, turning record numbers into
 * byte offsets and back. Reset and Rewrite go through open, which stores the new file only after
 * its checks, so a failed open leaves the earlier m_file in place. The other operations reach the
 * descriptor through file(), which raises when nothing is open.
 */
#include "platform/core/typedfile.h"

#include "platform/core/exceptions.h"
#include "platform/core/servicemessages.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv {

TypedFile::TypedFile(const QString &fileName, qsizetype recordSize, Safety safety)
    : m_fileName(fileName)
    , m_recordSize(recordSize)
    , m_safety(safety)
{ }

TypedFile::~TypedFile() = default;

void TypedFile::open(int flags)
{
    const bool isPrivate = m_safety == Safety::Private;
    // O_NONBLOCK: a FIFO planted at the name fails the checks instead of blocking the open.
    auto file = std::make_unique<PosixFile>(
        m_fileName, isPrivate ? flags | O_NOFOLLOW | O_NONBLOCK : flags, isPrivate ? 0600 : 0666);
    // With O_NOFOLLOW a symbolic link as the last part of the name makes the open fail with ELOOP.
    if (!file->isOpen() && isPrivate && file->openError() == ELOOP)
        throw EInOutError(servicemsg::text(servicemsg::kFileIsLink).arg(m_fileName), ELOOP);
    if (!file->isOpen())
        raiseFileError<EInOutError>(servicemsg::kFileOpen, m_fileName, file->openError());
    if (isPrivate)
        checkPrivate(*file);
    m_file = std::move(file);
}

void TypedFile::checkPrivate(const PosixFile &file) const
{
    // The open descriptor is examined, not the name, so the checks hold for the file later used
    // even if the name is replaced meanwhile.
    struct stat st;
    if (::fstat(file.descriptor(), &st) != 0)
        raiseFileError<EInOutError>(servicemsg::kFileOpen, m_fileName, errno);
    if (!S_ISREG(st.st_mode))
        throw EInOutError(servicemsg::text(servicemsg::kNotAFile).arg(m_fileName), EINVAL);
    if (st.st_uid != ::geteuid())
        throw EInOutError(servicemsg::text(servicemsg::kFileForeign).arg(m_fileName), EPERM);
}

void TypedFile::Reset(FileAccess access)
{
    // Indexed by the numeric value of FileAccess, so the order here must match that enum.
    static constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    open(kFlags[int(access)]);
}

void TypedFile::Rewrite()
{
    if (m_safety == Safety::Plain) {
        open(O_RDWR | O_CREAT | O_TRUNC);
        return;
    }
    // Truncated only once the file has passed the checks.
    open(O_RDWR | O_CREAT);
    if (::ftruncate(m_file->descriptor(), 0) != 0)
        raiseFileError<EInOutError>(servicemsg::kFileWrite, m_fileName, errno);
}

void TypedFile::Close()
{
    // m_file is emptied before close runs, so the object counts as closed even if close raises; a
    // second Close does nothing.
    if (m_file)
        std::exchange(m_file, nullptr)->close();
}

PosixFile &TypedFile::file() const
{
    if (!m_file)
        throw EInOutError(servicemsg::text(servicemsg::kFileNotOpen).arg(m_fileName), EBADF);
    return *m_file;
}

qint64 TypedFile::FileSize() const
{
    return byteSize() / m_recordSize;
}

qint64 TypedFile::byteSize() const
{
    struct stat st;
    if (::fstat(file().descriptor(), &st) != 0)
        raiseFileError<EInOutError>(servicemsg::kFileRead, m_fileName, errno);
    return st.st_size;
}

qint64 TypedFile::FilePos() const
{
    const off_t at = ::lseek(file().descriptor(), 0, SEEK_CUR);
    if (at < 0)
        raiseFileError<EInOutError>(servicemsg::kFileRead, m_fileName, errno);
    return at / m_recordSize;
}

bool TypedFile::Eof() const
{
    // With 25 bytes in records of 10 the end is reached at record 2, so the loose five bytes are
    // not offered for reading.
    return FilePos() >= FileSize();
}

void TypedFile::Seek(qint64 record)
{
    // lseek accepts a place past the end, so a record number that is too large shows only at the
    // next Read.
    if (::lseek(file().descriptor(), off_t(record * m_recordSize), SEEK_SET) < 0)
        raiseFileError<EInOutError>(servicemsg::kFileRead, m_fileName, errno);
}

QByteArray TypedFile::Read()
{
    QByteArray record(m_recordSize, Qt::Uninitialized);
    // A partial record raises just as an empty read does, and the bytes that did arrive are
    // dropped.
    if (file().readUpTo(record.data(), m_recordSize) != m_recordSize) {
        throw EInOutError(
            servicemsg::text(servicemsg::kReadBeyondEnd).arg(m_fileName), kReadBeyondEnd);
    }
    return record;
}

void TypedFile::Write(QByteArrayView record)
{
    if (record.size() != m_recordSize) {
        throw EInOutError(servicemsg::text(servicemsg::kRecordSize)
                              .arg(record.size())
                              .arg(m_fileName)
                              .arg(m_recordSize),
            EINVAL);
    }
    file().writeAll(record);
}

} // namespace kiv
