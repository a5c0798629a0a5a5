/*
 * Turns a byte array into one zlib stream and back, raising the platform's exceptions when zlib
 * reports a failure. Compression is a single call into a buffer sized for the worst case.
 * Decompression does not know the final size, so it runs inflate in a loop over a growing buffer,
 * with a small owner object that releases zlib's state even when an exception leaves the loop.
 */
#include "platform/core/compression.h"

#include "platform/core/exceptions.h"
#include "platform/core/servicemessages.h"

#include <limits>
#include <zlib.h>

namespace kiv {

namespace {

QString zlibText(int code, const char *message)
{
    return message ? QString::fromLatin1(message) : QString::number(code);
}

// Ends the inflate stream on every path out.
class Inflater
{
public:
    Inflater()
    {
        // inflateInit reads the allocator and input fields, so they must be set before the call;
        // Z_NULL selects zlib's own allocator.
        m_stream.zalloc = Z_NULL;
        m_stream.zfree = Z_NULL;
        m_stream.opaque = Z_NULL;
        m_stream.next_in = Z_NULL;
        m_stream.avail_in = 0;
        m_result = ::inflateInit(&m_stream);
    }
    ~Inflater()
    {
        // A failed inflateInit leaves no state to release, so only a successful one is paired with
        // inflateEnd.
        if (m_result == Z_OK)
            ::inflateEnd(&m_stream);
    }
    // A copy would end the same zlib state twice.
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    int initResult() const { return m_result; }
    z_stream &stream() { return m_stream; }

private:
    z_stream m_stream;
    int m_result;
};

[[noreturn]] void raiseDecompress(int code, const char *message)
{
    throw EDecompressionError(
        servicemsg::text(servicemsg::kDecompress).arg(zlibText(code, message)));
}

} // namespace

QByteArray zlibCompress(QByteArrayView data)
{
    // compressBound covers incompressible input too; the size of the input would not.
    uLongf size = ::compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    // size goes in as the buffer's capacity and comes back as the number of bytes written, hence
    // the resize below.
    const int rc = ::compress2(reinterpret_cast<Bytef *>(out.data()), &size,
        reinterpret_cast<const Bytef *>(data.data()), uLong(data.size()), Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        throw ECompressionError(servicemsg::text(servicemsg::kCompress).arg(zlibText(rc, nullptr)));
    out.resize(qsizetype(size));
    return out;
}

QByteArray zlibDecompress(QByteArrayView data)
{
    // One call's input counter is 32 bits wide; nothing the system stores comes near that.
    if (quint64(data.size()) > std::numeric_limits<uInt>::max())
        raiseDecompress(Z_BUF_ERROR, "input too large");
    Inflater inflater;
    if (inflater.initResult() != Z_OK)
        raiseDecompress(inflater.initResult(), nullptr);
    z_stream &zs = inflater.stream();
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    zs.avail_in = uInt(data.size());
    // The guess is four times the input, and the floor of 256 keeps the size above zero for empty
    // input, since doubling zero would never grow the buffer.
    QByteArray out(std::max<qsizetype>(data.size() * 4, 256), Qt::Uninitialized);
    qsizetype produced = 0;
    for (;;) {
        if (produced == out.size())
            out.resize(out.size() * 2);
        // resize may move the buffer, so the output pointer is rebuilt from produced on every
        // pass.
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        zs.avail_out
            = uInt(std::min<qsizetype>(out.size() - produced, std::numeric_limits<uInt>::max()));
        const uInt before = zs.avail_out;
        const int rc = ::inflate(&zs, Z_NO_FLUSH);
        produced += before - zs.avail_out;
        if (rc == Z_STREAM_END)
            break;
        // Z_BUF_ERROR with input left over means only that the output was full.
        const bool outputFull = rc == Z_BUF_ERROR && zs.avail_out == 0;
        if (rc != Z_OK && !outputFull)
            raiseDecompress(rc, zs.msg);
        // Input used up with room left in the output means the stream stopped before its end mark;
        // another pass could make no progress.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)
            raiseDecompress(Z_BUF_ERROR, "unexpected end of stream");
    }
    out.resize(produced);
    return out;
}

} // namespace kiv
