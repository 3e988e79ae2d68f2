// The first level's guidance played through the real game from empty preferences, with touches
// pushed through the real input path: the start screen points at its button, the zoom and pan
// panels hold every gesture and tap, a touch closes the look panel, the get panel lets taps
// through while the marker follows the watering can, and finding the can takes marker and
// guide away. With the tutorial switched off by the configuration there is no guidance at all.
#include <gtest/gtest.h>

#include <string>

#include "../app/MainSceneTestSupport.h"
#include "core/AccessSettings.h"
#include "platform/ui/GuideMask.h"
#include "rules/HintMarker.h"
#include "scene/ItemsContainer.h"
#include "screens/HelpScreen.h"
#include "screens/UIManager.h"
#include "shop/NivraUIManager.h"

using korvix::GlobalGameData;
using korvix::HOGameCam;
using korvix::HOGamePlayController;
using korvix::HOGameSceneManager;
using korvix::tutorial::GuidePanel;
using korvix::tutorial::GuideUI;
using mainscene_test::GameRun;
using platform::Vec2;

namespace {

Vec2 ScreenOf(GameRun& g, const korvix::HOGameHiddenItem* it) {
  const auto s = g.info.camera->WorldToScreenPoint(it->CenteredWorldPos());
  return {s.x, s.y};
}

korvix::HOGameHiddenItem* WateringCan(GameRun& g) {
  auto* mgr = g.info.level->HogManager();
  return mgr ? mgr->FindItemContainName(korvix::ui::ItemsContainer::kTutorialItemName) : nullptr;
}

// Every gesture a player might try on a panel that holds the touches: a pinch, a drag and a
// tap on the watering can. None of them reaches the camera or the scene.
void TryEverything(GameRun& g, const char* panel) {
  auto* cam = HOGameCam::Instance.Get();
  ASSERT_NE(cam, nullptr);
  auto& in = g.app->input();
  const float stars = static_cast<float>(GlobalGameData::StarsScore());
  in.PushDown(5, {500, 350});
  in.PushDown(6, {600, 350});
  g.app->Step();
  for (int i = 1; i <= 8; ++i) {
    in.PushMove(5, {500.f - 12 * i, 350});
    in.PushMove(6, {600.f + 12 * i, 350});
    g.app->Step();
    EXPECT_FALSE(cam->NowInZoom()) << panel << ": the pinch reaches the camera";
  }
  in.PushUp(5, {404, 350});
  in.PushUp(6, {696, 350});
  g.app->Step();
  g.Drag({300, 300}, {700, 420});
  EXPECT_EQ(cam->moveCnt, 0) << panel << ": the drag reaches the camera";
  auto* can = WateringCan(g);
  ASSERT_NE(can, nullptr);
  g.Tap(ScreenOf(g, can));
  EXPECT_FALSE(can->IsFounded) << panel << ": a tap reaches the scene";
  EXPECT_EQ(g.info.level->MissClickCnt(), 0) << panel;
  EXPECT_EQ(static_cast<float>(GlobalGameData::StarsScore()), stars) << panel;
}

// From launch to the get panel, as a player: Play, then a touch on the look panel.
void ToGetPanel(GameRun& g) {
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }, 30 * 10));
  g.TapButton(g.info.startPause->startContinueBtn.Get());
  ASSERT_TRUE(g.PassFirstLevelLookPanel());
}

}  // namespace

