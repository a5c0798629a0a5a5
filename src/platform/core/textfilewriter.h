#pragma once

#include "platform/core/posixfile.h"

#include <QString>

namespace kiv {

// A text file written line by line in UTF-8 with LF line ends; every call reaches the file at
// once, so a log survives a crash of the program. Errors raise EInOutError with the operating
// system's error number.
class TextFileWriter
{
public:
    enum class Mode {
        Create, // a new file, or an existing one emptied
        Append, // adds to an existing file, creating it when missing
    };

    TextFileWriter(const QString &fileName, Mode mode);

    const QString &fileName() const { return m_file.fileName(); }
    void write(const QString &text);
    void writeLine(const QString &line = QString());
    void close();

private:
    PosixFile m_file;
};

} // namespace kiv
