#pragma once

#include "script/code/scriptoperators.h"
#include "script/compiler/topercompiler.h"

namespace kiv {

// The compiler level of expressions: relations (at most one per expression), adding and
// multiplying operators (left-associative), unary operators and factors. Constants are joined
// and converted at compile time; real literals always use ".", whatever the format settings say.
class TExprCompiler : public TOperCompiler
{
public:
    using TOperCompiler::TOperCompiler;

    void CompileExpression(TCodeItem *code) override;
    // A name path used as a value; the current token is its first name.
    virtual void CompileDesignatorValue(TCodeItem *code, TComp *scope);

    void CompileSimpleExpression(TCodeItem *code);
    void CompileTerm(TCodeItem *code);
    void CompileFactor(TCodeItem *code);

    // The binary operators by precedence level (weakest first; relations aside).
    enum class TLevel : std::uint8_t { None, Adding, Multiplying };
    struct TBinaryOperator
    {
        TLevel Level = TLevel::None;
        TOperator Routine = TOperator::OpAdd;
    };
    // The level and routine of a token; TLevel::None when the token is no such operator.
    static TBinaryOperator BinaryOperatorOf(std::int32_t tokenCode);

private:
    void compileLevel(TCodeItem *code, TLevel level);
    void compileArray(TCodeItem *code);
    void compileString(TCodeItem *code);
    void compileNumber(TCodeItem *code);
    // The character of the number token after "#".
    QChar characterCode();
};

} // namespace kiv
