// The timer label, its lesson pulse, the bomb icon beat and the bomb seconds of a level.
#include <gtest/gtest.h>

#include "AccessTestSupport.h"
#include "TestApp.h"
#include "core/GlobalGameData.h"
#include "platform/StaticState.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "rules/TimerText.h"
#include "util/Access.h"

using namespace korvix;

namespace {

// Minutes are padded to two digits only behind an hour: 75 gives "1:15", while 3725 = 3600 + 2 *
// 60 + 5 gives "1:02:05". Negative seconds show as zero.
TEST(TimerTextFormat, MinutesAndSecondsWithHoursFromAnHourOn) {
  struct Case {
    int secs;
    const char* shown;
  } cases[] = {{0, "0:00"},   {5, "0:05"},    {59, "0:59"},  {60, "1:00"}, {75, "1:15"},
               {600, "10:00"}, {3599, "59:59"}, {3600, "1:00:00"}, {3725, "1:02:05"}, {36000, "10:00:00"}, {-3, "0:00"}};
  for (auto& c : cases) EXPECT_EQ(TimerText::Format(c.secs), c.shown) << c.secs;
}

struct TimerLabelTest : ::testing::Test {
  testing_support::TestApp t{0.05};
  TimerText* timer = nullptr;
  platform::Text* txt = nullptr;
  platform::Image* back = nullptr;
  void SetUp() override {
    platform::StaticState::ResetAll();
    auto* canvas = platform::CreateCanvas(t.world(), "ui", {800, 600});
    auto* o = platform::CreateUIObject(t.world(), canvas->gameObject(), "timer");
    txt = o->AddComponent<platform::Text>();
    auto* b = platform::CreateUIObject(t.world(), o, "tutorBack");
    back = b->AddComponent<platform::Image>();
    // Starts hidden, so the pulse test can tell that StartTutorAnim itself switches the image on.
    b->SetActive(false);
    timer = o->AddComponent<TimerText>();
    timer->text = platform::MakeHandle(txt);
    timer->tutorBackImg = platform::MakeHandle(back);
  }
  void TearDown() override { platform::StaticState::ResetAll(); }
};

TEST_F(TimerLabelTest, ShowsEveryTimerChangeAndTheValueAgainWhenShown) {
  GlobalGameData::SetTimer(75);
  EXPECT_EQ(txt->text, "1:15");
  timer->gameObject()->SetActive(false);
  // With the listener gone, SetTimer(9) cannot reach the label, so "0:09" can only come from the
  // label reading the timer when it is enabled.
  GlobalGameData::OnTimerUpdateEvent.Remove(timer);  // as if the label missed the change
  GlobalGameData::SetTimer(9);
  timer->gameObject()->SetActive(true);
  EXPECT_EQ(txt->text, "0:09");
}

TEST_F(TimerLabelTest, TutorPulseRunsFourTimesThenHidesAndRestartsFromZero) {
  timer->StartTutorAnim();
  EXPECT_TRUE(back->gameObject()->ActiveSelf());
  EXPECT_FLOAT_EQ(back->color.a, 0.f);
  t.Seconds(1.0);
  EXPECT_NEAR(back->color.a, 1.f, 1e-3);
  t.Seconds(2.5);
  timer->StartTutorAnim();  // a second call restarts from opacity 0
  EXPECT_FLOAT_EQ(back->color.a, 0.f);
  // Opacity takes 1 s to rise, so a pulse of up and down lasts 2 s and four last 8 s. Counted from
  // the restart, 7.9 s is just inside and 8.1 s just past the end; the 3.5 s before it do not
  // count.
  t.Seconds(7.9);
  EXPECT_TRUE(timer->TutorPulseRunning());
  EXPECT_TRUE(back->gameObject()->ActiveSelf());
  t.Seconds(0.2);
  EXPECT_FALSE(timer->TutorPulseRunning());
  EXPECT_FALSE(back->gameObject()->ActiveSelf());
}

TEST(BombContainer, BeatsWhileShownAndRestartsFromScaleOne) {
  testing_support::TestApp t{0.05};
  auto* o = t.world().CreateObject("bomb");
  auto* bomb = o->AddComponent<BombContainer>();
  EXPECT_TRUE(bomb->BeatRunning());
  t.Seconds(0.25);
  EXPECT_NEAR(o->LocalScale().x, 1.4f, 1e-3);
  // A whole cycle is 5 s, so 5 s after the first peak at 0.25 s the scale must be at a peak again.
  t.Seconds(0.75 + 4.0 + 0.25);  // one full beat and rest, then up again
  EXPECT_NEAR(o->LocalScale().x, 1.4f, 1e-3) << "it repeats without end";
  o->SetActive(false);
  EXPECT_FALSE(bomb->BeatRunning());
  o->SetActive(true);
  // The object was disabled at the peak, so a scale of 1 here shows that the beat starts over
  // instead of resuming.
  EXPECT_FLOAT_EQ(o->LocalScale().x, 1.f);
  EXPECT_TRUE(bomb->BeatRunning());
}

TEST(BombContainer, StandsStillWithReducedMotionAndBeatsAgainWhenItIsOff) {
  testing_support::TestApp t{0.05};
  testing_support::ScopedAccess access{testing_support::ScopedAccess::ReducedMotion()};
  auto* o = t.world().CreateObject("bomb");
  o->AddComponent<BombContainer>();
  // Every frame is checked because a beat also passes through scale 1; a single look after 1 s
  // could miss the movement.
  for (int i = 0; i < 20; ++i) {
    t.Frames(1);
    ASSERT_FLOAT_EQ(o->LocalScale().x, 1.f) << "frame " << i;
  }
  korvix::Access::Apply(korvix::Access::Values{});
  // A cycle is two beats (1 s) and a 4 s rest: 1 s has passed, the next beat peaks at 5.25 s.
  t.Seconds(4.25);
  // 20 frames of 0.05 s plus 4.25 s make 5.25 s since creation. The cycle therefore keeps counting
  // while the icon stands still: had it begun only when the setting changed, 4.25 s would fall in
  // the rest, at scale 1.
  EXPECT_NEAR(o->LocalScale().x, BombContainer::kBeatScale, 0.02f) << "the beat is back";
}

TEST(BombSeconds, TutorialBombLevelsUseTheTutorialSeconds) {
  platform::StaticState::ResetAll();
  GlobalGameData::bombSecs = 40;
  GlobalGameData::tutorBombSecs = 90;
  struct Case {
    bool tutorBomb;
    int secs;
  } cases[] = {{false, 40}, {true, 90}};
  for (auto& c : cases) {
    auto diff = std::make_shared<LevelDiff>();
    // The mode is the same in both cases, so only the tutorbomb flag can choose between 40 and 90.
    diff->mode = "bomb";
    diff->tutorbomb = c.tutorBomb ? 1 : 0;
    GlobalGameData::SetLevelDifficulty(diff);
    EXPECT_EQ(GlobalGameData::BombSecs(), c.secs);
  }
  platform::StaticState::ResetAll();
}

}  // namespace
