/*
 * Parses connection texts in one left-to-right pass and quotes values for writing.
 * ConnectionTextParts does the splitting and records positions; ConnectionTextPairs drops the
 * parts with an empty key, and ConnectionTextValue searches what is left.
 */
#include "env/connectiontext.h"

#include <optional>

namespace kiv {

namespace {

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// The quoted value starting at `at` (the opening quote); moves `at` behind the closing quote.
// Nothing when the quote is never closed.
std::optional<QString> readQuoted(const QString &text, qsizetype &at)
{
    const QChar quote = text[at];
    QString value;
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        if (text[i] != quote) {
            value += text[i];
            continue;
        }
        // Tested before the close: in "a""b" the doubled quote adds one quote and the scan goes
        // on, giving a"b.
        if (i + 1 < text.size() && text[i + 1] == quote) {
            value += quote;
            ++i;
            continue;
        }
        at = i + 1;
        return value;
    }
    return std::nullopt;
}

} // namespace

std::vector<ConnectionTextPart> ConnectionTextParts(const QString &text)
{
    std::vector<ConnectionTextPart> parts;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype end = text.indexOf(u';', at);
        const qsizetype equals = text.indexOf(u'=', at);
        // The next "=" belongs to a later part when a ";" comes first: in "x;k=v" the ";" is at 1
        // and the "=" at 3, so x stands alone.
        if (equals < 0 || (end >= 0 && end < equals)) {
            // A part without "=".
            const qsizetype partEnd = end < 0 ? text.size() : end;
            parts.push_back({{text.mid(at, partEnd - at).trimmed(), QString()}, at, partEnd});
            at = partEnd + 1;
            continue;
        }
        ConnectionTextPart part {{text.mid(at, equals - at).trimmed(), QString()}, at};
        qsizetype valueAt = equals + 1;
        if (valueAt < text.size() && isQuote(text[valueAt])) {
            qsizetype behind = valueAt;
            if (std::optional<QString> quoted = readQuoted(text, behind)) {
                part.pair.second = *quoted;
                valueAt = behind;
            } else {
                part.quoteLeftOpen = true;
                ++valueAt;
            }
        }
        // The search starts behind a closed quote, so a ";" inside it does not end the part.
        qsizetype valueEnd = text.indexOf(u';', valueAt);
        if (valueEnd < 0)
            valueEnd = text.size();
        // Appends, since a quoted value may have text after it: k="a;b"c gives a;bc.
        part.pair.second += text.mid(valueAt, valueEnd - valueAt);
        part.end = valueEnd;
        parts.push_back(std::move(part));
        at = valueEnd + 1;
    }
    return parts;
}

std::vector<ConnectionTextPair> ConnectionTextPairs(const QString &text)
{
    std::vector<ConnectionTextPair> pairs;
    for (ConnectionTextPart &part : ConnectionTextParts(text)) {
        if (!part.pair.first.isEmpty())
            pairs.push_back(std::move(part.pair));
    }
    return pairs;
}

QString ConnectionTextValue(const QString &text, const QString &key, const QString &defaultValue)
{
    // The first match decides even when its value is empty: "k=;k=v" gives the default, not v.
    for (const ConnectionTextPair &pair : ConnectionTextPairs(text)) {
        if (pair.first.compare(key, Qt::CaseInsensitive) == 0)
            return pair.second.isEmpty() ? defaultValue : pair.second;
    }
    return defaultValue;
}

QString QuoteConnectionTextValue(const QString &value)
{
    QString quoted = value;
    // Doubling comes before the enclosing quotes are added, so those stay single: a"b becomes
    // "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace kiv
