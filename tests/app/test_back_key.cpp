// The back key in the real game (scene "main", headless, driven as a player would): on the
// start screen it asks whether to leave, in play it pauses, on the pause screen it continues,
// on an advert card it skips the advert and nothing under it; leaving through the exit panel
// saves the level in play without pretending a loss of focus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "MainSceneTestSupport.h"
#include "content/TJ.h"
#include "platform/Log.h"
#include "platform/PublisherBridge.h"
#include "platform/TempDir.h"
#include "screens/LifeRefillScreen.h"
#include "screens/LoadingScreens.h"
#include "screens/UIManager.h"
#include "shop/DesktopAdverts.h"
#include "shop/NivraUIManager.h"

using korvix::GlobalGameData;
using korvix::HOGamePlayController;
using korvix::ui::StartPauseScreen;
using mainscene_test::GameRun;
using State = korvix::MainController::FlowState;

namespace {

void Back(GameRun& g) {
  g.app->input().PushKey(platform::Key::Back);
  g.app->Step();
}

bool InPlay(GameRun& g) {
  return g.FlowState() == State::Playing && g.info.level->State() == HOGamePlayController::LevelState::Playing;
}

void Play(GameRun& g) {
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); })) << "start screen";
  g.TapButton(g.info.startPause->startContinueBtn.Get());
  ASSERT_TRUE(g.Until([&] { return InPlay(g); })) << "level in play";
  g.Frames(30);  // the panels slide away as play begins
  // A fresh game starts on the first level: its guide holds the key until the look panel is
  // closed.
  if (korvix::GlobalGameData::Level() == 1) ASSERT_TRUE(g.PassFirstLevelLookPanel());
}

Nivra::ExitPanel* Exit(GameRun& g) { return g.info.shell ? g.info.shell->Get<Nivra::ExitPanel>() : nullptr; }

}  // namespace

TEST(BackKey, StartScreenAsksToLeavePlayPausesAndThePauseScreenContinues) {
  GameRun g;
  ASSERT_NE(Exit(g), nullptr) << "scene main holds the publisher shell";
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
  EXPECT_FALSE(Exit(g)->IsShown());
  Back(g);
  EXPECT_TRUE(Exit(g)->IsShown()) << "back on the start screen asks whether to leave";
  EXPECT_EQ(g.app->TimeScale(), 0);
  g.TapButton(Exit(g)->ContinueBut.Get());
  EXPECT_FALSE(Exit(g)->IsShown());
  EXPECT_EQ(g.app->TimeScale(), 1);
  EXPECT_TRUE(StartPauseScreen::IsShowing()) << "the start screen stays";

  Play(g);
  Back(g);
  ASSERT_TRUE(g.Until([&] { return StartPauseScreen::IsShowing() && g.info.startPause->ButtonsLive(); }, 120))
      << "back in play pauses";
  EXPECT_EQ(StartPauseScreen::CurrentType(), StartPauseScreen::ScreenType::Pause);
  EXPECT_FALSE(Exit(g)->IsShown()) << "pausing does not also ask to leave";
  const int passes = g.info.controller->PassCount();
  Back(g);
  ASSERT_TRUE(g.Until([&] { return !StartPauseScreen::IsShowing() && InPlay(g); }, 120)) << "back on pause continues";
  EXPECT_FALSE(Exit(g)->IsShown());
  EXPECT_EQ(g.info.controller->PassCount(), passes) << "continue is not a restart";
}

