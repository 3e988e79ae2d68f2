#pragma once
// A fresh game run for the core tests: a headless App, the services (preferences, resources,
// random, a manual UTC clock) and a store reset before and after. Two runs on the same save
// folder are two starts of the game on one device.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/TempDir.h"
#include "TestApp.h"
#include "core/CoreRandom.h"
#include "core/GlobalGameData.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/StaticState.h"

namespace core_test {

inline std::string FixtureData() { return std::string(SEEKWELL_TEST_FIXTURES) + "/core/data"; }

// 2030-06-01 12:00:00 UTC.
constexpr platform::Ticks kStart = platform::kUnixEpochTicks + 1906632000LL * platform::kTicksPerSecond;
constexpr platform::Ticks kSec = platform::kTicksPerSecond;

// A folder of its own under the temp dir, removed at the end.
struct TempDir {
  testing_support::TempDir dir;
  std::filesystem::path path{dir.path()};
};

class Run {
 public:
  // saveDir "" keeps the preferences in memory.
  explicit Run(std::string dataDir = FixtureData(), std::string saveDir = "", platform::Ticks now = kStart) {
    platform::StaticState::ResetAll();
    app = std::make_unique<testing_support::TestApp>();
    auto c = std::make_unique<platform::ManualClock>(now);
    clock = c.get();
    platform::ServicesConfig cfg;
    cfg.dataDir = std::move(dataDir);
    cfg.saveDir = std::move(saveDir);
    cfg.seed = 12345;
    services = std::make_unique<platform::Services>(cfg, std::move(c));
  }
  ~Run() {
    platform::StaticState::ResetAll();
    services.reset();
    app.reset();
  }
  platform::Prefs& prefs() { return services->prefs(); }

  // Runs Init and steps frames until its callback ran.
  bool InitStore(int maxFrames = 30) {
    bool done = false;
    korvix::GlobalGameData::Init([&done] { done = true; });
    for (int i = 0; i < maxFrames && !done; ++i) app->Frames(1);
    return done;
  }
  // A little over one second of real time: the lives task wakes (once, or twice at most).
  void OneSecond() { app->Frames(61); }

  std::unique_ptr<testing_support::TestApp> app;
  platform::ManualClock* clock = nullptr;
  std::unique_ptr<platform::Services> services;
};

// Scripted draws for RandomRange: each call takes the next value (kept within its range).
class ScriptedRandom {
 public:
  explicit ScriptedRandom(std::deque<int> values) : mValues(std::move(values)) {
    korvix::SetRandomRangeForTests([this](int min, int max) {
      if (mValues.empty()) return min;
      const int v = mValues.front();
      mValues.pop_front();
      return v < min ? min : (v >= max ? max - 1 : v);
    });
  }
  ~ScriptedRandom() { korvix::SetRandomRangeForTests(nullptr); }

 private:
  std::deque<int> mValues;
};

}  // namespace core_test
