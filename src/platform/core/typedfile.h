#pragma once

#include "platform/core/fileutils.h"
#include "platform/core/posixfile.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace kiv {

// A file of fixed-size records, addressed by record number from 0. The layout of a record (byte
// order included) is the caller's. Errors raise EInOutError with the operating system's error
// number; reading past the last record raises with kReadBeyondEnd.
class TypedFile
{
public:
    // The run-time library's number for a read past the end of a typed file.
    static constexpr int kReadBeyondEnd = 100;

    // Private: the file is never opened through a symbolic link, is created owner-only (0600)
    // and must be a regular file of this user; Rewrite checks before it empties the file.
    enum class Safety { Plain, Private };

    TypedFile(const QString &fileName, qsizetype recordSize, Safety safety = Safety::Plain);
    ~TypedFile();

    const QString &fileName() const { return m_fileName; }
    qsizetype recordSize() const { return m_recordSize; }

    // Opens the existing file at record 0.
    void Reset(FileAccess access = FileAccess::ReadWrite);
    // Creates the file, or empties an existing one (never a refused one).
    void Rewrite();
    void Close();
    bool isOpen() const { return m_file != nullptr; }

    // Whole records; a partial record at the end does not count.
    qint64 FileSize() const;
    // Bytes, a partial record included.
    qint64 byteSize() const;
    qint64 FilePos() const;
    bool Eof() const;
    void Seek(qint64 record);
    QByteArray Read();
    // The record must have recordSize bytes.
    void Write(QByteArrayView record);

private:
    void open(int flags);
    void checkPrivate(const PosixFile &file) const;
    PosixFile &file() const;

    QString m_fileName;
    qsizetype m_recordSize;
    Safety m_safety;
    std::unique_ptr<PosixFile> m_file;
};

} // namespace kiv
