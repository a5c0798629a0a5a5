#pragma once

#include <QByteArray>
#include <QString>

namespace kiv {

// Bytes of a text file or stream: a byte-order mark decides; otherwise UTF-8, and bytes that are
// not UTF-8 are read as code page 1251 (files written by the system's earlier releases) rather
// than turned into replacement characters.
QString decodeText(const QByteArray &bytes);

} // namespace kiv
