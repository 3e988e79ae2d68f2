// Find and miss labels from their pools, and the toast.
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "platform/StaticState.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scene/FeedbackIcons.h"
#include "util/Access.h"

using namespace scene_test;
using namespace korvix::ui;

namespace {

// Holds two success and two miss labels, so a third request of either kind meets a full pool.
// Frames last 1/60 s, which makes 30 frames half a second.
struct IconsFixture {
  testing_support::TestApp t{1.0 / 60.0, 1024, 768};
  FeedbackPools pools;
  std::vector<std::string> sounds;
  IconsFixture() {
    korvix::SceneFeedback::playSound = [this](const std::string& s) { sounds.push_back(s); };
    // Gives the penalty text a known value, "-5", in the tests below.
    korvix::GlobalGameData::MissClickTimePenalty = 5;
    auto* canvas = platform::CreateCanvas(t.world(), "GameUI", {1024, 768});
    pools = BuildFeedbackPools(t.world(), canvas->gameObject(), 2, 2);
  }
  ~IconsFixture() { platform::StaticState::ResetAll(); }
  // Presses without releasing. The frame lets the input system take in the position before a label
  // is asked for.
  void Touch(Vec2 p) {
    t.app->input().PushDown(1, p);
    t.Frames(1);
  }
};

}  // namespace

TEST(FeedbackIcons, SuccessLabelRisesFromTheTapAndFrees) {
  IconsFixture f;
  f.Touch({300, 200});
  auto* icon = f.pools.success->ShowSuccessIcon(0);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->counterText->text, "+0");  // a find worth nothing still shows
  auto* rt = icon->gameObject()->GetComponent<platform::RectTransform>();
  Vec2 start = rt->ScreenRect().Center();
  EXPECT_NEAR(start.x, 300, 0.5f);
  EXPECT_NEAR(start.y, 200, 0.5f);
  f.t.Seconds(0.5);
  // The label has climbed 50 pixels after half a second and is still in use; by 0.65 s it is back
  // in the pool.
  EXPECT_NEAR(rt->ScreenRect().Center().y - start.y, 50, 1.f);
  EXPECT_FALSE(icon->IsFree());
  f.t.Seconds(0.15);
  EXPECT_TRUE(icon->IsFree());
}

TEST(FeedbackIcons, FullPoolShowsNoMoreLabels) {
  IconsFixture f;
  f.Touch({300, 200});
  EXPECT_NE(f.pools.success->ShowSuccessIcon(10), nullptr);
  EXPECT_NE(f.pools.success->ShowSuccessIcon(20), nullptr);
  // Both labels are still showing because no frame has passed since they were handed out, so the
  // caller gets nullptr and must cope with it.
  EXPECT_EQ(f.pools.success->ShowSuccessIcon(30), nullptr);
  EXPECT_NE(f.pools.miss->ShowMissIcon(false), nullptr);
  EXPECT_NE(f.pools.miss->ShowMissIcon(false), nullptr);
  EXPECT_EQ(f.pools.miss->ShowMissIcon(false), nullptr);
  // Three success labels were asked for as well, yet only the misses are in the list:
  // ShowSuccessIcon plays nothing through this hook.
  EXPECT_EQ(f.sounds, (std::vector<std::string>(3, "GAME_WRONG")));  // the sound plays every time
  // Frees the labels at once, without waiting for their animations.
  f.pools.success->ResetAll();
  EXPECT_NE(f.pools.success->ShowSuccessIcon(30), nullptr);
}

TEST(FeedbackIcons, MissLabelShowsThePenaltyOnlyWhenAsked) {
  IconsFixture f;
  f.Touch({500, 400});
  auto* first = f.pools.miss->ShowMissIcon(false);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->penaltyText->gameObject()->ActiveSelf());
  auto* second = f.pools.miss->ShowMissIcon(true);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->penaltyText->gameObject()->ActiveSelf());
  EXPECT_EQ(second->penaltyText->text, "-5");
  f.t.Seconds(0.5);
  // A miss moves its inner text, measured from mDefTextPos, and rises 80, where a success label
  // rises 50.
  EXPECT_NEAR(second->textRT->anchoredPosition().y, second->mDefTextPos.y + 80, 1.f);
  f.t.Seconds(0.05);
  EXPECT_TRUE(first->IsFree());
  // Shown again, the text starts from its place, not from where the last rise left it.
  f.pools.miss->ShowMissIcon(true);
  // The check relies on the pool handing out the first label again; left alone, its text would
  // still stand about 80 above its place.
  EXPECT_NEAR(first->textRT->anchoredPosition().y, first->mDefTextPos.y, 1e-3);
}

