/*
 * Compiles statements into straight code with labels and conditional jumps. A statement is chosen
 * by peeking at its first token, which stays unread, so each handler begins by consuming its own
 * keyword; bodies come back through the same entry point, which is how nesting works. Structured
 * statements create their labels, mark them referenced and place them where control has to arrive.
 * Expressions, calls and assignments go through virtual methods that derived levels supply.
 */
#include "script/compiler/topercompiler.h"

#include "foundation/kivsys.h"
#include "platform/core/strutils.h"
#include "script/code/tcodeitem.h"
#include "script/declarations/tcls.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/tframeitem.h"
#include "script/declarations/tparamitem.h"
#include "script/declarations/trootcls.h"
#include "script/scriptmessages.h"

using namespace Qt::StringLiterals;

namespace kiv {

// This method and CompileExpression are hooks that the statement code below calls, so both must be
// overridden before a statement that uses them can compile.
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
    // The scope is the class that holds the routine's entry. Code without an entry, or with an
    // entry whose master is not a class, falls back to the root class.
    const TEntryItem *entry = code->EntryItem();
    if (auto *cls = entry ? AsClassOrNil<TCls>(entry->Master()) : nullptr)
        return cls;
    return RootCls();
}

void TOperCompiler::CompileStatement(TCodeItem *code)
{
    const TNestingLevel level(*this);
    TToken next;
    PeekToken(next);
    // A run-time error names the line its statement begins on.
    MarkLine(code, next.Line);
    switch (next.Code) {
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
        // The offending token is consumed only so that the message can quote it.
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kUnknownIdentifier)
                               .arg(QuotedName(ConsumeToken().Value().toString())));
    }
}

void TOperCompiler::CompileBlock(TCodeItem *code)
{
    // "End" alone is a complete, empty block.
    if (ConsumeToken().Code == kwEnd)
        return;
    if (Token().Code != kwBegin)
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kBeginExpected));
    // The end of the text stops the loop too, so an unclosed block raises the "End" error below
    // instead of looping on.
    for (std::int32_t next = NextCode(); next != kwEnd && next != tkEnd; next = NextCode())
        CompileStatementDelimited(code);
    Expect(kwEnd, QString::fromUtf16(scriptmsg::kEndExpected));
}

// A label of this code item defined here ("Name:"), else an assignment or a call.
void TOperCompiler::compileNamed(TCodeItem *code)
{
    ConsumeToken();
    // Labels are tried first, so at the start of a statement a label's name wins over a variable
    // of the same name and must be followed by ":". The lookup comes before the colon is read,
    // since that changes the current token.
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
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kLabelNameExpected));
    // The label has to be known to the code item, but need not be placed yet: a jump may be
    // emitted ahead of its target, as compileIf does.
    TLabelItem *label = code->FindLabel(TokenName());
    if (!label)
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kLabelNotDefined).arg(QuotedTokenName()));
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
    Expect(kwThen, QString::fromUtf16(scriptmsg::kThenExpected));
    CompileStatement(code);
    // A ";" or "End" closes the statement and is left for the caller; any other token must be
    // "else". The inner statement has already been compiled by now, so in nested ifs an "else"
    // belongs to the nearest one.
    const std::int32_t next = NextCode();
    if (next == ';' || next == kwEnd) {
        code->PlaceLabel(otherwise);
        return;
    }
    Expect(kwElse, QString::fromUtf16(scriptmsg::kElseExpected));
    TLabelItem *done = code->NewLabel();
    code->MarkReferenced(done);
    // "if A then B else C" becomes A, jump to otherwise when false, B, jump to done, otherwise, C,
    // done. This jump must precede the placing of the otherwise label, or B would run on into C.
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
    // Placed ahead of the condition, so the jump at the end of the body tests it again on each
    // pass.
    code->PlaceLabel(test);
    TLabelItem *done = code->NewLabel();
    code->MarkReferenced(done);
    CompileExpression(code);
    code->EmitIfFalse(done);
    Expect(kwDo, QString::fromUtf16(scriptmsg::kDoExpected));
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
    Expect(kwUntil, QString::fromUtf16(scriptmsg::kUntilExpected));
    // The condition is charged to the line of "until" rather than to that of the last statement in
    // the body.
    MarkLine(code, Token().Line);
    CompileExpression(code);
    // A false condition jumps back and a true one falls through, so no exit label is needed and
    // the body runs at least once.
    code->EmitIfFalse(again);
}

// The current token names the loop's variable: an item of the code's own variables that is a
// local variable (a function's "Result" is one, "Self" is not), or a formula's "Result", which
// formulas hold as the var parameter of their shared signature. Parameters are refused.
TValueItem *TOperCompiler::loopVariable(TCodeItem *code)
{
    const QString name = TokenName();
    TCompItem *item = nullptr;
    // The code's own variables come first; a name found there that is not a local variable raises
    // at once, without trying the formula result.
    if (code->GetVars()->FindOwnItem(name, item)) {
        auto *var = AsClassOrNil<TVarItem>(item);
        if (!var)
            RaiseCompilerError(
                QString::fromUtf16(scriptmsg::kBadLoopVariable).arg(QuotedTokenName()));
        return var;
    }
    TParamItem *result = code->FormulaResult();
    if (!result || !AnsiSameText(name, result->Name()))
        RaiseCompilerError(
            QString::fromUtf16(scriptmsg::kVariableNotDefined).arg(QuotedTokenName()));
    return result;
}

// The end bound is compiled inside the loop, so it is evaluated again on every pass; the step is
// exactly 1, and the variable is left at the first value that failed the test.
void TOperCompiler::compileFor(TCodeItem *code)
{
    const int line = ConsumeToken().Line;
    if (ConsumeToken().Code != tkIdent)
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kVariableNameExpected));
    TValueItem *var = loopVariable(code);
    ExpectColon();
    Expect('=', QString::fromUtf16(scriptmsg::kEqualExpected));
    CompileExpression(code);
    code->EmitSet(var);
    // The direction is kept here but judged only after the end bound and "do" have been read, so a
    // missing "do" is reported before a wrong direction word.
    const std::int32_t direction = ConsumeToken().Code;
    TLabelItem *test = code->NewLabel();
    code->MarkReferenced(test);
    TLabelItem *done = code->NewLabel();
    code->MarkReferenced(done);
    code->PlaceLabel(test);
    // The variable is written before the bound, so the comparison reads "variable <= bound", or
    // ">=" for "downto".
    code->EmitGet(var);
    CompileExpression(code);
    Expect(kwDo, QString::fromUtf16(scriptmsg::kDoExpected));
    if (direction != kwTo && direction != kwDownTo)
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kToOrDowntoExpected));
    const bool up = direction == kwTo;
    code->EmitBinary(up ? TOperator::OpLessEqual : TOperator::OpGreaterEqual);
    code->EmitIfFalse(done);
    CompileStatement(code);
    // The body has marked its own lines, so the step is set back to the line of "for".
    MarkLine(code, line);
    code->EmitGet(var);
    code->EmitUnary(up ? TOperator::OpInc : TOperator::OpDec);
    code->EmitSet(var);
    code->EmitGoto(test);
    code->PlaceLabel(done);
}

} // namespace kiv
