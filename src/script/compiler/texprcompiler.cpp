/*
 * Compiles expressions by recursive descent, writing operands to the code item before the operator
 * that uses them. Control runs from a relation down through the adding and multiplying levels to a
 * factor, and brackets or array elements lead back up to a whole expression. The methods share the
 * token stream: a look at the next code decides whether to go on, and only a consumed token
 * becomes the current one that the constant readers take their text from. Names are handed to a
 * virtual method that a derived level supplies.
 */
#include "script/compiler/texprcompiler.h"

#include "platform/classes/decodetext.h"
#include "platform/core/numbertext.h"
#include "script/code/tcodeitem.h"
#include "script/scriptmessages.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace kiv {

TExprCompiler::TBinaryOperator TExprCompiler::BinaryOperatorOf(std::int32_t tokenCode)
{
    // For a token that is no such operator the result has level None, which matches neither level
    // and so ends the loop in compileLevel; its routine then means nothing.
    switch (tokenCode) {
    case '+':
        return {TLevel::Adding, TOperator::OpAdd};
    case '-':
        return {TLevel::Adding, TOperator::OpSub};
    case kwOr:
        return {TLevel::Adding, TOperator::OpOr};
    case kwXor:
        return {TLevel::Adding, TOperator::OpXor};
    case '*':
        return {TLevel::Multiplying, TOperator::OpMul};
    case '/':
        return {TLevel::Multiplying, TOperator::OpDivide};
    case kwAnd:
        return {TLevel::Multiplying, TOperator::OpAnd};
    case kwShl:
        return {TLevel::Multiplying, TOperator::OpShl};
    case kwShr:
        return {TLevel::Multiplying, TOperator::OpShr};
    case kwDiv:
        return {TLevel::Multiplying, TOperator::OpIntDiv};
    case kwMod:
        return {TLevel::Multiplying, TOperator::OpMod};
    default:
        return {};
    }
}

void TExprCompiler::CompileDesignatorValue(TCodeItem *, TComp *)
{
    // CompileFactor comes here for each identifier, so a level that compiles names has to override
    // this.
    RaiseAbstractError();
}

// A relation's operator is one or two tokens ("<" "=" is "<="); a second relation is left to the
// caller.
void TExprCompiler::CompileExpression(TCodeItem *code)
{
    CompileSimpleExpression(code);
    TOperator routine;
    switch (NextCode()) {
    case '=':
        ConsumeToken();
        routine = TOperator::OpEqual;
        break;
    case '<':
        ConsumeToken();
        routine = TOperator::OpLess;
        // The second token is only peeked at first, so in "A < B" the "B" stays unread for the
        // right operand.
        if (const std::int32_t second = NextCode(); second == '=' || second == '>') {
            ConsumeToken();
            routine = second == '=' ? TOperator::OpLessEqual : TOperator::OpNotEqual;
        }
        break;
    case '>':
        ConsumeToken();
        routine = TOperator::OpGreater;
        if (NextCode() == '=') {
            ConsumeToken();
            routine = TOperator::OpGreaterEqual;
        }
        break;
    default:
        return;
    }
    // Both sides are simple expressions, so relations bind weakest: "1 < 2 and 3" compiles "2 and
    // 3" before the comparison. The operator goes out last, after both operands.
    CompileSimpleExpression(code);
    code->EmitBinary(routine);
}

void TExprCompiler::CompileSimpleExpression(TCodeItem *code)
{
    compileLevel(code, TLevel::Adding);
}

void TExprCompiler::CompileTerm(TCodeItem *code)
{
    compileLevel(code, TLevel::Multiplying);
}

// Emitting each operator as soon as its right operand is compiled gives left associativity: "7 - 2
// - 1" becomes 7, 2, subtract, 1, subtract, which is 4 and not 6. An operator of the other level
// ends the loop unread, so "1 + 2 * 3" has its product finished inside the term before the
// addition is emitted.
void TExprCompiler::compileLevel(TCodeItem *code, TLevel level)
{
    const auto operand = [this, code, level] {
        if (level == TLevel::Adding)
            CompileTerm(code);
        else
            CompileFactor(code);
    };
    operand();
    for (TBinaryOperator op = BinaryOperatorOf(NextCode()); op.Level == level;
         op = BinaryOperatorOf(NextCode())) {
        ConsumeToken();
        operand();
        code->EmitBinary(op.Routine);
    }
}

