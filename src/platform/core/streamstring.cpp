/*
 * Converts between QString and the UTF-8 bytes held by the memory stream.
 */
#include "platform/core/streamstring.h"

namespace kiv {

TStringStream::TStringStream(const QString &text)
    : TMemoryStream(text.toUtf8())
{ }

TStringStream::TStringStream(const QByteArray &bytes)
    : TMemoryStream(bytes)
{ }

QString TStringStream::DataString() const
{
    return QString::fromUtf8(bytes());
}

// The count is in bytes, so 3 bytes of Cyrillic text hold one letter and half of the next.
QString TStringStream::ReadString(std::int64_t count)
{
    return QString::fromUtf8(ReadBytes(count));
}

void TStringStream::WriteString(const QString &text)
{
    WriteBuffer(text.toUtf8());
}

} // namespace kiv
