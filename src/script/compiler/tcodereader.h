#pragma once

#include "script/compiler/tclscompiler.h"
#include "script/compiler/ttoken.h"

#include <QString>

#include <cstdint>

namespace kiv {

class TStream;

// The lexer of the script language and the base of the compiler chain. It scans the source text
// in place: tokens are views into it, so nothing is allocated per token.
//
// Tokens: single-character symbols (# $ % & ( ) * + , - . / : ; < = > @ [ ] ^ | ~) under their
// own character code; names and keywords (keywords ignore case and can never be names); texts
// between ' or " (no escapes: the first matching quote ends them); names between backquotes;
// decimal digits; "0x" hexadecimal. Two-character operators are two tokens (":" "=") and a real
// number is three ("3" "." "14"): the compiler joins them.
//
// Skipped: blanks (characters 1..32) and comments: { ... }, (* ... *), /* ... */, and // or --
// up to the first control character (below 32) or the end of the text.
//
// Every error is an ECompilerError whose message carries the line: "Syntax error in  (N): ",
// a line break, the error text and a full stop.
class TCodeReader : public TClsCompiler
{
public:
    // Reads the stream from its position to its end (UTF-8, or code page 1251 when the bytes are
    // not UTF-8; a byte-order mark decides when there is one). The stream stays the caller's.
    explicit TCodeReader(TStream *stream);
    explicit TCodeReader(QString source);
    ~TCodeReader() override;

    TCodeReader(const TCodeReader &) = delete;
    TCodeReader &operator=(const TCodeReader &) = delete;

    // Reads the next token into the record.
    void NextToken(TToken &token);
    // Reads the next token into the record and leaves it unread: the next NextToken answers the
    // same token (without scanning it again). HexNext is left as the peeked token set it.
    void PeekToken(TToken &token);
    // The current token: the last one the compiler consumed.
    const TToken &Token() const { return m_token; }
    // Reads the next token into Token and answers it.
    const TToken &ConsumeToken();

    // Set after each single-character token: true when it was "$". While it is set, the digits
    // of a number may be upper-case hexadecimal digits.
    bool HexNext() const { return m_hexNext; }

    // Raises the compile error at the current line, or at the given one. An unterminated comment
    // or quoted text is reported at the line where the text ends.
    [[noreturn]] void RaiseCompilerError(const QString &text) const;
    [[noreturn]] static void RaiseCompilerError(const QString &text, int line);
    // "Syntax error in  (N): " + CR LF + text + ".".
    static QString CompilerErrorText(const QString &text, int line);
    // A name or a token's text as every compile message quotes it: whole up to MaxQuotedLength
    // characters, else its first MaxQuotedLength characters and "…", so that a damaged or
    // hostile text cannot make a message of megabytes.
    static QString QuotedName(QStringView name);
    static constexpr qsizetype MaxQuotedLength = 64;

    // The value of hexadecimal digits, with or without a leading "$" (either case); 0 when the
    // text is no hexadecimal number or does not fit in 32 bits. Eight digits wrap into the
    // negative range: "FFFFFFFF" is -1.
    static std::int32_t HexToInt(QStringView text);
    static bool TryHexToInt(QStringView text, std::int32_t &value);

    // Character access at the reading position; the end of the text reads as character 0.
    QChar ReadChar();
    QChar PeekChar() const;
    // One character back; nothing at the start of the text.
    void UnreadChar();
    // The line of the reading position, from 1 (lines end with line feeds).
    int GetLineNumber() const { return m_line; }
    qsizetype Position() const { return m_pos; }
    QStringView Source() const { return m_source; }

private:
    // What a scan from one position leaves behind, so a peeked token is not scanned twice.
    struct Lookahead
    {
        qsizetype start = -1;
        bool hexNextBefore = false;
        TToken token;
        qsizetype end = 0;
        int endLine = 1;
        bool hexNextAfter = false;
    };

    // The look-ahead holds the token that starts at the reading position.
    bool isPeeked() const;
    void scanToken(TToken &token);
    void skipBlanksAndComments();
    void skipBlockComment(qsizetype bodyStart, QStringView closer);
    void skipLineComment();
    void scanQuoted(TToken &token);
    void scanWord(TToken &token);
    void scanNumber(TToken &token, QStringView word);
    void scanName(TToken &token, QStringView word);
    // Moves to the position, counting the line feeds passed.
    void advanceTo(qsizetype position);

    QString m_source;
    const char16_t *m_text;
    qsizetype m_size;
    qsizetype m_pos = 0;
    int m_line = 1;
    bool m_hexNext = false;
    TToken m_token;
    Lookahead m_lookahead;
};

} // namespace kiv
