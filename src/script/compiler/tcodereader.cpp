#include "script/compiler/tcodereader.h"

#include "platform/classes/decodetext.h"
#include "platform/core/stream.h"
#include "script/compiler/ecompilererror.h"
#include "script/compiler/keywordtable.h"
#include "script/scriptmessages.h"

#include <array>

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

enum CharClass : std::uint8_t {
    ccBlank = 1,
    ccSymbol = 2,
    ccDelimiter = 4, // ends a word
    ccLetter = 8,
    ccDigit = 16,
    ccUpperHex = 32,
};

constexpr std::array<std::uint8_t, 128> kClasses = [] {
    std::array<std::uint8_t, 128> table {};
    for (int c = 0; c <= 32; ++c)
        table[c] = ccDelimiter | (c > 0 ? ccBlank : 0);
    for (char c : std::string_view("#$%&()*+,-./:;<=>@[]^|~"))
        table[std::uint8_t(c)] |= ccSymbol | ccDelimiter;
    for (char c : std::string_view("\"'{}"))
        table[std::uint8_t(c)] |= ccDelimiter;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] |= ccLetter;
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] |= ccLetter;
    table['_'] |= ccLetter;
    for (int c = '0'; c <= '9'; ++c)
        table[c] |= ccDigit | ccUpperHex;
    for (int c = 'A'; c <= 'F'; ++c)
        table[c] |= ccUpperHex;
    return table;
}();

constexpr bool is(char16_t c, std::uint8_t charClass)
{
    return c < 128 && (kClasses[c] & charClass);
}

// Characters above ASCII belong to words, as the bytes of Cyrillic names did.
constexpr bool isWordCharacter(char16_t c)
{
    return c >= 128 || is(c, ccLetter | ccDigit);
}

bool isHexDigit(char16_t c)
{
    return is(c, ccUpperHex) || (c >= u'a' && c <= u'f');
}

int hexValue(char16_t c)
{
    if (c <= u'9')
        return c - u'0';
    return (c | 0x20) - u'a' + 10;
}

// A word whose first character is below "P" is a number unless it starts with a letter, and a name
// that starts with "A".."O" is checked character by character; names from "P" on pass unchecked
// ("Xyz!"), as stored scripts may hold them.
constexpr char16_t kFirstUncheckedName = u'P';

} // namespace

TCodeReader::TCodeReader(TStream *stream)
    : TCodeReader(decodeText(stream->ReadBytes()))
{ }

TCodeReader::TCodeReader(QString source)
    : m_source(std::move(source))
    , m_text(reinterpret_cast<const char16_t *>(m_source.constData()))
    , m_size(m_source.size())
{ }

TCodeReader::~TCodeReader() = default;

// A peek leaves HexNext as the peeked token set it. Only a number depends on HexNext, and a
// number does not change it, so the kept token still stands for either state.
bool TCodeReader::isPeeked() const
{
    return m_lookahead.start == m_pos
        && (m_lookahead.hexNextBefore == m_hexNext || m_lookahead.hexNextAfter == m_hexNext);
}

void TCodeReader::NextToken(TToken &token)
{
    if (isPeeked()) {
        token = m_lookahead.token;
        m_pos = m_lookahead.end;
        m_line = m_lookahead.endLine;
        m_hexNext = m_lookahead.hexNextAfter;
        return;
    }
    scanToken(token);
}

void TCodeReader::PeekToken(TToken &token)
{
    if (isPeeked()) {
        token = m_lookahead.token;
        return;
    }
    const qsizetype start = m_pos;
    const int line = m_line;
    const bool hexNext = m_hexNext;
    scanToken(token);
    // Field by field: a braced temporary costs a store-forwarding stall on every look-ahead.
    m_lookahead.start = start;
    m_lookahead.hexNextBefore = hexNext;
    m_lookahead.token = token;
    m_lookahead.end = m_pos;
    m_lookahead.endLine = m_line;
    m_lookahead.hexNextAfter = m_hexNext;
    m_pos = start;
    m_line = line;
}

const TToken &TCodeReader::ConsumeToken()
{
    NextToken(m_token);
    return m_token;
}

void TCodeReader::RaiseCompilerError(const QString &text) const
{
    RaiseCompilerError(text, m_line);
}

void TCodeReader::RaiseCompilerError(const QString &text, int line)
{
    throw ECompilerError(CompilerErrorText(text, line), line, text);
}

QString TCodeReader::CompilerErrorText(const QString &text, int line)
{
    return QString::fromUtf16(scriptmsg::kSyntaxError).arg(QString::number(line), text);
}

QString TCodeReader::QuotedName(QStringView name)
{
    if (name.size() <= MaxQuotedLength)
        return name.toString();
    qsizetype cut = MaxQuotedLength;
    // A character outside the basic plane is kept whole or left out.
    if (name[cut - 1].isHighSurrogate())
        --cut;
    return name.first(cut).toString() + u'…';
}

std::int32_t TCodeReader::HexToInt(QStringView text)
{
    std::int32_t value = 0;
    return TryHexToInt(text, value) ? value : 0;
}

bool TCodeReader::TryHexToInt(QStringView text, std::int32_t &value)
{
    if (text.startsWith(u'$'))
        text = text.sliced(1);
    if (text.isEmpty())
        return false;
    std::uint64_t result = 0;
    for (QChar c : text) {
        if (!isHexDigit(c.unicode()))
            return false;
        result = result * 16 + std::uint64_t(hexValue(c.unicode()));
        if (result > 0xFFFFFFFFu)
            return false;
    }
    value = std::int32_t(std::uint32_t(result));
    return true;
}

