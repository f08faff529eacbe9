#pragma once

#include <QtGlobal>

namespace kxsim {

// splitmix64: small, fast, and the same numbers for the same seed on every
// platform, so a run with a given seed can be repeated.
inline quint64 nextRandom(quint64& state)
{
    quint64 z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// A whole number in [low, high].
inline int randomBetween(quint64& state, int low, int high)
{
    return low + int(nextRandom(state) % quint64(high - low + 1));
}

} // namespace kxsim
