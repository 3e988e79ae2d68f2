// The real game, headless: scene "main" on the shipped data, played through taps as a person
// would - start screen, Play, the level won, the finish screen, the next level, pause,
// restart - and a process killed on the finish screen that loses nothing and pays nothing twice.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "MainSceneTestSupport.h"
#include "screens/LoadingScreens.h"
#include "screens/RescueScreens.h"
#include "app/Autoplay.h"
#include "platform/Log.h"
#include "platform/TempDir.h"
#include "platform/PublisherBridge.h"
#include "scene/FeedbackIcons.h"
#include "shop/DesktopAdverts.h"
#include "shop/NivraAdManager.h"
#include "screens/CurrencyPanels.h"
#include "screens/UIManager.h"
#include "util/AudioManager.h"

using korvix::GlobalGameData;
using korvix::HOGamePlayController;
using korvix::ui::FinishScreen;
using korvix::ui::StartPauseScreen;
using mainscene_test::GameRun;
using State = korvix::MainController::FlowState;

namespace {

// A save folder of this run's own (runs in other build folders go on at the same time).
struct SaveFolder {
  testing_support::TempDir dir;
  std::filesystem::path path{dir.path()};
};

// From launch to a level in play through the start screen's button.
void PlayFromStartScreen(GameRun& g) {
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); })) << "start screen";
  g.TapButton(g.info.startPause->startContinueBtn.Get());
  ASSERT_TRUE(g.Until([&] { return g.FlowState() == State::Playing && g.info.level->State() == HOGamePlayController::LevelState::Playing; }))
      << "level in play, flow at " << korvix::MainController::FlowStateName(g.FlowState());
  ASSERT_TRUE(g.PassLesson()) << "the level's lesson";
}

int Reward() { return GlobalGameData::curRewardData.CoinsForStars + GlobalGameData::curRewardData.CoinsForTimer; }

void CloseFinishScreen(GameRun& g) {
  FinishScreen* f = g.info.finish;
  ASSERT_TRUE(g.Until([&] { return f->closeBtn && f->closeBtn->interactable; }, 600)) << "close button";
  g.TapButton(f->closeBtn.Get());
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }, 900))
      << "back to the start screen; flow at " << korvix::MainController::FlowStateName(g.FlowState()) << " finish "
      << FinishScreen::IsActive() << " start " << StartPauseScreen::IsShowing() << " live " << g.info.startPause->ButtonsLive();
}

}  // namespace

// The sound manager sits below the store; scene "main" hands it the stored switches, and it
// follows them at once when they change.
TEST(MainFlowGame, TheSoundFollowsTheStoredSettings) {
  GameRun g;
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); })) << "start screen";
  auto* manager = korvix::AudioManager::Instance();
  ASSERT_NE(manager, nullptr);
  ASSERT_FALSE(manager->Sources(korvix::AudioType::CLICK_BTN).empty());
  const korvix::AudioSource& click = *manager->Sources(korvix::AudioType::CLICK_BTN).front();
  const platform::Audio& audio = g.app->audio();
  struct Case {
    bool music, sounds;
  };
  for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
    GlobalGameData::SetMusicEnabled(c.music);
    GlobalGameData::SetSoundsEnabled(c.sounds);
    EXPECT_EQ(audio.MusicMuted(), !c.music) << "music " << c.music << " sounds " << c.sounds;
    EXPECT_EQ(click.Muted(), !c.sounds) << "music " << c.music << " sounds " << c.sounds;
  }
}

// Scene "main" holds each screen once: a screen built twice lies under its twin, takes taps
// meant for it and answers a second time.
TEST(MainFlowGame, SceneMainHoldsEachScreenOnce) {
  GameRun g;
  auto& w = g.app->world();
  std::map<std::string, int> byType;
  for (auto* s : w.FindAll<korvix::ui::BaseScreen>(true)) ++byType[s->TypeName()];
  for (auto& [type, n] : byType) EXPECT_EQ(n, 1) << type;
  struct Case {
    const char* screen;
    size_t count;
  };
  const Case cases[] = {
      {"add time", w.FindAll<korvix::ui::AddTimeScreen>(true).size()},
      {"bomb", w.FindAll<korvix::ui::BombScreen>(true).size()},
      {"life lose", w.FindAll<korvix::ui::LifeLoseScreen>(true).size()},
      {"life refill", w.FindAll<korvix::ui::LifeRefillScreen>(true).size()},
      {"free coins", w.FindAll<korvix::ui::FreeCoinsScreen>(true).size()},
      {"finish", w.FindAll<korvix::ui::FinishScreen>(true).size()},
      {"start/pause", w.FindAll<korvix::ui::StartPauseScreen>(true).size()},
      {"preloader", w.FindAll<korvix::ui::PreloaderScreen>(true).size()},
  };
  for (const Case& c : cases) EXPECT_EQ(c.count, 1u) << c.screen;
}

