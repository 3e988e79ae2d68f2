/*
 * Gives the store its preferences, clock, date texts and clamped sums. Both accessors look up the
 * run's services at each call and turn to a function-local static when there are none, so what was
 * written to the in-memory set stays there and is not carried over once services exist.
 */
#include "core/StoreSupport.h"

#include <limits>

#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Services.h"

namespace korvix::store {

using platform::Ticks;

namespace {
// Largest tick count a date can have (9999-12-31 23:59:59.9999999).
constexpr Ticks kMaxDateTicks = 3'155'378'975'999'999'999LL;
}  // namespace

platform::Prefs& prefs() {
  if (auto* services = platform::Services::Get()) return services->prefs();
  static platform::Prefs memoryOnly("");
  return memoryOnly;
}

Ticks Now() {
  if (auto* services = platform::Services::Get()) return services->clock().Now();
  static platform::SystemClock system;
  return system.Now();
}

std::string DateText(Ticks t) { return platform::TicksToText(t); }

Ticks ReadDate(const char* key, Ticks fallback) {
  if (!prefs().HasKey(key)) return fallback;
  const std::string text = prefs().GetString(key, "");
  auto ticks = platform::TicksFromText(text);
  if (!ticks || *ticks < 0 || *ticks > kMaxDateTicks) {
    platform::Log::Warn("[GlobalGameData] stored date " + std::string(key) + " is not a date ('" + text +
                        "'); using the default");
    return fallback;
  }
  return *ticks;
}

int32_t SaturatingAdd(int32_t a, int64_t b) {
  // The sum is formed in 64 bits so it can pass the int32 limits before the clamp: 2147483647 + 1
  // returns 2147483647.
  const int64_t s = static_cast<int64_t>(a) + b;
  if (s > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (s < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(s);
}

}  // namespace korvix::store
