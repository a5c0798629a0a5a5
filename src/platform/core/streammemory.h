#pragma once

#include "platform/core/stream.h"

#include <QByteArray>
#include <QString>

namespace kiv {

// A stream over a growable block of memory. The position may be set past the end; a write there
// fills the gap with zero bytes.
class TMemoryStream : public TStream
{
public:
    TMemoryStream() = default;
    explicit TMemoryStream(const QByteArray &bytes);

    std::int64_t Read(void *buffer, std::int64_t count) override;
    std::int64_t Write(const void *buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return m_data.size(); }
    void SetSize(std::int64_t size) override;

    char *Memory() { return m_data.data(); }
    const QByteArray &bytes() const { return m_data; }
    void Clear();

    // Replaces the content with the whole of `stream` (read from its start).
    void LoadFromStream(TStream *stream);
    void SaveToStream(TStream *stream);
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName);

private:
    QByteArray m_data;
    std::int64_t m_position = 0;
};

} // namespace kiv
