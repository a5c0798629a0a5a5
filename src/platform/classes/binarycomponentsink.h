#pragma once

#include "platform/classes/componentsink.h"

#include <QByteArray>

namespace kiv {

class TStream;

// Writes the binary form: "TPF0", then per object an optional flags byte $F0 + flags (and the
// child position), class name and name as short strings, the properties (name, tagged value)
// closed by a zero byte, the child objects closed by a zero byte. Numbers are little-endian;
// names are UTF-8; strings of plain ASCII are single-byte, others UTF-16.
class BinaryComponentSink : public ComponentSink
{
public:
    explicit BinaryComponentSink(TStream *stream);

    void writeSignature() override;
    void beginObject(const StreamObjectHead &head) override;
    void property(const StreamProperty &property) override;
    void endProperties() override;
    void endObject() override;

private:
    void flush(const QByteArray &out);

    TStream *m_stream;
};

} // namespace kiv
