/*
 * Carries out arithmetic, logical, shift and concatenation operations on Variant values. The
 * operators go through VarBinaryOp, or VarNeg and VarNot for a single operand. VarBinaryOp tries a
 * fast path for common operand pairs, then settles unsupported classes, Null, text joining and
 * Boolean logic, and only after that reads both operands as numbers and picks an arithmetic by
 * their classes. The order of these checks decides what an operation means, so moving one changes
 * results. Sums, differences and products that overflow as integers or money are repeated in
 * floating point instead of wrapping.
 */
#include "platform/core/exceptions.h"
#include "platform/core/formatsettings.h"
#include "platform/core/numbertext.h"
#include "platform/core/valuemessages.h"
#include "platform/core/variant.h"
#include "platform/core/variantrep.h"

#include <cmath>
#include <limits>

namespace kiv {

using detail::VariantAccess;

namespace {

constexpr std::int64_t kMinInt32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMinInt64 = std::numeric_limits<std::int64_t>::min();

// Integer results stay 32-bit unless an operand is a 64-bit integer or the value needs more.
bool isNarrowInteger(const Variant &v)
{
    // True for every type but the two 64-bit integers, so a float or money operand counts as
    // narrow too.
    return v.type() != varInt64 && v.type() != varQWord;
}

// A narrow result that leaves the 32-bit range is widened instead of wrapped: 2147483647 + 1 gives
// 2147483648 as a 64-bit value. With narrow false even a small result stays 64-bit.
Variant integerResult(std::int64_t value, bool narrow)
{
    if (narrow && value >= kMinInt32 && value <= kMaxInt32)
        return Variant(std::int32_t(value));
    return Variant(value);
}

// A text operand read as a number; Unassigned as integer 0. Other operands pass unchanged.
Variant numericOperand(const Variant &v, const TFormatSettings &settings)
{
    switch (valueClass(v)) {
    case ValueClass::Empty:
        return Variant(0);
    case ValueClass::Text: {
        Variant number;
        // A text that is no number raises the cast error here, so the callers never get a text
        // back.
        if (!detail::textToNumber(VariantAccess::text(v), settings, number))
            detail::raiseCastError(v, varDouble);
        return number;
    }
    default:
        return v;
    }
}

// BigUnsigned counts as a float, so its sums, differences and products are taken in double and may
// be inexact above 2^53.
bool isFloatLike(ValueClass c)
{
    return c == ValueClass::Float || c == ValueClass::Date || c == ValueClass::BigUnsigned;
}

// Raises only when two finite operands gave an infinity. An infinite operand hands its infinity
// on, and a NaN result is returned as it is.
double checkedFloat(double result, double a, double b)
{
    if (std::isinf(result) && std::isfinite(a) && std::isfinite(b))
        throw EOverflow(valueMessage(ValueMessage::FloatOverflow));
    return result;
}

Variant floatArithmetic(const Variant &a, const Variant &b, VarOp op)
{
    const double x = detail::numberOf(a);
    const double y = detail::numberOf(b);
    const bool dateA = a.type() == varDate;
    const bool dateB = b.type() == varDate;
    switch (op) {
    case VarOp::Add: {
        const double sum = checkedFloat(x + y, x, y);
        return dateA || dateB ? Variant::fromDateTime(sum) : Variant(sum);
    }
    case VarOp::Subtract: {
        const double difference = checkedFloat(x - y, x, y);
        // Exactly one date gives a date; two dates cancel out to a plain number, so 45000.5 -
        // 45000.0 is 0.5. Addition differs: there even two dates give a date.
        return dateA != dateB ? Variant::fromDateTime(difference) : Variant(difference);
    }
    default:
        return Variant(checkedFloat(x * y, x, y));
    }
}

// When the money calculation raises EOverflow it is repeated in double, so the result changes its
// type instead of failing. The conversions to Currency stand before the try, so an error raised by
// them reaches the caller.
Variant moneyArithmetic(const Variant &a, const Variant &b, VarOp op)
{
    const Currency x = a.toCurrency();
    const Currency y = b.toCurrency();
    try {
        switch (op) {
        case VarOp::Add:
            return Variant(x + y);
        case VarOp::Subtract:
            return Variant(x - y);
        default:
            return Variant(x * y);
        }
    } catch (const EOverflow &) {
        return floatArithmetic(Variant(x.toDouble()), Variant(y.toDouble()), op);
    }
}

Variant integerArithmetic(const Variant &a, const Variant &b, VarOp op)
{
    const std::int64_t x = detail::integerOf(a);
    const std::int64_t y = detail::integerOf(b);
    std::int64_t result = 0;
    bool overflow = false;
    switch (op) {
    case VarOp::Add:
        overflow = __builtin_add_overflow(x, y, &result);
        break;
    case VarOp::Subtract:
        overflow = __builtin_sub_overflow(x, y, &result);
        break;
    default:
        overflow = __builtin_mul_overflow(x, y, &result);
        break;
    }
    // The built-ins report overflow without undefined behaviour, and the operation is then redone
    // on doubles: 9223372036854775807 + 1 becomes the double 9223372036854775808, exact only to
    // double precision.
    if (overflow)
        return floatArithmetic(Variant(double(x)), Variant(double(y)), op);
    return integerResult(result, isNarrowInteger(a) && isNarrowInteger(b));
}

// The result is a double even for integers and dates: 6 / 3 is 2.0. Zero is tested before
// dividing, so 0 / 0 raises EZeroDivide instead of giving NaN.
Variant divide(const Variant &a, const Variant &b)
{
    const double x = detail::numberOf(a);
    const double y = detail::numberOf(b);
    if (y == 0)
        throw EZeroDivide(valueMessage(ValueMessage::FloatZeroDivide));
    return Variant(checkedFloat(x / y, x, y));
}

// Works on operands already converted to 64-bit integers, so the zero test sees the converted
// divisor. C++ division cuts toward zero: -7 and 2 give the quotient -3 and the remainder -1.
Variant integerDivision(const Variant &a, const Variant &b, VarOp op)
{
    const std::int64_t x = a.toInt64();
    const std::int64_t y = b.toInt64();
    if (y == 0)
        throw EDivByZero(valueMessage(ValueMessage::DivByZero));
    const bool narrow = isNarrowInteger(a) && isNarrowInteger(b);
    // The quotient of this pair would be 2^63, one more than 64 bits can hold, and C++ leaves both
    // / and % undefined for it. The remainder is 0 and can be returned; the quotient has to raise.
    if (x == kMinInt64 && y == -1) {
        if (op == VarOp::Modulus)
            return integerResult(0, narrow);
        throw EIntOverflow(valueMessage(ValueMessage::IntOverflow));
    }
    return integerResult(op == VarOp::IntDivide ? x / y : x % y, narrow);
}

// The left operand alone decides between 32 and 64 bits; the type of the count plays no part.
Variant shift(const Variant &a, const Variant &b, VarOp op)
{
    const std::int64_t x = a.toInt64();
    const std::int64_t count = b.toInt64();
    if (isNarrowInteger(a)) {
        // Keeps the low 32 bits as unsigned, so a right shift fills with zeros: -1 shifted right
        // by 28 is 15.
        const std::uint32_t bits = std::uint32_t(x);
        // Only the low five bits of the count are used, which keeps the C++ shift defined: 33
        // shifts by 1, and -1 shifts by 31.
        const unsigned n = unsigned(count) & 31u;
        const std::uint32_t shifted = op == VarOp::ShiftLeft ? bits << n : bits >> n;
        return a.type() == varLongWord ? Variant(shifted) : Variant(std::int32_t(shifted));
    }
    // The same rules over 64 bits, with the count taken modulo 64. The result is a signed 64-bit
    // integer even when the left operand is a varQWord.
    const std::uint64_t bits = std::uint64_t(x);
    const unsigned n = unsigned(count) & 63u;
    return Variant(std::int64_t(op == VarOp::ShiftLeft ? bits << n : bits >> n));
}

// Booleans, Unassigned beside a Boolean, and texts naming a truth value beside a Boolean.
bool isLogical(const Variant &a, const Variant &b)
{
    const ValueClass ca = valueClass(a);
    const ValueClass cb = valueClass(b);
    const auto logical = [](ValueClass c) {
        return c == ValueClass::Boolean || c == ValueClass::Empty || c == ValueClass::Text;
    };
    // One side must really be a Boolean, so two texts or two Unassigned values are not logical.
    // The content of a text is not examined here; logicalOrBitwise converts it with toBool.
    return (ca == ValueClass::Boolean || cb == ValueClass::Boolean) && logical(ca) && logical(cb);
}

// VarBinaryOp calls this with the raw operands for the logical case and with operands read as
// numbers for the bitwise one. A Boolean beside an integer is not logical and goes bit by bit.
Variant logicalOrBitwise(const Variant &a, const Variant &b, VarOp op)
{
    if (isLogical(a, b)) {
        const bool x = a.toBool();
        const bool y = b.toBool();
        return Variant(op == VarOp::And ? x && y : op == VarOp::Or ? x || y : x != y);
    }
    const std::int64_t x = a.toInt64();
    const std::int64_t y = b.toInt64();
    const std::int64_t result = op == VarOp::And ? x & y : op == VarOp::Or ? x | y : x ^ y;
    return integerResult(result, isNarrowInteger(a) && isNarrowInteger(b));
}

// The result is varOleStr only when both sides are; any other pairing gives varString.
Variant concatenate(const Variant &a, const Variant &b)
{
    const TVarType type = a.type() == varOleStr && b.type() == varOleStr ? varOleStr : varString;
    return VariantAccess::makeText(a.textRef() + b.textRef(), type);
}

bool isText(ValueClass c)
{
    return c == ValueClass::Text;
}

} // namespace

Variant VarBinaryOp(const Variant &a, const Variant &b, VarOp op)
{
    return VarBinaryOp(a, b, op, formatSettings());
}

namespace {

// The interpreter's common cases without the general dispatch; false when the general rules
// are needed.
bool tryFastPath(const Variant &a, const Variant &b, VarOp op, Variant &result)
{
    if (a.type() == varInteger && b.type() == varInteger) {
        // Widening to 64 bits first makes an overflow check needless: the largest product,
        // -2147483648 squared, is 2^62. integerResult then picks the width.
        const std::int64_t x = VariantAccess::data(a).i32;
        const std::int64_t y = VariantAccess::data(b).i32;
        switch (op) {
        case VarOp::Add:
            result = integerResult(x + y, true);
            return true;
        case VarOp::Subtract:
            result = integerResult(x - y, true);
            return true;
        case VarOp::Multiply:
            result = integerResult(x * y, true);
            return true;
        default:
            return false;
        }
    }
    // Two integers were dealt with above, so at least one side is a double here.
    if (detail::isIntegerOrDouble(a) && detail::isIntegerOrDouble(b)) {
        const double x = detail::integerOrDoubleOf(a);
        const double y = detail::integerOrDoubleOf(b);
        switch (op) {
        case VarOp::Add:
            result = Variant(checkedFloat(x + y, x, y));
            return true;
        case VarOp::Subtract:
            result = Variant(checkedFloat(x - y, x, y));
            return true;
        case VarOp::Multiply:
            result = Variant(checkedFloat(x * y, x, y));
            return true;
        default:
            return false;
        }
    }
    if (op == VarOp::Add && a.type() == varString && b.type() == varString && a.isText()
        && b.isText()) {
        result = concatenate(a, b);
        return true;
    }
    return false;
}

} // namespace

Variant VarBinaryOp(const Variant &a, const Variant &b, VarOp op, const TFormatSettings &settings)
{
    Variant fast;
    if (tryFastPath(a, b, op, fast))
        return fast;
    const ValueClass ca = valueClass(a);
    const ValueClass cb = valueClass(b);
    // Tested before Null, so an unsupported operand raises even when the other one is Null.
    if (ca == ValueClass::Other || cb == ValueClass::Other)
        detail::raiseInvalidOp(a, b);
    // Null wins before any conversion or zero test: Null / 0 and Null And False are both Null.
    if (ca == ValueClass::Null || cb == ValueClass::Null)
        return Variant::null();
    // Text is joined only to text or Unassigned, so '2' + '3' is '23'. Beside a number it falls
    // through and is added: '2' + 3 is 5.
    if (op == VarOp::Add && (isText(ca) || isText(cb))) {
        const bool textOrEmptyA = isText(ca) || ca == ValueClass::Empty;
        const bool textOrEmptyB = isText(cb) || cb == ValueClass::Empty;
        if (textOrEmptyA && textOrEmptyB)
            return concatenate(a, b);
    }
    // Must come before numericOperand, which would try to read a text such as 'true' as a number.
    if (op == VarOp::And || op == VarOp::Or || op == VarOp::Xor) {
        if (isLogical(a, b))
            return logicalOrBitwise(a, b, op);
    }
    const Variant x = numericOperand(a, settings);
    const Variant y = numericOperand(b, settings);
    const ValueClass cx = valueClass(x);
    const ValueClass cy = valueClass(y);
    switch (op) {
    case VarOp::Divide:
        return divide(x, y);
    case VarOp::IntDivide:
    case VarOp::Modulus:
        return integerDivision(x, y, op);
    case VarOp::ShiftLeft:
    case VarOp::ShiftRight:
        return shift(x, y, op);
    case VarOp::And:
    case VarOp::Or:
    case VarOp::Xor:
        return logicalOrBitwise(x, y, op);
    case VarOp::Add:
    case VarOp::Subtract:
    case VarOp::Multiply:
        break;
    }
    // Float is tested before money, so money beside a double is calculated in double. Money
    // prevails only over integers and Booleans.
    if (isFloatLike(cx) || isFloatLike(cy))
        return floatArithmetic(x, y, op);
    if (cx == ValueClass::Money || cy == ValueClass::Money)
        return moneyArithmetic(x, y, op);
    return integerArithmetic(x, y, op);
}

Variant VarNeg(const Variant &v)
{
    const Variant x = numericOperand(v, formatSettings());
    switch (valueClass(x)) {
    case ValueClass::Null:
        return x;
    case ValueClass::Boolean:
    case ValueClass::Integer:
        // Subtracting from 0 reuses the overflow handling: negating -2147483648 gives the 64-bit
        // 2147483648, and negating the lowest 64-bit integer gives a double.
        return integerArithmetic(Variant(0), x, VarOp::Subtract);
    case ValueClass::Money:
        return moneyArithmetic(Variant(Currency()), x, VarOp::Subtract);
    case ValueClass::Float:
    case ValueClass::BigUnsigned:
        // A single keeps its type; a double or a BigUnsigned value gives a double.
        return x.type() == varSingle ? Variant(-float(x.toDouble())) : Variant(-x.toDouble());
    case ValueClass::Date:
        return Variant::fromDateTime(-x.toDouble());
    default:
        detail::raiseInvalidOp(v, v);
    }
}

Variant VarNot(const Variant &v)
{
    switch (valueClass(v)) {
    case ValueClass::Null:
        return v;
    case ValueClass::Boolean:
        return Variant(!v.toBool());
    case ValueClass::Text: {
        const QString text = v.textRef().trimmed();
        // Only these two words, in any case and with spaces around them, are negated as truth
        // values. Other texts are read as numbers below.
        if (text.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0)
            return Variant(!v.toBool());
        break;
    }
    case ValueClass::Other:
        detail::raiseInvalidOp(v, v);
    default:
        break;
    }
    const Variant x = numericOperand(v, formatSettings());
    // Inverts every bit: '5' gives -6, and Unassigned, read as 0, gives -1.
    return integerResult(~x.toInt64(), isNarrowInteger(x));
}

void VarAddTo(Variant &a, const Variant &b)
{
    if (b.isText()) {
        // When a alone holds its text block, the text grows in place, which spares repeated
        // appending a new copy each time. A shared block must not be changed, so it takes the
        // general way below.
        if (QString *text = VariantAccess::unsharedText(a)) {
            text->append(b.textRef());
            // Mixed text types end as varString, as in concatenate.
            if (a.type() != b.type())
                VariantAccess::setTextType(a, varString);
            return;
        }
    }
    a = VarBinaryOp(a, b, VarOp::Add);
}

// Follows the general addition rules, so v may change its type: the text '5' with step 1 becomes
// the integer 6, while Null stays Null.
void VarInc(Variant &v, int step)
{
    v = VarBinaryOp(v, Variant(step), VarOp::Add);
}

void VarDec(Variant &v, int step)
{
    v = VarBinaryOp(v, Variant(step), VarOp::Subtract);
}

Variant operator+(const Variant &a, const Variant &b)
{
    return VarBinaryOp(a, b, VarOp::Add);
}

Variant operator-(const Variant &a, const Variant &b)
{
    return VarBinaryOp(a, b, VarOp::Subtract);
}

Variant operator*(const Variant &a, const Variant &b)
{
    return VarBinaryOp(a, b, VarOp::Multiply);
}

// Gives a double for integers as well; VarIntDiv is the whole-number division.
Variant operator/(const Variant &a, const Variant &b)
{
    return VarBinaryOp(a, b, VarOp::Divide);
}

Variant operator%(const Variant &a, const Variant &b)
{
    return VarBinaryOp(a, b, VarOp::Modulus);
}

Variant operator&(const Variant &a, const Variant &b)
{
    return VarBinaryOp(a, b, VarOp::And);
}

Variant operator|(const Variant &a, const Variant &b)
{
    return VarBinaryOp(a, b, VarOp::Or);
}

Variant operator^(const Variant &a, const Variant &b)
{
    return VarBinaryOp(a, b, VarOp::Xor);
}

Variant operator<<(const Variant &a, const Variant &b)
{
    return VarBinaryOp(a, b, VarOp::ShiftLeft);
}

// Fills with zeros from the left even for a negative left operand, unlike >> on signed C++
// integers.
Variant operator>>(const Variant &a, const Variant &b)
{
    return VarBinaryOp(a, b, VarOp::ShiftRight);
}

Variant operator-(const Variant &v)
{
    return VarNeg(v);
}

Variant operator~(const Variant &v)
{
    return VarNot(v);
}

Variant VarIntDiv(const Variant &a, const Variant &b)
{
    return VarBinaryOp(a, b, VarOp::IntDivide);
}

} // namespace kiv
