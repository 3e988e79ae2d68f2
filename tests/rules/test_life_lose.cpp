// The life-loss flow after a declined rescue: one life per lost level, the refill screen for a
// player without lives, and the choice reported once the life-lose screen has hidden.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestApp.h"
#include "core/GlobalGameData.h"
#include "platform/Services.h"
#include "platform/StaticState.h"
#include "rules/LifeLoseOnFailManager.h"

namespace {

using korvix::LifeLoseOnFailManager;
using korvix::LifeLoseScreenBtnTypes;
using Req = korvix::LifeLoseOnFailManagerRequestTypes;
using Res = korvix::LifeLoseOnFailManagerResultTypes;
using GGD = korvix::GlobalGameData;

// Screens that keep every callback for the test to answer.
struct ScriptLoseScreens : korvix::ILifeLoseScreens {
  std::vector<std::string> calls;
  // Nothing here runs by itself: a test plays a silent screen simply by never calling the stored
  // callback. Each is empty until the manager makes the matching call, and invoking an empty
  // std::function throws. A new show replaces showDone and click, so the answers then go to the
  // newer run.
  std::function<void()> showDone, hideDone, refillHidden;
  std::function<void(LifeLoseScreenBtnTypes)> click;
  void LifeLoseScreenShow(std::function<void()> onShowDone, std::function<void(LifeLoseScreenBtnTypes)> onBtnClick) override {
    calls.push_back("show");
    showDone = std::move(onShowDone);
    click = std::move(onBtnClick);
  }
  void LifeLoseScreenHide(std::function<void()> complete) override {
    calls.push_back("hide");
    hideDone = std::move(complete);
  }
  void LifeRefillScreenShowLifes(std::function<void()> hidden) override {
    calls.push_back("refill");
    refillHidden = std::move(hidden);
  }
};

// Drives one run step by step: Start, Shown, Press and Hidden each deliver one event and then
// advance enough frames for the manager to react. A test that leaves a step out leaves the run
// waiting there.
class LifeLoseTest : public ::testing::Test {
 protected:
  testing_support::TestApp t;
  std::unique_ptr<platform::Services> services;
  LifeLoseOnFailManager* mgr = nullptr;
  ScriptLoseScreens screens;
  std::vector<Res> results;

