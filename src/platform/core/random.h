#pragma once

#include <QtGlobal>

namespace kiv {

// One process-wide generator. The exact sequence is not part of the contract; a given seed
// repeats its sequence, which is what tests rely on.

// Seeds from the clock and the process id.
void Randomize();
void setRandomSeed(quint64 seed);
// 0 .. range - 1; a range below 1 gives 0.
int Random(int range);
// In [0, 1).
double Random();

} // namespace kiv
