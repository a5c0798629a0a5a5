#include "platform/core/titletext.h"

namespace kiv {

QString TitleOnOneLine(const QString &text)
{
    // One blank between lines; the empty lines that line a title up with the list's title rows
    // add none.
    QString result;
    result.reserve(text.size());
    bool broken = false;
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n') {
            broken = true;
            continue;
        }
        if (broken && !result.isEmpty())
            result.append(u' ');
        broken = false;
        result.append(c);
    }
    // Nor does a blank at either end.
    return result.trimmed();
}

} // namespace kiv