TEST(MainFlowGame, StartLevelWinNextLevelPauseRestart) {
  GameRun g;
  PlayFromStartScreen(g);
  const int level = GlobalGameData::Level();
  const int coins = GlobalGameData::CoinsCount();
  EXPECT_EQ(g.prefs().GetInt(GlobalGameData::SAVEDATA_GAMEPLAY_SHOWED, 0), 1);

  // Win: the reward is in the purse and stored with the next level while the screen is up.
  ASSERT_TRUE(g.WinLevel());
  EXPECT_EQ(g.FlowState(), State::FinishScreen);
  const int reward = Reward();
  EXPECT_GT(reward, 0);
  EXPECT_EQ(GlobalGameData::CoinsCount(), coins + reward);
  EXPECT_EQ(g.prefs().GetInt(GlobalGameData::LEVEL, 0), level + 1);
  EXPECT_EQ(g.prefs().GetInt(GlobalGameData::SAVEDATA_COINS_COUNTER, 0), coins + reward);
  // A double tap on the close button pays nothing more.
  FinishScreen* f = g.info.finish;
  ASSERT_TRUE(g.Until([&] { return f->closeBtn && f->closeBtn->interactable; }, 600));
  f->onCloseClick();
  f->onCloseClick();
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }, 900))
      << "back to the start screen; flow at " << korvix::MainController::FlowStateName(g.FlowState()) << " finish "
      << FinishScreen::IsActive() << " start " << StartPauseScreen::IsShowing() << " live " << g.info.startPause->ButtonsLive();
  EXPECT_EQ(GlobalGameData::Level(), level + 1);
  EXPECT_EQ(GlobalGameData::CoinsCount(), coins + reward);
  EXPECT_EQ(g.info.startPause->startContinueBtnTexts()->text,
            korvix::localization::FormatLoca(korvix::localization::LocalizationManager::GetLoca("key_startscreen_play_btn"),
                                             {std::to_string(level + 1)}));

  // The next level, paused: the pause screen reads "继续"; Restart replays the same level.
  PlayFromStartScreen(g);
  const int passes = g.info.controller->PassCount();
  g.Frames(30);  // the panels slide away as play begins
  g.TapButton(g.info.pauseBtn);
  ASSERT_TRUE(g.Until([&] { return StartPauseScreen::IsShowing() && g.info.startPause->ButtonsLive(); }));
  EXPECT_EQ(StartPauseScreen::CurrentType(), StartPauseScreen::ScreenType::Pause);
  EXPECT_EQ(g.info.startPause->startContinueBtnTexts()->text, "继续");
  EXPECT_FALSE(g.info.links->StartOrFinishScreenShowing()) << "a focus loss while paused saves the level";
  g.TapButton(g.info.startPause->restartBtn.Get());
  ASSERT_TRUE(g.Until([&] {
    return g.info.controller->PassCount() > passes && g.FlowState() == State::Playing &&
           g.info.level->State() == HOGamePlayController::LevelState::Playing;
  }));
  EXPECT_EQ(g.info.controller->LastResult(), korvix::MainFlowResults::RestartByPause);
  EXPECT_EQ(GlobalGameData::Level(), level + 1);
  EXPECT_FALSE(StartPauseScreen::IsShowing()) << "a restart goes straight back into the level";

  // Pause and continue: play resumes where it was.
  g.Frames(30);
  g.TapButton(g.info.pauseBtn);
  ASSERT_TRUE(g.Until([&] { return StartPauseScreen::IsShowing() && g.info.startPause->ButtonsLive(); }));
  g.TapButton(g.info.startPause->startContinueBtn.Get());
  ASSERT_TRUE(g.Until([&] { return !StartPauseScreen::IsShowing() && g.info.level->State() == HOGamePlayController::LevelState::Playing; }));
  EXPECT_EQ(g.info.controller->PassCount(), passes + 1);
}

