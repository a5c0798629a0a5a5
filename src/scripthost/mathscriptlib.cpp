/*
 * Gives scripts a small set of math routines, written as plain functions and listed with their
 * script names in one table. The registration call hands that table over. Bad arguments to the
 * logarithms, an overflowing exponential and a ceiling outside 32 bits raise exceptions.
 */
#include "scripthost/mathscriptlib.h"

#include "platform/core/exceptions.h"
#include "scripthost/routinerow.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

std::int32_t absolute(std::int32_t value)
{
    // The smallest value is its own absolute value in 32 bits, as the reference gives it.
    return value == std::numeric_limits<std::int32_t>::min() ? value : std::abs(value);
}

double ln(double value)
{
    // NaN fails ordinary comparisons, so it needs its own test.
    if (value < 0 || std::isnan(value))
        throw EInvalidOp(u"Недопустимая операция с плавающей точкой"_s);
    if (value == 0)
        throw EZeroDivide(u"Деление на ноль"_s);
    return std::log(value);
}

double exponent(double value)
{
    const double result = std::exp(value);
    // A finite argument such as 710 overflows and raises; an infinite one passes through.
    if (std::isinf(result) && !std::isinf(value))
        throw EOverflow(u"Переполнение при операции с плавающей точкой"_s);
    return result;
}

double lnXP1(double value)
{
    if (value < -1 || std::isnan(value))
        throw EInvalidOp(u"Недопустимая операция с плавающей точкой"_s);
    if (value == -1)
        throw EZeroDivide(u"Деление на ноль"_s);
    return std::log1p(value);
}

double fraction(double value)
{
    // The sign stays: -2.5 gives -0.5 here and -2 from integral.
    return value - std::trunc(value);
}

double integral(double value)
{
    return std::trunc(value);
}

std::int32_t ceiling(double value)
{
    const double up = std::ceil(value);
    // The negated test also catches NaN. 2147483647.5 rounds up to 2147483648 and raises.
    if (!(up >= double(std::numeric_limits<std::int32_t>::min())
            && up <= double(std::numeric_limits<std::int32_t>::max())))
        throw ERangeError(u"Значение вне допустимого диапазона"_s);
    return std::int32_t(up);
}

TBindingTable mathTable()
{
    return {
        RoutineFuncRow<&absolute>(u"Abs"_s),
        RoutineFuncRow<&ln>(u"Ln"_s),
        RoutineFuncRow<&exponent>(u"Exp"_s),
        RoutineFuncRow<&lnXP1>(u"LnXP1"_s),
        RoutineFuncRow<&fraction>(u"Frac"_s),
        RoutineFuncRow<&integral>(u"Int"_s),
        RoutineFuncRow<&ceiling>(u"Ceil"_s),
    };
}

} // namespace

void RegisterMathScriptLib()
{
    RegisterBindingTable(mathTable());
}

} // namespace kiv