void TExprCompiler::CompileFactor(TCodeItem *code)
{
    // Held for the whole call, because brackets, signs and "not" all recurse through this method.
    const TNestingLevel level(*this);
    switch (ConsumeToken().Code) {
    case '(':
        CompileExpression(code);
        ExpectCloseBracket();
        return;
    case '+':
        CompileFactor(code);
        return;
    // The sign takes just the next factor, so "-2 * 3" negates 2 and then multiplies, and "2 * -3"
    // needs no brackets.
    case '-':
        CompileFactor(code);
        code->EmitUnary(TOperator::OpNegate);
        return;
    case kwNot:
        CompileFactor(code);
        code->EmitUnary(TOperator::OpNot);
        return;
    case '[':
        compileArray(code);
        return;
    case tkIdent:
        CompileDesignatorValue(code, code->GetVars());
        return;
    // The name after "inherited" is looked up from the owner class instead of the code's own
    // variables.
    case kwInherited:
        ExpectIdent();
        CompileDesignatorValue(code, OwnerClassScope(code));
        return;
    case tkString:
        compileString(code);
        return;
    case '#':
        // A literal that starts with "#" is that one character.
        code->EmitValue(QString(characterCode()));
        return;
    case tkNumber:
        compileNumber(code);
        return;
    // Digits after "$" arrive as an ordinary number token and are read again as hexadecimal, so
    // "$10" is 16.
    case '$': {
        std::int32_t value = 0;
        if (ConsumeToken().Code != tkNumber || !TryHexToInt(Token().Text, value))
            RaiseCompilerError(QString::fromUtf16(scriptmsg::kHexConstantError));
        code->EmitValue(value);
        return;
    }
    case tkHex:
        code->EmitValue(HexToInt(Token().Text));
        return;
    case kwTrue:
        code->EmitValue(true);
        return;
    case kwFalse:
        code->EmitValue(false);
        return;
    case kwNil:
        code->EmitValue(0);
        return;
    default:
        // Kept as stored scripts expect: a stray token here writes nothing (such code fails
        // only when it runs).
        return;
    }
}

void TExprCompiler::compileArray(TCodeItem *code)
{
    int count = 0;
    // "[]" skips the loop and emits an array of 0 elements. For "[1, 2, 3]" three expressions are
    // written first and the count 3 follows them. The closing bracket is only peeked at here, so
    // one check after the loop serves both cases.
    if (NextCode() != ']') {
        for (;;) {
            CompileExpression(code);
            ++count;
            if (NextCode() == ']')
                break;
            ExpectComma();
        }
    }
    code->EmitArray(count);
    ExpectCloseSquare();
}

// Quoted texts and "#" codes that follow one another are one constant.
void TExprCompiler::compileString(TCodeItem *code)
{
    QString text = Token().Text.toString();
    for (std::int32_t next = NextCode(); next == tkString || next == '#'; next = NextCode()) {
        if (ConsumeToken().Code == tkString)
            text += Token().Text;
        else
            text += characterCode();
    }
    code->EmitValue(text);
}

// The low byte of the code, read as the system's single-byte texts are (code page 1251 above
// 127).
QChar TExprCompiler::characterCode()
{
    // On entry "#" is the current token, so the number is the next one.
    if (ConsumeToken().Code != tkNumber)
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kStringConstantError));
    // Strict: digits beyond the integer range are the platform's conversion error.
    const int value = StrToInt(Token().Text.toString());
    // Higher bits are dropped: "#321" gives 321 - 256 = 65, the letter "A". A lone byte above 127
    // is never valid UTF-8, so the decoder takes it as single-byte text.
    const char byte = char(value & 0xFF);
    const QString character = utf8OrAnsi(QByteArrayView(&byte, 1));
    // An empty decoding has no first character to take, so it yields the null character.
    return character.isEmpty() ? QChar(0) : character.front();
}

// Digits are a 32-bit integer (a 64-bit one beyond that range); digits "." digits a double.
void TExprCompiler::compileNumber(TCodeItem *code)
{
    // This view is read again after two more tokens have been consumed, so the text it points at
    // must outlive the current token.
    const QStringView digits = Token().Text;
    if (NextCode() == '.') {
        ConsumeToken();
        if (ConsumeToken().Code != tkNumber)
            RaiseCompilerError(QString::fromUtf16(scriptmsg::kRealConstantError));
        bool ok = false;
        const double value = (digits.toString() + u'.' + Token().Text.toString()).toDouble(&ok);
        if (!ok)
            RaiseCompilerError(QString::fromUtf16(scriptmsg::kRealConstantError));
        code->EmitValue(value);
        return;
    }
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    if (!ok)
        RaiseCompilerError(QString::fromUtf16(scriptmsg::kIntegerConstantError));
    // 2147483647 is still a 32-bit constant, while 2147483648 becomes a 64-bit one. The sign is
    // not part of the literal, so "-2147483648" is a 64-bit constant that is then negated. Digits
    // beyond the 64-bit range have already raised above.
    if (value >= std::numeric_limits<std::int32_t>::min()
        && value <= std::numeric_limits<std::int32_t>::max())
        code->EmitValue(std::int32_t(value));
    else
        code->EmitValue(static_cast<long long>(value));
}

} // namespace kiv
