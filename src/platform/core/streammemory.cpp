/*
 * Implements the stream interface over a QByteArray and a separate position. Seek stores whatever
 * position results, even a negative one or one past the end, and Read and Write deal with it when
 * bytes move. Loading and saving go through the buffer calls of the other stream, so a short
 * transfer raises an exception.
 */
#include "platform/core/streammemory.h"

#include "platform/core/streamfile.h"

#include <algorithm>
#include <cstring>

namespace kiv {

TMemoryStream::TMemoryStream(const QByteArray &bytes)
    : m_data(bytes)
{ }

std::int64_t TMemoryStream::Read(void *buffer, std::int64_t count)
{
    if (m_position < 0 || count <= 0)
        return 0;
    const std::int64_t n = std::min(count, std::int64_t(m_data.size()) - m_position);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, m_data.constData() + m_position, size_t(n));
    m_position += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void *buffer, std::int64_t count)
{
    if (m_position < 0 || count <= 0)
        return 0;
    const std::int64_t end = m_position + count;
    if (end > m_data.size()) {
        // Capacity at least doubles, so many small writes do not reallocate each time: with
        // capacity 64, a write ending at 70 reserves 128.
        if (end > m_data.capacity())
            m_data.reserve(qsizetype(std::max(end, std::int64_t(m_data.capacity()) * 2)));
        // The zero fill covers a gap: with size 4 and position 6, writing 3 bytes grows the data
        // to 9, and bytes 4 and 5 stay zero.
        m_data.resize(qsizetype(end), '\0');
    }
    std::memcpy(m_data.data() + m_position, buffer, size_t(count));
    m_position = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    switch (origin) {
    case soBeginning:
        m_position = offset;
        break;
    case soCurrent:
        m_position += offset;
        break;
    case soEnd:
        m_position = m_data.size() + offset;
        break;
    }
    return m_position;
}

void TMemoryStream::SetSize(std::int64_t size)
{
    m_data.resize(qsizetype(std::max<std::int64_t>(size, 0)), '\0');
    m_position = std::min(m_position, std::int64_t(m_data.size()));
}

void TMemoryStream::Clear()
{
    m_data.clear();
    m_position = 0;
}

void TMemoryStream::LoadFromStream(TStream *stream)
{
    stream->SetPosition(0);
    const std::int64_t size = stream->Size();
    // Reads into a separate array, so the old content survives if ReadBuffer throws.
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    stream->ReadBuffer(data.data(), size);
    m_data = data;
    // The position is kept, not rewound, and pulled back only if it lies past the new end.
    m_position = std::min(m_position, size);
}

void TMemoryStream::SaveToStream(TStream *stream)
{
    // Writes the whole content, whatever the position here, at the target's current position.
    stream->WriteBuffer(m_data);
}

void TMemoryStream::LoadFromFile(const QString &fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

void TMemoryStream::SaveToFile(const QString &fileName)
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file);
}

} // namespace kiv
