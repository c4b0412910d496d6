#include "run/random.h"

#include <random>

namespace run {

namespace {
std::mt19937 generator;
}

void SeedRandom(std::uint32_t seed) { generator.seed(seed); }

int RandomNumber(int limit) {
  std::uniform_int_distribution<int> pick(1, limit);
  return pick(generator);
}

}  // namespace run