  void SetUp() override {
    // Lives and the level record are static, so without this reset a test would start from what
    // the previous one left behind.
    platform::StaticState::ResetAll();
    services = std::make_unique<platform::Services>(platform::ServicesConfig{}, std::make_unique<platform::ManualClock>());
    auto diff = std::make_shared<korvix::LevelDiff>();
    diff->lvl = 4;
    GGD::SetLevelDifficulty(diff);  // the store saves only with a level record
    GGD::LifeCountMax = 5;
    mgr = t.world().CreateObject("LifeLose")->AddComponent<LifeLoseOnFailManager>();
    // The manager is given the address of the member. Assigning a fresh ScriptLoseScreens to it
    // later clears the script but keeps that address valid.
    mgr->SetScreens(&screens);
    t.Frames(1);
  }
  void TearDown() override {
    // The world goes first, while services, screens and results still exist, because the manager
    // may still hold callbacks and pointers into this fixture.
    t.world().DestroyAll();
    platform::StaticState::ResetAll();
  }
  // Every report is appended rather than overwriting the last one, so the size of results shows a
  // double or a missing answer.
  void Start(Req req = Req::AddTime) {
    mgr->StartLifeLose(req, [this](Res r) { results.push_back(r); });
    t.Frames(1);
  }
  void Shown() {
    screens.showDone();
    // The report only wakes the flow; the life is taken on a following frame, so checking straight
    // after the callback would be too early.
    t.Frames(2);
  }
  void Press(LifeLoseScreenBtnTypes b) {
    screens.click(b);
    t.Frames(2);
  }
  void Hidden() {
    // hideDone is set only by LifeLoseScreenHide, so this also proves that the manager asked for
    // the hide. It is not cleared afterwards, so it proves that only for the first hide of a
    // script. A failed assert leaves this helper, not the calling test.
    ASSERT_TRUE(screens.hideDone);
    screens.hideDone();
    t.Frames(2);
  }
};

struct ChoiceCase {
  const char* name;
  Req req;
  int livesBefore;
  LifeLoseScreenBtnTypes press;
  Res expected;
};

TEST_F(LifeLoseTest, OneLifeIsTakenOnceTheScreenIsShownAndTheChoiceIsReportedAfterItHides) {
  // The expected result follows the button alone; the request type makes no difference. The last
  // row goes from 1 life to 0 and still reports the way back.
  const ChoiceCase cases[] = {
      {"replay with lives", Req::AddTime, 3, LifeLoseScreenBtnTypes::Replay, Res::RestartLevel},
      {"replay after a bomb", Req::Bomb, 3, LifeLoseScreenBtnTypes::Replay, Res::RestartLevel},
      {"close keeps the loss", Req::AddTime, 3, LifeLoseScreenBtnTypes::Close, Res::BackToStartScreen},
      {"close after a bomb", Req::Bomb, 2, LifeLoseScreenBtnTypes::Close, Res::BackToStartScreen},
      {"close with the last life", Req::AddTime, 1, LifeLoseScreenBtnTypes::Close, Res::BackToStartScreen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    results.clear();
    // Drops the calls and callbacks of the previous case, so the single "show" expected below can
    // only come from this run.
    screens = ScriptLoseScreens{};
    GGD::SetLifeCount(c.livesBefore);
    Start(c.req);
    ASSERT_EQ(screens.calls, std::vector<std::string>{"show"});
    EXPECT_EQ(GGD::LifeCount(), c.livesBefore) << "no life is taken before the screen is fully shown";
    Shown();
    EXPECT_EQ(GGD::LifeCount(), c.livesBefore - 1);
    // Saved at once: quitting on this screen cannot give the life back.
    EXPECT_EQ(services->prefs().GetInt(GGD::SAVEDATA_LIFE_COUNTER, -1), c.livesBefore - 1);
    // Reading the value back does not tell a set value from a saved one; having no pending changes
    // does.
    EXPECT_FALSE(services->prefs().HasPendingChanges());
    Press(c.press);
    EXPECT_TRUE(results.empty()) << "reported only once the screen has hidden";
    Hidden();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], c.expected);
    EXPECT_EQ(GGD::LifeCount(), c.livesBefore - 1);
    EXPECT_FALSE(mgr->Running());
    // Late or repeated answers of the finished run change nothing.
    screens.click(LifeLoseScreenBtnTypes::Replay);
    // Both callbacks still belong to the finished run, so this checks that its end cannot be
    // triggered a second time.
    screens.hideDone();
    t.Frames(3);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(GGD::LifeCount(), c.livesBefore - 1);
  }
}

// Lives go 1 to 0 when the screen is shown, stay 0 through two refill openings, then rise to 1.
// Only then does Replay lead to the hide and the report.
TEST_F(LifeLoseTest, WithoutLivesReplayOpensTheRefillScreenEachTimeUntilALifeArrives) {
  GGD::SetLifeCount(1);
  Start();
  Shown();
  EXPECT_EQ(GGD::LifeCount(), 0);
  Press(LifeLoseScreenBtnTypes::Replay);
  EXPECT_EQ(screens.calls.back(), "refill");
  // Presses on the covered life-lose screen meanwhile are not taken.
  Press(LifeLoseScreenBtnTypes::Close);
  screens.refillHidden();  // closed without a life
  t.Frames(2);
  EXPECT_TRUE(results.empty());
  Press(LifeLoseScreenBtnTypes::Replay);
  // Two openings for two Replay presses at 0 lives; the Close pressed in between neither ended the
  // run nor was kept for later.
  EXPECT_EQ(mgr->RefillOpenings(), 2);
  GGD::IncreaseLifeCount(1);  // watched an advert on the refill screen
  screens.refillHidden();
  t.Frames(2);
  Press(LifeLoseScreenBtnTypes::Replay);
  Hidden();
  ASSERT_EQ(results, std::vector<Res>{Res::RestartLevel});
  EXPECT_EQ(GGD::LifeCount(), 1) << "the bought life stays; the lost one is not taken twice";
}

