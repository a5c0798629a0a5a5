#pragma once

#include "platform/classes/componentsource.h"
#include "platform/classes/textcomponentsink.h"

#include <QByteArray>

#include <cstdint>

namespace kiv {

class TStream;

// Reads the binary form (see BinaryComponentSink) from the stream as it goes, a buffer at a
// time; finish puts the stream just after what was read. Lines are those of the text form that
// ObjectBinaryToText writes for the same stream: a text writer that keeps no text follows the
// reading. A truncated or malformed stream raises EReadError with the line it breaks on; a length
// beyond the end of the stream is refused before anything is allocated for it.
//
// Strings of the single-byte tags are UTF-8 when they are valid UTF-8, else code page 1251.
class BinaryComponentSource : public ComponentSource
{
public:
    explicit BinaryComponentSource(TStream *stream);

    void readSignature() override;
    StreamObjectHead readHead() override;
    bool endOfProperties() override;
    StreamProperty readProperty() override;
    void copyProperty(ComponentSink &sink) override;
    void readPropertiesEnd() override;
    bool endOfChildren() override;
    void readChildrenEnd() override;
    int line() const override { return m_layout.nextLine(); }
    void finish() override;

private:
    std::int64_t position() const { return m_bufferStart + m_pos; }
    bool fill();
    std::uint8_t peekByte();
    std::uint8_t readByte();
    QByteArray readBytes(std::int64_t count);
    template<class T> T readNumber();
    std::int32_t readLength();
    QString readShortString();
    QString readText(std::int64_t count);
    QString propertyStart();
    StreamValue readScalar(std::uint8_t tag);
    void readValue(StreamValueEvents &out, int depth);
    void readList(StreamValueEvents &out, int depth);
    void readCollection(StreamValueEvents &out, int depth);
    void readItem(StreamValueEvents &out, int depth);
    void readEndMarker();
    [[noreturn]] void fail(const QString &message) const;

    TStream *m_stream;
    std::int64_t m_end;
    QByteArray m_buffer;
    std::int64_t m_bufferStart;
    qsizetype m_pos = 0;
    TextComponentSink m_layout {nullptr};
    int m_elementLine = 1;
    int m_objects = 0;
};

} // namespace kiv
