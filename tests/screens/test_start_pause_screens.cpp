// The start/pause screen, the loading screen and the splash in the real scene, headless: a
// double press starts one level, a player without lives gets the refill screen instead, the
// busy indicator waits for its delay, and the splash ignores the flow once it is hiding.
#include <gtest/gtest.h>

#include "../app/MainSceneTestSupport.h"
#include "screens/LoadingScreens.h"

using korvix::GlobalGameData;
using korvix::ui::GamePrestartScreen;
using korvix::ui::StartPauseScreen;
using mainscene_test::GameRun;
using State = korvix::MainController::FlowState;

TEST(StartPauseScreen, ADoublePressStartsOneLevelAndTheCallbackRunsOnce) {
  GameRun g;
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
  const int passes = g.info.controller->PassCount();
  g.info.startPause->onStartContinueClick();
  g.info.startPause->onStartContinueClick();  // during the fade-out: the buttons are dead
  EXPECT_FALSE(g.info.startPause->ButtonsLive());
  ASSERT_TRUE(g.Until([&] { return g.FlowState() == State::Playing; }));
  g.Frames(30);
  EXPECT_EQ(g.info.controller->PassCount(), passes);
  EXPECT_EQ(g.info.controller->State(), State::Playing);
  EXPECT_FALSE(StartPauseScreen::IsShowing());
}

TEST(StartPauseScreen, WithoutLivesPlayOpensTheRefillScreenAndTheMenuStays) {
  GameRun g;
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
  GlobalGameData::SetLifeCount(0);
  g.TapButton(g.info.startPause->startContinueBtn.Get());
  g.Frames(30);
  EXPECT_TRUE(StartPauseScreen::IsShowing());
  EXPECT_EQ(g.FlowState(), State::WaitingForPlay) << "no level starts without a life";
  EXPECT_TRUE(korvix::ui::BaseScreen::AnyActive()) << "the refill screen is open over the menu";
}

TEST(PreloaderScreen, IndicatorWaitsForItsDelayAndHidesOnTime) {
  GameRun g;
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
  auto* p = g.info.preloader;
  // Hidden within the delay: the indicator never shows.
  p->Show(1.f, -1.f);
  g.Frames(15);  // half a second at 30 frames a second
  EXPECT_FALSE(p->IndicatorShown());
  p->Hide(nullptr);
  g.Frames(40);
  EXPECT_FALSE(p->IndicatorShown());
  EXPECT_FALSE(p->IsShown());
  // Auto-hide 0: it goes right after the indicator started.
  p->Show(0.2f, 0.f);
  ASSERT_TRUE(g.Until([&] { return p->IsShown(); }, 30));
  ASSERT_TRUE(g.Until([&] { return !p->IsShown(); }, 90));
  // Hiding a hidden screen only calls back.
  bool called = false;
  p->Hide([&] { called = true; });
  EXPECT_TRUE(called);
}

TEST(GamePrestartScreen, ProgressAfterTheHideBeganChangesNothing) {
  GameRun g;
  g.Frames(2);
  GamePrestartScreen* s = GamePrestartScreen::Instance();
  ASSERT_NE(s, nullptr);
  GamePrestartScreen::SetProgress(0.7f);
  EXPECT_FLOAT_EQ(s->Progress(), 0.7f);
  bool hidden = false;
  s->Hide([&] { hidden = true; });
  GamePrestartScreen::SetProgress(0.1f);
  EXPECT_FLOAT_EQ(s->Progress(), 0.7f);
  EXPECT_EQ(GamePrestartScreen::Instance(), nullptr);
  ASSERT_TRUE(g.Until([&] { return hidden; }, 60));
}
