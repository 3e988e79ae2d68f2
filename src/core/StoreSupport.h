#pragma once
// What the parts of the game state store share: the preferences and the clock of the run,
// persisted dates, saturating counter arithmetic. Internal to src/core.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Clock.h"

namespace platform {
class Prefs;
}

namespace korvix::store {

constexpr platform::Ticks kHour = platform::kTicksPerSecond * 3600;

// The preferences of the run; without the services of a run (tools, early tests) an in-memory
// set, so the store still works.
platform::Prefs& prefs();
// The current UTC time of the run (the system clock without services).
platform::Ticks Now();

// A persisted date: the decimal text of its tick count.
std::string DateText(platform::Ticks t);
// The stored date under key, or `fallback` when it is absent or not a date (logged).
platform::Ticks ReadDate(const char* key, platform::Ticks fallback);

// a + b clamped to the int32 range.
int32_t SaturatingAdd(int32_t a, int64_t b);

// A task of the store holds a token while it exists; while the token is shared, the task (and
// so the scheduler that runs it) still exists and may be stopped.
inline bool TaskAlive(const std::shared_ptr<int>& token) { return token && token.use_count() > 1; }

}  // namespace korvix::store