// Close needs no life: once the refill screen has hidden, the life-lose screen takes presses again
// and 0 lives do not hold the player there.
TEST_F(LifeLoseTest, WithoutLivesCloseGoesBackToTheStartScreen) {
  GGD::SetLifeCount(1);
  Start();
  Shown();
  Press(LifeLoseScreenBtnTypes::Replay);
  screens.refillHidden();
  t.Frames(2);
  Press(LifeLoseScreenBtnTypes::Close);
  Hidden();
  EXPECT_EQ(results, std::vector<Res>{Res::BackToStartScreen});
  EXPECT_EQ(GGD::LifeCount(), 0);
}

TEST_F(LifeLoseTest, ScreensThatNeverReportDoNotHoldTheFlow) {
  GGD::SetLifeCount(3);
  Start();
  // The extra 0.1 s steps just past the limit. The wait for the shown report ends there and the
  // run goes on as if it had come, taking 3 lives to 2.
  t.Seconds(LifeLoseOnFailManager::kScreenWaitLimit + 0.1);
  EXPECT_EQ(GGD::LifeCount(), 2) << "the life is taken when the shown report does not come";
  Press(LifeLoseScreenBtnTypes::Replay);
  EXPECT_TRUE(results.empty());
  // The hide has its own wait of the same length, counted after the press, which is why results
  // was still empty above.
  t.Seconds(LifeLoseOnFailManager::kScreenWaitLimit + 0.1);
  EXPECT_EQ(results, std::vector<Res>{Res::RestartLevel});
  // The silent screen reports after all: nothing more happens.
  screens.showDone();
  screens.hideDone();
  t.Frames(3);
  EXPECT_EQ(results.size(), 1u);
  EXPECT_EQ(GGD::LifeCount(), 2);
}

TEST_F(LifeLoseTest, SecondRequestDuringARunCostsNoLifeAndIsAnswered) {
  GGD::SetLifeCount(3);
  Start();
  Shown();
  std::optional<Res> second;
  mgr->StartLifeLose(Req::Bomb, [&second](Res r) { second = r; });
  // No frame passes between the request and this check, so the refusal is given inside
  // StartLifeLose itself. An empty optional would compare unequal.
  EXPECT_EQ(second, Res::BackToStartScreen);
  EXPECT_EQ(GGD::LifeCount(), 2);
  Press(LifeLoseScreenBtnTypes::Replay);
  Hidden();
  EXPECT_EQ(results, std::vector<Res>{Res::RestartLevel});
}

// With 2 lives one is left after the loss, so the level restarts; with 1 none is left, so the
// answer is the start screen. One frame per run is enough, as there is no screen to wait for.
TEST_F(LifeLoseTest, WithoutScreensTheLifeIsTakenAndTheAnswerFollowsTheLivesLeft) {
  mgr->SetScreens(nullptr);
  GGD::SetLifeCount(2);
  Start();
  GGD::SetLifeCount(1);
  Start();
  EXPECT_EQ(results, (std::vector<Res>{Res::RestartLevel, Res::BackToStartScreen}));
  EXPECT_EQ(GGD::LifeCount(), 0);
}

TEST_F(LifeLoseTest, ARunStoppedByADisableDoesNotBlockTheNextOne) {
  GGD::SetLifeCount(3);
  Start();
  // The run is cut off before its screen reports shown. Its callback is never called, so the one
  // result at the end belongs to the second run.
  mgr->gameObject()->SetActive(false);
  mgr->gameObject()->SetActive(true);
  t.Frames(1);
  Start();
  EXPECT_EQ(screens.calls, (std::vector<std::string>{"show", "show"}));
  Shown();
  Press(LifeLoseScreenBtnTypes::Close);
  Hidden();
  EXPECT_EQ(results, std::vector<Res>{Res::BackToStartScreen});
}

}  // namespace

// The answer follows the lives left, as it does without screens: 3 becomes 2, so the level
// restarts.
TEST_F(LifeLoseTest, AnInactiveManagerStillTakesTheLifeAndAnswers) {
  GGD::SetLifeCount(3);
  mgr->gameObject()->SetActive(false);
  Start();
  EXPECT_EQ(results, std::vector<Res>{Res::RestartLevel});
  EXPECT_EQ(GGD::LifeCount(), 2);
  EXPECT_TRUE(screens.calls.empty()) << "no dialog from an inactive manager";
  EXPECT_FALSE(mgr->Running());
}
