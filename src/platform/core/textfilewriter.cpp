/*
 * Encodes text as UTF-8 and hands it to the descriptor-level file that the constructor opens
 * write-only; writeLine goes through write, so both take one path and nothing is buffered here.
 */
#include "platform/core/textfilewriter.h"

#include "platform/core/exceptions.h"
#include "platform/core/servicemessages.h"

#include <fcntl.h>

namespace kiv {

TextFileWriter::TextFileWriter(const QString &fileName, Mode mode)
    : m_file(fileName, O_WRONLY | O_CREAT | (mode == Mode::Append ? O_APPEND : O_TRUNC))
{
    if (!m_file.isOpen())
        raiseFileError<EInOutError>(servicemsg::kFileCreate, fileName, m_file.openError());
}

void TextFileWriter::write(const QString &text)
{
    m_file.writeAll(text.toUtf8());
}

void TextFileWriter::writeLine(const QString &line)
{
    write(line + u'\n');
}

void TextFileWriter::close()
{
    m_file.close();
}

} // namespace kiv