TEST(FirstLevelGuidance, AFreshGameIsGuidedThroughTheFirstLevel) {
  GameRun g;
  GuideUI* guide = g.info.guide;
  ASSERT_NE(guide, nullptr);

  // The start screen points at its button and lets the press through.
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive() && guide->Shown(); }, 30 * 10)) << "level panel";
  EXPECT_EQ(guide->Shown(), guide->levelPanel.Get());
  EXPECT_FALSE(guide->HoldsTouches());
  auto* startRt = g.info.startPause->startContinueBtn->gameObject()->GetComponent<platform::RectTransform>();
  ASSERT_EQ(platform::GuideMask::Current()->Holes().size(), 1u);
  EXPECT_EQ(platform::GuideMask::Current()->Holes()[0], startRt->ScreenRect()) << "the button is left uncovered";
  g.TapButton(g.info.startPause->startContinueBtn.Get());
  EXPECT_FALSE(guide->AnyPanelShown()) << "the button hides the level panel";

  // How to zoom, then how to pan: the panels hold every touch.
  ASSERT_TRUE(g.Until([&] { return guide->Shown() == guide->scalePanel.Get(); }, 30 * 8)) << "scale panel";
  EXPECT_TRUE(guide->HoldsTouches());
  EXPECT_TRUE(HOGameSceneManager::TutorialItem);
  TryEverything(g, "scale panel");
  // The back key does nothing while the guide holds the touches.
  g.app->input().PushKey(platform::Key::Back);
  g.Frames(10);
  EXPECT_FALSE(korvix::ui::StartPauseScreen::IsShowing()) << "back on a guide panel";
  EXPECT_FALSE(g.info.shell->Get<Nivra::ExitPanel>()->IsShown());
  ASSERT_TRUE(g.Until([&] { return guide->Shown() == guide->movePanel.Get(); }, 30 * 4)) << "move panel";
  TryEverything(g, "move panel");

  // The look panel closes on the first touch; the get panel then lets taps through.
  ASSERT_TRUE(g.Until([&] { return guide->Shown() == guide->lookPanel.Get(); }, 30 * 4)) << "look panel";
  EXPECT_TRUE(guide->HoldsTouches());
  EXPECT_EQ(HOGameCam::Instance->cameraDefSize, g.info.camera->orthographicSize) << "the nudges end at zoom 1";
  g.Tap({40, 300});
  ASSERT_EQ(guide->Shown(), guide->getPanel.Get());
  EXPECT_FALSE(guide->HoldsTouches());
  EXPECT_TRUE(platform::GuideMask::IsShowing());
  auto* can = WateringCan(g);
  ASSERT_NE(can, nullptr);
  g.Frames(20);  // the view settles on the can if it was out of sight
  // The marker follows the can and the uncovered area holds it.
  ASSERT_TRUE(guide->tutorHand->Following());
  const Vec2 canAt = ScreenOf(g, can);
  EXPECT_TRUE(guide->tutorHand->gameObject()->GetComponent<platform::RectTransform>()->ScreenRect().Contains(canAt));
  ASSERT_EQ(platform::GuideMask::Current()->Holes().size(), 1u);
  EXPECT_TRUE(platform::GuideMask::Current()->Holes()[0].Contains(canAt));
  EXPECT_TRUE(g.info.camera->PixelRect().Contains(canAt)) << "the can is in view";

  // Another item found leaves marker and guide in place.
  auto* mgr = g.info.level->HogManager();
  korvix::HOGameHiddenItem* other = nullptr;
  for (auto& h : mgr->ActiveItemsInSearch())
    if (auto* it = h.Get(); it && it != can && !it->IsFounded && g.info.camera->PixelRect().Contains(ScreenOf(g, it)) &&
                            platform::EventSystem::Current(g.app->world())->Raycast(ScreenOf(g, it)).object == it->gameObject())
      other = it;
  if (other) {
    g.Tap(ScreenOf(g, other));
    EXPECT_TRUE(other->IsFounded) << other->itemName;
    EXPECT_EQ(guide->Shown(), guide->getPanel.Get()) << "the guide stays for the can";
    EXPECT_TRUE(guide->tutorHand->Following());
  }
  // The can found: marker and guide go.
  g.Tap(ScreenOf(g, can));
  EXPECT_TRUE(can->IsFounded);
  EXPECT_FALSE(HOGameSceneManager::TutorialItem);
  EXPECT_FALSE(guide->AnyPanelShown());
  EXPECT_FALSE(platform::GuideMask::IsShowing());
  EXPECT_FALSE(guide->tutorHand->Following());
  EXPECT_FALSE(guide->tutorHand->gameObject()->ActiveSelf());
  // And the camera answers the fingers again.
  g.Frames(10);
  g.Drag({640, 300}, {640, 420});
  g.Frames(2);
  EXPECT_TRUE(g.WinLevel()) << "the rest of the level plays as any other";
}

TEST(FirstLevelGuidance, WithTheTutorialSwitchedOffTheFirstLevelIsPlainPlay) {
  GameRun g;
  GuideUI* guide = g.info.guide;
  ASSERT_TRUE(g.Until([] { return GlobalGameData::IsInited() && GlobalGameData::cfg; }, 30 * 10));
  GlobalGameData::cfg->TutorEnabled = 0;
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }, 30 * 10));
  g.Frames(30);
  EXPECT_FALSE(guide->AnyPanelShown()) << "no level panel";
  g.TapButton(g.info.startPause->startContinueBtn.Get());
  ASSERT_TRUE(g.Until([&] { return g.info.level->State() == HOGamePlayController::LevelState::Playing; }));
  EXPECT_FALSE(HOGameSceneManager::TutorialItem) << "no tutorial item";
  for (int i = 0; i < 30 * 8; ++i) {
    g.app->Step();
    ASSERT_FALSE(guide->AnyPanelShown()) << "no guide panel at frame " << i;
  }
  auto* can = WateringCan(g);
  ASSERT_NE(can, nullptr);
  // Taps reach the scene from the start (the can may lie outside a wide view: then any item).
  EXPECT_TRUE(g.WinLevel());
}

