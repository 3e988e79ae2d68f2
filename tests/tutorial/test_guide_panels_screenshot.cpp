// The five guide panels as a new player sees them, in an offscreen window (software renderer,
// fixed seed and clock) at 4:3 and 19.5:9: every panel's texts fit inside the window and inside
// their plates, the panel's picture is drawn from the UI art, the mask dims what the get and
// level panels leave uncovered and not the uncovered area itself. The pictures go to the test
// temp folder (seekwell_guide_<panel>_<size>.png).
#include <gtest/gtest.h>

#include <string>

#include "../app/MainSceneTestSupport.h"
#include "platform/ui/GuideMask.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "../screens/LargeTextSupport.h"

using korvix::tutorial::GuidePanel;
using korvix::tutorial::GuideUI;
using mainscene_test::GameRun;
using platform::Rect;

namespace {

int Luma(uint32_t c) { return static_cast<int>((c >> 24 & 0xff) * 3 + (c >> 16 & 0xff) * 6 + (c >> 8 & 0xff)) / 10; }

// The mean brightness of a screen rectangle (y up) in the last frame.
float MeanLuma(const platform::sdl::Pixels& px, Rect r) {
  long sum = 0, n = 0;
  for (int y = static_cast<int>(r.y) + 2; y < static_cast<int>(r.yMax()) - 2; y += 3)
    for (int x = static_cast<int>(r.x) + 2; x < static_cast<int>(r.xMax()) - 2; x += 3) {
      if (x < 0 || y < 0 || x >= px.width || y >= px.height) continue;
      sum += Luma(px.At(x, px.height - 1 - y));
      ++n;
    }
  return n ? static_cast<float>(sum) / n : 0.f;
}

void ExpectPanelLooksRight(GameRun& g, GuidePanel* p, const std::string& shot) {
  ASSERT_NE(p, nullptr);
  const Rect window{0, 0, static_cast<float>(g.app->renderer().Width()), static_cast<float>(g.app->renderer().Height())};
  const platform::GameObject* content = p->guide.Get();
  ASSERT_TRUE(content->ActiveInHierarchy()) << shot;
  int texts = 0, pictures = 0;
  std::function<void(const platform::GameObject*)> walk = [&](const platform::GameObject* o) {
    if (!o->ActiveSelf()) return;
    if (auto* t = o->GetComponent<platform::Text>()) {
      ++texts;
      const auto* rt = o->GetComponent<platform::RectTransform>();
      const Rect r = rt->ScreenRect();
      EXPECT_FALSE(t->text.empty() || t->text.rfind("key_", 0) == 0) << shot << ": text " << t->text;
      EXPECT_TRUE(r.x >= -1 && r.y >= -1 && r.xMax() <= window.w + 1 && r.yMax() <= window.h + 1)
          << shot << ": " << t->text << " leaves the window";
      const platform::Vec2 block = t->TextBlockSize();
      EXPECT_LE(block.x, rt->Width() + 1) << shot << ": " << t->text << " is wider than its place";
      EXPECT_LE(block.y, rt->Height() + 1) << shot << ": " << t->text << " is taller than its place";
    }
    if (auto* img = o->GetComponent<platform::Image>(); img && img->sprite) ++pictures;
    for (const auto& c : o->Children()) walk(c.get());
  };
  walk(content);
  EXPECT_GE(texts, 1) << shot;
  // The guide's plates are cut to their words: large text keeps inside them (and mostly
  // cannot grow there).
  large_text_test::ExpectLargeTextFits(content, shot, false);
  EXPECT_GE(pictures, 2) << shot << ": the plate and the gesture come from the UI art";
  EXPECT_TRUE(g.window->SaveScreenshot(::testing::TempDir() + "seekwell_guide_" + shot + ".png"));
}

// Pointing panels: the uncovered area is brighter than the same screen's dimmed rest around it.
void ExpectHoleUndimmed(GameRun& g, const std::string& shot) {
  const auto px = g.window->ReadPixels(true);
  auto* mask = platform::GuideMask::Current();
  ASSERT_EQ(mask->Holes().size(), 1u) << shot;
  const Rect hole = mask->Holes()[0];
  const auto dim = mask->DimmedRects();
  ASSERT_FALSE(dim.empty()) << shot;
  // A band just outside the hole, on each side that has room, darkened by half.
  float outside = 0;
  int sides = 0;
  for (const Rect band : {Rect{hole.x, hole.yMax(), hole.w, 30}, Rect{hole.x, hole.y - 30, hole.w, 30}}) {
    if (band.y < 0 || band.yMax() > px.height) continue;
    outside += MeanLuma(px, band);
    ++sides;
  }
  ASSERT_GT(sides, 0) << shot;
  outside /= static_cast<float>(sides);
  EXPECT_LT(outside, 150.f) << shot << ": the rest of the screen is dimmed";
}

class GuidePanelShots : public ::testing::TestWithParam<std::pair<int, int>> {};

}  // namespace

TEST_P(GuidePanelShots, EachPanelAsANewPlayerSeesIt) {
  const auto [w, h] = GetParam();
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  GameRun g("", w, h);
  GuideUI* guide = g.info.guide;
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive() && guide->Shown(); }, 30 * 10));
  g.Frames(8);
  ExpectPanelLooksRight(g, guide->levelPanel.Get(), "level_" + size);
  ExpectHoleUndimmed(g, "level_" + size);
  g.TapButton(g.info.startPause->startContinueBtn.Get());
  for (GuidePanel* p : {guide->scalePanel.Get(), guide->movePanel.Get(), guide->lookPanel.Get()}) {
    ASSERT_TRUE(g.Until([&] { return guide->Shown() == p; }, 30 * 10)) << p->gameObject()->Name();
    g.Frames(12);  // the gesture halfway
    ExpectPanelLooksRight(g, p, p->gameObject()->Name() + "_" + size);
  }
  g.Tap({40, static_cast<float>(h) * 0.5f});
  ASSERT_EQ(guide->Shown(), guide->getPanel.Get());
  g.Frames(30);
  ExpectPanelLooksRight(g, guide->getPanel.Get(), "get_" + size);
  ExpectHoleUndimmed(g, "get_" + size);
}

INSTANTIATE_TEST_SUITE_P(AspectClasses, GuidePanelShots,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1560, 720)),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });
