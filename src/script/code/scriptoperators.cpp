/*
 * Carries out the script's operators on Variant values, each routine leaving its result in its
 * first operand. ApplyOperator turns an operator code into a call of the matching routine;
 * arithmetic and logic pass on to the Variant layer, with a zero check in front of the two
 * divisions. The six comparisons share ScriptCompare, which settles objects by identity first,
 * then numbers as doubles, and leaves the rest to the Variant comparison. The holds functions turn
 * the outcome into the answer for the relation asked.
 */
#include "script/code/scriptoperators.h"

#include "foundation/kivlib.h"
#include "platform/classes/tobject.h"
#include "platform/core/variantrep.h"

#include <array>
#include <cstdint>

namespace kiv {

namespace {

struct OperatorTraits
{
    const char *name;
    int arity;
};

// Indexed by the TOperator value: one list generates both the enum and this table, so their order
// agrees. An operator appended to the list after OpGreaterEqual would give more initialisers than
// the size allows.
constexpr std::array<OperatorTraits, std::size_t(TOperator::OpGreaterEqual) + 1> kOperators = {{
#define KIV_OPERATOR_TRAITS(name, arity) {#name, arity},
    KIV_SCRIPT_OPERATORS(KIV_OPERATOR_TRAITS)
#undef KIV_OPERATOR_TRAITS
}};

// B equals 0 by the Variant comparison with the integer 0.
bool equalsZero(const Variant &b)
{
    return VarCompareValue(b, Variant(0)) == vrEqual;
}

// The order is negative, zero or positive as the left operand is below, equal to or above the
// right. The default stands for OpGreaterEqual, so callers must pass one of the six comparisons.
bool holds(TOperator relation, int order)
{
    switch (relation) {
    case TOperator::OpEqual:
        return order == 0;
    case TOperator::OpNotEqual:
        return order != 0;
    case TOperator::OpLess:
        return order < 0;
    case TOperator::OpLessEqual:
        return order <= 0;
    case TOperator::OpGreater:
        return order > 0;
    default:
        return order >= 0;
    }
}

// vrNotEqual means unequal without an order, so only OpNotEqual holds; mapping it to a sign would
// make some of the orderings true.
bool holds(TOperator relation, TVariantRelationship relationship)
{
    if (relationship == vrNotEqual)
        return relation == TOperator::OpNotEqual;
    return holds(relation, relationship == vrEqual ? 0 : relationship == vrLessThan ? -1 : 1);
}

// Smallint, integer, single, double, currency, Boolean, shortint, byte, word, longword, int64.
bool isNumericBasicType(const Variant &v)
{
    switch (v.type() & varTypeMask) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return true;
    default:
        return false;
    }
}

// The identity an object compares by: its address while alive, else 0; an integer's is its value,
// Unassigned's 0. False for every other kind.
bool identityOf(const Variant &v, std::int64_t &identity)
{
    if (v.isObject()) {
        identity = std::int64_t(reinterpret_cast<std::intptr_t>(v.toObject()));
        return true;
    }
    if (v.isEmpty()) {
        identity = 0;
        return true;
    }
    // A varQWord can exceed the signed 64-bit range, and a Boolean does not count as an integer
    // here; both fall through to false.
    if (VarIsOrdinal(v) && v.type() != varBoolean && v.type() != varQWord) {
        identity = v.toInt64();
        return true;
    }
    return false;
}

bool compareObjects(const Variant &a, const Variant &b, TOperator relation)
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    // Compared rather than subtracted, as the difference of two 64-bit identities may overflow. A
    // nil object beside the integer 0 gives x = 0 and y = 0, so the order is 0 and OpEqual holds.
    if (identityOf(a, x) && identityOf(b, y))
        return holds(relation, x < y ? -1 : x > y ? 1 : 0);
    if (relation == TOperator::OpEqual || relation == TOperator::OpNotEqual)
        return relation == TOperator::OpNotEqual;
    const Variant &object = a.isObject() ? a : b;
    const Variant &other = a.isObject() ? b : a;
    // This call has to raise, as no return value follows it.
    detail::raiseCastError(object, other.type());
}

// The routine's signature picks between the two overloads, so ApplyOperator can write the same
// call for unary and binary operators; this one drops b.
void invoke(void (*routine)(Variant &), Variant &a, const Variant &)
{
    routine(a);
}

void invoke(void (*routine)(Variant &, const Variant &), Variant &a, const Variant &b)
{
    routine(a, b);
}

} // namespace

QString OperatorName(TOperator op)
{
    return QString::fromLatin1(kOperators[std::size_t(op)].name);
}

int OperatorArity(TOperator op)
{
    return kOperators[std::size_t(op)].arity;
}

bool ScriptCompare(const Variant &a, const Variant &b, TOperator relation)
{
    // Tested before AlignEmptyVarType, so that Unassigned beside an object counts as identity 0
    // and is not aligned first.
    if (a.isObject() || b.isObject())
        return compareObjects(a, b, relation);
    AlignEmptyVarType(a, b);
    // One numeric side is enough: '10' beside 9 becomes 10.0 and 9.0, a positive order, so
    // OpGreater holds. Two dates are not in the numeric list and go on to the Variant comparison.
    if (isNumericBasicType(a) || isNumericBasicType(b))
        return holds(relation, FloatCompare(a.toDouble(), b.toDouble()));
    return holds(relation, VarCompareValue(a, b));
}

void OpInc(Variant &a)
{
    VarInc(a);
}

void OpDec(Variant &a)
{
    VarDec(a);
}

void OpNot(Variant &a)
{
    a = VarNot(a);
}

void OpNegate(Variant &a)
{
    a = VarNeg(a);
}

void OpAdd(Variant &a, const Variant &b)
{
    VarAddTo(a, b);
}

void OpSub(Variant &a, const Variant &b)
{
    a = VarBinaryOp(a, b, VarOp::Subtract);
}

void OpMul(Variant &a, const Variant &b)
{
    a = VarBinaryOp(a, b, VarOp::Multiply);
}

void OpDivide(Variant &a, const Variant &b)
{
    // Skipping the assignment keeps a's type as well as its value: the integer 7 divided by 0
    // stays the integer 7.
    if (!equalsZero(b))
        a = VarBinaryOp(a, b, VarOp::Divide);
}

void OpIntDiv(Variant &a, const Variant &b)
{
    if (!equalsZero(b))
        a = VarBinaryOp(a, b, VarOp::IntDivide);
}

void OpMod(Variant &a, const Variant &b)
{
    // No zero check here, unlike the two divisions, so a zero divisor reaches VarBinaryOp.
    a = VarBinaryOp(a, b, VarOp::Modulus);
}

void OpShl(Variant &a, const Variant &b)
{
    a = VarBinaryOp(a, b, VarOp::ShiftLeft);
}

void OpShr(Variant &a, const Variant &b)
{
    a = VarBinaryOp(a, b, VarOp::ShiftRight);
}

void OpAnd(Variant &a, const Variant &b)
{
    a = VarBinaryOp(a, b, VarOp::And);
}

void OpOr(Variant &a, const Variant &b)
{
    a = VarBinaryOp(a, b, VarOp::Or);
}

void OpXor(Variant &a, const Variant &b)
{
    a = VarBinaryOp(a, b, VarOp::Xor);
}

void OpEqual(Variant &a, const Variant &b)
{
    // The answer is complete before a is overwritten, so a and b may be the same variable.
    a = ScriptCompare(a, b, TOperator::OpEqual);
}

void OpNotEqual(Variant &a, const Variant &b)
{
    a = ScriptCompare(a, b, TOperator::OpNotEqual);
}

void OpLess(Variant &a, const Variant &b)
{
    a = ScriptCompare(a, b, TOperator::OpLess);
}

void OpLessEqual(Variant &a, const Variant &b)
{
    a = ScriptCompare(a, b, TOperator::OpLessEqual);
}

void OpGreater(Variant &a, const Variant &b)
{
    a = ScriptCompare(a, b, TOperator::OpGreater);
}

void OpGreaterEqual(Variant &a, const Variant &b)
{
    a = ScriptCompare(a, b, TOperator::OpGreaterEqual);
}

void ApplyOperator(TOperator op, Variant &a, const Variant &b)
{
    // The cases come from the list that makes the enum, so a new operator gets its case here by
    // itself, provided a routine of the same name exists.
    switch (op) {
#define KIV_OPERATOR_CASE(name, arity)                                                             \
    case TOperator::name:                                                                          \
        invoke(name, a, b);                                                                        \
        return;
        KIV_SCRIPT_OPERATORS(KIV_OPERATOR_CASE)
#undef KIV_OPERATOR_CASE
    }
}

} // namespace kiv
