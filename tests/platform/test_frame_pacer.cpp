// Frame pacing against made-up clocks: the intervals a game loop sees for given frame costs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <ostream>
#include <vector>

#include "platform/FramePacer.h"

using platform::FramePacer;
using platform::VsyncGovernor;

namespace {

constexpr double kPeriod = 1.0 / 60;

// Runs frames that each take work[i % size] seconds, sleeping as the pacer says, and returns
// the intervals between consecutive frame ends after the first `settle` ones.
std::vector<double> Intervals(const std::vector<double>& work, int settle, int frames) {
  FramePacer pacer;
  double now = 100.0, lastEnd = -1;
  std::vector<double> out;
  for (int i = 0; i < frames; ++i) {
    now += work[static_cast<size_t>(i) % work.size()];
    if (lastEnd >= 0 && i > settle) out.push_back(now - lastEnd);
    lastEnd = now;
    now += pacer.After(now, kPeriod);
  }
  return out;
}

double Mean(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size()); }

struct PaceCase {
  const char* what;
  std::vector<double> work;
  double meanInterval;  // expected, seconds
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.what; }

class FramePacerCases : public ::testing::TestWithParam<PaceCase> {};

TEST_P(FramePacerCases, MeanIntervalIsTheSlowerOfWorkAndPeriod) {
  const PaceCase& c = GetParam();
  // Whole cycles of the work pattern after the schedule has settled.
  const int settle = 24;
  auto iv = Intervals(c.work, settle, settle + 241);
  EXPECT_NEAR(Mean(iv), c.meanInterval, 1e-6) << c.what;
  // No frame is held back a whole period after its own work: that would double a late frame.
  for (size_t i = 0; i < iv.size(); ++i)
    EXPECT_LT(iv[i], c.work[(settle + 1 + i) % c.work.size()] + kPeriod - 1e-6) << c.what << ", interval " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FramePacerCases,
    ::testing::Values(PaceCase{"quick frames wait for their slot", {0.004}, kPeriod},
                      PaceCase{"a frame just over the period is not doubled", {0.018}, 0.018},
                      PaceCase{"slow frames run as fast as they can", {0.025}, 0.025},
                      PaceCase{"one slow frame among quick ones costs no average rate", {0.004, 0.004, 0.021}, kPeriod},
                      PaceCase{"alternating just late and quick keeps the rate", {0.020, 0.008}, kPeriod}));

TEST(FramePacer, AfterAStallTheScheduleStartsAgainWithoutABurst) {
  FramePacer pacer;
  double now = 10.0;
  EXPECT_EQ(pacer.After(now, kPeriod), 0.0);  // the first frame sets the schedule
  now += 0.004;
  now += pacer.After(now, kPeriod);
  now += 0.5;  // a stall of 30 periods (a dragged window, a debugger)
  EXPECT_EQ(pacer.After(now, kPeriod), 0.0);
  // The next quick frame waits a whole period again instead of rushing through missed slots.
  now += 0.001;
  EXPECT_NEAR(pacer.After(now, kPeriod), kPeriod - 0.001, 1e-9);
}

TEST(FramePacer, NoCapOrABrokenClockNeverSleeps) {
  FramePacer pacer;
  EXPECT_EQ(pacer.After(1.0, 0), 0.0);
  EXPECT_EQ(pacer.After(1.0, -1), 0.0);
  EXPECT_EQ(pacer.After(std::numeric_limits<double>::quiet_NaN(), kPeriod), 0.0);
  // A shorter period after a longer one (the window regains the focus) waits at most the new one.
  pacer.After(5.0, 0.1);
  EXPECT_LE(pacer.After(5.001, kPeriod), kPeriod);
}

// The intervals a present that waits for the blank gives to frames of `work` seconds: the next
// blank after the work is done.
double VsyncInterval(double work) { return std::ceil(work / kPeriod - 1e-9) * kPeriod; }

TEST(VsyncGovernor, FramesThatMissTheBlankTurnVsyncOffAndFittingFramesTurnItBackOn) {
  VsyncGovernor g;
  // 20 ms of work: every frame waits for the second blank (30 frames a second).
  int framesUntilOff = 0;
  while (g.On() && framesUntilOff < 100) {
    g.Frame(VsyncInterval(0.020), 0.020 + 0.013, kPeriod);
    ++framesUntilOff;
  }
  EXPECT_FALSE(g.On());
  EXPECT_LE(framesUntilOff, VsyncGovernor::kWindow);
  // Still too slow with vsync off: it stays off.
  for (int i = 0; i < 300; ++i) EXPECT_FALSE(g.Frame(0.020, 0.020, kPeriod));
  // The scene got lighter: back on after a run of fitting frames, not at the first one.
  EXPECT_FALSE(g.Frame(kPeriod, 0.008, kPeriod));
  int framesUntilOn = 1;
  while (!g.On() && framesUntilOn < 1000) {
    g.Frame(kPeriod, 0.008, kPeriod);
    ++framesUntilOn;
  }
  EXPECT_TRUE(g.On());
  EXPECT_EQ(framesUntilOn, VsyncGovernor::kFitFrames);
}

TEST(VsyncGovernor, OccasionalMissesKeepVsync) {
  VsyncGovernor g;
  // One frame in four misses its blank (loading a picture now and then): not worth tearing.
  for (int i = 0; i < 400; ++i) {
    const double work = i % 4 == 0 ? 0.019 : 0.008;
    EXPECT_TRUE(g.Frame(VsyncInterval(work), work, kPeriod)) << "frame " << i;
  }
  // A frame that almost fits when off does not count as fitting.
  VsyncGovernor off;
  for (int i = 0; i < 20; ++i) off.Frame(2 * kPeriod, 0.02, kPeriod);
  ASSERT_FALSE(off.On());
  for (int i = 0; i < 500; ++i) off.Frame(kPeriod, i % 10 == 0 ? 0.016 : 0.008, kPeriod);
  EXPECT_FALSE(off.On());
}

}  // namespace
