// The run's pseudo-random numbers, seeded from the clock once per run.
#pragma once
#include <cstdint>

namespace run {

void SeedRandom(std::uint32_t seed);
// A whole number from 1 to limit, uniformly.
int RandomNumber(int limit);

}  // namespace run
