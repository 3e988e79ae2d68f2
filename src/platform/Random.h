#pragma once
// The one seeded random generator of the game. Range(int, int) is half-open [min, max) and
// returns min when min >= max; Range(float, float) is inclusive [min, max]. The draws are made
// from the raw 64-bit engine output by our own arithmetic (not the standard distributions,
// whose results differ between standard libraries), so one seed gives the same game
// everywhere.
#include <cstdint>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

namespace platform {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5eec3e11ULL) : mEngine(seed) {}
  void Seed(uint64_t seed) { mEngine.seed(seed); }
  int Range(int min, int max);
  float Range(float min, float max);
  float Value() { return Range(0.0f, 1.0f); }
  std::mt19937_64& Engine() { return mEngine; }

  // Uniform Fisher-Yates shuffle drawn through Range.
  template <class It>
  void Shuffle(It first, It last) {
    const auto n = std::distance(first, last);
    for (auto i = n - 1; i > 0; --i) {
      const auto j = Range(0, static_cast<int>(i) + 1);
      if (j != i) std::iter_swap(std::next(first, i), std::next(first, j));
    }
  }
  template <class T>
  void Shuffle(std::vector<T>& v) {
    Shuffle(v.begin(), v.end());
  }

 private:
  // Uniform in [0, bound) for bound > 0, without modulo bias.
  uint64_t Below(uint64_t bound);
  std::mt19937_64 mEngine;
};

}  // namespace platform
