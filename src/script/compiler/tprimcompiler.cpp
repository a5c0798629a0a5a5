#include "script/compiler/tprimcompiler.h"

#include "script/code/tcodeitem.h"
#include "script/declarations/tentryitem.h"
#include "script/scriptmessages.h"

using namespace Qt::StringLiterals;

namespace kiv {

TPrimCompiler::TNestingLevel::TNestingLevel(TPrimCompiler &compiler)
    : m_compiler(compiler)
{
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
    CompileStatementDelimited(code);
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
    Expect(';', u"Operator delimeter expected"_s);
}

void TPrimCompiler::ExpectColon()
{
    Expect(':', u"Colon expected"_s);
}

void TPrimCompiler::ExpectComma()
{
    Expect(',', u"Comma expected"_s);
}

void TPrimCompiler::ExpectOpenBracket()
{
    Expect('(', u"( expected"_s);
}

void TPrimCompiler::ExpectCloseBracket()
{
    Expect(')', u") expected"_s);
}

void TPrimCompiler::ExpectOpenSquare()
{
    Expect('[', u"[ expected"_s);
}

void TPrimCompiler::ExpectCloseSquare()
{
    Expect(']', u"] expected"_s);
}

void TPrimCompiler::ExpectIdent()
{
    if (ConsumeToken().Code != tkIdent)
        RaiseCompilerError(
            u"Identifier expected ("_s + QuotedName(Token().Value().toString()) + u')');
}

} // namespace kiv
