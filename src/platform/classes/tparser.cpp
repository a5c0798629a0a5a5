/*
 * Splits component text into tokens, holding one current token that the accessors and checks look
 * at. Construction already reads the first token, so callers inspect before they advance.
 * NextToken skips blanks, clears the last token's text and flags, then picks a reading method by
 * the first character; that method moves m_pos past what it used and sets m_token. HexToBinary
 * works on the characters themselves, which is possible because m_pos stands right behind the
 * current token. Errors are thrown with the line of the token or, inside binary data, the line
 * reached so far.
 */
#include "platform/classes/tparser.h"

#include "platform/classes/decodetext.h"
#include "platform/classes/streamingmessages.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "platform/core/strutils.h"

#include <cmath>
#include <limits>

namespace kiv {

using namespace streamingmsg;

namespace {

bool isSymbolStart(QChar c)
{
    return c == u'_' || c.isLetter();
}

bool isSymbolChar(QChar c)
{
    return isSymbolStart(c) || isAsciiDigit(c);
}

constexpr char32_t kMaxCodePoint = 0x10FFFF;

} // namespace

TParser::TParser(const QString &text)
    : m_text(text)
{
    NextToken();
}

TParser::TParser(TStream *stream)
    : TParser(decodeText(stream->ReadBytes()))
{ }

QChar TParser::peek(qsizetype offset) const
{
    // Past the end the result is a null character, so the digit and quote loops stop there without
    // a bounds check of their own.
    const qsizetype at = m_pos + offset;
    return at < m_text.size() ? m_text.at(at) : QChar();
}

void TParser::advanceLine(QChar c)
{
    // In CR LF the CR is passed over and the LF counts, giving one line. Call this before m_pos
    // moves, because peek(1) must see the character after `c`.
    if (c == u'\n' || (c == u'\r' && peek(1) != u'\n'))
        ++m_line;
}

void TParser::skipBlanks()
{
    // Lines are counted here alone: no token can contain a line break, since a quoted string
    // refuses one.
    while (m_pos < m_text.size() && m_text.at(m_pos).unicode() <= u' ') {
        advanceLine(m_text.at(m_pos));
        ++m_pos;
    }
}

char16_t TParser::NextToken()
{
    skipBlanks();
    m_tokenString.clear();
    m_tokenCoded = CodedString();
    m_floatType = QChar();
    m_tokenUnsigned = false;
    // m_tokenLine stays as it was, so an error at the end names the line of the last token.
    if (m_pos >= m_text.size()) {
        m_token = toEOF;
        return m_token;
    }
    m_tokenLine = m_line;
    // A minus sign starts a number if a digit follows directly: "-5" is one token, "- 5" is the
    // character "-" and then 5.
    const QChar c = peek();
    if (isSymbolStart(c))
        readSymbol();
    else if (c == u'\'' || c == u'#')
        readString();
    else if (isAsciiDigit(c) || c == u'$' || (c == u'-' && isAsciiDigit(peek(1))))
        readNumber();
    else {
        // Blanks are gone by now, so the character is above U+0020 and cannot be confused with the
        // token kinds 0 to 4.
        m_token = c.unicode();
        ++m_pos;
    }
    return m_token;
}

void TParser::readSymbol()
{
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && isSymbolChar(m_text.at(m_pos)))
        ++m_pos;
    m_tokenString = m_text.mid(start, m_pos - start);
    m_token = toSymbol;
}

// string = { quoted | "#" code }+
void TParser::readString()
{
    while (peek() == u'\'' || peek() == u'#') {
        if (peek() == u'\'')
            readQuoted();
        else
            readCharCode();
    }
    // Decoding waits until the whole run is joined, so that neighbouring byte codes can be decoded
    // together.
    m_tokenString = m_tokenCoded.decoded();
    m_token = toString;
}

void TParser::readQuoted()
{
    ++m_pos;
    // `from` marks the start of the run not yet appended. For 'it''s' the pieces are "it", then
    // "'" for the doubled quote, then "s".
    qsizetype from = m_pos;
    for (;;) {
        const QChar c = peek();
        if (m_pos >= m_text.size() || c == u'\n' || c == u'\r')
            Error(text(kUnterminatedString));
        ++m_pos;
        if (c != u'\'')
            continue;
        m_tokenCoded.append(QStringView(m_text).mid(from, m_pos - from - 1));
        if (peek() != u'\'')
            return;
        m_tokenCoded.append(u"'");
        from = ++m_pos;
    }
}

// "#" then decimal digits or "$" and hexadecimal ones: a byte (128-255) or a Unicode code point.
void TParser::readCharCode()
{
    ++m_pos;
    const bool hex = peek() == u'$';
    if (hex)
        ++m_pos;
    char32_t code = 0;
    int digits = 0;
    for (;; ++m_pos, ++digits) {
        const int digit
            = hex ? hexDigitValue(peek()) : (isAsciiDigit(peek()) ? peek().unicode() - u'0' : -1);
        if (digit < 0)
            break;
        code = code * (hex ? 16 : 10) + char32_t(digit);
        // Checking after each digit also keeps `code` far from overflowing its 32 bits, however
        // many digits follow.
        if (code > kMaxCodePoint)
            Error(text(kInvalidString));
    }
    if (digits == 0)
        Error(text(kInvalidString));
    // #200 is kept as a byte, #65 becomes "A", and a code above $FFFF becomes a surrogate pair.
    if (code >= 0x80 && code <= 0xFF)
        m_tokenCoded.appendByte(std::uint8_t(code));
    else if (code <= 0xFFFF)
        m_tokenCoded.append(QString(QChar(char16_t(code))));
    else
        m_tokenCoded.append(QString::fromUcs4(&code, 1));
}

