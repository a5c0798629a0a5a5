/*
 * Hashes the UTF-8 bytes, so the digest does not depend on the locale.
 */
#include "platform/core/md5.h"

#include <QCryptographicHash>

namespace kiv {

QString md5Hex(const QString &text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex());
}

} // namespace kiv
