#include "platform/classes/decodetext.h"

#include "platform/core/codepage.h"

#include <QStringDecoder>

namespace kiv {

QString decodeText(const QByteArray &bytes)
{
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);
    if (decoder.hasError() && !encoding)
        return fromAnsi(std::string_view(bytes.constData(), size_t(bytes.size())));
    return text;
}

} // namespace kiv