void TParser::readNumber()
{
    if (peek() == u'$')
        readHexNumber();
    else
        readDecimal();
}

void TParser::readHexNumber()
{
    ++m_pos;
    std::uint64_t value = 0;
    int digits = 0;
    for (; hexDigitValue(peek()) >= 0; ++m_pos, ++digits) {
        // Sixteen digits fill 64 bits; a seventeenth is refused even after leading zeros.
        if (digits == 16)
            Error(text(kInvalidNumber));
        value = value * 16 + std::uint64_t(hexDigitValue(peek()));
    }
    if (digits == 0)
        Error(text(kInvalidNumber));
    // The bits are taken as signed: $FFFFFFFFFFFFFFFF gives -1, and the token text is decimal, so
    // $FF reads "255".
    m_tokenInt = std::int64_t(value);
    m_tokenString = QString::number(m_tokenInt);
    m_token = toInteger;
}

// integer = [ "-" ] digits; float = integer [ "." digits ] [ exponent ] [ type letter ]
void TParser::readDecimal()
{
    const qsizetype start = m_pos;
    const bool negative = peek() == u'-';
    if (negative)
        ++m_pos;
    while (isAsciiDigit(peek()))
        ++m_pos;
    bool isFloat = false;
    if (peek() == u'.') {
        isFloat = true;
        ++m_pos;
        while (isAsciiDigit(peek()))
            ++m_pos;
    }
    // An "e" without digits behind it is left for the next token: "1e" gives the integer 1 and the
    // symbol "e".
    const QChar e = peek();
    if ((e == u'e' || e == u'E')
        && (isAsciiDigit(peek(1))
            || ((peek(1) == u'+' || peek(1) == u'-') && isAsciiDigit(peek(2))))) {
        isFloat = true;
        // Skips the "e" and the sign or first digit; the loop takes the remaining digits.
        m_pos += 2;
        while (isAsciiDigit(peek()))
            ++m_pos;
    }
    m_tokenString = m_text.mid(start, m_pos - start);
    const QChar type = peek().toLower();
    if (type == u's' || type == u'c' || type == u'd' || type == u'f') {
        m_floatType = type;
        isFloat = true;
        ++m_pos;
    }
    bool ok = false;
    if (isFloat) {
        m_tokenFloat = m_tokenString.toLatin1().toDouble(&ok);
        // A value too large for a double, such as 1e999, is an error and does not become infinity.
        if (!ok || !std::isfinite(m_tokenFloat))
            Error(text(kInvalidNumber));
        m_token = toFloat;
        return;
    }
    m_tokenInt = m_tokenString.toLongLong(&ok);
    // A positive number gets a second try as unsigned: 18446744073709551615 is stored as -1 with
    // m_tokenUnsigned set. A negative one below the int64 range fails.
    if (!ok && !negative) {
        m_tokenInt = std::int64_t(m_tokenString.toULongLong(&ok));
        m_tokenUnsigned = ok;
    }
    if (!ok)
        Error(text(kInvalidNumber));
    m_token = toInteger;
}

bool TParser::TokenSymbolIs(const QString &symbol) const
{
    return m_token == toSymbol && m_tokenString.compare(symbol, Qt::CaseInsensitive) == 0;
}

void TParser::CheckToken(char16_t token) const
{
    if (m_token == token)
        return;
    if (m_token == toEOF)
        Error(text(kUnexpectedEnd));
    switch (token) {
    case toSymbol:
        Error(text(kIdentifierExpected));
    case toString:
        Error(text(kStringExpected));
    case toInteger:
    case toFloat:
        Error(text(kNumberExpected));
    default:
        Error(text(kTokenExpected).arg(QChar(token)));
    }
}

void TParser::CheckTokenSymbol(const QString &symbol) const
{
    if (TokenSymbolIs(symbol))
        return;
    if (m_token == toEOF)
        Error(text(kUnexpectedEnd));
    Error(text(kTokenExpected).arg(symbol));
}

QString TParser::TokenComponentIdent()
{
    CheckToken(toSymbol);
    QString ident = m_tokenString;
    // The parts are separate tokens, so "A . B" also gives "A.B".
    while (NextToken() == u'.') {
        NextToken();
        CheckToken(toSymbol);
        ident += u'.' + m_tokenString;
    }
    return ident;
}

QByteArray TParser::HexToBinary()
{
    CheckToken(u'{');
    QByteArray bytes;
    int high = -1;
    for (;;) {
        skipBlanks();
        if (m_pos >= m_text.size())
            ErrorAt(text(kUnexpectedEnd), m_line);
        const QChar c = m_text.at(m_pos++);
        if (c == u'}')
            break;
        const int digit = hexDigitValue(c);
        if (digit < 0)
            ErrorAt(text(kInvalidBinary), m_line);
        // `high` is -1 between bytes. "4A" stores 4, then appends 4 * 16 + 10 = 74.
        if (high < 0) {
            high = digit;
        } else {
            bytes.append(char(high * 16 + digit));
            high = -1;
        }
    }
    // A digit without its partner before "}" makes the data invalid.
    if (high >= 0)
        ErrorAt(text(kInvalidBinary), m_line);
    NextToken();
    return bytes;
}

void TParser::Error(const QString &message) const
{
    ErrorAt(message, m_tokenLine);
}

void TParser::ErrorAt(const QString &message, int line) const
{
    throw EParserError(onLine(message, line));
}

} // namespace kiv
