#pragma once

#include "platform/core/streammemory.h"

#include <QString>

namespace kiv {

// A memory stream whose bytes are text in UTF-8.
class TStringStream : public TMemoryStream
{
public:
    TStringStream() = default;
    explicit TStringStream(const QString &text);
    explicit TStringStream(const QByteArray &bytes);

    QString DataString() const;
    // Reads up to `count` bytes from the position on and decodes them.
    QString ReadString(std::int64_t count);
    void WriteString(const QString &text);
};

} // namespace kiv
