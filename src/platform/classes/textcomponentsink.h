#pragma once

#include "platform/classes/componentsink.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace kiv {

class TStream;

// Writes the text form in the class library's layout: two blanks of indentation per level, lines
// ending in CR LF, "object Name: TClass" … "end", a value continuing on deeper lines where it is
// a list, a collection, binary data or a string longer than 64 characters (split into quoted
// pieces joined by " +"). Numbers are written as every reader of the form reads them (see
// streamnumbertext.h). In strings, control characters, characters beyond U+00FF (as UTF-16
// codes) and those of U+0080-U+00FF that code page 1251 has at the same place are written as #nnn
// codes; the other characters of U+0080-U+00FF stand in the quotes as they are, since a code
// there would read back as a byte of code page 1251.
//
// The text goes out as UTF-8 in pieces as it grows, so that a large value is never held whole.
class TextComponentSink : public ComponentSink
{
public:
    // Writes to the stream; without a stream it only counts lines.
    explicit TextComponentSink(TStream *stream);

    void writeSignature() override { }
    void beginObject(const StreamObjectHead &head) override;
    void endProperties() override { }
    void endObject() override;

    void beginProperty(const QString &name) override;
    void endProperty() override;
    void scalar(const StreamValue &value) override;
    void beginList() override;
    void endList() override;
    void beginCollection() override;
    void beginItem(std::optional<std::int64_t> order) override;
    void endItem() override;
    void endCollection() override;

    // The line the next element starts on.
    int nextLine() const { return m_lines + 1; }

private:
    enum class Open { List, Collection, Item };
    struct OpenValue
    {
        Open kind;
        int level; // of the line the value opened on (of its own line for an item)
    };

    bool counting() const { return m_stream == nullptr; }
    void put(QLatin1StringView text);
    void put(const QString &text);
    void startLine(int level);
    void endLine();
    void beforeValue();
    void writeString(const QString &text);
    void writeBinary(const QByteArray &bytes);
    void flush();

    TStream *m_stream;
    QByteArray m_out;
    std::vector<OpenValue> m_open;
    int m_lines = 0;
    int m_depth = 0;
    int m_lineLevel = 0;
};

} // namespace kiv
