#pragma once

#include "platform/core/currency.h"

#include <cstdint>

namespace kiv {

// Money rounded to a unit, symmetric about zero. Unit > 0: a multiple of Unit; Unit < 0: a
// multiple of 1/|Unit|; Unit 0: the sum unchanged. Exact: worked on the counts of 1/10000.
Currency RoundSumHalfUp(Currency sum, Currency unit);
Currency RoundSumDown(Currency sum, Currency unit);
Currency RoundSumUp(Currency sum, Currency unit);
Currency RoundSumHalfDown(Currency sum, Currency unit);
// Mode 1-4 picks the routine above in that order; any other mode leaves the sum unchanged.
Currency RoundSum(Currency sum, Currency unit, std::int32_t mode);

// "ROUNDSUM1" ... "ROUNDSUM4" and "ROUNDSUM".
void RegisterRoundSumScriptLib();

} // namespace kiv
