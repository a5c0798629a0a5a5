#pragma once

#include <QByteArray>

#include <cstdint>

namespace kiv {

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// A seekable byte stream. Read and Write move as many bytes as they can and answer the count;
// ReadBuffer and WriteBuffer raise EReadError / EWriteError on a short transfer. Every stream of
// the family is seekable: the script lexer seeks back to re-read tokens and to count line feeds.
class TStream
{
public:
    TStream() = default;
    TStream(const TStream &) = delete;
    TStream &operator=(const TStream &) = delete;
    virtual ~TStream();

    virtual std::int64_t Read(void *buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void *buffer, std::int64_t count) = 0;
    // Answers the new position.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t Position();
    void SetPosition(std::int64_t position);
    virtual std::int64_t Size();
    virtual void SetSize(std::int64_t size) = 0;

    void ReadBuffer(void *buffer, std::int64_t count);
    void WriteBuffer(const void *buffer, std::int64_t count);
    void WriteBuffer(const QByteArray &bytes);
    // Reads up to `count` bytes from the position on (all that remain when count < 0).
    QByteArray ReadBytes(std::int64_t count = -1);

    // Copies `count` bytes from the source's position; a count of 0 copies the whole source from
    // its start. Answers the number of bytes copied.
    std::int64_t CopyFrom(TStream *source, std::int64_t count);
};

} // namespace kiv
