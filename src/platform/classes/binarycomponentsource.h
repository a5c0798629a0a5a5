#pragma once

#include "platform/classes/componentsource.h"
#include "platform/classes/textcomponentsink.h"

#include <QByteArray>

#include <cstdint>

namespace kiv {

class TStream;

// Reads the binary form (see BinaryComponentSink). The rest of the stream is taken into memory;
// finish puts the stream just after what was read. Lines are those of the text form that
// ObjectBinaryToText writes for the same stream: a text writer that keeps no text follows the
// reading. A truncated or malformed stream raises EReadError with the line it breaks on.
class BinaryComponentSource : public ComponentSource
{
public:
    explicit BinaryComponentSource(TStream *stream);

    void readSignature() override;
    StreamObjectHead readHead() override;
    bool endOfProperties() override;
    StreamProperty readProperty() override;
    void readPropertiesEnd() override;
    bool endOfChildren() override;
    void readChildrenEnd() override;
    int line() const override { return m_layout.nextLine(); }
    void finish() override;

private:
    std::uint8_t peekByte();
    std::uint8_t readByte();
    QByteArray readBytes(std::int64_t count);
    template<class T> T readNumber();
    std::int32_t readLength();
    QString readShortString();
    StreamValue readValue(int depth);
    StreamValue readCollection(int depth);
    StreamItem readItem(int depth);
    void readEndMarker();
    [[noreturn]] void fail(const QString &message) const;

    TStream *m_stream;
    std::int64_t m_start;
    QByteArray m_data;
    qsizetype m_pos = 0;
    TextComponentSink m_layout {nullptr};
    int m_elementLine = 1;
    int m_objects = 0;
};

} // namespace kiv
