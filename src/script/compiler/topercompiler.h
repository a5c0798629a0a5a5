#pragma once

#include "script/compiler/tdeclcompiler.h"

namespace kiv {

class TComp;
class TValueItem;

// The compiler level of statements: blocks, assignments and calls, If, While, Repeat, For, Goto
// with labels, and "inherited" calls. Control flow is written with the code writer's labels and
// its two jumps.
class TOperCompiler : public TDeclCompiler
{
public:
    using TDeclCompiler::TDeclCompiler;

    // By the next token; any other start than those of the statements raises "Unknown
    // identifier: %s" with the token's value.
    void CompileStatement(TCodeItem *code) override;
    // "Begin" statements "End", or "End" alone.
    void CompileBlock(TCodeItem *code) override;

    // An assignment or a call; the current token is its first name.
    virtual void CompileDesignatorStatement(TCodeItem *code, TComp *scope);
    // One value left on the evaluation stack.
    virtual void CompileExpression(TCodeItem *code);

protected:
    // The class that owns the code's routine: where "inherited" looks names up.
    static TComp *OwnerClassScope(TCodeItem *code);

private:
    void compileIf(TCodeItem *code);
    void compileWhile(TCodeItem *code);
    void compileRepeat(TCodeItem *code);
    void compileFor(TCodeItem *code);
    TValueItem *loopVariable(TCodeItem *code);
    void compileGoto(TCodeItem *code);
    void compileNamed(TCodeItem *code);
};

} // namespace kiv
