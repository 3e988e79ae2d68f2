// Failure and rescue in the whole game (scene "main" on the shipped data): the time runs out,
// a watched desktop advert gives the time back and play goes on; the time runs out again, the
// player gives up, the life-lose screen takes one life and Replay plays the same level again.
// A bomb level's explosion is defused by an advert; given up, it costs a life too.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/TempDir.h"
#include "app/MainSceneTestSupport.h"
#include "platform/Prefs.h"
#include "platform/PublisherBridge.h"
#include "platform/StaticState.h"
#include "screens/RescueScreens.h"
#include "shop/DesktopAdverts.h"

namespace {

using namespace mainscene_test;
using korvix::GlobalGameData;
using korvix::HOGamePlayController;
using korvix::shell::DesktopAdCard;
using LevelState = HOGamePlayController::LevelState;

struct StartAt {
  testing_support::TempDir dir;
  std::filesystem::path path{dir.path()};
  // A save folder whose player is on `level` with `lives` lives.
  StartAt(int level, int lives) {
    platform::Prefs p(path.string());
    p.SetInt(GlobalGameData::GAME_STATE, static_cast<int32_t>(GlobalGameData::GameStates::Other));
    p.SetInt(GlobalGameData::LEVEL, level);
    p.SetInt(GlobalGameData::SAVEDATA_LIFE_COUNTER, lives);
    p.Save();
  }
};

class LifeLossGame : public ::testing::Test {
 protected:
  void TearDown() override { platform::StaticState::ResetAll(); }

  // Desktop adverts whose card waits for the test.
  static void Adverts() {
    auto b = std::make_unique<korvix::shell::DesktopAdsBridge>(korvix::shell::DesktopAdsMode::Normal);
    b->SetCardSeconds(0);
    platform::PublisherBridge::Install(std::move(b));
  }
  static void Play(GameRun& g) {
    ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); })) << "start screen";
    g.TapButton(g.info.startPause->startContinueBtn.Get());
    ASSERT_TRUE(g.Until([&] { return g.info.level->State() == LevelState::Playing; })) << "level in play";
  }
  static korvix::ui::UIManager* Manager() { return korvix::ui::UIManager::instance(); }
  template <class S>
  static S* Screen(platform::Handle<korvix::ui::BaseScreen> h) {
    return dynamic_cast<S*>(h.Get());
  }
  static bool Settled(korvix::ui::BaseScreen* s) { return s && s->IsShown() && !s->IsTransitioning(); }
};

TEST_F(LifeLossGame, TimeOutRescuedByAnAdvertThenGivenUpCostsOneLifeAndReplays) {
  StartAt save(6, 3);
  GameRun g(save.path.string());
  Adverts();
  Play(g);
  ASSERT_EQ(GlobalGameData::Level(), 6);
  ASSERT_EQ(GlobalGameData::LifeCount(), 3);
  auto* addTime = Screen<korvix::ui::AddTimeScreen>(Manager()->addTimeScreenUI);
  ASSERT_NE(addTime, nullptr);

  // The clock runs out: the offer opens and holds the clock at zero.
  GlobalGameData::SetTimer(2);
  ASSERT_TRUE(g.Until([&] { return Settled(addTime); }, 300));
  EXPECT_EQ(GlobalGameData::Timer(), 0);
  // The lives panel takes the top-left corner over the level: the pause button steps aside.
  ASSERT_NE(Manager()->GetLifePanel(), nullptr);
  EXPECT_TRUE(Manager()->GetLifePanel()->gameObject()->ActiveInHierarchy());
  EXPECT_FALSE(g.info.pauseBtn->gameObject()->ActiveInHierarchy()) << "the lives panel covers the pause button";
  const int hints = GlobalGameData::BoosterHintCount();
  g.TapButton(addTime->adBtn.Get());
  ASSERT_NE(DesktopAdCard::Current(), nullptr);
  EXPECT_FALSE(addTime->closeBtn->interactable);
  DesktopAdCard::Current()->Finish();
  ASSERT_TRUE(g.Until([&] { return g.info.level->State() == LevelState::Playing && !addTime->IsShown(); }, 300));
  EXPECT_TRUE(g.info.pauseBtn->gameObject()->ActiveInHierarchy()) << "back in play, the pause button is back";
  EXPECT_GE(GlobalGameData::Timer(), GlobalGameData::RewardTimeStandartMode - 1);
  EXPECT_EQ(GlobalGameData::LifeCount(), 3);
  EXPECT_GE(GlobalGameData::BoosterHintCount(), hints + GlobalGameData::RewardHintStandartMode - 1);

  // Out of time again, and given up: one life goes, Replay plays level 6 again.
  GlobalGameData::SetTimer(1);
  ASSERT_TRUE(g.Until([&] { return Settled(addTime); }, 300));
  g.TapButton(addTime->closeBtn.Get());
  auto* lose = Screen<korvix::ui::LifeLoseScreen>(Manager()->lifeLoseScreenUI);
  ASSERT_TRUE(g.Until([&] { return Settled(lose) && lose->replayBtn->interactable; }, 300));
  g.Frames(2);  // the flow takes the life on the frame after the screen reports shown
  EXPECT_EQ(GlobalGameData::LifeCount(), 2);
  EXPECT_EQ(g.prefs().GetInt(GlobalGameData::SAVEDATA_LIFE_COUNTER, -1), 2);
  EXPECT_EQ(lose->levelText->text, "第6关 挑战失败");
  g.TapButton(lose->replayBtn.Get());
  ASSERT_TRUE(g.Until([&] { return !lose->IsShown() && g.info.level->State() == LevelState::Playing; }, 900));
  EXPECT_EQ(GlobalGameData::Level(), 6);
  EXPECT_EQ(GlobalGameData::LifeCount(), 2) << "exactly one life for the lost level";
  EXPECT_EQ(g.info.controller->LastResult(), korvix::MainFlowResults::RestartByTime);
}

