#include "platform/core/posixfile.h"

#include "platform/core/exceptions.h"
#include "platform/core/servicemessages.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <type_traits>
#include <unistd.h>
#include <utility>

namespace kiv {

template<typename E>
void raiseFileError(const char16_t *message, const QString &fileName, int error)
{
    const QString text = servicemsg::text(message).arg(fileName, qt_error_string(error));
    if constexpr (std::is_constructible_v<E, QString, int>)
        throw E(text, error);
    else
        throw E(text);
}

template void raiseFileError<EInOutError>(const char16_t *, const QString &, int);
template void raiseFileError<EFOpenError>(const char16_t *, const QString &, int);
template void raiseFileError<EFCreateError>(const char16_t *, const QString &, int);

PosixFile::PosixFile(const QString &fileName, int flags, mode_t mode)
    : m_fileName(fileName)
    , m_fd(::open(QFile::encodeName(fileName).constData(), flags | O_CLOEXEC, mode))
    , m_openError(m_fd < 0 ? errno : 0)
{ }

PosixFile::PosixFile(const QString &fileName, Adopted adopted)
    : m_fileName(fileName)
    , m_fd(adopted.descriptor)
    , m_openError(m_fd < 0 ? errno : 0)
{ }

PosixFile::~PosixFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void PosixFile::writeAll(QByteArrayView data)
{
    if (m_fd < 0)
        throw EInOutError(servicemsg::text(servicemsg::kFileNotOpen).arg(m_fileName), EBADF);
    const char *p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            raiseFileError<EInOutError>(servicemsg::kFileWrite, m_fileName, errno);
        p += n;
        left -= n;
    }
}

qsizetype PosixFile::readUpTo(char *buffer, qsizetype size)
{
    if (m_fd < 0)
        throw EInOutError(servicemsg::text(servicemsg::kFileNotOpen).arg(m_fileName), EBADF);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::read(m_fd, buffer + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            raiseFileError<EInOutError>(servicemsg::kFileRead, m_fileName, errno);
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

QByteArray PosixFile::readAll()
{
    QByteArray result;
    constexpr qsizetype kChunk = 65536;
    for (;;) {
        const qsizetype old = result.size();
        result.resize(old + kChunk);
        const qsizetype n = readUpTo(result.data() + old, kChunk);
        if (n < kChunk) {
            result.resize(old + n);
            return result;
        }
    }
}

void PosixFile::close()
{
    if (m_fd >= 0 && ::close(std::exchange(m_fd, -1)) != 0)
        raiseFileError<EInOutError>(servicemsg::kFileWrite, m_fileName, errno);
}

} // namespace kiv
