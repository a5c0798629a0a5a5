// Feeds arbitrary bytes, as the parameter text of a connection or alias and the credentials a
// person types at the login, to the connection-text reader, the completion of a text with the
// credentials and the password masking of the diagnostic log. The input is three parts split at
// the first two line feeds: the connection text, the user name and the password.
//
// Besides crashes and sanitizer reports, a run fails (abort) when
// - a key read is empty or not trimmed, or ConnectionTextValue answers another value than the
//   first pair of its key;
// - the pairs written back (each value quoted by QuoteConnectionTextValue) read as other pairs;
// - the completed text (CompletedConnectionText) does not end with the three pairs it appends,
//   the user name and the password as typed, when the text alone reads cleanly (no quote left
//   open);
// - the masked form of a completed text differs from that of a password of the same shape (its
//   letters, digits and other characters changed, its punctuation kept): a part of it reaches
//   the log. A password holding a password word ("pwd", "passw") may mask more and is left out.

#include "data/connections/completeconnectiontext.h"
#include "env/connectiontext.h"
#include "foundation/kivlog.h"
#include "fuzzcheck.h"
#include "platform/classes/decodetext.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kiv;
using namespace Qt::StringLiterals;

namespace {

QString cutLine(QString &rest)
{
    const qsizetype end = rest.indexOf(u'\n');
    const QString line = rest.left(end);
    rest = end < 0 ? QString() : rest.mid(end + 1);
    return line;
}

QString written(const std::vector<ConnectionTextPair> &pairs)
{
    QStringList parts;
    for (const ConnectionTextPair &pair : pairs)
        parts << pair.first + u'=' + QuoteConnectionTextValue(pair.second);
    return parts.join(u';');
}

void checkPairs(const QString &text)
{
    const std::vector<ConnectionTextPair> pairs = ConnectionTextPairs(text);
    for (const ConnectionTextPair &pair : pairs) {
        require(!pair.first.isEmpty() && pair.first == pair.first.trimmed());
        const ConnectionTextPair *first = nullptr;
        for (const ConnectionTextPair &other : pairs) {
            if (other.first.compare(pair.first, Qt::CaseInsensitive) == 0) {
                first = &other;
                break;
            }
        }
        require(ConnectionTextValue(text, pair.first, u"<none>"_s)
            == (first->second.isEmpty() ? u"<none>"_s : first->second));
    }
    require(ConnectionTextPairs(written(pairs)) == pairs);
}

// Whether pairs quoted either way written after the text read as themselves: no quote of the
// text is left open to take them in.
bool readsCleanly(const QString &text)
{
    const std::vector<ConnectionTextPair> pairs = ConnectionTextPairs(text + u";x=\"1\";y='2'"_s);
    return pairs.size() >= 2 && pairs[pairs.size() - 2] == ConnectionTextPair(u"x"_s, u"1"_s)
        && pairs.back() == ConnectionTextPair(u"y"_s, u"2"_s);
}

// Every character but ASCII punctuation and blanks changed.
QString sameShape(const QString &password)
{
    QString other = password;
    for (QChar &c : other) {
        if (c.unicode() > 0x7f || c.isLetterOrNumber())
            c = c == u'k' ? u'j' : u'k';
    }
    return other;
}

void checkCompleted(const QString &base, const QString &user, const QString &password)
{
    const QString completed = CompletedConnectionText(base, user, password);
    const std::vector<ConnectionTextPair> pairs = ConnectionTextPairs(completed);
    if (readsCleanly(base)) {
        require(pairs.size() >= 3);
        const std::vector<ConnectionTextPair> tail(pairs.end() - 3, pairs.end());
        require(tail
            == std::vector<ConnectionTextPair>({{u"Persist Security Info"_s, u"True"_s},
                {u"User ID"_s, user}, {u"Password"_s, password}}));
    }
    if (!password.contains(u"pw"_s, Qt::CaseInsensitive)
        && !password.contains(u"passw"_s, Qt::CaseInsensitive)) {
        require(MaskPasswords(completed)
            == MaskPasswords(CompletedConnectionText(base, user, sameShape(password))));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QString rest = utf8OrAnsi(QByteArrayView(data, qsizetype(size)));
    const QString text = cutLine(rest);
    const QString user = cutLine(rest);
    const QString password = rest;
    checkPairs(text);
    checkCompleted(text, user, password);
    return 0;
}
