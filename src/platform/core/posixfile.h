#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

namespace kiv {

// An open(2) descriptor owned for one scope, for the services that need exact error numbers,
// O_EXCL/O_NOFOLLOW opens or never-truncating opens. Transfer errors raise EInOutError with the
// error number and the file's name.
class PosixFile
{
public:
    // Opens at once; isOpen() and openError() tell how it went.
    PosixFile(const QString &fileName, int flags, mode_t mode = 0666);
    // A descriptor already open on fileName, taken over.
    struct Adopted
    {
        int descriptor;
    };
    PosixFile(const QString &fileName, Adopted adopted);
    ~PosixFile();
    PosixFile(const PosixFile &) = delete;
    PosixFile &operator=(const PosixFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int openError() const { return m_openError; }
    int descriptor() const { return m_fd; }
    const QString &fileName() const { return m_fileName; }

    void writeAll(QByteArrayView data);
    QByteArray readAll();
    // Fewer bytes only at the end of the file.
    qsizetype readUpTo(char *buffer, qsizetype size);
    // Closes now and raises what a deferred write surfaces only here.
    void close();

private:
    QString m_fileName;
    int m_fd = -1;
    int m_openError = 0;
};

// Raises E (EInOutError gets the number as ErrorCode) with the message, the file and the
// operating system's text for the number.
template<typename E>
[[noreturn]] void raiseFileError(const char16_t *message, const QString &fileName, int error);

} // namespace kiv