TEST_F(LifeLossGame, BombDefusedByAnAdvertAndGivenUpWithTheLastLifeGoesThroughTheShop) {
  StartAt save(9, 1);
  GameRun g(save.path.string());
  Adverts();
  Play(g);
  ASSERT_EQ(GlobalGameData::Level(), 9);
  auto* bomb = Screen<korvix::ui::BombScreen>(Manager()->bombScreenUI);
  auto* mgr = g.info.level->HogManager();
  ASSERT_NE(mgr, nullptr);
  ASSERT_NE(mgr->BombItem(), nullptr) << "mode " << mgr->CurModeName() << " secs " << GlobalGameData::BombSecs();
  EXPECT_TRUE(mgr->CountdownRunning());
  // (the countdown ticks every 0.05 s of real time, rounded up to whole frames: at 30 frames a
  // second it runs slower than its nominal seconds)
  ASSERT_TRUE(g.Until([&] { return Settled(bomb); }, 30 * (2 * GlobalGameData::BombSecs() + 3)))
      << "the bomb goes off; level " << HOGamePlayController::LevelStateName(g.info.level->State()) << " secs "
      << GlobalGameData::BombSecs() << " shown " << bomb->IsShown() << " countdown " << mgr->CountdownRunning()
      << " canInput " << korvix::HOGameSceneManager::CanInput() << " timer " << GlobalGameData::Timer();
  const int timer = GlobalGameData::Timer();
  g.Frames(60);
  EXPECT_EQ(GlobalGameData::Timer(), timer) << "the clock holds while the offer is open";
  g.TapButton(bomb->adBtn.Get());
  ASSERT_NE(DesktopAdCard::Current(), nullptr);
  DesktopAdCard::Current()->Finish();
  ASSERT_TRUE(g.Until([&] { return g.info.level->State() == LevelState::Playing && !bomb->IsShown(); }, 300));
  EXPECT_EQ(g.info.level->HogManager()->CurModeName(), "standart") << "defused";

  // Out of time, given up with the last life: Replay leads to the refill screen first.
  auto* addTime = Screen<korvix::ui::AddTimeScreen>(Manager()->addTimeScreenUI);
  GlobalGameData::SetTimer(1);
  ASSERT_TRUE(g.Until([&] { return Settled(addTime); }, 300));
  g.TapButton(addTime->closeBtn.Get());
  auto* lose = Screen<korvix::ui::LifeLoseScreen>(Manager()->lifeLoseScreenUI);
  ASSERT_TRUE(g.Until([&] { return Settled(lose) && lose->replayBtn->interactable; }, 300));
  g.Frames(2);
  EXPECT_EQ(GlobalGameData::LifeCount(), 0);
  g.TapButton(lose->replayBtn.Get());
  auto* refill = Screen<korvix::ui::LifeRefillScreen>(Manager()->lifeRefillScreenUI);
  ASSERT_TRUE(g.Until([&] { return Settled(refill); }, 300));
  g.TapButton(refill->closeBtn.Get());
  ASSERT_TRUE(g.Until([&] { return !refill->IsShown() && lose->replayBtn->interactable; }, 300));
  g.TapButton(lose->closeBtn.Get());
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }, 900)) << "back to the start screen";
  EXPECT_EQ(GlobalGameData::LifeCount(), 0);
  EXPECT_EQ(GlobalGameData::Level(), 9);
}

}  // namespace