QChar TCodeReader::ReadChar()
{
    if (m_pos >= m_size)
        return QChar(0);
    const char16_t c = m_text[m_pos++];
    if (c == u'\n')
        ++m_line;
    return QChar(c);
}

QChar TCodeReader::PeekChar() const
{
    return m_pos < m_size ? QChar(m_text[m_pos]) : QChar(0);
}

void TCodeReader::UnreadChar()
{
    if (m_pos == 0)
        return;
    --m_pos;
    if (m_text[m_pos] == u'\n')
        --m_line;
}

void TCodeReader::advanceTo(qsizetype position)
{
    m_line += int(QStringView(m_text + m_pos, position - m_pos).count(u'\n'));
    m_pos = position;
}

void TCodeReader::scanToken(TToken &token)
{
    skipBlanksAndComments();
    token.Line = m_line;
    token.Offset = m_pos;
    token.Text = {};
    if (m_pos == m_size) {
        token.Code = tkEnd;
        return;
    }
    const char16_t c = m_text[m_pos];
    if (is(c, ccSymbol)) {
        ++m_pos;
        token.Code = c;
        m_hexNext = c == u'$';
    } else if (c == u'\'' || c == u'"' || c == u'`') {
        scanQuoted(token);
    } else if (c == 0) {
        // Only the real end ends the text: a stray NUL must not drop what follows it.
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kBadCharacter).arg(0));
    } else {
        scanWord(token);
    }
}

void TCodeReader::skipBlanksAndComments()
{
    for (;;) {
        while (m_pos < m_size && is(m_text[m_pos], ccBlank)) {
            if (m_text[m_pos] == u'\n')
                ++m_line;
            ++m_pos;
        }
        if (m_pos >= m_size)
            return;
        const char16_t c = m_text[m_pos];
        const char16_t next = m_pos + 1 < m_size ? m_text[m_pos + 1] : 0;
        if (c == u'{')
            skipBlockComment(m_pos + 1, u"}");
        else if ((c == u'/' || c == u'-') && next == c)
            skipLineComment();
        else if (c == u'(' && next == u'*')
            skipBlockComment(m_pos + 2, u"*)");
        else if (c == u'/' && next == u'*')
            skipBlockComment(m_pos + 2, u"*/");
        else
            return;
    }
}

// An unclosed comment is reported at the end of the text, where the reader stands then.
void TCodeReader::skipBlockComment(qsizetype bodyStart, QStringView closer)
{
    const qsizetype close = Source().indexOf(closer, bodyStart);
    if (close < 0) {
        advanceTo(m_size);
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kEofInComment));
    }
    advanceTo(close + closer.size());
}

// A line comment ends before the first control character (a tab included) or at the end of the
// text; that character is then read as usual (a NUL is "Bad character #0").
void TCodeReader::skipLineComment()
{
    m_pos += 2;
    while (m_pos < m_size && m_text[m_pos] >= u' ')
        ++m_pos;
}

void TCodeReader::scanQuoted(TToken &token)
{
    const char16_t quote = m_text[m_pos];
    const qsizetype bodyStart = m_pos + 1;
    const qsizetype close = Source().indexOf(QChar(quote), bodyStart);
    if (close < 0) {
        advanceTo(m_size);
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kEofInString));
    }
    token.Text = Source().sliced(bodyStart, close - bodyStart);
    advanceTo(close + 1);
    if (quote != u'`') {
        token.Code = tkString;
        return;
    }
    if (token.Text.isEmpty())
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kBadIdentifierName).arg(u"``"_s));
    token.Code = tkIdent;
}

void TCodeReader::scanWord(TToken &token)
{
    const qsizetype start = m_pos++;
    if (!is(m_text[start], ccDelimiter)) {
        while (m_pos < m_size && !is(m_text[m_pos], ccDelimiter))
            ++m_pos;
    }
    const QStringView word(m_text + start, m_pos - start);
    token.Text = word;
    if (word[0] < kFirstUncheckedName && !is(word[0].unicode(), ccLetter))
        scanNumber(token, word);
    else
        scanName(token, word);
}

// "0x" alone is a hexadecimal literal with no digits (HexToInt makes it 0); digits that follow
// the prefix are checked.
void TCodeReader::scanNumber(TToken &token, QStringView word)
{
    if (word.size() >= 2 && word[0] == u'0' && (word[1] == u'x' || word[1] == u'X')) {
        std::int32_t value = 0;
        if (word.size() > 2 && !TryHexToInt(word.sliced(2), value))
            RaiseCompilerError(QString::fromUtf16(scriptmsg::kBadIdentifier).arg(QuotedName(word)));
        token.Code = tkHex;
        token.Text = word.sliced(2);
        return;
    }
    const std::uint8_t digits = m_hexNext ? ccUpperHex : ccDigit;
    for (QChar c : word) {
        if (!is(c.unicode(), digits))
            RaiseCompilerError(QString::fromUtf16(scriptmsg::kBadIdentifier).arg(QuotedName(word)));
    }
    token.Code = tkNumber;
}

void TCodeReader::scanName(TToken &token, QStringView word)
{
    if (word.size() > 1 && word[0] < kFirstUncheckedName) {
        for (QChar c : word.sliced(1)) {
            if (!isWordCharacter(c.unicode()))
                RaiseCompilerError(
                    QString::fromUtf16(scriptmsg::kBadIdentifierName).arg(QuotedName(word)));
        }
    }
    const std::int32_t keyword = word[0].unicode() < 128 ? KeywordCode(word) : 0;
    token.Code = keyword ? keyword : tkIdent;
}

} // namespace kiv
