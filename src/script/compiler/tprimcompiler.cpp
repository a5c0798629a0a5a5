/*
 * Holds the token checks shared by the compiler levels and compiles one statement with its
 * delimiter rule. CompileSingleStatement creates a code item and passes it to
 * CompileStatementDelimited, which calls the virtual CompileStatement and then peeks to decide
 * whether a ";" is due. The Expect methods consume a token before judging it, so a failed check
 * has already moved past the offending token.
 */
#include "script/compiler/tprimcompiler.h"

#include "script/code/tcodeitem.h"
#include "script/declarations/tentryitem.h"
#include "script/scriptmessages.h"

using namespace Qt::StringLiterals;

namespace kiv {

TPrimCompiler::TNestingLevel::TNestingLevel(TPrimCompiler &compiler)
    : m_compiler(compiler)
{
    // Tested before the increment: a constructor that throws gets no destructor call, so the count
    // must still be unchanged. With MaxNesting 500, the 500th level enters at 499 and the next one
    // raises.
    if (compiler.m_nesting == MaxNesting) {
        TToken next;
        compiler.PeekToken(next);
        RaiseCompilerError(
            QString::fromUtf16(scriptmsg::kNestingTooDeep).arg(MaxNesting), next.Line);
    }
    ++compiler.m_nesting;
}

void TPrimCompiler::CompileSingleStatement(TEntryItem *entry)
{
    TCodeItem *code = TCodeItem::Create(entry);
    code->GetVars();
    // Cleared before compiling, because MarkLine consults it while the statement is being written.
    m_marksLines = false;
    CompileStatementDelimited(code);
}

void TPrimCompiler::MarkLine(TCodeItem *code, int line)
{
    if (m_marksLines)
        code->MarkLine(line);
}

void TPrimCompiler::CompileStatement(TCodeItem *)
{
    RaiseAbstractError();
}

void TPrimCompiler::CompileStatementDelimited(TCodeItem *code)
{
    CompileStatement(code);
    const bool labelDefinition = Token().Code == ':';
    const std::int32_t next = NextCode();
    if (next == ';') {
        ConsumeToken();
        return;
    }
    // Reached only when the next token is not ";", so this check is certain to raise.
    if (!labelDefinition && next != kwEnd && next != kwUntil)
        ExpectDelimiter();
}

std::int32_t TPrimCompiler::NextCode()
{
    TToken next;
    PeekToken(next);
    return next.Code;
}

void TPrimCompiler::Expect(std::int32_t code, const QString &message)
{
    if (ConsumeToken().Code != code)
        RaiseCompilerError(message);
}

void TPrimCompiler::ExpectDelimiter()
{
    Expect(';', QString::fromUtf16(scriptmsg::kDelimiterExpected));
}

void TPrimCompiler::ExpectColon()
{
    Expect(':', QString::fromUtf16(scriptmsg::kColonExpected));
}

void TPrimCompiler::ExpectComma()
{
    Expect(',', QString::fromUtf16(scriptmsg::kCommaExpected));
}

void TPrimCompiler::ExpectOpenBracket()
{
    Expect('(', QString::fromUtf16(scriptmsg::kOpenBracketExpected));
}

void TPrimCompiler::ExpectCloseBracket()
{
    Expect(')', QString::fromUtf16(scriptmsg::kCloseBracketExpected));
}

void TPrimCompiler::ExpectOpenSquare()
{
    Expect('[', QString::fromUtf16(scriptmsg::kOpenSquareExpected));
}

void TPrimCompiler::ExpectCloseSquare()
{
    Expect(']', QString::fromUtf16(scriptmsg::kCloseSquareExpected));
}

void TPrimCompiler::ExpectIdent()
{
    // A symbol has the value 0, so the message names it as 0.
    if (ConsumeToken().Code != tkIdent)
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kIdentifierExpected)
                               .arg(QuotedName(Token().Value().toString())));
}

} // namespace kiv
