// Reward flights (the bend of the curve, straight flights, spins, interruption) and the hint
// booster button (badges, the balanced lock, the idle pulse).
#include <gtest/gtest.h>

#include "AccessTestSupport.h"
#include "TestApp.h"
#include "core/GlobalGameData.h"
#include "platform/StaticState.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "rules/BoosterHintBtn.h"
#include "rules/FlyingObjects.h"
#include "util/Access.h"

using namespace korvix;
using platform::Vec3;

namespace {

// Checks two things: objects thrown along a curve to a target, and the hint button that follows
// the stored booster count. The flight tests first try the waypoint calculation alone with a faked
// view check, then throw a coin, step time in 0.05 s frames and look at its position, scale,
// rotation and end callback. The button tests change the stored count or call the button directly,
// then read its badges, lock counter and scale. Positions are compared per component within a
// tolerance, because they come out of floating-point steps.
void ExpectNear(Vec3 a, Vec3 b, float eps = 0.01f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(FlyingObjectBend, SideOfTheCurveByDirectionRevertAndView) {
  // The first two rows mirror each other: with start and end on the diagonal, revert swaps the
  // waypoint's x and y. The waypoint keeps the start's depth of 3 instead of the halfway 1.5.
  struct Case {
    Vec3 start, end;
    float power;
    bool revert;
    bool preferredInView;
    Vec3 waypoint;
  } cases[] = {
      {{0, 0, 3}, {2, 2, 0}, 1, false, true, {1.671f, 0.777f, 3}},
      {{0, 0, 3}, {2, 2, 0}, 1, true, true, {0.777f, 1.671f, 3}},
      // Preferred side off screen: the other side, unchecked.
      {{0, 0, 3}, {2, 2, 0}, 1, false, false, {0.777f, 1.671f, 3}},
      // No bend: straight through the middle.
      {{0, 0, 0}, {2, 2, 0}, 0, false, true, {1, 1, 0}},
      // Already at the target: the waypoint is the target.
      {{5, 5, 0}, {5, 5, 0}, 1, false, true, {5, 5, 0}},
  };
  for (auto& c : cases) {
    int asked = 0;
    // The fake view gives the same answer for whatever point it is asked about and counts the
    // questions. One question is expected even where there is no bend or no distance to cover.
    std::function<bool(float, float)> view = [&](float, float) {
      ++asked;
      return c.preferredInView;
    };
    ExpectNear(FlyingObject::Waypoint(c.start, c.end, c.power, c.revert, view), c.waypoint);
    EXPECT_EQ(asked, 1) << "only the preferred side is checked";
  }
}

struct FlightTest : ::testing::Test {
  testing_support::TestApp t{0.05, 800, 600};
  platform::GameObject* coin = nullptr;
  void SetUp() override {
    auto* canvas = platform::CreateCanvas(t.world(), "ui", {800, 600});
    coin = platform::CreateUIObject(t.world(), canvas->gameObject(), "coin");
    coin->SetPosition({100, 100, 0});
  }
};

TEST_F(FlightTest, LandsScaledThenCallsBackAndRemovesItsBehaviour) {
  int ended = 0;
  // The third argument is the final scale and the fourth the flight time. Both are 0.5 here; the
  // spin test, with 2 and 0.5, tells them apart.
  auto* fo = FlyingObjectsEmitter::ThrowGO(coin, {700, 500, 0}, 0.5f, 0.5f, platform::Ease::InSine, [&] { ++ended; });
  ASSERT_NE(fo, nullptr);
  // Nine frames of 0.05 s stop short of the 0.5 s flight. The next two go one frame past its end,
  // which leaves room for 0.05 not being exact in binary.
  t.Seconds(0.45);
  EXPECT_EQ(ended, 0);
  t.Seconds(0.1);
  EXPECT_EQ(ended, 1);
  ExpectNear(coin->Position(), {700, 500, 0}, 0.5f);
  EXPECT_NEAR(coin->LocalScale().x, 0.5f, 1e-3);
  // The component may outlive the callback by a moment, so one frame is allowed for its removal.
  t.Frames(1);
  EXPECT_EQ(coin->GetComponent<FlyingObject>(), nullptr) << "the behaviour leaves after one flight";
  t.Seconds(1);
  EXPECT_EQ(ended, 1);
}

TEST_F(FlightTest, SpinsTwoFullTurnsAndStaysPutWhenAlreadyThere) {
  coin->SetLocalRotation(30);
  bool done = false;
  FlyingObjectsEmitter::ThrowGO(coin, coin->Position(), 2.f, 0.5f, platform::Ease::Linear, 1.f, true, false,
                                [&] { done = true; });
  t.Seconds(0.25);
  // Halfway through the flight: with the target equal to the start the waypoint is that same
  // point, so the coin spins and grows without leaving its place.
  ExpectNear(coin->Position(), {100, 100, 0}, 0.01f);
  t.Seconds(0.3);
  EXPECT_TRUE(done);
  // The angle is read unwrapped: 30 plus two turns gives 750, not 30 again.
  EXPECT_NEAR(coin->LocalRotation(), 30 + 720, 0.01f);
  EXPECT_NEAR(coin->LocalScale().x, 2.f, 1e-3);
}

TEST_F(FlightTest, HiddenOrDestroyedMidFlightNeverCallsBack) {
  int ended = 0;
  FlyingObjectsEmitter::ThrowGO(coin, {700, 500, 0}, 1.f, 0.5f, platform::Ease::OutSine, [&] { ++ended; });
  t.Seconds(0.2);
  coin->SetActive(false);
  t.Seconds(1);
  EXPECT_EQ(ended, 0);
  coin->SetActive(true);
  // An interrupted flight must not keep the same object from being thrown again. Both flights
  // share the counter, so a late callback from either would show in the final check.
  FlyingObjectsEmitter::ThrowGO(coin, {700, 500, 0}, 1.f, 0.5f, platform::Ease::OutSine, [&] { ++ended; });
  t.Seconds(0.2);
  t.world().DestroyImmediate(coin);
  t.Seconds(1);
  EXPECT_EQ(ended, 0);
  // Throwing nothing gives no flight, and the caller has to expect a null result.
  EXPECT_EQ(FlyingObjectsEmitter::ThrowGO(nullptr, {}, 1, 1, platform::Ease::Linear, nullptr), nullptr);
}

TEST_F(FlightTest, BendPointOffScreenTakesTheOtherSide) {
  // From the lower-left corner to the right edge: the preferred (counter-clockwise) bend
  // would fall below the screen.
  coin->SetPosition({0, 0, 0});
  auto* fo = FlyingObjectsEmitter::ThrowGO(coin, {800, 0, 0}, 1.f, 0.5f, platform::Ease::Linear, nullptr);
  ASSERT_NE(fo, nullptr);
  // Both ends lie at y 0, so the sign of the waypoint's y alone tells which side was taken.
  EXPECT_GT(fo->LastWaypoint().y, 0.f);
}

// With reduced motion a flight is shorter, straight and does not spin; it still lands where and
// as large as it was sent.
TEST_F(FlightTest, ReducedMotionFliesShortStraightAndStill) {
  testing_support::ScopedAccess access{testing_support::ScopedAccess::ReducedMotion()};
  bool done = false;
  auto* fo = FlyingObjectsEmitter::ThrowGO(coin, {700, 500, 0}, 0.5f, 1.f, platform::Ease::Linear, 1.f, true, false,
                                           [&] { done = true; });
  ASSERT_NE(fo, nullptr);
  // Halfway between (100, 100) and (700, 500).
  ExpectNear(fo->LastWaypoint(), {400, 300, 0}, 0.01f);  // the middle of the line: no bend
  // The 1 s asked for shrinks by the reduced-motion factor; the extra 0.06 s covers one 0.05 s
  // frame.
  t.Seconds(1.f * korvix::Access::kReducedFlightScale + 0.06f);
  EXPECT_TRUE(done);
  ExpectNear(coin->Position(), {700, 500, 0}, 0.5f);
  EXPECT_NEAR(coin->LocalScale().x, 0.5f, 1e-3);
  // The spin was asked for, so without reduced motion this would read 720.
  EXPECT_NEAR(coin->LocalRotation(), 0, 0.01f);
}

struct BoosterTest : ::testing::Test {
  testing_support::TestApp t{0.05};
  BoosterHintBtn* hint = nullptr;
  platform::Button* button = nullptr;
  platform::Text* count = nullptr;
  platform::GameObject *counterPanel = nullptr, *adsPanel = nullptr;
  void SetUp() override {
    platform::StaticState::ResetAll();
    auto* canvas = platform::CreateCanvas(t.world(), "ui", {800, 600});
    auto* o = platform::CreateUIObject(t.world(), canvas->gameObject(), "hintBtn");
    button = o->AddComponent<platform::Button>();
    counterPanel = platform::CreateUIObject(t.world(), o, "counter");
    count = counterPanel->AddComponent<platform::Text>();
    adsPanel = platform::CreateUIObject(t.world(), o, "ads");
    hint = o->AddComponent<BoosterHintBtn>();
    // Start runs in the first frame, not in AddComponent, so the handles can still be filled in
    // here, but they have to be in place before that frame.
    hint->btn = platform::MakeHandle(button);
    hint->countText = platform::MakeHandle(count);
    hint->counterPanel = platform::MakeHandle(counterPanel);
    hint->adsPanel = platform::MakeHandle(adsPanel);
    GlobalGameData::SetBoosterHintCount(2);
    t.Frames(1);  // Start subscribes and shows the count
  }
  void TearDown() override { platform::StaticState::ResetAll(); }
};

TEST_F(BoosterTest, BadgesFollowTheCount) {
  EXPECT_EQ(count->text, "2");
  EXPECT_TRUE(counterPanel->ActiveSelf());
  EXPECT_FALSE(adsPanel->ActiveSelf());
  // The badges change inside the setter; no frame runs before they are read. At zero the advert
  // badge takes the place of the counter.
  GlobalGameData::SetBoosterHintCount(0);
  EXPECT_FALSE(counterPanel->ActiveSelf());
  EXPECT_TRUE(adsPanel->ActiveSelf());
  GlobalGameData::SetBoosterHintCount(1);
  EXPECT_EQ(count->text, "1");
  EXPECT_TRUE(counterPanel->ActiveSelf());
}

TEST_F(BoosterTest, LockIsBalancedAndNeverDriftsBelowZero) {
  hint->EnableBtn(false);
  hint->EnableBtn(false);
  // Two locks and one release leave one lock standing, so the button stays off until the second
  // release.
  hint->EnableBtn(true);
  EXPECT_EQ(hint->LockCounter(), 1);
  EXPECT_FALSE(button->interactable);
  hint->EnableBtn(true);
  EXPECT_TRUE(button->interactable);
  // Extra releases (a level start releasing a lock nobody holds) do not bank credit: the
  // next hint's lock still locks.
  hint->EnableBtn(true);
  hint->EnableBtn(true);
  // Without the floor the two extra releases would leave -2, and the next lock would only bring it
  // to -1.
  EXPECT_EQ(hint->LockCounter(), 0);
  hint->EnableBtn(false);
  EXPECT_FALSE(button->interactable);
  // ResetLock opens the button without a matching release.
  hint->ResetLock();
  EXPECT_TRUE(button->interactable);
}

TEST_F(BoosterTest, IdlePulseBeatsTwiceAndRestartsFromTheCurrentScale) {
  hint->IdleAnim();
  t.Seconds(0.15);
  EXPECT_NEAR(hint->gameObject()->LocalScale().x, 1.1f, 1e-3);
  t.Seconds(0.1);
  // Taken 0.25 s into the pulse, away from its start, so a restart that jumped to a fixed scale
  // would show in the next check.
  const float mid = hint->gameObject()->LocalScale().x;
  hint->IdleAnim();  // restarts from where it is
  EXPECT_NEAR(hint->gameObject()->LocalScale().x, mid, 1e-4);
  t.Seconds(0.6);
  EXPECT_FALSE(hint->PulseRunning());
  EXPECT_NEAR(hint->gameObject()->LocalScale().x, 1.f, 1e-3);
  hint->IdleAnim();
  t.Seconds(0.1);
  // Without the reset the button would come back at whatever size the pulse had reached.
  hint->gameObject()->SetActive(false);  // hiding stops the pulse and resets the scale
  EXPECT_FALSE(hint->PulseRunning());
  EXPECT_FLOAT_EQ(hint->gameObject()->LocalScale().x, 1.f);
}

}  // namespace
