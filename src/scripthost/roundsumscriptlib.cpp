/*
 * Rounds money to a unit under one of four rules for the remainder. The public functions pass
 * their rule to roundSum, which takes the sign off, counts whole units in the magnitude, asks
 * roundsUp about the remainder and puts the sign back; RoundSum picks among them by number. The
 * arithmetic runs on 128-bit integers and comes back to 64 bits in fromWide, which raises on
 * overflow.
 */
#include "scripthost/roundsumscriptlib.h"

#include "platform/core/exceptions.h"
#include "scripthost/routinerow.h"

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

using Wide = __int128;

enum class TRoundUpWhen { Half, Never, Any, OverHalf };

// Does a remainder `rest` of a step `step` (0 <= rest < step) take the magnitude up?
bool roundsUp(TRoundUpWhen when, Wide rest, Wide step)
{
    // Doubling the remainder compares it with half a step without a division, so an odd step has
    // no false tie. With step 1000 and rest 500, Half goes up and OverHalf does not.
    switch (when) {
    case TRoundUpWhen::Half:
        return 2 * rest >= step;
    case TRoundUpWhen::Never:
        return false;
    case TRoundUpWhen::Any:
        return rest > 0;
    case TRoundUpWhen::OverHalf:
        return 2 * rest > step;
    }
    return false;
}

// A sum near the 64-bit limit can leave the range when it is rounded up, so the check must come
// before the narrowing cast.
Currency fromWide(Wide raw)
{
    if (raw > Wide(std::numeric_limits<std::int64_t>::max())
        || raw < Wide(std::numeric_limits<std::int64_t>::min()))
        throw EOverflow(u"Переполнение при округлении суммы"_s);
    return Currency::fromRaw(std::int64_t(raw));
}

// Nearest whole of numerator / denominator (both positive), ties to even.
Wide divideToEven(Wide numerator, Wide denominator)
{
    Wide quotient = numerator / denominator;
    const Wide rest = numerator % denominator;
    if (2 * rest > denominator || (2 * rest == denominator && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

Currency roundSum(Currency sum, Currency unit, TRoundUpWhen when)
{
    const Wide raw = sum.raw();
    const Wide sign = raw < 0 ? -1 : 1;
    const Wide magnitude = raw < 0 ? -raw : raw;
    const Wide unitRaw = unit.raw();
    if (unitRaw == 0)
        return sum;
    if (unitRaw > 0) {
        // Sum 2.35 with unit 0.10 is 23500 by 1000: count 23, rest 500. Half makes it 24, so 2.40;
        // OverHalf stays at 2.30.
        const Wide count
            = magnitude / unitRaw + (roundsUp(when, magnitude % unitRaw, unitRaw) ? 1 : 0);
        return fromWide(sign * count * unitRaw);
    }
    // A multiple of 1/|Unit|: the count of those parts is |Sum| x |Unit|, in 1/10^8 here.
    const Wide parts = -unitRaw;
    constexpr Wide scale2 = Wide(Currency::kScale) * Currency::kScale;
    // Two 64-bit magnitudes multiply to at most 2^126, which fits. Sum 0.50 with unit -3 gives
    // 5000 x 30000 = 150000000, one and a half parts; Half makes it 2, and 2/3 comes back as
    // 0.6667.
    const Wide product = magnitude * parts;
    const Wide count = product / scale2 + (roundsUp(when, product % scale2, scale2) ? 1 : 0);
    // count / |Unit| in counts of 1/10000: count * 10^8 / parts.
    return fromWide(sign * divideToEven(count * scale2, parts));
}

TBindingTable roundSumTable()
{
    return {
        RoutineFuncRow<&RoundSumHalfUp>(u"ROUNDSUM1"_s),
        RoutineFuncRow<&RoundSumDown>(u"ROUNDSUM2"_s),
        RoutineFuncRow<&RoundSumUp>(u"ROUNDSUM3"_s),
        RoutineFuncRow<&RoundSumHalfDown>(u"ROUNDSUM4"_s),
        RoutineFuncRow<&RoundSum>(u"ROUNDSUM"_s),
    };
}

} // namespace

Currency RoundSumHalfUp(Currency sum, Currency unit)
{
    return roundSum(sum, unit, TRoundUpWhen::Half);
}

Currency RoundSumDown(Currency sum, Currency unit)
{
    return roundSum(sum, unit, TRoundUpWhen::Never);
}

Currency RoundSumUp(Currency sum, Currency unit)
{
    return roundSum(sum, unit, TRoundUpWhen::Any);
}

Currency RoundSumHalfDown(Currency sum, Currency unit)
{
    return roundSum(sum, unit, TRoundUpWhen::OverHalf);
}

Currency RoundSum(Currency sum, Currency unit, std::int32_t mode)
{
    switch (mode) {
    case 1:
        return RoundSumHalfUp(sum, unit);
    case 2:
        return RoundSumDown(sum, unit);
    case 3:
        return RoundSumUp(sum, unit);
    case 4:
        return RoundSumHalfDown(sum, unit);
    default:
        return sum;
    }
}

void RegisterRoundSumScriptLib()
{
    RegisterBindingTable(roundSumTable());
}

} // namespace kiv
