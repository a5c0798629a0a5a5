#pragma once

#include "script/tcodereader.h"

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

protected:
    // The code of the next token, left unread.
    std::int32_t NextCode();
    // Reads the next token; raises the message unless its code is the one given.
    void Expect(std::int32_t code, const QString &message);
    // The current token's text as a name.
    QString TokenName() const { return Token().Text.toString(); }
};

} // namespace kiv