TEST(MainFlowGame, KilledOnTheFinishScreenThenRestarted) {
  SaveFolder dir;
  const std::string save = dir.path.string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    {
      GameRun g(save);
      PlayFromStartScreen(g);
      if (!g.WinLevel()) _exit(3);
      // Mid-show: the counters are counting, the coins are about to fly.
      g.Frames(20);
      // The figures the parent checks, written beside the save.
      std::FILE* out = std::fopen((dir.path / "child.txt").c_str(), "w");
      if (!out) _exit(5);
      std::fprintf(out, "%d %d %d\n", GlobalGameData::Level(), GlobalGameData::CoinsCount(), Reward());
      std::fclose(out);
      raise(SIGKILL);
    }
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exit " << WEXITSTATUS(status);
  int wonLevel = 0, coinsAfterWin = 0, reward = 0;
  {
    std::FILE* in = std::fopen((dir.path / "child.txt").c_str(), "r");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(std::fscanf(in, "%d %d %d", &wonLevel, &coinsAfterWin, &reward), 3);
    std::fclose(in);
  }
  ASSERT_GT(reward, 0);

  GameRun g(save);
  PlayFromStartScreen(g);
  EXPECT_EQ(GlobalGameData::Level(), wonLevel + 1) << "the next level is there";
  EXPECT_EQ(GlobalGameData::CoinsCount(), coinsAfterWin) << "the won coins are there, once";
  ASSERT_TRUE(g.WinLevel());
  const int second = Reward();
  CloseFinishScreen(g);
  EXPECT_EQ(GlobalGameData::CoinsCount(), coinsAfterWin + second);
  EXPECT_EQ(g.prefs().GetInt(GlobalGameData::SAVEDATA_COINS_COUNTER, 0), coinsAfterWin + second);
  EXPECT_EQ(GlobalGameData::Level(), wonLevel + 2);
}

// Saves during play only append to the preferences' journal; it is folded back into the file
// when the start screen shows and when the window loses the focus, never in the middle of play.
TEST(MainFlowGame, ThePreferencesJournalIsFoldedBackAtQuietMomentsOnly) {
  SaveFolder dir;
  GameRun g(dir.path.string());
  const auto wal = [&] {
    std::error_code ec;
    const auto size = std::filesystem::file_size(dir.path / "prefs.db-wal", ec);
    return ec ? 0u : size;
  };
  PlayFromStartScreen(g);
  EXPECT_GT(wal(), 0u) << "the start of play was saved into the journal";
  ASSERT_TRUE(g.WinLevel());
  const auto afterWin = wal();
  EXPECT_GT(afterWin, 0u);
  CloseFinishScreen(g);
  EXPECT_EQ(wal(), 0u) << "folded back when the start screen showed";

  PlayFromStartScreen(g);
  g.Frames(30);
  ASSERT_GT(wal(), 0u);
  g.app->OnApplicationFocus.Invoke(false);
  EXPECT_EQ(wal(), 0u) << "folded back on the focus loss";
  g.app->OnApplicationFocus.Invoke(true);
}

// The bot through the main loop: it presses Play, plays, closes the finish screen and reports
// one line per level; the levels advance as a player's would.
TEST(MainFlowGame, AutoplayRunsThroughTheMainLoop) {
  mainscene_test::ResetGame();
  platform::ServicesConfig cfg;
  cfg.dataDir = SEEKWELL_DATA_DIR;
  cfg.seed = 9;
  cfg.fixedSeed = true;
  platform::Services services(cfg, std::make_unique<platform::ManualClock>(mainscene_test::kNow));
  platform::App app(std::make_unique<platform::HeadlessBackend>(1.0 / 30.0, 1280, 720));
  std::vector<seekwell::AutoplayLevelReport> reports;
  bool done = false;
  seekwell::AutoplayOptions ao;
  ao.levels = 2;
  ao.seed = 9;
  ao.mainFlow = true;
  ao.plan = seekwell::AutoplayPlan::Win;
  seekwell::StartAutoplay(app, ao, [&](const seekwell::AutoplayLevelReport& r) { reports.push_back(r); }, [&] { done = true; });
  app.Run(20000);
  EXPECT_TRUE(done);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].level, 1);
  EXPECT_EQ(reports[1].level, 2);
  for (const auto& r : reports) {
    EXPECT_EQ(r.result, "Success");
    EXPECT_GT(r.coins, 0);
  }
  EXPECT_EQ(GlobalGameData::Level(), 3);
  app.world().DestroyAll();
  mainscene_test::ResetGame();
}

