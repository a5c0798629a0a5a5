#pragma once

#include "platform/classes/codedstring.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <cstdint>

namespace kiv {

class TStream;

// The tokenizer of the text form of components.
//
// Tokens: symbols (letters, digits 0-9 and "_", not starting with a digit; Unicode letters
// allowed), strings (quoted parts with '' for a quote and #nnn or #$hh character codes, run
// together: 'a'#13#10'b'; codes 128-255 are bytes, see CodedString), integers (decimal with an
// optional "-", or "$" hexadecimal), floats (with "." and an optional exponent, optionally followed
// by a type letter: s single, c currency, d date, f extended) and single characters. Blanks and
// control characters separate tokens; LF, CR LF and a lone CR each end a line. Errors raise
// EParserError ending with " on line N".
class TParser
{
public:
    enum : char16_t {
        toEOF = 0,
        toSymbol = 1,
        toString = 2,
        toInteger = 3,
        toFloat = 4,
    };

    explicit TParser(const QString &text);
    // Reads the rest of the stream as text (see decodeText).
    explicit TParser(TStream *stream);

    char16_t Token() const { return m_token; }
    char16_t NextToken();
    // The line of the current token (at the end, the line of the last token).
    int SourceLine() const { return m_tokenLine; }

    // A symbol's name, a string's value, or the text of a number (without its type letter).
    const QString &TokenString() const { return m_tokenString; }
    // A string token as its pieces, to be joined with the next ones before it is decoded.
    const CodedString &TokenCodedString() const { return m_tokenCoded; }
    std::int64_t TokenInt() const { return m_tokenInt; }
    // An integer above the range of int64: TokenInt holds its bits.
    bool TokenIsUnsigned() const { return m_tokenUnsigned; }
    double TokenFloat() const { return m_tokenFloat; }
    // The type letter of a float in lower case, or a null character.
    QChar FloatType() const { return m_floatType; }

    bool TokenSymbolIs(const QString &symbol) const;
    void CheckToken(char16_t token) const;
    void CheckTokenSymbol(const QString &symbol) const;
    // A symbol followed by any number of "." symbol; the token after it becomes current.
    QString TokenComponentIdent();
    // With "{" current: the hexadecimal pairs up to "}", blanks and line breaks allowed between
    // them; the token after "}" becomes current.
    QByteArray HexToBinary();

    [[noreturn]] void Error(const QString &message) const;
    [[noreturn]] void ErrorAt(const QString &message, int line) const;

private:
    QChar peek(qsizetype offset = 0) const;
    void skipBlanks();
    void advanceLine(QChar c);
    void readSymbol();
    void readString();
    void readQuoted();
    void readCharCode();
    void readNumber();
    void readHexNumber();
    void readDecimal();

    QString m_text;
    qsizetype m_pos = 0;
    int m_line = 1;

    char16_t m_token = toEOF;
    int m_tokenLine = 1;
    QString m_tokenString;
    CodedString m_tokenCoded;
    std::int64_t m_tokenInt = 0;
    bool m_tokenUnsigned = false;
    double m_tokenFloat = 0;
    QChar m_floatType;
};

} // namespace kiv
