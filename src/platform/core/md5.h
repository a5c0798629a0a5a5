#pragma once

#include <QString>

namespace kiv {

// The MD5 digest of the text's UTF-8 bytes as 32 lower-case hexadecimal digits.
QString md5Hex(const QString &text);

} // namespace kiv
