#pragma once

#include "platform/core/variant.h"

#include <QString>

#include <cstdint>

namespace kiv {

// The operator routines that the operator instructions (tiOne, tiTwo) call. Each works in place
// on its first operand: a := op a, or a := a op b. One list names them for the instruction set
// and the disassembler: routine, number of operands, meaning.
//
// Arithmetic and logic are the value layer's (kiv::Variant): Null in arithmetic gives Null,
// Unassigned counts as 0 (or "" beside a text), a 32-bit result that overflows becomes a 64-bit
// integer, two texts concatenate, a text beside a number converts to a number (raising when it is
// none). "/" and "Div" leave a unchanged when b equals 0 by the Variant comparison with the integer
// 0 ('0' and Unassigned do, Null does not); "Mod" by 0 raises EDivByZero. An object in arithmetic
// raises the variant error.
//
// Comparisons, after the object rule below: AlignEmptyVarType first (a blank operand that cannot
// take the other's type raises, so Null beside a number raises); then, when either basic type is
// numeric or Boolean, both convert to double and FloatCompare decides with its 0.0001 tolerance
// ('10' > 9; 'abc' beside a number raises the conversion error); else the Variant comparison
// ('10' < '9'; Null orders before every value). Values the Variant comparison only finds unequal
// (arrays) answer false to every ordering.
//
// Objects come first: an object value and an integer (or Unassigned) compare as identities, the
// object's being its address while it is alive and 0 once it is nil or freed, the integer's its
// value. So an object equals Nil (the integer 0) exactly when it holds no live object, two object
// values are equal exactly when they hold the same object (or none), and the orderings compare the
// identities. An object beside any other kind (text, float, Boolean, date, Null, array) is only
// unequal: "=" gives False, "<>" True, and the orderings raise EVariantTypeCastError.
#define KIV_SCRIPT_OPERATORS(X)                                                                    \
    X(OpInc, 1) /* a + 1 (for loops) */                                                            \
    X(OpDec, 1) /* a - 1 (for loops) */                                                            \
    X(OpNot, 1) /* logical on Booleans, bitwise on integers */                                     \
    X(OpNegate, 1) /* -a */                                                                        \
    X(OpAdd, 2) /* a + b; a text block nobody else holds grows in place */                         \
    X(OpSub, 2) /* a - b */                                                                        \
    X(OpMul, 2) /* a * b */                                                                        \
    X(OpDivide, 2) /* a / b; a unchanged when b equals 0 */                                        \
    X(OpIntDiv, 2) /* a div b; a unchanged when b equals 0 */                                      \
    X(OpMod, 2) /* a mod b; raises on 0 */                                                         \
    X(OpShl, 2) /* a shl b */                                                                      \
    X(OpShr, 2) /* a shr b */                                                                      \
    X(OpAnd, 2) /* logical on Booleans, bitwise on integers */                                     \
    X(OpOr, 2) /* logical on Booleans, bitwise on integers */                                      \
    X(OpXor, 2) /* logical on Booleans, bitwise on integers */                                     \
    X(OpEqual, 2) /* a = b */                                                                      \
    X(OpNotEqual, 2) /* a <> b */                                                                  \
    X(OpLess, 2) /* a < b */                                                                       \
    X(OpLessEqual, 2) /* a <= b */                                                                 \
    X(OpGreater, 2) /* a > b */                                                                    \
    X(OpGreaterEqual, 2) /* a >= b */

enum class TOperator : std::uint8_t {
#define KIV_OPERATOR_ENUM(name, arity) name,
    KIV_SCRIPT_OPERATORS(KIV_OPERATOR_ENUM)
#undef KIV_OPERATOR_ENUM
};

// The six comparisons.
inline bool IsComparison(TOperator op)
{
    return op >= TOperator::OpEqual && op <= TOperator::OpGreaterEqual;
}

// "OpAdd" for TOperator::OpAdd.
QString OperatorName(TOperator op);
// 1 for the unary routines, 2 for the others.
int OperatorArity(TOperator op);
// a := op a (b is not read) or a := a op b.
void ApplyOperator(TOperator op, Variant &a, const Variant &b);

void OpInc(Variant &a);
void OpDec(Variant &a);
void OpNot(Variant &a);
void OpNegate(Variant &a);
void OpAdd(Variant &a, const Variant &b);
void OpSub(Variant &a, const Variant &b);
void OpMul(Variant &a, const Variant &b);
void OpDivide(Variant &a, const Variant &b);
void OpIntDiv(Variant &a, const Variant &b);
void OpMod(Variant &a, const Variant &b);
void OpShl(Variant &a, const Variant &b);
void OpShr(Variant &a, const Variant &b);
void OpAnd(Variant &a, const Variant &b);
void OpOr(Variant &a, const Variant &b);
void OpXor(Variant &a, const Variant &b);
void OpEqual(Variant &a, const Variant &b);
void OpNotEqual(Variant &a, const Variant &b);
void OpLess(Variant &a, const Variant &b);
void OpLessEqual(Variant &a, const Variant &b);
void OpGreater(Variant &a, const Variant &b);
void OpGreaterEqual(Variant &a, const Variant &b);

// The comparison the six comparison routines share; TOperator names which of them.
bool ScriptCompare(const Variant &a, const Variant &b, TOperator relation);

} // namespace kiv
