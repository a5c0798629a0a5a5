/*
 * Builds the convenience operations of a stream on the virtual Read, Write and Seek that a derived
 * class supplies. Position and size are found by seeking, the buffer calls turn a short transfer
 * into an exception, and CopyFrom joins two streams through those calls.
 */
#include "platform/core/stream.h"

#include "platform/core/exceptions.h"
#include "platform/core/servicemessages.h"
#include "platform/core/streammessages.h"

#include <algorithm>

namespace kiv {

namespace {

constexpr std::int64_t kCopyChunk = 64 * 1024;

} // namespace

TStream::~TStream() = default;

std::int64_t TStream::Position()
{
    return Seek(0, soCurrent);
}

void TStream::SetPosition(std::int64_t position)
{
    Seek(position, soBeginning);
}

std::int64_t TStream::Size()
{
    const std::int64_t position = Seek(0, soCurrent);
    const std::int64_t size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

// On a short read the position has already moved past the bytes that did arrive when the exception
// leaves.
void TStream::ReadBuffer(void *buffer, std::int64_t count)
{
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError(servicemsg::text(streammsg::kStreamRead));
}

void TStream::WriteBuffer(const void *buffer, std::int64_t count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError(servicemsg::text(streammsg::kStreamWrite));
}

void TStream::WriteBuffer(const QByteArray &bytes)
{
    WriteBuffer(bytes.constData(), bytes.size());
}

QByteArray TStream::ReadBytes(std::int64_t count)
{
    // The position may lie past the end, hence the floor of 0. With size 10, position 8 and count
    // 5, available is 2 and two bytes are read.
    const std::int64_t available = std::max<std::int64_t>(0, Size() - Position());
    const std::int64_t wanted = count < 0 ? available : std::min(count, available);
    QByteArray bytes(qsizetype(wanted), Qt::Uninitialized);
    bytes.truncate(qsizetype(Read(bytes.data(), wanted)));
    return bytes;
}

std::int64_t TStream::CopyFrom(TStream *source, std::int64_t count)
{
    if (count == 0) {
        source->SetPosition(0);
        count = source->Size();
    }
    // One buffer serves every round: 150000 bytes go as 65536, 65536 and 18928.
    QByteArray chunk(qsizetype(std::min(count, kCopyChunk)), Qt::Uninitialized);
    std::int64_t left = count;
    while (left > 0) {
        const std::int64_t n = std::min(left, kCopyChunk);
        source->ReadBuffer(chunk.data(), n);
        WriteBuffer(chunk.constData(), n);
        left -= n;
    }
    return count;
}

} // namespace kiv
