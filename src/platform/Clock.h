#pragma once
// The current UTC time through a clock that tests (and --now) can set, and the persisted
// date form: the decimal text of the tick count (100-nanosecond units since
// 0001-01-01 00:00:00 UTC).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

using Ticks = int64_t;
constexpr Ticks kTicksPerSecond = 10'000'000;
// Ticks of 1970-01-01 00:00:00 UTC.
constexpr Ticks kUnixEpochTicks = 621'355'968'000'000'000LL;
// Ticks of 9999-12-31 23:59:59.9999999 UTC, the last moment a date can hold.
constexpr Ticks kMaxDateTicks = 3'155'378'975'999'999'999LL;

class UtcClock {
 public:
  virtual ~UtcClock() = default;
  virtual Ticks Now() const = 0;
};

// The system clock. After StartAt(moment) it reads `moment` and runs on from there at the
// pace of a monotonic clock, so a system clock that is set back or forward meanwhile does not
// move it.
class SystemClock : public UtcClock {
 public:
  Ticks Now() const override;
  void StartAt(Ticks moment);  // from now on Now() runs from `moment`

 private:
  bool mStarted = false;
  Ticks mStartMoment = 0;
  std::chrono::steady_clock::time_point mStartSteady{};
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
// Parses the decimal tick text (an optional sign, then digits, nothing else); nullopt for
// anything else: empty, junk, spaces, a value outside 64 bits.
std::optional<Ticks> TicksFromText(const std::string& text);
Ticks TicksFromUnixSeconds(double s);
double TicksToUnixSeconds(Ticks t);
// "2027-01-31T12:00:00Z" -> ticks. Also accepted: a date alone ("2027-01-31", midnight),
// no seconds ("2027-01-31T12:00"), fractions of a second ("12:00:00.25"), a space instead of
// the T, no zone (read as UTC) or an offset ("+02:00", "-0530"). Anything else, and dates that
// do not exist (2027-02-30, hour 24), give nullopt.
std::optional<Ticks> ParseIso8601(const std::string& text);
// "2027-01-31T12:00:00Z" (whole seconds, rounded down). Ticks outside 0001..9999 are clamped.
std::string FormatIso8601(Ticks t);

}  // namespace platform
