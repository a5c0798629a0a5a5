// Feeds arbitrary bytes to the script lexer.
//
// Besides crashes and sanitizer reports, a run fails (abort) when
// - anything but a compile error escapes;
// - a token does not lie inside the source, does not start after the previous one, or carries
//   a line other than the count of line feeds before it plus one; only strings and a bare "0x"
//   may have no text;
// - a compile error names a line outside the text or a message without its line prefix;
// - reading with a look-ahead before every token gives other tokens or another error than
//   reading straight through.

#include "platform/core/streammemory.h"
#include "script/compiler/ecompilererror.h"
#include "script/compiler/tcodereader.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace kiv;

namespace {

struct Outcome
{
    std::vector<TToken> tokens;
    QString error;
    int errorLine = 0;
};

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool within(QStringView part, QStringView whole)
{
    return part.isEmpty()
        || (part.data() >= whole.data()
            && part.data() + part.size() <= whole.data() + whole.size());
}

void checkToken(const TCodeReader &reader, const TToken &token, qsizetype previousEnd)
{
    const QStringView source = reader.Source();
    require(token.Offset >= previousEnd && token.Offset <= source.size());
    require(token.Line == int(source.first(token.Offset).count(u'\n')) + 1);
    require(within(token.Text, source));
    require(token.Code == tkEnd || reader.Position() > token.Offset);
    if (token.Code < tkIdent)
        require(token.Text.isEmpty());
    else if (token.Code == tkHex && token.Text.isEmpty())
        require(source.sliced(token.Offset).first(2).compare(u"0x", Qt::CaseInsensitive) == 0);
    else
        require(!token.Text.isEmpty() || token.Code == tkString);
}

Outcome read(const QString &source, bool peekFirst)
{
    Outcome outcome;
    TCodeReader reader(source);
    try {
        qsizetype previousEnd = 0;
        for (;;) {
            TToken token;
            if (peekFirst) {
                TToken peeked;
                reader.PeekToken(peeked);
                reader.NextToken(token);
                require(peeked.Code == token.Code && peeked.Text == token.Text
                    && peeked.Offset == token.Offset);
            } else {
                reader.NextToken(token);
            }
            checkToken(reader, token, previousEnd);
            if (token.Code == tkEnd)
                break;
            outcome.tokens.push_back(token);
            previousEnd = reader.Position();
        }
    } catch (const ECompilerError &e) {
        outcome.error = e.message();
        outcome.errorLine = e.line();
        require(e.line() >= 1 && e.line() <= int(source.count(u'\n')) + 1);
        require(e.message().startsWith(TCodeReader::CompilerErrorText({}, e.line()).chopped(1)));
    }
    return outcome;
}

bool sameTokens(const Outcome &a, const Outcome &b)
{
    if (a.tokens.size() != b.tokens.size())
        return false;
    for (size_t i = 0; i < a.tokens.size(); ++i) {
        const TToken &x = a.tokens[i];
        const TToken &y = b.tokens[i];
        if (x.Code != y.Code || x.Text != y.Text || x.Line != y.Line || x.Offset != y.Offset)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TMemoryStream stream(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QString source = TCodeReader(&stream).Source().toString();
    const Outcome straight = read(source, false);
    const Outcome peeking = read(source, true);
    require(sameTokens(straight, peeking));
    require(straight.error == peeking.error && straight.errorLine == peeking.errorLine);
    return 0;
}
