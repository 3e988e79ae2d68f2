#include "platform/Clock.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace platform {
namespace {

constexpr Ticks kTicksPerDay = kTicksPerSecond * 86400;

// Days since 1970-01-01 of a proleptic Gregorian civil date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

unsigned DaysInMonth(int64_t y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// A small cursor over the text for the fixed-width ISO fields.
struct Cursor {
  const std::string& s;
  size_t i = 0;
  bool AtEnd() const { return i >= s.size(); }
  bool Peek(char c) const { return i < s.size() && s[i] == c; }
  bool Eat(char c) {
    if (!Peek(c)) return false;
    ++i;
    return true;
  }
  bool Digits(int count, int& out) {
    out = 0;
    for (int k = 0; k < count; ++k, ++i) {
      if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i] - '0');
    }
    return true;
  }
};

}  // namespace

Ticks SystemClock::Now() const {
  if (mStarted) {
    const auto elapsed = std::chrono::steady_clock::now() - mStartSteady;
    return mStartMoment + std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 100;
  }
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return kUnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
}

void SystemClock::StartAt(Ticks moment) {
  mStarted = true;
  mStartMoment = moment;
  mStartSteady = std::chrono::steady_clock::now();
}

std::string TicksToText(Ticks t) { return std::to_string(t); }

std::optional<Ticks> TicksFromText(const std::string& text) {
  size_t start = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) start = 1;
  if (start == text.size()) return std::nullopt;
  for (size_t i = start; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  // from_chars takes a '-' but not a '+'.
  const char* b = text.data() + (text[0] == '+' ? 1 : 0);
  Ticks v = 0;
  auto [p, ec] = std::from_chars(b, text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return v;
}

Ticks TicksFromUnixSeconds(double s) {
  const double t = std::round(s * static_cast<double>(kTicksPerSecond));
  // Out of range (or NaN) saturates instead of overflowing.
  constexpr double kLo = -9.2e18, kHi = 9.2e18;
  if (!(t > kLo)) return std::numeric_limits<Ticks>::min();
  if (!(t < kHi - static_cast<double>(kUnixEpochTicks))) return std::numeric_limits<Ticks>::max();
  return kUnixEpochTicks + static_cast<Ticks>(t);
}

double TicksToUnixSeconds(Ticks t) {
  return static_cast<double>(t - kUnixEpochTicks) / static_cast<double>(kTicksPerSecond);
}

std::optional<Ticks> ParseIso8601(const std::string& text) {
  Cursor c{text};
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!c.Digits(4, year) || !c.Eat('-') || !c.Digits(2, month) || !c.Eat('-') || !c.Digits(2, day))
    return std::nullopt;
  if (year < 1 || month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > DaysInMonth(year, month))
    return std::nullopt;
  Ticks fraction = 0;
  Ticks offset = 0;
  if (!c.AtEnd()) {
    if (!c.Eat('T') && !c.Eat('t') && !c.Eat(' ')) return std::nullopt;
    if (!c.Digits(2, hour) || !c.Eat(':') || !c.Digits(2, minute)) return std::nullopt;
    if (c.Eat(':')) {
      if (!c.Digits(2, second)) return std::nullopt;
      if (c.Eat('.') || c.Eat(',')) {
        Ticks scale = kTicksPerSecond / 10;
        int digits = 0;
        while (!c.AtEnd() && c.s[c.i] >= '0' && c.s[c.i] <= '9') {
          fraction += (c.s[c.i] - '0') * scale;
          scale /= 10;
          ++c.i;
          ++digits;
        }
        if (digits == 0) return std::nullopt;
      }
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    if (c.Eat('Z') || c.Eat('z')) {
    } else if (c.Peek('+') || c.Peek('-')) {
      const int sign = c.s[c.i++] == '-' ? -1 : 1;
      int oh = 0, om = 0;
      if (!c.Digits(2, oh)) return std::nullopt;
      c.Eat(':');
      if (!c.Digits(2, om) || oh > 23 || om > 59) return std::nullopt;
      offset = sign * (static_cast<Ticks>(oh) * 3600 + om * 60) * kTicksPerSecond;
    }
    if (!c.AtEnd()) return std::nullopt;
  }
  const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  const Ticks local = kUnixEpochTicks + days * kTicksPerDay +
                      (static_cast<Ticks>(hour) * 3600 + minute * 60 + second) * kTicksPerSecond + fraction;
  const Ticks utc = local - offset;
  if (utc < 0 || utc > kMaxDateTicks) return std::nullopt;
  return utc;
}

std::string FormatIso8601(Ticks t) {
  t = std::clamp<Ticks>(t, 0, kMaxDateTicks);
  const Ticks sinceEpoch = t - kUnixEpochTicks;
  int64_t days = sinceEpoch / kTicksPerDay;
  Ticks ofDay = sinceEpoch % kTicksPerDay;
  if (ofDay < 0) {
    ofDay += kTicksPerDay;
    --days;
  }
  int64_t y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  const int64_t secs = ofDay / kTicksPerSecond;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", y, m, d, secs / 3600, (secs / 60) % 60, secs % 60);
}

}  // namespace platform
