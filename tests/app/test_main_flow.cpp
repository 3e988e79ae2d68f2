// The main loop driven through its waiting points with scripted level, screens, life-loss
// flow and adverts: what each finish result leads to, sessions, the win's reward (paid once,
// saved with the next level, never lost to a crash) and what a quit saves.
#include "app/MainController.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "MainFlowFakes.h"
#include "core/CoreTestEnv.h"
#include "core/GlobalGameData.h"
#include "platform/Log.h"
#include "screens/FinishReward.h"

using korvix::GlobalGameData;
using korvix::MainController;
using korvix::MainFlowResults;
using FlowState = MainController::FlowState;
using namespace mainflow_test;

namespace {

// One start of the game on a device: the store's services, the scene's controller and its
// scripted neighbours.
struct Game {
  core_test::Run run;
  Journal j;
  FakeLevel level{j};
  FakeScreens screens{j};
  FakeLifeLose lifeLose{j};
  FakeAds ads{j};
  MainController* mc = nullptr;

  // `run` starts from a fresh game and ends with a reset.
  explicit Game(std::string saveDir = "", platform::Ticks now = core_test::kStart)
      : run(core_test::FixtureData(), std::move(saveDir), now) {
    auto* go = run.app->world().CreateObject("main");
    mc = go->AddComponent<MainController>();
    mc->SetLevel(&level);
    mc->SetScreens(&screens);
    mc->SetupDI(&lifeLose);
    mc->SetAds(&ads);
  }
  void Frames(int n) { run.app->Frames(n); }
  // Steps until the loop waits at `s` (or gives up after a few seconds of frames).
  bool RunTo(FlowState s, int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
      if (mc->State() == s) return true;
      Frames(1);
    }
    return mc->State() == s;
  }
  // From launch to a level in play: start screen, Play.
  void ToPlaying() {
    ASSERT_TRUE(RunTo(FlowState::WaitingForPlay));
    ASSERT_TRUE(screens.StartShowing());
    screens.PressPlay();
    ASSERT_TRUE(RunTo(FlowState::Playing));
    ASSERT_TRUE(level.Playing());
  }
  // Ends the level in play and steps until the next level plays again or the start screen waits.
  void EndAndSettle(MainFlowResults r) {
    level.End(r);
    for (int i = 0; i < 600; ++i) {
      Frames(1);
      if (level.Playing() || (mc->State() == FlowState::WaitingForPlay && screens.StartShowing()) || screens.FinishShowing()) return;
    }
  }
  int StoredLevel() { return run.prefs().GetInt(GlobalGameData::LEVEL, -1); }
  int StoredCoins() { return run.prefs().GetInt(GlobalGameData::SAVEDATA_COINS_COUNTER, -1); }
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

}  // namespace

TEST(MainFlow, FirstLaunchCountsASessionCoversAndShowsTheStartScreen) {
  platform::Log::StartCapture();
  Game g;
  ASSERT_TRUE(g.RunTo(FlowState::WaitingForPlay));
  const std::string log = Joined(platform::Log::StopCapture());
  EXPECT_NE(log.find("new Session!!! SessionCounts:0"), std::string::npos);
  EXPECT_EQ(g.run.prefs().GetInt(GlobalGameData::SESSIONS_COUNTER, 0), 1);
  EXPECT_EQ(GlobalGameData::CurrentGameState, GlobalGameData::GameStates::Other);
  // Covered at once, splash bar from a half to exactly full, then unload, splash gone, start screen.
  ASSERT_FALSE(g.j.calls.empty());
  EXPECT_EQ(g.j.calls.front(), "curtain now");
  ASSERT_GE(g.screens.progress.size(), 3u);
  EXPECT_FLOAT_EQ(g.screens.progress.front(), 0.5f);
  EXPECT_FLOAT_EQ(g.screens.progress.back(), 1.0f);
  for (size_t i = 1; i < g.screens.progress.size(); ++i) EXPECT_GE(g.screens.progress[i], g.screens.progress[i - 1]);
  EXPECT_EQ(g.j.calls, (std::vector<std::string>{"curtain now", "start screen", "unload", "prestart hide"}));
  EXPECT_EQ(g.level.j.Count("init"), 0);  // nothing is prepared before Play

  g.screens.PressPlay();
  ASSERT_TRUE(g.RunTo(FlowState::Playing));
  EXPECT_EQ(g.run.prefs().GetInt(GlobalGameData::SAVEDATA_GAMEPLAY_SHOWED, 0), 1);
  g.Frames(40);  // the cross-promotion widget comes half a real second after the start screen
  EXPECT_EQ(g.j.Count("hutui"), 1);
}

