#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace kiv {

// The connection text: "key=value" pairs separated by ";", keys compared ignoring case. A value
// that starts with a double or single quote runs to the matching closing quote, which may enclose
// ";"; inside, the quote doubled stands for one. The enclosing pair is removed, and whatever
// follows it up to the next ";" is kept. A value without a closing quote is read as if unquoted
// (up to the next ";", without its opening quote). Quotes inside an unquoted value stay.

using ConnectionTextPair = std::pair<QString, QString>;

// Every pair in the order written; a part without "=" is a key with an empty value. Keys are
// trimmed of blanks, values are not.
std::vector<ConnectionTextPair> ConnectionTextPairs(const QString &text);

// A part as written: its pair as read, where its text starts and where it ends (at the ";"
// behind it or the text's end), and whether its value opens a quote it never closes.
struct ConnectionTextPart
{
    ConnectionTextPair pair;
    qsizetype start = 0;
    qsizetype end = 0;
    bool quoteLeftOpen = false;
};

// Every part in the order written, those with an empty key included.
std::vector<ConnectionTextPart> ConnectionTextParts(const QString &text);

// The value of the first pair whose key equals `key` ignoring case; `defaultValue` when there is
// none or its value is empty.
QString ConnectionTextValue(
    const QString &text, const QString &key, const QString &defaultValue = QString());

// The value as a writer puts it into a text: in double quotes, a double quote inside doubled, so
// that any value (";", quotes, blanks) reads back unchanged.
QString QuoteConnectionTextValue(const QString &value);

// The driver protocol of a text without one.
inline constexpr char16_t kDefaultProtocol[] = u"postgresql-8";

} // namespace kiv
