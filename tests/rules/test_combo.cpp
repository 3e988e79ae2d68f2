// Combo scoring: points per find, the decaying multiplier window, the hold flag, the
// configuration switch that hides the indicator, and the star label.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "core/GlobalGameData.h"
#include "platform/StaticState.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "rules/ComboScoreManager.h"

using namespace korvix;
using platform::Text;

namespace {

// Drives combo scoring in a small UI scene under a stepped clock: finds and misses go in through
// the manager, time is advanced, and the multiplier is read back from the indicator, its label and
// its bar. SetUp links the indicator to its text and image, hands it to the manager, then resets
// and starts the game, so a test begins at x1. Game data is static and shared between tests, so it
// is reset before and after. Later cases do without an indicator, and one follows the star label
// from its first score to its destruction.
struct ComboTest : ::testing::Test {
  testing_support::TestApp t{0.125};  // a step that adds up exactly in binary
  ComboScoreManager* mgr = nullptr;
  ComboIndicator* ind = nullptr;
  Text* label = nullptr;
  platform::Image* bar = nullptr;

  void SetUp() override {
    // Clears what an earlier test left in the static state before any object of this one is built.
    platform::StaticState::ResetAll();
    auto* canvas = platform::CreateCanvas(t.world(), "ui", {800, 600});
    auto* root = platform::CreateUIObject(t.world(), canvas->gameObject(), "combo");
    ind = root->AddComponent<ComboIndicator>();
    auto* lo = platform::CreateUIObject(t.world(), root, "label");
    label = lo->AddComponent<Text>();
    auto* bo = platform::CreateUIObject(t.world(), root, "bar");
    bar = bo->AddComponent<platform::Image>();
    ind->multiplierText = platform::MakeHandle(label);
    ind->progressImg = platform::MakeHandle(bar);
    mgr = t.world().CreateObject("combo_mgr")->AddComponent<ComboScoreManager>();
    mgr->SetupDI(ind);
    mgr->ResetAll();
    mgr->StartGame();
  }
  void TearDown() override { platform::StaticState::ResetAll(); }
};

TEST_F(ComboTest, QuickFindsScoreInStepsOfFive) {
  // A find is paid at the multiplier in force before it and then raises it: x1 pays 5 and leaves
  // x2, x2 pays 10 and leaves x3, x3 pays 15 and leaves x4.
  EXPECT_EQ(mgr->CorrectMatch(), 5);
  t.Frames(1);
  EXPECT_EQ(label->text, "x2");
  EXPECT_EQ(label->color, ind->activeStateColor);
  EXPECT_EQ(mgr->CorrectMatch(), 10);
  t.Seconds(4.0);  // still inside the 5 s window
  EXPECT_EQ(mgr->CorrectMatch(), 15);
  t.Frames(1);
  EXPECT_EQ(ind->GetCurrentMultiplier(), 4);
  EXPECT_TRUE(ind->PulseRunning());
}

TEST_F(ComboTest, MultiplierFallsOneStepPerWindowDownToOne) {
  for (int i = 0; i < 3; ++i) mgr->CorrectMatch();
  ASSERT_EQ(ind->GetCurrentMultiplier(), 4);
  // The waits are added up, not counted from the start: 4.875 + 0.125 makes exactly 5 s, which
  // pins the first drop to the step where the window closes. The last row shows that x1 is the
  // floor.
  struct Step {
    double seconds;
    const char* shown;
  } steps[] = {{4.875, "x4"}, {0.125, "x3"}, {5.0, "x2"}, {5.0, "x1"}, {5.0, "x1"}};
  for (auto& s : steps) {
    t.Seconds(s.seconds);
    EXPECT_EQ(label->text, s.shown) << "after " << s.seconds;
  }
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.f);
  EXPECT_EQ(label->color, ind->notActiveStateColor);
  EXPECT_EQ(mgr->CorrectMatch(), 5) << "a find at x1 with an empty bar";
}

TEST_F(ComboTest, WrongTapDropsToOneAtOnce) {
  for (int i = 0; i < 4; ++i) mgr->CorrectMatch();
  ASSERT_EQ(ind->GetCurrentMultiplier(), 5);
  mgr->FailedMatch();
  // Read with no frame in between, so the drop from x5 has to reach the text inside FailedMatch
  // itself.
  EXPECT_EQ(label->text, "x1");
  EXPECT_EQ(mgr->CorrectMatch(), 5);
}

