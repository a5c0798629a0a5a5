/*
 * Turns bytes into text by trying a byte-order mark first, then strict UTF-8, and last the ANSI
 * code page.
 */
#include "platform/classes/decodetext.h"

#include "platform/core/codepage.h"

#include <QStringDecoder>

namespace kiv {

QString decodeText(const QByteArray &bytes)
{
    const auto encoding = QStringConverter::encodingForData(bytes);
    if (!encoding)
        return utf8OrAnsi(bytes);
    QStringDecoder decoder(*encoding);
    return decoder.decode(bytes);
}

QString utf8OrAnsi(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        return text;
    return fromAnsi(std::string_view(bytes.data(), size_t(bytes.size())));
}

} // namespace kiv