TEST(BackKey, OnAnAdvertFromTheRefillScreenItSkipsTheAdvertOnly) {
  GameRun g;
  platform::PublisherBridge::Install(std::make_unique<korvix::shell::DesktopAdsBridge>(korvix::shell::DesktopAdsMode::Normal));
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
  GlobalGameData::SetLifeCount(1);
  korvix::ui::UIManager::LifeRefillScreenShow(korvix::ui::LifeRefillScreenPanelTypes::Lifes, nullptr, nullptr, false);
  auto* refill = dynamic_cast<korvix::ui::LifeRefillScreen*>(korvix::ui::UIManager::instance()->lifeRefillScreenUI.Get());
  ASSERT_NE(refill, nullptr);
  ASSERT_TRUE(g.Until([&] { return refill->IsShown() && !refill->IsTransitioning(); }, 120));
  korvix::ui::LifeHintsShopElement* element = nullptr;
  for (auto& e : refill->elements)
    if (e && e->AdOffered()) element = e.Get();
  ASSERT_NE(element, nullptr);
  g.TapButton(element->adBtn.Get());
  ASSERT_TRUE(g.Until([] { return korvix::shell::DesktopAdCard::Current() != nullptr; }, 30));
  Back(g);
  g.Frames(30);  // long enough for a closing screen to be gone
  EXPECT_EQ(korvix::shell::DesktopAdCard::Current(), nullptr) << "back skips the advert";
  EXPECT_TRUE(refill->IsShown() && !refill->IsTransitioning()) << "the refill screen under the advert stays";
  EXPECT_FALSE(Exit(g)->IsShown());
  EXPECT_EQ(GlobalGameData::LifeCount(), 1) << "a skipped advert pays nothing";
  // The next press reaches the refill screen.
  Back(g);
  ASSERT_TRUE(g.Until([&] { return !refill->IsShown(); }, 120));
  EXPECT_TRUE(StartPauseScreen::IsShowing());
}

TEST(BackKey, LeavingThroughTheExitPanelSavesTheLevelInPlayWithoutAFocusLoss) {
  testing_support::TempDir dir;
  GameRun g(dir.path());
  Play(g);
  // One item found, so the level in play holds something to save.
  auto p = g.ItemPoint();
  ASSERT_TRUE(p.has_value());
  g.Tap(*p);
  g.Frames(10);
  std::vector<bool> focus;
  g.app->OnApplicationFocus.Add(&focus, [&](bool gained) { focus.push_back(gained); });
  // In play the key pauses; the exit question is asked of the shell directly here, the way
  // it asks it for the start screen.
  g.info.shell->OnBackKey();
  ASSERT_TRUE(Exit(g)->IsShown());
  // A stale record of the level's items: only a save of the level in play replaces it.
  const std::string key = korvix::HOGameSceneManager::KEY_ACTIVE_ITEM_NAMES;
  g.prefs().SetString(key, "stale");
  Exit(g)->CancelBut->Press();
  EXPECT_TRUE(focus.empty()) << "leaving pretends no focus loss";
  const std::string saved = g.prefs().GetString(key, "");
  EXPECT_NE(saved, "stale") << "the level in play is saved on leaving";
  EXPECT_FALSE(saved.empty());
  EXPECT_TRUE(g.app->QuitRequested());
  g.app->OnApplicationFocus.Remove(&focus);
}

// Continue from the pause screen goes on with the level: no second level start goes out and
// the level's counters (the hints spent so far) stay for its finish report.
TEST(BackKey, ContinueFromPauseSendsNoSecondLevelStartAndKeepsTheCounters) {
  GameRun g;
  platform::Log::StartCapture();
  Play(g);
  korvix::TJ::inst().AddTips();  // a hint spent in this level
  for (int round = 0; round < 2; ++round) {
    g.TapButton(g.info.pauseBtn);
    ASSERT_TRUE(g.Until([&] { return StartPauseScreen::IsShowing() && g.info.startPause->ButtonsLive(); }));
    g.TapButton(g.info.startPause->startContinueBtn.Get());
    ASSERT_TRUE(g.Until([&] { return !StartPauseScreen::IsShowing() && InPlay(g); }));
    g.Frames(30);
  }
  EXPECT_EQ(korvix::TJ::inst().GetTips(), 1);
  const auto& logged = platform::Log::Captured();
  EXPECT_EQ(std::count_if(logged.begin(), logged.end(), [](const std::string& l) { return l.starts_with("开始游戏："); }), 1);
  platform::Log::StopCapture();
}