// A rescue through the main loop: the bot lets the time run out, takes the offer's advert and
// plays on when the desktop advert card is watched to the end; with adverts never ready the
// offer cannot pay, the bot gives up and the level ends by time. Neither run gets stuck.
TEST(MainFlowGame, AutoplayRescueFollowsTheAdvertMode) {
  struct Case {
    korvix::shell::DesktopAdsMode ads;
    const char* result;
  } cases[] = {{korvix::shell::DesktopAdsMode::Normal, "Success"},
               {korvix::shell::DesktopAdsMode::NeverReady, "RestartByTime"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(korvix::shell::ToString(c.ads));
    mainscene_test::ResetGame();
    platform::ServicesConfig cfg;
    cfg.dataDir = SEEKWELL_DATA_DIR;
    cfg.seed = 9;
    cfg.fixedSeed = true;
    platform::Services services(cfg, std::make_unique<platform::ManualClock>(mainscene_test::kNow));
    korvix::shell::InstallDesktopAdverts(c.ads);
    platform::App app(std::make_unique<platform::HeadlessBackend>(1.0 / 30.0, 1280, 720));
    std::vector<seekwell::AutoplayLevelReport> reports;
    bool done = false;
    seekwell::AutoplayOptions ao;
    ao.levels = 1;
    ao.seed = 9;
    ao.mainFlow = true;
    ao.plan = seekwell::AutoplayPlan::Rescue;
    ao.firstLevel = 7;  // a timed standart level
    seekwell::StartAutoplay(app, ao, [&](const seekwell::AutoplayLevelReport& r) { reports.push_back(r); }, [&] { done = true; });
    app.Run(40000);
    EXPECT_TRUE(done);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].level, 7);
    EXPECT_EQ(reports[0].result, c.result);
    app.world().DestroyAll();
    platform::PublisherBridge::Install(nullptr);
    mainscene_test::ResetGame();
  }
}

// The first level has no time limit: its finish screen shows no "time left" row. The win is in
// the purse when the screen opens, but the coins panel shows the purse without it until the
// coins fly in, and then counts up to it as they arrive.
TEST(MainFlowGame, FinishScreenShowsNoTimeForAnUntimedLevelAndThePanelCountsUpAsTheCoinsArrive) {
  GameRun g;
  PlayFromStartScreen(g);
  ASSERT_TRUE(GlobalGameData::IsInfiniteTimeMode());
  const int before = GlobalGameData::CoinsCount();
  platform::Log::StartCapture();
  ASSERT_TRUE(g.WinLevel());
  FinishScreen* f = g.info.finish;
  ASSERT_TRUE(g.Until([&] { return f->closeBtn && f->closeBtn->interactable; }, 600));
  int shows = 0;
  for (const auto& line : platform::Log::StopCapture())
    if (line.find("FinishScreenShow") != std::string::npos && line.find("FinishScreenShowing") == std::string::npos) ++shows;
  EXPECT_EQ(shows, 1) << "the finish screen's opening is logged once";
  ASSERT_TRUE(f->timerRow);
  EXPECT_FALSE(f->timerRow->ActiveSelf()) << "no time row in a level without a time limit";
  const int reward = Reward();
  ASSERT_GT(reward, 0);
  EXPECT_EQ(GlobalGameData::CoinsCount(), before + reward) << "credited when the level was won";
  auto* panel = korvix::ui::UIManager::GetCoinsPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->ShownValue(), before) << "the panel waits for the coins";

  g.TapButton(f->closeBtn.Get());
  std::vector<int> shown;
  for (int i = 0; i < 300 && !g.StartScreenLive(); ++i) {
    shown.push_back(panel->ShownValue());
    g.Frames(1);
  }
  ASSERT_FALSE(shown.empty());
  EXPECT_LT(shown.front(), before + reward) << "the count-up begins as the coins leave";
  bool between = false;
  for (size_t i = 1; i < shown.size(); ++i) {
    EXPECT_GE(shown[i], shown[i - 1]) << "frame " << i << ": the panel only counts up";
    between = between || (shown[i] > before && shown[i] < before + reward);
  }
  EXPECT_TRUE(between) << "the panel counts up, it does not jump";
  EXPECT_EQ(panel->ShownValue(), before + reward);
  EXPECT_EQ(GlobalGameData::CoinsCount(), before + reward) << "paid once";
}

// A failed or unavailable advert is told to the player on the game's message panel.
TEST(MainFlowGame, AFailedOrUnavailableAdvertIsToldOnTheMessagePanel) {
  struct Case {
    korvix::shell::DesktopAdsMode mode;
    const char* told;
  };
  for (const Case c : {Case{korvix::shell::DesktopAdsMode::Fail, "视频播放失败"},
                       Case{korvix::shell::DesktopAdsMode::NeverReady, "广告准备中"}}) {
    SCOPED_TRACE(c.told);
    GameRun g;
    platform::PublisherBridge::Install(std::make_unique<korvix::shell::DesktopAdsBridge>(c.mode));
    ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
    std::optional<bool> completed;
    Nivra::AdManager::Instance().OpenAd("add_energy_mfzs", [&](bool done) { completed = done; });
    ASSERT_TRUE(g.Until([&] { return completed.has_value(); }, 300));
    EXPECT_FALSE(*completed);
    g.Frames(2);
    auto* panel = korvix::ui::HintPanel::Get(g.app->world());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsShowing());
    ASSERT_TRUE(panel->text);
    EXPECT_EQ(panel->text->text, c.told);
  }
}
