#include "platform/Random.h"

#include <algorithm>

namespace platform {

uint64_t Random::Below(uint64_t bound) {
  // Rejects the top partial block of the 64-bit range so every value is equally likely.
  const uint64_t limit = UINT64_MAX - (UINT64_MAX % bound);
  uint64_t x = mEngine();
  while (x >= limit) x = mEngine();
  return x % bound;
}

int Random::Range(int min, int max) {
  if (min >= max) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(Below(span)));
}

float Random::Range(float min, float max) {
  // 24 random bits over 2^24 - 1 steps: both ends can come out.
  constexpr uint64_t kSteps = (1u << 24) - 1;
  const float u = static_cast<float>(static_cast<double>(mEngine() >> 40) / static_cast<double>(kSteps));
  const float v = min + (max - min) * u;
  // Rounding must not step outside the bounds (either order of the bounds is accepted).
  const float lo = std::min(min, max), hi = std::max(min, max);
  return std::clamp(v, lo, hi);
}

}  // namespace platform
