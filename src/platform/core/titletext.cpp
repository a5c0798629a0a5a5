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

QString JoinedTitle(const QString &text)
{
    QString words;
    words.reserve(text.size());
    const auto isBreak = [&text](qsizetype at) {
        return at < text.size() && (text.at(at) == u'\r' || text.at(at) == u'\n');
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A hyphen, one break (CR LF counts as one) and the rest of the word on the next line.
        const qsizetype next = i + (text.mid(i + 1, 2) == u"\r\n" ? 3 : 2);
        if (text.at(i) == u'-' && isBreak(i + 1) && next < text.size() && !isBreak(next)) {
            i = next - 1;
            continue;
        }
        words.append(text.at(i));
    }
    return TitleOnOneLine(words);
}

} // namespace kiv
