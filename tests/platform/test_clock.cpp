// Dates: the tick text the game persists, ISO-8601 for --now, and the clocks.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/Clock.h"

namespace {

using namespace platform;

// The smallest and largest tick values are included because a parser that builds the number as a
// positive value first would overflow on the minimum.
TEST(Clock, TickTextRoundTripsAndRejectsEverythingElse) {
  for (Ticks t : {Ticks{0}, Ticks{1}, kUnixEpochTicks, kMaxDateTicks, Ticks{-5}, std::numeric_limits<Ticks>::max(),
                  std::numeric_limits<Ticks>::min()})
    EXPECT_EQ(TicksFromText(TicksToText(t)), t);
  EXPECT_EQ(TicksFromText("+42"), 42);
  // The whole text must be one decimal integer with at most one sign. The two 19-digit entries lie
  // just one past the 64-bit limits, so overflow must be refused, not wrapped or clamped.
  for (const char* junk : {"", " ", "+", "-", "12a", "a12", " 12", "12 ", "1.5", "1e9", "0x10", "+-1", "--1",
                           "9223372036854775808", "-9223372036854775809", "99999999999999999999999"})
    EXPECT_FALSE(TicksFromText(junk).has_value()) << "'" << junk << "'";
}

TEST(Clock, IsoTextsParseToTicks) {
  const Ticks noon = ParseIso8601("2027-01-31T12:00:00Z").value();
  // 2027-01-31 is 20849 days after 1970-01-01.
  EXPECT_EQ(noon, kUnixEpochTicks + (20849LL * 86400 + 12 * 3600) * kTicksPerSecond);
  struct Case {
    const char* text;
    Ticks expected;
  };
  // A text without a zone counts as UTC, and an offset is taken off: 14:00 at +02:00 and 06:30 at
  // -0530 are both 12:00. Seven fraction digits reach single ticks, so .1234567 adds 1234567. A
  // bare date means midnight, twelve hours before noon.
  const Case same[] = {
      {"2027-01-31T12:00Z", noon},
      {"2027-01-31T12:00:00", noon},
      {"2027-01-31 12:00:00z", noon},
      {"2027-01-31t12:00:00Z", noon},
      {"2027-01-31T14:00:00+02:00", noon},
      {"2027-01-31T06:30:00-0530", noon},
      {"2027-01-31T12:00:00.5Z", noon + kTicksPerSecond / 2},
      {"2027-01-31T12:00:00.1234567Z", noon + 1234567},
      {"2027-01-31", noon - 12 * 3600 * kTicksPerSecond},
      {"0001-01-01T00:00:00Z", 0},
      {"2024-02-29T00:00:00Z", ParseIso8601("2024-03-01T00:00:00Z").value() - 86400 * kTicksPerSecond},
  };
  for (const auto& c : same) EXPECT_EQ(ParseIso8601(c.text), c.expected) << c.text;
  // 2100 is no leap year, being divisible by 100 but not by 400. The year 1 entry at +01:00 is
  // well formed but would fall an hour before tick 0.
  for (const char* bad : {"", "2027", "2027-1-31", "2027-01-31T", "2027-01-31T12", "2027-13-01", "2027-00-10",
                          "2027-02-29", "2100-02-29", "2027-04-31", "2027-01-31T24:00:00Z", "2027-01-31T12:60Z",
                          "2027-01-31T12:00:60Z", "2027-01-31T12:00:00.Z", "2027-01-31T12:00:00ZZ", "0000-01-01",
                          "2027-01-31T12:00:00+25:00", "0001-01-01T00:00:00+01:00", "now", "2027-01-31x"})
    EXPECT_FALSE(ParseIso8601(bad).has_value()) << bad;
}

TEST(Clock, IsoFormatIsTheInverseOfParse) {
  for (const char* text : {"2027-01-31T12:00:00Z", "0001-01-01T00:00:00Z", "9999-12-31T23:59:59Z",
                           "1969-12-31T23:59:59Z", "2000-02-29T08:07:06Z"})
    EXPECT_EQ(FormatIso8601(ParseIso8601(text).value()), text);
  // Ticks outside the years 1 to 9999 are clamped to the nearest end when formatted.
  EXPECT_EQ(FormatIso8601(-1), "0001-01-01T00:00:00Z");
  EXPECT_EQ(FormatIso8601(std::numeric_limits<Ticks>::max()), "9999-12-31T23:59:59Z");
}

TEST(Clock, UnixSecondsConvert) {
  EXPECT_EQ(TicksFromUnixSeconds(0), kUnixEpochTicks);
  EXPECT_EQ(TicksFromUnixSeconds(1.5), kUnixEpochTicks + 15'000'000);
  EXPECT_DOUBLE_EQ(TicksToUnixSeconds(kUnixEpochTicks - kTicksPerSecond), -1.0);
  // Values too large for a tick count saturate at the limits; a plain cast from such a double
  // would be undefined.
  EXPECT_EQ(TicksFromUnixSeconds(1e300), std::numeric_limits<Ticks>::max());
  EXPECT_EQ(TicksFromUnixSeconds(-1e300), std::numeric_limits<Ticks>::min());
}

TEST(Clock, SystemClockStartedAtAMomentRunsOnFromIt) {
  SystemClock clock;
  const Ticks real = clock.Now();
  EXPECT_GT(real, ParseIso8601("2020-01-01").value());
  const Ticks moment = ParseIso8601("2027-01-31T12:00:00Z").value();
  clock.StartAt(moment);
  const Ticks a = clock.Now();
  const Ticks b = clock.Now();
  EXPECT_GE(a, moment);
  // The real clock keeps running between the calls, so the test allows a minute of slack instead
  // of an exact value.
  EXPECT_LT(a - moment, 60 * kTicksPerSecond);
  EXPECT_GE(b, a);  // monotonic from there on

  // The manual clock can be checked to the tick: 1.25 s at ten million ticks a second is
  // 12,500,000.
  ManualClock manual(moment);
  manual.AdvanceSeconds(1.25);
  EXPECT_EQ(manual.Now(), moment + 12'500'000);
}

}  // namespace
