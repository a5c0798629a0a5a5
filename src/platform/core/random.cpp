#include "platform/core/random.h"

#include <chrono>
#include <random>
#include <unistd.h>

namespace kiv {

namespace {

std::mt19937_64 &generator()
{
    static std::mt19937_64 engine(0x4b4956); // fixed until Randomize or setRandomSeed
    return engine;
}

} // namespace

void Randomize()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    setRandomSeed(quint64(now) ^ (quint64(::getpid()) << 32));
}

void setRandomSeed(quint64 seed)
{
    generator().seed(seed);
}

int Random(int range)
{
    if (range < 1)
        return 0;
    // The top 32 bits scaled into the range: no modulo bias worth speaking of, no rejection loop.
    return int(((generator()() >> 32) * quint64(range)) >> 32);
}

double Random()
{
    return double(generator()() >> 11) * 0x1.0p-53;
}

} // namespace kiv
