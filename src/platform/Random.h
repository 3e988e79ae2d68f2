#pragma once
// The one seeded random generator of the game. Range(int, int) is half-open [min, max);
// Range(float, float) is inclusive [min, max].
#include <cstdint>
#include <random>

namespace platform {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5eec3e11ULL) : mEngine(seed) {}
  void Seed(uint64_t seed) { mEngine.seed(seed); }
  int Range(int min, int max);
  float Range(float min, float max);
  float Value() { return Range(0.0f, 1.0f); }
  std::mt19937_64& Engine() { return mEngine; }

 private:
  std::mt19937_64 mEngine;
};

}  // namespace platform
