/*
 * Computes on the floats at the end of a TYA argument list. DoAfterIt reads one or two operands,
 * passes them to Compute and lets putResult replace them with the result; it answers 0 when done,
 * or 1 when it refuses, with the arguments left in place. foldPushedFloat is the shortcut for a
 * second operand not yet on the list, computed straight into the float on top. Both paths use the
 * same Compute.
 */
#include "script/operations/tyarith.h"

#include "env/trootenv.h"
#include "foundation/kivsys.h"
#include "foundation/tkiverror.h"
#include "platform/core/dispatchlike.h"
#include "script/args/tya.h"
#include "script/args/tyrholders.h"
#include "script/scriptmessages.h"

#include <array>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

tyrFloat *floatOf(TYR *holder)
{
    return FloatHolderOf(holder);
}

// The result goes into the holder that stands at the index itself when that is a float (no
// holder made per step of a scan); else `count` holders are replaced by a new one. A template,
// so that each operation's copy folds its count in.
template<int count> void putResult(TYA *args, double value)
{
    // For 7 and 2 under tySub the holder of 7 gets 5 and one entry is dropped; without a float
    // there, both are dropped and 5 is pushed. Either way count entries become one.
    if (tyrFloat *entry = FloatHolderOf(args->EntryAt(-count))) {
        entry->SetValue(value);
        args->RemoveTop(count - 1);
        return;
    }
    args->RemoveTop(count);
    args->PushFloat(value);
}

// A float standing on top is its own value (its GetValue is final).
template<class Compute> bool foldInto(TYA *args, double value, const Compute &compute)
{
    tyrFloat *a = args ? FloatHolderOf(args->EntryAt(-1)) : nullptr;
    double result = 0;
    // The result stays in a local until Compute accepts, so a refusal leaves the top value as it
    // was.
    if (!a || !compute(a->Value(), value, result))
        return false;
    a->SetValue(result);
    return true;
}

} // namespace

std::int32_t tyArith::DoAfterIt(TYA *args)
{
    if (!args || args->Count() < 2)
        return 1;
    // The order matters for tySub and tyDiv: the lower entry is the left operand.
    tyrFloat *a = floatOf(args->ValueAt(-2));
    tyrFloat *b = floatOf(args->ValueAt(-1));
    double result = 0;
    if (!a || !b || !Compute(a->Value(), b->Value(), result))
        return 1;
    putResult<2>(args, result);
    return 0;
}

bool tyArith::foldPushedFloat(TYA *args, double value)
{
    return foldInto(
        args, value, [this](double a, double b, double &result) { return Compute(a, b, result); });
}

bool tyAdd::foldPushedFloat(TYA *args, double value)
{
    return foldInto(
        args, value, [this](double a, double b, double &result) { return Compute(a, b, result); });
}

bool tyAdd::Compute(double a, double b, double &result)
{
    result = a + b;
    return true;
}

bool tySub::foldPushedFloat(TYA *args, double value)
{
    return foldInto(
        args, value, [this](double a, double b, double &result) { return Compute(a, b, result); });
}

bool tySub::Compute(double a, double b, double &result)
{
    result = a - b;
    return true;
}

bool tyMul::foldPushedFloat(TYA *args, double value)
{
    return foldInto(
        args, value, [this](double a, double b, double &result) { return Compute(a, b, result); });
}

bool tyMul::Compute(double a, double b, double &result)
{
    result = a * b;
    return true;
}

bool tyDiv::foldPushedFloat(TYA *args, double value)
{
    return foldInto(
        args, value, [this](double a, double b, double &result) { return Compute(a, b, result); });
}

bool tyDiv::Compute(double a, double b, double &result)
{
    // Negative zero compares equal too. Refusing here makes DoAfterIt answer 1 and the fold answer
    // false.
    if (b == 0)
        return false;
    result = a / b;
    return true;
}

bool tyMin::foldPushedFloat(TYA *args, double value)
{
    return foldInto(
        args, value, [this](double a, double b, double &result) { return Compute(a, b, result); });
}

bool tyMin::Compute(double a, double b, double &result)
{
    // A NaN makes the comparison false, so b is answered: NaN and 3 give 3, but 3 and NaN give
    // NaN.
    result = a < b ? a : b;
    return true;
}

bool tyMax::foldPushedFloat(TYA *args, double value)
{
    return foldInto(
        args, value, [this](double a, double b, double &result) { return Compute(a, b, result); });
}

bool tyMax::Compute(double a, double b, double &result)
{
    result = a > b ? a : b;
    return true;
}

std::int32_t tyUnary::DoAfterIt(TYA *args)
{
    tyrFloat *top = args ? floatOf(args->Top()) : nullptr;
    if (!top)
        return 1;
    // Compute runs before putResult changes the list, so an exception from tyRound leaves the
    // arguments in place.
    putResult<1>(args, Compute(top->Value()));
    return 0;
}

double tySign::Compute(double value)
{
    if (value > 0)
        return 1;
    if (value < 0)
        return -1;
    // Zero and NaN come back as they are.
    return value;
}

void tyRound::describe(ClassBuilder<tyRound> &c)
{
    c.prop(u"Limit"_s, &tyRound::Limit, &tyRound::SetLimit);
    c.prop(u"Mode"_s, &tyRound::Mode, &tyRound::SetMode);
}

double tyRound::Compute(double value)
{
    const TRootEnv *env = RootEnv();
    // The conditional yields a temporary shared pointer; the reference extends its life to the end
    // of the function, which keeps the host object alive during the call.
    const std::shared_ptr<IDispatchLike> &view
        = env ? env->HostDispatch() : std::shared_ptr<IDispatchLike>();
    if (!view)
        throw TKIVError(QString::fromUtf16(scriptmsg::kRoundSumNoHost));
    const std::array<Variant, 3> arguments {Variant(value), Variant(m_limit), Variant(m_mode)};
    return view->invoke(u"RoundSum"_s, arguments).toDouble();
}

} // namespace kiv
