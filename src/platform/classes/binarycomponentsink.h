#pragma once

#include "platform/classes/componentsink.h"

#include <QByteArray>

namespace kiv {

class TStream;

// Writes the binary form: "TPF0", then per object an optional flags byte $F0 + flags (and the
// child position), class name and name as short strings, the properties (name, tagged value)
// closed by a zero byte, the child objects closed by a zero byte. Numbers are little-endian;
// names and strings are UTF-8; every float is an extended, as every reader of the form expects.
// Output is written property by property, a large value in pieces as it grows.
class BinaryComponentSink : public ComponentSink
{
public:
    explicit BinaryComponentSink(TStream *stream);

    void writeSignature() override;
    void beginObject(const StreamObjectHead &head) override;
    void endProperties() override;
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

private:
    void flushIfFull();
    void flush();

    TStream *m_stream;
    QByteArray m_out;
};

} // namespace kiv