TEST_F(ComboTest, WindowStandsStillWhileHeldPausedOrStopped) {
  mgr->CorrectMatch();
  mgr->CorrectMatch();  // x3
  platform::Hold held = GlobalGameData::Pause.Take("test: held");
  // 20 s is four whole windows, enough to bring x3 down to x1, so an unchanged 3 means no time was
  // counted.
  t.Seconds(20);
  EXPECT_EQ(ind->GetCurrentMultiplier(), 3) << "the hold flag freezes the window";
  held.Release();
  mgr->PauseGame();
  t.Seconds(20);
  EXPECT_EQ(ind->GetCurrentMultiplier(), 3) << "finishing pauses it";
  mgr->Continue();
  t.Seconds(5.0);
  EXPECT_EQ(ind->GetCurrentMultiplier(), 2);
  mgr->StopGame();
  t.Seconds(20);
  // Stopping freezes the multiplier where it stood; it does not put it back to 1.
  EXPECT_EQ(ind->GetCurrentMultiplier(), 2);
}

TEST_F(ComboTest, HiddenByConfigurationButScoresAlike) {
  auto cfg = std::make_shared<GameConfig>();
  // ComboScaleShow() is false with all three scales at zero.
  cfg->ComboScale = 0;
  cfg->ComboScale_B = 0;
  cfg->ComboScale_C = 0;
  GlobalGameData::cfg = cfg;
  ASSERT_FALSE(GlobalGameData::ComboScaleShow());
  EXPECT_EQ(mgr->CorrectMatch(), 5);
  EXPECT_EQ(mgr->CorrectMatch(), 10);
  auto* cg = ind->gameObject()->GetComponent<platform::CanvasGroup>();
  ASSERT_NE(cg, nullptr);
  // The indicator is hidden by alpha but goes on counting, which is why the second find still paid
  // 10.
  EXPECT_EQ(cg->alpha, 0.f);
}

TEST_F(ComboTest, ManagerWithoutIndicatorScoresFive) {
  ComboScoreManager lonely;
  EXPECT_EQ(lonely.CorrectMatch(), 5);
  // With no indicator there is no multiplier to raise: a wired manager would pay 10 here.
  EXPECT_EQ(lonely.CorrectMatch(), 5);
  lonely.FailedMatch();  // nothing to reset, nothing breaks
}

TEST(StarsScoreText, FollowsTheStoreAndLetsGoWhenDestroyed) {
  platform::StaticState::ResetAll();
  testing_support::TestApp t;
  auto* canvas = platform::CreateCanvas(t.world(), "ui", {800, 600});
  auto* o = platform::CreateUIObject(t.world(), canvas->gameObject(), "stars");
  auto* txt = o->AddComponent<Text>();
  auto* label = o->AddComponent<StarsScoreText>();
  label->starsText = platform::MakeHandle(txt);
  // The label follows inside this call; no frame is run before the text is read.
  GlobalGameData::StarsScoreIncrease(15);
  EXPECT_EQ(txt->text, "15");
  EXPECT_EQ(label->CurVal(), 15);
  EXPECT_EQ(StarsScoreText::instance.Get(), label);
  t.world().DestroyImmediate(o);
  EXPECT_FALSE(StarsScoreText::instance);
  GlobalGameData::StarsScoreIncrease(5);  // no handler left behind to touch the dead label
  // 15 + 5: the store goes on counting without a label.
  EXPECT_EQ(GlobalGameData::StarsScore(), 20);
  platform::StaticState::ResetAll();
}

}  // namespace

TEST_F(ComboTest, AnIndicatorThatHasGoneLeavesPlainPointsAndNoDanglingCall) {
  EXPECT_EQ(mgr->CorrectMatch(), 5);
  t.world().DestroyImmediate(ind->gameObject());
  // The fixture's raw pointer does not follow the destruction, so it is cleared by hand, while the
  // manager's Indicator() turns null by itself.
  ind = nullptr;
  EXPECT_EQ(mgr->Indicator(), nullptr);
  // The find before had raised the multiplier to x2, so plain points here show that it went away
  // with the indicator.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mgr->CorrectMatch(), ComboScoreManager::kPointsPerStep);
  mgr->FailedMatch();
  mgr->PauseGame();
  mgr->Continue();
  mgr->StopGame();
}
