#include "script/compiler/topercompiler.h"

#include "foundation/kivsys.h"
#include "platform/core/strutils.h"
#include "script/code/tcodeitem.h"
#include "script/declarations/tcls.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/tframeitem.h"
#include "script/declarations/tparamitem.h"
#include "script/declarations/trootcls.h"

using namespace Qt::StringLiterals;

namespace kiv {

void TOperCompiler::CompileDesignatorStatement(TCodeItem *, TComp *)
{
    RaiseAbstractError();
}

void TOperCompiler::CompileExpression(TCodeItem *)
{
    RaiseAbstractError();
}

TComp *TOperCompiler::OwnerClassScope(TCodeItem *code)
{
    const TEntryItem *entry = code->EntryItem();
    if (auto *cls = entry ? AsClassOrNil<TCls>(entry->Master()) : nullptr)
        return cls;
    return RootCls();
}

void TOperCompiler::CompileStatement(TCodeItem *code)
{
    const TNestingLevel level(*this);
    switch (NextCode()) {
    case tkIdent:
        compileNamed(code);
        return;
    case kwGoto:
        compileGoto(code);
        return;
    case kwBegin:
        CompileBlock(code);
        return;
    case kwIf:
        compileIf(code);
        return;
    case kwWhile:
        compileWhile(code);
        return;
    case kwRepeat:
        compileRepeat(code);
        return;
    case kwFor:
        compileFor(code);
        return;
    case kwInherited:
        ConsumeToken();
        ExpectIdent();
        CompileDesignatorStatement(code, OwnerClassScope(code));
        return;
    default:
        RaiseCompilerError(
            u"Unknown identifier: "_s + QuotedName(ConsumeToken().Value().toString()));
    }
}

void TOperCompiler::CompileBlock(TCodeItem *code)
{
    if (ConsumeToken().Code == kwEnd)
        return;
    if (Token().Code != kwBegin)
        RaiseCompilerError(u"BEGIN expected"_s);
    for (std::int32_t next = NextCode(); next != kwEnd && next != tkEnd; next = NextCode())
        CompileStatementDelimited(code);
    Expect(kwEnd, u"END expected"_s);
}

// A label of this code item defined here ("Name:"), else an assignment or a call.
void TOperCompiler::compileNamed(TCodeItem *code)
{
    ConsumeToken();
    if (TLabelItem *label = code->FindLabel(TokenName())) {
        ExpectColon();
        code->PlaceLabel(label);
        return;
    }
    CompileDesignatorStatement(code, code->GetVars());
}

void TOperCompiler::compileGoto(TCodeItem *code)
{
    ConsumeToken();
    if (ConsumeToken().Code != tkIdent)
        RaiseCompilerError(u"Label name expected"_s);
    TLabelItem *label = code->FindLabel(TokenName());
    if (!label)
        RaiseCompilerError(u"Label <%1> not defined"_s.arg(QuotedTokenName()));
    code->MarkReferenced(label);
    code->EmitGoto(label);
}

void TOperCompiler::compileIf(TCodeItem *code)
{
    ConsumeToken();
    TLabelItem *otherwise = code->NewLabel();
    code->MarkReferenced(otherwise);
    CompileExpression(code);
    code->EmitIfFalse(otherwise);
    Expect(kwThen, u"THEN expected"_s);
    CompileStatement(code);
    const std::int32_t next = NextCode();
    if (next == ';' || next == kwEnd) {
        code->PlaceLabel(otherwise);
        return;
    }
    Expect(kwElse, u"ELSE expected"_s);
    TLabelItem *done = code->NewLabel();
    code->MarkReferenced(done);
    code->EmitGoto(done);
    code->PlaceLabel(otherwise);
    CompileStatement(code);
    code->PlaceLabel(done);
}

void TOperCompiler::compileWhile(TCodeItem *code)
{
    ConsumeToken();
    TLabelItem *test = code->NewLabel();
    code->MarkReferenced(test);
    code->PlaceLabel(test);
    TLabelItem *done = code->NewLabel();
    code->MarkReferenced(done);
    CompileExpression(code);
    code->EmitIfFalse(done);
    Expect(kwDo, u"DO expected"_s);
    CompileStatement(code);
    code->EmitGoto(test);
    code->PlaceLabel(done);
}

void TOperCompiler::compileRepeat(TCodeItem *code)
{
    ConsumeToken();
    TLabelItem *again = code->NewLabel();
    code->MarkReferenced(again);
    code->PlaceLabel(again);
    for (std::int32_t next = NextCode(); next != kwUntil && next != tkEnd; next = NextCode())
        CompileStatementDelimited(code);
    Expect(kwUntil, u"UNTIL Expected"_s);
    CompileExpression(code);
    code->EmitIfFalse(again);
}

// The current token names the loop's variable: an item of the code's own variables that is a
// local variable (a function's "Result" is one, "Self" is not), or a formula's "Result", which
// formulas hold as the var parameter of their shared signature. Parameters are refused.
TValueItem *TOperCompiler::loopVariable(TCodeItem *code)
{
    const QString name = TokenName();
    TCompItem *item = nullptr;
    if (code->GetVars()->FindOwnItem(name, item)) {
        auto *var = AsClassOrNil<TVarItem>(item);
        if (!var)
            RaiseCompilerError(
                u"For loop control variable <%1> must be simple local variable"_s.arg(
                    QuotedTokenName()));
        return var;
    }
    TParamItem *result = code->FormulaResult();
    if (!result || !AnsiSameText(name, result->Name()))
        RaiseCompilerError(u"Variable <%1> not defined"_s.arg(QuotedTokenName()));
    return result;
}

// The end bound is compiled inside the loop, so it is evaluated again on every pass; the step is
// exactly 1, and the variable is left at the first value that failed the test.
void TOperCompiler::compileFor(TCodeItem *code)
{
    ConsumeToken();
    if (ConsumeToken().Code != tkIdent)
        RaiseCompilerError(u"Variable name expected"_s);
    TValueItem *var = loopVariable(code);
    ExpectColon();
    Expect('=', u"= expected"_s);
    CompileExpression(code);
    code->EmitSet(var);
    const std::int32_t direction = ConsumeToken().Code;
    TLabelItem *test = code->NewLabel();
    code->MarkReferenced(test);
    TLabelItem *done = code->NewLabel();
    code->MarkReferenced(done);
    code->PlaceLabel(test);
    code->EmitGet(var);
    CompileExpression(code);
    Expect(kwDo, u"DO expected"_s);
    if (direction != kwTo && direction != kwDownTo)
        RaiseCompilerError(u"TO or DOWNTO expected"_s);
    const bool up = direction == kwTo;
    code->EmitBinary(up ? TOperator::OpLessEqual : TOperator::OpGreaterEqual);
    code->EmitIfFalse(done);
    CompileStatement(code);
    code->EmitGet(var);
    code->EmitUnary(up ? TOperator::OpInc : TOperator::OpDec);
    code->EmitSet(var);
    code->EmitGoto(test);
    code->PlaceLabel(done);
}

} // namespace kiv
