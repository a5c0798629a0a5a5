#pragma once

#include "script/compiler/tcodereader.h"

namespace kiv {

class TCodeItem;
class TEntryItem;

// The compiler level of declarations: the token checks every level shares, and one statement
// compiled into a new code item of an entry. Whole modules and their declaration blocks come
// with the module compiler; the statements themselves with TOperCompiler.
class TPrimCompiler : public TCodeReader
{
public:
    using TCodeReader::TCodeReader;

    // A new code item owned by the entry, holding one statement with its delimiter rule. A
    // compile error leaves the code item (and whatever it declared) in the entry.
    void CompileSingleStatement(TEntryItem *entry) override;
    // One statement, without the delimiter after it.
    virtual void CompileStatement(TCodeItem *code);
    // One statement; then ";" is consumed when it follows, and is required unless the statement
    // was a label definition or "End" or "Until" follows.
    void CompileStatementDelimited(TCodeItem *code);

    // Each reads the next token and raises unless it is the one required.
    void ExpectDelimiter();
    void ExpectColon();
    void ExpectComma();
    void ExpectOpenBracket();
    void ExpectCloseBracket();
    void ExpectOpenSquare();
    void ExpectCloseSquare();
    // An identifier, else "Identifier expected (<the token's value>)".
    void ExpectIdent();

    // Statements, operands and routines are compiled by recursion, each level a few frames of
    // the machine stack: a level deeper than this is a compile error, long before the stack
    // would run out (under AddressSanitizer too, and on a thread with a small stack). Stored
    // scripts nest a few dozen levels at most.
    static constexpr int MaxNesting = 500;

protected:
    // One level of nesting while it lives: every statement, every operand of an expression and
    // every routine declaration holds one. The level past MaxNesting raises at the line of the
    // next token.
    class TNestingLevel
    {
    public:
        explicit TNestingLevel(TPrimCompiler &compiler);
        ~TNestingLevel() { --m_compiler.m_nesting; }
        TNestingLevel(const TNestingLevel &) = delete;
        TNestingLevel &operator=(const TNestingLevel &) = delete;

    private:
        TPrimCompiler &m_compiler;
    };

    // The code of the next token, left unread.
    std::int32_t NextCode();
    // Reads the next token; raises the message unless its code is the one given.
    void Expect(std::int32_t code, const QString &message);
    // The current token's text as a name.
    QString TokenName() const { return Token().Text.toString(); }
    // The current token's text as a message quotes it (QuotedName).
    QString QuotedTokenName() const { return QuotedName(Token().Text); }
    // The code written from now on comes from the line (kept for run-time errors). A single
    // statement (a formula) keeps none: its text is all there is to read.
    void MarkLine(TCodeItem *code, int line);

private:
    int m_nesting = 0;
    bool m_marksLines = true;
};

} // namespace kiv