// A data folder whose crime-scene bundles are missing: the level cannot be loaded. The player
// is told on the message panel and is back on the start screen on the same level; nothing
// moves on by itself.
TEST(LevelNotLoaded, ThePlayerIsToldAndStaysOnTheLevel) {
  testing_support::TempDir data;
  namespace fs = std::filesystem;
  const fs::path root{data.path()};
  for (const auto& e : fs::directory_iterator(SEEKWELL_DATA_DIR))
    if (e.path().filename() != "bundles") fs::create_symlink(e.path(), root / e.path().filename());
  fs::create_directories(root / "bundles" / "crimescenes");
  GameRun g("", 0, 0, data.path());
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
  const int level = GlobalGameData::Level();
  g.TapButton(g.info.startPause->startContinueBtn.Get());
  ASSERT_TRUE(g.Until([&] { return g.info.controller->LastResult() == korvix::MainFlowResults::NotLoaded; }, 600));
  auto* panel = korvix::ui::HintPanel::Get(g.app->world());
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsShowing());
  ASSERT_TRUE(panel->text);
  EXPECT_EQ(panel->text->text, korvix::localization::LocalizationManager::GetLoca(korvix::MainController::kLevelNotLoadedKey));
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }, 600)) << "back on the start screen";
  const int passes = g.info.controller->PassCount();
  g.Frames(300);  // ten seconds without the player
  EXPECT_EQ(GlobalGameData::Level(), level);
  EXPECT_EQ(g.info.controller->PassCount(), passes) << "nothing moves on without the player";
  EXPECT_TRUE(g.StartScreenLive());
}

// Bundles whose first picture is scrambled, in a real (offscreen) window that decodes every
// picture: on the loading threads and without them, the level is reported as not loaded, the
// player stays on the start screen, and nothing crashes.
TEST(LevelNotLoaded, ACorruptPictureIsReportedNotCrashedOn) {
  testing_support::TempDir data;
  namespace fs = std::filesystem;
  const fs::path root{data.path()};
  // Copies, not links: the data folder refuses links that lead out of it.
  for (const auto& e : fs::directory_iterator(SEEKWELL_DATA_DIR))
    if (e.path().filename() != "bundles" && e.path().filename() != "fonts")
      fs::copy(e.path(), root / e.path().filename(), fs::copy_options::recursive);
  fs::create_directories(root / "bundles" / "crimescenes");
  for (const auto& e : fs::directory_iterator(fs::path(SEEKWELL_DATA_DIR) / "bundles" / "crimescenes")) {
    std::ifstream in(e.path(), std::ios::binary);
    std::vector<char> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Blob table after the 20-byte head: offset and length of blob 0 (little-endian u64s).
    ASSERT_GT(b.size(), 36u);
    uint64_t off = 0, len = 0;
    std::memcpy(&off, &b[20], 8);
    std::memcpy(&len, &b[28], 8);
    ASSERT_LE(off + len, b.size());
    for (uint64_t i = off + 40; i < off + len - 16; ++i) b[i] = static_cast<char>(b[i] ^ 0x3c);
    std::ofstream out(root / "bundles" / "crimescenes" / e.path().filename(), std::ios::binary);
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
  }
  for (int threads : {0, 2}) {
    SCOPED_TRACE(threads);
    platform::Log::StartCapture();
    GameRun g("", 640, 360, data.path(), threads);
    ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
    g.TapButton(g.info.startPause->startContinueBtn.Get());
    ASSERT_TRUE(g.Until([&] { return g.info.controller->LastResult() == korvix::MainFlowResults::NotLoaded; }, 600));
    EXPECT_TRUE(platform::Log::CapturedContains("[bundle loaded] crimescenes/"));
    EXPECT_TRUE(platform::Log::CapturedContains("picture does not decode"));
    platform::Log::StopCapture();
    ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }, 600)) << "back on the start screen";
  }
}
