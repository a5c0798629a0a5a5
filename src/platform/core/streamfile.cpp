/*
 * Implements the stream interface over a POSIX file descriptor owned by the PosixFile member. The
 * constructor translates the open mode into open() flags and raises an exception if the file did
 * not open. Reads and writes then loop until the full count has moved, while seeking and resizing
 * report a system error as EStreamError. The position is the descriptor's own offset, so no copy
 * of it is kept here.
 */
#include "platform/core/streamfile.h"

#include "platform/core/exceptions.h"
#include "platform/core/servicemessages.h"
#include "platform/core/streammessages.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kiv {

namespace {

int openFlags(std::uint16_t mode)
{
    // Tested before the access bits: the low two bits of fmCreate are 0 and would otherwise read
    // as fmOpenRead.
    if ((mode & fmCreate) == fmCreate)
        return O_RDWR | O_CREAT | O_TRUNC;
    // The mask drops the sharing flags: fmOpenReadWrite | fmShareDenyWrite is 0x22, and 0x22 & 0x3
    // leaves 2.
    switch (mode & 0x3) {
    case fmOpenWrite:
        return O_WRONLY;
    case fmOpenReadWrite:
        return O_RDWR;
    default:
        return O_RDONLY;
    }
}

// Repeats a read or write until `count` bytes moved, the end of the file, or an error.
template<class Transfer> std::int64_t transferAll(std::int64_t count, Transfer transfer)
{
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = transfer(done, size_t(count - done));
        // A signal interrupted the call before a byte moved, so the same piece is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero and an error both end the loop with the count so far; ReadBuffer and WriteBuffer
        // turn that short count into an exception.
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

TFileStream::TFileStream(const QString &fileName, std::uint16_t mode)
    : m_file(fileName, openFlags(mode))
{
    if (m_file.isOpen())
        return;
    if ((mode & fmCreate) == fmCreate)
        raiseFileError<EFCreateError>(servicemsg::kFileCreate, fileName, m_file.openError());
    raiseFileError<EFOpenError>(servicemsg::kFileOpen, fileName, m_file.openError());
}

TFileStream::~TFileStream() = default;

std::int64_t TFileStream::Read(void *buffer, std::int64_t count)
{
    return transferAll(count, [&](std::int64_t done, size_t left) {
        return ::read(Handle(), static_cast<char *>(buffer) + done, left);
    });
}

std::int64_t TFileStream::Write(const void *buffer, std::int64_t count)
{
    return transferAll(count, [&](std::int64_t done, size_t left) {
        return ::write(Handle(), static_cast<const char *>(buffer) + done, left);
    });
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    const off_t result = ::lseek(Handle(), off_t(offset), whence);
    if (result < 0)
        throw EStreamError(
            servicemsg::text(streammsg::kFileSeek).arg(FileName(), qt_error_string(errno)));
    return result;
}

void TFileStream::SetSize(std::int64_t size)
{
    if (::ftruncate(Handle(), off_t(size)) != 0)
        throw EStreamError(
            servicemsg::text(streammsg::kFileResize).arg(FileName(), qt_error_string(errno)));
    // ftruncate leaves the offset where it was. After a cut from 100 to 40 bytes with the offset
    // at 70, a write would leave a gap of zeros from 40 to 70.
    if (Position() > size)
        SetPosition(size);
}

} // namespace kiv
