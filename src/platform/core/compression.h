#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace kiv {

// A plain zlib stream (RFC 1950: two-byte header, deflate data, Adler-32) at the default level,
// with no length header of our own. Raises ECompressionError when zlib fails.
QByteArray zlibCompress(QByteArrayView data);

// The whole content of a zlib stream. Data that is not a complete, valid stream raises
// EDecompressionError: the result is never a truncated part.
QByteArray zlibDecompress(QByteArrayView data);

} // namespace kiv
