// The autoplay bot on shipped content: a level of each mode played to each of its results
// through real taps, and the bot's report lines.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

#include "TestApp.h"
#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "content/TJ.h"
#include "core/CoreRandom.h"
#include "core/GlobalGameData.h"
#include "platform/Services.h"
#include "platform/StaticState.h"
#include "rules/HOGamePlayController.h"
#include "scene/HOGameCam.h"
#include "scene/HOGameSceneManager.h"
#include "scene/SceneFeedback.h"

using seekwell::AutoplayLevelReport;
using seekwell::AutoplayOptions;
using seekwell::AutoplayPlan;

namespace {

struct BotRun {
  std::vector<AutoplayLevelReport> reports;
  bool done = false;
};

void ResetGame() {
  platform::StaticState::ResetAll();
}

BotRun Play(AutoplayOptions opt, int width = 1280, int height = 720) {
  ResetGame();
  BotRun run;
  {
    testing_support::TestApp t(1.0 / 60.0, width, height);
    platform::ServicesConfig cfg;
    cfg.dataDir = SEEKWELL_DATA_DIR;
    cfg.seed = opt.seed;
    cfg.fixedSeed = true;
    platform::Services services(cfg, std::make_unique<platform::ManualClock>());
    seekwell::StartAutoplay(
        *t.app, opt, [&](const AutoplayLevelReport& r) { run.reports.push_back(r); }, [&] { run.done = true; });
    for (int i = 0; i < 60 * 60 * 10 && !run.done; ++i) t.app->Step();
    t.world().DestroyAll();
  }
  ResetGame();
  return run;
}

struct Case {
  int level;
  const char* mode;
  AutoplayPlan plan;
  const char* result;
};

class AutoplayResults : public ::testing::TestWithParam<Case> {};

void PrintTo(const Case& c, std::ostream* os) { *os << "level " << c.level << " " << c.mode << " -> " << c.result; }

TEST_P(AutoplayResults, ShippedLevelEndsAsPlanned) {
  const Case& c = GetParam();
  AutoplayOptions opt;
  opt.firstLevel = c.level;
  opt.seed = 5;
  opt.plan = c.plan;
  opt.levelTimeLimit = 400;
  BotRun run = Play(opt);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.reports.size(), 1u);
  const auto& r = run.reports[0];
  EXPECT_EQ(r.level, c.level);
  EXPECT_EQ(r.mode, c.mode);
  EXPECT_EQ(r.result, c.result);
  if (r.result == std::string("Success")) {
    EXPECT_GT(r.stars, 0);
    EXPECT_GT(r.coins, 0);
  } else {
    EXPECT_EQ(r.coins, 0);
  }
  if (c.plan == AutoplayPlan::TimeOut) {
    EXPECT_EQ(r.timeLeft, 0);
    EXPECT_GT(r.mistakes, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryModeEveryResult, AutoplayResults,
    ::testing::Values(Case{7, "standart", AutoplayPlan::Win, "Success"},
                      Case{7, "standart", AutoplayPlan::TimeOut, "RestartByTime"},
                      Case{7, "standart", AutoplayPlan::PauseRestart, "RestartByPause"},
                      Case{7, "standart", AutoplayPlan::Rescue, "Success"},
                      Case{14, "silhouette", AutoplayPlan::Win, "Success"},
                      Case{14, "silhouette", AutoplayPlan::TimeOut, "RestartByTime"},
                      Case{14, "silhouette", AutoplayPlan::PauseRestart, "RestartByPause"},
                      Case{9, "bomb", AutoplayPlan::Win, "Success"},
                      Case{9, "bomb", AutoplayPlan::BombOut, "RestartByBomb"},
                      Case{9, "bomb", AutoplayPlan::Rescue, "Success"},
                      Case{9, "bomb", AutoplayPlan::PauseRestart, "RestartByPause"}),
    [](const ::testing::TestParamInfo<Case>& info) {
      return std::string(info.param.mode) + "_" + info.param.result + "_" + std::to_string(info.index);
    });

TEST(Autoplay, ReportsOneJsonLinePerLevelAndRepeatsWithTheSameSeed) {
  AutoplayOptions opt;
  opt.levels = 2;
  opt.firstLevel = 2;
  opt.seed = 42;
  opt.plan = AutoplayPlan::Win;
  BotRun a = Play(opt);
  BotRun b = Play(opt);
  ASSERT_EQ(a.reports.size(), 2u);
  ASSERT_EQ(b.reports.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(a.reports[i].Json(), b.reports[i].Json());
    auto j = nlohmann::json::parse(a.reports[i].Json());
    for (const char* key : {"level", "scene", "mode", "result", "stars", "timeLeft", "mistakes", "hintsUsed", "coins"})
      EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j["level"], 2 + static_cast<int>(i));
  }
}

// Items that look smaller than a fingertip are zoomed in on with two fingers before the tap, and
// a zoomed-in view is widened again when nothing wanted is in sight: in a small window the bot
// pinches and still wins (a pinch that did not zoom would leave it pinching until the time ran
// out).
TEST(Autoplay, PinchesToZoomOnSmallItemsAndStillWins) {
  AutoplayOptions opt;
  opt.firstLevel = 7;
  opt.seed = 11;
  opt.plan = AutoplayPlan::Win;
  opt.levelTimeLimit = 400;
  BotRun run = Play(opt, 640, 360);
  ASSERT_EQ(run.reports.size(), 1u);
  const auto& r = run.reports[0];
  EXPECT_EQ(r.result, "Success");
  EXPECT_GT(r.pinches, 0);
  auto j = nlohmann::json::parse(r.Json());
  EXPECT_EQ(j["pinches"], r.pinches);
  EXPECT_GT(j["seconds"].get<double>(), 0.0);
}

// The bot holds the screen it plays on through checked handles: when that screen goes away in
// the middle of a level, the bot says so and stops instead of tapping through freed objects.
TEST(Autoplay, StopsWhenTheScreenItPlaysOnIsGone) {
  ResetGame();
  {
    testing_support::TestApp t(1.0 / 60.0, 1280, 720);
    platform::ServicesConfig cfg;
    cfg.dataDir = SEEKWELL_DATA_DIR;
    cfg.seed = 3;
    cfg.fixedSeed = true;
    platform::Services services(cfg, std::make_unique<platform::ManualClock>());
    AutoplayOptions opt;
    opt.firstLevel = 7;
    opt.plan = AutoplayPlan::Win;
    bool done = false;
    int reports = 0;
    seekwell::StartAutoplay(*t.app, opt, [&](const AutoplayLevelReport&) { ++reports; }, [&] { done = true; });
    auto playing = [&] {
      auto controllers = t.world().FindAll<korvix::HOGamePlayController>();
      return !controllers.empty() && controllers[0]->State() == korvix::HOGamePlayController::LevelState::Playing;
    };
    for (int i = 0; i < 60 * 60 && !playing(); ++i) t.app->Step();
    ASSERT_TRUE(playing());
    for (int i = 0; i < 60; ++i) t.app->Step();  // a second of play: taps on their way
    // Take the level screen down under the bot.
    auto controllers = t.world().FindAll<korvix::HOGamePlayController>();
    t.world().Destroy(controllers[0]->gameObject());
    for (int i = 0; i < 120 && !done; ++i) t.app->Step();
    EXPECT_TRUE(done);
    EXPECT_EQ(reports, 0);
    t.world().DestroyAll();
  }
  ResetGame();
}

TEST(Autoplay, CommandLineTakesAnOptionalLevelCount) {
  struct C {
    std::vector<std::string> args;
    bool ok;
    int levels;
  } cases[] = {{{"--autoplay"}, true, 1},
               {{"--autoplay", "5"}, true, 5},
               {{"--autoplay=12"}, true, 12},
               {{"--autoplay", "--headless"}, true, 1},
               {{"--autoplay", "0"}, false, 0},
               {{"--autoplay=many"}, false, 0}};
  for (auto& c : cases) {
    auto r = seekwell::ParseCommandLine(c.args, ".");
    EXPECT_EQ(r.ok, c.ok) << c.args.back();
    if (r.ok) {
      EXPECT_TRUE(r.options.autoplay);
      EXPECT_EQ(r.options.autoplayLevels, c.levels);
    }
  }
}

}  // namespace
