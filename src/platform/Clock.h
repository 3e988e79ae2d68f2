#pragma once
// The current UTC time through a clock that tests (and --now) can set, and the persisted
// date form: the decimal text of the tick count (100-nanosecond units since
// 0001-01-01 00:00:00 UTC).
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

using Ticks = int64_t;
constexpr Ticks kTicksPerSecond = 10'000'000;
// Ticks of 1970-01-01 00:00:00 UTC.
constexpr Ticks kUnixEpochTicks = 621'355'968'000'000'000LL;

class UtcClock {
 public:
  virtual ~UtcClock() = default;
  virtual Ticks Now() const = 0;
};

// The system clock, optionally shifted so that it starts at a chosen moment and runs on.
class SystemClock : public UtcClock {
 public:
  Ticks Now() const override;
  void StartAt(Ticks moment);  // from now on Now() runs from `moment`

 private:
  Ticks mOffset = 0;
};

// A clock that only moves when told to (tests).
class ManualClock : public UtcClock {
 public:
  explicit ManualClock(Ticks now = kUnixEpochTicks) : mNow(now) {}
  Ticks Now() const override { return mNow; }
  void Set(Ticks t) { mNow = t; }
  void AdvanceSeconds(double s) { mNow += static_cast<Ticks>(s * kTicksPerSecond); }

 private:
  Ticks mNow;
};

std::string TicksToText(Ticks t);
// Parses the decimal tick text; nullopt for anything else (empty, junk, out of range).
std::optional<Ticks> TicksFromText(const std::string& text);
Ticks TicksFromUnixSeconds(double s);
double TicksToUnixSeconds(Ticks t);
// "2027-01-31T12:00:00Z" (seconds and the Z optional) -> ticks.
std::optional<Ticks> ParseIso8601(const std::string& text);
std::string FormatIso8601(Ticks t);

}  // namespace platform
