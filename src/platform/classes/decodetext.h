#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kiv {

// Bytes of a text file or stream: a byte-order mark decides; otherwise as utf8OrAnsi.
QString decodeText(const QByteArray &bytes);

// UTF-8 when the bytes are valid UTF-8, else code page 1251 (texts written by the system's
// earlier releases and by Windows-era writers) rather than replacement characters.
QString utf8OrAnsi(QByteArrayView bytes);

} // namespace kiv