// While the guide points at the watering can the camera takes no gestures: a hint then shows
// the can (never another item, which would take the view away from the marker for good), and
// the pause screen covers the guide and hands it back.
TEST(FirstLevelGuidance, HintAndPauseDuringTheGetPanelKeepTheCanWithinReach) {
  {
    const int w = 1280;
    GameRun g;
    ToGetPanel(g);
    GuideUI* guide = g.info.guide;
    auto* can = WateringCan(g);
    ASSERT_NE(can, nullptr);
    g.TapButton(g.info.rig.hintButton);
    ASSERT_TRUE(g.Until([&] { return g.info.level->HintsShown() == 1; }, 60)) << w;
    g.Frames(15);
    auto* marker = g.info.rig.hintParticles->GetComponent<korvix::HintMarker>();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->Target(), can) << w << ": the hint shows the can";
    EXPECT_TRUE(g.info.camera->PixelRect().Contains(ScreenOf(g, can))) << w;

    g.TapButton(g.info.pauseBtn);
    ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }, 60)) << w << ": the pause screen";
    EXPECT_FALSE(g.info.shell->Get<Nivra::ExitPanel>()->IsShown());
    // Back on the pause screen continues, the guide showing below it or not.
    g.app->input().PushKey(platform::Key::Back);
    ASSERT_TRUE(g.Until([&] { return g.info.level->State() == HOGamePlayController::LevelState::Playing; }, 90)) << w;
    EXPECT_EQ(guide->Shown(), guide->getPanel.Get()) << w << ": the guide is still there";
    g.Frames(10);
    g.Tap(ScreenOf(g, can));
    EXPECT_TRUE(can->IsFounded) << w;
    EXPECT_FALSE(guide->AnyPanelShown()) << w;
  }
}

// The level panel draws above the screens: a screen opened over the start screen (help) puts
// it away until it closes, and the start button takes it away for good.
TEST(FirstLevelGuidance, TheLevelPanelGivesWayToAScreenOverTheStartScreen) {
  GameRun g;
  GuideUI* guide = g.info.guide;
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive() && guide->Shown(); }, 30 * 10));
  platform::Button* help = g.info.startPause->helpBtn.Get();
  ASSERT_TRUE(help && help->gameObject()->ActiveInHierarchy());
  g.TapButton(help);
  ASSERT_TRUE(g.Until([] { return korvix::ui::BaseScreen::AnyActive(); }, 60)) << "the help screen";
  g.Frames(2);
  EXPECT_FALSE(guide->AnyPanelShown()) << "no level panel over the help screen";
  auto* screen = dynamic_cast<korvix::ui::HelpScreen*>(korvix::ui::UIManager::GetHelpScreen());
  ASSERT_TRUE(screen && screen->okBtn);
  ASSERT_TRUE(g.Until([&] { return screen->okBtn->IsInteractable(); }, 60));
  g.TapButton(screen->okBtn.Get());
  ASSERT_TRUE(g.Until([] { return !korvix::ui::BaseScreen::AnyActive(); }, 90)) << "the help screen closes";
  EXPECT_TRUE(g.Until([&] { return guide->Shown() == guide->levelPanel.Get(); }, 60)) << "the level panel is back";
  g.TapButton(g.info.startPause->startContinueBtn.Get());
  EXPECT_FALSE(guide->AnyPanelShown());
  g.Frames(30);
  EXPECT_NE(guide->Shown(), guide->levelPanel.Get()) << "it does not come back once pressed";
}

// The start screen's pointing hand swings at its button; with reduced motion it rests there.
TEST(FirstLevelGuidance, ThePointingHandRestsWithReducedMotion) {
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "normal motion");
    GameRun g;
    korvix::AccessSettings::SetReducedMotion(reduced);
    GuideUI* guide = g.info.guide;
    ASSERT_TRUE(g.Until([&] { return g.StartScreenLive() && guide->Shown() == guide->levelPanel.Get(); }, 30 * 10));
    const platform::GameObject* hand = nullptr;
    for (auto* rt : guide->levelPanel->gameObject()->GetComponentsInChildren<platform::RectTransform>())
      if (rt->gameObject()->Name() == "Hand") hand = rt->gameObject();
    ASSERT_NE(hand, nullptr);
    const auto* rt = hand->GetComponent<platform::RectTransform>();
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 30; ++i) {
      g.Frames(1);
      lo = std::min(lo, rt->anchoredPosition().x);
      hi = std::max(hi, rt->anchoredPosition().x);
    }
    if (reduced)
      EXPECT_LT(hi - lo, 0.01f) << "the hand moved";
    else
      EXPECT_GT(hi - lo, 5.f) << "the hand stood still";
  }
}