TEST(FeedbackIcons, ToastFitsShortTextsAndWrapsLongOnes) {
  struct Case {
    std::string text;
    bool wide;
  } cases[] = {
      {"广告准备中", false},
      {std::string(17, 'a'), false},
      {std::string(18, 'a'), true},
      {"视频播放失败视频播放失败视频播放失败", true},  // 18 characters, 54 bytes
  };
  // A new fixture for each case, so the box width cannot come from the text before.
  for (auto& c : cases) {
    IconsFixture f;
    auto* panel = HintPanel::Get(f.t.world());
    panel->Show(c.text);
    auto* box = panel->ImageDotween->GetComponent<platform::RectTransform>();
    if (c.wide)
      EXPECT_FLOAT_EQ(box->Width(), HintPanel::kWideBoxWidth) << c.text;
    else
      EXPECT_LT(box->Width(), HintPanel::kWideBoxWidth) << c.text;
    EXPECT_EQ(panel->text->text, c.text);
  }
  // These six characters take 18 bytes in UTF-8, so a byte count would reach the wide limit that
  // starts at 18.
  EXPECT_EQ(HintPanel::CharCount("视频播放失败"), 6u);
}

TEST(FeedbackIcons, ToastRunsOnRealTimeAndHides) {
  IconsFixture f;
  // Anything driven by scaled time now stands still, so the growth and the hiding below prove that
  // the toast uses real time.
  f.t.app->SetTimeScale(0);  // the game is paused
  auto* panel = HintPanel::Get(f.t.world());
  EXPECT_EQ(HintPanel::Get(f.t.world()), panel);  // one shared panel
  panel->Show("广告准备中");
  f.t.Frames(30);
  EXPECT_GT(panel->ImageDotween->LocalScale().x, 0.6f);
  f.t.Frames(30);
  panel->Show("视频播放失败");  // starts over with the new text
  // Show puts the scale back to 0.5 immediately, before any frame runs.
  EXPECT_FLOAT_EQ(panel->ImageDotween->LocalScale().x, 0.5f);
  // 95 frames are about 1.6 s, counted from the second Show, which restarted the whole display
  // time.
  f.t.Frames(95);
  EXPECT_FALSE(panel->IsShowing());
  auto* canvas = panel->gameObject()->GetComponentInChildren<platform::Canvas>(true);
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->gameObject()->Name(), "Cansas");
  EXPECT_EQ(canvas->sortingOrder, 20000);
}

// The accessibility options change the labels the next time they show: a check mark and a
// rimmed cross with feedback symbols, labels that fade where they appeared with reduced motion.
TEST(FeedbackIcons, SymbolsAndReducedMotionShapeTheNextLabels) {
  struct Case {
    const char* name;
    bool symbols, reducedMotion;
    float successRise, missRise;
  };
  // Both options in all four combinations: symbols decide only what is visible, reduced motion
  // only the rise, and neither disturbs the other.
  for (const Case c : {Case{"plain", false, false, 50, 80}, Case{"symbols", true, false, 50, 80},
                       Case{"reduced motion", false, true, 0, 0}, Case{"both", true, true, 0, 0}}) {
    SCOPED_TRACE(c.name);
    IconsFixture f;
    korvix::Access::Values v;
    v.symbols = c.symbols;
    v.reducedMotion = c.reducedMotion;
    // Applied before the labels are shown, since a label takes up the options when it appears.
    korvix::Access::Apply(v);
    f.Touch({300, 200});
    auto* ok = f.pools.success->ShowSuccessIcon(10);
    auto* miss = f.pools.miss->ShowMissIcon(true);
    ASSERT_TRUE(ok && miss);
    ASSERT_TRUE(ok->symbol && miss->symbolRim);
    EXPECT_EQ(ok->symbol->ActiveInHierarchy(), c.symbols);
    EXPECT_EQ(miss->symbolRim->ActiveInHierarchy(), c.symbols);
    auto* rt = ok->gameObject()->GetComponent<platform::RectTransform>();
    // Read right after showing, so the difference below is purely the movement of the animation.
    const float y0 = rt->ScreenRect().Center().y;
    f.t.Seconds(0.5);
    EXPECT_NEAR(rt->ScreenRect().Center().y - y0, c.successRise, 1.f);
    EXPECT_NEAR(miss->textRT->anchoredPosition().y - miss->mDefTextPos.y, c.missRise, 1.f);
  }
}