// The level is prepared while the start screen fades out (so the fade and the preparing do not
// add up), and the curtain opens only once the screen has gone.
TEST(MainFlow, TheLevelIsPreparedWhileTheStartScreenFadesOut) {
  Game g;
  ASSERT_TRUE(g.RunTo(FlowState::WaitingForPlay));
  g.screens.PressOnly();
  g.Frames(3);
  EXPECT_EQ(g.level.j.Count("init"), 1);
  EXPECT_EQ(g.j.Count("curtain hide"), 0);
  EXPECT_EQ(g.mc->State(), FlowState::WaitingForPlay);
  EXPECT_FALSE(g.level.Playing());
  g.screens.FadeOutEnds();
  ASSERT_TRUE(g.RunTo(FlowState::Playing, 3));  // the level is ready: no frames of its own
  EXPECT_EQ(g.level.j.Count("init"), 1);
  EXPECT_EQ(g.j.Count("curtain hide"), 1);
  EXPECT_TRUE(g.level.Playing());
}

TEST(MainFlow, EachResultLeadsWhereItShould) {
  struct Case {
    const char* name;
    MainFlowResults result;
    korvix::LifeLoseResultTypes lifeAnswer;
    bool adReady;
    int levelDelta;
    bool startScreen;
    std::vector<std::string> between;  // what happens between the end and the next start/start screen
  };
  using L = korvix::LifeLoseResultTypes;
  const std::vector<Case> cases = {
      {"pause restart, no advert", MainFlowResults::RestartByPause, L::RestartLevel, false, 0, false,
       {"curtain show", "unload", "prestart hide", "preloader show", "init", "curtain hide", "start"}},
      {"pause restart, advert ready", MainFlowResults::RestartByPause, L::RestartLevel, true, 0, false,
       {"curtain show", "restart ad", "unload", "prestart hide", "preloader show", "init", "curtain hide", "start"}},
      {"time out, replay", MainFlowResults::RestartByTime, L::RestartLevel, true, 0, false,
       {"lifelose time", "curtain show", "restart ad", "unload", "prestart hide", "preloader show", "init",
        "curtain hide", "start"}},
      {"bomb, back to start", MainFlowResults::RestartByBomb, L::BackToStartScreen, true, 0, true,
       {"lifelose bomb", "curtain show", "start screen", "unload", "prestart hide"}},
      {"next", MainFlowResults::Next, L::RestartLevel, true, 1, false,
       {"curtain show", "unload", "prestart hide", "preloader show", "init", "curtain hide", "start"}},
      // A level that could not be loaded: back to the start screen on the same level.
      {"not loaded", MainFlowResults::NotLoaded, L::RestartLevel, true, 0, true, {"start screen", "unload", "prestart hide"}},
      // A plain failure goes round again as the pass began: here from the start screen.
      {"fail time", MainFlowResults::FailTime, L::RestartLevel, false, 0, true, {"start screen", "unload", "prestart hide"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    g.ToPlaying();
    const int level = GlobalGameData::Level();
    g.lifeLose.answer = c.lifeAnswer;
    g.ads.ready = c.adReady;
    g.j.Clear();
    g.EndAndSettle(c.result);
    EXPECT_EQ(g.j.calls, c.between);
    EXPECT_EQ(GlobalGameData::Level(), level + c.levelDelta);
    EXPECT_EQ(g.screens.StartShowing(), c.startScreen);
    EXPECT_EQ(g.level.Playing(), !c.startScreen);
  }
}

TEST(MainFlow, BackToStartScreenPreparesTheSameLevelAfterPlay) {
  Game g;
  g.ToPlaying();
  const int level = GlobalGameData::Level();
  g.lifeLose.answer = korvix::LifeLoseResultTypes::BackToStartScreen;
  g.EndAndSettle(MainFlowResults::RestartByTime);
  ASSERT_TRUE(g.screens.StartShowing());
  g.screens.PressPlay();
  ASSERT_TRUE(g.RunTo(FlowState::Playing));
  EXPECT_EQ(GlobalGameData::Level(), level);
}

// The level's scene is asked for as soon as the start screen shows the level (after the last
// level was unloaded), not after Play: once a pass, the restart pass without a menu included.
TEST(MainFlow, EachPassAsksForTheLevelsSceneBeforePlay) {
  Game g;
  ASSERT_TRUE(g.RunTo(FlowState::WaitingForPlay));
  EXPECT_EQ(g.level.preloads, 1);
  EXPECT_EQ(g.level.j.Count("init"), 0);
  g.screens.PressPlay();
  ASSERT_TRUE(g.RunTo(FlowState::Playing));
  EXPECT_EQ(g.level.preloads, 1);
  g.lifeLose.answer = korvix::LifeLoseResultTypes::RestartLevel;
  g.EndAndSettle(MainFlowResults::RestartByPause);
  EXPECT_EQ(g.level.preloads, 2);
}

TEST(MainFlow, WinStoresTheNextLevelWithItsCoinsBeforeTheFinishScreen) {
  Game g;
  g.ToPlaying();
  const int level = GlobalGameData::Level();
  const int coins = GlobalGameData::CoinsCount();
  GlobalGameData::SetStarsScore(20);  // 1.5 coins a star: 30
  GlobalGameData::SetTimer(45);       // 1 coin a second: 45
  g.EndAndSettle(MainFlowResults::Success);
  ASSERT_TRUE(g.screens.FinishShowing());
  // Saved already, in memory and on disk; the level number in play moves on only after the screen.
  EXPECT_EQ(GlobalGameData::CoinsCount(), coins + 75);
  EXPECT_EQ(g.StoredCoins(), coins + 75);
  EXPECT_EQ(g.StoredLevel(), level + 1);
  EXPECT_EQ(GlobalGameData::Level(), level);
  EXPECT_EQ(korvix::ui::FinishReward::DoubledTotal(), 225);

  g.screens.PressFinish(korvix::FinishBtnTypes::NoThanks);
  ASSERT_TRUE(g.RunTo(FlowState::WaitingForPlay));
  EXPECT_EQ(GlobalGameData::Level(), level + 1);
  EXPECT_EQ(GlobalGameData::CoinsCount(), coins + 75);  // closing adds nothing more
  EXPECT_EQ(g.mc->WinCntForRateGameShow(), 1);
}

TEST(MainFlow, DoubledRewardAddsOnlyTheExtraPartOnce) {
  Game g;
  g.ToPlaying();
  const int coins = GlobalGameData::CoinsCount();
  GlobalGameData::SetStarsScore(20);
  GlobalGameData::SetTimer(45);
  g.EndAndSettle(MainFlowResults::Success);
  ASSERT_TRUE(g.screens.FinishShowing());
  EXPECT_EQ(korvix::ui::FinishReward::CreditDoubleExtra(), 150);
  EXPECT_EQ(korvix::ui::FinishReward::CreditDoubleExtra(), 0);  // a second advert answer or a double tap
  EXPECT_EQ(GlobalGameData::CoinsCount(), coins + 225);
  EXPECT_EQ(g.StoredCoins(), coins + 225);
  g.screens.PressFinish(korvix::FinishBtnTypes::Double);
  ASSERT_TRUE(g.RunTo(FlowState::WaitingForPlay));
  EXPECT_EQ(korvix::ui::FinishReward::CreditDoubleExtra(), 0);  // the win is closed
  EXPECT_EQ(GlobalGameData::CoinsCount(), coins + 225);
}

TEST(MainFlow, SessionsCountAfterThirtyMinutesAway) {
  Game g;
  ASSERT_TRUE(g.RunTo(FlowState::WaitingForPlay));
  EXPECT_EQ(GlobalGameData::SessionsCount(), 1);
  struct Away {
    double minutes;
    int sessions;
  };
  for (const Away a : {Away{29, 1}, Away{31, 2}, Away{30, 3}}) {
    SCOPED_TRACE(a.minutes);
    g.run.app->backend->SimulateFocus(false);
    g.Frames(1);
    g.run.clock->AdvanceSeconds(a.minutes * 60);
    platform::Log::StartCapture();
    g.run.app->backend->SimulateFocus(true);
    g.Frames(1);
    const std::string log = Joined(platform::Log::StopCapture());
    EXPECT_EQ(GlobalGameData::SessionsCount(), a.sessions);
    if (a.minutes >= 30) {
      EXPECT_NE(log.find("SessionCounts:" + std::to_string(a.sessions - 1)), std::string::npos);
    }
  }
}

TEST(MainFlow, QuitSavesWhatAFocusLossSaves) {
  // In play: the level's progress is saved; on the start screen only the counters.
  for (const bool inPlay : {true, false}) {
    SCOPED_TRACE(inPlay);
    Game g;
    if (inPlay) {
      g.ToPlaying();
      GlobalGameData::CurrentGameState = GlobalGameData::GameStates::InGame;
      GlobalGameData::SetStarsScore(7);
      GlobalGameData::SetTimer(33);
    } else {
      ASSERT_TRUE(g.RunTo(FlowState::WaitingForPlay));
    }
    GlobalGameData::IncreaseCoins(11);
    const int coins = GlobalGameData::CoinsCount();
    g.run.app->app->Quit(0);
    g.run.app->app->Run(1);  // the quit notification
    EXPECT_EQ(g.StoredCoins(), coins);
    EXPECT_EQ(g.run.prefs().HasKey(GlobalGameData::STARS), inPlay);
    if (inPlay) { EXPECT_EQ(g.run.prefs().GetInt(GlobalGameData::TIMER, 0), 33); }
  }
}

// A process killed on the finish screen: at the next start the next level is there with its
// coins, and winning that one pays only its own reward.
TEST(MainFlow, KilledOnTheFinishScreenLosesNothingAndPaysNothingTwice) {
  core_test::TempDir dir;
  const std::string save = dir.path.string();
  int coinsBefore = 0, levelBefore = 0;
  {
    // Learn the starting figures in this process (the child starts from the same empty folder).
    Game probe("");
    ASSERT_TRUE(probe.RunTo(FlowState::WaitingForPlay));
    coinsBefore = GlobalGameData::CoinsCount();
    levelBefore = GlobalGameData::Level();
  }
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Game g(save);
    g.ToPlaying();
    GlobalGameData::SetStarsScore(20);
    GlobalGameData::SetTimer(45);
    g.EndAndSettle(MainFlowResults::Success);
    if (!g.screens.FinishShowing()) _exit(3);
    g.Frames(5);
    raise(SIGKILL);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exit " << WEXITSTATUS(status);
  ASSERT_EQ(WTERMSIG(status), SIGKILL);

  Game g(save, core_test::kStart + 60 * core_test::kSec);
  g.ToPlaying();
  EXPECT_EQ(GlobalGameData::Level(), levelBefore + 1);
  EXPECT_EQ(GlobalGameData::CoinsCount(), coinsBefore + 75);
  GlobalGameData::SetStarsScore(2);  // 3 coins
  GlobalGameData::SetTimer(10);      // 10 coins
  g.EndAndSettle(MainFlowResults::Success);
  ASSERT_TRUE(g.screens.FinishShowing());
  g.screens.PressFinish(korvix::FinishBtnTypes::NoThanks);
  ASSERT_TRUE(g.RunTo(FlowState::WaitingForPlay));
  EXPECT_EQ(GlobalGameData::CoinsCount(), coinsBefore + 75 + 13);
  EXPECT_EQ(g.StoredCoins(), coinsBefore + 75 + 13);
  EXPECT_EQ(GlobalGameData::Level(), levelBefore + 2);
}

// The loop keeps its pieces as checked handles: one that goes away ends the loop with a log
// line instead of a call through a dangling pointer.
TEST(MainFlow, APieceThatGoesAwayEndsTheLoopInsteadOfCrashing) {
  Game g;
  g.ToPlaying();
  auto screens = std::make_unique<FakeScreens>(g.j);
  g.mc->SetScreens(screens.get());
  screens.reset();
  platform::Log::StartCapture();
  g.level.End(MainFlowResults::Success);
  g.Frames(5);
  const auto lines = platform::Log::StopCapture();
  EXPECT_NE(Joined(lines).find("the level or the screens are gone"), std::string::npos) << Joined(lines);
  EXPECT_EQ(g.mc->State(), FlowState::Playing) << "the loop went no further";
}
