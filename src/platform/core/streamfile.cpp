#include "platform/core/streamfile.h"

#include "platform/core/exceptions.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kiv {

namespace {

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int openFlags(std::uint16_t mode)
{
    if ((mode & fmCreate) == fmCreate)
        return O_RDWR | O_CREAT | O_TRUNC;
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
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

TFileStream::TFileStream(const QString &fileName, std::uint16_t mode)
    : m_fileName(fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    m_handle = ::open(path.constData(), openFlags(mode) | O_CLOEXEC, 0666);
    if (m_handle >= 0)
        return;
    const int error = errno;
    if ((mode & fmCreate) == fmCreate)
        throw EFCreateError(QStringLiteral("Невозможно создать файл \"%1\". %2")
                                .arg(fileName, systemErrorText(error)));
    throw EFOpenError(
        QStringLiteral("Невозможно открыть файл \"%1\". %2").arg(fileName, systemErrorText(error)));
}

TFileStream::~TFileStream()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

std::int64_t TFileStream::Read(void *buffer, std::int64_t count)
{
    return transferAll(count, [&](std::int64_t done, size_t left) {
        return ::read(m_handle, static_cast<char *>(buffer) + done, left);
    });
}

std::int64_t TFileStream::Write(const void *buffer, std::int64_t count)
{
    return transferAll(count, [&](std::int64_t done, size_t left) {
        return ::write(m_handle, static_cast<const char *>(buffer) + done, left);
    });
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    const off_t result = ::lseek(m_handle, off_t(offset), whence);
    if (result < 0)
        throw EStreamError(QStringLiteral("Ошибка позиционирования в файле \"%1\". %2")
                               .arg(m_fileName, systemErrorText(errno)));
    return result;
}

void TFileStream::SetSize(std::int64_t size)
{
    if (::ftruncate(m_handle, off_t(size)) != 0)
        throw EStreamError(QStringLiteral("Невозможно изменить размер файла \"%1\". %2")
                               .arg(m_fileName, systemErrorText(errno)));
    if (Position() > size)
        SetPosition(size);
}

} // namespace kiv
