/*
 * Hands out random integers from the installed source, else from the game's services, else from a
 * private generator, so drawing works before the services exist.
 */
#include "core/CoreRandom.h"

#include "platform/Random.h"
#include "platform/Services.h"
#include "platform/StaticState.h"

namespace korvix {

namespace {
std::function<int(int, int)>& Source() {
  static std::function<int(int, int)> source;
  return source;
}
}  // namespace

int RandomRange(int min, int max) {
  if (max <= min) return min;
  if (auto& s = Source()) {
    const int v = s(min, max);
    // Keeps a scripted number inside the half-open range: for [1, 4), 9 becomes 3 and 0 becomes 1.
    return v < min ? min : (v >= max ? max - 1 : v);
  }
  if (auto* services = platform::Services::Get()) return services->random().Range(min, max);
  // Static, so successive calls continue one sequence instead of restarting it.
  static platform::Random fallback;
  return fallback.Range(min, max);
}

void SetRandomRangeForTests(std::function<int(int, int)> source) { Source() = std::move(source); }

namespace {
const platform::StaticState::Registration kReset{"CoreRandom", [] { SetRandomRangeForTests(nullptr); }};
}

}  // namespace korvix
