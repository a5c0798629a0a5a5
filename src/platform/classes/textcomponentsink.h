#pragma once

#include "platform/classes/componentsink.h"

#include <QString>

namespace kiv {

class TStream;

// Writes the text form in the class library's layout: two blanks of indentation per level, lines
// ending in CR LF, "object Name: TClass" … "end", a value continuing on deeper lines where it is
// a list, a collection, binary data or a string longer than 64 characters (split into quoted
// pieces joined by " +"). Characters outside printable ASCII are written as #nnn codes, so the
// text is plain ASCII apart from names.
class TextComponentSink : public ComponentSink
{
public:
    // Writes UTF-8 to the stream; without a stream it only counts lines.
    explicit TextComponentSink(TStream *stream);

    void writeSignature() override { }
    void beginObject(const StreamObjectHead &head) override;
    void property(const StreamProperty &property) override;
    void endProperties() override { }
    void endObject() override;

    // The line the next element starts on.
    int nextLine() const { return m_lines + 1; }

private:
    void startLine(int level);
    void endLine();
    void writeValue(const StreamValue &value, int level);
    void writeProperty(const StreamProperty &property, int level);
    void writeString(const QString &text, int level);
    void writeList(const StreamValue &value, int level);
    void writeCollection(const StreamValue &value, int level);
    void writeBinary(const QByteArray &bytes, int level);
    void flush();

    TStream *m_stream;
    QString m_text;
    int m_lines = 0;
    int m_depth = 0;
};

} // namespace kiv
